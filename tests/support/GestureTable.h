// The pointer and key gestures a musician makes on the editor, as data, and
// what each must leave behind, knowing no plug-in format. Two things run
// them:
//   - a platform host that performs the actions: the headless platform
//     (tests/editor/GestureTest.cpp) or a real X window with XTest input
//     (tests/editor/EditorWindowTest.cpp), each idling the editor at 10 Hz
//     and at 30 Hz;
//   - a format adapter (GestureAdapter below) that reads the parameters as
//     the host holds them and translates what the host heard into Heard
//     records: the VST 2 adapter (Vst2GestureAdapter.h) from begin edit,
//     automate and end edit, an LV2 adapter from port writes and touch.
// A click released at once (a touchpad tap) must do exactly what a click
// held for 100 ms does, whenever it falls between two idles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gestures {

struct Action {
    enum Kind {
        kPress,     // move to (x, y), press the left button
        kRelease,   // release the left button where the pointer is
        kMove,      // move to (x, y), with the button down or not
        kWait,      // let ms milliseconds pass
        kControl,   // hold (down) or let go of the Control key
        kShift,     // hold (down) or let go of the Shift key
        kWheel,     // move to (x, y), turn the wheel by steps (+1: one step away from the user)
        kDestroyHostWindow,
    } kind;
    int x = 0, y = 0;
    int ms = 0;
    bool down = false;
    int steps = 0;
};

inline std::vector<Action> click(int x, int y, int heldMs) {
    std::vector<Action> out{{Action::kPress, x, y}};
    if (heldMs > 0)
        out.push_back({Action::kWait, 0, 0, heldMs});
    out.push_back({Action::kRelease, x, y});
    return out;
}

// One click per control kind and several positions; frame coordinates.
struct ClickCase {
    const char* name;
    int x, y;
    bool atDefault = false;   // the click selects the value the control already has
};
inline const std::vector<ClickCase>& clickCases() {
    static const std::vector<ClickCase> cases = {
        {"RegenHigh", 133, 121},       {"RegenLow", 133, 180},      {"ThreshTop", 107, 100},
        {"ThreshBottom", 107, 190},    {"FreqNudge", 81, 140},      {"TypeSine", 30, 90, true},
        {"TypeSaw", 30, 143},          {"TypeMixed", 30, 200},      {"FftFirst", 170, 115, true},
        {"FftSecond", 170, 160},       {"FftThird", 170, 210},      {"KeepFreqs", 60, 70},
        {"WinType", 150, 70},
    };
    return cases;
}

// What the host heard of a gesture, in any format: the start of a gesture
// on a parameter, a value the user set, the end of the gesture.
struct Heard {
    enum Kind { kBegin, kChange, kEnd } kind;
    int index;
    float value = 0.0f;   // kChange only
    bool operator==(Heard const& o) const {
        return kind == o.kind && index == o.index && (kind != kChange || value == o.value);
    }
};
// The seven parameters as the host holds them after a gesture, and what it
// heard, in order.
struct Outcome {
    std::vector<float> parameters;
    std::vector<Heard> heard;
};

inline std::string describe(std::vector<Heard> const& heard) {
    std::string out;
    for (Heard const& h : heard) {
        const char* name = h.kind == Heard::kBegin ? "begin" : h.kind == Heard::kEnd ? "end" : "set";
        out += std::string(out.empty() ? "" : " ") + name + "(" + std::to_string(h.index) +
               (h.kind == Heard::kChange ? ", " + std::to_string(h.value) : std::string()) + ")";
    }
    return out;
}

inline const int kIdleRatesHz[] = {10, 30};
inline const float kDefaults[7] = {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f};

// Every begin is closed by an end of the same index, in order.
inline bool bracketsBalance(std::vector<Heard> const& heard) {
    int open = -1;
    for (Heard const& h : heard) {
        if (h.kind == Heard::kBegin) {
            if (open != -1)
                return false;
            open = h.index;
        } else if (h.kind == Heard::kEnd) {
            if (open != h.index)
                return false;
            open = -1;
        }
    }
    return open == -1;
}

// What a format's editor gives the platform hosts: the parameters as its
// host holds them, a host-side change (automation), and what the host heard
// of gestures since the last take.
class GestureAdapter {
public:
    virtual ~GestureAdapter() = default;
    virtual float parameter(int index) = 0;
    virtual void setParameter(int index, float value) = 0;
    virtual std::vector<Heard> takeHeard() = 0;

    Outcome outcome() {
        Outcome out;
        for (int i = 0; i < 7; ++i)
            out.parameters.push_back(parameter(i));
        out.heard = takeHeard();
        return out;
    }
};

// ---- gestures beyond one click ------------------------------------------

inline std::vector<Action> withKey(Action::Kind key, std::vector<Action> inner) {
    std::vector<Action> out{{key, 0, 0, 0, true}};
    out.insert(out.end(), inner.begin(), inner.end());
    out.push_back({key, 0, 0, 0, false});
    return out;
}
inline std::vector<Action> twoTaps(int x, int y) {
    std::vector<Action> out = click(x, y, 0);
    for (Action const& a : click(x, y, 0))
        out.push_back(a);
    return out;
}
// A press on the Regen handle at 0.5, a drag up by 26 rows (a quarter of
// the travel) in two steps, and the release.
inline std::vector<Action> regenDragUp() {
    return {{Action::kPress, 133, 147}, {Action::kWait, 0, 0, 40}, {Action::kMove, 133, 134},
            {Action::kWait, 0, 0, 40},  {Action::kMove, 133, 121}, {Action::kWait, 0, 0, 40},
            {Action::kRelease, 133, 121}};
}
// A tap on Regen at 0.5, then at once the drag from there to 0.75.
inline std::vector<Action> tapThenDrag() {
    std::vector<Action> out = click(133, 147, 0);
    for (Action const& a : regenDragUp())
        out.push_back(a);
    return out;
}
inline std::vector<Action> destroyedWhileHeld() {
    return {{Action::kPress, 133, 147}, {Action::kWait, 0, 0, 150}, {Action::kDestroyHostWindow},
            {Action::kWait, 0, 0, 150}, {Action::kRelease, 133, 147}};
}
inline std::vector<Action> wheel(int x, int y, int steps) { return {{Action::kWheel, x, y, 0, false, steps}}; }

// A gesture, the parameters a host sets before it, and what it must leave:
// the same for every platform host and every format.
struct GestureCase {
    const char* name;
    std::vector<std::pair<int, float>> preset;
    std::vector<Action> actions;
    std::function<void(Outcome const&)> check;
};

// One gesture on parameter index whose last change, just before its end,
// is to value, which the host then holds.
inline void expectOneGestureEndingAt(Outcome const& o, int index, float value) {
    EXPECT_EQ(o.parameters[index], value);
    ASSERT_GE(o.heard.size(), 3u) << describe(o.heard);
    EXPECT_EQ(o.heard.front(), (Heard{Heard::kBegin, index})) << describe(o.heard);
    EXPECT_EQ(o.heard[o.heard.size() - 2], (Heard{Heard::kChange, index, value})) << describe(o.heard);
    EXPECT_EQ(o.heard.back(), (Heard{Heard::kEnd, index})) << describe(o.heard);
    EXPECT_TRUE(bracketsBalance(o.heard)) << describe(o.heard);
}

inline const std::vector<GestureCase>& gestureCases() {
    using H = Heard;
    static const std::vector<GestureCase> cases = {
        {"ControlTapPutsASliderBackToItsDefault", {{0, 0.2f}}, withKey(Action::kControl, click(81, 140, 0)),
         [](Outcome const& o) {
             EXPECT_EQ(o.parameters[0], 0.5f);
             EXPECT_EQ(o.heard, (std::vector<H>{{H::kChange, 0, 0.5f}})) << describe(o.heard);
         }},
        {"TwoTapsInsideOneIdleToggleAButtonTwice", {}, twoTaps(60, 70),
         [](Outcome const& o) {
             EXPECT_EQ(o.parameters[3], 0.0f);
             EXPECT_EQ(o.heard, (std::vector<H>{{H::kChange, 3, 1.0f}, {H::kChange, 3, 0.0f}})) << describe(o.heard);
         }},
        {"ATapFollowedAtOnceByADragIsTwoGestures", {}, tapThenDrag(),
         [](Outcome const& o) {
             EXPECT_EQ(o.parameters[1], 0.75f);
             ASSERT_GE(o.heard.size(), 6u) << describe(o.heard);
             EXPECT_EQ(o.heard[0], (H{H::kBegin, 1}));
             EXPECT_EQ(o.heard[1], (H{H::kChange, 1, 0.5f}));
             EXPECT_EQ(o.heard[2], (H{H::kEnd, 1}));
             EXPECT_EQ(o.heard[3], (H{H::kBegin, 1}));
             EXPECT_EQ(o.heard[o.heard.size() - 2], (H{H::kChange, 1, 0.75f}));
             EXPECT_EQ(o.heard.back(), (H{H::kEnd, 1}));
         }},
        // The last move and the release arrive together, between two idles
        // (a quick flick, or a host that was busy): the control ends where
        // the pointer was last before the release, for a slider and a switch.
        {"ASliderDragReleasedAtItsLastMoveEndsThere", {},
         {{Action::kPress, 133, 147}, {Action::kWait, 0, 0, 40}, {Action::kMove, 133, 121},
          {Action::kRelease, 133, 121}},
         [](Outcome const& o) { expectOneGestureEndingAt(o, 1, 0.75f); }},
        {"ASwitchDragReleasedAtItsLastMoveEndsThere", {},
         {{Action::kPress, 30, 90}, {Action::kWait, 0, 0, 40}, {Action::kMove, 30, 200}, {Action::kRelease, 30, 200}},
         [](Outcome const& o) { expectOneGestureEndingAt(o, 2, 1.0f); }},
        // Shift held from the press: the quarter-travel drag moves a tenth as
        // far, one gesture.
        {"AShiftDragMovesATenthAsFar", {{1, 0.5f}}, withKey(Action::kShift, regenDragUp()),
         [](Outcome const& o) {
             EXPECT_FLOAT_EQ(o.parameters[1], 0.525f);
             ASSERT_GE(o.heard.size(), 3u) << describe(o.heard);
             EXPECT_EQ(o.heard.front(), (H{H::kBegin, 1}));
             EXPECT_EQ(o.heard.back(), (H{H::kEnd, 1}));
             EXPECT_TRUE(bracketsBalance(o.heard)) << describe(o.heard);
             for (H const& h : o.heard) {
                 if (h.kind == H::kChange) {
                     EXPECT_TRUE(h.index == 1 && h.value >= 0.5f && h.value <= 0.525f) << describe(o.heard);
                 }
             }
         }},
        // The wheel over a slider steps it by a tenth, with Shift by a
        // hundredth; no gesture brackets a wheel step.
        {"TheWheelStepsTheSliderUnderThePointer", {}, [] {
             std::vector<Action> a = wheel(133, 160, 1);
             for (Action const& b : wheel(133, 160, -2))
                 a.push_back(b);
             return a;
         }(),
         [](Outcome const& o) {
             EXPECT_FLOAT_EQ(o.parameters[1], 0.15f);
             ASSERT_EQ(o.heard.size(), 3u) << describe(o.heard);
             EXPECT_EQ(o.heard[0].kind, H::kChange);
             EXPECT_FLOAT_EQ(o.heard[0].value, 0.35f);
             EXPECT_FLOAT_EQ(o.heard[1].value, 0.25f);
             EXPECT_FLOAT_EQ(o.heard[2].value, 0.15f);
             for (H const& h : o.heard) {
                 EXPECT_TRUE(h.kind == H::kChange && h.index == 1) << describe(o.heard);
             }
         }},
        {"AShiftWheelStepsAHundredth", {}, withKey(Action::kShift, wheel(107, 150, -1)),
         [](Outcome const& o) {
             EXPECT_FLOAT_EQ(o.parameters[5], 0.84f);
             ASSERT_EQ(o.heard.size(), 1u) << describe(o.heard);
             EXPECT_EQ(o.heard[0].kind, H::kChange);
             EXPECT_EQ(o.heard[0].index, 5);
             EXPECT_FLOAT_EQ(o.heard[0].value, 0.84f);
         }},
    };
    return cases;
}

// The table run by a platform host: reset(preset) before each case sets the
// defaults, then the preset, and forgets what was heard; perform(actions)
// answers the outcome.
template <class Reset, class Perform>
void runGestureCases(Reset&& reset, Perform&& perform) {
    for (const GestureCase& c : gestureCases()) {
        SCOPED_TRACE(c.name);
        reset(c.preset);
        c.check(perform(c.actions));
    }
}

// Every click case: a tap gives exactly what a click held for 100 ms gives,
// and a click that selects another value changes something.
template <class Reset, class Perform>
void expectTapsDoWhatHeldClicksDo(Reset&& reset, Perform&& perform) {
    const std::vector<float> defaults(kDefaults, kDefaults + 7);
    for (const ClickCase& c : clickCases()) {
        reset(std::vector<std::pair<int, float>>{});
        const Outcome held = perform(click(c.x, c.y, 100));
        if (!c.atDefault) {
            EXPECT_NE(held.parameters, defaults) << c.name << ": the held click changed nothing";
        }
        EXPECT_TRUE(bracketsBalance(held.heard)) << c.name << ": " << describe(held.heard);
        reset(std::vector<std::pair<int, float>>{});
        const Outcome tap = perform(click(c.x, c.y, 0));
        EXPECT_EQ(tap.parameters, held.parameters) << c.name;
        EXPECT_EQ(tap.heard, held.heard) << c.name << ": tap " << describe(tap.heard) << " vs held "
                                         << describe(held.heard);
    }
}

} // namespace gestures
