// Construction, parameters and the texts shown to the host.
#include "Trellisor.h"

#include <cmath>
#include <cstring>

#include "EngineMath.h"

namespace {

// Four characters packed into one 32-bit value, the first in the top byte; setUniqueID hands it to
// the host.
constexpr int32_t kUniqueId = ('K' << 24) | ('S' << 16) | ('V' << 8) | '0';
constexpr int32_t kNumPrograms = 1;
// setProgramName stores up to this many characters and then a terminator at index 23, so
// programName must hold 24 bytes.
constexpr int kProgramNameMax = 23;  // the interface's program-name buffer holds 24 bytes

// Texts per parameter index 0..6; each name is nine characters, each label eight.
constexpr const char* kParamNames[kNumRealParams] = {
    "FreqNudge", "  Regen  ", "  Type   ", "keepfreqs", "FFT Size ", " Thresh  ", "Win Type ",
};
constexpr const char* kParamLabels[kNumRealParams] = {
    "   dB   ", " percent", "  TYPE  ", "  on/off", " POINTS ", " Thresh ", "Win Type",
};
// The two inert indices have names of their own: hosts that store settings
// by parameter name (Audacity, MusE) would otherwise let an inert 0.0
// overwrite Regen, and Regen 0 is silence. Indices outside 0..8 keep the
// historical answer.
constexpr const char* kInertNames[kNumParams - kNumRealParams] = {"Unused 1 ", "Unused 2 "};
constexpr const char* kWaveNames[Trellisor::kNumWaves] = {"Sine", "Tri", "Saw", "Square", "Mixed"};
// Returned by getParameterName for any index outside 0 .. kNumParams - 1.
constexpr const char* kOutOfRangeName = "  Regen  ";

constexpr float kDefaultFreqNudge = 0.5f;
// With the 128 bins of the smallest frame this gives truncClamp(0.25 * 128, 0, 128) = 32 sounding
// oscillators (see numOscillators below).
constexpr float kDefaultRegen = 0.25f;
constexpr float kDefaultType = 0.0f;
constexpr float kDefaultKeepFreqs = 0.0f;
// sizeIndexFor(0) = truncClamp(0 + 0, 0, 2) = 0, the 256-sample frame.
constexpr float kDefaultFftSize = 0.0f;
// Gives threshold = fmaf(exp(0.85), -0.18390322, 0.5): exp(0.85) is about 2.3396, times -0.1839 is
// about -0.4303, so the threshold is about 0.070.
constexpr float kDefaultThresh = 0.85f;
constexpr float kDefaultWinType = 0.0f;  // output window off

}  // namespace

Trellisor::Trellisor(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
    fFreqNudge.store(kDefaultFreqNudge, std::memory_order_relaxed);
    fRegen.store(kDefaultRegen, std::memory_order_relaxed);
    fType.store(kDefaultType, std::memory_order_relaxed);
    fKeepFreqs.store(kDefaultKeepFreqs, std::memory_order_relaxed);
    fFftSize.store(kDefaultFftSize, std::memory_order_relaxed);
    fThresh.store(kDefaultThresh, std::memory_order_relaxed);
    fWinType.store(kDefaultWinType, std::memory_order_relaxed);
    lastKeepFreqs = 0.0f;

    setNumOutputs(2);
    setUniqueID(kUniqueId);
    setNumInputs(2);
    canProcessReplacing(true);

    std::strcpy(programName, "Default");
    // The same sizes as EngineTables: 256, 512 and 1024 samples, half as many bins, and twice as
    // many floats in an interleaved complex buffer.
    for (int k = 0; k < 3; ++k) {
        frameSize[k] = 256 << k;
        binCount[k] = frameSize[k] / 2;
        log2FrameSize[k] = 8 + k;
        complexLength[k] = 2 * frameSize[k];
    }

    // The rate the base class holds at construction. A uint16_t phase covers one wave period in
    // 65536 steps, so 65536 / rate is the step per hertz: at 44100 Hz about 1.486.
    const float r = sampleRate;
    fixedIncScale = (1.0f / r) * 65536.0f;
    halfSampleRate = r * 0.5f;

    setInitialDelay(kLatency);

    initWaveTables();
    initWindowTables();
    initTransformTables();
    // Chosen once here; every kernel call passes it, so every frame uses the same instruction set.
    isa = trellisor::detectIsa();

    for (float& m : magnitudes) m = 0.0f;
    trackIncScale = 65536.0f / r;

    // At 44100 Hz and k = 0, binWidth = 22050 / 128, about 172.27 Hz, and bin j sits at j times
    // that. Entries past binCount are zeroed, so every row is fully set.
    for (int k = 0; k < 3; ++k) {
        lastNudgeHz[k] = 0.0f;
        nudgeHz[k] = 0.0f;
        const float invBins = 1.0f / static_cast<float>(binCount[k]);
        binWidth[k] = halfSampleRate * invBins;
        for (int j = 0; j < kMaxBins; ++j) {
            if (j < binCount[k]) {
                const float f = (halfSampleRate * static_cast<float>(j)) * invBins;
                // Tracking frequencies start at the bin centres, so keepfreqs before its first
                // analysis plays the fixed-bin pitches.
                measuredFreqs[k][j] = binFreqs[k][j] = f;
                oscIncrement[k][j] = trellisor::phaseIncrementFor(trackIncScale * f);
            } else {
                measuredFreqs[k][j] = binFreqs[k][j] = 0.0f;
                oscIncrement[k][j] = 0;
            }
            oscPhase[k][j] = 0;
        }
    }

    // Zero makes smsPitchScale clear fftBuffer and lastPhase on its first tracking frame.
    pitchReady = 0;
    firstBlock = 1;
    sizeIndex = 0;
    blockHop = blockLength = blockFrameCount = 0;
    readPos = available = 0;
    inFill = 0;
    outFill = 0;

    // What the first parameter update gives from the defaults.
    threshold = std::fmaf(static_cast<float>(std::exp(static_cast<double>(kDefaultThresh))),
                          -0.18390322f, 0.5f);
    waveType = trellisor::truncClamp(kDefaultType * 4.0f, 0, kNumWaves - 1);
    numOscillators = trellisor::truncClamp(kDefaultRegen * static_cast<float>(binCount[0]), 0,
                                           binCount[0]);
    frameKeepFreqs = kDefaultKeepFreqs;

    // Work buffers start cleared so that nothing reads indeterminate values.
    std::memset(fftReal, 0, sizeof fftReal);
    std::memset(fftImag, 0, sizeof fftImag);
    std::memset(fftBuffer, 0, sizeof fftBuffer);
    std::memset(lastPhase, 0, sizeof lastPhase);
    std::memset(inBuffer, 0, sizeof inBuffer);
    std::memset(outBuffer, 0, sizeof outBuffer);

    std::memset(randStateBuf, 0, sizeof randStateBuf);
    // The state struct is zeroed before initstate_r seeds it with 1, using the whole buffer.
    std::memset(&randState, 0, sizeof randState);
    initstate_r(1, randStateBuf, sizeof randStateBuf, &randState);
}

Trellisor::~Trellisor() = default;

void Trellisor::setParameter(int32_t index, float value) {
    // The two inert indices and any out-of-range index fall through to default and leave every
    // parameter unchanged. Relaxed stores suffice because paramUpdate samples each value once per
    // frame.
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

float Trellisor::getParameter(int32_t index) {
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

// Stores at most 23 characters so that getProgramName never writes more
// than 24 bytes into the host's buffer.
void Trellisor::setProgramName(char* name) {
    if (name == nullptr) return;
    int n = 0;
    // A 30-character name keeps its first 23 characters, and the terminator goes at index 23.
    while (n < kProgramNameMax && name[n] != '\0') {
        programName[n] = name[n];
        ++n;
    }
    programName[n] = '\0';
}

void Trellisor::getProgramName(char* name) {
    if (name == nullptr) return;
    // setProgramName and the constructor always leave programName terminated within 24 bytes, so
    // at most 24 bytes are copied here.
    std::strcpy(name, programName);
}

void Trellisor::getParameterLabel(int32_t index, char* label) {
    // A null label or an index outside 0 .. kNumRealParams - 1 leaves the host's buffer untouched.
    if (label == nullptr || index < 0 || index >= kNumRealParams) return;
    std::strcpy(label, kParamLabels[index]);
}

// Index 2 names the wave type that the stored Type selects, so the text is
// true while no audio runs. Index 6 and the inert indices write nothing.
void Trellisor::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    switch (index) {
        case kFreqNudge:
        case kRegen:
        case kKeepFreqs:
        case kFftSize:
        case kThresh:
            // Shows the raw stored value, with no conversion to the unit its label names.
            float2string(getParameter(index), text);
            break;
        case kType: {
            const float type = fType.load(std::memory_order_relaxed);
            // Type 0.6 gives 0.6 * 4 = 2.4, index 2, "Saw"; 1.0 gives 4, "Mixed". The clamp keeps
            // any host value inside the five names.
            std::strcpy(text, kWaveNames[trellisor::truncClamp(type * 4.0f, 0, kNumWaves - 1)]);
            break;
        }
        default:
            break;
    }
}

void Trellisor::getParameterName(int32_t index, char* text) {
    if (text == nullptr) return;
    if (index >= 0 && index < kNumRealParams) {
        std::strcpy(text, kParamNames[index]);
    } else if (index >= kNumRealParams && index < kNumParams) {
        std::strcpy(text, kInertNames[index - kNumRealParams]);
    } else {
        std::strcpy(text, kOutOfRangeName);
    }
}

bool Trellisor::getVendorString(char* text) {
    if (text == nullptr) return false;
    std::strcpy(text, "Kestova Software, Halvoren");
    return true;
}

bool Trellisor::getProductString(char* text) {
    if (text == nullptr) return false;
    std::strcpy(text, "Trellisor VST");
    return true;
}

int32_t Trellisor::getVendorVersion() { return 104; }

int Trellisor::sizeIndexFor(float fftSize) {
    // Doubling maps 0 .. 1 onto 0 .. 2 before the truncation and clamp: 0.3 gives 0 (256 samples),
    // 0.7 gives 1 (512), 1.0 gives 2 (1024).
    return trellisor::truncClamp(fftSize + fftSize, 0, 2);
}
