// Construction, parameters and the texts shown to the host.
#include "Trellisor.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "TrellisorVersion.h"

namespace {

constexpr int32_t kNumPrograms = 1;
constexpr int kProgramNameMax = 23;  // the interface's program-name buffer holds 24 bytes

// The two inert indices have names of their own: hosts that store settings
// by parameter name (Audacity, MusE) would otherwise let an inert 0.0
// overwrite Regen, and Regen 0 is silence. Indices outside 0..8 keep the
// historical answer.
constexpr const char* kInertNames[kNumParams - kNumRealParams] = {"Unused 1 ", "Unused 2 "};
constexpr const char* kOutOfRangeName = "  Regen  ";

// A text of the parameter table with its NUL, into the host's buffer.
void copyText(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

}  // namespace

Trellisor::Trellisor(audioMasterCallback audioMaster, const trellisor::Variant& variant)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams), variant_(variant), engines(variant.engines) {
    setNumOutputs(2);
    setUniqueID(variant_.vst2UniqueId);
    setNumInputs(2);
    canProcessReplacing(true);
    std::strcpy(programName, "Default");
    setInitialDelay(kLatency);

    std::memset(randStateBuf, 0, sizeof randStateBuf);
    std::memset(&randState, 0, sizeof randState);
    initstate_r(1, randStateBuf, sizeof randStateBuf, &randState);
}

Trellisor::~Trellisor() = default;

void Trellisor::setParameter(int32_t index, float value) { engines.setParameter(index, value); }

float Trellisor::getParameter(int32_t index) { return engines.getParameter(index); }

// The engines read the current rate only in the tracking mode; the base
// keeps what the host announced. A null input buffer is silence for its
// channel (the mono effect hears the first input only).
void Trellisor::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    engines.setSampleRate(sampleRate);
    if (outputs == nullptr) {
        // No output to write: nothing is processed, but the first block still
        // starts the delay line.
        engines.processReplacing(nullptr, nullptr, nullptr, nullptr, 0);
        return;
    }
    engines.processReplacing(inputs != nullptr ? inputs[0] : nullptr, inputs != nullptr ? inputs[1] : nullptr,
                             outputs[0], outputs[1], sampleFrames);
}

float Trellisor::nextNoise() {
    int32_t r = 0;
    random_r(&randState, &r);
    return static_cast<float>(2.0 * (static_cast<double>(r) * 4.656612875245797e-10) - 1.0);
}

// The accumulating entry adds independent noise in -1..1 to both outputs,
// sample by sample, the first channel's value drawn first, and reads no
// input. It is not the effect: the record sets effFlagsCanReplacing and
// processReplacing does the resynthesis, which is what every host checked
// calls. It is kept as this entry has always been, so that a host that still
// calls it gets what it always got.
void Trellisor::process(float** /*inputs*/, float** outputs, int32_t sampleFrames) {
    if (outputs == nullptr) return;
    float* out0 = outputs[0];
    float* out1 = outputs[1];
    for (int32_t i = 0; i < sampleFrames; ++i) {
        const float a = nextNoise();
        const float b = nextNoise();
        if (out0 != nullptr) out0[i] += a;
        if (out1 != nullptr) out1[i] += b;
    }
}

// Stores at most 23 characters so that getProgramName never writes more
// than 24 bytes into the host's buffer.
void Trellisor::setProgramName(char* name) {
    if (name == nullptr) return;
    int n = 0;
    while (n < kProgramNameMax && name[n] != '\0') {
        programName[n] = name[n];
        ++n;
    }
    programName[n] = '\0';
}

void Trellisor::getProgramName(char* name) {
    if (name == nullptr) return;
    std::strcpy(name, programName);
}

void Trellisor::getParameterLabel(int32_t index, char* label) {
    if (label == nullptr || index < 0 || index >= kNumRealParams) return;
    copyText(label, trellisor::kParams[index].vst2Label);
}

// Index 2 names the wave type that the stored Type selects, so the text is
// true while no audio runs. Index 6 (Win Type) writes nothing: the effect
// has never given it a text, and hosts show their own rendering of the
// value; the inert indices 7 and 8 write nothing either.
void Trellisor::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    switch (index) {
        case kFreqNudge:
        case kRegen:
        case kKeepFreqs:
        case kFftSize:
        case kThresh:
            float2string(getParameter(index), text);
            break;
        case kType:
            copyText(text, trellisor::waveName(core().storedWaveType()));
            break;
        default:
            break;
    }
}

void Trellisor::getParameterName(int32_t index, char* text) {
    if (text == nullptr) return;
    if (index >= 0 && index < kNumRealParams) {
        copyText(text, trellisor::kParams[index].vst2Name);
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

// The mono effect answers no effect name, as it never has.
bool Trellisor::getEffectName(char* name) {
    if (name == nullptr || variant_.vst2EffectName.empty()) return false;
    copyText(name, variant_.vst2EffectName);
    return true;
}

bool Trellisor::getProductString(char* text) {
    if (text == nullptr) return false;
    copyText(text, variant_.vst2Product);
    return true;
}

int32_t Trellisor::getVendorVersion() { return trellisor::kVendorVersion; }
