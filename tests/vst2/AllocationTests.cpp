// The audio path allocates nothing: this executable links the counting
// allocator (tests/support/AllocationCounter.h) and runs every mode, frame
// size and window through both audio entries while counting.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "AllocationCounter.h"
#include "FakeHost.h"
#include "Trellisor.h"

namespace {

TEST(AllocationCounter, SeesAllocations) {
    long seen = 0;
    {
        CountAllocations counter;
        int* volatile i = new int(3);
        void* volatile m = std::malloc(16);
        seen = counter.count();
        delete i;
        std::free(m);
    }
    EXPECT_EQ(seen, 2);
}

struct Mode {
    float keepFreqs;
    float fftSize;
    float winType;
};

class AudioPathAllocations : public ::testing::TestWithParam<Mode> {};

TEST_P(AudioPathAllocations, NoneInsideTheAudioEntries) {
    auto fx = std::make_unique<Trellisor>(&FakeHost::callback, trellisor::kMono);
    fx->setParameter(kKeepFreqs, GetParam().keepFreqs);
    fx->setParameter(kFftSize, GetParam().fftSize);
    fx->setParameter(kWinType, GetParam().winType);
    fx->setParameter(kRegen, 1.0f);
    fx->setParameter(kThresh, 1.0f);
    const size_t length = 200000;
    std::vector<float> in(length), o0(length), o1(length);
    for (size_t i = 0; i < length; ++i) in[i] = static_cast<float>(0.5 * std::sin(0.07 * static_cast<double>(i)));
    const int32_t blocks[] = {1, 100, 256, 1023, 4097, 9000, 100000};
    long allocations = 0;
    {
        CountAllocations counter;
        size_t pos = 0;
        for (int32_t b : blocks) {
            float* ins[2] = {in.data() + pos, in.data() + pos};
            float* outs[2] = {o0.data() + pos, o1.data() + pos};
            fx->processReplacing(ins, outs, b);
            fx->process(ins, outs, b);
            pos += static_cast<size_t>(b);
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    double energy = 0.0;
    for (float v : o0) energy += v * v;
    EXPECT_GT(energy, 1.0) << "the entries must have done their work";
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioPathAllocations,
                         ::testing::Values(Mode{0.0f, 0.0f, 0.0f}, Mode{0.0f, 0.5f, 0.0f}, Mode{0.0f, 1.0f, 0.0f},
                                           Mode{0.0f, 0.0f, 1.0f}, Mode{0.0f, 0.5f, 1.0f}, Mode{0.0f, 1.0f, 1.0f},
                                           Mode{1.0f, 0.0f, 0.0f}, Mode{1.0f, 0.5f, 0.0f}, Mode{1.0f, 1.0f, 0.0f},
                                           Mode{1.0f, 0.0f, 1.0f}, Mode{1.0f, 0.5f, 1.0f},
                                           Mode{1.0f, 1.0f, 1.0f}));

}  // namespace
