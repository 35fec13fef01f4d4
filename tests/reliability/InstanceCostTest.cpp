// What one more instance costs in memory, as a host with a large session
// meets it: 64 instances of one plug-in, each created through its format's
// entry and run for a block, may add at most 0.25 MiB of resident memory
// each over the first; and a stereo instance may cost at most twice a mono
// one and 16 KiB more (its second engine and that engine's input part), in
// either format. Constant tables and pictures are the process's, and an
// editor that is never opened holds no pixels.
//
// Each plug-in is measured in a child process of this one that loads the
// built module as a host does (dlopen): every plug-in meets the same
// process, and memory freed by one measurement cannot hide another's growth.
// Built without sanitizers only: their allocators keep freed memory and pad
// every block.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iomanip>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "AEffect.h"
#include "FakeHost.h"
#include "Lv2Plugin.h"
#include "TrellisorVariants.h"

namespace {

constexpr int kInstances = 64;
constexpr int32_t kLength = 512;
constexpr double kKiB = 1024.0;
constexpr double kLimitPerInstance = 0.25 * 1024.0 * kKiB;
constexpr double kStereoAllowance = 16.0 * kKiB;

enum class Format { Vst2, Lv2 };

const char* formatName(Format f) { return f == Format::Vst2 ? "vst2" : "lv2"; }

void PrintTo(Format f, std::ostream* os) { *os << formatName(f); }

// One plug-in as a host finds it: the module and, for LV2, the index of its
// descriptor; the variant it must turn out to be.
struct Plugin {
    const char* name;
    Format format;
    const char* module;
    uint32_t lv2Index;
    const trellisor::Variant* variant;
};

const Plugin kPlugins[] = {
    {"vst2_mono", Format::Vst2, TRELLISOR_VST2_MODULE, 0, &trellisor::kMono},
    {"vst2_stereo", Format::Vst2, TRELLISOR_VST2_STEREO_MODULE, 0, &trellisor::kStereo},
    {"lv2_mono", Format::Lv2, TRELLISOR_LV2_MODULE, 0, &trellisor::kMono},
    {"lv2_stereo", Format::Lv2, TRELLISOR_LV2_MODULE, 1, &trellisor::kStereo},
};

const Plugin& pluginOf(Format format, int engines) {
    for (const Plugin& p : kPlugins)
        if (p.format == format && p.variant->engines == engines) return p;
    std::abort();
}

// What a child sends back: the resident growth of the first instance and
// per further instance (bytes), or why it could not measure.
struct Cost {
    char failure[200];
    double firstBytes;
    double perExtraBytes;
};

double residentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    const bool read = f != nullptr && std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    if (f != nullptr) std::fclose(f);
    return read ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : -1.0;
}

// A stereo track's block: a tone on each channel, so that a stereo
// instance's second engine and its input part are touched as the first are.
struct Io {
    Io() : in0(kLength), in1(kLength), out0(kLength), out1(kLength) {
        for (int32_t n = 0; n < kLength; ++n) {
            in0[n] = 0.5f * static_cast<float>(std::sin(0.0627 * n));
            in1[n] = 0.5f * static_cast<float>(std::sin(0.0411 * n));
        }
    }
    std::vector<float> in0, in1, out0, out1;
    float controls[kNumRealParams] = {};
    float latency = 0.0f;
};

// Creates an instance, runs it for a block and leaves it alive; false with
// a reason when the module gives none or gives another plug-in.
using CreateAndRun = std::function<bool(Io&, std::string&)>;

CreateAndRun vst2Entry(void* module, const Plugin& plugin) {
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"));
    return [entry, &plugin](Io& io, std::string& why) {
        AEffect* e = entry != nullptr ? entry(FakeHost::callback) : nullptr;
        if (e == nullptr) {
            why = "the VST 2 entry gave no effect";
            return false;
        }
        if (e->uniqueID != plugin.variant->vst2UniqueId) {
            why = "the module's effect is not " + std::string(plugin.variant->name);
            return false;
        }
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatcher(e, effSetBlockSize, 0, kLength, nullptr, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        float* ins[2] = {io.in0.data(), io.in1.data()};
        float* outs[2] = {io.out0.data(), io.out1.data()};
        e->processReplacing(e, ins, outs, kLength);
        return true;
    };
}

CreateAndRun lv2Entry(void* module, const Plugin& plugin) {
    using namespace trellisor::lv2;
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(module, "lv2_descriptor"));
    const LV2_Descriptor* d = entry != nullptr ? entry(plugin.lv2Index) : nullptr;
    return [d, &plugin](Io& io, std::string& why) {
        if (d == nullptr || std::strcmp(d->URI, plugin.variant->lv2Uri) != 0) {
            why = "the module's descriptor " + std::to_string(plugin.lv2Index) + " is not " +
                  std::string(plugin.variant->name);
            return false;
        }
        const LV2_Feature* none[] = {nullptr};
        LV2_Handle h = d->instantiate(d, 44100.0, "/nowhere/", none);
        if (h == nullptr) {
            why = "instantiate gave no instance";
            return false;
        }
        for (const auto& p : trellisor::kParams) io.controls[p.index] = trellisor::lv2Default(p);
        d->connect_port(h, kIn1, io.in0.data());
        d->connect_port(h, kIn2, io.in1.data());
        d->connect_port(h, kOut1, io.out0.data());
        d->connect_port(h, kOut2, io.out1.data());
        for (uint32_t i = 0; i < kNumRealParams; ++i) d->connect_port(h, kFirstControl + i, &io.controls[i]);
        d->connect_port(h, kLatency, &io.latency);
        d->activate(h);
        d->run(h, kLength);
        return true;
    };
}

// In the child: the module loaded, one instance, then kInstances - 1 more.
// The instances are never destroyed: the child ends.
Cost measureHere(const Plugin& plugin) {
    Cost cost{};
    auto fail = [&cost](const std::string& why) {
        std::snprintf(cost.failure, sizeof cost.failure, "%s", why.c_str());
        return cost;
    };
    // Resident memory in small pages, whatever the machine's setting for
    // transparent huge pages: a 2 MiB page behind the heap would count in
    // steps of 2 MiB.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    FakeHost::reset();
    FakeHost::recording = false;
    void* module = dlopen(plugin.module, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return fail(dlerror());
    const CreateAndRun createAndRun =
        plugin.format == Format::Vst2 ? vst2Entry(module, plugin) : lv2Entry(module, plugin);
    Io io;
    std::string why;
    const double loaded = residentBytes();
    if (!createAndRun(io, why)) return fail(why);
    const double one = residentBytes();
    for (int i = 1; i < kInstances; ++i) {
        if (!createAndRun(io, why)) return fail(why + " (instance " + std::to_string(i) + ")");
    }
    const double all = residentBytes();
    if (loaded < 0.0 || one < 0.0 || all < 0.0) return fail("cannot read /proc/self/statm");
    cost.firstBytes = one - loaded;
    cost.perExtraBytes = (all - one) / (kInstances - 1);
    return cost;
}

// Each plug-in measured once per test process, in a child of its own.
const Cost& costOf(const Plugin& plugin) {
    static std::map<std::string, Cost> measured;
    auto it = measured.find(plugin.name);
    if (it != measured.end()) return it->second;
    Cost cost{};
    int fds[2];
    if (pipe(fds) != 0) {
        std::snprintf(cost.failure, sizeof cost.failure, "no pipe to a child");
        return measured.emplace(plugin.name, cost).first->second;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Cost c = measureHere(plugin);
        const bool sent = write(fds[1], &c, sizeof c) == static_cast<ssize_t>(sizeof c);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = pid > 0 ? read(fds[0], &cost, sizeof cost) : -1;
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (pid < 0 || got != static_cast<ssize_t>(sizeof cost) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        cost = Cost{};
        std::snprintf(cost.failure, sizeof cost.failure, "the measuring child failed (status %d)", status);
    }
    std::printf("%s: first instance %.1f KiB, each further one %.1f KiB\n", plugin.name, cost.firstBytes / kKiB,
                cost.perExtraBytes / kKiB);
    return measured.emplace(plugin.name, cost).first->second;
}

void PrintTo(const Plugin& p, std::ostream* os) { *os << p.name; }

class InstanceCost : public ::testing::TestWithParam<Plugin> {};

TEST_P(InstanceCost, SixtyFourInstancesAddAtMostAQuarterMiBEach) {
    const Cost& cost = costOf(GetParam());
    ASSERT_STREQ(cost.failure, "");
    EXPECT_LE(cost.perExtraBytes, kLimitPerInstance)
        << GetParam().name << ": each further instance adds " << std::fixed << std::setprecision(1)
        << cost.perExtraBytes / kKiB << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Plugins, InstanceCost, ::testing::ValuesIn(kPlugins),
                         [](const auto& info) { return std::string(info.param.name); });

class StereoCost : public ::testing::TestWithParam<Format> {};

TEST_P(StereoCost, AStereoInstanceCostsAtMostTwoMonoInstancesAnd16KiB) {
    const Cost& mono = costOf(pluginOf(GetParam(), 1));
    const Cost& stereo = costOf(pluginOf(GetParam(), 2));
    ASSERT_STREQ(mono.failure, "");
    ASSERT_STREQ(stereo.failure, "");
    // A measure that saw no instance would make any limit hold.
    ASSERT_GT(mono.perExtraBytes, 0.0) << "the mono instances added no resident memory";
    EXPECT_LE(stereo.perExtraBytes, 2.0 * mono.perExtraBytes + kStereoAllowance)
        << formatName(GetParam()) << ": a stereo instance adds " << std::fixed << std::setprecision(1)
        << stereo.perExtraBytes / kKiB << " KiB, a mono one " << mono.perExtraBytes / kKiB << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Formats, StereoCost, ::testing::Values(Format::Vst2, Format::Lv2),
                         [](const auto& info) { return std::string(formatName(info.param)); });

}  // namespace
