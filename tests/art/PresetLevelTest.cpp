// What the factory presets do to the levels of the two signals they were
// chosen on, the demo signal and a full-scale drum loop, rendered through
// the engine the plug-ins run (the gallery's rendering): each preset sounds
// on both, and none comes out more than 12 dB louder (RMS) than what went
// in. A preset table edited into silence or into a blast fails here. The
// measured levels are printed, the table the README's numbers come from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoSignal.h"
#include "DrumLoop.h"
#include "PresetGallery.h"
#include "SignalHelpers.h"
#include "TrellisorPresets.h"

namespace {

double dB(double level) { return 20.0 * std::log10(level); }

TEST(PresetLevels, EveryPresetSoundsAndStaysWithinTwelveDecibelsOfItsInput) {
    const AudioData demo = DemoSignal::make();
    ASSERT_EQ(demo.sampleRate, 44100.0);
    const struct {
        const char* name;
        std::vector<float> samples;
    } inputs[] = {{"demo", demo.channels.at(0)}, {"drums", signals::drumLoop(44100.0)}};

    std::printf("%-8s %-6s %9s %9s\n", "preset", "input", "RMS dBFS", "peak dBFS");
    for (const auto& input : inputs)
        std::printf("%-8s %-6s %9.2f %9.2f\n", "(input)", input.name, dB(signals::rms(input.samples)),
                    dB(signals::peak(input.samples)));
    for (const trellisor::Preset& preset : trellisor::kPresets) {
        for (const auto& input : inputs) {
            const std::vector<float> out = gallery::renderThrough(preset, input.samples);
            ASSERT_EQ(out.size(), input.samples.size());
            const double in = signals::rms(input.samples), rms = signals::rms(out);
            std::printf("%-8s %-6s %9.2f %9.2f\n", std::string(preset.name).c_str(), input.name, dB(rms),
                        dB(signals::peak(out)));
            // Audible: within 30 dB of the input (a preset that gates
            // everything away measures far below that).
            EXPECT_GT(rms, in * std::pow(10.0, -30.0 / 20.0)) << preset.name << " on " << input.name;
            EXPECT_LE(rms, in * std::pow(10.0, 12.0 / 20.0)) << preset.name << " on " << input.name;
        }
    }
}

}  // namespace
