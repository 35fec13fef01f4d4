// The gesture table's actions (GestureTable.h) as real X input through
// XTest, for the tests that run an editor in a real X window under Xvfb
// (the VST 2 editor, the LV2 UI, a real host's plug-in window). Positions
// are the editor's own, in logical pixels; origin is where its window's
// top-left corner lies on the screen, and an editor at scale 2 is touched
// at device pixels: each position at the last device pixel of its logical
// pixel. Input is sent without pauses except the gesture's own
// waits, so a tap's press and release both arrive between two idles.
//
// Header-only; the test links xcb, xcb-xtest and xcb-keysyms.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "GestureTable.h"

namespace gestures {

class XTestInput {
public:
    // conn: the test's own connection to the server the editor is on.
    XTestInput(xcb_connection_t* conn, int originX = 0, int originY = 0, int scale = 1)
        : conn(conn), root(xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root), x0(originX), y0(originY),
          scale(scale) {}

    void sync() { std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr)); }

    void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0) {
        xcb_test_fake_input(conn, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root : XCB_NONE,
                            int16_t(x0 + x * scale + scale - 1), int16_t(y0 + y * scale + scale - 1), 0);
        sync();
    }

    // Performs the actions; kDestroyHostWindow calls destroyHostWindow.
    void perform(const std::vector<Action>& actions, const std::function<void()>& destroyHostWindow = {}) {
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(conn);
        xcb_keycode_t* control = xcb_key_symbols_get_keycode(syms, 0xffe3);  // Control_L
        xcb_keycode_t* shift = xcb_key_symbols_get_keycode(syms, 0xffe1);    // Shift_L
        EXPECT_TRUE(control && shift) << "the server's keymap lacks Control_L or Shift_L";
        for (const Action& a : actions) {
            switch (a.kind) {
            case Action::kPress:
                fake(XCB_MOTION_NOTIFY, 0, a.x, a.y);
                fake(XCB_BUTTON_PRESS, 1);
                break;
            case Action::kRelease:
                fake(XCB_BUTTON_RELEASE, 1);
                break;
            case Action::kMove:
                fake(XCB_MOTION_NOTIFY, 0, a.x, a.y);
                break;
            case Action::kWait:
                std::this_thread::sleep_for(std::chrono::milliseconds(a.ms));
                break;
            case Action::kControl:
            case Action::kShift:
                if (xcb_keycode_t* code = a.kind == Action::kControl ? control : shift)
                    fake(a.down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code[0]);
                break;
            case Action::kWheel:
                // Buttons 4 and 5: a step away from the user, and towards.
                fake(XCB_MOTION_NOTIFY, 0, a.x, a.y);
                for (int i = 0; i < (a.steps < 0 ? -a.steps : a.steps); ++i) {
                    fake(XCB_BUTTON_PRESS, a.steps < 0 ? 5 : 4);
                    fake(XCB_BUTTON_RELEASE, a.steps < 0 ? 5 : 4);
                }
                break;
            case Action::kDestroyHostWindow:
                if (destroyHostWindow)
                    destroyHostWindow();
                sync();
                break;
            }
        }
        std::free(control);
        std::free(shift);
        xcb_key_symbols_free(syms);
    }

private:
    xcb_connection_t* conn;
    xcb_window_t root;
    int x0, y0;
    int scale;
};

}  // namespace gestures
