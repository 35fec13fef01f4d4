// The gesture table on the headless platform: the editor of the product's
// effect, driven through the plug-in record by a host that idles it at 10 Hz
// or 30 Hz on the backend's manual clock, with pointer input scheduled on
// that clock (so that input arrives while a tracking loop runs, as on X).
// The VST 2 adapter reads what the host heard. The editor opens at scale 1
// or 2; at scale 2 the table's logical positions are given in device
// pixels, each as the last device pixel of its logical pixel (so that a
// position past the left or top edge tests the floor division).
#include <cmath>
#include <memory>
#include <string>
#include <tuple>

#include "FakeHost.h"
#include "GestureTable.h"
#include "HeadlessFixture.h"
#include "TrellisorEdit.h"
#include "TrellisorEditor.h"
#include "Vst2GestureAdapter.h"

namespace {

using testsupport::HeadlessTest;
using gestures::Action;
using gestures::Outcome;

// (idle rate in Hz, scale)
class HeadlessGestures : public HeadlessTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        FakeHost::reset();
        period = 1000000 / uint64_t(std::get<0>(GetParam()));
        effect.reset(new TrellisorEdit(FakeHost::callback, trellisor::kMono));
        record = effect->getAeffect();
        adapter = std::make_unique<Vst2GestureAdapter>(record);
        openAt(std::get<1>(GetParam()));
    }
    // (Re)opens the editor at a scale.
    void openAt(int newScale) {
        if (window)
            dispatch(effEditClose);
        scale = newScale;
        static_cast<TrellisorEditor*>(effect->editorPointer())->setScale(scale);
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
        ASSERT_EQ(backend.windows().size(), 1u);
        window = backend.windows().back();
        ASSERT_EQ(window->port().width(), 203 * scale);
        nextIdle = backend.microseconds();
        idleUntil(nextIdle + period);
    }
    void TearDown() override {
        dispatch(effEditClose);
        adapter.reset();
        effect.reset();
        HeadlessTest::TearDown();
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return record->dispatcher(record, opcode, index, value, ptr, 0.0f);
    }
    // The host's idle timer up to time t: effEditIdle every period, or as
    // soon as the previous one came back when it ran late.
    void idleUntil(uint64_t t) {
        while (nextIdle <= t) {
            if (backend.microseconds() < nextIdle)
                backend.setMicroseconds(nextIdle);
            dispatch(effEditIdle);
            nextIdle += period;
        }
    }
    // Back to the defaults, then the preset, the controls following,
    // nothing recorded.
    void reset(const std::vector<std::pair<int, float>>& preset = {}) {
        for (int32_t i = 0; i < 7; ++i)
            adapter->setParameter(i, gestures::kDefaults[i]);
        for (const auto& [index, value] : preset)
            adapter->setParameter(index, value);
        idleUntil(nextIdle + 2 * period);
        adapter->takeHeard();
    }
    // Schedules the gesture to start `offset` after the last idle, runs the
    // idles through its end and three more, and answers what it left.
    Outcome perform(const std::vector<Action>& actions, uint64_t offset) {
        uint64_t t = nextIdle - period + offset;
        unsigned modifiers = 0;
        platform::Point where{0, 0};
        platform::HeadlessWindow* w = window;
        auto device = [this](platform::Point p, int button, unsigned m) {
            backend.clearPointer(platform::PointerState{p, button, m});
        };
        for (const Action& a : actions) {
            const platform::Point p{a.x * scale + scale - 1, a.y * scale + scale - 1};
            switch (a.kind) {
            case Action::kPress:
                where = p;
                backend.at(t, [=] {
                    device(p, platform::kButtonPrimary, modifiers);
                    w->postMouseDown(p, platform::kButtonPrimary, modifiers);
                });
                break;
            case Action::kRelease:
                backend.at(t, [=] {
                    device(where, platform::kButtonNone, modifiers);
                    w->postMouseUp(where, platform::kButtonPrimary, modifiers);
                });
                break;
            case Action::kMove:
                where = p;
                backend.at(t, [=] {
                    device(p, platform::kButtonPrimary, modifiers);
                    w->postMouseMove(p, modifiers);
                });
                break;
            case Action::kWait:
                t += uint64_t(a.ms) * 1000;
                break;
            case Action::kControl:
            case Action::kShift: {
                const unsigned key = a.kind == Action::kControl ? platform::kModifierCommand : platform::kModifierShift;
                modifiers = a.down ? modifiers | key : modifiers & ~key;
                break;
            }
            case Action::kWheel:
                where = p;
                backend.at(t, [=] {
                    device(p, platform::kButtonNone, modifiers);
                    for (int i = 0; i < (a.steps < 0 ? -a.steps : a.steps); ++i)
                        w->postWheel(a.steps < 0 ? -1.0f : 1.0f);
                });
                break;
            case Action::kDestroyHostWindow:
                backend.at(t, [=] { w->destroy(); });
                break;
            }
        }
        idleUntil(t + 3 * period);
        return adapter->outcome();
    }

    int hostWindow = 0;
    std::unique_ptr<TrellisorEdit> effect;
    AEffect* record = nullptr;
    std::unique_ptr<Vst2GestureAdapter> adapter;
    platform::HeadlessWindow* window = nullptr;
    int scale = 1;
    uint64_t period = 0;
    uint64_t nextIdle = 0;
};

TEST_P(HeadlessGestures, ATapDoesWhatAClickHeldFor100msDoes) {
    const std::vector<float> defaults(gestures::kDefaults, gestures::kDefaults + 7);
    for (const gestures::ClickCase& c : gestures::clickCases()) {
        reset();
        const Outcome held = perform(gestures::click(c.x, c.y, 100), period / 3);
        if (!c.atDefault) {
            EXPECT_NE(held.parameters, defaults) << c.name << ": the held click changed nothing";
        }
        EXPECT_TRUE(gestures::bracketsBalance(held.heard)) << c.name << ": " << gestures::describe(held.heard);
        // Taps just after an idle, in the middle, and just before the next.
        for (uint64_t offset : {uint64_t(1000), period / 2, period - 1000}) {
            reset();
            const Outcome tap = perform(gestures::click(c.x, c.y, 0), offset);
            EXPECT_EQ(tap.parameters, held.parameters) << c.name << " tapped " << offset << " us after an idle";
            EXPECT_EQ(tap.heard, held.heard) << c.name << " tapped " << offset << " us after an idle: "
                                             << gestures::describe(tap.heard) << " vs held "
                                             << gestures::describe(held.heard);
        }
    }
}

TEST_P(HeadlessGestures, EveryGestureOfTheTableLeavesWhatItMust) {
    gestures::runGestureCases([this](const auto& preset) { reset(preset); },
                              [this](const auto& actions) { return perform(actions, period / 2); });
}

TEST_P(HeadlessGestures, TheWindowDestroyedBetweenPressAndReleaseEndsTheGesture) {
    reset();
    const Outcome out = perform(gestures::destroyedWhileHeld(), period / 2);
    EXPECT_EQ(out.parameters[kRegen], 0.5f);
    EXPECT_TRUE(gestures::bracketsBalance(out.heard)) << gestures::describe(out.heard);
    EXPECT_FALSE(out.heard.empty());
    EXPECT_EQ(dispatch(effEditClose), 0);
    EXPECT_TRUE(backend.windows().empty());
}

// Drags that leave the window past each edge, with the button held, and
// come back or are released outside.
std::vector<Action> regenDragTo(int x, int y) {
    return {{Action::kPress, 133, 147}, {Action::kWait, 0, 0, 40}, {Action::kMove, x, y},
            {Action::kWait, 0, 0, 40},  {Action::kMove, x, y},     {Action::kWait, 0, 0, 40},
            {Action::kRelease, x, y}};
}
std::vector<Action> threshOutAndBack(int x, int y) {
    return {{Action::kPress, 107, 113}, {Action::kWait, 0, 0, 40}, {Action::kMove, x, y},
            {Action::kWait, 0, 0, 40},  {Action::kMove, 107, 160}, {Action::kWait, 0, 0, 40},
            {Action::kRelease, 107, 160}};
}

TEST_P(HeadlessGestures, AtScale2WithDevicePositionsEveryGestureGivesWhatItGivesAtScale1) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> preset;
        std::vector<Action> actions;
    };
    std::vector<Case> cases = {
        {"RegenPastTheTopEdge", {}, regenDragTo(133, -7)},
        {"RegenJustPastTheTopEdge", {}, regenDragTo(133, -1)},
        {"RegenPastTheBottomEdge", {}, regenDragTo(133, 262)},
        {"RegenPastTheLeftEdge", {}, regenDragTo(-5, 130)},
        {"RegenPastTheRightEdge", {}, regenDragTo(215, 130)},
        {"ThreshOutLeftAndBack", {}, threshOutAndBack(-3, 100)},
        {"ThreshOutRightAndBack", {}, threshOutAndBack(230, 170)},
        {"ThreshOutTopAndBack", {}, threshOutAndBack(107, -20)},
        {"ThreshOutBottomAndBack", {}, threshOutAndBack(107, 300)},
    };
    for (const gestures::GestureCase& c : gestures::gestureCases())
        cases.push_back({c.name, c.preset, c.actions});
    for (const gestures::ClickCase& c : gestures::clickCases())
        cases.push_back({c.name, {}, gestures::click(c.x, c.y, 0)});

    const int other = scale == 1 ? 2 : 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.preset);
        const Outcome here = perform(c.actions, period / 2);
        openAt(other);
        reset(c.preset);
        const Outcome there = perform(c.actions, period / 2);
        openAt(other == 1 ? 2 : 1);
        EXPECT_EQ(here.parameters, there.parameters);
        EXPECT_EQ(here.heard, there.heard) << gestures::describe(here.heard) << " vs "
                                           << gestures::describe(there.heard);
        EXPECT_FALSE(here.heard.empty()) << "the gesture did nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(IdleRates, HeadlessGestures,
                         ::testing::Combine(::testing::ValuesIn(gestures::kIdleRatesHz), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "Hz_" +
                                    std::to_string(std::get<1>(info.param)) + "x";
                         });

}  // namespace
