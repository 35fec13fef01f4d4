// The engines of a plug-in (EngineChannels): the stereo variant's channels
// are each exactly the mono effect's output for that channel alone, for
// every frame size, both analyses, the window and the nudge, whatever the
// blocks, the buffers' sharing or a missing buffer; and the mono bank is the
// engine itself.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "EngineChannels.h"
#include "SignalHelpers.h"

namespace {

struct Setting {
    const char* name;
    float values[kNumRealParams];  // FreqNudge, Regen, Type, keepfreqs, FFT Size, Thresh, Win Type
    double rate;
};

const Setting kSettings[] = {
    {"Defaults256", {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f}, 44100.0},
    {"Fixed512SawWindowed", {0.5f, 0.6f, 0.5f, 0.0f, 0.5f, 0.95f, 1.0f}, 44100.0},
    {"Tracking1024Tri", {0.5f, 1.0f, 0.25f, 1.0f, 1.0f, 1.0f, 0.0f}, 44100.0},
    {"Tracking256SquareNudged48k", {0.37f, 0.8f, 0.75f, 1.0f, 0.0f, 0.9f, 1.0f}, 48000.0},
    {"Fixed1024MixedNudged", {0.9f, 0.7f, 1.0f, 0.0f, 1.0f, 0.9f, 0.0f}, 44100.0},
};

// Halfway through, the host changes the frame size, the wave and the
// analysis between two blocks, as automation does.
constexpr float kChangedValues[kNumRealParams] = {0.2f, 0.5f, 0.5f, 1.0f, 0.5f, 0.95f, 1.0f};

constexpr size_t kLength = 40000;

void setAll(EngineChannels& e, const float (&values)[kNumRealParams]) {
    for (int i = 0; i < kNumRealParams; ++i) e.setParameter(i, values[i]);
}

// One channel through the mono bank in blocks of 500: both outputs, which
// must be equal.
std::vector<float> monoRender(const Setting& s, const std::vector<float>& input) {
    EngineChannels mono(1);
    mono.setSampleRate(static_cast<float>(s.rate));
    setAll(mono, s.values);
    std::vector<float> out0(input.size()), out1(input.size());
    for (size_t pos = 0; pos < input.size(); pos += 500) {
        if (pos == kLength / 2) setAll(mono, kChangedValues);
        const int32_t n = static_cast<int32_t>(std::min<size_t>(500, input.size() - pos));
        mono.processReplacing(input.data() + pos, nullptr, out0.data() + pos, out1.data() + pos, n);
    }
    EXPECT_EQ(std::memcmp(out0.data(), out1.data(), out0.size() * sizeof(float)), 0)
        << s.name << ": the mono effect writes one signal to both outputs";
    return out0;
}

// How a host hands the stereo bank its buffers.
enum class Buffers {
    kSeparate,   // four buffers of their own
    kInPlace,    // each output over its own input
    kCrosswise,  // each output over the other side's input
};

struct Rendered {
    std::vector<float> left, right;
};

// The pair through the stereo bank in blocks of varied lengths, some longer
// than its part, changing the values at the same sample as monoRender.
Rendered stereoRender(const Setting& s, const signals::StereoPair& pair, Buffers buffers) {
    EngineChannels stereo(2);
    EXPECT_EQ(stereo.engines(), 2);
    stereo.setSampleRate(static_cast<float>(s.rate));
    setAll(stereo, s.values);
    const size_t blocks[] = {1, 4096, 37, 1500, 0, 3000, 512, 2048 + 7, 1023};
    std::vector<float> a(8192), b(8192), c(8192), d(8192);
    Rendered out{std::vector<float>(kLength), std::vector<float>(kLength)};
    size_t pos = 0, k = 0;
    bool changed = false;
    while (pos < kLength) {
        size_t n = std::min(blocks[k++ % std::size(blocks)], kLength - pos);
        if (!changed && pos + n > kLength / 2) {
            // Stop the block at the change, so both renders change at one sample.
            n = kLength / 2 - pos;
            if (n == 0) {
                setAll(stereo, kChangedValues);
                changed = true;
                continue;
            }
        }
        std::copy_n(pair.left.begin() + static_cast<long>(pos), n, a.begin());
        std::copy_n(pair.right.begin() + static_cast<long>(pos), n, b.begin());
        float *in0 = a.data(), *in1 = b.data(), *out0 = c.data(), *out1 = d.data();
        if (buffers == Buffers::kInPlace) out0 = a.data(), out1 = b.data();
        if (buffers == Buffers::kCrosswise) out0 = b.data(), out1 = a.data();
        stereo.processReplacing(in0, in1, out0, out1, static_cast<int32_t>(n));
        std::copy_n(out0, n, out.left.begin() + static_cast<long>(pos));
        std::copy_n(out1, n, out.right.begin() + static_cast<long>(pos));
        pos += n;
    }
    return out;
}

class StereoChannels : public testing::TestWithParam<Setting> {};

TEST_P(StereoChannels, EachChannelIsTheMonoEffectOnThatChannelToTheBit) {
    const Setting& s = GetParam();
    const auto pair = signals::stereoPair(kLength, s.rate);
    const auto left = monoRender(s, pair.left);
    const auto right = monoRender(s, pair.right);
    ASSERT_GT(signals::rms(left, 2048), 0.005) << s.name << ": the setting must sound";
    ASSERT_NE(std::memcmp(left.data(), right.data(), left.size() * sizeof(float)), 0)
        << "the fixture's channels must give different outputs";
    for (Buffers buffers : {Buffers::kSeparate, Buffers::kInPlace, Buffers::kCrosswise}) {
        const Rendered r = stereoRender(s, pair, buffers);
        EXPECT_EQ(std::memcmp(r.left.data(), left.data(), left.size() * sizeof(float)), 0)
            << s.name << ", buffers " << static_cast<int>(buffers) << ": the left channel";
        EXPECT_EQ(std::memcmp(r.right.data(), right.data(), right.size() * sizeof(float)), 0)
            << s.name << ", buffers " << static_cast<int>(buffers) << ": the right channel";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, StereoChannels, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// A missing buffer: a null input is silence on its side alone, a null
// output leaves its side unwritten and the other side as it would be.
TEST(StereoChannels, AMissingBufferConcernsItsOwnSideOnly) {
    const Setting& s = kSettings[1];
    const auto pair = signals::stereoPair(kLength);
    const auto left = monoRender(s, pair.left);
    const auto silence = monoRender(s, std::vector<float>(kLength, 0.0f));

    EngineChannels stereo(2);
    setAll(stereo, s.values);
    std::vector<float> out0(kLength), out1(kLength, 7.0f);
    for (size_t pos = 0; pos < kLength; pos += 500) {
        if (pos == kLength / 2) setAll(stereo, kChangedValues);
        const int32_t n = static_cast<int32_t>(std::min<size_t>(500, kLength - pos));
        stereo.processReplacing(pair.left.data() + pos, nullptr, out0.data() + pos, nullptr, n);
    }
    EXPECT_EQ(std::memcmp(out0.data(), left.data(), kLength * sizeof(float)), 0) << "the left, with no right buffers";
    EXPECT_EQ(out1, std::vector<float>(kLength, 7.0f)) << "nothing is written without an output";

    EngineChannels again(2);
    setAll(again, s.values);
    for (size_t pos = 0; pos < kLength; pos += 500) {
        if (pos == kLength / 2) setAll(again, kChangedValues);
        const int32_t n = static_cast<int32_t>(std::min<size_t>(500, kLength - pos));
        again.processReplacing(pair.left.data() + pos, nullptr, out0.data() + pos, out1.data() + pos, n);
    }
    EXPECT_EQ(std::memcmp(out1.data(), silence.data(), kLength * sizeof(float)), 0)
        << "a null right input is silence through the right engine";
}

// The mono bank is one engine: its output is the engine's, and it reads no
// second input.
TEST(MonoChannels, TheBankIsTheEngineAndHearsTheFirstInputOnly) {
    const auto pair = signals::stereoPair(kLength);
    EngineChannels mono(1);
    EXPECT_EQ(mono.engines(), 1);
    EXPECT_EQ(&mono.core(0), &mono.core(1)) << "one engine answers for both channels";
    auto core = std::make_unique<EngineCore>();
    std::vector<float> bank0(kLength), bank1(kLength), core0(kLength), core1(kLength);
    for (size_t pos = 0; pos < kLength; pos += 700) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(700, kLength - pos));
        mono.processReplacing(pair.left.data() + pos, pair.right.data() + pos, bank0.data() + pos, bank1.data() + pos,
                              n);
        core->processReplacing(pair.left.data() + pos, core0.data() + pos, core1.data() + pos, n);
    }
    EXPECT_EQ(std::memcmp(bank0.data(), core0.data(), kLength * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(bank1.data(), core1.data(), kLength * sizeof(float)), 0);
}

}  // namespace
