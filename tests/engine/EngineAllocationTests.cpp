// The core allocates nothing once built: reset() and the audio it runs
// afterwards, counted by the counting allocator (tests/support), in both
// analyses and every size.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"
#include "CoreSupport.h"
#include "SignalHelpers.h"

namespace {

TEST(EngineAllocations, NoneInResetOrTheAudioAfterIt) {
    auto core = makeCore();
    const auto input = signals::sine(20000, 700.0, signals::kRate, 0.5f);
    std::vector<float> out0(input.size()), out1(input.size());
    core->setParameter(kRegen, 1.0f);
    core->setParameter(kThresh, 1.0f);
    for (float keep : {0.0f, 1.0f}) {
        for (float size : {0.0f, 0.5f, 1.0f}) {
            core->setParameter(kKeepFreqs, keep);
            core->setParameter(kFftSize, size);
            long allocations = 0;
            {
                CountAllocations counter;
                core->reset();
                core->processReplacing(input.data(), out0.data(), out1.data(), 4097);
                core->processReplacing(input.data() + 4097, out0.data() + 4097, out1.data() + 4097, 15903);
                allocations = counter.count();
            }
            EXPECT_EQ(allocations, 0) << "keepfreqs " << keep << ", FFT Size " << size;
            EXPECT_GT(signals::rms(out0, 4096), 0.01) << "the core must have done its work";
        }
    }
}

}  // namespace
