// reset(): after any history of input and parameter changes, the core
// starts over as a new one would, bit for bit, in every mode, and keeps the
// parameters and the host's sample rate it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "CoreSupport.h"
#include "SignalHelpers.h"

namespace {

struct Mode {
    float keepFreqs;
    float fftSize;
    float winType;
    int wave;
    float rate;
};

void apply(EngineCore& core, const Mode& m) {
    core.setParameter(kKeepFreqs, m.keepFreqs);
    core.setParameter(kFftSize, m.fftSize);
    core.setParameter(kWinType, m.winType);
    core.setParameter(kType, static_cast<float>(m.wave) * 0.25f);
    // Every bin sounds, shifted off the bin centres.
    core.setParameter(kRegen, 1.0f);
    core.setParameter(kThresh, 1.0f);
    core.setParameter(kFreqNudge, 0.37f);
}

// A history that leaves every kind of state behind: both analyses, every
// size, the window, a shift, blocks that stop mid-frame, and last the mode
// about to be tested, so that what the core remembers of its last frame
// matches the parameters after the reset.
void dirty(EngineCore& core, const Mode& last) {
    const auto noise = signals::noise(9000, 7, 0.4f);
    const auto tone = signals::sine(9000, 1234.5, signals::kRate, 0.6f);
    const Mode history[] = {{1.0f, 1.0f, 1.0f, 2, 0.0f}, {0.0f, 0.5f, 0.0f, 4, 0.0f}, {1.0f, 0.0f, 0.0f, 1, 0.0f}};
    for (const Mode& h : history) {
        apply(core, h);
        core.setParameter(kFreqNudge, 0.9f);
        runBlocks(core, noise, {333, 1, 4097});
        runBlocks(core, tone, {77, 700});
    }
    apply(core, last);
    runBlocks(core, noise, {1001});  // ends with input waiting in the FIFO
}

class Reset : public testing::TestWithParam<Mode> {};

TEST_P(Reset, ThenASignalGivesWhatANewCoreGives) {
    const Mode& m = GetParam();
    std::vector<float> signal = signals::sine(12000, 440.0, signals::kRate, 0.5f);
    const auto noise = signals::noise(12000, 3, 0.2f);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] += noise[i];
    const std::vector<int32_t> blocks = {512, 100, 1500};

    auto used = makeCore();
    if (m.rate > 0.0f) used->setSampleRate(m.rate);
    dirty(*used, m);
    used->reset();
    std::vector<float> usedSecond;
    const auto usedOut = runBlocks(*used, signal, blocks, &usedSecond);

    auto fresh = makeCore();
    if (m.rate > 0.0f) fresh->setSampleRate(m.rate);
    apply(*fresh, m);
    std::vector<float> freshSecond;
    const auto freshOut = runBlocks(*fresh, signal, blocks, &freshSecond);

    ASSERT_EQ(usedOut.size(), freshOut.size());
    EXPECT_EQ(std::memcmp(usedOut.data(), freshOut.data(), usedOut.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(usedSecond.data(), freshSecond.data(), usedSecond.size() * sizeof(float)), 0);
    for (size_t i = 0; i < usedOut.size(); ++i) {
        if (std::memcmp(&usedOut[i], &freshOut[i], sizeof(float)) != 0) {
            ADD_FAILURE() << "first difference at sample " << i << ": " << usedOut[i] << " after reset, "
                          << freshOut[i] << " new";
            break;
        }
    }
    // The start-up delay comes again, and then the resynthesis sounds.
    EXPECT_EQ(signals::peak(std::vector<float>(usedOut.begin(), usedOut.begin() + EngineCore::kLatency)), 0.0);
    EXPECT_GT(signals::rms(usedOut, 2048), 0.01);
    for (int i = 0; i < kNumRealParams; ++i) EXPECT_EQ(used->getParameter(i), fresh->getParameter(i)) << i;
}

std::vector<Mode> everyMode() {
    std::vector<Mode> modes;
    for (float keep : {0.0f, 1.0f})
        for (float size : {0.0f, 0.5f, 1.0f})
            for (float win : {0.0f, 1.0f})
                for (int wave = 0; wave < EngineCore::kNumWaves; ++wave) modes.push_back({keep, size, win, wave, 0.0f});
    // The host's rate is kept: the tracking mode reads it every frame.
    for (float keep : {0.0f, 1.0f}) modes.push_back({keep, 0.5f, 1.0f, 0, 48000.0f});
    return modes;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Reset, testing::ValuesIn(everyMode()),
                         [](const testing::TestParamInfo<Mode>& info) {
                             const Mode& m = info.param;
                             return std::string(m.keepFreqs != 0.0f ? "Tracking" : "FixedBin") + "_N" +
                                    std::to_string(256 << EngineCore::sizeIndexFor(m.fftSize)) +
                                    (m.winType != 0.0f ? "_Window" : "") + "_Wave" + std::to_string(m.wave) +
                                    (m.rate > 0.0f ? "_" + std::to_string(static_cast<int>(m.rate)) + "Hz" : "");
                         });

}  // namespace
