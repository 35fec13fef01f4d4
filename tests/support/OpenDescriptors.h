// How many file descriptors this process holds open (/proc/self/fd, the
// listing's own included): what a test compares before and after cycles of
// instances or windows to find one that leaks a descriptor.
#pragma once

#include <dirent.h>

namespace testsupport {

inline int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++n;
        closedir(d);
    }
    return n;
}

}  // namespace testsupport
