// run allocates nothing: this executable links the counting allocator
// (tests/support/AllocationCounter.h), whose functions the dlopen'ed module
// binds to as well, and runs blocks of 0 to 8192 samples while the controls
// change, in both analyses and every size, in both plug-ins, switching the
// bypass on and off as it goes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "Lv2Host.h"
#include "SignalHelpers.h"

namespace {

using namespace lv2test;

// Both plug-ins of the module; the stereo one also with each output over
// its own input (in place).
TEST(Lv2Allocations, NoneInRunWhileTheControlsChange) {
    Lv2Module module;
    ASSERT_EQ(module.descriptors().size(), 2u) << module.error();
    for (const LV2_Descriptor* d : module.descriptors()) {
        // The counter sees the module's own allocations: instantiate makes
        // some.
        const LV2_Feature* none[] = {nullptr};
        long atInstantiate = 0;
        {
            CountAllocations counter;
            LV2_Handle h = d->instantiate(d, 44100.0, TRELLISOR_LV2_BUNDLE "/", none);
            atInstantiate = counter.count();
            d->cleanup(h);
        }
        EXPECT_GT(atInstantiate, 0) << d->URI;

        for (bool inPlace : {false, true}) {
            auto p = std::make_unique<Lv2Instance>(d, 44100.0, 8192);
            ASSERT_NE(p->handle(), nullptr);
            const auto left = signals::sine(8192, 880.0, signals::kRate, 0.5f);
            const auto right = signals::sine(8192, 220.0, signals::kRate, 0.5f);
            float* out1 = inPlace ? p->in1.data() : p->out1.data();
            float* out2 = inPlace ? p->in2.data() : p->out2.data();
            p->connect(kOut1, out1);
            p->connect(kOut2, out2);
            float enabled = 1.0f;
            p->connect(kEnabled, &enabled);
            const uint32_t blocks[] = {0, 1, 37, 256, 1023, 4097, 8192, 64, 0, 5000};
            long allocations = 0;
            double energy[2] = {0.0, 0.0};
            {
                CountAllocations counter;
                int step = 0;
                for (float keep : {0.0f, 1.0f}) {
                    for (float size : {256.0f, 512.0f, 1024.0f}) {
                        for (uint32_t n : blocks) {
                            std::copy_n(left.begin(), n, p->in1.begin());
                            std::copy_n(right.begin(), n, p->in2.begin());
                            p->controls[kKeepFreqs] = keep;
                            p->controls[kFftSize] = size;
                            p->controls[kRegen] = 0.2f + 0.08f * static_cast<float>(step % 10);
                            p->controls[kType] = static_cast<float>(step % 5);
                            p->controls[kWinType] = static_cast<float>(step % 2);
                            enabled = step % 3 == 2 ? 0.0f : 1.0f;
                            ++step;
                            p->run(n);
                            for (uint32_t i = 0; i < n; ++i) {
                                energy[0] += out1[i] * out1[i];
                                energy[1] += out2[i] * out2[i];
                            }
                        }
                    }
                }
                allocations = counter.count();
            }
            EXPECT_EQ(allocations, 0) << d->URI << (inPlace ? ", in place" : "");
            EXPECT_GT(energy[0], 1.0) << d->URI << ": run must have done its work";
            EXPECT_GT(energy[1], 1.0) << d->URI << ": run must have done its work";
        }
    }
}

}  // namespace
