// The pointer gestures a musician makes on the editor, as data, run by two
// hosts: the headless platform (GestureTest.cpp) and a real X window with
// XTest input (EditorWindowTest.cpp), each idling the editor at 10 Hz and at
// 30 Hz. A click released at once (a touchpad tap) must do exactly what a
// click held for 100 ms does, whenever it falls between two idles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AEffect.h"

namespace gestures {

struct Action {
    enum Kind {
        kPress,     // move to (x, y), press the left button
        kRelease,   // release the left button where the pointer is
        kMove,      // move to (x, y) with the button down
        kWait,      // let ms milliseconds pass
        kControl,   // hold (down) or let go of the Control key: kModCommand on X11
        kDestroyHostWindow,
    } kind;
    int x = 0, y = 0;
    int ms = 0;
    bool down = false;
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

// What a gesture left behind: the seven parameters and the gesture calls
// the host heard (begin edit, automate, end edit), in order.
struct HostCall {
    int32_t opcode;
    int32_t index;
    float opt;
    bool operator==(HostCall const& o) const { return opcode == o.opcode && index == o.index && opt == o.opt; }
};
struct Outcome {
    std::vector<float> parameters;
    std::vector<HostCall> calls;
};

inline std::string describe(std::vector<HostCall> const& calls) {
    std::string out;
    for (HostCall const& c : calls) {
        const char* name = c.opcode == audioMasterBeginEdit ? "begin" : c.opcode == audioMasterEndEdit ? "end" : "auto";
        out += std::string(out.empty() ? "" : " ") + name + "(" + std::to_string(c.index) +
               (c.opcode == audioMasterAutomate ? ", " + std::to_string(c.opt) : std::string()) + ")";
    }
    return out;
}

inline const int kIdleRatesHz[] = {10, 30};
inline const float kDefaults[7] = {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f};

// Every begin edit is closed by an end edit of the same index, in order.
inline bool bracketsBalance(std::vector<HostCall> const& calls) {
    int open = -1;
    for (HostCall const& c : calls) {
        if (c.opcode == audioMasterBeginEdit) {
            if (open != -1)
                return false;
            open = c.index;
        } else if (c.opcode == audioMasterEndEdit) {
            if (open != c.index)
                return false;
            open = -1;
        }
    }
    return open == -1;
}

// Special gestures, run by both hosts with the same expectations.
inline std::vector<Action> controlTap(int x, int y) {
    std::vector<Action> out{{Action::kControl, 0, 0, 0, true}};
    for (Action const& a : click(x, y, 0))
        out.push_back(a);
    out.push_back({Action::kControl, 0, 0, 0, false});
    return out;
}
inline std::vector<Action> twoTaps(int x, int y) {
    std::vector<Action> out = click(x, y, 0);
    for (Action const& a : click(x, y, 0))
        out.push_back(a);
    return out;
}
// A tap on Regen at 0.5, then at once a drag from there to 0.75.
inline std::vector<Action> tapThenDrag() {
    std::vector<Action> out = click(133, 147, 0);
    out.push_back({Action::kPress, 133, 147});
    out.push_back({Action::kWait, 0, 0, 40});
    out.push_back({Action::kMove, 133, 134});
    out.push_back({Action::kWait, 0, 0, 40});
    out.push_back({Action::kMove, 133, 121});
    out.push_back({Action::kWait, 0, 0, 40});
    out.push_back({Action::kRelease, 133, 121});
    return out;
}
inline std::vector<Action> destroyedWhileHeld() {
    return {{Action::kPress, 133, 147}, {Action::kWait, 0, 0, 150}, {Action::kDestroyHostWindow},
            {Action::kWait, 0, 0, 150}, {Action::kRelease, 133, 147}};
}

} // namespace gestures
