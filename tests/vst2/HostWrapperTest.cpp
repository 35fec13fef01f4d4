// Every extended host wrapper: what it sends, how it reads the answer, and
// what it answers when there is no host callback.
#include <gtest/gtest.h>

#include <functional>

#include "Probes.h"

namespace {

// Distinct fake pointers; the wrappers only pass them on.
template <typename T>
T* fake(uintptr_t address) {
    // Turns a distinct integer into a typed pointer that is never dereferenced, only compared with
    // what the fake host records in the value or ptr slot.
    return reinterpret_cast<T*>(address);
}

// One row per host wrapper: how to call it, the index, value, ptr and opt it must hand the host
// callback with its opcode, and its result in two setups. A bool wrapper yields 1 when the host
// answers 7, so a withAnswer7 of 1 marks the bool rows that the zero-answer test picks out.
struct WrapperCase {
    const char* name;
    // Returns the wrapper's result widened to intptr_t; rows for void wrappers return 0, and
    // pointer results go through asInt.
    std::function<intptr_t(ProbeEffect&)> call;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
    intptr_t withAnswer7;  // result when the host answers 7
    intptr_t noCallback;   // result without host callback
};

// Lets pointer-returning wrappers be compared as integers: a host answer of 7 comes back as the
// pointer value 7.
intptr_t asInt(const void* p) { return reinterpret_cast<intptr_t>(p); }

const std::vector<WrapperCase>& wrapperCases() {
    // Built once on first use and shared by every test. The updateSampleRate and updateBlockSize
    // rows expect 44100 and 1024 in both setups, because those wrappers return the effect's stored
    // rate and block size, not the host's answer of 7.
    static const std::vector<WrapperCase> cases = {
        {"wantEvents", [](ProbeEffect& f) { f.wantEvents(3); return intptr_t{0}; },
         audioMasterWantMidi, 0, 3, nullptr, 0.0f, 0, 0},
        {"getTimeInfo", [](ProbeEffect& f) { return asInt(f.getTimeInfo(0x0F00)); },
         audioMasterGetTime, 0, 0x0F00, nullptr, 0.0f, 7, 0},
        {"sendVstEventsToHost",
         [](ProbeEffect& f) { return intptr_t{f.sendVstEventsToHost(fake<VstEvents>(0x100))}; },
         audioMasterProcessEvents, 0, 0, fake<void>(0x100), 0.0f, 0, 0},
        {"tempoAt", [](ProbeEffect& f) { return intptr_t{f.tempoAt(44100)}; },
         audioMasterTempoAt, 0, 44100, nullptr, 0.0f, 7, 0},
        {"getNumAutomatableParameters",
         [](ProbeEffect& f) { return intptr_t{f.getNumAutomatableParameters()}; },
         audioMasterGetNumAutomatableParameters, 0, 0, nullptr, 0.0f, 7, 0},
        {"getParameterQuantization",
         [](ProbeEffect& f) { return intptr_t{f.getParameterQuantization()}; },
         audioMasterGetParameterQuantization, 0, 0, nullptr, 0.0f, 7, 0},
        {"ioChanged", [](ProbeEffect& f) { return intptr_t{f.ioChanged()}; },
         audioMasterIOChanged, 0, 0, nullptr, 0.0f, 1, 0},
        {"needIdle", [](ProbeEffect& f) { return intptr_t{f.needIdle()}; },
         audioMasterNeedIdle, 0, 0, nullptr, 0.0f, 1, 0},
        {"sizeWindow", [](ProbeEffect& f) { return intptr_t{f.sizeWindow(640, 480)}; },
         audioMasterSizeWindow, 640, 480, nullptr, 0.0f, 1, 0},
        {"updateSampleRate", [](ProbeEffect& f) { return intptr_t(f.updateSampleRate()); },
         audioMasterGetSampleRate, 0, 0, nullptr, 0.0f, 44100, 44100},
        {"updateBlockSize", [](ProbeEffect& f) { return intptr_t{f.updateBlockSize()}; },
         audioMasterGetBlockSize, 0, 0, nullptr, 0.0f, 1024, 1024},
        {"getInputLatency", [](ProbeEffect& f) { return intptr_t{f.getInputLatency()}; },
         audioMasterGetInputLatency, 0, 0, nullptr, 0.0f, 7, 0},
        {"getOutputLatency", [](ProbeEffect& f) { return intptr_t{f.getOutputLatency()}; },
         audioMasterGetOutputLatency, 0, 0, nullptr, 0.0f, 7, 0},
        {"getPreviousPlug", [](ProbeEffect& f) { return asInt(f.getPreviousPlug(5)); },
         audioMasterGetPreviousPlug, 0, 0, nullptr, 0.0f, 7, 0},
        {"getNextPlug", [](ProbeEffect& f) { return asInt(f.getNextPlug(5)); },
         audioMasterGetNextPlug, 0, 0, nullptr, 0.0f, 7, 0},
        {"willProcessReplacing", [](ProbeEffect& f) { return intptr_t{f.willProcessReplacing()}; },
         audioMasterWillReplaceOrAccumulate, 0, 0, nullptr, 0.0f, 7, 0},
        {"getCurrentProcessLevel",
         [](ProbeEffect& f) { return intptr_t{f.getCurrentProcessLevel()}; },
         audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f, 7, 0},
        {"getAutomationState", [](ProbeEffect& f) { return intptr_t{f.getAutomationState()}; },
         audioMasterGetAutomationState, 0, 0, nullptr, 0.0f, 7, 0},
        {"offlineStart",
         [](ProbeEffect& f) { return intptr_t{f.offlineStart(fake<VstAudioFile>(0x200), 2, 3)}; },
         audioMasterOfflineStart, 3, 2, fake<void>(0x200), 0.0f, 1, 0},
        {"offlineRead",
         [](ProbeEffect& f) { return intptr_t{f.offlineRead(fake<VstOfflineTask>(0x300), 4, true)}; },
         audioMasterOfflineRead, 1, 4, fake<void>(0x300), 0.0f, 1, 0},
        {"offlineWrite",
         [](ProbeEffect& f) { return intptr_t{f.offlineWrite(fake<VstOfflineTask>(0x300), 5)}; },
         audioMasterOfflineWrite, 0, 5, fake<void>(0x300), 0.0f, 1, 0},
        {"offlineGetCurrentPass",
         [](ProbeEffect& f) { return intptr_t{f.offlineGetCurrentPass()}; },
         audioMasterOfflineGetCurrentPass, 0, 0, nullptr, 0.0f, 1, 0},
        {"offlineGetCurrentMetaPass",
         [](ProbeEffect& f) { return intptr_t{f.offlineGetCurrentMetaPass()}; },
         audioMasterOfflineGetCurrentMetaPass, 0, 0, nullptr, 0.0f, 1, 0},
        {"setOutputSamplerate",
         [](ProbeEffect& f) { f.setOutputSamplerate(22050.0f); return intptr_t{0}; },
         audioMasterSetOutputSampleRate, 0, 0, nullptr, 22050.0f, 0, 0},
        {"getSpeakerArrangement",
         [](ProbeEffect& f) {
             // The first arrangement travels in value (0x400) and the second in ptr (0x500), as
             // the row's index and ptr fields expect.
             return intptr_t{f.getSpeakerArrangement(fake<VstSpeakerArrangement>(0x400),
                                                     fake<VstSpeakerArrangement>(0x500))};
         },
         audioMasterGetSpeakerArrangement, 0, 0x400, fake<void>(0x500), 0.0f, 1, 0},
        {"getHostVendorString",
         [](ProbeEffect& f) { return intptr_t{f.getHostVendorString(fake<char>(0x600))}; },
         audioMasterGetVendorString, 0, 0, fake<void>(0x600), 0.0f, 1, 0},
        {"getHostProductString",
         [](ProbeEffect& f) { return intptr_t{f.getHostProductString(fake<char>(0x600))}; },
         audioMasterGetProductString, 0, 0, fake<void>(0x600), 0.0f, 1, 0},
        {"getHostVendorVersion", [](ProbeEffect& f) { return intptr_t{f.getHostVendorVersion()}; },
         audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f, 7, 0},
        {"hostVendorSpecific",
         [](ProbeEffect& f) { return f.hostVendorSpecific(11, 22, fake<void>(0x700), 0.25f); },
         audioMasterVendorSpecific, 11, 22, fake<void>(0x700), 0.25f, 7, 0},
        {"canHostDo", [](ProbeEffect& f) { return intptr_t{f.canHostDo(fake<char>(0x800))}; },
         audioMasterCanDo, 0, 0, fake<void>(0x800), 0.0f, 1, 0},
        {"getHostLanguage", [](ProbeEffect& f) { return intptr_t{f.getHostLanguage()}; },
         audioMasterGetLanguage, 0, 0, nullptr, 0.0f, 7, 0},
        {"openWindow", [](ProbeEffect& f) { return asInt(f.openWindow(fake<VstWindow>(0x900))); },
         audioMasterOpenWindow, 0, 0, fake<void>(0x900), 0.0f, 7, 0},
        {"closeWindow",
         [](ProbeEffect& f) { return intptr_t{f.closeWindow(fake<VstWindow>(0x900))}; },
         audioMasterCloseWindow, 0, 0, fake<void>(0x900), 0.0f, 1, 0},
        {"getDirectory", [](ProbeEffect& f) { return asInt(f.getDirectory()); },
         audioMasterGetDirectory, 0, 0, nullptr, 0.0f, 7, 0},
        {"updateDisplay", [](ProbeEffect& f) { return intptr_t{f.updateDisplay()}; },
         audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f, 1, 0},
        {"beginEdit", [](ProbeEffect& f) { return intptr_t{f.beginEdit(4)}; },
         audioMasterBeginEdit, 4, 0, nullptr, 0.0f, 1, 0},
        {"endEdit", [](ProbeEffect& f) { return intptr_t{f.endEdit(4)}; }, audioMasterEndEdit, 4,
         0, nullptr, 0.0f, 1, 0},
        {"openFileSelector",
         [](ProbeEffect& f) { return intptr_t{f.openFileSelector(fake<VstFileSelect>(0xA00))}; },
         audioMasterOpenFileSelector, 0, 0, fake<void>(0xA00), 0.0f, 1, 0},
        {"closeFileSelector",
         [](ProbeEffect& f) { return intptr_t{f.closeFileSelector(fake<VstFileSelect>(0xA00))}; },
         audioMasterCloseFileSelector, 0, 0, fake<void>(0xA00), 0.0f, 1, 0},
        {"getChunkFile", [](ProbeEffect& f) { return intptr_t{f.getChunkFile(fake<void>(0xB00))}; },
         audioMasterGetChunkFile, 0, 0, fake<void>(0xB00), 0.0f, 1, 0},
    };
    // Returns a reference to the static table, so the rows are not copied per test.
    return cases;
}

// Every test shares FakeHost's static state, so it is cleared before each one.
class HostWrapperTest : public ::testing::Test {
protected:
    // Starts each test with no recorded calls and no host answers.
    void SetUp() override { FakeHost::reset(); }
};

// For each row, the host answers 7 for that row's opcode only, and the wrapper must send exactly
// one call carrying the effect's own record and the row's fields in their slots.
TEST_F(HostWrapperTest, EachWrapperSendsItsArgumentsInTheirPlaces) {
    for (const WrapperCase& c : wrapperCases()) {
        // SetUp runs once per test, not once per row, so the calls and answers of the previous row
        // are cleared here.
        FakeHost::reset();
        FakeHost::answers[c.opcode] = 7;
        ProbeEffect effect(FakeHost::callback);
        EXPECT_EQ(c.call(effect), c.withAnswer7) << c.name;
        // ASSERT rather than EXPECT, because reading calls[0] below would be out of range if
        // nothing was sent.
        ASSERT_EQ(FakeHost::calls.size(), 1u) << c.name;
        const HostCall& call = FakeHost::calls[0];
        EXPECT_EQ(call.effect, effect.getAeffect()) << c.name;
        EXPECT_EQ(call.opcode, c.opcode) << c.name;
        EXPECT_EQ(call.index, c.index) << c.name;
        EXPECT_EQ(call.value, c.value) << c.name;
        EXPECT_EQ(call.ptr, c.ptr) << c.name;
        // Exact float comparison holds because values such as 22050.0f and 0.25f are passed
        // through, not computed.
        EXPECT_EQ(call.opt, c.opt) << c.name;
    }
}

// Only the bool rows run; after the reset no answer is set for the opcode, and the wrapper must
// turn that zero answer into false.
TEST_F(HostWrapperTest, BoolWrappersAnswerFalseWhenTheHostAnswersZero) {
    for (const WrapperCase& c : wrapperCases()) {
        if (c.withAnswer7 != 1) continue;
        FakeHost::reset();
        ProbeEffect effect(FakeHost::callback);
        EXPECT_EQ(c.call(effect), 0) << c.name;
    }
}

// With a null callback, each row must give its noCallback result. Calls are checked once after all
// rows, since nothing should ever reach FakeHost.
TEST_F(HostWrapperTest, WithoutCallbackNothingIsSentAndTheDefaultAnswered) {
    for (const WrapperCase& c : wrapperCases()) {
        ProbeEffect effect(nullptr);
        EXPECT_EQ(c.call(effect), c.noCallback) << c.name;
    }
    EXPECT_TRUE(FakeHost::calls.empty());
}

// Unlike the other bool wrappers, which treat any nonzero answer as true, this wrapper compares
// the answer with exactly 1. The table row's withAnswer7 of 0 already shows that an answer of 7
// gives false.
TEST_F(HostWrapperTest, SendVstEventsToHostIsTrueOnlyForAnAnswerOfExactlyOne) {
    struct Case {
        intptr_t answer;
        bool expected;
    };
    // No reset between cases: each answer overwrites the last, and the calls that pile up are
    // never checked.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        FakeHost::answers[audioMasterProcessEvents] = c.answer;
        ProbeEffect effect(FakeHost::callback);
        EXPECT_EQ(effect.sendVstEventsToHost(fake<VstEvents>(0x10)), c.expected)
            << "answer " << c.answer;
    }
}

// The host would answer 1 to each opcode, so a false result with no recorded call shows the
// wrapper refuses a null argument itself.
TEST_F(HostWrapperTest, FileWrappersSendNothingForANullArgument) {
    FakeHost::answers[audioMasterOpenFileSelector] = 1;
    FakeHost::answers[audioMasterCloseFileSelector] = 1;
    FakeHost::answers[audioMasterGetChunkFile] = 1;
    ProbeEffect effect(FakeHost::callback);
    EXPECT_FALSE(effect.openFileSelector(nullptr));
    EXPECT_FALSE(effect.closeFileSelector(nullptr));
    EXPECT_FALSE(effect.getChunkFile(nullptr));
    EXPECT_TRUE(FakeHost::calls.empty());
}

// onCall runs inside the host callback, before the wrapper returns. There it re-enters the
// effect's dispatcher the way a host would, setting the rate through opt and the block size
// through value.
TEST_F(HostWrapperTest, UpdateQueriesReturnWhatTheHostSetMeanwhile) {
    ProbeEffect effect(FakeHost::callback);
    FakeHost::answers[audioMasterGetSampleRate] = 96000;
    FakeHost::answers[audioMasterGetBlockSize] = 64;
    FakeHost::onCall = [](const HostCall& call) {
        if (call.opcode == audioMasterGetSampleRate)
            call.effect->dispatcher(call.effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        if (call.opcode == audioMasterGetBlockSize)
            call.effect->dispatcher(call.effect, effSetBlockSize, 0, 128, nullptr, 0.0f);
    };
    // The host answers 96000, yet the result is 48000, the rate set during the call; likewise 128
    // rather than 64 for the block size.
    EXPECT_EQ(effect.updateSampleRate(), 48000.0f);
    EXPECT_EQ(effect.updateBlockSize(), 128);
}

}  // namespace
