// Construction and the parameters of the spectral engine.
#include "EngineCore.h"

#include <cmath>
#include <cstring>

#include "EngineMath.h"

namespace {

constexpr float defaultOf(TrellisorParam index) { return trellisor::param(index).defaultValue; }

}  // namespace

EngineCore::EngineCore() {
    for (const trellisor::ParamInfo& p : trellisor::kParams) setParameter(p.index, p.defaultValue);

    for (int k = 0; k < 3; ++k) {
        frameSize[k] = trellisor::EngineTables::frameSizeOf(k);
        binCount[k] = frameSize[k] / 2;
        log2FrameSize[k] = trellisor::EngineTables::log2FrameSizeOf(k);
        complexLength[k] = 2 * frameSize[k];
    }

    // Everything derived from the rate is built for 44100 Hz, whatever rate
    // the host announces later.
    const float r = kConstructionRate;
    currentSampleRate = r;
    fixedIncScale = (1.0f / r) * 65536.0f;
    halfSampleRate = r * 0.5f;

    isa = trellisor::detectIsa();

    for (int k = 0; k < 3; ++k) binWidth[k] = halfSampleRate * (1.0f / static_cast<float>(binCount[k]));

    reset();
}

void EngineCore::reset() {
    lastKeepFreqs = 0.0f;
    for (float& m : magnitudes) m = 0.0f;
    trackIncScale = 65536.0f / kConstructionRate;

    for (int k = 0; k < 3; ++k) {
        lastNudgeHz[k] = 0.0f;
        nudgeHz[k] = 0.0f;
        for (int j = 0; j < kMaxBins; ++j) {
            measuredFreqs[k][j] = binFreqs[k][j];
            oscIncrement[k][j] = j < binCount[k] ? trellisor::phaseIncrementFor(trackIncScale * binFreqs[k][j]) : 0;
            oscPhase[k][j] = 0;
        }
    }

    pitchReady = 0;
    firstBlock = 1;
    sizeIndex = 0;
    blockFrameCount = 0;
    readPos = available = 0;
    inFill = 0;
    outFill = 0;

    // What the first parameter update gives from the defaults, as at
    // construction: the stored parameters take effect at the next frame.
    threshold = std::fmaf(static_cast<float>(std::exp(static_cast<double>(defaultOf(kThresh)))),
                          -0.18390322f, 0.5f);
    waveType = trellisor::pointIndexOf(trellisor::param(kType), defaultOf(kType));
    numOscillators = trellisor::truncClamp(defaultOf(kRegen) * static_cast<float>(binCount[0]), 0, binCount[0]);
    frameKeepFreqs = defaultOf(kKeepFreqs);

    // Work buffers start cleared so that nothing reads indeterminate values.
    std::memset(fftReal, 0, sizeof fftReal);
    std::memset(fftImag, 0, sizeof fftImag);
    std::memset(fftBuffer, 0, sizeof fftBuffer);
    std::memset(lastPhase, 0, sizeof lastPhase);
    std::memset(inBuffer, 0, sizeof inBuffer);
    std::memset(outBuffer, 0, sizeof outBuffer);
}

void EngineCore::setParameter(int32_t index, float value) {
    switch (index) {
        case kFreqNudge: fFreqNudge.store(value, std::memory_order_relaxed); break;
        case kRegen: fRegen.store(value, std::memory_order_relaxed); break;
        case kType: fType.store(value, std::memory_order_relaxed); break;
        case kKeepFreqs: fKeepFreqs.store(value, std::memory_order_relaxed); break;
        case kFftSize: fFftSize.store(value, std::memory_order_relaxed); break;
        case kThresh: fThresh.store(value, std::memory_order_relaxed); break;
        case kWinType: fWinType.store(value, std::memory_order_relaxed); break;
        default: break;
    }
}

float EngineCore::getParameter(int32_t index) const {
    switch (index) {
        case kFreqNudge: return fFreqNudge.load(std::memory_order_relaxed);
        case kRegen: return fRegen.load(std::memory_order_relaxed);
        case kType: return fType.load(std::memory_order_relaxed);
        case kKeepFreqs: return fKeepFreqs.load(std::memory_order_relaxed);
        case kFftSize: return fFftSize.load(std::memory_order_relaxed);
        case kThresh: return fThresh.load(std::memory_order_relaxed);
        case kWinType: return fWinType.load(std::memory_order_relaxed);
        default: return 0.0f;
    }
}

int EngineCore::storedWaveType() const {
    return trellisor::pointIndexOf(trellisor::param(kType), fType.load(std::memory_order_relaxed));
}

int EngineCore::sizeIndexFor(float fftSize) {
    return trellisor::pointIndexOf(trellisor::param(kFftSize), fftSize);
}
