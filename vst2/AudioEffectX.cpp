/*
 * Extends the base effect with the second interface generation in both directions. From host to
 * plug, dispatcher decodes each extended opcode from its index, value, ptr and opt slots and calls
 * a virtual whose default here is inert; it passes every other opcode on to
 * AudioEffect::dispatcher. From plug to host, one wrapper per host opcode packs its arguments into
 * the same slots of the audioMaster callback, together with &cEffect, and answers a fixed default
 * when the callback is null. The key and knob opcodes go to the editor member when one is set. The
 * sampleRate and blockSize members are shared by setBlockSizeAndSampleRate and the update queries.
 */
#include "AudioEffectX.h"

#include <cmath>

#include "AEffEditor.h"

namespace {

// Collapses a virtual's bool into the 1 or 0 that dispatcher hands back to the host.
inline intptr_t boolResult(bool b) { return b ? 1 : 0; }

// The key opcodes carry the modifier bits in opt; it is truncated toward
// zero, with NaN and values outside the int range taken as 0 so that no
// host value can make the conversion undefined.
uint8_t modifierFromOpt(float opt) {
    // The test is written negated so that NaN, for which both comparisons are false, also gives 0.
    // 2147483648.0f is 2^31, so every value that passes fits an int; 1e10f fails and gives 0.
    if (!(opt > -2147483648.0f && opt < 2147483648.0f)) return 0;
    // Truncates, then keeps the low byte: 3.7 gives 3, and -1.5 gives -1, whose low byte is 255.
    return static_cast<uint8_t>(static_cast<int>(opt) & 0xFF);
}

}  // namespace

// Passes the callback and the program and parameter counts to AudioEffect unchanged; no extended
// state is set here.
AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms,
                           int32_t numParams)
    : AudioEffect(audioMaster, numPrograms, numParams) {}

AudioEffectX::~AudioEffectX() = default;

// Each case reads only the slots its opcode uses. Counts and pointers go back raw, bool results go
// through boolResult, and handlers that return nothing answer a fixed 1.
intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
    switch (opcode) {
        case effProcessEvents: return processEvents(static_cast<VstEvents*>(ptr));
        case effCanBeAutomated: return boolResult(canParameterBeAutomated(index));
        case effString2Parameter:
            return boolResult(string2parameter(index, static_cast<char*>(ptr)));
        case effGetNumProgramCategories: return getNumCategories();
        case effGetProgramNameIndexed:
            // For this opcode value carries the category and index the program; without a buffer
            // the virtual is not called at all.
            if (!ptr) return 0;
            return boolResult(getProgramNameIndexed(static_cast<int32_t>(value), index,
                                                    static_cast<char*>(ptr)));
        case effCopyProgram: return boolResult(copyProgram(index));
        // Connection notices answer 1 whatever the handler does; any non-zero value counts as
        // connected.
        case effConnectInput: inputConnected(index, value != 0); return 1;
        case effConnectOutput: outputConnected(index, value != 0); return 1;
        case effGetInputProperties:
            return boolResult(getInputProperties(index, static_cast<VstPinProperties*>(ptr)));
        case effGetOutputProperties:
            return boolResult(getOutputProperties(index, static_cast<VstPinProperties*>(ptr)));
        case effGetPlugCategory: return getPlugCategory();
        case effGetCurrentPosition: return reportCurrentPosition();
        // The buffer pointer travels back in the integer result, so the default null buffer
        // reaches the host as 0.
        case effGetDestinationBuffer: return reinterpret_cast<intptr_t>(reportDestinationBuffer());
        case effOfflineNotify:
            // value becomes the file count and index != 0 becomes the start flag.
            return offlineNotify(static_cast<VstAudioFile*>(ptr), static_cast<int32_t>(value),
                                 index != 0);
        case effOfflinePrepare:
            return offlinePrepare(static_cast<VstOfflineTask*>(ptr), static_cast<int32_t>(value));
        case effOfflineRun:
            return offlineRun(static_cast<VstOfflineTask*>(ptr), static_cast<int32_t>(value));
        case effProcessVarIo: return boolResult(processVariableIo(static_cast<VstVariableIo*>(ptr)));
        case effSetSpeakerArrangement:
            // The input arrangement arrives as a pointer packed into value and the output one in
            // ptr; getSpeakerArrangement packs its request the same way.
            return boolResult(
                setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                      static_cast<VstSpeakerArrangement*>(ptr)));
        case effSetBlockSizeAndSampleRate:
            // Both values are stored in one call, and this case always answers 1.
            setBlockSizeAndSampleRate(static_cast<int32_t>(value), opt);
            return 1;
        case effSetBypass: return boolResult(setBypass(value != 0));
        // Text opcodes: without a buffer nothing is written and the answer is 0.
        case effGetEffectName:
            return ptr ? boolResult(getEffectName(static_cast<char*>(ptr))) : 0;
        case effGetErrorText:
            return ptr ? boolResult(getErrorText(static_cast<char*>(ptr))) : 0;
        case effGetVendorString:
            return ptr ? boolResult(getVendorString(static_cast<char*>(ptr))) : 0;
        case effGetProductString:
            return ptr ? boolResult(getProductString(static_cast<char*>(ptr))) : 0;
        case effGetVendorVersion: return getVendorVersion();
        // All four slots reach the plug's vendorSpecific raw, and its answer returns unconverted.
        case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
        // canDo's answer goes back raw rather than through boolResult, so a plug can answer values
        // other than 0 and 1.
        case effCanDo: return ptr ? canDo(static_cast<char*>(ptr)) : 0;
        case effGetTailSize: return getGetTailSize();
        case effIdle: return fxIdle();
        case effGetIcon: return reinterpret_cast<intptr_t>(getIcon());
        case effSetViewPosition:
            return boolResult(setViewPosition(index, static_cast<int32_t>(value)));
        case effGetParameterProperties:
            return boolResult(
                getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)));
        // The answer is inverted: a plug whose keysRequired returns true is answered 0, and the
        // default false gives 1.
        case effKeysRequired: return keysRequired() ? 0 : 1;
        case effGetVstVersion: return getVstVersion();
        case effEditKeyDown:
        case effEditKeyUp: {
            // Without an editor no key is claimed, so the host keeps it.
            if (!editor) return 0;
            // Lives only for the duration of this call.
            VstKeyCode key{};
            // index is the character and the low byte of value is the virtual key: a value of
            // 0x1234 gives virt 0x34.
            key.character = index;
            key.virt = static_cast<uint8_t>(value & 0xFF);
            key.modifier = modifierFromOpt(opt);
            const int32_t answer = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
            // The editor answers -1 for a key no view used. Hosts read any
            // non-zero answer as "used" and drop the key, so the host is told
            // 1 for a used key and 0 for one it should handle itself.
            return answer == -1 ? 0 : 1;
        }
        case effSetEditKnobMode:
            if (!editor) return 0;
            // value is narrowed to int, and the editor's answer is returned as it stands.
            return editor->setKnobMode(static_cast<int>(value));
        case effGetMidiProgramName:
            // The MIDI program queries return the virtual's count raw, so the -1 default of
            // getCurrentMidiProgram reaches the host as -1.
            return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
        case effGetCurrentMidiProgram:
            return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
        case effGetMidiProgramCategory:
            return getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr));
        case effHasMidiProgramsChanged: return boolResult(hasMidiProgramsChanged(index));
        case effGetMidiKeyName:
            return boolResult(getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)));
        case effBeginSetProgram: return boolResult(beginSetProgram());
        case effEndSetProgram: return boolResult(endSetProgram());
        // Opcodes not decoded here go to AudioEffect unchanged.
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// Host wrappers: each sends one opcode with the record's address, or answers
// its fixed default when there is no host callback.

AEffEditor* AudioEffectX::getEditor() { return editor; }

// filter rides in the value slot; with no host nothing is sent.
void AudioEffectX::wantEvents(int32_t filter) {
    if (audioMaster) audioMaster(&cEffect, audioMasterWantMidi, 0, filter, nullptr, 0.0f);
}

// The host's integer answer is read as a record address, so a host answer of 0 gives null just as
// a missing callback does.
VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
    if (!audioMaster) return nullptr;
    return reinterpret_cast<VstTimeInfo*>(
        audioMaster(&cEffect, audioMasterGetTime, 0, filter, nullptr, 0.0f));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
    if (!audioMaster) return false;
    // Only an answer of exactly 1 counts as delivered, unlike most wrappers here, which take any
    // non-zero answer as true.
    return audioMaster(&cEffect, audioMasterProcessEvents, 0, 0, events, 0.0f) == 1;
}

int32_t AudioEffectX::tempoAt(int32_t pos) {
    if (!audioMaster) return 0;
    // pos goes in the value slot, and the host's answer is narrowed to 32 bits.
    return static_cast<int32_t>(audioMaster(&cEffect, audioMasterTempoAt, 0, pos, nullptr, 0.0f));
}

// The default takes no events and answers 0 through dispatcher.
int32_t AudioEffectX::processEvents(VstEvents*) { return 0; }

int32_t AudioEffectX::getNumAutomatableParameters() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(
        audioMaster(&cEffect, audioMasterGetNumAutomatableParameters, 0, 0, nullptr, 0.0f));
}

int32_t AudioEffectX::getParameterQuantization() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(
        audioMaster(&cEffect, audioMasterGetParameterQuantization, 0, 0, nullptr, 0.0f));
}

// Default answers for the extended queries: every index is automatable, and the text, copy and
// channel requests report failure or 0.
bool AudioEffectX::canParameterBeAutomated(int32_t) { return true; }
bool AudioEffectX::string2parameter(int32_t, char*) { return false; }
float AudioEffectX::getChannelParameter(int32_t, int32_t) { return 0.0f; }
// Reported to the host as the category count for effGetNumProgramCategories.
int32_t AudioEffectX::getNumCategories() { return 1; }
bool AudioEffectX::getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
bool AudioEffectX::copyProgram(int32_t) { return false; }

bool AudioEffectX::ioChanged() {
    if (!audioMaster) return false;
    // Any non-zero host answer is taken as true; a missing callback gives false.
    return audioMaster(&cEffect, audioMasterIOChanged, 0, 0, nullptr, 0.0f) != 0;
}

bool AudioEffectX::needIdle() {
    if (!audioMaster) return false;
    return audioMaster(&cEffect, audioMasterNeedIdle, 0, 0, nullptr, 0.0f) != 0;
}

// width goes in the index slot and height in the value slot.
bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
    if (!audioMaster) return false;
    return audioMaster(&cEffect, audioMasterSizeWindow, width, height, nullptr, 0.0f) != 0;
}

// The host may answer by sending effSetSampleRate / effSetBlockSize while it
// handles the query, so the stored value is returned, not the answer.
float AudioEffectX::updateSampleRate() {
    if (audioMaster) audioMaster(&cEffect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f);
    return sampleRate;
}

// Same pattern as updateSampleRate: the query is sent only for its side effect, and the stored
// blockSize is returned.
int32_t AudioEffectX::updateBlockSize() {
    if (audioMaster) audioMaster(&cEffect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f);
    return blockSize;
}

int32_t AudioEffectX::getInputLatency() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(
        audioMaster(&cEffect, audioMasterGetInputLatency, 0, 0, nullptr, 0.0f));
}

int32_t AudioEffectX::getOutputLatency() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(
        audioMaster(&cEffect, audioMasterGetOutputLatency, 0, 0, nullptr, 0.0f));
}

// The host's answer is read as the address of another effect record; an answer of 0 gives null.
AEffect* AudioEffectX::getPreviousPlug(int32_t) {
    if (!audioMaster) return nullptr;
    return reinterpret_cast<AEffect*>(
        audioMaster(&cEffect, audioMasterGetPreviousPlug, 0, 0, nullptr, 0.0f));
}

AEffect* AudioEffectX::getNextPlug(int32_t) {
    if (!audioMaster) return nullptr;
    return reinterpret_cast<AEffect*>(
        audioMaster(&cEffect, audioMasterGetNextPlug, 0, 0, nullptr, 0.0f));
}

void AudioEffectX::inputConnected(int32_t, bool) {}
void AudioEffectX::outputConnected(int32_t, bool) {}
bool AudioEffectX::getInputProperties(int32_t, VstPinProperties*) { return false; }
bool AudioEffectX::getOutputProperties(int32_t, VstPinProperties*) { return false; }

int32_t AudioEffectX::getPlugCategory() {
    // Reads the bit that isSynth passes to setFlag: the answer is 2 when effFlagsIsSynth is set
    // and 0 otherwise.
    return (cEffect.flags & effFlagsIsSynth) ? 2 : 0;
}

int32_t AudioEffectX::willProcessReplacing() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(
        audioMaster(&cEffect, audioMasterWillReplaceOrAccumulate, 0, 0, nullptr, 0.0f));
}

int32_t AudioEffectX::getCurrentProcessLevel() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(
        audioMaster(&cEffect, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f));
}

int32_t AudioEffectX::getAutomationState() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(
        audioMaster(&cEffect, audioMasterGetAutomationState, 0, 0, nullptr, 0.0f));
}

// Both forward state to setFlag with their extension flag; nothing is sent to the host.
void AudioEffectX::wantAsyncOperation(bool state) { setFlag(effFlagsExtIsAsync, state); }
void AudioEffectX::hasExternalBuffer(bool state) { setFlag(effFlagsExtHasBuffer, state); }

// Offline defaults: no position and no destination buffer; dispatcher turns the null buffer into
// 0.
int32_t AudioEffectX::reportCurrentPosition() { return 0; }
float* AudioEffectX::reportDestinationBuffer() { return nullptr; }

bool AudioEffectX::offlineRead(VstOfflineTask* offline, VstOfflineOption option, bool readSource) {
    if (!audioMaster) return false;
    // readSource becomes 1 or 0 in the index slot, the option goes in value and the task in ptr.
    return audioMaster(&cEffect, audioMasterOfflineRead, readSource ? 1 : 0, option, offline,
                       0.0f) != 0;
}

bool AudioEffectX::offlineWrite(VstOfflineTask* offline, VstOfflineOption option) {
    if (!audioMaster) return false;
    return audioMaster(&cEffect, audioMasterOfflineWrite, 0, option, offline, 0.0f) != 0;
}

bool AudioEffectX::offlineStart(VstAudioFile* ptr, int32_t numAudioFiles,
                                int32_t numNewAudioFiles) {
    if (!audioMaster) return false;
    // The slots take the counts in the reverse of the parameter order: numNewAudioFiles goes in
    // index and numAudioFiles in value.
    return audioMaster(&cEffect, audioMasterOfflineStart, numNewAudioFiles, numAudioFiles, ptr,
                       0.0f) != 0;
}

int32_t AudioEffectX::offlineGetCurrentPass() {
    if (!audioMaster) return 0;
    // The host's answer is reduced to 1 or 0, so an answer of 3 gives 1.
    return audioMaster(&cEffect, audioMasterOfflineGetCurrentPass, 0, 0, nullptr, 0.0f) != 0 ? 1
                                                                                             : 0;
}

int32_t AudioEffectX::offlineGetCurrentMetaPass() {
    if (!audioMaster) return 0;
    return audioMaster(&cEffect, audioMasterOfflineGetCurrentMetaPass, 0, 0, nullptr, 0.0f) != 0
               ? 1
               : 0;
}

bool AudioEffectX::offlineNotify(VstAudioFile*, int32_t, bool) { return false; }
bool AudioEffectX::offlinePrepare(VstOfflineTask*, int32_t) { return false; }
bool AudioEffectX::offlineRun(VstOfflineTask*, int32_t) { return false; }
int32_t AudioEffectX::offlineGetNumPasses() { return 0; }
int32_t AudioEffectX::offlineGetNumMetaPasses() { return 0; }

void AudioEffectX::setOutputSamplerate(float samplerate) {
    if (audioMaster)
        audioMaster(&cEffect, audioMasterSetOutputSampleRate, 0, 0, nullptr, samplerate);
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                                         VstSpeakerArrangement* pluginOutput) {
    if (!audioMaster) return false;
    // The input pointer is packed into the value slot and the output pointer goes in ptr, matching
    // how dispatcher unpacks effSetSpeakerArrangement.
    return audioMaster(&cEffect, audioMasterGetSpeakerArrangement, 0,
                       reinterpret_cast<intptr_t>(pluginInput), pluginOutput, 0.0f) != 0;
}

bool AudioEffectX::getHostVendorString(char* text) {
    if (!audioMaster) return false;
    return audioMaster(&cEffect, audioMasterGetVendorString, 0, 0, text, 0.0f) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
    if (!audioMaster) return false;
    return audioMaster(&cEffect, audioMasterGetProductString, 0, 0, text, 0.0f) != 0;
}

int32_t AudioEffectX::getHostVendorVersion() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(
        audioMaster(&cEffect, audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f));
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t lArg1, intptr_t lArg2, void* ptrArg,
                                          float floatArg) {
    if (!audioMaster) return 0;
    // All four arguments pass through, and the host's answer comes back unconverted.
    return audioMaster(&cEffect, audioMasterVendorSpecific, lArg1, lArg2, ptrArg, floatArg);
}

int32_t AudioEffectX::canHostDo(char* text) {
    if (!audioMaster) return 0;
    // The host's answer is reduced to 1 or 0.
    return audioMaster(&cEffect, audioMasterCanDo, 0, 0, text, 0.0f) != 0 ? 1 : 0;
}

// isSynth sets or clears the flag that getPlugCategory reads; noTail does the same for
// effFlagsNoSoundInStop.
void AudioEffectX::isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
void AudioEffectX::noTail(bool state) { setFlag(effFlagsNoSoundInStop, state); }

int32_t AudioEffectX::getHostLanguage() {
    if (!audioMaster) return 0;
    return static_cast<int32_t>(audioMaster(&cEffect, audioMasterGetLanguage, 0, 0, nullptr, 0.0f));
}

void* AudioEffectX::openWindow(VstWindow* window) {
    if (!audioMaster) return nullptr;
    // The host's answer is returned as an opaque pointer, so an answer of 0 gives null.
    return reinterpret_cast<void*>(
        audioMaster(&cEffect, audioMasterOpenWindow, 0, 0, window, 0.0f));
}

bool AudioEffectX::closeWindow(VstWindow* window) {
    if (!audioMaster) return false;
    return audioMaster(&cEffect, audioMasterCloseWindow, 0, 0, window, 0.0f) != 0;
}

void* AudioEffectX::getDirectory() {
    if (!audioMaster) return nullptr;
    return reinterpret_cast<void*>(
        audioMaster(&cEffect, audioMasterGetDirectory, 0, 0, nullptr, 0.0f));
}

bool AudioEffectX::updateDisplay() {
    if (!audioMaster) return false;
    return audioMaster(&cEffect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f) != 0;
}

bool AudioEffectX::processVariableIo(VstVariableIo*) { return false; }
bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) {
    return false;
}

// Called for effSetBlockSizeAndSampleRate. updateSampleRate and updateBlockSize return these
// members, so an override that skips storing them leaves those answers unchanged.
void AudioEffectX::setBlockSizeAndSampleRate(int32_t newBlockSize, float newSampleRate) {
    blockSize = newBlockSize;
    sampleRate = newSampleRate;
}

// Default answers for the remaining plug queries: the text getters write nothing and report false,
// which dispatcher sends as 0.
bool AudioEffectX::setBypass(bool) { return false; }
bool AudioEffectX::getEffectName(char*) { return false; }
bool AudioEffectX::getErrorText(char*) { return false; }
bool AudioEffectX::getVendorString(char*) { return false; }
bool AudioEffectX::getProductString(char*) { return false; }
int32_t AudioEffectX::getVendorVersion() { return 0; }
intptr_t AudioEffectX::vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
int32_t AudioEffectX::canDo(char*) { return 0; }
void* AudioEffectX::getIcon() { return nullptr; }
bool AudioEffectX::setViewPosition(int32_t, int32_t) { return false; }
int32_t AudioEffectX::getGetTailSize() { return 0; }
int32_t AudioEffectX::fxIdle() { return 0; }
bool AudioEffectX::getParameterProperties(int32_t, VstParameterProperties*) { return false; }
// The default false reaches the host as 1 through the inverted effKeysRequired case.
bool AudioEffectX::keysRequired() { return false; }
// Returned raw for effGetVstVersion.
int32_t AudioEffectX::getVstVersion() { return 2200; }
int32_t AudioEffectX::getMidiProgramName(int32_t, MidiProgramName*) { return 0; }
// This default is -1 rather than 0, the only negative default in this file.
int32_t AudioEffectX::getCurrentMidiProgram(int32_t, MidiProgramName*) { return -1; }
int32_t AudioEffectX::getMidiProgramCategory(int32_t, MidiProgramCategory*) { return 0; }
bool AudioEffectX::hasMidiProgramsChanged(int32_t) { return false; }
bool AudioEffectX::getMidiKeyName(int32_t, MidiKeyName*) { return false; }
// Both program-change brackets report false by default, which dispatcher sends as 0.
bool AudioEffectX::beginSetProgram() { return false; }
bool AudioEffectX::endSetProgram() { return false; }

bool AudioEffectX::beginEdit(int32_t index) {
    if (!audioMaster) return false;
    // index names the parameter whose edit starts; endEdit sends the matching index when it ends.
    return audioMaster(&cEffect, audioMasterBeginEdit, index, 0, nullptr, 0.0f) != 0;
}

bool AudioEffectX::endEdit(int32_t index) {
    if (!audioMaster) return false;
    return audioMaster(&cEffect, audioMasterEndEdit, index, 0, nullptr, 0.0f) != 0;
}

// The three file wrappers send nothing for a null argument.
bool AudioEffectX::openFileSelector(VstFileSelect* ptr) {
    if (!audioMaster || !ptr) return false;
    return audioMaster(&cEffect, audioMasterOpenFileSelector, 0, 0, ptr, 0.0f) != 0;
}

bool AudioEffectX::closeFileSelector(VstFileSelect* ptr) {
    if (!audioMaster || !ptr) return false;
    return audioMaster(&cEffect, audioMasterCloseFileSelector, 0, 0, ptr, 0.0f) != 0;
}

bool AudioEffectX::getChunkFile(void* nativePath) {
    if (!audioMaster || !nativePath) return false;
    return audioMaster(&cEffect, audioMasterGetChunkFile, 0, 0, nativePath, 0.0f) != 0;
}
