// The entry points with a test-defined effect factory: the version query
// comes first, and a failed or half-made effect gives no record.
#include <gtest/gtest.h>

#include <string>

#include "Probes.h"

// Both entry points have C linkage, and every test runs against each of them.
extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);
extern "C" AEffect* main_macho(audioMasterCallback audioMaster);

namespace {

// normal builds a ProbeEffect, fails returns null, and setsOome builds one with its oome flag set.
enum class Factory { normal, fails, setsOome };
Factory factory = Factory::normal;
// created counts factory calls, destroyed is handed to each ProbeEffect to report its destruction,
// and lastCreated keeps the latest instance for the checks.
int created = 0;
bool destroyed = false;
AudioEffect* lastCreated = nullptr;

}  // namespace

// Unlike the state above, this has external linkage so the entry points can call it; created is
// counted even when the factory fails.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    ++created;
    if (factory == Factory::fails) return nullptr;
    lastCreated = new ProbeEffect(audioMaster, 1, 4, &destroyed);
    if (factory == Factory::setsOome) lastCreated->oome = true;
    return lastCreated;
}

namespace {

class EntryPointTest : public ::testing::TestWithParam<const char*> {
protected:
    // All of this state is global, so it is reset before each test; otherwise it would carry over
    // between cases and between the two entry-point names.
    void SetUp() override {
        FakeHost::reset();
        factory = Factory::normal;
        created = 0;
        destroyed = false;
        lastCreated = nullptr;
    }
    AEffect* enter(audioMasterCallback host) {
        // Picks the entry point from the test parameter's name.
        return std::string(GetParam()) == "main_macho" ? main_macho(host) : VSTPluginMain(host);
    }
};

// The fake host must see one call only, the version query with a null effect and zero arguments,
// before the record comes back. effClose then answers 1 and destroys the effect.
TEST_P(EntryPointTest, AsksTheVersionWithoutRecordAndReturnsTheEmbeddedRecord) {
    AEffect* e = enter(FakeHost::callback);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, lastCreated->getAeffect());
    ASSERT_EQ(FakeHost::calls.size(), 1u) << "only the version query before the record";
    const HostCall& call = FakeHost::calls[0];
    EXPECT_EQ(call.effect, nullptr);
    EXPECT_EQ(call.opcode, audioMasterVersion);
    EXPECT_EQ(call.index, 0);
    EXPECT_EQ(call.value, 0);
    EXPECT_EQ(call.ptr, nullptr);
    EXPECT_EQ(call.opt, 0.0f);
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(destroyed);
}

// A version answer of 0 and a null callback both give null before the factory runs, so created
// stays 0.
TEST_P(EntryPointTest, NoEffectIsCreatedForAVersionOfZeroOrNoCallback) {
    FakeHost::answers[audioMasterVersion] = 0;
    EXPECT_EQ(enter(FakeHost::callback), nullptr);
    EXPECT_EQ(enter(nullptr), nullptr);
    EXPECT_EQ(created, 0);
}

TEST_P(EntryPointTest, AFailedAllocationGivesNull) {
    factory = Factory::fails;
    EXPECT_EQ(enter(FakeHost::callback), nullptr);
    EXPECT_EQ(created, 1);
}

// The oome instance is destroyed and null returned. The next normal instance must still come
// through, and it is deleted by hand because no effClose is sent.
TEST_P(EntryPointTest, OomeDestroysTheHalfMadeEffectAndBlocksNoLaterInstance) {
    factory = Factory::setsOome;
    EXPECT_EQ(enter(FakeHost::callback), nullptr);
    EXPECT_TRUE(destroyed);
    factory = Factory::normal;
    destroyed = false;
    AEffect* next = enter(FakeHost::callback);
    ASSERT_NE(next, nullptr) << "one failed instance must not refuse every later one";
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(lastCreated->oome);
    delete lastCreated;
}

// The name generator turns each parameter into the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(BothNames, EntryPointTest, ::testing::Values("VSTPluginMain", "main_macho"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
