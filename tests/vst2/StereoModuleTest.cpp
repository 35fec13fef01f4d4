// The two VST 2 modules as a host meets them (dlopen, VSTPluginMain, the
// record): TrellisorStereo.so is a plug-in of its own (ID, names) with the
// mono effect's parameters, texts, channels, latency and editor; each of its
// output channels is, to the bit, the mono effect's output for that input
// channel alone.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "AEffect.h"
#include "FakeHost.h"
#include "SignalHelpers.h"
#include "TrellisorParams.h"
#include "TrellisorVariants.h"
#include "OpenDescriptors.h"

namespace {

// A loaded module and one effect of it, opened and resumed at `rate`.
class LoadedEffect {
public:
    LoadedEffect(const char* path, float rate = 44100.0f) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            error_ = dlerror();
            return;
        }
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(handle_, "VSTPluginMain"));
        if (entry == nullptr) {
            error_ = std::string("no VSTPluginMain in ") + path;
            return;
        }
        effect_ = entry(FakeHost::callback);
        if (effect_ == nullptr) {
            error_ = std::string("VSTPluginMain of ") + path + " gave no effect";
            return;
        }
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effSetBlockSize, 0, 4096);
        dispatch(effMainsChanged, 0, 1);
    }
    ~LoadedEffect() {
        if (effect_ != nullptr) {
            dispatch(effMainsChanged, 0, 0);
            dispatch(effClose);
        }
        if (handle_ != nullptr) dlclose(handle_);
    }
    LoadedEffect(const LoadedEffect&) = delete;
    LoadedEffect& operator=(const LoadedEffect&) = delete;

    AEffect* effect() const { return effect_; }
    const std::string& error() const { return error_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    // A text opcode's answer and its buffer, the buffer first filled with
    // 0x55 so that bytes written past the NUL show too.
    std::pair<intptr_t, std::string> text(int32_t opcode, int32_t index = 0) {
        char buffer[256];
        std::memset(buffer, 0x55, sizeof buffer);
        const intptr_t answer = dispatch(opcode, index, 0, buffer);
        return {answer, std::string(buffer, sizeof buffer)};
    }

private:
    void* handle_;
    AEffect* effect_ = nullptr;
    std::string error_;
};

class StereoModule : public testing::Test {
protected:
    void SetUp() override {
        FakeHost::reset();
        ASSERT_NE(mono_.effect(), nullptr) << mono_.error();
        ASSERT_NE(stereo_.effect(), nullptr) << stereo_.error();
    }
    LoadedEffect mono_{TRELLISOR_MONO_MODULE};
    LoadedEffect stereo_{TRELLISOR_STEREO_MODULE};
};

std::string untilNul(const std::string& buffer) { return buffer.substr(0, buffer.find('\0')); }

TEST_F(StereoModule, IsAPluginOfItsOwnWithTheMonoEffectsRecordAndTexts) {
    // The build names the files as the variant table does (installs,
    // the renderer's search and the README follow the table).
    const auto fileName = [](std::string path) { return path.substr(path.rfind('/') + 1); };
    EXPECT_EQ(fileName(TRELLISOR_MONO_MODULE), trellisor::kMono.vst2File);
    EXPECT_EQ(fileName(TRELLISOR_STEREO_MODULE), trellisor::kStereo.vst2File);

    AEffect* m = mono_.effect();
    AEffect* s = stereo_.effect();
    EXPECT_EQ(m->uniqueID, fourCharCode('K', 'S', 'V', '0'));
    EXPECT_EQ(s->uniqueID, fourCharCode('K', 'S', 'V', '1'));
    EXPECT_EQ(mono_.text(effGetEffectName).first, 0) << "the mono effect answers no name, as it never has";
    const auto [named, name] = stereo_.text(effGetEffectName);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(untilNul(name), "Trellisor Stereo");
    EXPECT_EQ(untilNul(mono_.text(effGetProductString).second), "Trellisor VST");
    EXPECT_EQ(untilNul(stereo_.text(effGetProductString).second), "Trellisor Stereo VST");
    EXPECT_EQ(mono_.text(effGetVendorString), stereo_.text(effGetVendorString));
    EXPECT_EQ(mono_.dispatch(effGetVendorVersion), stereo_.dispatch(effGetVendorVersion));
    EXPECT_EQ(mono_.dispatch(effGetVstVersion), stereo_.dispatch(effGetVstVersion));

    // The record's fields a host reads, other than the identity.
    EXPECT_EQ(s->numPrograms, m->numPrograms);
    EXPECT_EQ(s->numParams, m->numParams);
    EXPECT_EQ(s->numInputs, 2);
    EXPECT_EQ(s->numOutputs, 2);
    EXPECT_EQ(s->flags, m->flags);
    EXPECT_EQ(s->initialDelay, 1024);
    EXPECT_EQ(s->version, m->version);
    EXPECT_EQ(mono_.text(effGetProgramName), stereo_.text(effGetProgramName));

    // Every parameter's texts, byte for byte, at values across the range.
    for (float value : {0.0f, 0.22f, 0.5f, 0.74f, 1.0f}) {
        for (int32_t i = -1; i <= m->numParams; ++i) {
            m->setParameter(m, i, value);
            s->setParameter(s, i, value);
            EXPECT_EQ(m->getParameter(m, i), s->getParameter(s, i)) << i;
            for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
                EXPECT_EQ(mono_.text(opcode, i), stereo_.text(opcode, i)) << "opcode " << opcode << ", index " << i
                                                                          << ", value " << value;
        }
    }

    // The same editor, of the same size.
    ERect* monoRect = nullptr;
    ERect* stereoRect = nullptr;
    mono_.dispatch(effEditGetRect, 0, 0, &monoRect);
    stereo_.dispatch(effEditGetRect, 0, 0, &stereoRect);
    ASSERT_NE(monoRect, nullptr);
    ASSERT_NE(stereoRect, nullptr);
    EXPECT_EQ(std::memcmp(monoRect, stereoRect, sizeof(ERect)), 0);
}

// Instances of either module made, run and closed one after another leave
// the heap and the descriptors where they were: the stereo effect's second
// engine and its part buffer go with it. (Under the sanitizers the heap
// figure is theirs; their leak check stands in.)
TEST_F(StereoModule, InstanceCyclesLeaveDescriptorsAndHeapWhereTheyWere) {
    for (const char* path : {TRELLISOR_MONO_MODULE, TRELLISOR_STEREO_MODULE}) {
        void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto* entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr) << path;
        std::vector<float> in0(512, 0.25f), in1(512, -0.25f), out0(512), out1(512);
        const auto cycle = [&] {
            AEffect* e = entry(FakeHost::callback);
            ASSERT_NE(e, nullptr);
            e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
            e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
            float* ins[2] = {in0.data(), in1.data()};
            float* outs[2] = {out0.data(), out1.data()};
            e->processReplacing(e, ins, outs, 512);
            e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        };
        cycle();  // first-use costs of the C library are not the instance's
        const int descriptors = testsupport::openDescriptors();
        const size_t heap = mallinfo2().uordblks;
        for (int i = 0; i < 300; ++i) cycle();
        const size_t after = mallinfo2().uordblks;
        EXPECT_EQ(testsupport::openDescriptors(), descriptors) << path;
        // An engine is about 100 KiB: 300 leaked engines would be far beyond this.
        EXPECT_LT(after > heap ? after - heap : 0, 64u * 1024u) << path;
        dlclose(module);
    }
}

struct Setting {
    const char* name;
    float values[kNumRealParams];  // FreqNudge, Regen, Type, keepfreqs, FFT Size, Thresh, Win Type
    float rate;
};

class StereoModuleSound : public testing::TestWithParam<Setting> {};

// Renders `left` and `right` through an effect in blocks of `block` and
// returns both outputs. inPlace: the outputs are the inputs' buffers. A null
// right input when `right` is null.
std::pair<std::vector<float>, std::vector<float>> render(AEffect* e, const std::vector<float>& left,
                                                         const std::vector<float>* right, int32_t block,
                                                         bool inPlace) {
    const size_t n = left.size();
    std::vector<float> out0(n), out1(n), a(static_cast<size_t>(block)), b(static_cast<size_t>(block)),
        c(static_cast<size_t>(block)), d(static_cast<size_t>(block));
    for (size_t pos = 0; pos < n; pos += static_cast<size_t>(block)) {
        const int32_t len = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), n - pos));
        std::copy_n(left.begin() + static_cast<long>(pos), len, a.begin());
        if (right != nullptr) std::copy_n(right->begin() + static_cast<long>(pos), len, b.begin());
        float* ins[2] = {a.data(), right != nullptr ? b.data() : nullptr};
        float* outs[2] = {inPlace ? a.data() : c.data(), inPlace ? b.data() : d.data()};
        e->processReplacing(e, ins, outs, len);
        std::copy_n(outs[0], len, out0.begin() + static_cast<long>(pos));
        std::copy_n(outs[1], len, out1.begin() + static_cast<long>(pos));
    }
    return {out0, out1};
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_P(StereoModuleSound, EachChannelIsTheMonoEffectOnThatChannel) {
    const Setting& p = GetParam();
    FakeHost::reset();
    constexpr size_t kLength = 36000;
    const auto pair = signals::stereoPair(kLength, p.rate);
    const std::vector<float> silence(kLength, 0.0f);

    // The mono effect on each channel alone (and on silence), blocks of 512.
    std::vector<float> monoOf[3];
    const std::vector<float>* inputs[3] = {&pair.left, &pair.right, &silence};
    for (int c = 0; c < 3; ++c) {
        LoadedEffect mono(TRELLISOR_MONO_MODULE, p.rate);
        ASSERT_NE(mono.effect(), nullptr) << mono.error();
        for (int i = 0; i < kNumRealParams; ++i) mono.effect()->setParameter(mono.effect(), i, p.values[i]);
        const auto [first, second] = render(mono.effect(), *inputs[c], &pair.right, 512, false);
        ASSERT_TRUE(sameBits(first, second)) << "the mono effect writes one signal to both outputs";
        monoOf[c] = first;
    }
    ASSERT_GT(signals::rms(monoOf[0], 2048), 0.005) << p.name << ": the setting must sound";
    ASSERT_FALSE(sameBits(monoOf[0], monoOf[1]));

    struct Way {
        const char* what;
        int32_t block;
        bool inPlace;
        bool rightMissing;
    };
    for (const Way& way : {Way{"separate buffers, blocks of 4096", 4096, false, false},
                           Way{"in place, blocks of 37", 37, true, false},
                           Way{"a null right input, blocks of 1500", 1500, false, true}}) {
        LoadedEffect stereo(TRELLISOR_STEREO_MODULE, p.rate);
        ASSERT_NE(stereo.effect(), nullptr) << stereo.error();
        for (int i = 0; i < kNumRealParams; ++i) stereo.effect()->setParameter(stereo.effect(), i, p.values[i]);
        const auto [left, right] =
            render(stereo.effect(), pair.left, way.rightMissing ? nullptr : &pair.right, way.block, way.inPlace);
        EXPECT_TRUE(sameBits(left, monoOf[0])) << p.name << ", " << way.what << ": the left channel";
        EXPECT_TRUE(sameBits(right, monoOf[way.rightMissing ? 2 : 1])) << p.name << ", " << way.what
                                                                        << ": the right channel";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StereoModuleSound,
    testing::Values(Setting{"Defaults256", {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f}, 44100.0f},
                    Setting{"Fixed512SawWindowed", {0.5f, 0.6f, 0.5f, 0.0f, 0.5f, 0.95f, 1.0f}, 44100.0f},
                    Setting{"Tracking1024Tri48k", {0.5f, 1.0f, 0.25f, 1.0f, 1.0f, 1.0f, 0.0f}, 48000.0f},
                    Setting{"Tracking256SquareNudged", {0.37f, 0.8f, 0.75f, 1.0f, 0.0f, 0.9f, 1.0f}, 44100.0f}),
    [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
