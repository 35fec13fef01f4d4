// Trellisor in Audacity 3.2.4, a second real host: a tone imported, the
// effect applied and exported through Audacity's scripting (audacity/
// audacity-apply), compared with trellisor-render on the same input.
//
// Audacity's scripting resets a VST effect's parameters to their defaults
// before it processes, so only the defaults can be applied this way; that
// is what this test applies. Since Audacity keys settings by parameter name,
// it is also the test that parameters 7 and 8 no longer overwrite Regen
// (which made Trellisor silent in Audacity).
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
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

TEST(Audacity, AppliesTheDefaultsWithTheRenderersLevelAndTiming) {
#ifdef DAW_SANITIZED
    GTEST_SKIP() << "Audacity cannot load a sanitizer-instrumented Trellisor.so";
#endif
    TRELLISOR_REQUIRE_TOOLS("audacity", "Xvfb");
    const std::string dir = std::string(DAW_RENDER_DIR) + "/audacity";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<float> input(kLength, 0.0f);
    for (size_t n = kToneStart; n < kLength; ++n)
        input[n] = static_cast<float>(0.5 * std::cos(2.0 * std::numbers::pi * kToneHz * double(n - kToneStart) / kRate));
    ASSERT_TRUE(writeStereo(dir + "/in.wav", input));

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

}  // namespace
