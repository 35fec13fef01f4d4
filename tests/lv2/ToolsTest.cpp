// Debian's LV2 hosts on the build's bundle, with LV2_PATH naming the build's
// bundle folder alone: lv2info finds it there; lv2apply, lv2file and lv2proc
// render test signals through it, and every sample equals what
// trellisor-render gives through Trellisor.so with the same settings, for
// every frame size, both analyses, every wave, the output window, nudge and
// threshold, at 44.1 and 48 kHz. The stereo plug-in given a stereo file
// gives in each channel what trellisor-render gives through Trellisor.so
// for that channel alone. lv2info and lv2bench run both plug-ins, lv2bench
// in blocks of 1, 37 and 4096.
//
// What these tools do, measured: none shifts its output by the reported
// latency, so each tool's offset is measured here, not assumed; each writes
// as many frames as its input, so the input carries a tail of zeros; they
// write the input's sample format, so the input is 32-bit float; lv2proc
// clips to full scale, so it is compared only where the output stays inside
// it. Samples are read through libsndfile.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Lv2Plugin.h"
#include "RequiredTools.h"
#include "SignalHelpers.h"
#include "TrellisorParams.h"
#include "TrellisorPresets.h"

namespace {

using namespace trellisor::lv2;
namespace fs = std::filesystem;

constexpr size_t kTail = 4096;  // zeros after the signal: more than any tool's offset

struct ToolRun {
    int status = -1;
    std::string output;
};

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a program with LV2_PATH naming the build's bundle folder alone.
ToolRun run(const std::vector<std::string>& args, const fs::path& log) {
    std::string command = "env LV2_PATH=" + shellQuoted(TRELLISOR_LV2_FOLDER);
    for (const auto& a : args) command += " " + shellQuoted(a);
    command += " >" + shellQuoted(log.string()) + " 2>&1";
    ToolRun r;
    const int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    r.output = text.str();
    return r;
}

// A 32-bit float WAV of one channel per vector (all of one length).
void writeFloatWav(const fs::path& path, const std::vector<std::vector<float>>& channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const size_t frames = channels[0].size();
    std::vector<float> interleaved(channels.size() * frames);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels.size(); ++c) interleaved[i * channels.size() + c] = channels[c][i];
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
}

// One channel of a file (empty, and a failure, when there is no such one).
std::vector<float> channelOf(const fs::path& path, int channel) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return {};
    }
    if (channel >= info.channels) {
        ADD_FAILURE() << path << " has " << info.channels << " channels, no channel " << channel;
        sf_close(f);
        return {};
    }
    std::vector<float> all(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    std::vector<float> x(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = all[i * static_cast<size_t>(info.channels) + static_cast<size_t>(channel)];
    return x;
}

std::vector<float> firstChannel(const fs::path& path) { return channelOf(path, 0); }

// The offset at which `late` repeats `reference` exactly (late[i + d] ==
// reference[i], bit for bit, over every sample both hold), or -1.
long exactOffset(const std::vector<float>& reference, const std::vector<float>& late) {
    for (size_t d = 0; d <= kTail && d < late.size(); ++d) {
        const size_t n = std::min(reference.size(), late.size() - d);
        if (n > 0 && std::memcmp(reference.data(), late.data() + d, n * sizeof(float)) == 0)
            return static_cast<long>(d);
    }
    return -1;
}

// Shortest decimal of a float that reads back as that float.
std::string text(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

// One setting in both formats' values: the renderer's normalised ones
// (VST 2) and the LV2 ports' own (Type 0-4, FFT Size in samples).
struct Setting {
    const char* name;
    float values[kNumRealParams];  // FreqNudge, Regen, Type, keepfreqs, FFT Size, Thresh, Win Type
    float ports[kNumRealParams];   // freq_nudge, regen, type, keep_freqs, fft_size, thresh, win_type
};

const Setting kSettings[] = {
    {"Defaults", {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f}, {0.5f, 0.25f, 0, 0.0f, 256, 0.85f, 0.0f}},
    {"N256TrackingSineWindowNudged", {0.3f, 0.5f, 0.0f, 1.0f, 0.0f, 0.9f, 1.0f}, {0.3f, 0.5f, 0, 1.0f, 256, 0.9f, 1.0f}},
    {"N512FixedTriAllBins", {0.8f, 1.0f, 0.25f, 0.0f, 0.5f, 1.0f, 0.0f}, {0.8f, 1.0f, 1, 0.0f, 512, 1.0f, 0.0f}},
    {"N1024FixedSawWindow", {0.5f, 0.7f, 0.5f, 0.0f, 1.0f, 0.7f, 1.0f}, {0.5f, 0.7f, 2, 0.0f, 1024, 0.7f, 1.0f}},
    {"N1024TrackingSquare", {0.55f, 1.0f, 0.75f, 1.0f, 1.0f, 1.0f, 0.0f}, {0.55f, 1.0f, 3, 1.0f, 1024, 1.0f, 0.0f}},
    {"N512TrackingMixedWindow", {0.1f, 0.8f, 1.0f, 1.0f, 0.5f, 0.95f, 1.0f}, {0.1f, 0.8f, 4, 1.0f, 512, 0.95f, 1.0f}},
};

struct Case {
    Setting setting;
    int rate;
};

// trellisor-render through the mono VST 2 plug-in with the setting's
// values, latency compensated (its output lines up with its input).
std::vector<std::string> renderCommand(const Setting& setting, const fs::path& in, const fs::path& out) {
    std::vector<std::string> render = {TRELLISOR_RENDER, "--quiet", "--plugin", TRELLISOR_VST2_PLUGIN};
    for (const auto& p : trellisor::kParams)
        render.insert(render.end(), {"--set", std::string(p.name) + "=" + text(setting.values[p.index])});
    render.insert(render.end(), {in.string(), out.string()});
    return render;
}

// Debian's three LV2 file processors on `in` with the setting's port
// values, each writing FOLDER/NAME.wav; `lv2fileConnections` are lv2file's
// own -c arguments (none: it connects channels to ports in order).
struct ToolCommand {
    std::string name;
    std::vector<std::string> args;
};
std::vector<ToolCommand> toolCommands(const Setting& setting, const fs::path& in, const fs::path& folder,
                                      const char* uri, const std::vector<std::string>& lv2fileConnections) {
    std::vector<ToolCommand> tools = {
        {"lv2apply", {"lv2apply", "-i", in.string(), "-o", (folder / "lv2apply.wav").string()}},
        {"lv2file", {"lv2file", "-i", in.string(), "-o", (folder / "lv2file.wav").string(), "--ignore-clipping"}},
        {"lv2proc", {"lv2proc", "-i", in.string(), "-o", (folder / "lv2proc.wav").string()}},
    };
    tools[1].args.insert(tools[1].args.end(), lv2fileConnections.begin(), lv2fileConnections.end());
    for (const auto& p : trellisor::kParams) {
        const std::string value = text(setting.ports[p.index]);
        tools[0].args.insert(tools[0].args.end(), {"-c", std::string(p.symbol), value});
        tools[1].args.insert(tools[1].args.end(), {"-p", std::string(p.symbol) + ":" + value});
        tools[2].args.insert(tools[2].args.end(), {"-c", std::string(p.symbol) + ":" + value});
    }
    for (ToolCommand& t : tools) t.args.push_back(uri);
    return tools;
}

class Lv2Tools : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
#ifdef LV2_TESTS_SANITIZED
        GTEST_SKIP() << "the module is built with sanitizers, whose runtime Debian's tools do not load";
#endif
        TRELLISOR_REQUIRE_TOOLS("lv2apply", "lv2file", "lv2proc");
        folder_ = fs::path(TRELLISOR_TEST_WORK) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    fs::path folder_;
};

TEST_P(Lv2Tools, EveryToolRendersWhatTheVst2PluginRenders) {
    const Case& c = GetParam();
    const size_t length = static_cast<size_t>(c.rate) * 3 / 4;
    std::vector<float> input = signals::sine(length, 311.0, c.rate, 0.25f);
    const auto high = signals::sine(length, 2900.0, c.rate, 0.1f);
    const auto noise = signals::noise(length, 5, 0.05f);
    for (size_t i = 0; i < length; ++i) input[i] += high[i] + noise[i];
    input.resize(length + kTail, 0.0f);
    const fs::path in = folder_ / "in.wav";
    writeFloatWav(in, {input}, c.rate);

    // The reference: trellisor-render through the VST 2 plug-in.
    ToolRun r = run(renderCommand(c.setting, in, folder_ / "render.wav"), folder_ / "render.log");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto reference = firstChannel(folder_ / "render.wav");
    ASSERT_EQ(reference.size(), input.size());
    EXPECT_GT(signals::rms(reference, 4096, length), 0.005) << "the setting must sound";
    double peak = signals::peak(reference);

    for (const ToolCommand& t : toolCommands(c.setting, in, folder_, trellisor::kMono.lv2Uri, {"-c", "1:in_1"})) {
        SCOPED_TRACE(t.name);
        // lv2proc clips at full scale: it can only repeat an output inside it.
        if (t.name == "lv2proc" && peak >= 1.0) continue;
        ToolRun tr = run(t.args, folder_ / (t.name + ".log"));
        ASSERT_EQ(tr.status, 0) << tr.output;
        const auto out = firstChannel(folder_ / (t.name + ".wav"));
        ASSERT_EQ(out.size(), input.size()) << t.name << " writes as many frames as its input";
        const long offset = exactOffset(reference, out);
        EXPECT_GE(offset, 0) << t.name << " does not repeat trellisor-render's output bit for bit at any offset";
        // A tool either compensates the reported latency or leaves it.
        EXPECT_TRUE(offset == 0 || offset == kLatencyFrames) << t.name << " is " << offset << " samples late";
        std::printf("%s: bit-identical to trellisor-render, %ld samples late\n", t.name.c_str(), offset);
    }
}

std::vector<Case> everyCase() {
    std::vector<Case> cases;
    for (int rate : {44100, 48000})
        for (const Setting& s : kSettings) cases.push_back({s, rate});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Settings, Lv2Tools, testing::ValuesIn(everyCase()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.setting.name) + "_" + std::to_string(info.param.rate);
                         });

// The stereo plug-in through each tool, a stereo file whose channels differ:
// each output channel repeats, bit for bit and at one offset for both,
// trellisor-render's output through the mono Trellisor.so for that channel
// alone.
class Lv2StereoTools : public Lv2Tools {};

TEST_P(Lv2StereoTools, EveryToolRendersEachChannelAsTheMonoPluginDoes) {
    const Case& c = GetParam();
    const size_t length = static_cast<size_t>(c.rate) * 3 / 4;
    auto pair = signals::stereoPair(length, c.rate);
    pair.left.resize(length + kTail, 0.0f);
    pair.right.resize(length + kTail, 0.0f);
    const fs::path in = folder_ / "in.wav";
    writeFloatWav(in, {pair.left, pair.right}, c.rate);

    // The references: each channel alone through the mono VST 2 plug-in.
    std::vector<float> reference[2];
    for (int ch = 0; ch < 2; ++ch) {
        const fs::path alone = folder_ / ("channel" + std::to_string(ch) + ".wav");
        const fs::path out = folder_ / ("render" + std::to_string(ch) + ".wav");
        writeFloatWav(alone, {ch == 0 ? pair.left : pair.right}, c.rate);
        ToolRun r = run(renderCommand(c.setting, alone, out), folder_ / "render.log");
        ASSERT_EQ(r.status, 0) << r.output;
        reference[ch] = firstChannel(out);
        ASSERT_EQ(reference[ch].size(), pair.left.size());
    }
    ASSERT_GT(signals::rms(reference[0], 4096, length), 0.005) << "the setting must sound";
    const double peak = std::max(signals::peak(reference[0]), signals::peak(reference[1]));

    for (const ToolCommand& t : toolCommands(c.setting, in, folder_, trellisor::kStereo.lv2Uri, {})) {
        SCOPED_TRACE(t.name);
        if (t.name == "lv2proc" && peak >= 1.0) continue;  // it clips at full scale
        ToolRun tr = run(t.args, folder_ / (t.name + ".log"));
        ASSERT_EQ(tr.status, 0) << tr.output;
        long offsets[2];
        for (int ch = 0; ch < 2; ++ch) {
            const auto out = channelOf(folder_ / (t.name + ".wav"), ch);
            ASSERT_EQ(out.size(), pair.left.size()) << t.name << " writes as many frames as its input";
            offsets[ch] = exactOffset(reference[ch], out);
            EXPECT_TRUE(offsets[ch] == 0 || offsets[ch] == kLatencyFrames)
                << t.name << ", channel " << ch << ": the mono plug-in's render of that channel is not repeated "
                << "bit for bit at the latency or at 0 (offset " << offsets[ch] << ")";
        }
        EXPECT_EQ(offsets[0], offsets[1]) << t.name << ": the channels are not in time with each other";
        std::printf("%s: each channel bit-identical to the mono plug-in's, %ld samples late\n", t.name.c_str(),
                    offsets[0]);
    }
}

std::vector<Case> stereoCases() {
    std::vector<Case> cases;
    for (const Setting& s : kSettings) cases.push_back({s, 44100});
    cases.push_back({kSettings[1], 48000});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Settings, Lv2StereoTools, testing::ValuesIn(stereoCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.setting.name) + "_" + std::to_string(info.param.rate);
                         });

// The factory presets as lilv applies them from the bundle: lv2file lists
// them for both plug-ins (-L) and loads one by its label (-P); each
// preset's render through either plug-in repeats, bit for bit and 1024
// samples late, trellisor-render's --preset render through the VST 2
// effect of the same channel count: the bundle's presets.ttl and the
// renderer's reading of the table give the same sound.
class Lv2PresetTools : public Lv2Tools {};

TEST_F(Lv2PresetTools, Lv2fileAppliesEachPresetAsTheRendererDoes) {
    TRELLISOR_REQUIRE_TOOLS("lv2file");
    const size_t length = 44100;
    auto pair = signals::stereoPair(length);
    pair.left.resize(length + kTail, 0.0f);
    pair.right.resize(length + kTail, 0.0f);
    const fs::path mono = folder_ / "mono.wav", stereo = folder_ / "stereo.wav";
    writeFloatWav(mono, {pair.left}, 44100);
    writeFloatWav(stereo, {pair.left, pair.right}, 44100);

    for (const trellisor::Variant* v : trellisor::kVariants) {
        ToolRun listed = run({"lv2file", "-L", v->lv2Uri}, folder_ / "list.log");
        ASSERT_EQ(listed.status, 0) << listed.output;
        for (const trellisor::Preset& preset : trellisor::kPresets)
            EXPECT_NE(listed.output.find("Preset: " + std::string(preset.name) + "\n"), std::string::npos)
                << v->name << " does not list " << preset.name << ":\n" << listed.output;
    }

    for (const trellisor::Preset& preset : trellisor::kPresets) {
        const std::string name(preset.name);
        for (const trellisor::Variant* v : trellisor::kVariants) {
            SCOPED_TRACE(name + " through " + std::string(v->name));
            const bool two = v->engines == 2;
            const fs::path reference = folder_ / "render.wav", out = folder_ / "lv2file.wav";
            std::vector<std::string> render = {TRELLISOR_RENDER, "--quiet", "--preset", name};
            if (two) render.push_back("--stereo");
            render.insert(render.end(), {(two ? stereo : mono).string(), reference.string()});
            ToolRun r = run(render, folder_ / "render.log");
            ASSERT_EQ(r.status, 0) << r.output;
            std::vector<std::string> apply = {"lv2file", "-i", (two ? stereo : mono).string(), "-o", out.string(),
                                              "--ignore-clipping", "-P", name};
            if (!two) apply.insert(apply.end(), {"-c", "1:in_1"});
            apply.push_back(v->lv2Uri);
            ToolRun tr = run(apply, folder_ / "lv2file.log");
            ASSERT_EQ(tr.status, 0) << tr.output;
            for (int ch = 0; ch < (two ? 2 : 1); ++ch) {
                const auto expected = channelOf(reference, ch), got = channelOf(out, ch);
                EXPECT_GT(signals::rms(expected, 4096, length), 1e-3) << "the preset must sound";
                EXPECT_EQ(exactOffset(expected, got), kLatencyFrames)
                    << "channel " << ch << " is not trellisor-render's --preset render, 1024 samples late";
            }
        }
    }
}

class Lv2HostTools : public testing::Test {
protected:
    void SetUp() override {
#ifdef LV2_TESTS_SANITIZED
        GTEST_SKIP() << "the module is built with sanitizers, whose runtime Debian's tools do not load";
#endif
        TRELLISOR_REQUIRE_TOOLS("lv2info", "lv2bench");
        folder_ = fs::path(TRELLISOR_TEST_WORK) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder_);
    }
    fs::path folder_;
};

TEST_F(Lv2HostTools, Lv2infoFindsBothPluginsInTheBuild) {
    for (const trellisor::Variant* v : trellisor::kVariants) {
        ToolRun r = run({"lv2info", v->lv2Uri}, folder_ / "lv2info.log");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Name:              " + std::string(v->name) + "\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Bundle:            file://" TRELLISOR_LV2_BUNDLE "/"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Has latency:       yes, reported by port 11"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(kUiUri), std::string::npos) << r.output;
    }
}

TEST_F(Lv2HostTools, Lv2benchRunsBothInEveryBlockSize) {
    for (const trellisor::Variant* v : trellisor::kVariants) {
        for (const char* block : {"1", "37", "4096"}) {
            ToolRun r = run({"lv2bench", "-b", block, "-n", "48000", v->lv2Uri}, folder_ / "lv2bench.log");
            EXPECT_EQ(r.status, 0) << block << ": " << r.output;
            // It prints a time and the plug-in's URI, nothing else.
            EXPECT_NE(r.output.find(v->lv2Uri), std::string::npos) << block << ": " << r.output;
        }
    }
}

}  // namespace
