// The core's parameters: defaults, values stored exactly as sent, indices
// outside 0..6 ignored, and the waveform the stored Type selects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CoreSupport.h"

namespace {

TEST(CoreParameters, DefaultsAndOtherIndices) {
    auto core = makeCore();
    // The seven defaults in index order, compared exactly, so any change to a starting value must
    // be made here as well.
    const float expected[kNumRealParams] = {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f};
    for (int32_t i = 0; i < kNumRealParams; ++i) EXPECT_EQ(core->getParameter(i), expected[i]) << i;
    // -1 and 7 lie just outside 0..6 on each side and 1000 far outside; each read must give 0, and
    // the repeated default check after the loop shows that none of these writes reached a real
    // parameter.
    for (int32_t i : {-1, 7, 8, 1000}) {
        core->setParameter(i, 0.3f);
        EXPECT_EQ(core->getParameter(i), 0.0f) << i;
    }
    for (int32_t i = 0; i < kNumRealParams; ++i) EXPECT_EQ(core->getParameter(i), expected[i]) << i;
}

TEST(CoreParameters, StoresValuesUnchanged) {
    auto core = makeCore();
    // No clamping happens on store: negative, above-one, huge and infinite values must all come
    // back exactly as sent.
    const float values[] = {-1.0f, 2.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(), 0.123456f};
    for (int32_t i = 0; i < kNumRealParams; ++i) {
        for (float v : values) {
            core->setParameter(i, v);
            EXPECT_EQ(core->getParameter(i), v) << i;
        }
        // NaN is checked on its own because NaN never compares equal to itself.
        core->setParameter(i, std::nanf(""));
        EXPECT_TRUE(std::isnan(core->getParameter(i))) << i;
    }
}

// truncate(Type x 4), clamped to the five waveforms, NaN giving the sine.
TEST(CoreParameters, StoredWaveTypeWithoutAFrame) {
    auto core = makeCore();
    const struct { float type; int wave; } cases[] = {
        {0.0f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.5f, 2}, {0.74f, 2}, {0.75f, 3}, {0.99f, 3}, {1.0f, 4},
        {2.0f, 4}, {-0.5f, 0}, {std::numeric_limits<float>::infinity(), 4}, {std::nanf(""), 0},
    };
    for (const auto& c : cases) {
        core->setParameter(kType, c.type);
        // Worked cases: 0.2499 x 4 = 0.9996 truncates to 0, 0.99 gives 3.96 and so 3, 2.0 gives 8
        // and clamps to 4, and -0.5 gives -2 and clamps to 0.
        EXPECT_EQ(core->storedWaveType(), c.wave) << c.type;
        EXPECT_EQ(core->waveType, 0) << "the wave type in force changes only at a frame";
    }
}

}  // namespace
