// The project's one diagnostic channel: standard error, for what a user or
// a host's developer needs to find when something visible fails (a blank
// editor). Nothing else is logged, and never from the audio thread.
//
// TRELLISOR_DEBUG, set to anything but "" or "0", adds detail lines.
#pragma once

namespace platform {

// True when TRELLISOR_DEBUG asks for detail (read once per process).
bool debugEnabled();
// One line on standard error, prefixed "trellisor: ", printf-style.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, only when debugEnabled(); prefixed "trellisor: debug: ".
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
