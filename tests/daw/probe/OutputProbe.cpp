// A VST 2 module for the DAW tests that a host loads in place of the plug-in
// under test: it loads the plug-in named by TRELLISOR_PROBE_PLUGIN, hands the
// host the plug-in's own record with the audio entries and the dispatcher
// routed through here, forwards every call unchanged, and keeps per instance
// what the plug-in wrote in each block the host ran: whether its two outputs
// held the same samples, and where in the instance's stream they first did
// not. Without TRELLISOR_PROBE_PLUGIN, or when the plug-in does not load,
// there is no effect (the entry answers null).
//
// The counts of instance N live in the file TRELLISOR_PROBE_LOG.PID.N, a
// ProbeCounters (OutputProbe.h) mapped shared: the kernel keeps what was
// stored there however the process ends. Ardour's exporter can abort on its
// way out, after a complete export, without closing the plug-in; a record
// written at close would then be lost.
//
// Threads: the audio entries run on the host's audio threads and only store
// to the mapped counters (atomic operations on memory: no allocation, no
// lock, no system call); the file is made and mapped on the thread that
// creates the instance.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "AEffect.h"
#include "OutputProbe.h"

namespace {

using probe::ProbeCounters;

struct Instance {
    std::atomic<AEffect*> effect{nullptr};
    AEffectDispatcherProc dispatcher = nullptr;
    AEffectProcessProc process = nullptr;
    AEffectProcessProc processReplacing = nullptr;
    ProbeCounters* counters = nullptr;  // mapped shared, or null without a log
};

// Enough for every instance one host process makes of the plug-in in the tests.
std::array<Instance, 16> instances;
std::atomic<int> opened{0};

Instance* find(AEffect* effect) {
    for (Instance& i : instances)
        if (i.effect.load(std::memory_order_acquire) == effect) return &i;
    return nullptr;
}

void add(int64_t& counter, int64_t value) { __atomic_fetch_add(&counter, value, __ATOMIC_RELAXED); }

void replacing(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    Instance* i = find(effect);
    if (i == nullptr) return;
    i->processReplacing(effect, inputs, outputs, frames);
    ProbeCounters* c = i->counters;
    if (c == nullptr || frames <= 0) return;
    const int64_t at = __atomic_fetch_add(&c->samples, frames, __ATOMIC_RELAXED);
    add(c->blocks, 1);
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
    int64_t unequal = 0, first = -1;
    for (int32_t n = 0; n < frames; ++n) {
        if (std::memcmp(&outputs[0][n], &outputs[1][n], sizeof(float)) != 0) {
            if (first < 0) first = n;
            ++unequal;
        }
    }
    if (unequal == 0) return;
    add(c->unequalBlocks, 1);
    add(c->unequalSamples, unequal);
    int64_t none = -1;
    __atomic_compare_exchange_n(&c->firstUnequal, &none, at + first, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
}

void accumulating(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    Instance* i = find(effect);
    if (i == nullptr) return;
    if (i->counters != nullptr) add(i->counters->accumulatingCalls, 1);
    i->process(effect, inputs, outputs, frames);
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    Instance* i = find(effect);
    if (i == nullptr) return 0;
    if (opcode == effClose) {
        // The plug-in deletes its record on close: forget it first. The
        // mapping stays (a host may still hold the record while closing).
        const AEffectDispatcherProc forward = i->dispatcher;
        i->effect.store(nullptr, std::memory_order_release);
        return forward(effect, opcode, index, value, ptr, opt);
    }
    return i->dispatcher(effect, opcode, index, value, ptr, opt);
}

// The counters of instance `number`, in a file of their own mapped shared;
// null when no log is asked for or the file cannot be made.
ProbeCounters* mapCounters(int number) {
    const char* log = std::getenv("TRELLISOR_PROBE_LOG");
    if (log == nullptr || *log == '\0') return nullptr;
    const std::string path = std::string(log) + "." + std::to_string(getpid()) + "." + std::to_string(number);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    void* mapped = MAP_FAILED;
    if (ftruncate(fd, sizeof(ProbeCounters)) == 0)
        mapped = mmap(nullptr, sizeof(ProbeCounters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return nullptr;
    auto* counters = new (mapped) ProbeCounters{};
    std::memcpy(counters->magic, probe::kMagic, sizeof counters->magic);
    return counters;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    const char* path = std::getenv("TRELLISOR_PROBE_PLUGIN");
    if (path == nullptr || *path == '\0') return nullptr;
    // Loaded once per process and kept: the plug-in's code must outlive every
    // record it hands out.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"));
    if (entry == nullptr) return nullptr;
    const int number = opened.fetch_add(1);
    if (number >= static_cast<int>(instances.size())) return nullptr;
    AEffect* effect = entry(audioMaster);
    if (effect == nullptr) return nullptr;
    Instance& i = instances[static_cast<size_t>(number)];
    i.counters = mapCounters(number);
    i.dispatcher = effect->dispatcher;
    i.process = effect->process;
    i.processReplacing = effect->processReplacing;
    i.effect.store(effect, std::memory_order_release);
    effect->dispatcher = dispatch;
    effect->process = accumulating;
    if (effect->processReplacing != nullptr) effect->processReplacing = replacing;
    return effect;
}
