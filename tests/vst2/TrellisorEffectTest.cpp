// The VST 2 effect over the engine core: identity, the nine parameters and
// their texts, program names, and the audio entries as a host calls them
// (channel pointers, the ignored second input, the noise-adding entry).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "Trellisor.h"

namespace {

std::unique_ptr<Trellisor> makeEffect() { return std::make_unique<Trellisor>(&FakeHost::callback, trellisor::kMono); }

std::vector<float> cosine(size_t length, double amplitude, double cyclesPer256) {
    std::vector<float> x(length);
    for (size_t i = 0; i < length; ++i)
        x[i] = static_cast<float>(amplitude * std::cos(2.0 * M_PI * cyclesPer256 * static_cast<double>(i) / 256.0));
    return x;
}

constexpr char kCanary = '\x5A';
constexpr size_t kBufSize = 64;

using TextBuffer = std::array<char, kBufSize>;

TextBuffer canaryBuffer() {
    TextBuffer b;
    b.fill(kCanary);
    return b;
}

// The buffer holds exactly `expected` with its NUL and the canary after it.
void expectText(const TextBuffer& b, const char* expected) {
    const size_t n = std::strlen(expected);
    EXPECT_EQ(std::string(b.data(), n), std::string(expected));
    EXPECT_EQ(b[n], '\0');
    for (size_t i = n + 1; i < b.size(); ++i) {
        ASSERT_EQ(b[i], kCanary) << "byte " << i << " written beyond the NUL";
    }
}

void expectUntouched(const TextBuffer& b) {
    for (size_t i = 0; i < b.size(); ++i) ASSERT_EQ(b[i], kCanary) << "byte " << i;
}

enum class TextKind { Name, Label, Display };

struct TextCase {
    TextKind kind;
    int32_t index;
    const char* expected;  // nullptr: the buffer stays untouched
};

class ParameterTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ParameterTextTest, WritesExactBytesAndNothingBeyond) {
    auto fx = makeEffect();
    const TextCase& c = GetParam();
    TextBuffer b = canaryBuffer();
    switch (c.kind) {
        case TextKind::Name: fx->getParameterName(c.index, b.data()); break;
        case TextKind::Label: fx->getParameterLabel(c.index, b.data()); break;
        case TextKind::Display: fx->getParameterDisplay(c.index, b.data()); break;
    }
    if (c.expected == nullptr) {
        expectUntouched(b);
    } else {
        expectText(b, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParameterTextTest,
    ::testing::Values(
        TextCase{TextKind::Name, 0, "FreqNudge"}, TextCase{TextKind::Name, 1, "  Regen  "},
        TextCase{TextKind::Name, 2, "  Type   "}, TextCase{TextKind::Name, 3, "keepfreqs"},
        TextCase{TextKind::Name, 4, "FFT Size "}, TextCase{TextKind::Name, 5, " Thresh  "},
        TextCase{TextKind::Name, 6, "Win Type "}, TextCase{TextKind::Name, 7, "Unused 1 "},
        TextCase{TextKind::Name, 8, "Unused 2 "}, TextCase{TextKind::Name, -1, "  Regen  "},
        TextCase{TextKind::Name, 1000, "  Regen  "},
        TextCase{TextKind::Label, 0, "   dB   "}, TextCase{TextKind::Label, 1, " percent"},
        TextCase{TextKind::Label, 2, "  TYPE  "}, TextCase{TextKind::Label, 3, "  on/off"},
        TextCase{TextKind::Label, 4, " POINTS "}, TextCase{TextKind::Label, 5, " Thresh "},
        TextCase{TextKind::Label, 6, "Win Type"}, TextCase{TextKind::Label, 7, nullptr},
        TextCase{TextKind::Label, 8, nullptr}, TextCase{TextKind::Label, -1, nullptr},
        // Displays of the defaults through the base's float2string.
        TextCase{TextKind::Display, 0, "0.500000"}, TextCase{TextKind::Display, 1, "0.250000"},
        TextCase{TextKind::Display, 2, "Sine"}, TextCase{TextKind::Display, 3, "0.000000"},
        TextCase{TextKind::Display, 4, "0.000000"}, TextCase{TextKind::Display, 5, "0.850000"},
        TextCase{TextKind::Display, 6, nullptr}, TextCase{TextKind::Display, 7, nullptr},
        TextCase{TextKind::Display, 8, nullptr}, TextCase{TextKind::Display, -3, nullptr}));

TEST(ParameterTable, NameAndLabelLengths) {
    auto fx = makeEffect();
    for (int32_t i = 0; i < kNumRealParams; ++i) {
        TextBuffer n = canaryBuffer(), l = canaryBuffer();
        fx->getParameterName(i, n.data());
        fx->getParameterLabel(i, l.data());
        EXPECT_EQ(std::strlen(n.data()), 9u) << i;
        EXPECT_EQ(std::strlen(l.data()), 8u) << i;
    }
}

TEST(ParameterTable, DefaultsAndInertIndices) {
    auto fx = makeEffect();
    const float expected[] = {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(fx->getParameter(i), expected[i]) << i;
    fx->setParameter(7, 0.3f);
    fx->setParameter(8, 0.9f);
    fx->setParameter(-1, 0.9f);
    EXPECT_EQ(fx->getParameter(7), 0.0f);
    EXPECT_EQ(fx->getParameter(8), 0.0f);
    EXPECT_EQ(fx->getParameter(-1), 0.0f);
    for (int32_t i = 0; i < kNumRealParams; ++i) EXPECT_EQ(fx->getParameter(i), expected[i]) << i;
}

TEST(ParameterTable, StoresHostValuesUnchanged) {
    auto fx = makeEffect();
    const float values[] = {-1.0f, 2.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(), 0.123456f};
    for (int32_t i = 0; i < kNumRealParams; ++i) {
        for (float v : values) {
            fx->setParameter(i, v);
            EXPECT_EQ(fx->getParameter(i), v) << i;
        }
        fx->setParameter(i, std::nanf(""));
        EXPECT_TRUE(std::isnan(fx->getParameter(i))) << i;
    }
}

// The Type display names the waveform the stored value selects (truncated
// toward zero, clamped to the five names) at once, with no frame run; a
// frame run afterwards changes nothing.
TEST(ParameterTable, TypeDisplayNamesTheStoredType) {
    auto fx = makeEffect();
    const struct { float type; const char* name; } cases[] = {
        {1.0f, "Mixed"}, {0.75f, "Square"}, {0.5f, "Saw"}, {0.25f, "Tri"}, {0.0f, "Sine"},
        {0.99f, "Square"}, {0.2499f, "Sine"}, {0.74f, "Saw"}, {2.0f, "Mixed"}, {-0.5f, "Sine"},
        {std::numeric_limits<float>::infinity(), "Mixed"}, {-std::numeric_limits<float>::infinity(), "Sine"},
        {std::nanf(""), "Sine"}, {1e30f, "Mixed"},
    };
    std::vector<float> in(256, 0.0f), out0(256), out1(256);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    for (const auto& c : cases) {
        fx->setParameter(kType, c.type);
        TextBuffer before = canaryBuffer();
        fx->getParameterDisplay(kType, before.data());
        expectText(before, c.name);
        fx->processReplacing(ins, outs, 256);
        TextBuffer after = canaryBuffer();
        fx->getParameterDisplay(kType, after.data());
        expectText(after, c.name);
    }
}

TEST(Identity, VendorProductVersion) {
    auto fx = makeEffect();
    TextBuffer v = canaryBuffer(), p = canaryBuffer();
    EXPECT_TRUE(fx->getVendorString(v.data()));
    expectText(v, "Kestova Software, Halvoren");
    EXPECT_TRUE(fx->getProductString(p.data()));
    expectText(p, "Trellisor VST");
    EXPECT_EQ(fx->getVendorVersion(), 120);
}

TEST(Identity, RecordSettingsFromTheConstructor) {
    auto fx = makeEffect();
    const AEffect* r = fx->getAeffect();
    EXPECT_EQ(r->numPrograms, 1);
    EXPECT_EQ(r->numParams, 9);
    EXPECT_EQ(r->numInputs, 2);
    EXPECT_EQ(r->numOutputs, 2);
    EXPECT_EQ(r->uniqueID, 0x4B535630);  // 'KSV0', most significant byte first
    EXPECT_EQ(r->initialDelay, 1024);
    EXPECT_NE(r->flags & effFlagsCanReplacing, 0);
}

struct ProgramNameCase {
    const char* stored;
    const char* expected;
};

class ProgramNameTest : public ::testing::TestWithParam<ProgramNameCase> {};

TEST_P(ProgramNameTest, RoundTripCutTo23Characters) {
    auto fx = makeEffect();
    std::string name = GetParam().stored;
    fx->setProgramName(name.data());
    TextBuffer b = canaryBuffer();
    fx->getProgramName(b.data());
    expectText(b, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProgramNameTest,
    ::testing::Values(ProgramNameCase{"Bright", "Bright"}, ProgramNameCase{"", ""},
                      ProgramNameCase{"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw"},
                      ProgramNameCase{"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvw"},
                      ProgramNameCase{"a name that is far longer than any host buffer of 24 or 32 bytes",
                                      "a name that is far long"}));

TEST(ProgramName, DefaultName) {
    auto fx = makeEffect();
    TextBuffer b = canaryBuffer();
    fx->getProgramName(b.data());
    expectText(b, "Default");
}

TEST(AudioEntries, SecondInputIsIgnored) {
    auto fx = makeEffect();
    const std::vector<float> loud = cosine(8192, 0.9, 10);
    std::vector<float> zeros(8192, 0.0f), o0(8192, 5.0f), o1(8192, 5.0f);
    for (int b = 0; b < 16; ++b) {
        float* ins[2] = {zeros.data() + 512 * b, const_cast<float*>(loud.data()) + 512 * b};
        float* outs[2] = {o0.data() + 512 * b, o1.data() + 512 * b};
        fx->processReplacing(ins, outs, 512);
    }
    for (int t = 0; t < 8192; ++t) {
        ASSERT_EQ(o0[t], 0.0f) << t;
        ASSERT_EQ(o1[t], 0.0f) << t;
    }
}

// A host that hands no input channel gets the response to silence; a
// missing output channel is skipped and the other still receives the
// stream; null channel arrays are survived.
TEST(AudioEntries, MissingChannelPointers) {
    auto withZeros = makeEffect();
    auto withNull = makeEffect();
    std::vector<float> zeros(1000, 0.0f), expected(3000, 7.0f), out(3000, 7.0f), scratch(1000);
    for (int b = 0; b < 3; ++b) {
        float* zeroIns[2] = {zeros.data(), zeros.data()};
        float* zeroOuts[2] = {expected.data() + 1000 * b, scratch.data()};
        withZeros->processReplacing(zeroIns, zeroOuts, 1000);
        float* ins[2] = {nullptr, nullptr};
        float* outs[2] = {nullptr, out.data() + 1000 * b};
        withNull->processReplacing(ins, outs, 1000);
    }
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0);
    EXPECT_EQ(withNull->core().inFill, withZeros->core().inFill);
    const int inFill = withNull->core().inFill;
    withNull->processReplacing(nullptr, nullptr, 500);
    EXPECT_EQ(withNull->core().inFill, inFill) << "with no outputs nothing is processed";
    withNull->process(nullptr, nullptr, 500);
}

TEST(AccumulatingEntry, AddsIndependentNoiseAndReadsNoInput) {
    auto fx = makeEffect();
    const int n = 4000;
    std::vector<float> o0(n, 0.0f), o1(n, 10.0f);
    float* outs[2] = {o0.data(), o1.data()};
    fx->process(nullptr, outs, n);

    // The platform generator with its default seed, drawn alternately.
    std::srand(1);
    double sum0 = 0.0, sum1 = 0.0, cross = 0.0;
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(2.0 * (std::rand() * 4.656612875245797e-10) - 1.0);
        const float b = static_cast<float>(2.0 * (std::rand() * 4.656612875245797e-10) - 1.0);
        ASSERT_EQ(o0[i], a) << i;
        ASSERT_EQ(o1[i], 10.0f + b) << i;
        ASSERT_GE(o0[i], -1.0f);
        ASSERT_LE(o0[i], 1.0f);
        sum0 += a;
        sum1 += b;
        cross += static_cast<double>(a) * b;
    }
    EXPECT_NEAR(sum0 / n, 0.0, 0.05);
    EXPECT_NEAR(sum1 / n, 0.0, 0.05);
    EXPECT_NEAR(cross / n, 0.0, 0.03) << "channels are correlated";

    // Inputs are never touched, whatever they hold.
    auto other = makeEffect();
    std::vector<float> garbage(n, NAN), p0(n, 0.0f), p1(n, 0.0f);
    float* ins[2] = {garbage.data(), garbage.data()};
    float* outs2[2] = {p0.data(), p1.data()};
    other->process(ins, outs2, n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(p0[i], o0[i]) << i;
}

// The effect hands the host's current sample rate to the core, which reads
// it in the tracking mode only.
TEST(AudioEntries, TheHostsSampleRateReachesTheCore) {
    auto fx = makeEffect();
    fx->setSampleRate(48000.0f);
    std::vector<float> in(256, 0.0f), o0(256), o1(256);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {o0.data(), o1.data()};
    fx->processReplacing(ins, outs, 256);
    EXPECT_EQ(fx->core().currentSampleRate, 48000.0f);
    EXPECT_EQ(fx->core().fixedIncScale, (1.0f / 44100.0f) * 65536.0f) << "the fixed-bin tables stay at 44100 Hz";
}

}  // namespace
