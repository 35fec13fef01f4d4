/*
 * Implements the effect base. The constructor fills the host record and points its function slots
 * at the extern "C" trampolines. Each trampoline recovers the effect from the record's object and
 * calls the matching virtual method, catching every exception. dispatcher decodes opcodes 0-24
 * into virtual calls and forwards editor opcodes to the editor when one is set. The host queries
 * fall back to fixed answers without a callback. The formatters write at most 8 characters and a
 * NUL into the host's text buffers.
 */
#include "AudioEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "AEffEditor.h"


namespace {

// Exactly 8 characters, so together with its NUL it fills the 9 bytes the formatters may write.
constexpr const char kHugeText[] = " Huge!  ";

// Copies an 8-character text and its NUL into the caller's buffer.
void writeText(char* text, const char* source) {
    // The copy length comes from the source, NUL included; the caller's buffer must hold
    // strlen(source) + 1 bytes.
    std::memcpy(text, source, std::strlen(source) + 1);
}

// Converts a float result to the dispatcher's integer without undefined
// behaviour: truncation toward zero, NaN as 0, out-of-range values clamped.
intptr_t truncateToInt32(double value) {
    // A plain float-to-int cast of NaN or of an out-of-range value is undefined, hence these
    // checks. For example, 0.5 * 32767 = 16383.5 truncates to 16383.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<intptr_t>(static_cast<int32_t>(value));
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : sampleRate(44100.0f),
      editor(nullptr),
      audioMaster(audioMaster),
      numPrograms(numPrograms),
      numParams(numParams),
      curProgram(0),
      blockSize(1024) {
    // Zeroing the whole record first leaves the reserved fields, the quality fields, initialDelay,
    // processDoubleReplacing and future at 0 for the host.
    std::memset(static_cast<void*>(&cEffect), 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = processClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    // The trampolines cast object back to AudioEffect, so it must point at this instance for the
    // record's whole life.
    cEffect.object = this;
    cEffect.user = nullptr;
    cEffect.uniqueID = kDefaultUniqueId;
    cEffect.version = 1;
    cEffect.processReplacing = processClassReplacing;
}

AudioEffect::~AudioEffect() {
    // The effect owns its editor; a subclass that installed one through setEditor gets it deleted
    // here.
    delete editor;
    editor = nullptr;
}

void AudioEffect::setParameter(int32_t, float) {}

float AudioEffect::getParameter(int32_t) { return 0.0f; }

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    // The value is applied to the effect first and then reported to the host, in the callback's
    // float argument.
    if (audioMaster) audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::processReplacing(float**, float**, int32_t) {}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose: close(); return 0;
        case effSetProgram:
            // A value equal to or above numPrograms is ignored and the current program stays; the
            // opcode answers 0 either way.
            if (value < static_cast<intptr_t>(numPrograms)) setProgram(static_cast<int32_t>(value));
            return 0;
        case effGetProgram: return getProgram();
        // Text opcodes: a host that passes no buffer gets 0 and nothing is
        // read or written.
        case effSetProgramName:
            if (ptr) setProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetProgramName:
            if (ptr) getProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetParamLabel:
            if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamDisplay:
            if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamName:
            if (ptr) getParameterName(index, static_cast<char*>(ptr));
            return 0;
        // Scales the meter so that 1.0 answers 32767 and 0.25 answers 8191.
        case effGetVu: return truncateToInt32(static_cast<double>(getVu()) * 32767.0);
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(static_cast<int32_t>(value)); return 0;
        case effMainsChanged:
            // 0 suspends; any other value resumes.
            if (value == 0) suspend();
            else resume();
            return 0;
        case effEditGetRect:
            // ptr holds the address of an ERect pointer that the editor fills; without an editor
            // or a buffer the host gets 0.
            if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr));
            return 0;
        case effEditOpen:
            if (editor) return editor->open(ptr);
            return 0;
        case effEditClose:
            if (editor) editor->close();
            return 0;
        case effEditDraw:
            if (editor) editor->draw(static_cast<ERect*>(ptr));
            return 0;
        case effEditMouse:
            // The mouse position arrives split: x in index and y in value.
            if (editor) return editor->mouse(index, static_cast<int32_t>(value));
            return 0;
        case effEditKey:
            if (editor) return editor->key(static_cast<int32_t>(value));
            return 0;
        case effEditIdle:
            if (editor) editor->idle();
            return 0;
        case effEditTop:
            if (editor) editor->top();
            return 0;
        case effEditSleep:
            if (editor) editor->sleep();
            return 0;
        case effIdentify: return kEffectIdentify;
        // A nonzero index marks a request for a single preset rather than a whole bank.
        case effGetChunk: return getChunk(static_cast<void**>(ptr), index != 0);
        case effSetChunk:
            return setChunk(ptr, static_cast<int32_t>(value), index != 0);
        // Every opcode above 24 lands here and answers 0 unless a subclass's dispatcher handles it
        // first.
        default: return 0;
    }
}

void AudioEffect::open() {}
void AudioEffect::close() {}

int32_t AudioEffect::getProgram() { return curProgram; }
void AudioEffect::setProgram(int32_t program) { curProgram = program; }
// Writes only a NUL: the host's buffer holds an empty name afterwards.
void AudioEffect::setProgramName(char* name) { *name = 0; }
void AudioEffect::getProgramName(char* name) { *name = 0; }

void AudioEffect::getParameterLabel(int32_t, char* label) { *label = 0; }
void AudioEffect::getParameterDisplay(int32_t, char* text) { *text = 0; }
void AudioEffect::getParameterName(int32_t, char* text) { *text = 0; }

float AudioEffect::getVu() { return 0.0f; }
int32_t AudioEffect::getChunk(void**, bool) { return 0; }
int32_t AudioEffect::setChunk(void*, int32_t, bool) { return 0; }

void AudioEffect::setSampleRate(float rate) { sampleRate = rate; }
void AudioEffect::setBlockSize(int32_t size) { blockSize = size; }
void AudioEffect::suspend() {}
void AudioEffect::resume() {}

void AudioEffect::setUniqueID(int32_t id) { cEffect.uniqueID = id; }
void AudioEffect::setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
void AudioEffect::setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }

void AudioEffect::setFlag(int32_t bit, bool state) {
    if (state) cEffect.flags |= bit;
    else cEffect.flags &= ~bit;
}

void AudioEffect::hasVu(bool state) { setFlag(effFlagsHasVu, state); }
void AudioEffect::hasClip(bool state) { setFlag(effFlagsHasClip, state); }
void AudioEffect::canMono(bool state) { setFlag(effFlagsCanMono, state); }
void AudioEffect::canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
void AudioEffect::programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }

void AudioEffect::setRealtimeQualities(int32_t qualities) { cEffect.realQualities = qualities; }
void AudioEffect::setOfflineQualities(int32_t qualities) { cEffect.offQualities = qualities; }
void AudioEffect::setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }

float AudioEffect::getSampleRate() { return sampleRate; }
int32_t AudioEffect::getBlockSize() { return blockSize; }

int32_t AudioEffect::getMasterVersion() {
    if (!audioMaster) return 1;
    const intptr_t answer = audioMaster(&cEffect, audioMasterVersion, 0, 0, nullptr, 0.0f);
    // A host answering 0 is reported as version 1, the same answer as without a callback.
    return answer == 0 ? 1 : static_cast<int32_t>(answer);
}

int32_t AudioEffect::getCurrentUniqueId() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(audioMaster(&cEffect, audioMasterCurrentId, 0, 0, nullptr, 0.0f));
}

void AudioEffect::masterIdle() {
    if (audioMaster) audioMaster(&cEffect, audioMasterIdle, 0, 0, nullptr, 0.0f);
}

bool AudioEffect::isInputConnected(int32_t input) {
    if (!audioMaster) return true;
    // A host answer of 0 counts as connected. Outputs pass 1 in value to tell them from inputs
    // with the same index.
    return audioMaster(&cEffect, audioMasterPinConnected, input, 0, nullptr, 0.0f) == 0;
}

bool AudioEffect::isOutputConnected(int32_t output) {
    if (!audioMaster) return true;
    return audioMaster(&cEffect, audioMasterPinConnected, output, 1, nullptr, 0.0f) == 0;
}

void AudioEffect::dB2string(float value, char* text) {
    // The negated test also catches NaN besides zero and negative values, none of which has a
    // logarithm; all get the fixed text.
    if (!(value > 0.0f)) {
        writeText(text, "   -\xB0   ");
        return;
    }
    // For example, 0.5 gives 20 * log10(0.5) = -6.0206, shown as "-6.02059".
    float2string(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text);
}

void AudioEffect::Hz2string(float samples, char* text) {
    if (samples == 0.0f) {
        // Zero samples would divide by zero, so 0 is shown instead, as "0.000000".
        float2string(0.0f, text);
        return;
    }
    // For example, 100 samples at 44100 Hz shows "441.0000".
    float2string(getSampleRate() / samples, text);
}

void AudioEffect::ms2string(float samples, char* text) {
    // For example, 441 samples at 44100 Hz make 10 ms, shown as "10.00000".
    float2string(static_cast<float>(static_cast<double>(samples) * 1000.0 /
                                    static_cast<double>(getSampleRate())),
                 text);
}

// Writes at most 8 characters and the NUL. Values up to 7 integer digits (6
// after a minus sign) show the integer part, a point and as many truncated
// fraction digits as fill 8 characters. An integer part of 8 digits (7 after
// a minus sign) does not leave room for the point: such values show all their
// integer digits without a point, e.g. "12345678" and "-1234567". Values
// beyond the limits, and NaN, show " Huge!  ".
void AudioEffect::float2string(float value, char* text) {
    double magnitude = static_cast<double>(value);
    const bool negative = magnitude < 0.0;
    int used = 0;
    double limit = 99999999.0;
    if (negative) {
        magnitude = -magnitude;
        used = 1;
        limit = 9999999.0;
    }
    // Written as a negated <= so that NaN, which fails every comparison, also shows the huge text.
    if (!(magnitude <= limit)) {
        writeText(text, kHugeText);
        return;
    }

    const double whole = std::floor(magnitude);
    auto integer = static_cast<int64_t>(whole);

    char digits[16];
    int numDigits = 0;
    // Digits are produced least significant first into a scratch array and copied in reverse. A
    // do-while emits "0" for a zero integer part.
    do {
        digits[numDigits++] = static_cast<char>('0' + integer % 10);
        integer /= 10;
    } while (integer > 0);

    char* out = text;
    if (negative) *out++ = '-';
    for (int i = numDigits - 1; i >= 0; --i) *out++ = digits[i];
    used += numDigits;
    // Eight characters used leave no room for the point. For example, 12345678 is written as
    // "12345678".
    if (used >= 8) {
        *out = 0;
        return;
    }
    *out++ = '.';
    ++used;

    // k is whatever remains of 8 after the sign, digits and point. For 3.5, "3." uses 2, so k = 6
    // and the result is "3.500000". Seven integer digits leave k = 0 and end with the point.
    const int k = 8 - used;
    if (k > 0) {
        double scale = 1.0;
        for (int i = 0; i < k; ++i) scale *= 10.0;
        auto fraction = static_cast<int64_t>((magnitude - whole) * scale);
        const auto maxFraction = static_cast<int64_t>(scale) - 1;
        // Rounding in the multiplication can reach scale itself; the clamp keeps the fraction to k
        // digits.
        if (fraction > maxFraction) fraction = maxFraction;
        // Filling from the right keeps leading zeros. A fraction of 2059 with k = 5 is written
        // "02059".
        for (int i = k - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out += k;
    }
    *out = 0;
}

void AudioEffect::long2string(int32_t value, char* text) {
    // Only the upper bound is checked; the cut below bounds the written length for negative
    // values.
    if (value > 99999999) {
        writeText(text, kHugeText);
        return;
    }
    char formatted[16];
    // %7d right-aligns to at least 7 characters; 42 becomes "     42".
    std::snprintf(formatted, sizeof formatted, "%7d", static_cast<int>(value));
    // Cutting at index 8 keeps at most 8 characters before writeText copies the result.
    formatted[8] = 0;
    writeText(text, formatted);
}

// Record functions. A throw must never unwind into the host: every exception
// that escapes the effect is caught here and the neutral answer returned.
extern "C" {

intptr_t dispatchEffectClass(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt) {
    // A null record or an unset object gets the neutral answer without any call.
    if (!e || !e->object) return 0;
    auto* effect = static_cast<AudioEffect*>(e->object);
    try {
        // effClose is dispatched first and the effect is then deleted. The record is a member of
        // the effect, so the host must not use it after this returns 1.
        if (opcode == effClose) {
            effect->dispatcher(opcode, index, value, ptr, opt);
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void processClass(AEffect* e, float** inputs, float** outputs, int32_t sampleFrames) {
    if (!e || !e->object) return;
    try {
        static_cast<AudioEffect*>(e->object)->process(inputs, outputs, sampleFrames);
    } catch (...) {
    }
}

void setParameterClass(AEffect* e, int32_t index, float value) {
    if (!e || !e->object) return;
    try {
        static_cast<AudioEffect*>(e->object)->setParameter(index, value);
    } catch (...) {
    }
}

float getParameterClass(AEffect* e, int32_t index) {
    if (!e || !e->object) return 0.0f;
    try {
        return static_cast<AudioEffect*>(e->object)->getParameter(index);
    } catch (...) {
        return 0.0f;
    }
}

void processClassReplacing(AEffect* e, float** inputs, float** outputs, int32_t sampleFrames) {
    if (!e || !e->object) return;
    try {
        static_cast<AudioEffect*>(e->object)->processReplacing(inputs, outputs, sampleFrames);
    } catch (...) {
    }
}

}  // extern "C"
