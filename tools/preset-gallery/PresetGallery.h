// The preset gallery: the built-in demo signal rebuilt through each factory
// preset by the engine the plug-ins run, drawn as a spectrogram. One picture
// per preset, docs/presets/NAME.png, and the README's table of them.
#pragma once

#include <string>
#include <vector>

#include "Spectrogram.h"
#include "TrellisorPresets.h"

namespace gallery {

// The plot of a gallery picture: small enough for a row of the README's
// table, wide enough to tell the demo's four parts apart.
inline constexpr Spectrogram::PlotSize kPlot{480, 200};

// The engine's output for `input` (mono, 44100 Hz) with every parameter set
// from the preset, in blocks of 512, the engine's start-up delay removed:
// output sample i answers input sample i, and there are as many of them.
std::vector<float> renderThrough(const trellisor::Preset& preset, const std::vector<float>& input);

// The picture's title: the preset's name and its settings in words
// ("Glass: Sine, 1024, tracking, regen 100 %, thresh 90 %, no nudge, window off").
std::string titleOf(const trellisor::Preset& preset);

// The spectrogram of the demo signal through the preset, one panel.
Image pictureOf(const trellisor::Preset& preset);

// The README's table of the presets, a row each: the name, what it does, its
// picture (docs/presets/NAME.png). The README holds it between these two
// lines, and the generator writes it there (writeReadmeTable).
inline constexpr const char* kTableStart = "<!-- The preset table: trellisor-preset-gallery --readme writes it -->";
inline constexpr const char* kTableEnd = "<!-- End of the preset table -->";
std::string readmeTable();

// `readme` with the text between the two marker lines replaced by the table;
// throws std::runtime_error naming what is missing when the markers are not
// there, once each, in order.
std::string withReadmeTable(const std::string& readme);

}  // namespace gallery
