// Parameter mapping and the oscillator bank, one frame at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CoreSupport.h"
#include "SignalHelpers.h"

namespace {

// Gives bins whole cycles over frame samples, starting at cosine phase 0; with a whole bins and
// frame equal to the FFT size, all the energy falls in that one bin.
std::vector<float> cosine(int length, double amplitude, double bins, int frame) {
    std::vector<float> x(length);
    for (int i = 0; i < length; ++i) x[i] = static_cast<float>(amplitude * std::cos(2.0 * M_PI * bins * i / frame));
    return x;
}

struct ThresholdCase {
    float thresh;
    float threshold;
    double tolerance;  // half a unit of the last digit given; 0: exact
};

class ThresholdMapping : public ::testing::TestWithParam<ThresholdCase> {};

// The exact compare pins the float rounding of the mapping, so reordering the arithmetic inside
// paramUpdate fails here even when the value barely moves.
TEST_P(ThresholdMapping, FusedMultiplyAddOfTheExponential) {
    auto fx = makeCore();
    fx->setParameter(kThresh, GetParam().thresh);
    fx->paramUpdate();
    // Only the Thresh 1.0 case, whose threshold is near 1e-4, uses a tolerance; the other three
    // must match bit for bit.
    if (GetParam().tolerance == 0.0) {
        EXPECT_EQ(fx->threshold, GetParam().threshold);
    } else {
        EXPECT_NEAR(fx->threshold, GetParam().threshold, GetParam().tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ThresholdMapping,
                         ::testing::Values(ThresholdCase{0.0f, 0.31609678f, 0.0},
                                           ThresholdCase{0.5f, 0.19679487f, 0.0},
                                           ThresholdCase{0.85f, 0.06973142f, 0.0},
                                           ThresholdCase{1.0f, 0.0000992414f, 5e-11}));

// The values a new core starts with must equal what paramUpdate derives from the defaults, so a
// frame run before any update behaves as one run after it.
TEST(ParamUpdate, StartingValuesEqualTheFirstUpdateFromDefaults) {
    auto fx = makeCore();
    const float threshold = fx->threshold;
    const int wave = fx->waveType;
    const int count = fx->numOscillators;
    fx->paramUpdate();
    EXPECT_EQ(fx->threshold, threshold);
    EXPECT_EQ(fx->waveType, wave);
    EXPECT_EQ(fx->numOscillators, count);
    // 32 is truncate(Regen x 128) for a Regen of 0.25; see the Regen rows of IndexMapping below.
    EXPECT_EQ(count, 32);
    EXPECT_EQ(fx->sizeIndex, 0);
}

struct MappingCase {
    int param;
    float value;
    int sizeIndex;
    int waveType;
    int numOscillators;
};

class IndexMapping : public ::testing::TestWithParam<MappingCase> {};

// Truncation toward zero, and clamping of values outside 0..1.
TEST_P(IndexMapping, TruncatedAndClamped) {
    auto fx = makeCore();
    const MappingCase& c = GetParam();
    fx->setParameter(c.param, c.value);
    fx->paramUpdate();
    EXPECT_EQ(fx->sizeIndex, c.sizeIndex);
    EXPECT_EQ(fx->waveType, c.waveType);
    EXPECT_EQ(fx->numOscillators, c.numOscillators);
}

// Worked cases: FftSize 0.49 x 2 = 0.98 truncates to 0, and anything at or above 1.0 clamps to 2;
// Regen 0.999 x 128 = 127.87 gives 127; NaN and minus infinity land at 0 in every row.
INSTANTIATE_TEST_SUITE_P(
    Table, IndexMapping,
    ::testing::Values(MappingCase{kFftSize, 0.49f, 0, 0, 32}, MappingCase{kFftSize, 0.5f, 1, 0, 64},
                      MappingCase{kFftSize, 0.99f, 1, 0, 64}, MappingCase{kFftSize, 1.0f, 2, 0, 128},
                      MappingCase{kFftSize, 2.0f, 2, 0, 128}, MappingCase{kFftSize, -1.0f, 0, 0, 32},
                      MappingCase{kFftSize, NAN, 0, 0, 32}, MappingCase{kFftSize, 1e30f, 2, 0, 128},
                      MappingCase{kType, 0.25f, 0, 1, 32}, MappingCase{kType, 0.5f, 0, 2, 32},
                      MappingCase{kType, 0.75f, 0, 3, 32}, MappingCase{kType, 1.0f, 0, 4, 32},
                      MappingCase{kType, 0.2499f, 0, 0, 32}, MappingCase{kType, 2.0f, 0, 4, 32},
                      MappingCase{kType, -INFINITY, 0, 0, 32}, MappingCase{kType, NAN, 0, 0, 32},
                      MappingCase{kRegen, 1.0f, 0, 0, 128}, MappingCase{kRegen, 0.0f, 0, 0, 0},
                      MappingCase{kRegen, 0.999f, 0, 0, 127}, MappingCase{kRegen, 2.0f, 0, 0, 128},
                      MappingCase{kRegen, -0.5f, 0, 0, 0}, MappingCase{kRegen, INFINITY, 0, 0, 128},
                      MappingCase{kRegen, NAN, 0, 0, 0}));

struct IncrementCase {
    float nudge;
    int sizeIndex;
    int bin;
    int increment;
};

class FixedIncrements : public ::testing::TestWithParam<IncrementCase> {};

// FftSize is set to sizeIndex x 0.5, which maps back to that same index (0, 0.5 or 1.0).
TEST_P(FixedIncrements, RoundedShiftedBinCentres) {
    auto fx = makeCore();
    const IncrementCase& c = GetParam();
    fx->setParameter(kFreqNudge, c.nudge);
    fx->setParameter(kFftSize, c.sizeIndex * 0.5f);
    fx->paramUpdate();
    EXPECT_EQ(fx->oscIncrement[c.sizeIndex][c.bin], c.increment);
}

// At nudge 0.5 there is no shift, and the increment is bin x 65536 / N: bin 10 gives 2560 at N =
// 256 and 1280 at 512. Nudge 0 lowers a size-0 increment by 255, so bin 1 gives 256 - 255 = 1 and
// bin 0 wraps to 65536 - 255 = 65281. Nudge 1 raises it by 255. Non-finite shifts give 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedIncrements,
    ::testing::Values(IncrementCase{0.5f, 0, 10, 2560}, IncrementCase{0.5f, 0, 127, 127 * 256},
                      IncrementCase{0.5f, 1, 10, 1280}, IncrementCase{0.5f, 2, 511, 511 * 64},
                      IncrementCase{0.0f, 0, 0, 65281}, IncrementCase{0.0f, 0, 1, 1},
                      IncrementCase{1.0f, 0, 0, 255}, IncrementCase{1.0f, 0, 1, 511},
                      IncrementCase{NAN, 0, 5, 0}, IncrementCase{INFINITY, 0, 5, 0},
                      IncrementCase{-INFINITY, 2, 5, 0},
                      // 1e30 shifts by ~3.4e32 Hz: an integer far beyond 32 bits whose
                      // low 16 bits are zero once reduced.
                      IncrementCase{1e30f, 0, 0, 0}));

TEST(ParamUpdate, FixedIncrementsAreRecomputedOnlyOnAChange) {
    auto fx = makeCore();
    // The write bypasses paramUpdate, so the marker lasts only while nothing triggers a
    // recomputation.
    fx->oscIncrement[0][3] = 12345;  // marker: survives while nothing changes
    fx->paramUpdate();
    EXPECT_EQ(fx->oscIncrement[0][3], 12345);
    fx->setParameter(kFreqNudge, 0.6f);
    fx->paramUpdate();
    EXPECT_NE(fx->oscIncrement[0][3], 12345);
    fx->setParameter(kFreqNudge, 0.5f);
    fx->paramUpdate();
    // 768 = 3 x 256, the centre of bin 3 at size 0 with no shift.
    EXPECT_EQ(fx->oscIncrement[0][3], 768);
    // A mode change recomputes even with an unchanged shift.
    fx->oscIncrement[0][3] = 12345;
    // Switching to tracking and back counts as a change, even though the shift ends where it
    // began.
    fx->setParameter(kKeepFreqs, 1.0f);
    fx->paramUpdate();
    fx->setParameter(kKeepFreqs, 0.0f);
    fx->paramUpdate();
    EXPECT_EQ(fx->oscIncrement[0][3], 768);
}

TEST(InnerProcess, DefaultsResynthesiseOneCosineAsASine) {
    auto fx = makeCore();
    const std::vector<float> in = cosine(256, 0.5, 10.0, 256);
    std::vector<float> out(256, 99.0f);
    fx->innerProcess(in.data(), out.data());
    // A cosine of amplitude 0.5 measures 0.5 in its bin, so magnitudes come out in peak-amplitude
    // units.
    const float a = fx->magnitudes[10];
    EXPECT_NEAR(a, 0.5, 1e-6);
    // At default Regen, bins 0..31 are the 32 oscillators; each one but bin 10 must stay at or
    // below the threshold.
    for (int i = 0; i < 32; ++i) {
        if (i != 10) {
            EXPECT_LE(fx->magnitudes[i], fx->threshold) << "bin " << i << " would sound";
        }
    }
    for (int n = 0; n < 256; ++n) {
        // Each sample reads the phase after its own increment, so sample n plays phase 2560(n + 1)
        // wrapped to 16 bits, scaled by the bin's magnitude with no window.
        const uint16_t phase = static_cast<uint16_t>(2560 * (n + 1));
        ASSERT_EQ(out[n], a * fx->waveTables[0][phase]) << n;
    }
    // 2560 x 256 = 655360 is exactly ten cycles, so the phase wraps to 0.
    EXPECT_EQ(fx->oscPhase[0][10], static_cast<uint16_t>(2560 * 256));
}

struct GateCase {
    double amplitude;
    double bins;
    float thresh;
    float regen;
    bool sounds;
};

class OscillatorGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(OscillatorGate, ThresholdAndRange) {
    auto fx = makeCore();
    const GateCase& c = GetParam();
    fx->setParameter(kThresh, c.thresh);
    fx->setParameter(kRegen, c.regen);
    const std::vector<float> in = cosine(256, c.amplitude, c.bins, 256);
    std::vector<float> out(256);
    fx->innerProcess(in.data(), out.data());
    if (c.sounds) {
        // The magnitude is close to the amplitude and the sine table peaks at 1, so the output
        // peak should match the input amplitude.
        EXPECT_NEAR(signals::peak(out), c.amplitude, 1e-3);
    } else {
        EXPECT_EQ(signals::peak(out), 0.0);
    }
}

// 0.2 at Thresh 0 stays below the threshold of 0.316 and is silent, while at Thresh 0.5 it clears
// 0.197 and sounds. Bin 40 is beyond the 32 oscillators that Regen 0.25 gives, but within the 128
// that Regen 1.0 gives. Bin 31 is the last oscillator and bin 32 the first one missing. Regen 0
// leaves no oscillators, so even 0.9 is silent.
INSTANTIATE_TEST_SUITE_P(Table, OscillatorGate,
                         ::testing::Values(GateCase{0.2, 10, 0.0f, 0.25f, false}, GateCase{0.2, 10, 0.5f, 0.25f, true},
                                           GateCase{0.5, 40, 0.85f, 0.25f, false},
                                           GateCase{0.5, 40, 0.85f, 1.0f, true},
                                           GateCase{0.5, 31, 0.85f, 0.25f, true},
                                           GateCase{0.5, 32, 0.85f, 0.25f, false},
                                           GateCase{0.9, 10, 0.85f, 0.0f, false}));

TEST(InnerProcess, WaveTypeSelectsTheTablePlayed) {
    for (int w = 0; w < 5; ++w) {
        auto fx = makeCore();
        fx->setParameter(kType, w * 0.25f);
        const std::vector<float> in = cosine(256, 0.5, 10.0, 256);
        std::vector<float> out(256);
        fx->innerProcess(in.data(), out.data());
        const float a = fx->magnitudes[10];
        for (int n = 0; n < 256; ++n) {
            // Wave w is set by Type w x 0.25, and this must select table w at exactly the phases
            // of the default test.
            ASSERT_EQ(out[n], a * fx->waveTables[w][static_cast<uint16_t>(2560 * (n + 1))]) << w << " " << n;
        }
    }
}

TEST(InnerProcess, WindowScalesTheEdgesAndLeavesTheMiddle) {
    auto plain = makeCore();
    auto windowed = makeCore();
    windowed->setParameter(kWinType, 1.0f);
    plain->setParameter(kFreqNudge, 0.37f);  // non-trivial phases at sample N/2
    windowed->setParameter(kFreqNudge, 0.37f);
    const std::vector<float> in = cosine(256, 0.5, 10.0, 256);
    std::vector<float> a(256), b(256);
    plain->innerProcess(in.data(), a.data());
    windowed->innerProcess(in.data(), b.data());
    // A zero here would make the middle-sample equality trivially true.
    ASSERT_NE(a[128], 0.0f);
    // The window is exactly 1 at entry N/2, so the middle sample must come through unchanged.
    EXPECT_EQ(b[128], a[128]);
    EXPECT_EQ(b[0], a[0] * windowed->outWindow[0][0]);
    for (int n = 0; n < 256; ++n) ASSERT_EQ(b[n], a[n] * windowed->outWindow[0][n]) << n;
}

TEST(InnerProcess, SilentOscillatorKeepsItsPhaseRunning) {
    auto gapped = makeCore();
    auto steady = makeCore();
    for (auto* fx : {gapped.get(), steady.get()}) fx->setParameter(kFreqNudge, 0.37f);
    const std::vector<float> tone = cosine(256, 0.5, 10.0, 256);
    const std::vector<float> silence(256, 0.0f);
    std::vector<float> a(256), b(256);
    // Silence gives zero magnitudes, yet the phase must still advance by its increment, just as it
    // does under the tone.
    gapped->innerProcess(silence.data(), a.data());
    steady->innerProcess(tone.data(), b.data());
    EXPECT_EQ(gapped->oscPhase[0][10], steady->oscPhase[0][10]);
    // A nonzero phase after 256 samples shows the shifted increment is not a whole number of
    // cycles, so a phase left frozen at 0 would fail here.
    EXPECT_NE(gapped->oscPhase[0][10], 0);
    gapped->innerProcess(tone.data(), a.data());
    steady->innerProcess(tone.data(), b.data());
    // With equal phases, the next frame must come out identical, as though no gap had happened.
    EXPECT_EQ(a, b);
}

TEST(InnerProcess, TrackingModeMovesTheOscillatorToTheMeasuredFrequency) {
    auto fx = makeCore();
    fx->setParameter(kKeepFreqs, 1.0f);
    const int n = 256;
    std::vector<float> x(4 * n);
    for (int i = 0; i < 4 * n; ++i) x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 10.3 * i / n));
    std::vector<float> out(n);
    int increments[4];
    for (int f = 0; f < 4; ++f) {
        fx->innerProcess(x.data() + f * n, out.data());
        // The second frame's value is recorded but not checked; only the first, third and fourth
        // are.
        increments[f] = fx->oscIncrement[0][10];
    }
    EXPECT_EQ(increments[0], 2560) << "first frame: the increments left from before";
    // 10.3 bins of 172.265625 Hz at 65536/44100 phase units per Hz: 2636.8.
    EXPECT_EQ(increments[2], 2637);
    EXPECT_EQ(increments[3], 2637);
    // The tracking scale is phase units per Hz at the default sample rate.
    EXPECT_NEAR(fx->trackIncScale, 1.4860771f, 1e-7);
}

TEST(InnerProcess, NaNMagnitudeIsSilentButKeepsThePhase) {
    auto fx = makeCore();
    fx->setParameter(kFreqNudge, 0.37f);
    std::vector<float> in(256, std::nanf(""));
    // The output is filled with 1.0 so that a frame which skips writing would show up in the peak.
    std::vector<float> out(256, 1.0f);
    // The update runs first, so the increment read here is the one the frame uses.
    fx->paramUpdate();
    const uint16_t before = fx->oscPhase[0][10];
    const uint16_t inc = fx->oscIncrement[0][10];
    fx->innerProcess(in.data(), out.data());
    EXPECT_EQ(signals::peak(out), 0.0);
    // The 16-bit phase wraps, so the expected value is cast back after adding increment x 256.
    EXPECT_EQ(fx->oscPhase[0][10], static_cast<uint16_t>(before + inc * 256u));
}

// Each size has its own oscillators: frames at one size leave the phases
// and increments of the others alone, and the fixed-bin recomputation looks
// at the size in force only.
TEST(InnerProcess, SizesKeepSeparateOscillatorRows) {
    auto fx = makeCore();
    fx->setParameter(kKeepFreqs, 1.0f);
    fx->setParameter(kFreqNudge, 0.37f);
    std::vector<float> x(3 * 256);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 10.3 * i / 256.0));
    std::vector<float> out(512);
    // Three tracking frames at size 0 move row 0's increments away from the fixed-bin values.
    for (int f = 0; f < 3; ++f) fx->innerProcess(x.data() + f * 256, out.data());
    std::vector<uint16_t> phases0(fx->oscPhase[0], fx->oscPhase[0] + 128);
    std::vector<uint16_t> incs0(fx->oscIncrement[0], fx->oscIncrement[0] + 128);
    // The fixed-bin increment bin 10 would have with this shift; tracking must have moved it by
    // more than 50 units.
    const long centre = std::lrint((fx->binFreqs[0][10] + fx->nudgeHz[0]) * fx->fixedIncScale);
    ASSERT_GT(incs0[10], centre + 50) << "tracking has moved bin 10 off its centre";

    // Fixed-bin frames at 512: a mode change there recomputes row 1 only.
    fx->setParameter(kKeepFreqs, 0.0f);
    fx->setParameter(kFftSize, 0.5f);
    const std::vector<float> tone = cosine(512, 0.5, 20.0, 512);
    // The first 512-sample frame sees the change of mode and size, and the second runs with no
    // change.
    fx->innerProcess(tone.data(), out.data());
    fx->innerProcess(tone.data(), out.data());
    EXPECT_TRUE(std::equal(phases0.begin(), phases0.end(), fx->oscPhase[0]));
    EXPECT_TRUE(std::equal(incs0.begin(), incs0.end(), fx->oscIncrement[0]));

    // Back at 256 in fixed-bin mode with the same shift: no recomputation,
    // row 0 keeps the increments the tracking mode left.
    fx->setParameter(kFftSize, 0.0f);
    fx->innerProcess(x.data(), out.data());
    EXPECT_TRUE(std::equal(incs0.begin(), incs0.end(), fx->oscIncrement[0]));
}

}  // namespace
