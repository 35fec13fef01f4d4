/*
 * Holds the backend that backend() hands out, and parses resource-database text for
 * displayResource. A backend passed to setBackend replaces the X11 one until null is set again.
 */
#include "Window.h"

#include <cstring>

namespace platform {

namespace {
Backend* gBackend = nullptr;
}

// Null falls back to the X11 backend.
Backend& backend() { return gBackend ? *gBackend : x11Backend(); }

void setBackend(Backend* b) { gBackend = b; }

bool findResource(std::string const& database, char const* name, std::string& value) {
    if (!name || !*name)
        return false;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t start = 0;
    while (start < database.size()) {
        std::size_t end = database.find('\n', start);
        if (end == std::string::npos)
            end = database.size();
        // A colon found on a later line does not count; such a line is skipped.
        std::size_t colon = database.find(':', start);
        if (colon != std::string::npos && colon < end) {
            std::size_t key = start, keyEnd = colon;
            while (key < keyEnd && blank(database[key]))
                ++key;
            while (keyEnd > key && blank(database[keyEnd - 1]))
                --keyEnd;
            // Name and trimmed key must be equal in full, so "Xft.dpi" does not match "Xft.dpi2".
            // The first matching line wins.
            if (database.compare(key, keyEnd - key, name) == 0 && std::strlen(name) == keyEnd - key) {
                std::size_t v = colon + 1, vEnd = end;
                while (v < vEnd && blank(database[v]))
                    ++v;
                // A trailing carriage return is dropped too: "Xft.dpi:\t192\r" gives "192".
                while (vEnd > v && (blank(database[vEnd - 1]) || database[vEnd - 1] == '\r'))
                    --vEnd;
                value = database.substr(v, vEnd - v);
                return true;
            }
        }
        // On the last line end equals the size, so start passes the end and the loop stops.
        start = end + 1;
    }
    return false;
}

} // namespace platform
