// Test signals and what the tests measure in rendered audio: deterministic
// tones and noise, levels, where a sound starts, and features of a tone that
// do not depend on where a frame-based effect's frames happen to fall (its
// frequency and amplitude, its slow envelope and the dips in it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace signals {

constexpr double kRate = 44100.0;

// Uniform noise in [-amplitude, amplitude) from a fixed seed.
std::vector<float> noise(size_t count, uint32_t seed, float amplitude = 0.5f);
// amplitude * sin(2 pi hz n / rate), from phase 0.
std::vector<float> sine(size_t count, double hz, double rate, float amplitude);

// Two channels that differ everywhere a stereo effect could mix them up: a
// tone on the left, a three-note chord on the right, a noise burst on each
// at a different time, and a stretch where one side is silent while the
// other sounds (the left from 40 % to 55 % of the length, the right from
// 70 % to 85 %).
struct StereoPair {
    std::vector<float> left, right;
};
StereoPair stereoPair(size_t count, double rate = kRate);

// Root mean square of samples [from, to) (to clipped to the length).
double rms(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX);
// The largest magnitude of any sample.
double peak(const std::vector<float>& x);
// Index of the first sample at or after `from` whose magnitude exceeds `level`,
// or x.size() if there is none.
size_t onset(const std::vector<float>& x, float level, size_t from = 0);

struct Tone {
    double hz = 0.0;
    double amplitude = 0.0;  // peak amplitude of the sinusoid
};

// Peak amplitude of the sinusoid at `hz` in samples [from, from + length),
// measured through a Hann window (exact for a pure tone at that frequency).
double toneAmplitude(const std::vector<float>& x, size_t from, size_t length, double hz, double rate = kRate);

// The strongest sinusoid between loHz and hiHz in samples [from, from + length):
// a coarse scan, then the peak refined to a few millihertz.
Tone strongestTone(const std::vector<float>& x, size_t from, size_t length, double loHz, double hiHz,
                   double rate = kRate);

// Amplitude envelope of a tone at `hz`: the signal is shifted down by `hz` and
// averaged over `span` samples, which must hold a whole number of periods of
// twice the tone frequency so that the mirror image cancels. Entry i belongs
// to sample i + span / 2.
std::vector<double> toneEnvelope(const std::vector<float>& x, double hz, size_t span, double rate = kRate);

// Positions of the deepest point of every dip of `envelope` below `level`
// (a dip is a run of consecutive entries below the level) that ends inside
// [from, to); a dip already in progress at `from` is skipped.
std::vector<size_t> dips(const std::vector<double>& envelope, double level, size_t from, size_t to);

}  // namespace signals
