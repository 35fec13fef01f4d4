// The factory presets: the one table of them. The build writes the LV2
// bundle's presets from it (both LV2 plug-ins list every preset), the
// renderer takes them by name (--preset) and the gallery's pictures are drawn
// from it; nothing else holds a preset's values.
//
// Values are the LV2 ports' (Type 0-4, FFT Size 256/512/1024, toggles 0 or 1,
// the sliders 0 to 1), the values an LV2 host sets; `presetValue` gives the
// engine's normalised value through the one conversion the LV2 plug-in uses
// (readLv2Port), so a preset sounds the same in either format.
//
// Hosts store a chosen preset by its URI (presetUri), made from its name:
// names, like the URIs, never change once released.
#pragma once

#include <string>
#include <string_view>

#include "TrellisorParams.h"

namespace trellisor {

struct Preset {
    std::string_view name;         // what hosts list; letters only, unique without regard to case
    std::string_view description;  // one line: what it does to a sound, and what material it suits
    float ports[kNumRealParams];   // by parameter index, in the LV2 ports' values
};

// Each found by rendering the demo signal and a full-scale drum loop through
// it and measuring (levels, spectra, onsets): every one sounds on both, no
// louder than the input by more than a few dB, and each unlike the others.
// Thresh is the gate in the engine's curve: 0.9 keeps partials above about
// -26 dB, 0.99 above -46 dB.
inline constexpr Preset kPresets[] = {
    // freq_nudge, regen, type, keep_freqs, fft_size, thresh, win_type
    {"Glass", "Clean sine rebuild that follows each partial's own pitch: glassy; pads, vocals, keys",
     {0.5f, 1.0f, 0, 1, 1024, 0.98f, 0}},
    {"Hollow", "Square waves on a comb of odd multiples of 86 Hz: a hollow, reedy organ; chords, pads",
     {0.75f, 0.25f, 3, 0, 256, 0.9f, 0}},
    {"Metal", "Moves every partial up 171 Hz, so harmonics turn inharmonic: metallic ring; voices, drums",
     {1.0f, 1.0f, 0, 1, 256, 0.97f, 0}},
    {"Deep", "Keeps partials below 1 kHz, snapped to a 43 Hz grid: a dark, sparse drone; bass, pads",
     {0.5f, 0.05f, 0, 0, 1024, 0.95f, 0}},
    {"Flutter", "Triangle rebuild faded in and out 43 times a second: a fluttering wash; pads, ambience",
     {0.5f, 0.5f, 1, 1, 1024, 0.99f, 1}},
    {"Grit", "Saw waves on every tracked partial down to -46 dB: bright, noisy, lo-fi; drums, synths",
     {0.5f, 1.0f, 2, 1, 256, 0.99f, 0}},
    {"Sparse", "Rebuilds only partials above -26 dB: sustains break into shards, hits stay; loud drums",
     {0.55f, 0.5f, 1, 1, 512, 0.9f, 0}},
    {"Buzz", "Tracked triangles pulsed 172 times a second: a buzzing, ring-modulated edge; leads, drums",
     {0.53f, 0.75f, 1, 1, 256, 0.98f, 1}},
    {"Sink", "Moves partials down 85 Hz, folding the lowest back up: murky, underwater; synths, voices",
     {0.0f, 0.25f, 0, 1, 512, 0.97f, 0}},
    {"Steps", "Snaps every partial to an 86 Hz grid: glides turn into staircases; leads, vocals, bass",
     {0.5f, 1.0f, 1, 0, 512, 0.95f, 0}},
};

inline constexpr int kNumPresets = static_cast<int>(sizeof kPresets / sizeof kPresets[0]);

// The engine's normalised value of one of a preset's parameters.
constexpr float presetValue(const Preset& preset, int index) { return readLv2Port(kParams[index], preset.ports[index]); }

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// The preset of a name, without regard to case; null when none has it.
constexpr const Preset* findPreset(std::string_view name) {
    for (const Preset& preset : kPresets)
        if (sameNameIgnoringCase(preset.name, name)) return &preset;
    return nullptr;
}

// The preset's URI, as LV2 hosts store it: the plug-ins' base URI and the
// name in lower case (urn:kestova:trellisor#preset-glass).
inline std::string presetUri(const Preset& preset) {
    std::string uri = "urn:kestova:trellisor#preset-";
    for (char c : preset.name) uri += lowerAscii(c);
    return uri;
}

constexpr bool presetsAreConsistent() {
    for (int i = 0; i < kNumPresets; ++i) {
        const Preset& preset = kPresets[i];
        if (preset.name.empty() || preset.description.empty()) return false;
        for (char c : preset.name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
        for (int j = 0; j < i; ++j)
            if (sameNameIgnoringCase(kPresets[j].name, preset.name)) return false;
        for (int k = 0; k < kNumRealParams; ++k) {
            const ParamInfo& p = kParams[k];
            const float v = preset.ports[k];
            switch (p.kind) {
                case ParamKind::kContinuous:
                    if (!(v >= 0.0f && v <= 1.0f)) return false;
                    break;
                case ParamKind::kToggle:
                    if (v != 0.0f && v != 1.0f) return false;
                    break;
                case ParamKind::kEnumeration: {
                    bool point = false;
                    for (const ScalePoint& s : p.points) point = point || v == s.portValue;
                    if (!point) return false;
                    break;
                }
            }
        }
    }
    return true;
}
static_assert(presetsAreConsistent(),
              "every preset has a unique name of letters and a description, and each value is one its LV2 port "
              "offers: a slider's within 0 to 1, a toggle's 0 or 1, a list's one of its points");

}  // namespace trellisor
