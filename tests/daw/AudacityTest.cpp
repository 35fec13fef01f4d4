// Trellisor in Audacity 3.2.4, a second real host: a tone imported, the
// effect applied and exported through Audacity's scripting (audacity/
// audacity-apply), compared with trellisor-render on the same input, and the
// LV2 plug-in applied the same way, compared with the VST 2 one; the stereo
// variant on a stereo track whose channels differ, compared channel by
// channel with trellisor-render's mono effect on that channel alone; and a
// factory preset of each LV2 plug-in chosen by its label, as Audacity's
// macros choose one, compared with trellisor-render --preset.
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
#include "StereoInput.h"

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

// A float WAV file of these channels, all of one length.
bool writeChannels(const std::string& path, const std::vector<const std::vector<float>*>& channels) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const size_t frames = channels.front()->size();
    std::vector<float> interleaved;
    for (size_t i = 0; i < frames; ++i)
        for (const std::vector<float>* c : channels) interleaved.push_back((*c)[i]);
    const bool ok = sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames)) ==
                    static_cast<sf_count_t>(frames);
    sf_close(f);
    return ok;
}

bool writeStereo(const std::string& path, const std::vector<float>& mono) {
    return writeChannels(path, {&mono, &mono});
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
    // What this process has printed but not written yet would be written
    // again by the child when it redirects its copy of stdout.
    std::fflush(nullptr);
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

// The largest difference between two signals, in LSB of 16 bits. Audacity's
// 16-bit export carries shaped dither: seen up to 13 LSB from the float
// signal; a different sound, or the same one a sample out of time, differs
// by thousands.
double worstLsb(const std::vector<float>& a, const std::vector<float>& b) {
    double worst = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, double(std::fabs(a[i] - b[i])));
    return worst * 32768.0;
}
constexpr double kDitherLsb = 64.0;

TEST(Audacity, AppliesTheDefaultsWithTheRenderersLevelAndTiming) {
#ifdef DAW_SANITIZED
    GTEST_SKIP() << "Audacity cannot load a sanitizer-instrumented Trellisor.so";
#endif
    TRELLISOR_REQUIRE_TOOLS("audacity", "Xvfb");
    const std::string dir = std::string(DAW_RENDER_DIR) + "/audacity";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(writeStereo(dir + "/in.wav", toneInput()));

    const int applied = run({DAW_AUDACITY_APPLY, DAW_PLUGIN, dir + "/in.wav", dir + "/audacity.wav", "--effect",
                             "Trellisor VST", "--keep", dir + "/session"},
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
    // Every control, named as Audacity names LV2 controls, in the ports' values:
    // a user preset that leaves one out (the bypass switch, Enabled, too) is
    // one Audacity "could not load", in a modal message.
    const std::string sawAt512 =
        "Freq_Nudge=\"0.5\" Regen=\"0.25\" Wave=\"2\" Keep_Freqs=\"0\" FFT_Size=\"512\" Thresh=\"0.85\" Window=\"0\" "
        "Enabled=\"1\"";
    // The mono effect, as Audacity lists each format's.
    const struct {
        std::string plugin, name, effect, preset;
    } applies[] = {{DAW_PLUGIN, "vst2", "Trellisor VST", ""},
                   {DAW_LV2_BUNDLE, "lv2", "Trellisor", ""},
                   {DAW_LV2_BUNDLE, "lv2-saw-512", "Trellisor", sawAt512}};
    for (const auto& a : applies) {
        std::vector<std::string> args = {DAW_AUDACITY_APPLY, a.plugin, dir + "/in.wav", dir + "/" + a.name + ".wav",
                                         "--effect", a.effect, "--keep", dir + "/session-" + a.name};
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

    // Every sample within the dither of 16-bit exports, in time: no offset
    // is allowed for.
    const size_t vStart = signals::onset(vst2.data[0], 0.01f), lStart = signals::onset(lv2.data[0], 0.01f);
    std::printf("Audacity: the VST 2 output starts at %zu, the LV2 output at %zu\n", vStart, lStart);
    EXPECT_EQ(lStart, vStart) << "Audacity applies the LV2 plug-in out of time";
    const double defaults = worstLsb(lv2.data[0], vst2.data[0]);
    std::printf("Audacity: the LV2 and VST 2 outputs differ by at most %.1f LSB of 16 bits\n", defaults);
    EXPECT_LT(defaults, kDitherLsb);

    const double sawToRenderer = worstLsb(saw.data[0], rendered.data[0]);
    const double sawToDefaults = worstLsb(saw.data[0], lv2.data[0]);
    std::printf("Audacity: Saw at 512 differs from trellisor-render's by at most %.1f LSB, from the defaults by %.1f\n",
                sawToRenderer, sawToDefaults);
    EXPECT_LT(sawToRenderer, kDitherLsb) << "the preset's wave and frame size were not applied";
    EXPECT_GT(sawToDefaults, 1000.0) << "Saw at 512 sounds as the defaults do";
}

// The stereo variant on a stereo track whose channels differ (StereoInput.h),
// as VST 2 (TrellisorStereo.so) and as LV2 ("Trellisor Stereo" of the
// bundle, which also holds the mono "Trellisor"): each channel is what
// trellisor-render makes of that channel alone through the mono effect,
// every sample within the export's dither and in time (Audacity removes the
// latency each format reports), as the LV2 test above holds the LV2 plug-in
// to the VST 2 one.
TEST(Audacity, AppliesTheStereoVariantAsTheMonoEffectOnEachChannelAlone) {
#ifdef DAW_SANITIZED
    GTEST_SKIP() << "Audacity cannot load a sanitizer-instrumented plug-in";
#endif
    TRELLISOR_REQUIRE_TOOLS("audacity", "Xvfb");
    const std::string dir = std::string(DAW_RENDER_DIR) + "/audacity-stereo";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const signals::StereoPair input = daw::stereoInput(kLength);
    ASSERT_TRUE(writeChannels(dir + "/in.wav", {&input.left, &input.right}));

    // The mono effect on each channel alone (a mono file feeds both inputs).
    const struct {
        const char* side;
        const std::vector<float>& input;
    } sides[] = {{"left", input.left}, {"right", input.right}};
    std::vector<std::vector<float>> mono;
    for (const auto& side : sides) {
        const std::string name = dir + "/" + side.side;
        ASSERT_TRUE(writeChannels(name + ".wav", {&side.input}));
        ASSERT_EQ(run({DAW_RENDERER, "--quiet", "--plugin", DAW_PLUGIN, name + ".wav", name + "-renderer.wav"},
                      name + "-renderer.log"),
                  0)
            << slurp(name + "-renderer.log");
        Channels rendered = read(name + "-renderer.wav");
        ASSERT_EQ(rendered.data.size(), 2u);
        ASSERT_EQ(rendered.data[0].size(), kLength);
        // Below full scale, where the 16-bit export would clip it.
        ASSERT_LT(signals::peak(rendered.data[0]), 0.9) << side.side;
        mono.push_back(std::move(rendered.data[0]));
    }
    // Different sounds, each changing faster than the dither from one sample
    // to the next: the comparisons below tell one channel from the other, and
    // a channel from itself a sample early or late.
    ASSERT_GT(worstLsb(mono[0], mono[1]), 1000.0);
    for (const std::vector<float>& m : mono)
        ASSERT_GT(worstLsb(m, std::vector<float>(m.begin() + 1, m.end())), 4 * kDitherLsb);

    const struct {
        std::string plugin, name;
    } applies[] = {{DAW_STEREO_PLUGIN, "vst2"}, {DAW_LV2_BUNDLE, "lv2"}};
    for (const auto& a : applies) {
        SCOPED_TRACE(a.name);
        const std::string out = dir + "/" + a.name + ".wav", log = dir + "/audacity-apply-" + a.name + ".log";
        const int status = run({DAW_AUDACITY_APPLY, a.plugin, dir + "/in.wav", out, "--effect", "Trellisor Stereo",
                                "--keep", dir + "/session-" + a.name},
                               log);
        ASSERT_EQ(status, 0) << slurp(log) << "--- Audacity's log:\n"
                             << slurp(dir + "/session-" + a.name + "/log.txt").substr(0, 4000);
        const Channels applied = read(out);
        ASSERT_EQ(applied.rate, kRate);
        ASSERT_EQ(applied.data.size(), 2u) << "Audacity's export is not stereo";
        for (size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE(sides[c].side);
            const std::vector<float>& got = applied.data[c];
            ASSERT_EQ(got.size(), kLength) << "Audacity's export is not the input's length";
            const double own = worstLsb(got, mono[c]), other = worstLsb(got, mono[1 - c]);
            std::printf("Audacity, %s, %s: differs from the mono render of its own channel by at most %.1f LSB, "
                        "from the other channel's by %.1f\n",
                        a.name.c_str(), sides[c].side, own, other);
            EXPECT_GT(signals::rms(got), 0.02) << "(nearly) silent";
            EXPECT_LT(own, kDitherLsb) << "not the mono effect's render of this channel alone";
            EXPECT_GT(other, 1000.0) << "the other channel's sound";
        }
    }
}

// A factory preset of each LV2 plug-in, chosen by script as Audacity's own
// macro editor writes it (Use_Preset="Factory Preset:LABEL"): the export is
// what trellisor-render --preset LABEL makes of the same input, every sample
// within the dither and starting in the same frame, and far from the
// defaults' sound. The mono plug-in plays the tone, the stereo one the
// stereo track whose channels differ, against trellisor-render's stereo
// effect. Between them the two presets move every control off its default:
// Flutter all but Freq Nudge, Buzz all but FFT Size.
//
// A label Audacity does not know opens a modal message that blocks the
// script pipe: audacity-apply then gives up on the effect's reply after a
// time limit and names the windows on screen (exit status 3).
TEST(Audacity, AppliesAFactoryPresetByItsLabelAsTheRendererDoes) {
#ifdef DAW_SANITIZED
    GTEST_SKIP() << "Audacity cannot load a sanitizer-instrumented plug-in";
#endif
    TRELLISOR_REQUIRE_TOOLS("audacity", "Xvfb");
    const std::string dir = std::string(DAW_RENDER_DIR) + "/audacity-factory-presets";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<float> tone = toneInput();
    const signals::StereoPair pair = daw::stereoInput(kLength);
    ASSERT_TRUE(writeChannels(dir + "/tone.wav", {&tone, &tone}));
    ASSERT_TRUE(writeChannels(dir + "/pair.wav", {&pair.left, &pair.right}));

    const struct {
        std::string effect, preset, input, vst2;
    } cases[] = {{"Trellisor", "Flutter", "tone", DAW_PLUGIN},
                 {"Trellisor Stereo", "Buzz", "pair", DAW_STEREO_PLUGIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect + ", " + c.preset);
        const std::string in = dir + "/" + c.input + ".wav", name = dir + "/" + c.preset;
        ASSERT_EQ(run({DAW_RENDERER, "--quiet", "--plugin", c.vst2, "--preset", c.preset, in, name + "-renderer.wav"},
                      name + "-renderer.log"),
                  0)
            << slurp(name + "-renderer.log");
        ASSERT_EQ(run({DAW_RENDERER, "--quiet", "--plugin", c.vst2, in, name + "-defaults.wav"},
                      name + "-defaults.log"),
                  0)
            << slurp(name + "-defaults.log");
        const int status = run({DAW_AUDACITY_APPLY, DAW_LV2_BUNDLE, in, name + ".wav", "--effect", c.effect,
                                "--factory-preset", c.preset, "--keep", name + "-session"},
                               name + "-audacity-apply.log");
        const std::string log = slurp(name + "-session/log.txt");
        ASSERT_EQ(status, 0) << slurp(name + "-audacity-apply.log") << "--- the end of Audacity's log:\n"
                             << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);

        const Channels audacity = read(name + ".wav");
        const Channels renderer = read(name + "-renderer.wav");
        const Channels defaults = read(name + "-defaults.wav");
        ASSERT_EQ(audacity.rate, kRate);
        ASSERT_EQ(audacity.data.size(), 2u) << "Audacity's export is not stereo";
        ASSERT_EQ(renderer.data.size(), 2u);
        ASSERT_EQ(defaults.data.size(), 2u);
        for (size_t ch = 0; ch < 2; ++ch) {
            SCOPED_TRACE(ch == 0 ? "left" : "right");
            const std::vector<float>& got = audacity.data[ch];
            const std::vector<float>& want = renderer.data[ch];
            ASSERT_EQ(got.size(), kLength) << "Audacity's export is not the input's length";
            ASSERT_EQ(want.size(), kLength);
            // The preset's render is one the comparisons can tell: below
            // full scale, where the export would clip it, unlike the
            // defaults', and unlike itself a sample early or late.
            ASSERT_LT(signals::peak(want), 0.9);
            ASSERT_GT(worstLsb(want, defaults.data[ch]), 1000.0);
            ASSERT_GT(worstLsb(want, std::vector<float>(want.begin() + 1, want.end())), 4 * kDitherLsb);

            const size_t gotStart = signals::onset(got, 0.01f), wantStart = signals::onset(want, 0.01f);
            const double toPreset = worstLsb(got, want), toDefaults = worstLsb(got, defaults.data[ch]);
            std::printf("Audacity, %s with %s, channel %zu: starts at %zu (trellisor-render at %zu), differs from "
                        "trellisor-render --preset by at most %.1f LSB, from the defaults by %.1f\n",
                        c.effect.c_str(), c.preset.c_str(), ch, gotStart, wantStart, toPreset, toDefaults);
            // Where a sound rises slowly through the onset's level, the
            // export's dither moves the first sample above it by one (seen
            // once in three runs); the sample-by-sample comparison below
            // holds it to the same frame.
            EXPECT_LE(gotStart > wantStart ? gotStart - wantStart : wantStart - gotStart, 1u)
                << "the preset's sound starts out of time";
            EXPECT_LT(toPreset, kDitherLsb) << "not the preset's sound";
            EXPECT_GT(toDefaults, 1000.0) << "the defaults' sound: the preset was not applied";
        }
    }
}

}  // namespace
