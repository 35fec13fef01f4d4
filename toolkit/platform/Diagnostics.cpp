/*
 * Writes prefixed diagnostic lines to standard error. report always writes, and debug writes only
 * when TRELLISOR_DEBUG enables it; both format into one buffer through line.
 */
#include "Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
void line(const char* prefix, const char* format, va_list args) {
    // One write per line, so that lines of several instances do not mix.
    char text[1024];
    int n = std::snprintf(text, sizeof text, "trellisor: %s", prefix);
    // If the prefix does not fit, nothing is written.
    if (n < 0 || n >= int(sizeof text))
        return;
    // A message longer than the buffer is cut to fit.
    std::vsnprintf(text + n, sizeof text - std::size_t(n), format, args);
    std::fprintf(stderr, "%s\n", text);
}
}  // namespace

bool debugEnabled() {
    // The environment is read only once, at the first call; changing the variable later has no
    // effect.
    static const bool enabled = [] {
        const char* value = std::getenv("TRELLISOR_DEBUG");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    line("", format, args);
    va_end(args);
}

void debug(const char* format, ...) {
    if (!debugEnabled())
        return;
    va_list args;
    va_start(args, format);
    line("debug: ", format, args);
    va_end(args);
}

}  // namespace platform
