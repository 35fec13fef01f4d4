#include "DrumLoop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace signals {

namespace {

constexpr double kBeat = 0.5;          // 120 BPM
constexpr double kStep = kBeat / 4.0;  // a sixteenth
constexpr double kLoopSeconds = 8.0 * kBeat;

// Uniform noise in [-1, 1) from a 32-bit linear congruential generator: only
// integer arithmetic, so every platform and library gives the same sequence.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t state_;
};

// A hit's length, and the last 10 ms faded linearly to zero so that no hit
// ends on a step.
double tail(double t, double length) { return std::clamp((length - t) / 0.01, 0.0, 1.0); }

// A sine sweeping from 148 Hz down to 48 Hz, with a 2 ms noise click.
void addKick(std::vector<double>& out, size_t first, double rate, Noise& noise) {
    constexpr double kLength = 0.45;
    double phase = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(kLength * rate) && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2.0 * std::numbers::pi * (48.0 + 100.0 * std::exp(-t / 0.035)) / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.11);
        const double click = t < 0.002 ? noise.next() * (1.0 - t / 0.002) : 0.0;
        out[first + i] += (0.9 * body + 0.25 * click) * tail(t, kLength);
    }
}

// Two short tones (185 and 330 Hz) under a longer burst of noise with its
// lowest octaves taken out by a one-pole high-pass at 1 kHz.
void addSnare(std::vector<double>& out, size_t first, double rate, Noise& noise) {
    constexpr double kLength = 0.3;
    const double a = std::exp(-2.0 * std::numbers::pi * 1000.0 / rate);
    double x1 = 0.0, y = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(kLength * rate) && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double w = 2.0 * std::numbers::pi * t;
        const double tone = (std::sin(w * 185.0) + 0.5 * std::sin(w * 330.0)) * std::exp(-t / 0.045);
        const double x = noise.next();
        y = a * (y + x - x1);
        x1 = x;
        out[first + i] += (0.35 * tone + 0.55 * y * std::exp(-t / 0.075)) * tail(t, kLength);
    }
}

// Noise through two one-pole high-passes at 7 kHz, decaying within 0.1 s.
void addHat(std::vector<double>& out, size_t first, double rate, double level, Noise& noise) {
    constexpr double kLength = 0.1;
    const double a = std::exp(-2.0 * std::numbers::pi * 7000.0 / rate);
    double x1 = 0.0, y1 = 0.0, z = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(kLength * rate) && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = noise.next();
        const double y = a * (y1 + x - x1);
        z = a * (z + y - y1);
        x1 = x;
        y1 = y;
        out[first + i] += level * z * std::exp(-t / 0.022) * tail(t, kLength);
    }
}

}  // namespace

std::vector<DrumHit> drumLoopHits() {
    // Sixteenth steps of the two bars: kicks on one and three with pushes
    // before the third beat, snares on two and four, hats on every eighth.
    std::vector<DrumHit> hits;
    for (int step : {0, 8, 11, 16, 22, 24, 27}) hits.push_back({DrumHit::kKick, step * kStep});
    for (int step : {4, 12, 20, 28}) hits.push_back({DrumHit::kSnare, step * kStep});
    for (int step = 0; step < 32; step += 2) hits.push_back({DrumHit::kHat, step * kStep});
    return hits;
}

std::vector<float> drumLoop(double sampleRate) {
    std::vector<double> mix(static_cast<size_t>(std::lround(kLoopSeconds * sampleRate)), 0.0);
    // One generator per instrument: each keeps its noise whatever the pattern.
    Noise kickNoise(0x4B1C4u), snareNoise(0x5A4E3u), hatNoise(0x4A7u);
    for (const DrumHit& hit : drumLoopHits()) {
        const size_t first = static_cast<size_t>(std::lround(hit.seconds * sampleRate));
        switch (hit.kind) {
            case DrumHit::kKick: addKick(mix, first, sampleRate, kickNoise); break;
            case DrumHit::kSnare: addSnare(mix, first, sampleRate, snareNoise); break;
            case DrumHit::kHat: {
                // Hats on the beat louder than those between.
                const bool onBeat = std::fmod(hit.seconds, kBeat) == 0.0;
                addHat(mix, first, sampleRate, onBeat ? 0.5 : 0.3, hatNoise);
                break;
            }
        }
    }

    // Dividing by the peak itself puts the loudest sample at exactly 1.0.
    double peak = 0.0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(peak > 0.0 ? mix[i] / peak : 0.0);
    return out;
}

}  // namespace signals
