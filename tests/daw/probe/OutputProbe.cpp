// A VST 2 module for the DAW tests that a host loads in place of the plug-in
// under test: it loads the plug-in named by TRELLISOR_PROBE_PLUGIN, hands the
// host the plug-in's own record with the audio entries and the dispatcher
// routed through here, forwards every call unchanged, and keeps per instance
// what the plug-in wrote in each block the host ran: whether its two outputs
// held the same samples, and where in the instance's stream they first did
// not. At effClose it writes one line to TRELLISOR_PROBE_LOG.PID.N:
//
//   blocks B samples S unequal_blocks U unequal_samples X first_unequal F
//   largest_block L accumulating_calls A threads T
//
// so that a test can tell a plug-in that writes different outputs from a
// host that changes them afterwards. Without TRELLISOR_PROBE_PLUGIN, or when
// the plug-in does not load, there is no effect (the entry answers null).
//
// Threads: the audio entries run on the host's audio threads and only count
// (atomics, no allocation, no lock, no I/O); the record is written on the
// thread that closes the instance.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AEffect.h"

namespace {

struct Instance {
    std::atomic<AEffect*> effect{nullptr};
    AEffectDispatcherProc dispatcher = nullptr;
    AEffectProcessProc process = nullptr;
    AEffectProcessProc processReplacing = nullptr;
    std::atomic<int64_t> blocks{0}, samples{0}, unequalBlocks{0}, unequalSamples{0};
    std::atomic<int64_t> firstUnequal{-1}, largestBlock{0}, accumulatingCalls{0};
    std::array<std::atomic<long>, 8> threads{};  // the distinct audio threads seen (up to 8)
};

// Enough for every instance one host process makes of the plug-in in the tests.
std::array<Instance, 16> instances;
std::atomic<int> opened{0};

Instance* find(AEffect* effect) {
    for (Instance& i : instances)
        if (i.effect.load(std::memory_order_acquire) == effect) return &i;
    return nullptr;
}

void noteThread(Instance& i) {
    const long self = static_cast<long>(syscall(SYS_gettid));
    for (std::atomic<long>& slot : i.threads) {
        long seen = slot.load(std::memory_order_relaxed);
        if (seen == self) return;
        if (seen == 0 && slot.compare_exchange_strong(seen, self)) return;
        if (seen == self) return;
    }
}

void replacing(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    Instance* i = find(effect);
    if (i == nullptr) return;
    i->processReplacing(effect, inputs, outputs, frames);
    if (frames <= 0) return;
    noteThread(*i);
    const int64_t at = i->samples.fetch_add(frames);
    i->blocks.fetch_add(1);
    int64_t largest = i->largestBlock.load();
    while (frames > largest && !i->largestBlock.compare_exchange_weak(largest, frames)) {
    }
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
    int64_t unequal = 0, first = -1;
    for (int32_t n = 0; n < frames; ++n) {
        if (std::memcmp(&outputs[0][n], &outputs[1][n], sizeof(float)) != 0) {
            if (first < 0) first = n;
            ++unequal;
        }
    }
    if (unequal == 0) return;
    i->unequalBlocks.fetch_add(1);
    i->unequalSamples.fetch_add(unequal);
    int64_t none = -1;
    i->firstUnequal.compare_exchange_strong(none, at + first);
}

void accumulating(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    Instance* i = find(effect);
    if (i == nullptr) return;
    i->accumulatingCalls.fetch_add(1);
    i->process(effect, inputs, outputs, frames);
}

void writeRecord(const Instance& i, int number) {
    const char* log = std::getenv("TRELLISOR_PROBE_LOG");
    if (log == nullptr || *log == '\0') return;
    const std::string path = std::string(log) + "." + std::to_string(getpid()) + "." + std::to_string(number);
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return;
    int threads = 0;
    for (const std::atomic<long>& slot : i.threads) threads += slot.load() != 0;
    std::fprintf(file,
                 "blocks %lld samples %lld unequal_blocks %lld unequal_samples %lld first_unequal %lld "
                 "largest_block %lld accumulating_calls %lld threads %d\n",
                 static_cast<long long>(i.blocks.load()), static_cast<long long>(i.samples.load()),
                 static_cast<long long>(i.unequalBlocks.load()), static_cast<long long>(i.unequalSamples.load()),
                 static_cast<long long>(i.firstUnequal.load()), static_cast<long long>(i.largestBlock.load()),
                 static_cast<long long>(i.accumulatingCalls.load()), threads);
    std::fclose(file);
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    Instance* i = find(effect);
    if (i == nullptr) return 0;
    if (opcode == effClose) {
        // The plug-in deletes its record on close: write first, then forget it.
        writeRecord(*i, static_cast<int>(i - instances.data()));
        const AEffectDispatcherProc forward = i->dispatcher;
        i->effect.store(nullptr, std::memory_order_release);
        return forward(effect, opcode, index, value, ptr, opt);
    }
    return i->dispatcher(effect, opcode, index, value, ptr, opt);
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
    i.dispatcher = effect->dispatcher;
    i.process = effect->process;
    i.processReplacing = effect->processReplacing;
    i.effect.store(effect, std::memory_order_release);
    effect->dispatcher = dispatch;
    effect->process = accumulating;
    if (effect->processReplacing != nullptr) effect->processReplacing = replacing;
    return effect;
}
