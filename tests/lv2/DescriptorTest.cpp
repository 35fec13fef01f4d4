// The DSP module as a host meets it: dlopen, lv2_descriptor, instantiate,
// connect_port, activate, run, cleanup. Its output against the VST 2
// effect's (the same core behind another binding), the latency port, in-place
// and missing buffers, a wrong URI, activate after a run, and instance cycles
// that leave descriptors and heap where they were.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "FakeHost.h"
#include "Lv2Host.h"
#include "SignalHelpers.h"
#include "Trellisor.h"
#include "OpenDescriptors.h"

namespace {

using namespace lv2test;

class Lv2Descriptor : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(module_.descriptor(), nullptr) << module_.error();
        d_ = module_.descriptor();
    }
    Lv2Module module_;
    const LV2_Descriptor* d_ = nullptr;
};

std::vector<float> testSignal(size_t n) {
    auto x = signals::sine(n, 523.0, signals::kRate, 0.4f);
    const auto noise = signals::noise(n, 11, 0.1f);
    for (size_t i = 0; i < n; ++i) x[i] += noise[i];
    return x;
}

// Index 0 stays the mono effect, as hosts that cached the module's first
// descriptor knew it; then the stereo one; then nothing.
TEST_F(Lv2Descriptor, OneDescriptorPerPluginMonoFirst) {
    ASSERT_EQ(module_.descriptors().size(), 2u);
    EXPECT_STREQ(module_.descriptors()[0]->URI, "urn:kestova:trellisor");
    EXPECT_STREQ(module_.descriptors()[1]->URI, "urn:kestova:trellisor-stereo");
    for (const LV2_Descriptor* d : module_.descriptors()) {
        EXPECT_EQ(d->extension_data("http://lv2plug.in/ns/ext/state#interface"), nullptr) << d->URI;
        const LV2_Feature* none[] = {nullptr};
        LV2_Handle h = d->instantiate(d, 44100.0, TRELLISOR_LV2_BUNDLE "/", none);
        EXPECT_NE(h, nullptr) << d->URI;
        if (h != nullptr) d->cleanup(h);
    }
}

TEST_F(Lv2Descriptor, AnotherUriIsRefused) {
    LV2_Descriptor other = *d_;
    other.URI = "urn:kestova:something-else";
    const LV2_Feature* none[] = {nullptr};
    EXPECT_EQ(d_->instantiate(&other, 44100.0, TRELLISOR_LV2_BUNDLE "/", none), nullptr);
}

TEST_F(Lv2Descriptor, RunOfNothingReportsTheLatency) {
    Lv2Instance p(d_, 44100.0, 16);
    ASSERT_NE(p.handle(), nullptr);
    p.run(0);
    EXPECT_EQ(p.latency, 1024.0f);
    p.latency = 0.0f;
    p.run(7);
    EXPECT_EQ(p.latency, 1024.0f);
}

// One setting as an LV2 host sends it (the ports' own values, whatever a
// host may send) and the normalised values a VST 2 host sends for the same
// sound.
struct Setting {
    const char* name;
    float ports[kNumRealParams];  // freq_nudge, regen, type, keep_freqs, fft_size, thresh, win_type
    float vst2[kNumRealParams];   // FreqNudge, Regen, Type, keepfreqs, FFT Size, Thresh, Win Type
    double rate;
};

class Lv2AgainstVst2 : public testing::TestWithParam<Setting> {};

// The same core behind both bindings: every sample equal, whatever the
// blocks on either side. Every point of both lists, and the ports' reading
// of values no point or range holds.
TEST_P(Lv2AgainstVst2, EverySampleEqualsTheVst2Effects) {
    Lv2Module module;
    ASSERT_NE(module.descriptor(), nullptr) << module.error();
    const Setting& s = GetParam();
    const auto input = testSignal(30000);

    Lv2Instance p(module.descriptor(), s.rate, 5000);
    ASSERT_NE(p.handle(), nullptr);
    std::memcpy(p.controls, s.ports, sizeof p.controls);
    std::vector<float> lv2Second;
    const auto lv2 = p.render(input, {1, 4096, 37, 512, 0, 3000}, &lv2Second);

    auto fx = std::make_unique<Trellisor>(&FakeHost::callback, trellisor::kMono);
    fx->setSampleRate(static_cast<float>(s.rate));
    for (int i = 0; i < kNumRealParams; ++i) fx->setParameter(i, s.vst2[i]);
    std::vector<float> vst0(input.size()), vst1(input.size()), in(input);
    for (size_t pos = 0; pos < input.size(); pos += 512) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(512, input.size() - pos));
        float* ins[2] = {in.data() + pos, in.data() + pos};
        float* outs[2] = {vst0.data() + pos, vst1.data() + pos};
        fx->processReplacing(ins, outs, n);
    }
    EXPECT_EQ(std::memcmp(lv2.data(), vst0.data(), lv2.size() * sizeof(float)), 0) << s.name;
    EXPECT_EQ(std::memcmp(lv2Second.data(), vst1.data(), lv2.size() * sizeof(float)), 0) << s.name;
    EXPECT_GT(signals::rms(lv2, 2048), 0.005) << s.name << ": the setting must sound";
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Settings, Lv2AgainstVst2,
    testing::Values(
        // Every wave and every frame size at its point.
        Setting{"Defaults", {0.5f, 0.25f, 0, 0.0f, 256, 0.85f, 0.0f}, {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f},
                44100.0},
        Setting{"TrackingWindow1024Tri", {0.2f, 1.0f, 1, 1.0f, 1024, 1.0f, 1.0f},
                {0.2f, 1.0f, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f}, 44100.0},
        Setting{"Fixed512SawShifted", {0.9f, 0.6f, 2, 0.0f, 512, 0.95f, 0.0f},
                {0.9f, 0.6f, 0.5f, 0.0f, 0.5f, 0.95f, 0.0f}, 48000.0},
        Setting{"Tracking256Square48k", {0.37f, 0.8f, 3, 1.0f, 256, 0.9f, 1.0f},
                {0.37f, 0.8f, 0.75f, 1.0f, 0.0f, 0.9f, 1.0f}, 48000.0},
        Setting{"Fixed1024Mixed", {0.6f, 0.7f, 4, 0.0f, 1024, 0.9f, 0.0f}, {0.6f, 0.7f, 1.0f, 0.0f, 1.0f, 0.9f, 0.0f},
                44100.0},
        // Between two points: the lower one holds.
        Setting{"BetweenPointsTheLowerHolds", {0.5f, 0.5f, 2.99f, 0.0f, 1023.0f, 0.85f, 0.0f},
                {0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.85f, 0.0f}, 44100.0},
        Setting{"BetweenPointsTheLowerHoldsTooAt48k", {0.5f, 0.5f, 1.5f, 1.0f, 300.0f, 0.85f, 1.0f},
                {0.5f, 0.5f, 0.25f, 1.0f, 0.0f, 0.85f, 1.0f}, 48000.0},
        // Outside the range: the nearest end; a toggle is on above 0.
        Setting{"AboveTheRangeTheTop", {1.5f, 7.0f, 9.0f, 2.0f, 4096.0f, kInf, 3.0f},
                {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 44100.0},
        Setting{"BelowTheRangeTheBottom", {-0.5f, 0.6f, -3.0f, -1.0f, 100.0f, -kInf, -1.0f},
                {0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 44100.0},
        // NaN: the port's default.
        Setting{"NaNIsTheDefault", {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
                {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f}, 44100.0},
        Setting{"NaNListsAndTogglesTakeTheirDefaults", {0.3f, 0.9f, kNaN, kNaN, kNaN, 0.95f, kNaN},
                {0.3f, 0.9f, 0.0f, 0.0f, 0.0f, 0.95f, 0.0f}, 44100.0},
        // Sessions saved when the lists took normalised values keep them.
        Setting{"SavedSawAt512", {0.5f, 0.5f, 0.6f, 0.0f, 0.7f, 0.85f, 0.0f},
                {0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.85f, 0.0f}, 44100.0},
        Setting{"SavedTriAt1024", {0.5f, 0.5f, 0.25f, 1.0f, 1.0f, 0.85f, 0.0f},
                {0.5f, 0.5f, 0.25f, 1.0f, 1.0f, 0.85f, 0.0f}, 44100.0},
        Setting{"SavedSquareAt256", {0.5f, 0.5f, 0.99f, 0.0f, 0.49f, 0.85f, 0.0f},
                {0.5f, 0.5f, 0.75f, 0.0f, 0.0f, 0.85f, 0.0f}, 48000.0}),
    [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

TEST_F(Lv2Descriptor, InPlaceBuffersGiveWhatSeparateOnesGive) {
    const auto input = testSignal(20000);
    Lv2Instance separate(d_, 44100.0, 20000);
    separate.controls[kRegen] = 1.0f;
    separate.controls[kKeepFreqs] = 1.0f;
    const auto expected = separate.render(input, {333});

    Lv2Instance inPlace(d_, 44100.0, 20000);
    inPlace.controls[kRegen] = 1.0f;
    inPlace.controls[kKeepFreqs] = 1.0f;
    std::vector<float> buffer(input);
    std::vector<float> second(input.size());
    inPlace.connect(kOut1, buffer.data());
    inPlace.connect(kOut2, second.data());
    for (size_t pos = 0; pos < buffer.size(); pos += 333) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(333, buffer.size() - pos));
        inPlace.connect(kIn1, buffer.data() + pos);
        inPlace.connect(kOut1, buffer.data() + pos);
        inPlace.connect(kOut2, second.data() + pos);
        inPlace.run(n);
    }
    EXPECT_EQ(std::memcmp(buffer.data(), expected.data(), buffer.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(second.data(), expected.data(), second.size() * sizeof(float)), 0);
}

// in_2 is optional: a host may leave it unconnected (lv2proc passes NULL),
// and what it holds never matters.
TEST_F(Lv2Descriptor, TheSecondInputMayBeMissingAndIsIgnored) {
    const auto input = testSignal(12000);
    Lv2Instance a(d_, 44100.0, 12000);
    const auto expected = a.render(input, {512});

    Lv2Instance b(d_, 44100.0, 12000);
    b.connect(kIn2, nullptr);
    EXPECT_EQ(std::memcmp(b.render(input, {512}).data(), expected.data(), expected.size() * sizeof(float)), 0);

    Lv2Instance c(d_, 44100.0, 12000);
    std::fill(c.in2.begin(), c.in2.end(), 0.9f);
    EXPECT_EQ(std::memcmp(c.render(input, {512}).data(), expected.data(), expected.size() * sizeof(float)), 0);
}

// LV2 hosts start a plug-in over with activate (Ardour after its latency
// probe): afterwards it sounds as a new instance does.
TEST_F(Lv2Descriptor, ActivateAfterARunGivesTheNewInstancesOutput) {
    const auto input = testSignal(15000);
    Lv2Instance fresh(d_, 48000.0, 15000);
    fresh.controls[kKeepFreqs] = 1.0f;
    fresh.controls[kRegen] = 0.7f;
    const auto expected = fresh.render(input, {256});

    Lv2Instance used(d_, 48000.0, 15000);
    used.controls[kFftSize] = 1024.0f;
    used.render(testSignal(7777), {100});
    used.controls[kKeepFreqs] = 1.0f;
    used.controls[kRegen] = 0.7f;
    used.controls[kFftSize] = 256.0f;
    used.render(input, {999});
    d_->deactivate(used.handle());
    used.activate();
    const auto again = used.render(input, {256});
    EXPECT_EQ(std::memcmp(again.data(), expected.data(), expected.size() * sizeof(float)), 0);
}

TEST_F(Lv2Descriptor, InstanceCyclesLeaveDescriptorsAndHeapWhereTheyWere) {
    for (const LV2_Descriptor* d : module_.descriptors()) {
        const auto cycle = [&] {
            Lv2Instance p(d, 44100.0, 1024);
            ASSERT_NE(p.handle(), nullptr);
            p.run(1024);
        };
        cycle();  // first-use costs of the C library are not the instance's
        const int descriptors = testsupport::openDescriptors();
        const size_t heap = mallinfo2().uordblks;
        for (int i = 0; i < 300; ++i) cycle();
        const size_t after = mallinfo2().uordblks;
        EXPECT_EQ(testsupport::openDescriptors(), descriptors) << d->URI;
        // An engine is about 100 KiB: 300 instances leaked, or a second
        // engine each, would be far beyond this.
        EXPECT_LT(after > heap ? after - heap : 0, 64u * 1024u) << d->URI;
    }
}

// The stereo plug-in: each output is, to the bit, what the mono plug-in
// gives for that input alone, with the same port values, whatever the
// blocks and however the host shares buffers.
struct StereoSetting {
    const char* name;
    float ports[kNumRealParams];  // freq_nudge, regen, type, keep_freqs, fft_size, thresh, win_type
    double rate;
};

class Lv2Stereo : public testing::TestWithParam<StereoSetting> {};

TEST_P(Lv2Stereo, EachChannelIsTheMonoPluginOnThatChannel) {
    Lv2Module module;
    const LV2_Descriptor* mono = module.descriptorOf(trellisor::kMono.lv2Uri);
    const LV2_Descriptor* stereo = module.descriptorOf(trellisor::kStereo.lv2Uri);
    ASSERT_NE(mono, nullptr) << module.error();
    ASSERT_NE(stereo, nullptr) << module.error();
    const StereoSetting& s = GetParam();
    constexpr size_t kLength = 30000;
    const auto pair = signals::stereoPair(kLength, s.rate);

    std::vector<float> monoOf[2];
    for (int c = 0; c < 2; ++c) {
        Lv2Instance p(mono, s.rate, 5000);
        ASSERT_NE(p.handle(), nullptr);
        std::memcpy(p.controls, s.ports, sizeof p.controls);
        std::fill(p.in2.begin(), p.in2.end(), 0.25f);  // heard by no one
        monoOf[c] = p.render(c == 0 ? pair.left : pair.right, {512});
    }
    ASSERT_GT(signals::rms(monoOf[0], 2048), 0.005) << s.name << ": the setting must sound";

    // Separate buffers, then in place (each output over its input), then
    // crosswise (each output over the other input), in blocks of varied
    // lengths.
    for (int sharing = 0; sharing < 3; ++sharing) {
        Lv2Instance p(stereo, s.rate, 5000);
        ASSERT_NE(p.handle(), nullptr);
        std::memcpy(p.controls, s.ports, sizeof p.controls);
        float* out1 = sharing == 0 ? p.out1.data() : sharing == 1 ? p.in1.data() : p.in2.data();
        float* out2 = sharing == 0 ? p.out2.data() : sharing == 1 ? p.in2.data() : p.in1.data();
        p.connect(kOut1, out1);
        p.connect(kOut2, out2);
        std::vector<float> left(kLength), right(kLength);
        const uint32_t blocks[] = {1, 4096, 37, 0, 1500, 3000, 512};
        size_t pos = 0, b = 0;
        while (pos < kLength) {
            const size_t n = std::min<size_t>(blocks[b++ % std::size(blocks)], kLength - pos);
            std::copy_n(pair.left.begin() + static_cast<long>(pos), n, p.in1.begin());
            std::copy_n(pair.right.begin() + static_cast<long>(pos), n, p.in2.begin());
            p.run(static_cast<uint32_t>(n));
            std::copy_n(out1, n, left.begin() + static_cast<long>(pos));
            std::copy_n(out2, n, right.begin() + static_cast<long>(pos));
            pos += n;
        }
        EXPECT_EQ(std::memcmp(left.data(), monoOf[0].data(), kLength * sizeof(float)), 0)
            << s.name << ", sharing " << sharing << ": out_1";
        EXPECT_EQ(std::memcmp(right.data(), monoOf[1].data(), kLength * sizeof(float)), 0)
            << s.name << ", sharing " << sharing << ": out_2";
        EXPECT_EQ(p.latency, 1024.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Lv2Stereo,
    testing::Values(StereoSetting{"Defaults256", {0.5f, 0.25f, 0, 0.0f, 256, 0.85f, 0.0f}, 44100.0},
                    StereoSetting{"Fixed512SawWindowed", {0.5f, 0.6f, 2, 0.0f, 512, 0.95f, 1.0f}, 48000.0},
                    StereoSetting{"Tracking1024Tri", {0.5f, 1.0f, 1, 1.0f, 1024, 1.0f, 0.0f}, 44100.0},
                    StereoSetting{"Tracking256MixedNudged", {0.37f, 0.8f, 4, 1.0f, 256, 0.9f, 1.0f}, 44100.0},
                    StereoSetting{"OutOfRangeAndNaN", {kNaN, 7.0f, 2.5f, kNaN, 700.0f, kInf, -1.0f}, 44100.0}),
    [](const testing::TestParamInfo<StereoSetting>& info) { return std::string(info.param.name); });

// A host that leaves the stereo plug-in's in_2 unconnected (it is required,
// so none should) gets silence rebuilt on out_2, and out_1 as ever.
TEST(Lv2StereoPorts, AnUnconnectedRightInputIsSilence) {
    Lv2Module module;
    const LV2_Descriptor* mono = module.descriptorOf(trellisor::kMono.lv2Uri);
    const LV2_Descriptor* stereo = module.descriptorOf(trellisor::kStereo.lv2Uri);
    ASSERT_NE(stereo, nullptr) << module.error();
    const auto input = testSignal(12000);
    Lv2Instance a(mono, 44100.0, 12000);
    a.controls[kRegen] = 0.8f;
    const auto left = a.render(input, {512});
    Lv2Instance quiet(mono, 44100.0, 12000);
    quiet.controls[kRegen] = 0.8f;
    const auto silence = quiet.render(std::vector<float>(input.size(), 0.0f), {512});

    Lv2Instance b(stereo, 44100.0, 12000);
    b.controls[kRegen] = 0.8f;
    b.connect(kIn2, nullptr);
    std::vector<float> right;
    const auto out = b.render(input, {512}, &right);
    EXPECT_EQ(std::memcmp(out.data(), left.data(), left.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(right.data(), silence.data(), silence.size() * sizeof(float)), 0);
}

}  // namespace
