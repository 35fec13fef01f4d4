// Wave tables, output windows, and the tables every core shares.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreSupport.h"

namespace {

// The order matches the table indices 0..4 that Type selects, in steps of 0.25.
enum Wave { kSine, kTri, kSaw, kSquare, kMixed };

struct Entry {
    int wave;
    int index;
    float value;
};

// A single core serves the whole suite, created once; the cases only read its tables, so they
// cannot disturb one another.
class WaveTableEntry : public ::testing::TestWithParam<Entry> {
protected:
    static void SetUpTestSuite() { fx = new EngineCore(); }
    static void TearDownTestSuite() {
        delete fx;
        fx = nullptr;
    }
    static EngineCore* fx;
};
EngineCore* WaveTableEntry::fx = nullptr;

TEST_P(WaveTableEntry, ExactValue) {
    const Entry& e = GetParam();
    const float got = fx->waveTables[e.wave][e.index];
    EXPECT_EQ(got, e.value) << "wave " << e.wave << " index " << e.index;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so signbit is checked as well; the triangle's entry
    // at 32768 must be a negative zero.
    EXPECT_EQ(std::signbit(got), std::signbit(e.value)) << "sign of wave " << e.wave << " index " << e.index;
}

// Saw at 65535 is 1 - 65535/32768 = -0.999969482421875. The square flips between 32767 and 32768.
// Mixed follows the sine for the first half and holds -1 for the second.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveTableEntry,
    ::testing::Values(Entry{kSine, 0, 0.0f}, Entry{kSine, 16384, 1.0f}, Entry{kSine, 49152, -1.0f},
                      Entry{kTri, 0, 0.0f}, Entry{kTri, 8192, 0.5f}, Entry{kTri, 16384, 1.0f},
                      Entry{kTri, 32768, -0.0f}, Entry{kTri, 49152, -1.0f}, Entry{kTri, 24576, 0.5f},
                      Entry{kSaw, 0, 1.0f}, Entry{kSaw, 32768, 0.0f},
                      Entry{kSaw, 65535, -0.999969482421875f}, Entry{kSquare, 0, 1.0f},
                      Entry{kSquare, 32767, 1.0f}, Entry{kSquare, 32768, -1.0f},
                      Entry{kSquare, 65535, -1.0f}, Entry{kMixed, 0, 0.0f}, Entry{kMixed, 16384, 1.0f},
                      Entry{kMixed, 32768, -1.0f}, Entry{kMixed, 65535, -1.0f}));

TEST(WaveTables, ShapesOverTheWholePeriod) {
    auto fx = makeCore();
    const float* sine = fx->waveTables[kSine];
    const float* tri = fx->waveTables[kTri];
    const float* saw = fx->waveTables[kSaw];
    const float* mixed = fx->waveTables[kMixed];
    for (int n = 0; n < 65536; ++n) {
        ASSERT_NEAR(sine[n], std::sin(2.0 * M_PI * n / 65536.0), 1e-6) << n;
        // The triangle rises 0 to 1 over the first quarter, falls to 0 at the half, reaches -1 at
        // three quarters and returns toward 0; this compare ignores the sign of zero, which the
        // entry table checks.
        const double t = n <= 16384 ? n / 16384.0 : n <= 32768 ? (32768 - n) / 16384.0 : -(n <= 49152 ? (n - 32768) / 16384.0 : (65536 - n) / 16384.0);
        ASSERT_EQ(tri[n], static_cast<float>(t)) << n;
        // The saw falls from 1 by 1/32768 per entry, so it crosses 0 at 32768.
        ASSERT_EQ(saw[n], static_cast<float>(1.0 - n / 32768.0)) << n;
        ASSERT_EQ(mixed[n], n < 32768 ? sine[n] : -1.0f) << n;
    }
    // The single-precision angle leaves sine[32768] a tiny negative value.
    EXPECT_LT(sine[32768], 0.0f);
    EXPECT_NEAR(sine[32768], -8.7e-8, 0.05e-8);
}

TEST(OutputWindows, EntriesOfTheSmallestWindow) {
    auto fx = makeCore();
    const float* w = fx->outWindow[0];
    EXPECT_EQ(w[128], 1.0f);
    EXPECT_NEAR(w[0], 0.00014827, 5e-9);
    EXPECT_NEAR(w[1], 0.00059298, 5e-9);
    // The window is symmetric about entry 128: w[m] equals w[256 - m].
    EXPECT_EQ(w[1], w[255]);
    EXPECT_NEAR(w[127], 0.99985170, 5e-9);
    EXPECT_EQ(w[127], w[129]);
    // Entry 0 has no mirror partner and is the smallest value in the row.
    for (int m = 1; m < 256; ++m) EXPECT_GT(w[m], w[0]) << m;
}

TEST(OutputWindows, EveryRowIsARaisedCosineSymmetricAboutItsMiddle) {
    auto fx = makeCore();
    for (int k = 0; k < 3; ++k) {
        const int n = fx->frameSize[k];
        const int h = n / 2;
        const float* w = fx->outWindow[k];
        EXPECT_EQ(w[h], 1.0f) << k;
        for (int m = 1; m < n; ++m) {
            ASSERT_EQ(w[m], w[n - m]) << "row " << k << " entry " << m;
            // With h = N/2 the cosine argument reaches only pi x h/(h + 1); at N = 256 and m = 0
            // that is pi x 128/129, so the window stays above zero.
            ASSERT_NEAR(w[m], 0.5 + 0.5 * std::cos(M_PI * (m - h) / (h + 1.0)), 2e-7) << k << " " << m;
            ASSERT_GT(w[m], 0.0f);
        }
        EXPECT_GT(w[0], 0.0f) << "the window never reaches zero";
    }
    // Row 2 is the 1024-point window: entry 1 mirrors entry 1023.
    EXPECT_EQ(fx->outWindow[2][1], fx->outWindow[2][1023]);
}

// Every core reads the process's one set of constant tables: none holds a
// copy (a table moved back into the core would multiply a session's memory
// by its instance count), and each reference reaches the shared table.
TEST(SharedTables, EveryCoreReadsTheProcesssTablesAndHoldsNoneOfItsOwn) {
    const trellisor::EngineTables& shared = trellisor::EngineTables::shared();
    auto a = makeCore();
    auto b = makeCore();
    struct Reached {
        const char* name;
        const void* first;
        const void* second;
        const void* table;
    };
    const Reached reached[] = {
        {"waveTables", a->waveTables, b->waveTables, shared.waveTables},
        {"waveEvery64", a->waveEvery64, b->waveEvery64, shared.waveEvery64},
        {"outWindow", a->outWindow, b->outWindow, shared.outWindow},
        {"binFreqs", a->binFreqs, b->binFreqs, shared.binFreqs},
        {"fftMagCos", a->fftMagCos, b->fftMagCos, shared.fftMagCos},
        {"fftMagSin", a->fftMagSin, b->fftMagSin, shared.fftMagSin},
        {"fftMagSpan2", a->fftMagSpan2, b->fftMagSpan2, shared.fftMagSpan2},
        {"fftMagSpan1", a->fftMagSpan1, b->fftMagSpan1, shared.fftMagSpan1},
        {"bitReverse", a->bitReverse, b->bitReverse, shared.bitReverse},
        {"reverseSwaps", a->reverseSwaps, b->reverseSwaps, shared.reverseSwaps},
        {"reverseSwapCount", a->reverseSwapCount, b->reverseSwapCount, shared.reverseSwapCount},
        {"hannWindow", a->hannWindow, b->hannWindow, shared.hannWindow},
        {"stageCos", a->stageCos, b->stageCos, shared.stageCos},
        {"stageSin", a->stageSin, b->stageSin, shared.stageSin},
    };
    for (const Reached& r : reached) {
        // Addresses are compared, not contents: two cores must point at the very same storage that
        // the shared instance exposes.
        EXPECT_EQ(r.first, r.table) << r.name;
        EXPECT_EQ(r.second, r.table) << r.name;
    }
    // What a core holds itself: its FIFOs and per-frame work arrays, about
    // 100 KiB; the wave tables alone are 1.25 MiB.
    EXPECT_LT(sizeof(EngineCore), 128u * 1024u);
}

}  // namespace
