// The effect's parameters: their indices (the engine's, every binding's and
// the editor's control tags alike) and the one table of what each one is.
// A header of its own, with no code to link, so that the editor, the
// bindings, the tools and the generators of plug-in descriptions read the
// same facts without the engine.
//
// Facts users depend on stay as they are once released:
// - `symbol` is how LV2 hosts store a setting;
// - `vst2Name`, `vst2Label` and Type's point labels are what VST 2 hosts
//   show, and Audacity and MusE store VST 2 settings by name: a changed
//   byte (padding included) loses users' saved settings.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

namespace trellisor {

enum class ParamKind {
    kContinuous,   // any value from 0 to 1
    kEnumeration,  // one of its scale points' ranges
    kToggle,       // 0 is off, any other value on
};

// A value a host may offer by name; the parameter's meaning holds from this
// value up to the next point's.
struct ScalePoint {
    float value;
    std::string_view label;
};

struct ParamInfo {
    TrellisorParam index;
    std::string_view symbol;  // the LV2 port symbol
    std::string_view name;    // the name, without the VST 2 padding
    float defaultValue;
    ParamKind kind;
    std::span<const ScalePoint> points;
    std::string_view vst2Name;   // exactly nine characters, as VST 2 hosts show it
    std::string_view vst2Label;  // exactly eight characters
    std::string_view description;  // one line, for plug-in descriptions
    bool causesArtifacts = false;  // a change is an audible step (the frames start over)
};

inline constexpr ScalePoint kTypePoints[] = {
    {0.0f, "Sine"}, {0.25f, "Tri"}, {0.5f, "Saw"}, {0.75f, "Square"}, {1.0f, "Mixed"},
};
inline constexpr ScalePoint kFftSizePoints[] = {{0.0f, "256"}, {0.5f, "512"}, {1.0f, "1024"}};

// By index: kParams[i].index == i.
inline constexpr ParamInfo kParams[kNumRealParams] = {
    {kFreqNudge, "freq_nudge", "FreqNudge", 0.5f, ParamKind::kContinuous, {}, "FreqNudge", "   dB   ",
     "Shifts every rebuilt partial by the same number of hertz: 0.5 leaves them in place"},
    {kRegen, "regen", "Regen", 0.25f, ParamKind::kContinuous, {}, "  Regen  ", " percent",
     "How much of the spectrum is rebuilt, from the bottom up: 0 is silence, 1 the whole range"},
    {kType, "type", "Type", 0.0f, ParamKind::kEnumeration, kTypePoints, "  Type   ", "  TYPE  ",
     "The waveform of the oscillators that rebuild the partials"},
    {kKeepFreqs, "keep_freqs", "keepfreqs", 0.0f, ParamKind::kToggle, {}, "keepfreqs", "  on/off",
     "Off: partials sit on the centres of their bands; on: they follow the frequencies measured in the input"},
    {kFftSize, "fft_size", "FFT Size", 0.0f, ParamKind::kEnumeration, kFftSizePoints, "FFT Size ", " POINTS ",
     "Frame length in samples: short frames follow attacks, long ones resolve pitch", true},
    {kThresh, "thresh", "Thresh", 0.85f, ParamKind::kContinuous, {}, " Thresh  ", " Thresh ",
     "How loud a partial must be to be rebuilt: higher lets quieter partials through"},
    // The output window starts off.
    {kWinType, "win_type", "Win Type", 0.0f, ParamKind::kToggle, {}, "Win Type ", "Win Type",
     "Fades every output frame in and out"},
};

constexpr const ParamInfo& param(TrellisorParam index) { return kParams[index]; }

constexpr bool tableIsConsistent() {
    for (int i = 0; i < kNumRealParams; ++i) {
        if (kParams[i].index != i || kParams[i].vst2Name.size() != 9 || kParams[i].vst2Label.size() != 8)
            return false;
    }
    return true;
}
static_assert(tableIsConsistent(), "kParams is in index order and its VST 2 texts have their fixed lengths");

// The wave Type selects, by wave number 0..4: Type's point labels.
constexpr std::string_view waveName(int wave) { return kTypePoints[wave].label; }

}  // namespace trellisor
