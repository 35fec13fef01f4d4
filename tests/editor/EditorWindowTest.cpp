// The editor in a real X11 window, through the built plug-in module only.
//
// The test is the host: it starts its own Xvfb, loads Trellisor.so with
// dlopen, creates a top-level window and hands its id to effEditOpen, and
// runs a user-interface thread that calls effEditIdle about 30 times a
// second. Real pointer and key events come from XTest on the test's own
// connection while the plug-in tracks them inside effEditIdle; the screen is
// read back with get-image. Each test sets the server's Xft.dpi (96 unless
// it is about the scale) before the plug-in first asks for it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "AEffect.h"
#include "EditorPicture.h"
#include "FakeHost.h"
#include "GestureTable.h"
#include "Vst2GestureAdapter.h"
#include "UiThread.h"
#include "XTestGestures.h"
#include "Picture.h"
#include "RequiredTools.h"
#include "XvfbServer.h"
#include "OpenDescriptors.h"

namespace {

using namespace std::chrono_literals;

// How long a wait for what the plug-in or the server must do gives up. Every
// wait returns as soon as it sees what it waits for, so passing runs never
// wait this long; the figure is for a loaded machine and the sanitizers.
constexpr auto kPatience = 20s;

// Polls until done() holds or kPatience passes; answers done()'s last word.
bool pollUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

// ------------------------------------------------------------- the X server

// The window tests' server, started on first use, DISPLAY pointing at it;
// large enough for the editor at scale 2 (406 x 500).
trellisor::test::XvfbServer& xserver() {
    return trellisor::test::XvfbServer::shared({.width = 1024, .height = 768});
}

// ------------------------------------------------------------- host callback

// The host is the shared recording one (FakeHost.h); the tests read the
// gestures' calls from it: begin edit, automate and end edit.

// Waits (kPatience at most) for a recorded call with this opcode (and value,
// when given); the plug-in handles the pointer only at its next idle.
bool waitForCall(int32_t opcode, int32_t index, float opt = -1.0f) {
    return pollUntil([&] {
        for (const HostCall& c : FakeHost::filtered({audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit}))
            if (c.opcode == opcode && c.index == index && (opt < 0.0f || c.opt == opt))
                return true;
        return false;
    });
}

// The gestures' calls since the last take.
std::vector<HostCall> takeCalls() {
    return FakeHost::take({audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit});
}

// ------------------------------------------------------------- fixture

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xserver().available()) {
            TRELLISOR_REQUIRE_TOOLS("Xvfb");
            FAIL() << "no X server for the window test: " << xserver().reason();
        }
        FakeHost::reset();
        ASSERT_TRUE(trellisor::test::XvfbServer::setResources(
            xserver().display(), trellisor::test::XvfbServer::xftDpiResource(xftDpi)));
        module = dlopen(TRELLISOR_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        using Entry = AEffect* (*)(audioMasterCallback);
        auto entry = reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        effect = entry(FakeHost::callback);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->flags & effFlagsHasEditor, effFlagsHasEditor);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);

        ERect* rect = nullptr;
        ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 1);
        ASSERT_NE(rect, nullptr);
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        ASSERT_EQ(width, 203 * scale);
        ASSERT_EQ(height, 250 * scale);

        conn = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn))
            << "error " << xcb_connection_has_error(conn) << " on " << (getenv("DISPLAY") ? getenv("DISPLAY") : "(none)");
        screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        hostWindow = xcb_generate_id(conn);
        // Like a host's window, it takes the keys and forwards them.
        const uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, hostWindow, screen->root, 0, 0,
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(conn, hostWindow);
        sync();
        hostKeysyms = xcb_key_symbols_alloc(conn);
        ui = std::make_unique<testsupport::UiThread>(
            [this] { effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f); }, idlePeriod,
            [this] { forwardKeys(); });
    }

    void TearDown() override {
        if (ui) {
            ui->idling = false;
            dispatch(effEditClose);
            dispatch(effClose);
            ui.reset();
        }
        if (hostKeysyms)
            xcb_key_symbols_free(hostKeysyms);
        if (conn) {
            xcb_destroy_window(conn, hostWindow);
            xcb_disconnect(conn);
        }
        if (module)
            dlclose(module);
    }

    void sync() { free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr)); }

    // The host's key handling, on its UI thread: every key that reaches the
    // host's window is forwarded through effEditKeyDown / effEditKeyUp with
    // the character or virtual key code, as Linux hosts do, and the
    // plug-in's answer is recorded.
    struct ForwardedKey {
        uint32_t keysym;
        bool down;
        intptr_t answer;
    };
    void forwardKeys() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
                const uint32_t sym = xcb_key_symbols_get_keysym(hostKeysyms, k->detail, 0);
                int32_t character = 0;
                intptr_t virt = 0;
                switch (sym) {
                case 0xff51: virt = 11; break;   // left
                case 0xff52: virt = 12; break;   // up
                case 0xff53: virt = 13; break;   // right
                case 0xff54: virt = 14; break;   // down
                case 0x0020: virt = 7; break;    // space
                case 0xffe3: virt = 55; break;   // control
                default: character = int32_t(sym < 0x100 ? sym : 0); break;
                }
                const bool down = type == XCB_KEY_PRESS;
                const intptr_t answer = effect->dispatcher(effect, down ? effEditKeyDown : effEditKeyUp, character,
                                                           virt, nullptr, 0.0f);
                std::lock_guard<std::mutex> lock(keysMutex);
                forwarded.push_back({sym, down, answer});
            }
            free(e);
        }
    }
    std::vector<ForwardedKey> takeForwarded() {
        std::lock_guard<std::mutex> lock(keysMutex);
        std::vector<ForwardedKey> out;
        out.swap(forwarded);
        return out;
    }
    // Waits (kPatience at most) for the host to have forwarded a press of
    // keysym.
    bool waitForForwarded(uint32_t keysym) {
        return pollUntil([&] {
            std::lock_guard<std::mutex> lock(keysMutex);
            for (const ForwardedKey& k : forwarded)
                if (k.keysym == keysym && k.down)
                    return true;
            return false;
        });
    }

    void openEditor() {
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(hostWindow))), 1);
        ui->idling = true;
        ASSERT_TRUE(ui->waitIdles(6)) << testsupport::UiThread::kStarved;
    }

    // XTest input at frame coordinates (the host window sits at the origin).
    void moveTo(int x, int y) {
        xcb_test_fake_input(conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, int16_t(x),
                            int16_t(y), 0);
        sync();
    }
    // XTest input is in the server once sync returns; the tests then wait
    // on what they can observe (a host call, an idle, the screen).
    void button(bool down) {
        xcb_test_fake_input(conn, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        sync();
    }
    void key(uint32_t keysym, bool down) {
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(conn);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, keysym);
        ASSERT_NE(codes, nullptr);
        xcb_test_fake_input(conn, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        free(codes);
        xcb_key_symbols_free(syms);
        sync();
    }
    // A click whose press is held until the plug-in has answered it.
    void clickAt(int x, int y, int32_t opcode, int32_t index) {
        moveTo(x, y);
        button(true);
        EXPECT_TRUE(waitForCall(opcode, index)) << "no answer to the press at " << x << ", " << y;
        button(false);
        ASSERT_TRUE(ui->waitIdles(3)) << testsupport::UiThread::kStarved;
    }
    float parameter(int32_t index) { return effect->getParameter(effect, index); }

    // The host window's pixels, 0x00RRGGBB.
    std::vector<uint32_t> screenshot() {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            conn,
            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, hostWindow, 0, 0, uint16_t(width),
                          uint16_t(height), ~0u),
            nullptr);
        std::vector<uint32_t> pixels;
        if (!image)
            return pixels;
        const int bytes = xcb_get_image_data_length(image);
        if (bytes == width * height * 4) {
            pixels.resize(size_t(width) * size_t(height));
            std::memcpy(pixels.data(), xcb_get_image_data(image), size_t(bytes));
            for (uint32_t& p : pixels)
                p &= 0x00FFFFFF;
        }
        free(image);
        return pixels;
    }
    // A screenshot once shows(shot) holds, or the last one after kPatience:
    // the plug-in draws on a connection of its own, which a round trip on
    // the test's does not order, so what its idles drew may reach the
    // screen a little later.
    std::vector<uint32_t> screenshotOnce(const std::function<bool(const std::vector<uint32_t>&)>& shows) {
        std::vector<uint32_t> shot;
        pollUntil([&] {
            shot = screenshot();
            return shot.size() == size_t(width) * size_t(height) && shows(shot);
        });
        return shot;
    }

    // Whether the handle picture's non-white pixels show with its top-left
    // corner at (left, top).
    bool handleShowsAt(const std::vector<uint32_t>& shot, const platform::Picture& handle, int left,
                       int top) {
        int compared = 0;
        for (int v = 0; v < handle.height(); ++v)
            for (int h = 0; h < handle.width(); ++h) {
                const uint32_t want = handle.pixels()[size_t(v) * size_t(handle.width()) + size_t(h)];
                if (want == 0xFFFFFF)
                    continue;   // left out by transparent drawing
                ++compared;
                if (shot[size_t(top + v) * size_t(width) + size_t(left + h)] != want)
                    return false;
            }
        return compared > 0;
    }

    // The screen's resolution, and the editor's scale it gives.
    int xftDpi = 96;
    int scale = 1;
    void* module = nullptr;
    AEffect* effect = nullptr;
    int width = 0;
    int height = 0;
    std::chrono::milliseconds idlePeriod = 33ms;   // the host's idle timer
    xcb_key_symbols_t* hostKeysyms = nullptr;
    std::mutex keysMutex;
    std::vector<ForwardedKey> forwarded;
    xcb_connection_t* conn = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t hostWindow = 0;
    // The dispatcher on the host's UI thread.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return ui->call([=, this] { return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f); });
    }
    std::unique_ptr<testsupport::UiThread> ui;
};

TEST_F(EditorWindow, GesturesReachTheHostAndTheScreenShowsThem) {
    openEditor();
    takeCalls();

    // Drag Regen from 0.25 to 0.75 (free click: row 95 + 104 (1 - value)).
    moveTo(133, 173);
    button(true);
    ASSERT_TRUE(waitForCall(audioMasterBeginEdit, 1)) << "the drag did not start";
    moveTo(133, 150);
    moveTo(133, 121);
    ASSERT_TRUE(waitForCall(audioMasterAutomate, 1, 0.75f)) << "the drag did not arrive";
    button(false);
    ASSERT_TRUE(ui->waitIdles(3)) << testsupport::UiThread::kStarved;
    auto calls = takeCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls.front().index, 1);
    EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
    EXPECT_EQ(calls.back().index, 1);
    const HostCall& lastAutomate = calls[calls.size() - 2];
    EXPECT_EQ(lastAutomate.opcode, audioMasterAutomate);
    EXPECT_EQ(lastAutomate.index, 1);
    EXPECT_EQ(lastAutomate.opt, 0.75f);
    for (size_t i = 1; i + 1 < calls.size(); ++i)
        EXPECT_EQ(calls[i].opcode, audioMasterAutomate) << "call " << i;
    EXPECT_EQ(parameter(1), 0.75f);

    // The Type switch, 60 rows below its top: 0.5, bracketed.
    clickAt(30, 143, audioMasterBeginEdit, 2);
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[1].index, 2);
    EXPECT_EQ(calls[1].opt, 0.5f);
    EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(parameter(2), 0.5f);

    // keepfreqs toggles on, without a bracket.
    clickAt(60, 70, audioMasterAutomate, 3);
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[0].index, 3);
    EXPECT_EQ(calls[0].opt, 1.0f);
    EXPECT_EQ(parameter(3), 1.0f);

    // The host moves FreqNudge; the handle follows at the next idle.
    platform::PictureStore& store = platform::PictureStore::resources();
    const platform::Picture* freqHandle = store.picture(130);
    const platform::Picture* regenHandle = store.picture(132);
    ASSERT_NE(freqHandle, nullptr);
    ASSERT_NE(regenHandle, nullptr);
    effect->setParameter(effect, 0, 0.2f);
    ASSERT_TRUE(ui->waitIdles(3)) << testsupport::UiThread::kStarved;
    auto shot = screenshotOnce([&](const auto& s) { return handleShowsAt(s, *freqHandle, 72, 87 + 83); });
    ASSERT_EQ(shot.size(), size_t(width) * size_t(height));
    EXPECT_TRUE(handleShowsAt(shot, *freqHandle, 72, 87 + 83)) << "FreqNudge at 0.2";
    EXPECT_FALSE(handleShowsAt(shot, *freqHandle, 72, 87 + 52)) << "no longer at the middle";

    // Command-click (Control on X11) puts FreqNudge back to its default.
    moveTo(80, 120);
    key(0xffe3, true);   // Control_L
    button(true);
    EXPECT_TRUE(waitForCall(audioMasterAutomate, 0, 0.5f));
    button(false);
    key(0xffe3, false);
    ASSERT_TRUE(ui->waitIdles(3)) << testsupport::UiThread::kStarved;
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_EQ(calls[0].opt, 0.5f);
    EXPECT_EQ(parameter(0), 0.5f);

    // Keys typed with the pointer over the editor reach the host's window,
    // which forwards them. An arrow key: the focus left the sliders with the
    // last click, so it reaches Thresh, the last view that takes keys, and
    // the answer is 1 (used); Space is used by no view: 0, the host's.
    takeForwarded();
    moveTo(100, 40);
    key(0xff52, true);   // Up
    key(0xff52, false);
    EXPECT_TRUE(waitForCall(audioMasterAutomate, 5)) << "the key did not reach Thresh";
    key(0x20, true);     // Space
    key(0x20, false);
    EXPECT_TRUE(waitForForwarded(0x20)) << "Space did not reach the host's window";
    ASSERT_TRUE(ui->waitIdles(3)) << testsupport::UiThread::kStarved;
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0].opt, 0.95f);
    EXPECT_FLOAT_EQ(parameter(5), 0.95f);
    const std::vector<ForwardedKey> keys = takeForwarded();
    ASSERT_EQ(keys.size(), 4u) << "Up and Space, down and up, each forwarded once";
    EXPECT_EQ(keys[0].keysym, 0xff52u);
    EXPECT_EQ(keys[0].answer, 1) << "a used key is answered 1";
    EXPECT_EQ(keys[2].keysym, 0x20u);
    EXPECT_EQ(keys[2].answer, 0) << "a key no view uses is answered 0";
    EXPECT_EQ(keys[3].answer, 0);

    // The screen: Regen's handle top at row 87 + trunc(0.25 x 104) = 113.
    shot = screenshotOnce([&](const auto& s) {
        return handleShowsAt(s, *regenHandle, 124, 87 + 26) && handleShowsAt(s, *freqHandle, 72, 87 + 52);
    });
    EXPECT_TRUE(handleShowsAt(shot, *regenHandle, 124, 87 + 26));
    EXPECT_FALSE(handleShowsAt(shot, *regenHandle, 124, 87 + 78)) << "gone from its start";
    EXPECT_TRUE(handleShowsAt(shot, *freqHandle, 72, 87 + 52)) << "FreqNudge back at the middle";
}

int childWindows(xcb_connection_t* conn, xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr);
    if (!tree)
        return -1;
    const int n = xcb_query_tree_children_length(tree);
    free(tree);
    return n;
}

// The number of children of window once it is expected, or the last number
// read when kPatience passes. The plug-in creates and destroys its window on
// a connection of its own, and its close destroys and disconnects without
// waiting for the server; a round trip on the test's connection does not
// order the other connection's requests, so the count is read until it
// settles.
int childWindowsOnceThereAre(xcb_connection_t* conn, xcb_window_t window, int expected) {
    int n = -1;
    pollUntil([&] { return (n = childWindows(conn, window)) == expected; });
    return n;
}

TEST_F(EditorWindow, HundredOpenCloseCyclesLeaveNothingBehind) {
    auto cycle = [this] {
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(hostWindow))), 1);
        ASSERT_EQ(childWindowsOnceThereAre(conn, hostWindow, 1), 1) << "the editor is not the one child";
        dispatch(effEditIdle);
        dispatch(effEditIdle);
        dispatch(effEditClose);
        ASSERT_EQ(childWindowsOnceThereAre(conn, hostWindow, 0), 0) << "the editor's window outlives its close";
    };
    FakeHost::recording = false;  // the host's log would count as heap growth
    ASSERT_NO_FATAL_FAILURE(cycle());   // fonts and pictures are loaded once per process
    const int descriptors = testsupport::openDescriptors();
    const int rootWindows = childWindows(conn, screen->root);
    const size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 100; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle()) << "cycle " << i;
    EXPECT_EQ(testsupport::openDescriptors(), descriptors) << "display connections are closed";
    EXPECT_EQ(childWindows(conn, screen->root), rootWindows);
    const size_t grown = mallinfo2().uordblks > heap ? mallinfo2().uordblks - heap : 0;
    EXPECT_LT(grown, 64u * 1024u) << "heap grew by " << grown << " bytes over 100 cycles";
}

}  // namespace

namespace {

TEST_F(EditorWindow, HostWindowDestroyedBeforeCloseIsSurvived) {
    openEditor();
    ui->idling = false;
    xcb_destroy_window(conn, hostWindow);
    sync();
    // Idle and mouse requests on the orphaned editor, then the close the
    // host sends at last: all harmless.
    dispatch(effEditIdle);
    dispatch(effEditIdle);
    EXPECT_EQ(dispatch(effEditMouse, 30, 143), 1);
    dispatch(effEditClose);
    EXPECT_EQ(parameter(2), 0.0f) << "nothing reached the Type switch";
    // A new host window takes the editor again.
    hostWindow = xcb_generate_id(conn);
    const uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, hostWindow, screen->root, 0, 0, uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(conn, hostWindow);
    sync();
    openEditor();
    EXPECT_EQ(childWindowsOnceThereAre(conn, hostWindow, 1), 1);
}

// ------------------------------------------------------------- the gesture table

// The gesture table (GestureTable.h) with real XTest input, the host idling
// the editor at 10 Hz or 30 Hz, read through the VST 2 adapter, on a screen
// of 96 dpi (scale 1) and of 192 dpi (scale 2, touched at device pixels):
// the table's expectations are the same at both scales. Input is sent
// without pauses except the gesture's own waits, so a tap's press and
// release both arrive between two idles.
struct GestureSetting {
    int idleHz;
    int xftDpi;
    int scale;
};
void PrintTo(const GestureSetting& s, std::ostream* out) {
    *out << s.idleHz << " Hz, " << s.xftDpi << " dpi, scale " << s.scale;
}
class EditorWindowGestures : public EditorWindow, public ::testing::WithParamInterface<GestureSetting> {
protected:
    void SetUp() override {
        idlePeriod = std::chrono::milliseconds(1000 / GetParam().idleHz);
        xftDpi = GetParam().xftDpi;
        scale = GetParam().scale;
        EditorWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        adapter = std::make_unique<Vst2GestureAdapter>(effect);
        openEditor();
    }
    void reset(const std::vector<std::pair<int, float>>& preset = {}) {
        for (int32_t i = 0; i < 7; ++i)
            adapter->setParameter(i, gestures::kDefaults[i]);
        for (const auto& [index, value] : preset)
            adapter->setParameter(index, value);
        ASSERT_TRUE(ui->waitIdles(3)) << testsupport::UiThread::kStarved;
        adapter->takeHeard();
    }
    gestures::Outcome perform(const std::vector<gestures::Action>& actions) {
        gestures::XTestInput input(conn, 0, 0, scale);
        input.perform(actions, [this] { xcb_destroy_window(conn, hostWindow); });
        // perform answers a value, so the assertion sits in a lambda: the
        // failure is fatal for the test, and the outcome read after it
        // fails the case as well.
        [&] { ASSERT_TRUE(ui->waitIdles(4)) << testsupport::UiThread::kStarved; }();
        return adapter->outcome();
    }
    std::unique_ptr<Vst2GestureAdapter> adapter;
};

TEST_P(EditorWindowGestures, ATapDoesWhatAClickHeldFor100msDoes) {
    gestures::expectTapsDoWhatHeldClicksDo([this](const auto& preset) { reset(preset); },
                                           [this](const auto& actions) { return perform(actions); });
}

TEST_P(EditorWindowGestures, EveryGestureOfTheTableLeavesWhatItMust) {
    gestures::runGestureCases([this](const auto& preset) { reset(preset); },
                              [this](const auto& actions) { return perform(actions); });
}

TEST_P(EditorWindowGestures, TheHostWindowDestroyedBetweenPressAndReleaseEndsTheGesture) {
    reset();
    const gestures::Outcome out = perform(gestures::destroyedWhileHeld());
    EXPECT_EQ(out.parameters[1], 0.5f);
    EXPECT_FALSE(out.heard.empty());
    EXPECT_TRUE(gestures::bracketsBalance(out.heard)) << gestures::describe(out.heard);
    ASSERT_TRUE(ui->waitIdles(3)) << "the host's idle no longer comes back";
    EXPECT_EQ(dispatch(effEditClose), 0);
}

INSTANTIATE_TEST_SUITE_P(IdleRates, EditorWindowGestures,
                         ::testing::Values(GestureSetting{gestures::kIdleRatesHz[0], 96, 1},
                                           GestureSetting{gestures::kIdleRatesHz[1], 96, 1},
                                           GestureSetting{gestures::kIdleRatesHz[0], 192, 2},
                                           GestureSetting{gestures::kIdleRatesHz[1], 192, 2}),
                         [](const ::testing::TestParamInfo<GestureSetting>& info) {
                             return std::to_string(info.param.idleHz) + "Hz_" + std::to_string(info.param.xftDpi) +
                                    "dpi";
                         });

// ------------------------------------------------------------- the scale

// An effect of its own per case, on the fixture's connection: the screen's
// Xft.dpi and TRELLISOR_SCALE set before the host asks for the size; the
// size answered, the window the editor opens and its pixels.
TEST_F(EditorWindow, TheSizeAnsweredAndTheWindowOpenedFollowTheScreenAndTheUsersChoice) {
    struct Case {
        const char* resources;   // the server's resource database
        const char* userScale;   // TRELLISOR_SCALE, or null
        int scale;
    };
    const Case cases[] = {
        {"Xft.dpi:\t96\n", nullptr, 1},
        {"Xft.dpi:\t192\n", nullptr, 2},
        {"Xft.antialias:\t1\nXft.dpi:\t144\n", nullptr, 2},
        {"Xft.dpi:\t120\n", nullptr, 1},
        {"", nullptr, 1},                       // no resources at all
        {"Xft.dpi:\tlarge\n", nullptr, 1},    // unreadable: 1, never an error
        {"Xft.dpi:\t192\n", "1", 1},
        {"Xft.dpi:\t96\n", "2", 2},
        {"Xft.dpi:\t192\n", "3", 1},
    };
    ui->idling = false;
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
    const std::vector<float> defaults(gestures::kDefaults, gestures::kDefaults + 7);
    const testsupport::ScratchDir work;
    ASSERT_FALSE(work.path().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("resources \"") + c.resources + "\", TRELLISOR_SCALE " +
                     (c.userScale ? c.userScale : "unset"));
        ASSERT_TRUE(trellisor::test::XvfbServer::setResources(xserver().display(), c.resources));
        if (c.userScale)
            setenv("TRELLISOR_SCALE", c.userScale, 1);
        else
            unsetenv("TRELLISOR_SCALE");
        AEffect* e = entry(FakeHost::callback);
        ASSERT_NE(e, nullptr);
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
        ERect* rect = nullptr;
        ASSERT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f), 1);
        const int w = rect->right - rect->left, h = rect->bottom - rect->top;
        EXPECT_EQ(w, 203 * c.scale);
        EXPECT_EQ(h, 250 * c.scale);
        // The screen changes between the size and the open: the editor keeps
        // the scale it answered with.
        ASSERT_TRUE(trellisor::test::XvfbServer::setResources(xserver().display(),
                                                              c.scale == 1 ? "Xft.dpi:\t192\n" : "Xft.dpi:\t96\n"));
        xcb_window_t parent = xcb_generate_id(conn);
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, uint16_t(w), uint16_t(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(conn, parent);
        sync();
        ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(parent)), 0.0f), 1);
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, parent), nullptr);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(xcb_query_tree_children_length(tree), 1);
        const xcb_window_t child = xcb_query_tree_children(tree)[0];
        free(tree);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, child), nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->width, w);
        EXPECT_EQ(g->height, h);
        free(g);
        // Drawn: the headless editor at that scale, to the pixel.
        const testsupport::Pixels expected = testsupport::headlessEditor(defaults, work.path(), c.scale);
        // The host idles until the window shows the editor (kPatience at most).
        size_t differing = size_t(-1);
        pollUntil([&] {
            e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
            differing = testsupport::differingPixels(testsupport::windowPixels(conn, parent, w, h), expected);
            return differing == 0;
        });
        EXPECT_EQ(differing, 0u) << "the window is not the headless editor at scale " << c.scale;
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        xcb_destroy_window(conn, parent);
        sync();
    }
    unsetenv("TRELLISOR_SCALE");
}

}  // namespace
