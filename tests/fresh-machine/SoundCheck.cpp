// What the clean-root test asks of audio files, read through libsndfile
// (never a tool that clips at full scale):
//   fresh_machine_sound tone OUT.wav
//       writes 3 s of a 440 Hz sine at half scale, stereo, 44.1 kHz, 16-bit;
//   fresh_machine_sound heard FILE
//       exit 0 if FILE is not silent (its first channel peaks above -40 dBFS);
//   fresh_machine_sound tone-heard FILE
//       exit 0 if FILE carries the tone: its strongest partial between 300 and
//       600 Hz (the effect snaps partials to its bin grid) is above -30 dBFS.
// Each prints what it measured and, on failure, why.
#include "SignalHelpers.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool readFirstChannel(const char* path, std::vector<float>& out, double& rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    out.resize(static_cast<size_t>(got));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = interleaved[i * static_cast<size_t>(info.channels)];
    rate = info.samplerate;
    std::printf("%s: %lld frames, %d channels, %d Hz\n", path, static_cast<long long>(got), info.channels,
                info.samplerate);
    return true;
}

int writeTone(const char* path) {
    constexpr int kSeconds = 3;
    auto tone = signals::sine(kSeconds * 44100, 440.0, 44100.0, 0.5f);
    std::vector<float> stereo(tone.size() * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        stereo[2 * i] = stereo[2 * i + 1] = tone[i];
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    sf_count_t wrote = sf_writef_float(file, stereo.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(file);
    return wrote == static_cast<sf_count_t>(tone.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s tone OUT.wav | heard FILE | tone-heard FILE\n", argv[0]);
        return 2;
    }
    std::string what = argv[1];
    if (what == "tone")
        return writeTone(argv[2]);
    std::vector<float> x;
    double rate = 0;
    if (!readFirstChannel(argv[2], x, rate))
        return 1;
    if (what == "heard") {
        double peak = signals::peak(x);
        std::printf("peak %.6f\n", peak);
        if (!(peak > 0.01)) {
            std::fprintf(stderr, "%s is silent (peak %.6f)\n", argv[2], peak);
            return 1;
        }
        return 0;
    }
    if (what == "tone-heard") {
        // One second from the middle, well past the effect's latency.
        if (x.size() < static_cast<size_t>(2 * rate)) {
            std::fprintf(stderr, "%s is shorter than 2 s\n", argv[2]);
            return 1;
        }
        auto tone = signals::strongestTone(x, x.size() / 2 - static_cast<size_t>(rate / 2),
                                           static_cast<size_t>(rate), 300.0, 600.0, rate);
        std::printf("strongest partial %.2f Hz at amplitude %.6f\n", tone.hz, tone.amplitude);
        if (!(tone.amplitude > 0.0316)) {
            std::fprintf(stderr, "%s does not carry the tone\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "unknown check '%s'\n", what.c_str());
    return 2;
}
