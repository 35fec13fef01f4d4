// What one more instance costs a host, through the plug-in modules as a host
// loads them (dlopen): the resident memory that 64 instances add over one,
// and the time of creating one (VST 2: the entry, effOpen, effClose; LV2:
// instantiate, cleanup), the first in the process and the median after it.
// Every plug-in an LV2 module lists is measured (the mono effect and its
// stereo variant); a VST 2 module holds one plug-in.
//
// Every measurement runs in a child process of its own, so that the first
// creation really is the process's first and memory freed by one
// measurement cannot hide the next one's growth.
//
//   trellisor_instance_bench [--vst2 MODULE.so]... [--lv2 MODULE.so]...
//
// Without options it measures the modules of this build: Trellisor.so,
// TrellisorStereo.so and the LV2 bundle's trellisor.so. Where a format has a
// mono and a stereo plug-in among them, it closes with what a stereo
// instance costs against a mono one (the n-th stereo plug-in given against
// the n-th mono one). Given two or more VST 2 modules on the command line
// (for example this build's and one built from an older commit), it also
// runs their audio side by side, block by block interleaved, and prints each
// one's speed against the first.
#include <dlfcn.h>
#include <lv2/core/lv2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AEffect.h"
#include "Lv2Plugin.h"
#include "TrellisorVariants.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInstances = 64;
constexpr int kCreations = 400;
constexpr int kBlock = 512;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kKiB = 1024.0;
// A stereo instance may cost at most twice a mono one and this much more.
constexpr double kStereoAllowanceKiB = 16.0;

double residentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr || std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
        std::fprintf(stderr, "instance bench: cannot read /proc/self/statm\n");
        std::exit(1);
    }
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void* openModule(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "instance bench: %s\n", dlerror());
        std::exit(1);
    }
    return handle;
}

// ---- VST 2 ----------------------------------------------------------------

intptr_t silentHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

class Vst2Module {
public:
    explicit Vst2Module(const std::string& path) : handle_(openModule(path)) {
        main_ = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(handle_, "VSTPluginMain"));
        if (main_ == nullptr) {
            std::fprintf(stderr, "instance bench: no VSTPluginMain in %s\n", path.c_str());
            std::exit(1);
        }
    }
    AEffect* create() const {
        AEffect* e = main_(&silentHost);
        if (e == nullptr) {
            std::fprintf(stderr, "instance bench: the VST 2 entry gave no effect\n");
            std::exit(1);
        }
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
        return e;
    }
    static void start(AEffect* e) {
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
    static void destroy(AEffect* e) { e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f); }

private:
    void* handle_;
    AEffect* (*main_)(audioMasterCallback) = nullptr;
};

// The variant table's index of the plug-in with this VST 2 unique ID or LV2
// URI, or -1 for one that is not ours.
int variantOfId(int32_t uniqueId) {
    for (size_t i = 0; i < std::size(trellisor::kVariants); ++i)
        if (trellisor::kVariants[i]->vst2UniqueId == uniqueId) return static_cast<int>(i);
    return -1;
}

int variantOfUri(const char* uri) {
    const trellisor::Variant* v = trellisor::lv2::pluginOf(uri);
    for (size_t i = 0; i < std::size(trellisor::kVariants); ++i)
        if (trellisor::kVariants[i] == v) return static_cast<int>(i);
    return -1;
}

// ---- LV2 ------------------------------------------------------------------

// One plug-in of an LV2 module: the descriptor of that index.
class Lv2Module {
public:
    explicit Lv2Module(const std::string& path, uint32_t index = 0) : handle_(openModule(path)) {
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle_, "lv2_descriptor"));
        descriptor_ = entry != nullptr ? entry(index) : nullptr;
        if (descriptor_ == nullptr) {
            std::fprintf(stderr, "instance bench: no descriptor %u in %s\n", index, path.c_str());
            std::exit(1);
        }
        const std::string folder = path.substr(0, path.find_last_of('/') + 1);
        bundle_ = folder.empty() ? "./" : folder;
    }
    LV2_Handle create() const {
        const LV2_Feature* none[] = {nullptr};
        LV2_Handle h = descriptor_->instantiate(descriptor_, 44100.0, bundle_.c_str(), none);
        if (h == nullptr) {
            std::fprintf(stderr, "instance bench: instantiate gave NULL\n");
            std::exit(1);
        }
        return h;
    }
    void destroy(LV2_Handle h) const { descriptor_->cleanup(h); }
    const LV2_Descriptor* descriptor() const { return descriptor_; }

private:
    void* handle_;
    const LV2_Descriptor* descriptor_ = nullptr;
    std::string bundle_;
};

// Buffers for one block through either format: a stereo track, a tone on
// each channel (the mono effect listens to the first).
struct Block {
    Block() : in0(kBlock), in1(kBlock), out0(kBlock), out1(kBlock) {
        for (int n = 0; n < kBlock; ++n) {
            in0[n] = 0.5f * static_cast<float>(std::sin(0.0627 * n));
            in1[n] = 0.5f * static_cast<float>(std::sin(0.0411 * n));
        }
    }
    std::vector<float> in0, in1, out0, out1;
    float controls[kNumRealParams] = {};
    float latency = 0.0f;
};

void runVst2(AEffect* e, Block& b) {
    float* ins[2] = {b.in0.data(), b.in1.data()};
    float* outs[2] = {b.out0.data(), b.out1.data()};
    e->processReplacing(e, ins, outs, kBlock);
}

void runLv2(const LV2_Descriptor* d, LV2_Handle h, Block& b) {
    using namespace trellisor::lv2;
    for (const auto& p : trellisor::kParams) b.controls[p.index] = trellisor::lv2Default(p);
    d->connect_port(h, kIn1, b.in0.data());
    d->connect_port(h, kIn2, b.in1.data());
    d->connect_port(h, kOut1, b.out0.data());
    d->connect_port(h, kOut2, b.out1.data());
    for (uint32_t i = 0; i < kNumRealParams; ++i) d->connect_port(h, kFirstControl + i, &b.controls[i]);
    d->connect_port(h, kLatency, &b.latency);
    d->activate(h);
    d->run(h, kBlock);
}

// ---- measurements, each in a child ------------------------------------------

// Runs `work` in a child process, which writes `count` doubles back.
std::vector<double> inChild(int count, const std::function<std::vector<double>()>& work) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("instance bench: pipe");
        std::exit(1);
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("instance bench: fork");
        std::exit(1);
    }
    if (pid == 0) {
        close(fds[0]);
        const std::vector<double> v = work();
        const ssize_t want = static_cast<ssize_t>(v.size() * sizeof(double));
        const bool ok = write(fds[1], v.data(), static_cast<size_t>(want)) == want;
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    std::vector<double> v(static_cast<size_t>(count));
    const ssize_t want = static_cast<ssize_t>(v.size() * sizeof(double));
    const ssize_t got = read(fds[0], v.data(), static_cast<size_t>(want));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != want || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "instance bench: a measurement failed\n");
        std::exit(1);
    }
    return v;
}

// First creation, then the median of kCreations more (ms).
template <class Module, class Handle, class... Where>
std::vector<double> creationTimes(const Where&... where) {
    const Module m(where...);
    auto t = Clock::now();
    Handle first = m.create();
    m.destroy(first);
    const double firstMs = millisecondsSince(t);
    std::vector<double> each;
    for (int i = 0; i < kCreations; ++i) {
        t = Clock::now();
        Handle h = m.create();
        m.destroy(h);
        each.push_back(millisecondsSince(t));
    }
    return {firstMs, median(each)};
}

// Resident growth (bytes) with the module loaded: for the first instance,
// and per extra instance over kInstances - 1 more (each created and run for
// a block by createAndRun, so that its buffers are touched).
template <class Create>
std::vector<double> residentGrowth(Create createAndRun) {
    const double loaded = residentBytes();
    createAndRun();
    const double afterOne = residentBytes();
    for (int i = 1; i < kInstances; ++i) createAndRun();
    const double afterAll = residentBytes();
    return {afterOne - loaded, (afterAll - afterOne) / (kInstances - 1)};
}

// Throughput of the default settings and of the heaviest fixed-bin setting
// through each VST 2 module, blocks interleaved module by module.
void compareSpeed(const std::vector<std::string>& paths) {
    struct Setting {
        const char* name;
        float values[7];
    };
    const Setting settings[] = {
        {"defaults", {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f}},
        {"worst_sine", {0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}},
        {"worst_tracking", {0.5f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f}},
    };
    std::vector<Vst2Module> modules;
    for (const std::string& p : paths) modules.emplace_back(p);
    std::printf("\nthe same blocks through each VST 2 module, interleaved (multiple of real time at 44.1 kHz)\n");
    std::printf("%-16s", "setting");
    for (size_t i = 0; i < paths.size(); ++i) std::printf(" %12s%zu", "module ", i + 1);
    for (size_t i = 1; i < paths.size(); ++i) std::printf(" %10s%zu/1", "", i + 1);
    std::printf("\n");
    for (const Setting& s : settings) {
        std::vector<AEffect*> effects;
        std::vector<Block> blocks(paths.size());
        for (const Vst2Module& m : modules) {
            AEffect* e = m.create();
            for (int p = 0; p < 7; ++p) e->setParameter(e, p, s.values[p]);
            Vst2Module::start(e);
            effects.push_back(e);
        }
        // Rounds of 20 blocks per module, for about 6 s in all; every other
        // round takes the modules in reverse order, so that neither goes
        // first throughout.
        std::vector<double> seconds(paths.size(), 0.0);
        std::vector<long> counted(paths.size(), 0);
        const auto end = Clock::now() + std::chrono::seconds(6);
        for (size_t round = 0; Clock::now() < end; ++round) {
            for (size_t j = 0; j < effects.size(); ++j) {
                const size_t i = round % 2 == 0 ? j : effects.size() - 1 - j;
                const auto t = Clock::now();
                for (int r = 0; r < 20; ++r) runVst2(effects[i], blocks[i]);
                seconds[i] += std::chrono::duration<double>(Clock::now() - t).count();
                counted[i] += 20;
            }
        }
        std::printf("%-16s", s.name);
        std::vector<double> xrt;
        for (size_t i = 0; i < effects.size(); ++i) {
            xrt.push_back(static_cast<double>(counted[i]) * kBlock / 44100.0 / seconds[i]);
            std::printf(" %13.1f", xrt.back());
        }
        for (size_t i = 1; i < effects.size(); ++i) std::printf(" %13.3f", xrt[i] / xrt[0]);
        std::printf("\n");
        for (size_t i = 1; i < blocks.size(); ++i) {
            if (blocks[i].out0 != blocks[0].out0) std::printf("  (module %zu's output differs from module 1's)\n", i + 1);
        }
        for (AEffect* e : effects) Vst2Module::destroy(e);
    }
}

// One plug-in's figures: which variant it is (-1: not one of ours), the
// creation times (ms) and the resident growth (bytes).
struct Measured {
    const char* format;
    std::string where;
    int variant;
    double firstMs, medianMs, firstBytes, perExtraBytes;
};

void printRow(const Measured& m) {
    const char* name = m.variant >= 0 ? trellisor::kVariants[m.variant]->name.data() : "?";
    std::printf("%-6s %-17s %-58s %9.3f %10.4f %9.3f %13.1f\n", m.format, name, m.where.c_str(), m.firstMs,
                m.medianMs, m.firstBytes / kMiB, m.perExtraBytes / kKiB);
}

Measured measureVst2(const std::string& path) {
    const auto times = inChild(2, [&] { return creationTimes<Vst2Module, AEffect*>(path); });
    const auto memory = inChild(3, [&] {
        const Vst2Module m(path);
        Block b;
        std::vector<AEffect*> kept;
        auto r = residentGrowth([&] {
            AEffect* e = m.create();
            Vst2Module::start(e);
            runVst2(e, b);
            kept.push_back(e);
        });
        r.push_back(variantOfId(kept.front()->uniqueID));
        for (AEffect* e : kept) Vst2Module::destroy(e);
        return r;
    });
    return {"vst2", path, static_cast<int>(memory[2]), times[0], times[1], memory[0], memory[1]};
}

Measured measureLv2(const std::string& path, uint32_t index) {
    const auto times = inChild(2, [&] { return creationTimes<Lv2Module, LV2_Handle>(path, index); });
    const auto memory = inChild(3, [&] {
        const Lv2Module m(path, index);
        Block b;
        std::vector<LV2_Handle> kept;
        auto r = residentGrowth([&] {
            LV2_Handle h = m.create();
            runLv2(m.descriptor(), h, b);
            kept.push_back(h);
        });
        r.push_back(variantOfUri(m.descriptor()->URI));
        for (LV2_Handle h : kept) {
            m.descriptor()->deactivate(h);
            m.destroy(h);
        }
        return r;
    });
    return {"lv2", path + " #" + std::to_string(index), static_cast<int>(memory[2]), times[0], times[1], memory[0],
            memory[1]};
}

// How many plug-ins an LV2 module lists, asked in a child so that this
// process never loads a module.
uint32_t lv2PluginCount(const std::string& path) {
    return static_cast<uint32_t>(inChild(1, [&] {
        void* handle = openModule(path);
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle, "lv2_descriptor"));
        uint32_t n = 0;
        while (entry != nullptr && entry(n) != nullptr) ++n;
        return std::vector<double>{static_cast<double>(n)};
    })[0]);
}

// The n-th stereo plug-in of each format against the n-th mono one.
void compareStereo(const std::vector<Measured>& all) {
    std::printf("\nstereo against mono, resident memory per further instance (KiB); limit: 2 x mono + %.0f KiB\n",
                kStereoAllowanceKiB);
    std::printf("%-6s %12s %12s %12s %12s\n", "format", "mono", "stereo", "stereo/mono", "limit");
    for (const char* format : {"vst2", "lv2"}) {
        std::vector<const Measured*> mono, stereo;
        for (const Measured& m : all) {
            if (std::strcmp(m.format, format) != 0 || m.variant < 0) continue;
            (trellisor::kVariants[m.variant]->engines == 1 ? mono : stereo).push_back(&m);
        }
        for (size_t i = 0; i < std::min(mono.size(), stereo.size()); ++i) {
            const double m = mono[i]->perExtraBytes / kKiB, st = stereo[i]->perExtraBytes / kKiB;
            const double limit = 2.0 * m + kStereoAllowanceKiB;
            std::printf("%-6s %12.1f %12.1f %12.3f %12.1f %s\n", format, m, st, st / m, limit,
                        st <= limit ? "kept" : "OVER");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> vst2, lv2;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--vst2" || a == "--lv2") && i + 1 < argc) {
            (a == "--vst2" ? vst2 : lv2).push_back(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--vst2 MODULE.so]... [--lv2 MODULE.so]...\n", argv[0]);
            return 2;
        }
    }
    const bool given = !vst2.empty() || !lv2.empty();
    if (!given) {
        vst2.push_back(TRELLISOR_VST2_MODULE);
        vst2.push_back(TRELLISOR_VST2_STEREO_MODULE);
        lv2.push_back(TRELLISOR_LV2_MODULE);
    }

    std::printf("%-6s %-17s %-58s %9s %10s %9s %13s\n", "format", "plug-in", "module", "first ms", "median ms",
                "one MiB", "per extra KiB");
    std::vector<Measured> all;
    for (const std::string& path : vst2) {
        all.push_back(measureVst2(path));
        printRow(all.back());
    }
    for (const std::string& path : lv2) {
        const uint32_t count = lv2PluginCount(path);
        for (uint32_t index = 0; index < count; ++index) {
            all.push_back(measureLv2(path, index));
            printRow(all.back());
        }
    }
    std::printf("(first: the process's first creation; median of %d after it; memory: resident growth with the\n"
                " module loaded, for the first instance run for one block and per extra instance of %d)\n",
                kCreations, kInstances);
    compareStereo(all);
    if (given && vst2.size() >= 2) compareSpeed(vst2);
    return 0;
}
