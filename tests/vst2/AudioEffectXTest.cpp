// The extended dispatcher: defaults of opcodes 25-68, bool reductions and
// where each opcode puts its arguments.
#include <gtest/gtest.h>

#include "Probes.h"

namespace {

// Passes the record as its own first argument, as a host does; arguments left out default to zero,
// null or 0.0.
intptr_t dispatch(AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0.0f) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Each opcode is sent with index 1, value 1, a non-empty text buffer and opt 44100, so the table
// checks what a bare ProbeEffect answers when its arguments are not zero.
TEST(AudioEffectXTest, DefaultAnswersOfTheExtendedOpcodes) {
    struct Case {
        int32_t opcode;
        intptr_t expected;
    };
    // Most defaults are 0, but some are not: effGetVstVersion answers 2200 and
    // effGetCurrentMidiProgram answers -1. Opcodes 69, 70 and 1 << 20 lie past the named ones and
    // must answer 0.
    const Case cases[] = {
        {effProcessEvents, 0}, {effCanBeAutomated, 1}, {effString2Parameter, 0},
        {effGetNumProgramCategories, 1}, {effGetProgramNameIndexed, 0}, {effCopyProgram, 0},
        {effConnectInput, 1}, {effConnectOutput, 1}, {effGetInputProperties, 0},
        {effGetOutputProperties, 0}, {effGetPlugCategory, 0}, {effGetCurrentPosition, 0},
        {effGetDestinationBuffer, 0}, {effOfflineNotify, 0}, {effOfflinePrepare, 0},
        {effOfflineRun, 0}, {effProcessVarIo, 0}, {effSetSpeakerArrangement, 0},
        {effSetBlockSizeAndSampleRate, 1}, {effSetBypass, 0}, {effGetEffectName, 0},
        {effGetErrorText, 0}, {effGetVendorString, 0}, {effGetProductString, 0},
        {effGetVendorVersion, 0}, {effVendorSpecific, 0}, {effCanDo, 0}, {effGetTailSize, 0},
        {effIdle, 0}, {effGetIcon, 0}, {effSetViewPosition, 0}, {effGetParameterProperties, 0},
        {effKeysRequired, 1}, {effGetVstVersion, 2200}, {effGetMidiProgramName, 0},
        {effGetCurrentMidiProgram, -1}, {effGetMidiProgramCategory, 0},
        {effHasMidiProgramsChanged, 0}, {effGetMidiKeyName, 0}, {effBeginSetProgram, 0},
        {effEndSetProgram, 0}, {69, 0}, {70, 0}, {1 << 20, 0},
        // The basic opcodes still reach the base dispatcher.
        {effIdentify, 0x4E764566}, {effGetProgram, 0},
    };
    // A fresh effect for each case keeps any state that one opcode stores from reaching the next
    // case.
    for (const Case& c : cases) {
        ProbeEffect effect(FakeHost::callback);
        // The buffer holds a real string so that text opcodes such as effCanDo read text instead
        // of an empty buffer; effCanDo is still expected to answer 0.
        char buffer[80] = "sizeWindow";
        EXPECT_EQ(dispatch(effect.getAeffect(), c.opcode, 1, 1, buffer, 44100.0f), c.expected)
            << "opcode " << c.opcode;
    }
}

// Both answers come from the same instance, so effGetPlugCategory must read the synth flag at each
// call: 2 while it is set, 0 once it is cleared.
TEST(AudioEffectXTest, PlugCategoryFollowsTheSynthFlag) {
    ProbeEffect effect(nullptr);
    effect.isSynth(true);
    EXPECT_EQ(dispatch(effect.getAeffect(), effGetPlugCategory), 2);
    effect.isSynth(false);
    EXPECT_EQ(dispatch(effect.getAeffect(), effGetPlugCategory), 0);
}

TEST(AudioEffectXTest, SetBlockSizeAndSampleRateStoresBoth) {
    ProbeEffect effect(nullptr);
    // The block size travels in value and the sample rate in opt; the opcode answers 1 and the two
    // getters then show the stored values.
    EXPECT_EQ(dispatch(effect.getAeffect(), effSetBlockSizeAndSampleRate, 0, 512, nullptr,
                       96000.0f),
              1);
    EXPECT_EQ(effect.getBlockSize(), 512);
    EXPECT_EQ(effect.getSampleRate(), 96000.0f);
}

// An effect whose operations record their arguments and answer "yes" in
// values that are not 1, so that the reduction to 1 is visible.
class EagerEffect : public ProbeEffect {
public:
    EagerEffect() : ProbeEffect(nullptr) {}

    // Each override passes its arguments to note in the index, value and ptr slots. The table's
    // seenIndex, seenValue and seesPtr columns use the same slots.
    bool canParameterBeAutomated(int32_t index) override { return note(index, 0, nullptr); }
    bool string2parameter(int32_t index, char* text) override { return note(index, 0, text); }
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override {
        // The program index goes to the index slot and the category to the value slot, so the case
        // with index 2 and value 9 shows which dispatcher argument carries each.
        return note(index, category, text);
    }
    bool copyProgram(int32_t destination) override { return note(destination, 0, nullptr); }
    // The bool state is stored in the value slot, so the table can see that the dispatcher passes
    // value 5 on as true, which is recorded as 1.
    void inputConnected(int32_t index, bool state) override { note(index, state, nullptr); }
    void outputConnected(int32_t index, bool state) override { note(index, state, nullptr); }
    bool getInputProperties(int32_t index, VstPinProperties* p) override {
        return note(index, 0, p);
    }
    bool getOutputProperties(int32_t index, VstPinProperties* p) override {
        return note(index, 0, p);
    }
    bool offlineNotify(VstAudioFile* files, int32_t count, bool start) override {
        // The start flag lands in the index slot and the file count in value; the table sends
        // index 7 and expects 1 there.
        return note(start, count, files);
    }
    bool offlinePrepare(VstOfflineTask* task, int32_t count) override {
        return note(0, count, task);
    }
    bool offlineRun(VstOfflineTask* task, int32_t count) override { return note(0, count, task); }
    bool processVariableIo(VstVariableIo* io) override { return note(0, 0, io); }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override {
        // The input arrangement pointer is cast into the value slot and the output one goes to
        // ptr, so 0x5000 sent as value must come back as the input.
        return note(0, reinterpret_cast<intptr_t>(in), out);
    }
    bool setBypass(bool onOff) override { return note(0, onOff, nullptr); }
    bool getEffectName(char* name) override { return note(0, 0, name); }
    bool getErrorText(char* text) override { return note(0, 0, text); }
    bool getVendorString(char* text) override { return note(0, 0, text); }
    bool getProductString(char* text) override { return note(0, 0, text); }
    int32_t getVendorVersion() override { return 104; }
    // opt is recorded apart in lastOpt, and -77 is the answer that the table expects to come back
    // unchanged.
    intptr_t vendorSpecific(int32_t a, intptr_t b, void* p, float f) override {
        note(a, b, p);
        lastOpt = f;
        return -77;
    }
    // Answers -1 after recording, a value other than 1 that the dispatcher must return as it is.
    int32_t canDo(char* text) override { return note(0, 0, text) ? -1 : 0; }
    bool setViewPosition(int32_t x, int32_t y) override { return note(x, y, nullptr); }
    bool getParameterProperties(int32_t index, VstParameterProperties* p) override {
        return note(index, 0, p);
    }
    // Answers true without calling note, so every slot keeps its -1 and the table expects the
    // dispatcher to answer 0 for true.
    bool keysRequired() override { return true; }
    // The MIDI program queries answer 5, 6 and 8, and the table expects these int results
    // unchanged.
    int32_t getMidiProgramName(int32_t channel, MidiProgramName* p) override {
        note(channel, 0, p);
        return 5;
    }
    int32_t getCurrentMidiProgram(int32_t channel, MidiProgramName* p) override {
        note(channel, 0, p);
        return 6;
    }
    int32_t getMidiProgramCategory(int32_t channel, MidiProgramCategory* p) override {
        note(channel, 0, p);
        return 8;
    }
    bool hasMidiProgramsChanged(int32_t channel) override { return note(channel, 0, nullptr); }
    bool getMidiKeyName(int32_t channel, MidiKeyName* p) override { return note(channel, 0, p); }
    bool beginSetProgram() override { return note(0, 0, nullptr); }
    bool endSetProgram() override { return note(0, 0, nullptr); }
    // Answers 3, which effProcessEvents must return as it is.
    int32_t processEvents(VstEvents* events) override {
        note(0, 0, events);
        return 3;
    }

    // Records the three slots, counts the call and answers true, so every bool override says yes.
    bool note(int32_t index, intptr_t value, void* ptr) {
        lastIndex = index;
        lastValue = value;
        lastPtr = ptr;
        ++calls;
        return true;
    }
    // -1 marks a slot that no override has written.
    int32_t lastIndex = -1;
    intptr_t lastValue = -1;
    void* lastPtr = nullptr;
    float lastOpt = 0.0f;
    // Lets a test see whether any override ran at all.
    int calls = 0;
};

TEST(AudioEffectXTest, OpcodesPlaceTheirArgumentsAndReduceBools) {
    struct Case {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        intptr_t expected;
        int32_t seenIndex;
        intptr_t seenValue;
        bool seesPtr;
    };
    // A bool override answering true becomes 1 in expected, while int answers such as 3, -77, -1
    // and 5 come back unchanged.
    const Case cases[] = {
        {effProcessEvents, 0, 0, 3, 0, 0, true},
        {effCanBeAutomated, 4, 0, 1, 4, 0, false},
        {effString2Parameter, 3, 0, 1, 3, 0, true},
        {effGetProgramNameIndexed, 2, 9, 1, 2, 9, true},  // category = value, program = index
        {effCopyProgram, 6, 0, 1, 6, 0, false},
        {effConnectInput, 1, 5, 1, 1, 1, false},
        {effConnectOutput, 1, 0, 1, 1, 0, false},
        {effGetInputProperties, 1, 0, 1, 1, 0, true},
        {effGetOutputProperties, 0, 0, 1, 0, 0, true},
        {effOfflineNotify, 7, 3, 1, 1, 3, true},  // start flag = index != 0, count = value
        {effOfflinePrepare, 0, 4, 1, 0, 4, true},
        {effOfflineRun, 0, 4, 1, 0, 4, true},
        {effProcessVarIo, 0, 0, 1, 0, 0, true},
        {effSetSpeakerArrangement, 0, 0x5000, 1, 0, 0x5000, true},  // input = value
        {effSetBypass, 0, 2, 1, 0, 1, false},
        {effGetEffectName, 0, 0, 1, 0, 0, true},
        {effGetErrorText, 0, 0, 1, 0, 0, true},
        {effGetVendorString, 0, 0, 1, 0, 0, true},
        {effGetProductString, 0, 0, 1, 0, 0, true},
        {effVendorSpecific, 12, 34, -77, 12, 34, true},
        {effCanDo, 0, 0, -1, 0, 0, true},
        {effSetViewPosition, 10, 20, 1, 10, 20, false},
        {effGetParameterProperties, 3, 0, 1, 3, 0, true},
        {effKeysRequired, 0, 0, 0, -1, -1, false},  // inverted: true answers 0
        {effGetMidiProgramName, 2, 0, 5, 2, 0, true},
        {effGetCurrentMidiProgram, 2, 0, 6, 2, 0, true},
        {effGetMidiProgramCategory, 2, 0, 8, 2, 0, true},
        {effHasMidiProgramsChanged, 9, 0, 1, 9, 0, false},
        {effGetMidiKeyName, 9, 0, 1, 9, 0, true},
        {effBeginSetProgram, 0, 0, 1, 0, 0, false},
        {effEndSetProgram, 0, 0, 1, 0, 0, false},
    };
    // One buffer serves as every pointer argument, so seesPtr checks that the override got that
    // exact address or null; opt 0.5 is checked only for effVendorSpecific.
    for (const Case& c : cases) {
        EagerEffect effect;
        char buffer[80] = {};
        EXPECT_EQ(dispatch(effect.getAeffect(), c.opcode, c.index, c.value, buffer, 0.5f),
                  c.expected)
            << "opcode " << c.opcode;
        EXPECT_EQ(effect.lastIndex, c.seenIndex) << "opcode " << c.opcode;
        EXPECT_EQ(effect.lastValue, c.seenValue) << "opcode " << c.opcode;
        EXPECT_EQ(effect.lastPtr, c.seesPtr ? buffer : nullptr) << "opcode " << c.opcode;
        if (c.opcode == effVendorSpecific) {
            EXPECT_EQ(effect.lastOpt, 0.5f);
        }
    }
}

// With a null ptr these text opcodes answer 0 and calls stays 0, so the dispatcher must check the
// buffer before it reaches the override.
TEST(AudioEffectXTest, TextOpcodesWithoutBufferAnswerZeroWithoutCalling) {
    for (int32_t opcode : {effGetEffectName, effGetErrorText, effGetVendorString,
                           effGetProductString, effCanDo, effGetProgramNameIndexed}) {
        EagerEffect effect;
        EXPECT_EQ(dispatch(effect.getAeffect(), opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
        EXPECT_EQ(effect.calls, 0) << "opcode " << opcode;
    }
}

// getEditor answers null until installEditor, and the same pointer afterwards.
TEST(AudioEffectXTest, GetEditorAnswersTheEffectsEditor) {
    ProbeEffect effect(nullptr);
    EXPECT_EQ(effect.getEditor(), nullptr);
    auto* editor = new RecordingEditor(&effect);
    effect.installEditor(editor);
    EXPECT_EQ(effect.getEditor(), editor);
}

}  // namespace
