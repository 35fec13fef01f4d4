// Trellisor in Audacity 3.2.4, a second real host: a tone imported, the
// effect applied and exported through Audacity's scripting (audacity/
// audacity-apply), compared with trellisor-render on the same input, and the
// LV2 plug-in applied the same way, compared with the VST 2 one.
//
// Audacity's scripting resets a VST effect's parameters to their defaults
// before it processes, so only the defaults can be applied to the VST 2
// effect; the LV2 plug-in takes other settings from a user preset. Since Audacity keys settings by parameter name,
// it is also the test that parameters 7 and 8 no longer overwrite Regen
// (which made Trellisor silent in Audacity).
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "RequiredTools.h"
#include "SignalHelpers.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr size_t kLength = 3 * 44100;
constexpr size_t kToneStart = 30011;
constexpr double kToneHz = 10.0 * 44100.0 / 256.0;

struct Channels {
    int rate = 0;
    std::vector<std::vector<float>> data;
};

bool writeStereo(const std::string& path, const std::vector<float>& mono) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> interleaved;
    for (float s : mono) interleaved.insert(interleaved.end(), {s, s});
    const bool ok = sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(mono.size())) ==
                    static_cast<sf_count_t>(mono.size());
    sf_close(f);
    return ok;
}

Channels read(const std::string& path) {
    Channels out;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return out;
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    out.rate = info.samplerate;
    out.data.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
        for (size_t c = 0; c < out.data.size(); ++c) out.data[c][i] = interleaved[i * out.data.size() + c];
    return out;
}

// Runs a program with its output into log; its exit status, or -1.
int run(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
}

std::vector<float> toneInput() {
    std::vector<float> input(kLength, 0.0f);
    for (size_t n = kToneStart; n < kLength; ++n)
        input[n] = static_cast<float>(0.5 * std::cos(2.0 * std::numbers::pi * kToneHz * double(n - kToneStart) / kRate));
    return input;
}

TEST(Audacity, AppliesTheDefaultsWithTheRenderersLevelAndTiming) {
#ifdef DAW_SANITIZED
    GTEST_SKIP() << "Audacity cannot load a sanitizer-instrumented Trellisor.so";
#endif
    TRELLISOR_REQUIRE_TOOLS("audacity", "Xvfb");
    const std::string dir = std::string(DAW_RENDER_DIR) + "/audacity";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(writeStereo(dir + "/in.wav", toneInput()));

    const int applied = run({DAW_AUDACITY_APPLY, DAW_PLUGIN, dir + "/in.wav", dir + "/audacity.wav", "--keep",
                             dir + "/session"},
                            dir + "/audacity-apply.log");
    ASSERT_EQ(applied, 0) << slurp(dir + "/audacity-apply.log") << "--- Audacity's log (end):\n"
                          << slurp(dir + "/session/log.txt").substr(0, 4000);
    ASSERT_EQ(run({DAW_RENDERER, "--quiet", "--plugin", DAW_PLUGIN, dir + "/in.wav", dir + "/renderer.wav"},
                  dir + "/renderer.log"),
              0)
        << slurp(dir + "/renderer.log");

    const Channels audacity = read(dir + "/audacity.wav");
    const Channels renderer = read(dir + "/renderer.wav");
    ASSERT_EQ(audacity.rate, kRate);
    ASSERT_FALSE(audacity.data.empty());
    ASSERT_EQ(audacity.data[0].size(), kLength) << "Audacity's export is not the input's length";
    const std::vector<float>& a = audacity.data[0];
    const std::vector<float>& r = renderer.data[0];

    const size_t from = kToneStart + 4096, to = kLength - 4096;
    const double aRms = signals::rms(a, from, to), rRms = signals::rms(r, from, to);
    std::printf("Audacity rms %.5f, trellisor-render rms %.5f\n", aRms, rRms);
    ASSERT_GT(aRms, 0.05) << "Audacity's output is (nearly) silent";
    EXPECT_LT(std::fabs(20.0 * std::log10(aRms / rRms)), 1.0) << "levels differ by 1 dB or more";
    const signals::Tone tone = signals::strongestTone(a, from, 65536, 100.0, 10000.0);
    EXPECT_NEAR(tone.hz, kToneHz, 0.05);

    // Audacity removes the reported latency as the renderer does: the sound
    // starts in the same frame (its 16-bit export carries dither far below
    // this level).
    const size_t aStart = signals::onset(a, 0.01f), rStart = signals::onset(r, 0.01f);
    EXPECT_LE(aStart > rStart ? aStart - rStart : rStart - aStart, 256u)
        << "Audacity's sound starts at " << aStart << ", the renderer's at " << rStart;
}

// The LV2 plug-in, found on LV2_PATH at Audacity's first start, applied as
// the VST 2 one is: the same sound, equal up to the 16-bit export's dither,
// and in time (Audacity removes the latency the LV2 port reports). Then
// with a wave and a frame size of its lists (Saw, 512), through a user
// preset: the sound trellisor-render makes of the VST 2 effect so set.
TEST(Audacity, AppliesTheLv2PluginInTimeWithTheVst2OneAndWithItsLists) {
#ifdef DAW_SANITIZED
    GTEST_SKIP() << "Audacity cannot load a sanitizer-instrumented plug-in";
#endif
    TRELLISOR_REQUIRE_TOOLS("audacity", "Xvfb");
    const std::string dir = std::string(DAW_RENDER_DIR) + "/audacity-lv2";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(writeStereo(dir + "/in.wav", toneInput()));
    // Every control, named as Audacity names LV2 controls, in the ports' values.
    const std::string sawAt512 =
        "Freq_Nudge=\"0.5\" Regen=\"0.25\" Wave=\"2\" Keep_Freqs=\"0\" FFT_Size=\"512\" Thresh=\"0.85\" Window=\"0\"";
    const struct {
        std::string plugin, name, preset;
    } applies[] = {{DAW_PLUGIN, "vst2", ""}, {DAW_LV2_BUNDLE, "lv2", ""}, {DAW_LV2_BUNDLE, "lv2-saw-512", sawAt512}};
    for (const auto& a : applies) {
        std::vector<std::string> args = {DAW_AUDACITY_APPLY, a.plugin, dir + "/in.wav", dir + "/" + a.name + ".wav",
                                         "--keep", dir + "/session-" + a.name};
        if (!a.preset.empty()) args.insert(args.end(), {"--preset", a.preset});
        const int applied = run(args, dir + "/audacity-apply-" + a.name + ".log");
        ASSERT_EQ(applied, 0) << a.name << ": " << slurp(dir + "/audacity-apply-" + a.name + ".log")
                              << "--- Audacity's log:\n" << slurp(dir + "/session-" + a.name + "/log.txt").substr(0, 4000);
    }
    ASSERT_EQ(run({DAW_RENDERER, "--quiet", "--plugin", DAW_PLUGIN, "--set", "Type=0.5", "--set", "FFT Size=0.5",
                   dir + "/in.wav", dir + "/renderer-saw-512.wav"},
                  dir + "/renderer.log"),
              0)
        << slurp(dir + "/renderer.log");

    const Channels vst2 = read(dir + "/vst2.wav");
    const Channels lv2 = read(dir + "/lv2.wav");
    const Channels saw = read(dir + "/lv2-saw-512.wav");
    const Channels rendered = read(dir + "/renderer-saw-512.wav");
    for (const Channels* c : {&vst2, &lv2, &saw, &rendered}) {
        ASSERT_FALSE(c->data.empty());
        ASSERT_EQ(c->data[0].size(), kLength) << "an export is not the input's length";
    }
    const size_t from = kToneStart + 4096, to = kLength - 4096;
    ASSERT_GT(signals::rms(lv2.data[0], from, to), 0.05) << "the LV2 output is (nearly) silent";
    ASSERT_GT(signals::rms(saw.data[0], from, to), 0.05) << "the LV2 output with Saw at 512 is (nearly) silent";

    // Every sample within the dither of 16-bit exports (Audacity's shaped
    // dither: seen up to 13 LSB apart; a different sound differs by
    // thousands), in time: no offset is allowed for.
    const auto worstLsb = [](const std::vector<float>& a, const std::vector<float>& b) {
        double worst = 0.0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, double(std::fabs(a[i] - b[i])));
        return worst * 32768.0;
    };
    const size_t vStart = signals::onset(vst2.data[0], 0.01f), lStart = signals::onset(lv2.data[0], 0.01f);
    std::printf("Audacity: the VST 2 output starts at %zu, the LV2 output at %zu\n", vStart, lStart);
    EXPECT_EQ(lStart, vStart) << "Audacity applies the LV2 plug-in out of time";
    const double defaults = worstLsb(lv2.data[0], vst2.data[0]);
    std::printf("Audacity: the LV2 and VST 2 outputs differ by at most %.1f LSB of 16 bits\n", defaults);
    EXPECT_LT(defaults, 64.0);

    const double sawToRenderer = worstLsb(saw.data[0], rendered.data[0]);
    const double sawToDefaults = worstLsb(saw.data[0], lv2.data[0]);
    std::printf("Audacity: Saw at 512 differs from trellisor-render's by at most %.1f LSB, from the defaults by %.1f\n",
                sawToRenderer, sawToDefaults);
    EXPECT_LT(sawToRenderer, 64.0) << "the preset's wave and frame size were not applied";
    EXPECT_GT(sawToDefaults, 1000.0) << "Saw at 512 sounds as the defaults do";
}

}  // namespace
