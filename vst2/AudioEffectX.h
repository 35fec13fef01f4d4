// Extended effect interface: opcodes 25-68 with the defaults of the second
// interface generation, and wrappers for every extended host call.
#pragma once

#include "AudioEffect.h"

// Adds the extended opcodes to AudioEffect: dispatcher decodes them into calls of the plug-side
// virtuals below, whose defaults are inert, and the host wrappers pack their arguments into the
// audioMaster callback. A subclass overrides the plug-side virtuals it supports and calls the
// wrappers when it needs the host.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    ~AudioEffectX() override;

    // Overrides the base dispatcher; opcodes it does not decode fall through to
    // AudioEffect::dispatcher.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) override;

    // Returns the editor member as it stands, null when none is set.
    virtual AEffEditor* getEditor();
    // The default filter of 1 is sent to the host in the value slot.
    virtual void wantEvents(int32_t filter = 1);
    virtual VstTimeInfo* getTimeInfo(int32_t filter);
    virtual int32_t tempoAt(int32_t pos);
    // Called by dispatcher for effProcessEvents with the host's event list; the default takes none
    // and answers 0.
    virtual int32_t processEvents(VstEvents* events);
    virtual int32_t getNumAutomatableParameters();
    virtual int32_t getParameterQuantization();
    // The default is true, so every index counts as automatable.
    virtual bool canParameterBeAutomated(int32_t index);
    virtual bool string2parameter(int32_t index, char* text);
    virtual float getChannelParameter(int32_t channel, int32_t index);
    // The default is 1, sent for effGetNumProgramCategories.
    virtual int32_t getNumCategories();
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text);
    virtual bool copyProgram(int32_t destination);
    virtual bool ioChanged();
    virtual bool needIdle();
    virtual bool sizeWindow(int32_t width, int32_t height);
    // Each sends its host query, then returns the stored member, which the host may have updated
    // while it answered.
    virtual float updateSampleRate();
    virtual int32_t updateBlockSize();
    virtual int32_t getInputLatency();
    virtual int32_t getOutputLatency();
    virtual AEffect* getPreviousPlug(int32_t input);
    virtual AEffect* getNextPlug(int32_t output);
    // Told of connection changes; dispatcher answers 1 whatever they do.
    virtual void inputConnected(int32_t index, bool state);
    virtual void outputConnected(int32_t index, bool state);
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties);
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties);
    // Derived from the synth flag unless overridden.
    virtual int32_t getPlugCategory();
    virtual int32_t willProcessReplacing();
    virtual int32_t getCurrentProcessLevel();
    virtual int32_t getAutomationState();
    // Both default to true, so a call with no argument sets the flag.
    virtual void wantAsyncOperation(bool state = true);
    virtual void hasExternalBuffer(bool state = true);
    virtual int32_t reportCurrentPosition();
    virtual float* reportDestinationBuffer();
    // readSource defaults to true and is sent as 1 in the index slot.
    virtual bool offlineRead(VstOfflineTask* offline, VstOfflineOption option,
                             bool readSource = true);
    virtual bool offlineWrite(VstOfflineTask* offline, VstOfflineOption option);
    // numNewAudioFiles is sent in the index slot and numAudioFiles in the value slot.
    virtual bool offlineStart(VstAudioFile* ptr, int32_t numAudioFiles, int32_t numNewAudioFiles);
    virtual int32_t offlineGetCurrentPass();
    virtual int32_t offlineGetCurrentMetaPass();
    virtual bool offlineNotify(VstAudioFile* ptr, int32_t numAudioFiles, bool start);
    virtual bool offlinePrepare(VstOfflineTask* offline, int32_t count);
    virtual bool offlineRun(VstOfflineTask* offline, int32_t count);
    virtual int32_t offlineGetNumPasses();
    virtual int32_t offlineGetNumMetaPasses();
    virtual void setOutputSamplerate(float samplerate);
    virtual bool getSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                                       VstSpeakerArrangement* pluginOutput);
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    virtual int32_t getHostVendorVersion();
    // Passes all four arguments to the host and returns its answer unconverted.
    virtual intptr_t hostVendorSpecific(int32_t lArg1, intptr_t lArg2, void* ptrArg, float floatArg);
    virtual int32_t canHostDo(char* text);
    // Both default to true; each sets or clears one bit of the effect record's flags through
    // setFlag.
    virtual void isSynth(bool state = true);
    virtual void noTail(bool state = true);
    virtual int32_t getHostLanguage();
    virtual void* openWindow(VstWindow* window);
    virtual bool closeWindow(VstWindow* window);
    virtual void* getDirectory();
    virtual bool updateDisplay();
    virtual bool processVariableIo(VstVariableIo* varIo);
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                                       VstSpeakerArrangement* pluginOutput);
    // Stores both values; the dispatch case always answers 1.
    virtual void setBlockSizeAndSampleRate(int32_t newBlockSize, float newSampleRate);
    virtual bool setBypass(bool onOff);
    virtual bool getEffectName(char* name);
    virtual bool getErrorText(char* text);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual int32_t getVendorVersion();
    virtual intptr_t vendorSpecific(int32_t lArg1, intptr_t lArg2, void* ptrArg, float floatArg);
    virtual int32_t canDo(char* text);
    virtual void* getIcon();
    virtual bool setViewPosition(int32_t x, int32_t y);
    // Answered raw for effGetTailSize; the default is 0.
    virtual int32_t getGetTailSize();
    virtual int32_t fxIdle();
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* p);
    // dispatcher inverts this answer, so true reaches the host as 0.
    virtual bool keysRequired();
    // Returned raw for effGetVstVersion; the default is 2200.
    virtual int32_t getVstVersion();
    virtual int32_t getMidiProgramName(int32_t channel, MidiProgramName* midiProgramName);
    // The default is -1, and dispatcher passes it through unconverted.
    virtual int32_t getCurrentMidiProgram(int32_t channel, MidiProgramName* currentProgram);
    virtual int32_t getMidiProgramCategory(int32_t channel, MidiProgramCategory* category);
    virtual bool hasMidiProgramsChanged(int32_t channel);
    virtual bool getMidiKeyName(int32_t channel, MidiKeyName* keyName);
    virtual bool beginSetProgram();
    virtual bool endSetProgram();
    // Bracket a parameter change for the host; each sends index and reports any non-zero answer as
    // true.
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);
    virtual bool openFileSelector(VstFileSelect* ptr);

    // Not virtual, so subclasses cannot replace these. sendVstEventsToHost succeeds only on a host
    // answer of exactly 1, and the other two send nothing for a null argument.
    bool sendVstEventsToHost(VstEvents* events);
    bool closeFileSelector(VstFileSelect* ptr);
    bool getChunkFile(void* nativePath);
};
