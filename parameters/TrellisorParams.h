// The effect's parameters: their indices (the engine's, every binding's and
// the editor's control tags alike) and the one table of what each one is.
// A header of its own, with no code to link and nothing of the project
// included, so that the engine, the editor, the bindings, the tools and the
// generators of plug-in descriptions read the same facts.
//
// Two kinds of value:
// - the normalised value, 0 to 1: what the engine takes, what VST 2 hosts
//   store and automate, what the editor's controls hold;
// - the LV2 port's value: the same for the sliders and toggles, and the
//   point's whole number for the two lists (Type 0-4, FFT Size 256, 512,
//   1024). `readLv2Port` and `lv2PortValue` are the one conversion between
//   them, in the plug-in and in its UI alike.
//
// Facts users depend on stay as they are once released:
// - `symbol` is how LV2 hosts store a setting;
// - `vst2Name`, `vst2Label` and Type's point labels are what VST 2 hosts
//   show, and Audacity and MusE store VST 2 settings by name: a changed
//   byte (padding included) loses users' saved settings;
// - a released LV2 port value keeps its meaning (see `readLv2Port`).
#pragma once

#include <cstddef>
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
// value up to the next point's. `value` is normalised (the engine's, and
// VST 2's), `portValue` the LV2 port's whole number for it.
struct ScalePoint {
    float value;
    float portValue;
    std::string_view label;
};

// The unit LV2 hosts are told a port's value is in.
enum class Lv2Unit {
    kNone,
    kFrame,  // a number of samples
};

struct ParamInfo {
    TrellisorParam index;
    std::string_view symbol;  // the LV2 port symbol
    std::string_view name;    // the VST 2 name without its padding; the renderer's --set name
    float defaultValue;
    ParamKind kind;
    std::span<const ScalePoint> points;
    std::string_view vst2Name;   // exactly nine characters, as VST 2 hosts show it
    std::string_view vst2Label;  // exactly eight characters
    std::string_view description;  // one line, for plug-in descriptions
    bool causesArtifacts = false;  // a change is an audible step (the frames start over)
    // The name LV2 hosts show: the editor's word for the control, in title case.
    std::string_view lv2Name = {};
    Lv2Unit lv2Unit = Lv2Unit::kNone;
};

inline constexpr ScalePoint kTypePoints[] = {
    {0.0f, 0.0f, "Sine"}, {0.25f, 1.0f, "Tri"}, {0.5f, 2.0f, "Saw"}, {0.75f, 3.0f, "Square"}, {1.0f, 4.0f, "Mixed"},
};
// The frame length itself, in samples.
inline constexpr ScalePoint kFftSizePoints[] = {{0.0f, 256.0f, "256"}, {0.5f, 512.0f, "512"}, {1.0f, 1024.0f, "1024"}};

// By index: kParams[i].index == i.
inline constexpr ParamInfo kParams[kNumRealParams] = {
    {kFreqNudge, "freq_nudge", "FreqNudge", 0.5f, ParamKind::kContinuous, {}, "FreqNudge", "   dB   ",
     "Shifts every rebuilt partial by the same number of hertz: 0.5 leaves them in place", false, "Freq Nudge"},
    {kRegen, "regen", "Regen", 0.25f, ParamKind::kContinuous, {}, "  Regen  ", " percent",
     "How much of the spectrum is rebuilt, from the bottom up: 0 is silence, 1 the whole range", false, "Regen"},
    {kType, "type", "Type", 0.0f, ParamKind::kEnumeration, kTypePoints, "  Type   ", "  TYPE  ",
     "The waveform of the oscillators that rebuild the partials", false, "Wave"},
    {kKeepFreqs, "keep_freqs", "keepfreqs", 0.0f, ParamKind::kToggle, {}, "keepfreqs", "  on/off",
     "Off: partials sit on the centres of their bands; on: they follow the frequencies measured in the input", false,
     "Keep Freqs"},
    {kFftSize, "fft_size", "FFT Size", 0.0f, ParamKind::kEnumeration, kFftSizePoints, "FFT Size ", " POINTS ",
     "Frame length in samples: short frames follow attacks, long ones resolve pitch", true, "FFT Size",
     Lv2Unit::kFrame},
    {kThresh, "thresh", "Thresh", 0.85f, ParamKind::kContinuous, {}, " Thresh  ", " Thresh ",
     "How loud a partial must be to be rebuilt: higher lets quieter partials through", false, "Thresh"},
    // The output window starts off.
    {kWinType, "win_type", "Win Type", 0.0f, ParamKind::kToggle, {}, "Win Type ", "Win Type",
     "Fades every output frame in and out", false, "Window"},
};

constexpr const ParamInfo& param(TrellisorParam index) { return kParams[index]; }

// Which point a normalised value selects: the engine's rule, trunc(value x
// (points - 1)) kept within the points (NaN selects the first). Each point
// holds from its value up to just below the next one's.
constexpr int pointIndexOf(const ParamInfo& p, float normalised) {
    const int last = static_cast<int>(p.points.size()) - 1;
    const float scaled = normalised * static_cast<float>(last);
    if (!(scaled >= 0.0f)) return 0;
    if (scaled >= static_cast<float>(last)) return last;
    return static_cast<int>(scaled);
}

// The normalised value of the point in force: what a list control shows.
constexpr float pointInForce(const ParamInfo& p, float normalised) {
    return p.points.empty() ? normalised : p.points[pointIndexOf(p, normalised)].value;
}

// The LV2 port's range and default, in the port's values.
constexpr float lv2Minimum(const ParamInfo& p) { return p.points.empty() ? 0.0f : p.points.front().portValue; }
constexpr float lv2Maximum(const ParamInfo& p) { return p.points.empty() ? 1.0f : p.points.back().portValue; }

// A normalised value as the LV2 port holds it: a list's whole number for
// the point in force; any other port's value as it is.
constexpr float lv2PortValue(const ParamInfo& p, float normalised) {
    return p.points.empty() ? normalised : p.points[pointIndexOf(p, normalised)].portValue;
}
constexpr float lv2Default(const ParamInfo& p) { return lv2PortValue(p, p.defaultValue); }

// What an LV2 port's value means, as the normalised value the engine takes;
// a host may send any float:
// - NaN is the default;
// - a slider or toggle is kept within 0 to 1 (a toggle is on above 0);
// - a list's whole-number point gives exactly that point's normalised value;
// - a list value from 0 to 1 that is not a point keeps the meaning it had
//   when the lists' ports took the normalised values themselves (sessions
//   saved then hold them): the engine's rule, trunc(value x (points - 1)).
//   Type 1.0 is a point (Tri), the one old value whose meaning changed (it
//   was Mixed); FFT Size 1.0 is not, and stays 1024;
// - any other list value takes the point below it (a point holds up to the
//   next), and the nearest end outside the range.
constexpr float readLv2Port(const ParamInfo& p, float port) {
    if (port != port) return p.defaultValue;
    if (p.points.empty()) return port < 0.0f ? 0.0f : port > 1.0f ? 1.0f : port;
    for (const ScalePoint& point : p.points)
        if (port == point.portValue) return point.value;
    if (port >= 0.0f && port <= 1.0f) return pointInForce(p, port);
    size_t below = 0;
    while (below + 1 < p.points.size() && port >= p.points[below + 1].portValue) ++below;
    return p.points[below].value;
}

constexpr bool tableIsConsistent() {
    for (int i = 0; i < kNumRealParams; ++i) {
        const ParamInfo& p = kParams[i];
        if (p.index != i || p.vst2Name.size() != 9 || p.vst2Label.size() != 8 || p.lv2Name.empty()) return false;
        if ((p.kind == ParamKind::kEnumeration) == p.points.empty()) return false;
        // The points lie evenly from 0 to 1, as the engine's rule reads them,
        // with rising whole-number port values.
        for (size_t k = 0; k < p.points.size(); ++k) {
            const float even = static_cast<float>(k) / static_cast<float>(p.points.size() - 1);
            if (p.points[k].value != even || pointIndexOf(p, p.points[k].value) != static_cast<int>(k)) return false;
            if (p.points[k].portValue != static_cast<float>(static_cast<int>(p.points[k].portValue))) return false;
            if (k > 0 && !(p.points[k].portValue > p.points[k - 1].portValue)) return false;
        }
        if (readLv2Port(p, lv2Default(p)) != p.defaultValue) return false;
    }
    return true;
}
static_assert(tableIsConsistent(),
              "kParams is in index order, its VST 2 texts have their fixed lengths, every list has evenly spread "
              "points with rising whole-number port values, and every default reads back through its port");

// The wave Type selects, by wave number 0..4: Type's point labels.
constexpr std::string_view waveName(int wave) { return kTypePoints[wave].label; }

}  // namespace trellisor
