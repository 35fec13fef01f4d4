// What one more instance costs in memory, as a host with a large session
// meets it: 64 instances of one format, each created through the format's
// entry and run for a block, may add at most 0.25 MiB of resident memory
// each over the first. Constant tables and pictures are the process's, and
// an editor that is never opened holds no pixels. Built without sanitizers
// only: their allocators keep freed memory and pad every block.
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AEffect.h"
#include "FakeHost.h"
#include "Lv2Plugin.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

namespace {

constexpr int kInstances = 64;
constexpr int32_t kLength = 512;
constexpr double kLimitMiB = 0.25;

double residentMiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    const bool read = f != nullptr && std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    if (f != nullptr) std::fclose(f);
    EXPECT_TRUE(read) << "cannot read /proc/self/statm";
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Io {
    Io() : in(kLength), out0(kLength), out1(kLength) {
        for (int32_t n = 0; n < kLength; ++n) in[n] = 0.5f * static_cast<float>(std::sin(0.0627 * n));
    }
    std::vector<float> in, out0, out1;
};

struct Format {
    const char* name;
    // Creates an instance, runs it for a block and returns what destroys it.
    std::function<std::function<void()>(Io&)> createAndRun;
};

std::function<void()> vst2Instance(Io& io) {
    AEffect* e = VSTPluginMain(FakeHost::callback);
    if (e == nullptr) return {};
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, kLength, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    float* ins[2] = {io.in.data(), io.in.data()};
    float* outs[2] = {io.out0.data(), io.out1.data()};
    e->processReplacing(e, ins, outs, kLength);
    return [e] { e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f); };
}

std::function<void()> lv2Instance(Io& io) {
    using namespace trellisor::lv2;
    const LV2_Descriptor* d = lv2_descriptor(0);
    const LV2_Feature* none[] = {nullptr};
    LV2_Handle h = d->instantiate(d, 44100.0, "/nowhere/", none);
    if (h == nullptr) return {};
    static float controls[kNumRealParams];
    static float latency;
    for (const auto& p : trellisor::kParams) controls[p.index] = p.defaultValue;
    d->connect_port(h, kIn1, io.in.data());
    d->connect_port(h, kIn2, io.in.data());
    d->connect_port(h, kOut1, io.out0.data());
    d->connect_port(h, kOut2, io.out1.data());
    for (uint32_t i = 0; i < kNumRealParams; ++i) d->connect_port(h, kFirstControl + i, &controls[i]);
    d->connect_port(h, kLatency, &latency);
    d->activate(h);
    d->run(h, kLength);
    return [d, h] {
        d->deactivate(h);
        d->cleanup(h);
    };
}

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

class InstanceCost : public ::testing::TestWithParam<Format> {};

TEST_P(InstanceCost, SixtyFourInstancesAddAtMostAQuarterMiBEach) {
    FakeHost::reset();
    FakeHost::recording = false;
    Io io;
    std::vector<std::function<void()>> destroy;
    const double before = residentMiB();
    destroy.push_back(GetParam().createAndRun(io));
    ASSERT_TRUE(destroy.back()) << "no instance";
    const double one = residentMiB();
    for (int i = 1; i < kInstances; ++i) {
        destroy.push_back(GetParam().createAndRun(io));
        ASSERT_TRUE(destroy.back()) << "no instance " << i;
    }
    const double all = residentMiB();
    const double perExtra = (all - one) / (kInstances - 1);
    std::printf("%s: first instance %.3f MiB, each further one %.3f MiB\n", GetParam().name, one - before,
                perExtra);
    EXPECT_LE(perExtra, kLimitMiB);
    for (auto& d : destroy) d();
}

INSTANTIATE_TEST_SUITE_P(Formats, InstanceCost,
                         ::testing::Values(Format{"vst2", vst2Instance}, Format{"lv2", lv2Instance}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
