// trellisor-render with the Trellisor plug-in built in this tree.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "TrellisorPresets.h"

namespace {

const char* const kTrellisor = TRELLISOR_PLUGIN;
const char* const kTrellisorStereo = TRELLISOR_STEREO_PLUGIN;

class TrellisorRender : public RenderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kTrellisor)) << "plug-in missing: " << kTrellisor;
        RenderTest::SetUp();
    }
};

TEST_F(TrellisorRender, ToneBurstLinesUpWithTheInput) {
    // A 1 kHz burst starting at sample k of three seconds of silence. The
    // plug-in works in frames of 256 samples and answers 1024 samples late;
    // compensated, the burst starts within a frame of k.
    const size_t k = 30011, length = 8820;
    std::vector<float> in(3 * 44100, 0.0f);
    std::vector<float> burst = signals::sine(length, 1000.0, 44100.0, 0.5f);
    std::copy(burst.begin(), burst.end(), in.begin() + static_cast<long>(k));
    writeAudio(path("in.wav"), 44100, 1, in);

    RenderRun run = render(withPlugin(kTrellisor, {"in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio out = readAudio(path("out.wav"));
    ASSERT_EQ(out.channels, 2);
    ASSERT_EQ(out.frames(), in.size());
    const size_t start = signals::onset(out.channel(0), 1e-3f);
    EXPECT_GE(start + 256, k);
    EXPECT_LE(start, k + 256);
    EXPECT_EQ(out.channel(0), out.channel(1));
    // The sound is where the burst was, and silence well after it.
    EXPECT_GT(signals::rms(out.channel(0), k + 512, k + length - 512), 0.05);
    EXPECT_LT(signals::rms(out.channel(0), k + length + 1024, in.size()), 1e-4);

    run = render(withPlugin(kTrellisor, {"--no-latency-compensation", "in.wav", "raw.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio raw = readAudio(path("raw.wav"));
    ASSERT_EQ(raw.frames(), in.size());
    const size_t rawStart = signals::onset(raw.channel(0), 1e-3f);
    EXPECT_GE(rawStart + 256, k + 1024);
    EXPECT_LE(rawStart, k + 1024 + 256);
}

class TrellisorBlockInvariance : public TrellisorRender,
                                 public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(TrellisorBlockInvariance, BlockSizeDoesNotChangeASingleSample) {
    std::vector<std::vector<float>> outputs;
    for (const char* block : {"64", "512", "4096"}) {
        std::vector<std::string> args = {"--quiet", "--block", block};
        for (const std::string& set : GetParam()) args.insert(args.end(), {"--set", set});
        std::string name = std::string("out-") + block + ".wav";
        args.push_back(name);  // the built-in demo as input
        RenderRun run = render(withPlugin(kTrellisor, args));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Audio out = readAudio(path(name));
        ASSERT_EQ(out.frames(), 8u * 44100u);
        outputs.push_back(out.samples);
    }
    EXPECT_GT(signals::rms(outputs[0]), 1e-3) << "the plug-in produced silence";
    EXPECT_TRUE(outputs[0] == outputs[1]) << "--block 64 and --block 512 differ";
    EXPECT_TRUE(outputs[1] == outputs[2]) << "--block 512 and --block 4096 differ";
}

INSTANTIATE_TEST_SUITE_P(Settings, TrellisorBlockInvariance,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"regen=0.6", "type=0.5"},
                                           std::vector<std::string>{"fft size=1", "keepfreqs=1", "win type=1"},
                                           std::vector<std::string>{"FFT Size=0.5", "thresh=1", "freqnudge=0.8"}));

TEST_F(TrellisorRender, ListParamsShowsTheEffectsTexts) {
    RenderRun run = render(withPlugin(kTrellisor, {"--list-params", "--set", "  Regen  =0.5", "--set", "type=0.5"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* row : {
             "    0  \"FreqNudge\"               \"   dB   \"    0.500000  \"0.500000\"",
             "    1  \"  Regen  \"               \" percent\"    0.500000  \"0.500000\"",
             "    2  \"  Type   \"               \"  TYPE  \"    0.500000  \"Saw\"",
             "    3  \"keepfreqs\"               \"  on/off\"    0.000000  \"0.000000\"",
             "    4  \"FFT Size \"               \" POINTS \"    0.000000  \"0.000000\"",
             "    5  \" Thresh  \"               \" Thresh \"    0.850000  \"0.850000\"",
             "    7  \"Unused 1 \"               \"\"            0.000000  \"\"",
             "    8  \"Unused 2 \"               \"\"            0.000000  \"\"",
         }) {
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
    }
    EXPECT_EQ(lines(run.out), 10u) << run.out;  // heading and nine parameters
}

// Every preset, named in another letter case, renders what its listed
// values render when each is given to --set (the two paths from the table:
// the preset's LV2 port values through the one conversion, and what
// --list-presets prints for users to vary), and a --set after it changes
// that one value.
TEST_F(TrellisorRender, EveryPresetRendersItsListedValues) {
    RenderRun listed = render(withPlugin(kTrellisor, {"--list-presets"}));
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::istringstream text(listed.out);
    std::string heading, settings;
    for (const trellisor::Preset& preset : trellisor::kPresets) {
        ASSERT_TRUE(std::getline(text, heading) && std::getline(text, settings)) << listed.out;
        EXPECT_EQ(heading, std::string(preset.name) + std::string(10 - preset.name.size() + 1, ' ') +
                               std::string(preset.description));
        // "FreqNudge=0.5, ..., Type=0.75 (Square), ...": each NAME=VALUE as --set takes it.
        std::vector<std::string> args = {"--quiet"};
        std::istringstream items(settings);
        std::string item;
        while (std::getline(items, item, ',')) {
            item = item.substr(item.find_first_not_of(' '));
            if (const size_t bracket = item.find(" ("); bracket != std::string::npos) item.resize(bracket);
            args.insert(args.end(), {"--set", item});
        }
        ASSERT_EQ(args.size(), 1u + 2u * kNumRealParams) << settings;
        std::string upper(preset.name);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        args.push_back("by-set.wav");
        ASSERT_EQ(render(withPlugin(kTrellisor, args)).exitCode, 0);
        RenderRun byName = render(withPlugin(kTrellisor, {"--quiet", "--preset", upper, "by-name.wav"}));
        ASSERT_EQ(byName.exitCode, 0) << byName.err;
        const Audio a = readAudio(path("by-set.wav")), b = readAudio(path("by-name.wav"));
        EXPECT_GT(signals::rms(b.channel(0)), 1e-3) << preset.name << " is silent";
        EXPECT_TRUE(a.samples == b.samples) << preset.name << ": --preset and its listed values differ";

        args.pop_back();
        args.insert(args.end(), {"--set", "regen=0.1", "by-set-varied.wav"});
        ASSERT_EQ(render(withPlugin(kTrellisor, args)).exitCode, 0);
        ASSERT_EQ(render(withPlugin(kTrellisor, {"--quiet", "--set", "regen=0.1", "--preset", upper, "varied.wav"}))
                      .exitCode,
                  0);
        const Audio c = readAudio(path("by-set-varied.wav")), d = readAudio(path("varied.wav"));
        EXPECT_TRUE(c.samples == d.samples) << preset.name << ": --set regen=0.1 did not change the preset's Regen";
        EXPECT_FALSE(b.samples == d.samples) << preset.name << ": --set regen=0.1 changed nothing";
    }
    EXPECT_FALSE(std::getline(text, heading)) << "more listed than the presets: " << heading;
}

// A preset that is not there, or another plug-in than Trellisor's, is a
// command-line error naming what would do.
TEST_F(TrellisorRender, PresetsAreRefusedWithTheNamesThatExist) {
    RenderRun unknown = render(withPlugin(kTrellisor, {"--preset", "Glasss", "out.wav"}));
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no preset is called 'Glasss'"), std::string::npos) << unknown.err;
    for (const trellisor::Preset& preset : trellisor::kPresets)
        EXPECT_NE(unknown.err.find(std::string(preset.name)), std::string::npos) << unknown.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.wav")));

    RenderRun other = render(withPlugin(fixture("delay"), {"--preset", std::string(trellisor::kPresets[0].name),
                                                           "out.wav"}));
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_NE(other.err.find("sets Trellisor's parameters"), std::string::npos) << other.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.wav")));

    RenderRun stereo = render({"--stereo", "--quiet", "--preset", std::string(trellisor::kPresets[0].name),
                               "stereo.wav"});
    EXPECT_EQ(stereo.exitCode, 0) << stereo.err;
}

TEST_F(TrellisorRender, DefaultPluginIsTheOneBuiltBesideTheProgram) {
    RenderRun run = render({"--info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* expected : {"Trellisor.so\n", "vendor:         Kestova Software, Halvoren",
                                 "product:        Trellisor VST", "vendor version: 120",
                                 "unique id:      'KSV0' (1263752752, 0x4B535630)", "inputs:         2",
                                 "outputs:        2", "latency:        1024 samples"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
}

// --stereo renders a stereo file through Trellisor Stereo, found beside the
// program as Trellisor.so is: each output channel is, sample for sample,
// the mono effect's render of that input channel alone. The summary names
// the plug-in used; the mono effect given a stereo file says once that it
// hears the first channel only, and how to hear both.
TEST_F(TrellisorRender, StereoRendersEachChannelAsTheMonoEffectRendersIt) {
    ASSERT_TRUE(std::filesystem::exists(kTrellisorStereo)) << "plug-in missing: " << kTrellisorStereo;
    const size_t n = 3 * 44100;
    const auto pair = signals::stereoPair(n);
    std::vector<float> interleaved(2 * n);
    for (size_t i = 0; i < n; ++i) {
        interleaved[2 * i] = pair.left[i];
        interleaved[2 * i + 1] = pair.right[i];
    }
    writeAudio(path("pair.wav"), 44100, 2, interleaved);
    writeAudio(path("left.wav"), 44100, 1, pair.left);
    writeAudio(path("right.wav"), 44100, 1, pair.right);
    const std::vector<std::string> settings = {"--set", "regen=0.7", "--set", "fft size=0.5", "--set", "type=0.5"};
    const auto withSettings = [&](std::vector<std::string> args) {
        args.insert(args.begin(), settings.begin(), settings.end());
        return args;
    };

    RenderRun run = render(withSettings({"--stereo", "pair.wav", "stereo.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("rendered 3.00 s through Trellisor Stereo ("), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("note:"), std::string::npos) << run.err;
    Audio stereo = readAudio(path("stereo.wav"));
    ASSERT_EQ(stereo.channels, 2);
    for (const auto& [file, channel] : {std::pair{"left.wav", 0}, std::pair{"right.wav", 1}}) {
        const std::string out = std::string("mono-") + file;
        run = render(withSettings({file, out}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("note:"), std::string::npos) << "a mono file is all the mono effect hears: " << run.err;
        Audio mono = readAudio(path(out));
        ASSERT_EQ(mono.frames(), stereo.frames());
        EXPECT_TRUE(stereo.channel(channel) == mono.channel(0)) << "channel " << channel;
    }
    EXPECT_GT(signals::rms(stereo.channel(0)), 1e-3);
    EXPECT_FALSE(stereo.channel(0) == stereo.channel(1));

    // The mono effect on the stereo file: two equal channels, the left one
    // rebuilt, and one note naming the way to both.
    run = render(withSettings({"pair.wav", "mono.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("rendered 3.00 s through Trellisor ("), std::string::npos) << run.err;
    const std::string said = "trellisor-render: note: pair.wav is stereo, and Trellisor hears its left channel "
                             "only, rebuilt on both output channels: the right channel is not heard. To rebuild "
                             "each channel on its own, render with --stereo (Trellisor Stereo)\n";
    const size_t note = run.err.find(said);
    ASSERT_NE(note, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("note:", note + said.size()), std::string::npos) << "said once: " << run.err;
    Audio mono = readAudio(path("mono.wav"));
    EXPECT_TRUE(mono.channel(0) == stereo.channel(0));
    EXPECT_TRUE(mono.channel(1) == stereo.channel(0));
    run = render(withSettings({"--quiet", "pair.wav", "quiet.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "--quiet says nothing";

    // The stereo plug-in named with --plugin renders the same; --stereo with
    // --plugin is refused before anything is read or written.
    run = render(withPlugin(kTrellisorStereo, withSettings({"pair.wav", "named.wav"})));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(readAudio(path("named.wav")).samples == stereo.samples);
    run = render(withPlugin(kTrellisorStereo, {"--stereo", "pair.wav", "both.wav"}));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--stereo and --plugin both choose the plug-in"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(path("both.wav")));
}

TEST_F(TrellisorRender, StereoInfoIsTheStereoPlugin) {
    RenderRun run = render({"--stereo", "--info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* expected : {"TrellisorStereo.so\n", "product:        Trellisor Stereo VST",
                                 "effect name:    Trellisor Stereo", "unique id:      'KSV1' (1263752753, 0x4B535631)",
                                 "inputs:         2", "outputs:        2", "parameters:     9",
                                 "latency:        1024 samples"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
}

}  // namespace
