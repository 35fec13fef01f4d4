// The plug-in's threads as a host runs them: an audio thread processing
// blocks, an automation thread writing parameters, and the user-interface
// thread reading texts or running the open editor's idle and drawing, all at
// once. Built also under the thread sanitizer (label "threads").
#include <lv2/core/lv2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "AudioEffect.h"
#include "CSlider.h"
#include "Lv2Plugin.h"
#include "ReliabilitySupport.h"
#include "TrellisorEditor.h"

namespace {

using reliability::Blocks;
using reliability::dispatch;

constexpr int kBlocks = 1500;
constexpr int32_t kBlockLength = 256;
constexpr long kPasses = 300;  // user-interface passes at the least

// Audio thread: blocks of a tone until at least kBlocks are done and the
// user-interface side has said it is done too; counts blocks with a
// non-finite sample.
void audioThread(AEffect* e, const std::atomic<bool>& uiDone, std::atomic<bool>& done,
                 std::atomic<int>& blocksRun, std::atomic<int>& badBlocks) {
    Blocks blocks(kBlockLength);
    double phase = 0;
    while (blocksRun.load() < kBlocks || !uiDone.load()) {
        if (!blocks.run(e, phase)) badBlocks.fetch_add(1);
        blocksRun.fetch_add(1);
    }
    done.store(true);
}

// Automation thread: values in 0..1 to every index, the inert ones too,
// until the audio is done; answers how many were written.
// Writes parameters until `done`; `writes` counts them as they happen, so a
// test can wait for the first before it starts the work they must overlap.
void automationThread(AEffect* e, const std::atomic<bool>& done, std::atomic<long>& writes) {
    uint32_t seed = 12345;
    while (!done.load()) {
        seed = seed * 1664525u + 1013904223u;
        const int32_t index = static_cast<int32_t>(seed >> 28) % 9;
        const float value = static_cast<float>(seed & 0xffff) / 65535.0f;
        e->setParameter(e, index, value);
        if ((writes.fetch_add(1) & 63) == 63) std::this_thread::yield();
    }
}

// Starts the automation thread and returns once it has written.
std::thread startAutomation(AEffect* e, const std::atomic<bool>& done, std::atomic<long>& writes) {
    std::thread t(automationThread, e, std::cref(done), std::ref(writes));
    while (writes.load() == 0) std::this_thread::yield();
    return t;
}

class ThreadedHost : public reliability::HeadlessHost {};

TEST_F(ThreadedHost, ParameterWritesDuringProcessing) {
    AEffect* e = VSTPluginMain(FakeHost::callback);
    ASSERT_NE(e, nullptr);
    dispatch(e, effMainsChanged, 0, 1);
    std::atomic<bool> uiDone{false}, done{false};
    std::atomic<int> blocksRun{0}, bad{0};
    std::atomic<long> writes{0};
    // Writes are under way before the first block, however the threads are scheduled.
    std::thread automation = startAutomation(e, done, writes);
    std::thread audio(audioThread, e, std::cref(uiDone), std::ref(done), std::ref(blocksRun), std::ref(bad));
    // The user-interface thread reads what the host shows.
    long reads = 0;
    while (!done.load()) {
        if (reads >= 9 * kPasses) uiDone.store(true);
        for (int32_t index = 0; index < 9; ++index) {
            char text[32] = {};
            (void)e->getParameter(e, index);
            dispatch(e, effGetParamDisplay, index, 0, text);
            ASSERT_NE(std::memchr(text, 0, sizeof text), nullptr);
            ++reads;
        }
    }
    audio.join();
    automation.join();
    std::printf("processing: %d blocks of %d samples, %ld parameter writes, %ld text reads\n",
                blocksRun.load(), kBlockLength, writes.load(), reads);
    EXPECT_EQ(bad.load(), 0) << "parameters in 0..1 and a finite input gave non-finite output";
    EXPECT_GT(writes.load(), 0);
    dispatch(e, effClose);
}

TEST_F(ThreadedHost, ParameterWritesDuringEditorDrawing) {
    AEffect* e = VSTPluginMain(FakeHost::callback);
    ASSERT_NE(e, nullptr);
    dispatch(e, effMainsChanged, 0, 1);
    ASSERT_EQ(dispatch(e, effEditOpen, 0, 0, &parentWindow), 1);
    std::atomic<bool> uiDone{false}, done{false};
    std::atomic<int> blocksRun{0}, bad{0};
    std::atomic<long> writes{0};
    // Writes are under way before the first block, however the threads are scheduled.
    std::thread automation = startAutomation(e, done, writes);
    std::thread audio(audioThread, e, std::cref(uiDone), std::ref(done), std::ref(blocksRun), std::ref(bad));
    // The user-interface thread idles and redraws the editor meanwhile.
    long idles = 0;
    while (!done.load()) {
        if (idles >= kPasses) uiDone.store(true);
        dispatch(e, effEditIdle);
        dispatch(e, effEditDraw);
        ++idles;
    }
    audio.join();
    automation.join();
    std::printf("editor: %d blocks, %ld parameter writes, %ld idle and draw passes\n", blocksRun.load(),
                writes.load(), idles);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GE(idles, kPasses);
    // The controls show the last values written once the threads are done.
    e->setParameter(e, 1, 0.75f);
    dispatch(e, effEditIdle);
    EXPECT_FLOAT_EQ(e->getParameter(e, 1), 0.75f);
    dispatch(e, effEditClose);
    dispatch(e, effClose);
}

TEST_F(ThreadedHost, ParameterWritesWhileTheEditorOpensAndCloses) {
    AEffect* e = VSTPluginMain(FakeHost::callback);
    ASSERT_NE(e, nullptr);
    auto* editor = static_cast<TrellisorEditor*>(static_cast<AudioEffect*>(e->object)->editorPointer());
    ASSERT_NE(editor, nullptr);
    std::atomic<bool> done{false};
    std::atomic<long> writes{0};
    std::thread automation = startAutomation(e, done, writes);
    // The views are built and torn down while the other thread writes.
    constexpr int kCycles = 200;
    for (int i = 0; i < kCycles; ++i) {
        ASSERT_EQ(dispatch(e, effEditOpen, 0, 0, &parentWindow), 1);
        dispatch(e, effEditIdle);
        dispatch(e, effEditClose);
    }
    ASSERT_EQ(dispatch(e, effEditOpen, 0, 0, &parentWindow), 1);
    done.store(true);
    automation.join();
    std::printf("editor open/close: %d cycles, %ld parameter writes\n", kCycles, writes.load());
    // A write from another thread reaches the controls at the next idle.
    std::thread([e] { e->setParameter(e, 1, 0.625f); }).join();
    dispatch(e, effEditIdle);
    ASSERT_NE(editor->panel().getRegenSlider(), nullptr);
    EXPECT_FLOAT_EQ(editor->panel().getRegenSlider()->getValue(), 0.625f);
    dispatch(e, effEditClose);
    dispatch(e, effClose);
}

// Hosts scan and load plug-ins on several threads at once. Eight threads
// wait at a common start, then each creates an instance (VST 2 through its
// entry, LV2 through the descriptor, alternately), sets the same values and
// runs the same blocks. The first creations of the process race to build
// what instances share (each ctest case is a process of its own, and nothing
// here creates an instance before the threads do); every thread must hear
// exactly what an instance created afterwards on this thread hears.
namespace parallel {

constexpr int kThreads = 8;
constexpr int kRuns = 24;
constexpr uint32_t kLength = 512;
constexpr float kSettings[kNumRealParams] = {0.37f, 0.8f, 0.25f, 1.0f, 0.5f, 0.95f, 1.0f};

std::vector<float> tone() {
    std::vector<float> in(kLength * kRuns);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * static_cast<float>(std::sin(0.0627 * static_cast<double>(i)));
    return in;
}

std::vector<float> throughVst2(const std::vector<float>& in) {
    AEffect* e = VSTPluginMain(FakeHost::callback);
    if (e == nullptr) return {};
    dispatch(e, effOpen);
    dispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(e, effSetBlockSize, 0, kLength);
    dispatch(e, effMainsChanged, 0, 1);
    for (int p = 0; p < kNumRealParams; ++p) e->setParameter(e, p, kSettings[p]);
    std::vector<float> out(in.size()), spare(kLength);
    for (int r = 0; r < kRuns; ++r) {
        float* ins[2] = {const_cast<float*>(in.data()) + r * kLength, const_cast<float*>(in.data()) + r * kLength};
        float* outs[2] = {out.data() + r * kLength, spare.data()};
        e->processReplacing(e, ins, outs, kLength);
    }
    dispatch(e, effClose);
    return out;
}

std::vector<float> throughLv2(const std::vector<float>& in) {
    using namespace trellisor::lv2;
    const LV2_Descriptor* d = lv2_descriptor(0);
    const LV2_Feature* none[] = {nullptr};
    LV2_Handle h = d != nullptr ? d->instantiate(d, 44100.0, "/nowhere/", none) : nullptr;
    if (h == nullptr) return {};
    float controls[kNumRealParams];
    std::copy(std::begin(kSettings), std::end(kSettings), controls);
    float latency = 0.0f;
    std::vector<float> block(kLength), out(in.size()), spare(kLength);
    d->connect_port(h, kIn1, block.data());
    d->connect_port(h, kIn2, block.data());
    d->connect_port(h, kOut2, spare.data());
    for (uint32_t i = 0; i < kNumRealParams; ++i) d->connect_port(h, kFirstControl + i, &controls[i]);
    d->connect_port(h, kLatency, &latency);
    d->activate(h);
    for (int r = 0; r < kRuns; ++r) {
        std::copy(in.begin() + r * kLength, in.begin() + (r + 1) * kLength, block.begin());
        d->connect_port(h, kOut1, out.data() + r * kLength);
        d->run(h, kLength);
    }
    d->deactivate(h);
    d->cleanup(h);
    return out;
}

TEST(ParallelConstruction, EightThreadsCreateAndRunInstancesOfBothFormatsAtOnce) {
    FakeHost::reset();
    FakeHost::recording = false;
    const std::vector<float> in = tone();
    std::vector<std::vector<float>> heard(kThreads);
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            heard[t] = t % 2 == 0 ? throughVst2(in) : throughLv2(in);
        });
    }
    for (std::thread& th : threads) th.join();

    const std::vector<float> vst2 = throughVst2(in), lv2 = throughLv2(in);
    ASSERT_EQ(vst2.size(), in.size());
    ASSERT_EQ(lv2.size(), in.size());
    double energy = 0;
    for (float v : vst2) energy += double(v) * v;
    ASSERT_GT(energy, 1.0) << "the settings must sound, or equal outputs prove nothing";
    for (int t = 0; t < kThreads; ++t) {
        const std::vector<float>& expected = t % 2 == 0 ? vst2 : lv2;
        ASSERT_EQ(heard[t].size(), expected.size()) << "thread " << t << " got no instance";
        EXPECT_EQ(std::memcmp(heard[t].data(), expected.data(), expected.size() * sizeof(float)), 0)
            << "thread " << t << " (" << (t % 2 == 0 ? "VST 2" : "LV2") << ") heard something else";
    }
}

}  // namespace parallel

}  // namespace
