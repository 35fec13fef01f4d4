// The effect's parameters, by index: the engine's, every binding's and the
// editor's control tags alike. A header of its own so that an editor can
// name them without the engine.
#pragma once

#include <cstdint>

enum TrellisorParam : int32_t {
    kFreqNudge = 0,
    kRegen,
    kType,
    kKeepFreqs,
    kFftSize,
    kThresh,
    kWinType,
    kNumRealParams,
};

