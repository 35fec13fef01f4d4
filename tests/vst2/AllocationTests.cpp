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

// The counter is checked first: volatile pointers keep the new and the malloc from being optimised
// away. The count is read before delete and free, so exactly 2 shows that each allocation is
// counted once.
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

// Normalized parameter values; the instantiation below covers every combination of 2 keepFreqs × 3
// fftSize × 2 winType values, 12 in all.
struct Mode {
    float keepFreqs;
    float fftSize;
    float winType;
};

class AudioPathAllocations : public ::testing::TestWithParam<Mode> {};

// Both plug-ins; the stereo one with each output over its own input (in
// place) as well, and a parameter changed before every block.
TEST_P(AudioPathAllocations, NoneInsideTheAudioEntries) {
    // Each variant and each buffer layout gets a new effect, built and configured before counting
    // starts, so allocations made by construction and setup are not counted.
    for (const trellisor::Variant* variant : trellisor::kVariants) {
        for (bool inPlace : {false, true}) {
            auto fx = std::make_unique<Trellisor>(&FakeHost::callback, *variant);
            fx->setParameter(kKeepFreqs, GetParam().keepFreqs);
            fx->setParameter(kFftSize, GetParam().fftSize);
            fx->setParameter(kWinType, GetParam().winType);
            fx->setParameter(kRegen, 1.0f);
            fx->setParameter(kThresh, 1.0f);
            // The blocks add up to 0+1+100+256+1023+4097+8192+9000+100000 = 122669 frames, which
            // fits in 200000, so pos never runs past the buffers.
            const size_t length = 200000;
            std::vector<float> in0(length), in1(length), o0(length), o1(length);
            for (size_t i = 0; i < length; ++i) {
                in0[i] = static_cast<float>(0.5 * std::sin(0.07 * static_cast<double>(i)));
                in1[i] = static_cast<float>(0.4 * std::sin(0.011 * static_cast<double>(i)));
            }
            // Empty, single-frame, odd and very large blocks, so any buffer that grows with the
            // frame count would allocate inside the counted region.
            const int32_t blocks[] = {0, 1, 100, 256, 1023, 4097, 8192, 9000, 100000};
            long allocations = 0;
            {
                CountAllocations counter;
                size_t pos = 0;
                int step = 0;
                for (int32_t b : blocks) {
                    // The type parameter cycles through 0, 0.25, 0.5, 0.75 and 1.0 inside the
                    // counted region, so setParameter is held to the no-allocation rule as well.
                    fx->setParameter(kType, 0.25f * static_cast<float>(step++ % 5));
                    float* ins[2] = {in0.data() + pos, in1.data() + pos};
                    // In place, each output pointer equals its input pointer, so the entry reads
                    // and writes the same memory.
                    float* outs[2] = {inPlace ? in0.data() + pos : o0.data() + pos,
                                      inPlace ? in1.data() + pos : o1.data() + pos};
                    fx->processReplacing(ins, outs, b);
                    // The accumulating entry runs only when the outputs are separate from the
                    // inputs.
                    if (!inPlace) fx->process(ins, outs, b);
                    // Advancing by the block length gives every block fresh samples, and the
                    // 0-frame block leaves pos where it was.
                    pos += static_cast<size_t>(b);
                }
                allocations = counter.count();
            }
            EXPECT_EQ(allocations, 0) << variant->name << (inPlace ? ", in place" : "");
            // The sum of squares over each whole buffer must exceed 1.0, which shows the entries
            // produced signal; in place, this reads the overwritten input buffers.
            double energy[2] = {0.0, 0.0};
            for (size_t i = 0; i < length; ++i) {
                energy[0] += (inPlace ? in0[i] : o0[i]) * (inPlace ? in0[i] : o0[i]);
                energy[1] += (inPlace ? in1[i] : o1[i]) * (inPlace ? in1[i] : o1[i]);
            }
            EXPECT_GT(energy[0], 1.0) << variant->name << ": the entries must have done their work";
            EXPECT_GT(energy[1], 1.0) << variant->name << ": the entries must have done their work";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioPathAllocations,
                         ::testing::Values(Mode{0.0f, 0.0f, 0.0f}, Mode{0.0f, 0.5f, 0.0f}, Mode{0.0f, 1.0f, 0.0f},
                                           Mode{0.0f, 0.0f, 1.0f}, Mode{0.0f, 0.5f, 1.0f}, Mode{0.0f, 1.0f, 1.0f},
                                           Mode{1.0f, 0.0f, 0.0f}, Mode{1.0f, 0.5f, 0.0f}, Mode{1.0f, 1.0f, 0.0f},
                                           Mode{1.0f, 0.0f, 1.0f}, Mode{1.0f, 0.5f, 1.0f},
                                           Mode{1.0f, 1.0f, 1.0f}));

}  // namespace
