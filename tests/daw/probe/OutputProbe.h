// The record the output probe (OutputProbe.cpp) keeps of one instance of the
// plug-in, as it lies in its file: written by the probe inside the host's
// process, read by the DAW tests afterwards.
#pragma once

#include <cstdint>

namespace probe {

inline constexpr char kMagic[8] = {'T', 'R', 'P', 'R', 'O', 'B', 'E', '1'};

struct ProbeCounters {
    char magic[8] = {};
    int64_t blocks = 0;             // blocks the plug-in wrote
    int64_t samples = 0;            // their samples, all told
    int64_t unequalBlocks = 0;      // blocks whose two outputs differ in a sample
    int64_t unequalSamples = 0;     // the samples where they differ
    int64_t firstUnequal = -1;      // the first of them in the instance's stream
    int64_t accumulatingCalls = 0;  // calls of the accumulating entry
};

}  // namespace probe
