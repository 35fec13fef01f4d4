// Trellisor inside a real DAW: headless Ardour 7 runs the built plug-in on a
// stereo track, exports the result, and the export is held against
// trellisor-render on the same input and settings. Ardour runs the plug-in
// while its transport is stopped, so its frames fall elsewhere than the
// renderer's: the checks compare what the renders sound like (frequency,
// level, timing within a frame, envelope), not samples; Ardour's exports of
// the same sound through different plug-ins or formats are compared sample
// for sample. The stereo variant is held to the mono effect on each channel
// of a stereo track whose channels differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DawRenders.h"
#include "StereoInput.h"
#include "TrellisorParams.h"
#include "RequiredTools.h"
#include "SignalHelpers.h"

namespace {

using signals::Tone;

class DawTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef DAW_SANITIZED
        GTEST_SKIP() << "Ardour's scanner cannot load a sanitizer-instrumented Trellisor.so";
#endif
        TRELLISOR_REQUIRE_TOOLS("ardour7-lua", "ardour7-export", "/usr/lib/ardour7/ardour-vst-scanner", "sox",
                                "soxi");
    }
    // The caller asserts `ok` and shows `problem` when a render failed.
    static const daw::Render& renders(const std::string& name) { return daw::render(daw::config(name)); }
};

// The steady part of the input, away from the tone's start and the file's end.
constexpr size_t kSteadyFrom = daw::kToneStart + 4096;
constexpr size_t kSteadyLength = 65536;
static_assert(kSteadyFrom + kSteadyLength + 4096 <= daw::kInputLength);

// ---------------------------------------------------------------------------
// Every configuration renders in Ardour (and with the renderer), at full
// length, and the effect's two outputs carry the same samples. In CTest these
// tests make the renders that the others read.
//
// The VST 2 effect runs in Ardour through the output probe, which compares
// the two outputs of every block the plug-in wrote: that is the check of
// what the plug-in controls, and it is exact. Ardour's export of those
// outputs is compared too, but a difference there, with every block equal,
// is Ardour's doing, told and not failed: in about 80 renders of the
// "automation" configuration under load (Ardour 7.3, Debian 12) the channels
// were equal every time, and in one parallel run they once differed in 38
// samples, which could not be reproduced; the probe shows that the plug-in
// wrote the same samples to both outputs in every block of every render
// measured, so whatever parts them lies after the plug-in. Without the
// probe's proof the export is held to equality. The renderer and the LV2
// export (no probe) must have equal channels.

// The samples where two signals of one length differ (bit for bit): how
// many, the first and the last.
struct ChannelDifference {
    size_t count = 0, first = 0, last = 0;
};

ChannelDifference sampleDifference(const std::vector<float>& a, const std::vector<float>& b) {
    ChannelDifference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) == 0) continue;
        if (d.count++ == 0) d.first = i;
        d.last = i;
    }
    return d;
}

ChannelDifference channelDifference(const daw::Stereo& out) { return sampleDifference(out.left, out.right); }

class DawRenders : public DawTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DawRenders, ExportHasTheInputsLengthAndTwoEqualChannels) {
    const daw::Render& r = renders(GetParam());
    ASSERT_TRUE(r.ok) << r.problem;
    const bool withRenderer = daw::config(GetParam()).automation.empty();

    // The plug-in's own outputs, block by block, in every Ardour process.
    ASSERT_FALSE(r.probe.empty()) << "the output probe recorded no instance of the plug-in in Ardour";
    int64_t widest = 0;
    bool everyBlockEqual = true;
    for (const daw::ProbeRecord& p : r.probe) {
        SCOPED_TRACE(p.file);
        const probe::ProbeCounters& c = p.counters;
        EXPECT_TRUE(p.readable) << "an unreadable probe record";
        everyBlockEqual = everyBlockEqual && p.readable && c.unequalBlocks == 0;
        EXPECT_EQ(c.unequalBlocks, 0) << "the plug-in wrote different samples to its two outputs: " << c.unequalSamples
                                      << " samples in " << c.unequalBlocks << " of " << c.blocks
                                      << " blocks, the first at sample " << c.firstUnequal << " of the instance";
        EXPECT_EQ(c.accumulatingCalls, 0) << "Ardour called the accumulating entry, which is not the effect";
        widest = std::max(widest, c.samples);
    }
    // One instance ran at least the whole export.
    EXPECT_GE(widest, static_cast<int64_t>(daw::kInputLength)) << "the probe saw less than the export";

    for (const daw::Stereo* out : {&r.ardour, &r.renderer, &r.ardourLv2}) {
        if (out == &r.renderer && !withRenderer) continue;  // the renderer has no automation
        if (out == &r.ardourLv2 && !daw::config(GetParam()).lv2) continue;
        const char* who = out == &r.ardour ? "Ardour" : out == &r.renderer ? "trellisor-render" : "Ardour, LV2";
        EXPECT_EQ(out->rate, daw::kRate) << who;
        ASSERT_EQ(out->frames(), daw::kInputLength) << who;
        const ChannelDifference d = channelDifference(*out);
        const bool probeSawTheWholeExport = everyBlockEqual && widest >= static_cast<int64_t>(daw::kInputLength);
        if (out == &r.ardour && d.count > 0 && probeSawTheWholeExport) {
            std::printf("%s: Ardour's export has %zu samples where the channels differ, from %zu to %zu, while the "
                        "plug-in wrote the same samples to both outputs in every block (kept in the build tree)\n",
                        GetParam().c_str(), d.count, d.first, d.last);
            RecordProperty("ardour_channel_difference", std::to_string(d.count) + " samples from " +
                                                            std::to_string(d.first) + " to " + std::to_string(d.last));
        } else {
            EXPECT_EQ(d.count, 0u) << who << ": samples where the channels differ, from " << d.first << " to "
                                   << d.last;
        }
        // Something was resynthesised at all.
        EXPECT_GT(signals::rms(out->left, kSteadyFrom, kSteadyFrom + kSteadyLength), 0.05) << who;
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, DawRenders,
                         ::testing::Values("defaults", "tracking", "window", "automation", "lv2", "lv2-saved"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---------------------------------------------------------------------------
// A steady on-bin tone: the same resynthesised frequency and level in Ardour
// as in the renderer, and the values the effect is built to give.

TEST_F(DawTest, DefaultsResynthesiseTheToneAtItsFrequencyAndLevel) {
    const daw::Render& r = renders("defaults");
    ASSERT_TRUE(r.ok) << r.problem;
    const Tone ardour = signals::strongestTone(r.ardour.left, kSteadyFrom, kSteadyLength, 100.0, 10000.0);
    const Tone renderer = signals::strongestTone(r.renderer.left, kSteadyFrom, kSteadyLength, 100.0, 10000.0);
    const double level = signals::rms(r.ardour.left, kSteadyFrom, kSteadyFrom + kSteadyLength);
    std::printf("defaults: Ardour %.4f Hz amplitude %.5f rms %.5f; renderer %.4f Hz amplitude %.5f\n", ardour.hz,
                ardour.amplitude, level, renderer.hz, renderer.amplitude);

    // Only oscillator 10 sounds, a sine at the bin centre and at the input's amplitude.
    EXPECT_NEAR(ardour.hz, daw::kToneHz, 0.05);
    EXPECT_NEAR(ardour.hz, renderer.hz, 0.05);
    EXPECT_NEAR(ardour.amplitude, daw::kToneAmplitude, 0.005);
    EXPECT_NEAR(ardour.amplitude, renderer.amplitude, 0.005);
    // Nothing else sounds: the tone holds (nearly) all the power.
    EXPECT_GT(ardour.amplitude * ardour.amplitude / 2.0 / (level * level), 0.99);
}

TEST_F(DawTest, TrackingAtTheLargestFrameResynthesisesTheToneAtItsFrequencyAndLevel) {
    const daw::Render& r = renders("tracking");
    ASSERT_TRUE(r.ok) << r.problem;
    // At 1024 samples the tone is bin 40; the tracking analysis windows the
    // frame, which halves the peak and gives the two neighbour bins a quarter
    // each; all three play at their measured (here: centre) frequencies.
    const double bin = daw::kRate / 1024.0;
    struct Component {
        const char* name;
        double hz;
        double amplitude;
    };
    const Component expected[] = {
        {"bin 39", daw::kToneHz - bin, 0.125},
        {"bin 40", daw::kToneHz, 0.25},
        {"bin 41", daw::kToneHz + bin, 0.125},
    };
    for (const Component& c : expected) {
        const Tone ardour =
            signals::strongestTone(r.ardour.left, kSteadyFrom, kSteadyLength, c.hz - bin / 3, c.hz + bin / 3);
        const Tone renderer =
            signals::strongestTone(r.renderer.left, kSteadyFrom, kSteadyLength, c.hz - bin / 3, c.hz + bin / 3);
        std::printf("tracking %s: Ardour %.4f Hz amplitude %.5f; renderer %.4f Hz amplitude %.5f\n", c.name,
                    ardour.hz, ardour.amplitude, renderer.hz, renderer.amplitude);
        EXPECT_NEAR(ardour.hz, c.hz, 0.05) << c.name;
        EXPECT_NEAR(ardour.hz, renderer.hz, 0.05) << c.name;
        EXPECT_NEAR(ardour.amplitude, c.amplitude, 0.005) << c.name;
        EXPECT_NEAR(ardour.amplitude, renderer.amplitude, 0.005) << c.name;
    }
    // Nothing else of note: the three components hold the power.
    const double level = signals::rms(r.ardour.left, kSteadyFrom, kSteadyFrom + kSteadyLength);
    const double three = (0.25 * 0.25 + 2 * 0.125 * 0.125) / 2.0;
    EXPECT_NEAR(level * level, three, 0.02 * three);
}

// ---------------------------------------------------------------------------
// Alignment: Ardour compensates the 1024 samples of latency that the plug-in
// reports, so the tone starts in the export where it starts in the input,
// within one frame of the size in force (a frame that holds the tone's start
// sounds over its whole length), and is silent before.

struct AlignmentCase {
    const char* config;
    size_t frame;
};

void PrintTo(const AlignmentCase& c, std::ostream* os) { *os << c.config << ", frames of " << c.frame; }

class DawAlignment : public DawTest, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(DawAlignment, ToneStartsWhereItStartsInTheInput) {
    const daw::Render& r = renders(GetParam().config);
    ASSERT_TRUE(r.ok) << r.problem;
    const size_t frame = GetParam().frame;
    const size_t input = signals::onset(r.input, 0.05f);
    ASSERT_EQ(input, daw::kToneStart);
    const size_t ardour = signals::onset(r.ardour.left, 0.05f);
    const size_t renderer = signals::onset(r.renderer.left, 0.05f);
    std::printf("%s: tone starts at %zu in the input, %zu in Ardour's export, %zu from the renderer\n",
                GetParam().config, input, ardour, renderer);
    EXPECT_LE(ardour, input + frame) << "Ardour's export starts late";
    EXPECT_GE(ardour + frame, input) << "Ardour's export starts early";
    EXPECT_LE(renderer, input + frame);
    EXPECT_GE(renderer + frame, input);
    EXPECT_LT(signals::rms(r.ardour.left, 0, input - frame), 1e-6) << "sound before the tone";
}

INSTANTIATE_TEST_SUITE_P(Frames, DawAlignment,
                         ::testing::Values(AlignmentCase{"defaults", 256}, AlignmentCase{"tracking", 1024}),
                         [](const auto& info) { return std::string(info.param.config); });

// ---------------------------------------------------------------------------
// Trellisor as LV2 in Ardour: the bundle found by its URI with LV2_PATH
// naming its folder alone, controls set by port symbol.

// The same core behind both formats, run by the same host the same way: the
// exports are equal sample for sample. (Ardour runs plug-ins while its
// transport is stopped, so neither is sample-equal to trellisor-render,
// whose frames fall elsewhere; they sound the same, checked above.)
TEST_F(DawTest, Lv2RenderEqualsTheVst2RenderSampleForSample) {
    const daw::Render& r = renders("lv2");
    ASSERT_TRUE(r.ok) << r.problem;
    ASSERT_EQ(r.ardourLv2.frames(), r.ardour.frames());
    size_t differ = 0, first = r.ardour.frames();
    for (size_t i = 0; i < r.ardour.frames(); ++i) {
        if (std::memcmp(&r.ardourLv2.left[i], &r.ardour.left[i], sizeof(float)) != 0 ||
            std::memcmp(&r.ardourLv2.right[i], &r.ardour.right[i], sizeof(float)) != 0) {
            first = std::min(first, i);
            ++differ;
        }
    }
    EXPECT_EQ(differ, 0u) << "samples where the LV2 export differs from the VST 2 one; the first at " << first;
    EXPECT_GT(signals::rms(r.ardourLv2.left, kSteadyFrom, kSteadyFrom + kSteadyLength), 0.01);
    // Not the defaults: the same settings at their defaults sound otherwise.
    const daw::Render& defaults = renders("defaults");
    ASSERT_TRUE(defaults.ok) << defaults.problem;
    EXPECT_GT(std::fabs(signals::rms(r.ardourLv2.left, kSteadyFrom, kSteadyFrom + kSteadyLength) -
                        signals::rms(defaults.ardour.left, kSteadyFrom, kSteadyFrom + kSteadyLength)),
              0.01);
}

// Ardour compensates the latency the LV2 port reports: the tone sounds from
// where it starts in the input, within a frame.
TEST_F(DawTest, Lv2RenderLinesUpWithTheInput) {
    const daw::Render& r = renders("lv2");
    ASSERT_TRUE(r.ok) << r.problem;
    const size_t input = signals::onset(r.input, 0.05f);
    const size_t lv2 = signals::onset(r.ardourLv2.left, 0.05f);
    std::printf("lv2: tone starts at %zu in the input, %zu in Ardour's LV2 export\n", input, lv2);
    EXPECT_LE(lv2, input + 256);
    EXPECT_GE(lv2 + 256, input);
}

// What a session saved with these settings shows when a new Ardour process
// opens it: the values, restored by port symbol, the latency, and each
// control as the Turtle declares it. Ardour 7.3's Lua interface shows
// whether a control is an enumeration but not its scale points' labels.
TEST_F(DawTest, AReopenedLv2SessionKeepsItsSettingsBySymbolAndShowsTheControlsAsDeclared) {
    const daw::Render& r = renders("lv2");
    ASSERT_TRUE(r.ok) << r.problem;
    std::istringstream report(r.lv2Report);
    std::string word;
    int latency = -1;
    std::map<int, std::string> lines;
    for (std::string line; std::getline(report, line);) {
        std::istringstream fields(line);
        fields >> word;
        if (word == "latency") fields >> latency;
        if (word == "control") {
            int port = -1;
            fields >> port;
            lines[port] = line;
        }
    }
    EXPECT_EQ(latency, 1024) << r.lv2Report;
    // The seven controls and the bypass switch (port 12, lv2:enabled), which
    // Ardour lists among the controls; the session left it on.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kNumRealParams) + 1) << r.lv2Report;
    EXPECT_EQ(lines[12], "control 12 1 true false false Enabled");
    EXPECT_NE(r.lv2Session.find("<Port symbol=\"enabled\" value=\"1\"/>"), std::string::npos);
    // As the session set them, in the ports' own values, and what hosts show.
    const struct {
        float value;
        const char* name;
    } expected[kNumRealParams] = {{0.7f, "Freq Nudge"}, {0.6f, "Regen"}, {2.0f, "Wave"},    {0.0f, "Keep Freqs"},
                                  {512.0f, "FFT Size"}, {0.95f, "Thresh"}, {1.0f, "Window"}};
    for (const auto& p : trellisor::kParams) {
        SCOPED_TRACE(std::string(p.symbol));
        std::istringstream fields(lines[4 + p.index]);
        int port = 0;
        float value = 0.0f;
        std::string toggled, enumeration, integer, label;
        fields >> word >> port >> value >> toggled >> enumeration >> integer;
        std::getline(fields >> std::ws, label);
        EXPECT_EQ(value, expected[p.index].value);
        EXPECT_EQ(label, expected[p.index].name);
        EXPECT_EQ(toggled, p.kind == trellisor::ParamKind::kToggle ? "true" : "false");
        const bool list = p.kind == trellisor::ParamKind::kEnumeration;
        EXPECT_EQ(enumeration, list ? "true" : "false");
        EXPECT_EQ(integer, list ? "true" : "false") << "a list of whole numbers";
        // The saved session keeps the value under the port's symbol.
        EXPECT_NE(r.lv2Session.find("<Port symbol=\"" + std::string(p.symbol) + "\" value="), std::string::npos);
    }
}

// A session saved before the lists took whole numbers holds Saw at 512 as
// Type 0.5 and FFT Size 0.5. Ardour 7.3 reopens it with the values as
// stored (it clamps nothing to the new ranges), and the plug-in reads them
// as they were meant: the export is the one of Saw at 512, sample for sample.
TEST_F(DawTest, AnLv2SessionSavedWithNormalisedListValuesSoundsAsItDid) {
    const daw::Render& saved = renders("lv2-saved");
    ASSERT_TRUE(saved.ok) << saved.problem;
    const daw::Render& now = renders("lv2");
    ASSERT_TRUE(now.ok) << now.problem;
    EXPECT_NE(saved.lv2Session.find("<Port symbol=\"type\" value=\"0.5\""), std::string::npos);
    EXPECT_NE(saved.lv2Session.find("<Port symbol=\"fft_size\" value=\"0.5\""), std::string::npos);
    for (const char* control : {"control 6 0.5 ", "control 8 0.5 "})
        EXPECT_NE(saved.lv2Report.find(control), std::string::npos)
            << "Ardour no longer hands the stored value on: " << saved.lv2Report;
    ASSERT_EQ(saved.ardourLv2.frames(), now.ardourLv2.frames());
    size_t differ = 0;
    for (size_t i = 0; i < now.ardourLv2.frames(); ++i)
        differ += std::memcmp(&saved.ardourLv2.left[i], &now.ardourLv2.left[i], sizeof(float)) != 0;
    EXPECT_EQ(differ, 0u) << "samples where the old session's export differs from Saw at 512's";
}

// ---------------------------------------------------------------------------
// Automation: Ardour automates Regen from 0.0 to 1.0 at a known time while
// the tone plays: silence before, the tone after, switching within a frame.
// Ardour hands a plug-in the automation value of the transport position it
// is playing, while the audio it feeds the plug-in at that moment lies the
// plug-in's latency ahead (that is how the audio comes out aligned), so the
// effect hears the change, and the export switches, 1024 samples after the
// automated time: the plug-in's part is to switch within a frame of that.
// (A plug-in without latency, zam-plugins' ZamDelay, switches in the same
// session within a millisecond of the automated time.)

TEST_F(DawTest, RegenAutomationSilencesBeforeTheStepAndSoundsAfter) {
    const daw::Render& r = renders("automation");
    ASSERT_TRUE(r.ok) << r.problem;
    const size_t frame = 256, latency = 1024;
    const size_t step = static_cast<size_t>(std::lround(daw::kRegenStepSeconds * daw::kRate));
    const size_t heard = step + latency;
    const std::vector<float>& out = r.ardour.left;
    const size_t sounds = signals::onset(out, 0.05f);
    std::printf("automation: Regen steps at %zu, reaching the plug-in with the audio of %zu; the output sounds from %zu\n",
                step, heard, sounds);
    EXPECT_LE(sounds, heard + frame) << "the tone comes late";
    EXPECT_GE(sounds + frame, heard) << "the tone comes before Regen rises";
    EXPECT_LT(signals::rms(out, daw::kToneStart, heard - frame), 1e-6) << "Regen 0.0 lets sound through";
    const size_t after = heard + 2 * frame;
    const Tone tone = signals::strongestTone(out, after, out.size() - after, 100.0, 10000.0);
    EXPECT_NEAR(tone.hz, daw::kToneHz, 0.05);
    EXPECT_NEAR(tone.amplitude, daw::kToneAmplitude, 0.005);
}

// ---------------------------------------------------------------------------
// Win Type on: every output frame is shaped by a raised cosine, so the tone's
// envelope dips nearly to zero once per frame (every 256 samples), in Ardour
// as in the renderer; without the window the envelope is flat.

TEST_F(DawTest, WinTypeModulatesTheToneAtTheFrameRate) {
    const daw::Render& window = renders("window");
    ASSERT_TRUE(window.ok) << window.problem;
    const daw::Render& plain = renders("defaults");
    ASSERT_TRUE(plain.ok) << plain.problem;
    // 64 samples hold exactly five periods of twice the tone frequency.
    const size_t span = 64;
    const size_t from = kSteadyFrom, to = kSteadyFrom + kSteadyLength;
    const double level = 0.3 * daw::kToneAmplitude;

    double depth[2] = {0.0, 0.0};
    for (const daw::Stereo* out : {&window.ardour, &window.renderer}) {
        const bool isArdour = out == &window.ardour;
        const char* who = isArdour ? "Ardour" : "trellisor-render";
        const std::vector<double> envelope = signals::toneEnvelope(out->left, daw::kToneHz, span);
        const std::vector<size_t> minima = signals::dips(envelope, level, from, to);
        ASSERT_GE(minima.size(), kSteadyLength / 256 - 2) << who;
        size_t worst = 0;
        for (size_t i = 1; i < minima.size(); ++i) {
            const size_t gap = minima[i] - minima[i - 1];
            worst = std::max(worst, gap > 256 ? gap - 256 : 256 - gap);
        }
        double deepest = 1.0, highest = 0.0;
        for (size_t i = from; i < to; ++i) {
            deepest = std::min(deepest, envelope[i]);
            highest = std::max(highest, envelope[i]);
        }
        std::printf("window, %s: %zu envelope minima, spacing 256 +- %zu; envelope %.4f to %.4f\n", who,
                    minima.size(), worst, deepest, highest);
        EXPECT_LE(worst, 2u) << who << ": minima not one frame apart";
        EXPECT_LT(deepest, 0.1 * daw::kToneAmplitude) << who;
        EXPECT_GT(highest, 0.8 * daw::kToneAmplitude) << who;
        depth[isArdour ? 0 : 1] = deepest / highest;
    }
    // The same window shape in both: the same depth of the dips.
    EXPECT_NEAR(depth[0], depth[1], 0.01);
    const std::vector<double> flat = signals::toneEnvelope(plain.ardour.left, daw::kToneHz, span);
    EXPECT_TRUE(signals::dips(flat, 0.9 * daw::kToneAmplitude, from, to).empty())
        << "the envelope dips without Win Type";
}

// ---------------------------------------------------------------------------
// The stereo variant in Ardour, on a stereo track whose two channels differ
// (StereoInput.h: after a silence, a tone on the left, a chord on the right,
// noise bursts at different times, each side silent for a stretch), as VST 2
// (TrellisorStereo.so) and as LV2 (its URI in the bundle): each output
// channel must be what the mono effect makes of that channel alone. The mono
// effect on the same track listens to its first input only: two equal
// channels, the left channel's render.
//
// Ardour mostly runs a plug-in on the frames trellisor-render runs it on,
// but now and then the instance that exports has run, before the track
// starts, a number of samples that is no multiple of the frame hop, and its
// frames fall elsewhere (seen with the mono VST 2 effect: once in some 40
// renders, 240 samples later); that instance's every output is then what the
// effect makes on that grid. So each channel is held, sample for sample, to
// trellisor-render's mono render of its input on the grid the render shows
// (both channels of one instance share it): equal within float rounding
// (seen at most 6e-8 apart; a different sound, or a grid one sample off,
// differs by tenths). And two Ardour renders on the same grid are equal bit
// for bit, as the LV2 export is held to the VST 2 one above: the stereo
// variant's channels and Ardour's renders of the mono effect on each channel
// alone.

constexpr size_t kHop = 256;        // the frame hop at the defaults
constexpr double kRounding = 1e-6;  // what float rounding may part

// The largest difference between two signals of one length (infinite for
// different lengths).
double worstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return HUGE_VAL;
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(double(a[i]) - double(b[i])));
    return worst;
}

struct Grid {
    bool found = false;
    size_t offset = 0;  // the mono render's frames start this many samples later than the renderer's own
    std::string problem;
};

// The grid of the mono effect's render of `channel` alone that `samples`
// follow within rounding: the usual one first, then every other.
Grid gridOf(const std::vector<float>& samples, daw::Input channel) {
    Grid grid;
    for (size_t offset = 0; offset < kHop; ++offset) {
        const daw::GridRender& mono = daw::monoRenderOnGrid(channel, offset);
        if (!mono.ok) {
            grid.problem = mono.problem;
            return grid;
        }
        if (mono.samples.size() != samples.size()) continue;
        size_t i = 0;
        while (i < samples.size() && std::fabs(double(samples[i]) - double(mono.samples[i])) <= kRounding) ++i;
        if (i == samples.size()) {
            grid.found = true;
            grid.offset = offset;
            return grid;
        }
    }
    grid.problem = "on no grid of 0 to 255 samples is it the mono effect's render of that channel alone";
    return grid;
}

struct JobCase {
    const char* job;
    const char* shownAs;  // the name Ardour shows for the inserted plug-in
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.job; }

std::string caseName(const char* job) {
    std::string name = job;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Every render of the stereo track and of its channels alone is whole, and
// the plug-in is the one asked for, as the track needs it: two inputs, two
// outputs, its latency compensated. In CTest these tests make the renders
// that the others read.
class StereoRenders : public DawTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(StereoRenders, RenderIsWholeWithThePluginAsDeclared) {
    const daw::Job& job = daw::job(GetParam().job);
    const daw::JobRender& r = daw::render(job);
    ASSERT_TRUE(r.ok) << r.problem;
    EXPECT_EQ(r.out.rate, daw::kRate);
    ASSERT_EQ(r.out.frames(), daw::kInputLength);
    std::printf("%s: Ardour inserted %s\n", job.name.c_str(), r.loaded.c_str());
    EXPECT_EQ(r.loaded.substr(0, r.loaded.find(';')), GetParam().shownAs) << r.loaded;
    EXPECT_NE(r.loaded.find("; in 2 out 2; latency 1024"), std::string::npos) << r.loaded;
    if (job.probe) {
        // The mono effect wrote the same samples to both outputs in every
        // block, whatever its second input held.
        ASSERT_FALSE(r.probe.empty()) << "the output probe recorded no instance of the plug-in in Ardour";
        int64_t widest = 0;
        for (const daw::ProbeRecord& p : r.probe) {
            SCOPED_TRACE(p.file);
            const probe::ProbeCounters& c = p.counters;
            EXPECT_TRUE(p.readable) << "an unreadable probe record";
            EXPECT_EQ(c.unequalBlocks, 0) << "the mono effect wrote different samples to its two outputs: "
                                          << c.unequalSamples << " samples in " << c.unequalBlocks << " of "
                                          << c.blocks << " blocks, the first at sample " << c.firstUnequal;
            EXPECT_EQ(c.accumulatingCalls, 0) << "Ardour called the accumulating entry, which is not the effect";
            widest = std::max(widest, c.samples);
        }
        EXPECT_GE(widest, static_cast<int64_t>(daw::kInputLength)) << "the probe saw less than the export";
    }
    // Both channels sound where both inputs do.
    const size_t from = daw::bothSoundFrom() + 4096, to = daw::bothSoundUntil(daw::kInputLength);
    EXPECT_GT(signals::rms(r.out.left, from, to), 0.02) << "left";
    EXPECT_GT(signals::rms(r.out.right, from, to), 0.02) << "right";
}

INSTANTIATE_TEST_SUITE_P(Jobs, StereoRenders,
                         ::testing::Values(JobCase{"stereo-vst2", "Trellisor Stereo"},
                                           JobCase{"stereo-lv2", "Trellisor Stereo"},
                                           JobCase{"mono-left", "Trellisor VST"},
                                           JobCase{"mono-right", "Trellisor VST"},
                                           JobCase{"mono-vst2-on-stereo", "Trellisor VST"},
                                           JobCase{"mono-lv2-on-stereo", "Trellisor"}),
                         [](const auto& info) { return caseName(info.param.job); });

// One channel of an Ardour render, held to the mono effect's render of one
// input alone: trellisor-render's on the grid `grid` within rounding, and
// Ardour's own render of that input alone (`ardourMono`, its left channel)
// bit for bit when Ardour ran that on the same grid (told, when not).
void expectMonoRender(const char* what, const std::vector<float>& channel, daw::Input input, size_t grid,
                      const daw::JobRender& ardourMono) {
    SCOPED_TRACE(what);
    const daw::GridRender& mono = daw::monoRenderOnGrid(input, grid);
    ASSERT_TRUE(mono.ok) << mono.problem;
    const double worst = worstDifference(channel, mono.samples);
    EXPECT_LE(worst, kRounding) << "not the mono effect's render of that input alone on the render's grid, "
                                << grid << " samples";
    const Grid monoGrid = gridOf(ardourMono.out.left, input);
    ASSERT_TRUE(monoGrid.found) << "Ardour's render of the input alone: " << monoGrid.problem;
    if (monoGrid.offset != grid) {
        std::printf("%s: Ardour rendered the input alone on another grid (%zu samples, here %zu): not compared "
                    "bit for bit\n",
                    what, monoGrid.offset, grid);
        ::testing::Test::RecordProperty(std::string("grids_differ_") + what,
                                        std::to_string(grid) + " vs " + std::to_string(monoGrid.offset));
        return;
    }
    const ChannelDifference bits = sampleDifference(channel, ardourMono.out.left);
    std::printf("%s: grid %zu; at most %.3g from trellisor-render's mono render, %zu samples not bit-equal to "
                "Ardour's\n",
                what, grid, worst, bits.count);
    EXPECT_EQ(bits.count, 0u) << "samples that differ from Ardour's render of the input alone, from " << bits.first
                              << " to " << bits.last;
}

class StereoTrack : public DawTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StereoTrack, EachChannelIsTheMonoRenderOfThatChannelAlone) {
    const daw::JobRender& stereo = daw::render(daw::job(GetParam()));
    ASSERT_TRUE(stereo.ok) << stereo.problem;
    const daw::JobRender& left = daw::render(daw::job("mono-left"));
    ASSERT_TRUE(left.ok) << left.problem;
    const daw::JobRender& right = daw::render(daw::job("mono-right"));
    ASSERT_TRUE(right.ok) << right.problem;

    const Grid grid = gridOf(stereo.out.left, daw::Input::kLeft);
    ASSERT_TRUE(grid.found) << "left: " << grid.problem;
    // The two inputs' renders are different sounds, so the comparisons tell
    // a channel from the other and from a mix of both.
    const double apart = worstDifference(daw::monoRenderOnGrid(daw::Input::kLeft, grid.offset).samples,
                                         daw::monoRenderOnGrid(daw::Input::kRight, grid.offset).samples);
    ASSERT_GT(apart, 0.1) << "the two inputs' mono renders are (nearly) alike";
    expectMonoRender("left", stereo.out.left, daw::Input::kLeft, grid.offset, left);
    expectMonoRender("right", stereo.out.right, daw::Input::kRight, grid.offset, right);
}

INSTANTIATE_TEST_SUITE_P(Formats, StereoTrack, ::testing::Values("stereo-vst2", "stereo-lv2"),
                         [](const auto& info) { return caseName(info.param); });

class MonoEffectOnTheStereoTrack : public DawTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MonoEffectOnTheStereoTrack, PlaysTheRenderOfItsFirstInputOnBothChannels) {
    const daw::JobRender& mono = daw::render(daw::job(GetParam()));
    ASSERT_TRUE(mono.ok) << mono.problem;
    const daw::JobRender& left = daw::render(daw::job("mono-left"));
    ASSERT_TRUE(left.ok) << left.problem;
    const ChannelDifference channels = channelDifference(mono.out);
    EXPECT_EQ(channels.count, 0u) << "samples where the two channels differ, from " << channels.first << " to "
                                  << channels.last;
    const Grid grid = gridOf(mono.out.left, daw::Input::kLeft);
    ASSERT_TRUE(grid.found) << grid.problem;
    expectMonoRender("left", mono.out.left, daw::Input::kLeft, grid.offset, left);
}

INSTANTIATE_TEST_SUITE_P(Formats, MonoEffectOnTheStereoTrack,
                         ::testing::Values("mono-vst2-on-stereo", "mono-lv2-on-stereo"),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
