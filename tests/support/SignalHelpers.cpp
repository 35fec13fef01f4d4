/*
 * Builds deterministic test signals and measures rendered audio. A seeded noise generator and
 * sines feed stereoPair. toneAmplitude correlates a Hann-windowed stretch with one frequency, and
 * strongestTone scans that measure on a 4 Hz grid and then narrows it twice with a golden-section
 * search. toneEnvelope slides the same frequency shift along the whole signal, and dips reads runs
 * below a level out of such an envelope. The functions keep no state between calls, so they may be
 * called in any order.
 */
#include "SignalHelpers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace signals {

std::vector<float> noise(size_t count, uint32_t seed, float amplitude) {
    std::vector<float> out(count);
    for (float& v : out) {
        // A linear congruential step that wraps modulo 2^32 through unsigned overflow, so the same
        // seed always gives the same sequence.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits give 0 to 16777215, and dividing by 2^23 gives [0, 2). Minus one that is
        // [-1, 1), so seed >> 8 = 8388608 gives exactly 0.
        v = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

std::vector<float> sine(size_t count, double hz, double rate, float amplitude) {
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.141592653589793 * hz * static_cast<double>(i) / rate));
    return out;
}

StereoPair stereoPair(size_t count, double rate) {
    // Left starts as a 440 Hz tone at 0.4; right starts silent and receives three notes of 0.2
    // each below.
    StereoPair p{sine(count, 440.0, rate, 0.4f), std::vector<float>(count, 0.0f)};
    for (double hz : {261.63, 329.63, 392.0}) {
        const auto note = sine(count, hz, rate, 0.2f);
        for (size_t i = 0; i < count; ++i) p.right[i] += note[i];
    }
    const auto burstL = noise(count, 3, 0.5f), burstR = noise(count, 7, 0.5f);
    // Turns fractions of the length into sample indices, truncating; for count 44100, span(0.15,
    // 0.2) covers samples 6615 to 8819.
    const auto span = [count](double a, double b) {
        return std::pair<size_t, size_t>{static_cast<size_t>(a * static_cast<double>(count)),
                                         static_cast<size_t>(b * static_cast<double>(count))};
    };
    for (auto [from, to] = span(0.15, 0.2); from < to; ++from) p.left[from] += burstL[from];
    for (auto [from, to] = span(0.3, 0.35); from < to; ++from) p.right[from] += burstR[from];
    // The silences are written after the bursts and overwrite them, so each silent stretch is
    // exactly zero.
    for (auto [from, to] = span(0.4, 0.55); from < to; ++from) p.left[from] = 0.0f;
    for (auto [from, to] = span(0.7, 0.85); from < to; ++from) p.right[from] = 0.0f;
    return p;
}

double toneAmplitude(const std::vector<float>& x, size_t from, size_t length, double hz, double rate) {
    // Clips the stretch to the samples that exist; a from past the end gives length 0.
    length = std::min(length, x.size() > from ? x.size() - from : 0);
    // With one sample the only Hann weight is 0, so windowSum would be 0; fewer than two samples
    // answer 0 instead.
    if (length < 2) return 0.0;
    // The tone's phasor and the window's phasor advance by rotation; in double
    // precision the drift over a few hundred thousand samples is negligible.
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double v = 2.0 * std::numbers::pi / static_cast<double>(length);
    // toneStep turns the tone phasor e^{-iwn} by one sample, and windowStep turns the window
    // phasor, whose real part is cos(2 pi n / length).
    const std::complex<double> toneStep(std::cos(w), -std::sin(w));
    const std::complex<double> windowStep(std::cos(v), std::sin(v));
    std::complex<double> tone(1.0, 0.0), window(1.0, 0.0), sum(0.0, 0.0);
    double windowSum = 0.0;
    for (size_t n = 0; n < length; ++n) {
        // Hann weight 0.5 - 0.5 cos(2 pi n / length): 0 at n = 0 and 1 in the middle.
        const double hann = 0.5 - 0.5 * window.real();
        sum += (hann * static_cast<double>(x[from + n])) * tone;
        windowSum += hann;
        tone *= toneStep;
        window *= windowStep;
    }
    // A tone A sin(wn) correlates to about A / 2 times the window's sum, so doubling and dividing
    // by windowSum gives A back.
    return 2.0 * std::abs(sum) / windowSum;
}

namespace {

// Golden-section search for the maximum of toneAmplitude in [lo, hi].
Tone refine(const std::vector<float>& x, size_t from, size_t length, double lo, double hi, double rate) {
    // g is about 0.618. Each step shrinks [a, b] by that factor and reuses one inner point, so
    // only one new toneAmplitude call is made per step; an 8 Hz start takes 19 steps to fall below
    // 1 mHz.
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = lo, b = hi;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = toneAmplitude(x, from, length, c, rate), fd = toneAmplitude(x, from, length, d, rate);
    while (b - a > 1e-3) {
        if (fc > fd) {
            b = d, d = c, fd = fc;
            c = b - g * (b - a);
            fc = toneAmplitude(x, from, length, c, rate);
        } else {
            a = c, c = d, fc = fd;
            d = a + g * (b - a);
            fd = toneAmplitude(x, from, length, d, rate);
        }
    }
    // The answer is the midpoint of the last interval, measured once more.
    const double hz = (a + b) / 2.0;
    return {hz, toneAmplitude(x, from, length, hz, rate)};
}

}  // namespace

Tone strongestTone(const std::vector<float>& x, size_t from, size_t length, double loHz, double hiHz, double rate) {
    // Coarse: a 4096-sample stretch has a main lobe of about +-21 Hz, so a
    // 4 Hz grid cannot step over a peak.
    const size_t shortLength = std::min<size_t>(length, 4096);
    // For 4096 samples at 44100 Hz this is about 21.5 Hz, the half-width of the Hann main lobe.
    const double lobe = 2.0 * rate / static_cast<double>(shortLength);
    double bestHz = loHz, best = -1.0;
    for (double hz = loHz; hz <= hiHz; hz += 4.0) {
        const double a = toneAmplitude(x, from, shortLength, hz, rate);
        if (a > best) best = a, bestHz = hz;
    }
    // Refines within one grid step on either side of the best grid point, clipped to the asked
    // range.
    Tone coarse = refine(x, from, shortLength, std::max(loHz, bestHz - 4.0), std::min(hiHz, bestHz + 4.0), rate);
    // Fine: the whole stretch, inside the coarse main lobe.
    const double fineLobe = std::min(lobe, 2.0 * rate / static_cast<double>(length)) / 2.0;
    return refine(x, from, length, coarse.hz - fineLobe, coarse.hz + fineLobe, rate);
}

double rms(const std::vector<float>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    // An empty or inverted range gives 0 instead of dividing by zero.
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

double peak(const std::vector<float>& x) {
    double m = 0.0;
    // An empty vector gives 0.
    for (float v : x) m = std::max(m, static_cast<double>(std::fabs(v)));
    return m;
}

size_t onset(const std::vector<float>& x, float level, size_t from) {
    for (size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i]) > level) return i;
    return x.size();
}

std::vector<double> toneEnvelope(const std::vector<float>& x, double hz, size_t span, double rate) {
    std::vector<double> envelope;
    // A signal shorter than span, or span 0, gives no entries.
    if (x.size() < span || span == 0) return envelope;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    std::vector<std::complex<double>> shifted(x.size());
    for (size_t n = 0; n < x.size(); ++n)
        shifted[n] = static_cast<double>(x[n]) * std::polar(1.0, -w * static_cast<double>(n));
    std::complex<double> sum(0.0, 0.0);
    for (size_t n = 0; n < span; ++n) sum += shifted[n];
    envelope.reserve(x.size() - span + 1);
    // A sliding sum gives x.size() - span + 1 entries: size 5 with span 3 gives entries 0, 1 and
    // 2, and the loop breaks once n + span reaches 5.
    for (size_t n = 0;; ++n) {
        // Doubling, as in toneAmplitude, turns the average of the shifted tone into its peak
        // amplitude.
        envelope.push_back(2.0 * std::abs(sum) / static_cast<double>(span));
        if (n + span >= x.size()) break;
        sum += shifted[n + span] - shifted[n];
    }
    return envelope;
}

std::vector<size_t> dips(const std::vector<double>& envelope, double level, size_t from, size_t to) {
    std::vector<size_t> found;
    to = std::min(to, envelope.size());
    size_t i = from;
    // A dip already in progress at `from` is incomplete; skip it.
    while (i < to && envelope[i] < level) ++i;
    while (i < to) {
        if (envelope[i] >= level) {
            ++i;
            continue;
        }
        // Follows the run below level and keeps its lowest entry; with level 0.5 and entries 1,
        // 0.2, 0.05, 1, the dip found is at the 0.05.
        size_t deepest = i;
        while (i < to && envelope[i] < level) {
            if (envelope[i] < envelope[deepest]) deepest = i;
            ++i;
        }
        if (i < to) found.push_back(deepest);  // only dips that end inside the range
    }
    return found;
}

}  // namespace signals
