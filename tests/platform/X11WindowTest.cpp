// Windows on a real X server (an Xvfb that the fixture starts), and the
// window behaviour that the XCB and the headless backends share.
//
// The test plays the host: it creates a top-level parent window on its own
// connection, lets the backend open the editor's child window on it, reads
// what is on the screen with get-image and sends real input with XTest.
#include "HeadlessBackend.h"
#include "Port.h"
#include "Window.h"
#include "RequiredTools.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// ------------------------------------------------------------------ the X server

using trellisor::test::XvfbServer;

// How long a wait for what the server or the window must do gives up: long
// enough for a loaded machine (and the sanitizers), and every wait returns
// as soon as it sees what it waits for.
constexpr auto kPatience = std::chrono::seconds(30);

// The server of the tests (24-bit), DISPLAY pointing at it. Without it the
// tests fail with its reason: XTest input and focus changes never go to the
// user's own display.
XvfbServer& xserver() {
    // Tests that open windows through the backend's default display rely on this server being the
    // one DISPLAY names.
    return XvfbServer::shared({.width = 320, .height = 240, .depth = 24});
}
// A 16-bit server for the pixel conversion, started on first use.
XvfbServer& xserver16() {
    // exportDisplay is false, so DISPLAY keeps pointing at the 24-bit server. The 16-bit test sets
    // DISPLAY itself around the open.
    return XvfbServer::shared({.width = 320, .height = 240, .depth = 16, .exportDisplay = false});
}

// ------------------------------------------------------------------ what a listener saw

struct Recorder : WindowListener {
    struct Click {
        // Window coordinates of the press, as delivered to the listener.
        Point where;
        int button;
        unsigned modifiers;
        // The pointer as queryPointer reported it inside the handler, or a default state when no
        // window is set.
        PointerState during;
    };
    std::vector<Click> clicks;
    std::vector<KeyEvent> keys;
    std::vector<float> wheel;
    int exposes = 0;
    // Set by the fixtures after the window opens. Until then, clicks record a default
    // PointerState.
    Window* window = nullptr;

    // Runs after the click is recorded, so inside it clicks already holds the press being handled.
    std::function<void()> duringMouseDown;
    void onMouseDown(Point where, int button, unsigned modifiers) override {
        // Like a control's tracking loop: ask the pointer while the button is down.
        clicks.push_back(Click{where, button, modifiers, window ? window->queryPointer() : PointerState{}});
        if (duringMouseDown)
            duringMouseDown();
    }
    long onKeyDown(KeyEvent const& k) override {
        keys.push_back(k);
        return 1;
    }
    void onWheel(float d) override { wheel.push_back(d); }
    void onExpose(Rect) override { ++exposes; }

    struct Drop {
        DropKind kind;
        std::vector<std::string> items;
        Point where;
    };
    std::vector<Drop> drops;
    // Returned from onDrop. Tests set it false so the source is told the drop was not accepted.
    bool acceptDrops = true;
    bool onDrop(DropKind kind, std::vector<std::string> const& items, Point where) override {
        drops.push_back(Drop{kind, items, where});
        return acceptDrops;
    }
};

// ------------------------------------------------------------------ harnesses

// The host side of a test: the parent window, the screen, the input.
class Harness {
public:
    // The host side, shared by both backends. Points are window coordinates, and button numbers
    // follow X's 1 (primary), 2 (middle) and 3 (secondary).
    virtual ~Harness() = default;
    virtual Backend& backend() = 0;
    virtual void* parent() = 0;
    virtual Rgb screenPixel(Window& w, int x, int y) = 0;
    virtual void press(Window& w, Point p, int xButton) = 0;
    virtual void release(Window& w, Point p, int xButton) = 0;
    virtual void destroyParent() = 0;
};

class HeadlessHarness : public Harness {
public:
    Backend& backend() override { return backend_; }
    // The headless backend takes the address of this int as its opaque parent handle.
    void* parent() override { return &parent_; }
    Rgb screenPixel(Window& w, int x, int y) override { return w.port().getPixel(x, y); }
    void press(Window& w, Point p, int xButton) override {
        // X buttons 1 and 3 map to primary and secondary. Every other number, including the
        // wheel's 4 and 5, becomes middle.
        int button = xButton == 1 ? kButtonPrimary : xButton == 3 ? kButtonSecondary : kButtonMiddle;
        // The pointer state is set before the event is posted, so queryPointer inside onMouseDown
        // sees the button held.
        backend_.clearPointer(PointerState{p, button, 0});
        static_cast<HeadlessWindow&>(w).postMouseDown(p, button, 0);
    }
    void release(Window& w, Point p, int) override {
        backend_.clearPointer(PointerState{p, kButtonNone, 0});
        static_cast<HeadlessWindow&>(w).postMouseUp(p);
    }
    // There is no parent to lose headless; the parent-gone test then only checks that closing
    // still works.
    void destroyParent() override {}

private:
    HeadlessBackend backend_;
    int parent_ = 0;
};

class X11Harness : public Harness {
public:
    static constexpr int kParentX = 10, kParentY = 20;

    // A parent window at (x, y) on the screen; x + 200 may leave the screen.
    explicit X11Harness(int x = kParentX, int y = kParentY, std::string const& display = xserver().display())
        : x_(x), y_(y) {
        // On any connection failure ok_ stays false, and callers check ok() before using the
        // harness.
        c_ = xcb_connect(display.c_str(), nullptr);
        if (!c_ || xcb_connection_has_error(c_))
            return;
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        parent_ = xcb_generate_id(c_);
        // Like a host's window, the parent takes keys.
        uint32_t values[] = {screen_->black_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                                                       XCB_EVENT_MASK_KEY_RELEASE};
        // 200 x 150 at (x, y) on the root. The backend's child goes inside it.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, parent_, screen_->root, int16_t(x), int16_t(y), 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(c_, parent_);
        // A round trip, so the parent exists on the server before the backend, on its own
        // connection, uses its id.
        sync();
        keysyms_ = xcb_key_symbols_alloc(c_);
        ok_ = true;
    }
    // Frees what the constructor took. The parent is destroyed only if destroyParent has not
    // already done so, and the flush sends that request before the disconnect.
    ~X11Harness() override {
        if (keysyms_)
            xcb_key_symbols_free(keysyms_);
        if (c_) {
            if (parent_ && !parentDestroyed_)
                xcb_destroy_window(c_, parent_);
            xcb_flush(c_);
            xcb_disconnect(c_);
        }
    }
    bool ok() const { return ok_; }

    Backend& backend() override { return x11Backend(); }
    // The X window id travels through the void* handle as an integer.
    void* parent() override { return reinterpret_cast<void*>(uintptr_t(parent_)); }

    // The children of the parent window.
    std::vector<xcb_window_t> children() {
        std::vector<xcb_window_t> out;
        // XCB replies are malloc'd and released with free. A failed query gives an empty list.
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(c_, xcb_query_tree(c_, parent_), nullptr);
        if (!r)
            return out;
        xcb_window_t* kids = xcb_query_tree_children(r);
        out.assign(kids, kids + xcb_query_tree_children_length(r));
        std::free(r);
        return out;
    }
    // A window's WM_NORMAL_HINTS as the ICCCM lays them out (18 words), or
    // none when it has no such property.
    std::vector<uint32_t> normalHints(xcb_window_t w) {
        // Reads at most 18 32-bit words. The value length is in bytes, so it is divided by 4. A
        // reply of another format, or no reply, yields an empty vector, and free(nullptr) is
        // harmless.
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
        std::vector<uint32_t> v;
        if (r && r->format == 32) {
            auto* words = static_cast<uint32_t*>(xcb_get_property_value(r));
            v.assign(words, words + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return v;
    }
    Rect geometry(xcb_window_t w) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        if (!g)
            return Rect{};
        // Relative to the parent, since get-geometry reports position within the parent.
        Rect r{g->x, g->y, g->x + g->width, g->y + g->height};
        std::free(g);
        return r;
    }
    Rgb screenPixel(Window& w, int x, int y) override {
        w.queryPointer();   // a round trip on the backend's connection: its drawing is done
        auto kids = children();
        // Any number of children other than one makes the read ambiguous. The odd colour {1,2,3}
        // then fails the caller's comparison instead of passing by chance.
        if (kids.size() != 1)
            return Rgb{1, 2, 3};
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, kids[0], int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        if (!img)
            return Rgb{1, 2, 3};
        uint8_t const* d = xcb_get_image_data(img);
        // The low three bytes, least significant first, form the 24-bit pixel that fromPixel turns
        // back into an Rgb.
        uint32_t v = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16;
        std::free(img);
        return fromPixel(v);
    }
    // The raw pixel value of the child window at (x, y), of 2 or 4 bytes.
    uint32_t rawPixel(Window& w, int x, int y) {
        w.queryPointer();
        auto kids = children();
        // The sentinel returned here fails every comparison with the expected 16-bit values.
        if (kids.size() != 1)
            return 0xdeadbeef;
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, kids[0], int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        if (!img)
            return 0xdeadbeef;
        uint8_t const* d = xcb_get_image_data(img);
        // A 16-bit image stores two bytes per pixel, and a 24-bit one the three used above.
        uint32_t v = img->depth == 16 ? uint32_t(d[0]) | uint32_t(d[1]) << 8
                                      : uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16;
        std::free(img);
        return v;
    }
    void moveTo(Point p) {
        // XTest motion with detail 0 is absolute on the root, so window points are shifted by the
        // parent's origin. The child sits at (0,0) of its parent, as the geometry test checks.
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root, int16_t(x_ + p.h),
                            int16_t(y_ + p.v), 0);
    }
    void press(Window&, Point p, int xButton) override {
        // The pointer moves first so the button event goes to the window under that point. The
        // sync makes sure the server has processed both before the test starts waiting.
        moveTo(p);
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, uint8_t(xButton), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void release(Window&, Point p, int xButton) override {
        moveTo(p);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, uint8_t(xButton), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void key(uint32_t keysym, bool shift = false) {
        // Both arrays come from malloc and are freed on every path.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(keysyms_, keysym);
        xcb_keycode_t* shiftCodes = xcb_key_symbols_get_keycode(keysyms_, 0xffe1);
        if (!codes || !shiftCodes) {
            std::free(codes);
            std::free(shiftCodes);
            ADD_FAILURE() << "no keycode for keysym " << keysym;
            return;
        }
        // Shift is held around the key press and release only when asked.
        if (shift)
            xcb_test_fake_input(c_, XCB_KEY_PRESS, shiftCodes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        if (shift)
            xcb_test_fake_input(c_, XCB_KEY_RELEASE, shiftCodes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(codes);
        std::free(shiftCodes);
        sync();
    }
    void destroyParent() override {
        // Destroying the parent destroys the backend's child with it on the server. The flag keeps
        // the destructor from destroying it again.
        xcb_destroy_window(c_, parent_);
        parentDestroyed_ = true;
        sync();
    }
    void remap() {
        // Unmapping and mapping the parent clears the child and produces Expose for it.
        xcb_unmap_window(c_, parent_);
        xcb_map_window(c_, parent_);
        sync();
    }
    // Get-input-focus is a cheap request. Its reply arrives only after every earlier request on
    // this connection has been processed.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    // Keyboard focus follows the pointer (the server's default without a
    // window manager), or stays on the host's top-level window.
    void focusFollowsPointer() {
        // Pointer-root focus: keys go to the window under the pointer.
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        sync();
    }
    void focusHostWindow() {
        // Focus on the parent, reverting to pointer-root if it goes away.
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, parent_, XCB_CURRENT_TIME);
        sync();
    }
    xcb_window_t parentWindow() const { return parent_; }
    xcb_keycode_t keycode(uint32_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(keysyms_, keysym);
        // 0 when the keysym has no keycode.
        xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    // --- an XDND drag source on the test's connection
    xcb_atom_t atom(char const* name) {
        // only_if_exists is 0, so the atom is created when missing. A failed reply gives 0.
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    xcb_window_t makeSource() {
        // A 1 x 1 window, never mapped, that owns XdndSelection. The drop target's conversion
        // request therefore arrives on this connection, where answerSelection handles it.
        xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, 0, nullptr);
        xcb_set_selection_owner(c_, w, atom("XdndSelection"), XCB_CURRENT_TIME);
        sync();
        return w;
    }
    void sendXdnd(xcb_window_t target, char const* type, uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3,
                  uint32_t d4) {
        xcb_client_message_event_t m;
        std::memset(&m, 0, sizeof m);
        m.response_type = XCB_CLIENT_MESSAGE;
        // XDND messages carry five 32-bit words.
        m.format = 32;
        m.window = target;
        m.type = atom(type);
        uint32_t d[5] = {d0, d1, d2, d3, d4};
        std::memcpy(m.data.data32, d, sizeof d);
        // An empty event mask sends the event to the client that created the target window, here
        // the backend.
        xcb_send_event(c_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&m));
        sync();
    }
    // Waits for an event of that type on the test's connection while the
    // window keeps processing its own; the caller frees it. Null after
    // kPatience.
    xcb_generic_event_t* awaitEvent(Window& w, uint8_t type) {
        // Both sides must run: the backend's reply often depends on its own processing, so
        // processEvents is called on every pass.
        auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            w.processEvents();
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                // The high bit marks an event that came through SendEvent. Masking it lets sent
                // and real events match alike. Events of other types are dropped.
                if ((e->response_type & 0x7f) == type)
                    return e;
                std::free(e);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }
    // Answers the pending request for the selection with data.
    bool answerSelection(Window& w, std::string const& data) {
        auto* e = reinterpret_cast<xcb_selection_request_event_t*>(awaitEvent(w, XCB_SELECTION_REQUEST));
        if (!e)
            return false;
        // Stores the data in the property and target the requestor asked for, 8 bits per item.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, e->requestor, e->property, e->target, 8,
                            uint32_t(data.size()), data.data());
        // The notify echoes the request's fields, which is how the requestor knows where to read
        // the data.
        xcb_selection_notify_event_t n;
        std::memset(&n, 0, sizeof n);
        n.response_type = XCB_SELECTION_NOTIFY;
        n.requestor = e->requestor;
        n.selection = e->selection;
        n.target = e->target;
        n.property = e->property;
        n.time = e->time;
        xcb_send_event(c_, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&n));
        std::free(e);
        sync();
        return true;
    }
    // The XdndAware version on a window, 0 when it has none.
    uint32_t xdndAware(xcb_window_t w) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom("XdndAware"), XCB_ATOM_ATOM, 0, 1), nullptr);
        // One 32-bit word, 4 bytes, holds the version. Anything else reads as 0.
        uint32_t v = (r && xcb_get_property_value_length(r) == 4) ? *static_cast<uint32_t*>(xcb_get_property_value(r)) : 0;
        std::free(r);
        return v;
    }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t parent_ = 0;
    xcb_key_symbols_t* keysyms_ = nullptr;
    bool parentDestroyed_ = false;
    bool ok_ = false;
    // The parent's origin on the root, used by moveTo to turn window points into screen points.
    int x_, y_;
};

// Runs the window's event processing until pred holds (at most kPatience).
bool waitFor(Window& w, std::function<bool()> const& pred) {
    auto end = std::chrono::steady_clock::now() + kPatience;
    // The predicate is checked after each round of processing and once more before the deadline
    // can end the wait. It returns early as soon as the predicate holds.
    for (;;) {
        w.processEvents();
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

} // namespace

// ------------------------------------------------------------------ shared behaviour

class WindowContract : public ::testing::TestWithParam<std::string> {
protected:
    // Members are destroyed in reverse order, so the window closes before the harness drops its
    // connection and parent.
    std::unique_ptr<Harness> harness;
    std::unique_ptr<Window> window;
    Recorder recorder;

    void SetUp() override {
        // "x11" selects the real server. Any other parameter selects the headless backend.
        if (GetParam() == "x11") {
            if (!xserver().available()) {
                TRELLISOR_REQUIRE_TOOLS("Xvfb");
                FAIL() << "no X server for the X11 window tests: " << xserver().reason();
            }
            auto x = std::make_unique<X11Harness>();
            ASSERT_TRUE(x->ok()) << "cannot connect to " << xserver().display();
            harness = std::move(x);
        } else {
            harness = std::make_unique<HeadlessHarness>();
        }
        // A 64 x 48 child inside the harness's parent. Only the window of the result is kept here.
        window.reset(harness->backend().openWindow(harness->parent(), 64, 48).window);
        ASSERT_TRUE(window) << "opening the child window failed";
        EXPECT_NE(window->nativeId(), 0u) << "every open window has an id a host can embed";
        recorder.window = window.get();
        window->setListener(&recorder);
        // Tests begin only after the first expose has reached the listener, so the window is on
        // screen before anything is checked.
        ASSERT_TRUE(waitFor(*window, [&] { return recorder.exposes > 0; })) << "no first expose";
    }
};

TEST_P(WindowContract, DrawnPixelsReachTheScreen) {
    Port& port = window->port();
    EXPECT_EQ(port.bounds(), (Rect{0, 0, 64, 48}));
    port.setForeColor(kRed);
    // Covers x 2..9 and y 3..7, so (9,7) is red and (10,7) is still white.
    port.fillRect(Rect{2, 3, 10, 8});
    port.setPixel(40, 30, kBlue);
    // The last pixel of the 64 x 48 port.
    port.setPixel(63, 47, Rgb{12, 34, 56});
    // Pushes the port's drawing to the screen before the harness reads it back.
    window->processEvents();
    EXPECT_EQ(harness->screenPixel(*window, 2, 3), kRed);
    EXPECT_EQ(harness->screenPixel(*window, 9, 7), kRed);
    EXPECT_EQ(harness->screenPixel(*window, 10, 7), kWhite);
    EXPECT_EQ(harness->screenPixel(*window, 40, 30), kBlue);
    EXPECT_EQ(harness->screenPixel(*window, 63, 47), (Rgb{12, 34, 56}));
    EXPECT_EQ(harness->screenPixel(*window, 0, 0), kWhite);
}

TEST_P(WindowContract, AClickIsDeliveredAtItsWindowPositionWhileTheButtonIsHeld) {
    harness->press(*window, Point{5, 7}, 1);
    ASSERT_TRUE(waitFor(*window, [&] { return !recorder.clicks.empty(); })) << "no click delivered";
    Recorder::Click const& c = recorder.clicks[0];
    EXPECT_EQ(c.where, (Point{5, 7}));
    EXPECT_EQ(c.button, kButtonPrimary);
    EXPECT_EQ(c.during.button, kButtonPrimary) << "the pointer reports the held button";
    EXPECT_EQ(c.during.where, (Point{5, 7}));
    // The release goes to a different point from the press. It must be reported there, not at the
    // press.
    harness->release(*window, Point{6, 9}, 1);
    MouseEvent up;
    bool gotUp = false;
    // The release is not passed to the listener. It waits in the window's queue until
    // takeMouseEvent asks for mouse-up, so this loop polls for it.
    for (auto end = std::chrono::steady_clock::now() + kPatience; !gotUp;) {
        gotUp = window->takeMouseEvent(kMaskMouseUp, &up);
        if (gotUp || std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(gotUp) << "the release is pending for whoever asks";
    EXPECT_EQ(up.where, (Point{6, 9}));
    PointerState after = window->queryPointer();
    EXPECT_EQ(after.button, kButtonNone);
    EXPECT_EQ(after.where, (Point{6, 9}));
    // Secondary button.
    harness->press(*window, Point{20, 21}, 3);
    ASSERT_TRUE(waitFor(*window, [&] { return recorder.clicks.size() == 2; }));
    EXPECT_EQ(recorder.clicks[1].button, kButtonSecondary);
    harness->release(*window, Point{20, 21}, 3);
}

TEST_P(WindowContract, ClosingAfterTheParentIsGoneIsSafe) {
    // Draws once while the parent still exists, then again after it is gone.
    window->port().fillRect(Rect{0, 0, 5, 5});
    harness->destroyParent();
    window->processEvents();
    window->port().fillRect(Rect{0, 0, 9, 9});
    window->flush();
    window->setCursor(kCursorShapeWatch);
    // Reporting no button ends loops that track while the button is held, such as the one in the
    // tracking test below.
    EXPECT_EQ(window->queryPointer().button, kButtonNone) << "tracking loops end";
    window->processEvents();
    window.reset();
    SUCCEED() << "closed without a crash";
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowContract, ::testing::Values("headless", "x11"),
                         [](auto const& info) { return info.param; });

// ------------------------------------------------------------------ X11 only

class X11Window : public ::testing::Test {
protected:
    // Destroyed in reverse order: the window closes before the host's connection.
    std::unique_ptr<X11Harness> host;
    std::unique_ptr<Window> window;
    Recorder recorder;

    void SetUp() override {
        if (!xserver().available()) {
            TRELLISOR_REQUIRE_TOOLS("Xvfb");
            FAIL() << "no X server for the X11 window tests: " << xserver().reason();
        }
        host = std::make_unique<X11Harness>();
        ASSERT_TRUE(host->ok());
        // Opens through x11Backend directly, without the harness interface.
        window.reset(x11Backend().openWindow(host->parent(), 64, 48).window);
        ASSERT_TRUE(window);
        recorder.window = window.get();
        window->setListener(&recorder);
        ASSERT_TRUE(waitFor(*window, [&] { return recorder.exposes > 0; }));
    }
};

// The size hints a window manager reads: the size as program-given size,
// minimum and maximum (flags PSize | PMinSize | PMaxSize), so it offers no
// resize.
void expectFixedSize(std::vector<uint32_t> const& hints, uint32_t width, uint32_t height) {
    ASSERT_EQ(hints.size(), 18u) << "no WM_NORMAL_HINTS";
    EXPECT_EQ(hints[0] & 0x38u, 0x38u) << "flags " << hints[0];
    EXPECT_EQ(hints[5], width) << "minimum width";
    EXPECT_EQ(hints[6], height) << "minimum height";
    EXPECT_EQ(hints[7], width) << "maximum width";
    EXPECT_EQ(hints[8], height) << "maximum height";
}

TEST_F(X11Window, IsOneChildOfTheHostsWindowWithTheEditorsSize) {
    auto kids = host->children();
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(window->nativeId(), kids[0]) << "the id a host embeds is the child's";
    // The child sits at (0,0) of its parent with the requested size.
    EXPECT_EQ(host->geometry(kids[0]), (Rect{0, 0, 64, 48}));
    expectFixedSize(host->normalHints(kids[0]), 64, 48);
    // The child's origin on the screen is the parent's origin.
    EXPECT_EQ(window->screenPosition(), (Point{X11Harness::kParentX, X11Harness::kParentY}));
    EXPECT_TRUE(window->isAlive());
    ASSERT_TRUE(window->setSize(80, 30));
    EXPECT_EQ(window->port().bounds(), (Rect{0, 0, 80, 30}));
    // A round trip on the backend's connection, so the resize is on the server before the host's
    // connection reads the geometry.
    window->queryPointer();
    EXPECT_EQ(host->geometry(kids[0]), (Rect{0, 0, 80, 30}));
    expectFixedSize(host->normalHints(kids[0]), 80, 30);
    // Closing the window must destroy the child, which the poll below checks.
    window.reset();
    // The server handles the two connections' requests in its own order.
    bool gone = false;
    for (auto end = std::chrono::steady_clock::now() + kPatience; !gone;) {
        gone = host->children().empty();
        if (gone || std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "closing destroys the child window";
}

TEST_F(X11Window, RepaintsFromItsPortOnExpose) {
    window->port().setForeColor(kBlue);
    window->port().fillRect(Rect{0, 0, 64, 48});
    window->processEvents();
    ASSERT_EQ(host->screenPixel(*window, 30, 30), kBlue);
    int before = recorder.exposes;
    // The expose must be answered from the port's pixels, since the server's cleared window no
    // longer holds the blue.
    host->remap();   // the server clears the window and sends Expose
    ASSERT_TRUE(waitFor(*window, [&] { return recorder.exposes > before; }));
    EXPECT_EQ(host->screenPixel(*window, 30, 30), kBlue);
    // The far top-right pixel checks that the whole window was repainted, not only the exposed
    // middle.
    EXPECT_EQ(host->screenPixel(*window, 63, 0), kBlue);
}

// Hosts take keys on their own windows and forward what they choose; the
// editor's child window must not take them away. Typed with the pointer
// over the editor, in both focus modes, a key reaches the host's window and
// never the editor's listener.
class X11WindowKeys : public X11Window, public ::testing::WithParamInterface<bool> {};

TEST_P(X11WindowKeys, AKeyTypedOverTheEditorReachesTheHostsWindow) {
    // true keeps focus on the host's top-level window; false lets focus follow the pointer.
    if (GetParam())
        host->focusHostWindow();
    else
        host->focusFollowsPointer();
    host->moveTo(Point{10, 10});   // over the editor's window
    host->sync();
    // Space is its own keysym, as every Latin-1 keysym equals its character code.
    host->key(' ');
    auto* e = reinterpret_cast<xcb_key_press_event_t*>(host->awaitEvent(*window, XCB_KEY_PRESS));
    ASSERT_NE(e, nullptr) << "the host's window never received the Space";
    // The press must come from the host's parent, not from a child that forwarded it.
    EXPECT_EQ(e->detail, host->keycode(' '));
    EXPECT_EQ(e->event, host->parentWindow());
    std::free(e);
    // Five extra rounds give the child time to deliver any key it may have taken.
    for (int i = 0; i < 5; ++i)
        window->processEvents();
    EXPECT_TRUE(recorder.keys.empty()) << "the editor's window took a key";
}

INSTANTIATE_TEST_SUITE_P(FocusModes, X11WindowKeys, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) {
                             return info.param ? std::string("FocusOnHostWindow") : std::string("FocusFollowsPointer");
                         });

TEST_F(X11Window, WheelReachesTheListener) {
    host->moveTo(Point{10, 10});
    host->sync();
    // By X convention buttons 4 and 5 are the wheel's steps, up and down. They must arrive as +1
    // and −1 wheel calls and not as clicks.
    host->press(*window, Point{10, 10}, 4);
    host->release(*window, Point{10, 10}, 4);
    host->press(*window, Point{10, 10}, 5);
    host->release(*window, Point{10, 10}, 5);
    ASSERT_TRUE(waitFor(*window, [&] { return recorder.wheel.size() >= 2; }));
    EXPECT_EQ(recorder.wheel[0], 1.0f);
    EXPECT_EQ(recorder.wheel[1], -1.0f);
    EXPECT_TRUE(recorder.clicks.empty()) << "wheel steps are not clicks";
}

TEST_F(X11Window, EventLoopDeliversAndWaits) {
    host->press(*window, Point{3, 3}, 1);
    auto start = std::chrono::steady_clock::now();
    // Runs the backend's loop for 0.05 seconds; the 0.045 lower bound allows for clock rounding.
    x11Backend().runEventLoop(0.05);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.045) << "the loop returned before its time";
    // Guards against a loop that never returns, not its speed: a loaded
    // machine may hold the process back for a long while.
    EXPECT_LT(took, double(kPatience.count())) << "the loop does not end";
    // The press is in the server, but the server may not have passed it on
    // within those 50 ms; the event loop alone goes on until it delivers it.
    for (auto end = std::chrono::steady_clock::now() + kPatience;
         recorder.clicks.empty() && std::chrono::steady_clock::now() < end;)
        x11Backend().runEventLoop(0.01);
    // Exactly one click: the press is delivered once, however many loop runs it took.
    ASSERT_EQ(recorder.clicks.size(), 1u) << "the event loop delivers the click, once";
    host->release(*window, Point{3, 3}, 1);
}

TEST_F(X11Window, ATrackingLoopPollsThePointerAndDrawsUntilTheRelease) {
    std::vector<Point> track;
    int polls = 0;
    bool nested = false;
    // The handler plays a control's tracking loop. It asks the pointer, draws at each position and
    // runs the event loop briefly. The nested flag keeps a click delivered during the loop from
    // starting a second loop.
    recorder.duringMouseDown = [&] {
        if (nested)
            return;
        nested = true;
        for (;;) {
            PointerState s = window->queryPointer();
            // The loop ends when queryPointer no longer reports the primary button held.
            if (s.button != kButtonPrimary)
                break;
            track.push_back(s.where);
            window->port().setPixel(s.where.h, s.where.v, kRed);
            // Short runs of the event loop flush the drawing and take in new input without passing
            // clicks to the running handler.
            x11Backend().runEventLoop(0.004);
            // On pass 3 the pointer moves with the button still held. On pass 6 a middle click
            // happens, then the primary release.
            if (++polls == 3) {
                host->moveTo(Point{30, 20});   // the user drags...
                host->sync();
            }
            if (polls == 6) {
                host->press(*window, Point{31, 21}, 2);   // ...presses the middle button meanwhile...
                host->release(*window, Point{31, 21}, 2);
                host->release(*window, Point{31, 21}, 1);   // ...and lets go
            }
            // A failing ASSERT here leaves only the lambda, so the test body goes on to its own
            // checks.
            ASSERT_LT(polls, 500) << "the loop never saw the release";
        }
        EXPECT_EQ(host->screenPixel(*window, 30, 20), kRed) << "drawing inside the loop reaches the screen";
        EXPECT_EQ(recorder.clicks.size(), 1u) << "no click is delivered into the running handler";
    };
    host->press(*window, Point{4, 4}, 1);
    // The middle click is delivered as the second click, only after the handler has returned.
    ASSERT_TRUE(waitFor(*window, [&] { return recorder.clicks.size() == 2; }));
    ASSERT_FALSE(track.empty());
    EXPECT_EQ(track.front(), (Point{4, 4}));
    // The middle button's press moved the pointer to (31, 21) before the
    // release: the loop sees every place the pointer held while the button
    // was down, the last one included.
    EXPECT_EQ(track.back(), (Point{31, 21}));
    EXPECT_EQ(recorder.clicks[1].button, kButtonMiddle) << "the click during the loop comes after it, once";
}

TEST_F(X11Window, ClosingRightAfterTheParentIsDestroyed) {
    host->destroyParent();
    // The close runs while the parent's destruction is still in flight on the server.
    window.reset();   // no event processed in between
    SUCCEED();
}

TEST_F(X11Window, ActsAsAnXdndDropTarget) {
    xcb_window_t child = host->children().at(0);
    EXPECT_EQ(host->xdndAware(child), 0u);
    // setDropTarget sets the XdndAware property; the round trip below lets the host read it.
    window->setDropTarget(true);
    window->queryPointer();
    // The property holds protocol version 5.
    EXPECT_EQ(host->xdndAware(child), 5u);
    xcb_window_t source = host->makeSource();
    xcb_atom_t copy = host->atom("XdndActionCopy");
    // XDND positions are root coordinates packed as x in the high 16 bits and y in the low 16
    // bits.
    uint32_t at = uint32_t(X11Harness::kParentX + 12) << 16 | uint32_t(X11Harness::kParentY + 9);

    // A drag of two files and a web link.
    host->sendXdnd(child, "XdndEnter", source, 5u << 24, host->atom("text/uri-list"), 0, 0);
    host->sendXdnd(child, "XdndPosition", source, 0, at, XCB_CURRENT_TIME, copy);
    // The target answers a position with XdndStatus. It names itself in word 0, sets bit 0 of word
    // 1 when it accepts, and gives the action in word 4.
    auto* status = reinterpret_cast<xcb_client_message_event_t*>(host->awaitEvent(*window, XCB_CLIENT_MESSAGE));
    ASSERT_NE(status, nullptr) << "no XdndStatus";
    EXPECT_EQ(status->type, host->atom("XdndStatus"));
    EXPECT_EQ(status->data.data32[0], child);
    EXPECT_EQ(status->data.data32[1] & 1, 1u) << "accepted";
    EXPECT_EQ(status->data.data32[4], copy);
    std::free(status);
    // Dropping makes the target request the selection, which answerSelection serves from the
    // source's connection.
    host->sendXdnd(child, "XdndDrop", source, 0, XCB_CURRENT_TIME, 0, 0);
    // In the uri-list, the comment line is skipped, %20 becomes a space, a localhost host is
    // accepted, and the http link is not delivered as a file.
    ASSERT_TRUE(host->answerSelection(*window, "file:///tmp/a%20b.wav\r\n# comment\r\n"
                                               "file://localhost/tmp/c.wav\r\nhttp://example.invalid/x\r\n"));
    auto* finished = reinterpret_cast<xcb_client_message_event_t*>(host->awaitEvent(*window, XCB_CLIENT_MESSAGE));
    ASSERT_NE(finished, nullptr) << "no XdndFinished";
    EXPECT_EQ(finished->type, host->atom("XdndFinished"));
    EXPECT_EQ(finished->data.data32[1] & 1, 1u);
    std::free(finished);
    ASSERT_EQ(recorder.drops.size(), 1u);
    EXPECT_EQ(recorder.drops[0].kind, kDropFiles);
    EXPECT_EQ(recorder.drops[0].items, (std::vector<std::string>{"/tmp/a b.wav", "/tmp/c.wav"}));
    // The root position is translated back to window coordinates by subtracting the parent's
    // origin.
    EXPECT_EQ(recorder.drops[0].where, (Point{12, 9}));

    // A text drop that the listener refuses: the source hears "not accepted".
    recorder.acceptDrops = false;
    // A drag offering two types, one of them text/plain, delivers the text as one item of kind
    // text.
    host->sendXdnd(child, "XdndEnter", source, 5u << 24, host->atom("image/png"), host->atom("text/plain"), 0);
    host->sendXdnd(child, "XdndPosition", source, 0, at, XCB_CURRENT_TIME, copy);
    // The status for this drag is not checked, only removed from the queue.
    std::free(host->awaitEvent(*window, XCB_CLIENT_MESSAGE));
    host->sendXdnd(child, "XdndDrop", source, 0, XCB_CURRENT_TIME, 0, 0);
    ASSERT_TRUE(host->answerSelection(*window, "hello drop"));
    finished = reinterpret_cast<xcb_client_message_event_t*>(host->awaitEvent(*window, XCB_CLIENT_MESSAGE));
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->data.data32[1] & 1, 0u);
    std::free(finished);
    ASSERT_EQ(recorder.drops.size(), 2u);
    EXPECT_EQ(recorder.drops[1].kind, kDropText);
    EXPECT_EQ(recorder.drops[1].items, (std::vector<std::string>{"hello drop"}));

    // No longer a target: refused at the first position, nothing delivered.
    window->setDropTarget(false);
    host->sendXdnd(child, "XdndEnter", source, 5u << 24, host->atom("text/uri-list"), 0, 0);
    host->sendXdnd(child, "XdndPosition", source, 0, at, XCB_CURRENT_TIME, copy);
    status = reinterpret_cast<xcb_client_message_event_t*>(host->awaitEvent(*window, XCB_CLIENT_MESSAGE));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->data.data32[1] & 1, 0u);
    std::free(status);
    EXPECT_EQ(host->xdndAware(child), 0u);
    EXPECT_EQ(recorder.drops.size(), 2u);
}

TEST(X11Backend, RefusesWhatItCannotOpen) {
    if (!xserver().available()) {
        TRELLISOR_REQUIRE_TOOLS("Xvfb");
        FAIL() << "no X server for the X11 window tests: " << xserver().reason();
    }
    X11Harness host;
    ASSERT_TRUE(host.ok());
    // Each failure says which value was wrong, for a user or a bug report.
    struct Case {
        void* parent;
        int width;
        OpenError error;
        const char* inReason;
    };
    // Each case names the part of the reason that must appear. The bad parent id must be quoted
    // back in hexadecimal, and a bad size as width x height.
    const Case cases[] = {
        {nullptr, 10, OpenError::badParent, "no X11 window"},
        {reinterpret_cast<void*>(uintptr_t(0x3fffff7)), 10, OpenError::parentNotFound, "0x3fffff7 does not exist"},
        {host.parent(), 0, OpenError::badSize, "0 x 10 pixels"},
        {host.parent(), 20000, OpenError::badSize, "20000 x 10 pixels"},
    };
    for (const Case& c : cases) {
        OpenedWindow opened = x11Backend().openWindow(c.parent, c.width, 10);
        EXPECT_EQ(opened.window, nullptr) << c.inReason;
        EXPECT_EQ(opened.error, c.error) << c.inReason;
        EXPECT_NE(opened.reason.find(c.inReason), std::string::npos) << opened.reason;
    }
    // Failed opens leave no child behind on the parent.
    EXPECT_TRUE(host.children().empty());
}

TEST(X11Backend, SaysWhichDisplayItCannotReach) {
    const char* saved = std::getenv("DISPLAY");
    std::string display = saved ? saved : "";
    // Nothing answers at this display.
    setenv("DISPLAY", ":9137", 1);  // no server there
    OpenedWindow opened = x11Backend().openWindow(reinterpret_cast<void*>(uintptr_t(0x200001)), 10, 10);
    // DISPLAY is put back before any check, so a failure cannot leave later tests pointing at a
    // dead display.
    if (saved)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(opened.window, nullptr);
    EXPECT_EQ(opened.error, OpenError::noDisplay);
    // The reason quotes the display name it tried.
    EXPECT_NE(opened.reason.find("\":9137\""), std::string::npos) << opened.reason;
}

TEST(X11Backend, TwoWindowsOnTwoParentsWorkSideBySide) {
    if (!xserver().available()) {
        TRELLISOR_REQUIRE_TOOLS("Xvfb");
        FAIL() << "no X server for the X11 window tests: " << xserver().reason();
    }
    // Parent a spans x 10..209 and b starts at 220, so neither covers the other's child.
    X11Harness a, b(220, 20);   // side by side, not overlapping
    ASSERT_TRUE(a.ok() && b.ok());
    std::unique_ptr<Window> wa(x11Backend().openWindow(a.parent(), 20, 20).window);
    std::unique_ptr<Window> wb(x11Backend().openWindow(b.parent(), 30, 10).window);
    ASSERT_TRUE(wa && wb);
    wa->port().setForeColor(kRed);
    wa->port().fillRect(Rect{0, 0, 20, 20});
    wb->port().setForeColor(kBlue);
    wb->port().fillRect(Rect{0, 0, 30, 10});
    // One run of the shared event loop serves both windows.
    x11Backend().runEventLoop(0.01);
    EXPECT_EQ(a.screenPixel(*wa, 5, 5), kRed);
    EXPECT_EQ(b.screenPixel(*wb, 5, 5), kBlue);
    // Closing one window must leave the other working.
    wa.reset();
    wb->port().setPixel(0, 0, kRed);
    x11Backend().runEventLoop(0.01);
    EXPECT_EQ(b.screenPixel(*wb, 0, 0), kRed);
}

TEST(X11Backend, ConvertsPixelsForA16BitScreen) {
    XvfbServer& server = xserver16();
    if (!server.available()) {
        TRELLISOR_REQUIRE_TOOLS("Xvfb");
        FAIL() << "16-bit X server not available: " << server.reason();
    }
    X11Harness host(X11Harness::kParentX, X11Harness::kParentY, server.display());
    ASSERT_TRUE(host.ok());
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // DISPLAY names the 16-bit server only around the open, so the backend connects there.
    setenv("DISPLAY", server.display().c_str(), 1);
    std::unique_ptr<Window> w(x11Backend().openWindow(host.parent(), 8, 2).window);
    setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_TRUE(w);
    Rgb const colours[] = {kRed, Rgb{0, 255, 0}, kBlue, kWhite, Rgb{12, 34, 56}, Rgb{0, 0, 0}};
    for (int i = 0; i < 6; ++i)
        w->port().setPixel(i, 1, colours[i]);
    w->processEvents();
    // Expected values are 5-6-5 pixels: red in the top 5 bits, green in the middle 6, blue in the
    // low 5, each taken from the high bits. For {12,34,56}: 12 >> 3 = 1, 34 >> 2 = 8 and 56 >> 3 =
    // 7 give 0x0907.
    uint32_t const expected[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, (12u >> 3) << 11 | (34u >> 2) << 5 | (56u >> 3), 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(host.rawPixel(*w, i, 1), expected[i]) << "pixel " << i;
}

TEST(X11Backend, TicksAreSixtiethsOfASecond) {
    using Clock = std::chrono::steady_clock;   // the monotonic clock the ticks count
    Backend& b = x11Backend();
    const Clock::time_point outerStart = Clock::now();
    // The outer clock reads enclose both tick reads, and the inner ones enclose only the delay.
    const uint32_t t0 = b.tickCount();
    const Clock::time_point innerStart = Clock::now();
    b.delay(6);
    const Clock::time_point innerEnd = Clock::now();
    const uint32_t t1 = b.tickCount();
    const Clock::time_point outerEnd = Clock::now();
    // 6 ticks are 100 ms. One tick of slack allows for where the reads fall against tick
    // boundaries.
    EXPECT_GE(t1 - t0, 5u) << "a delay of 6 ticks lasts at least 100 ms";
    // Guards against a delay that never ends, not its length: a loaded
    // machine may wake the process late.
    EXPECT_LT(innerEnd - innerStart, kPatience) << "the delay does not end";
    // Ticks are sixtieths of a second of the clock, however long the delay
    // took: the ticks counted lie within the clock's time around the reads,
    // give or take the tick each read may fall short of.
    const double outer = std::chrono::duration<double>(outerEnd - outerStart).count() * 60.0;
    const double inner = std::chrono::duration<double>(innerEnd - innerStart).count() * 60.0;
    EXPECT_LE(double(t1 - t0), outer + 1.0) << "ticks counted over " << outer << " sixtieths";
    EXPECT_GE(double(t1 - t0), inner - 1.0) << "ticks counted over " << inner << " sixtieths";
    // 30 ticks is half a second.
    EXPECT_EQ(b.doubleClickTicks(), 30u);
}

namespace {

// DISPLAY set for the scope, then put back.
class ScopedDisplay {
public:
    // A null display unsets DISPLAY.
    explicit ScopedDisplay(const char* display) {
        if (const char* d = std::getenv("DISPLAY"))
            saved_ = d;
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
    }
    ~ScopedDisplay() {
        // A DISPLAY that was unset, or set but empty, is left unset on the way out.
        if (saved_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", saved_.c_str(), 1);
    }

private:
    std::string saved_;
};

TEST(DisplayResources, XftDpiIsReadFromTheRootWindowsResourceDatabaseOfTheDisplay) {
    // A private server started with a resource database that sets Xft.dpi to 192. It does not
    // touch DISPLAY; the ScopedDisplay below points DISPLAY at it.
    XvfbServer own({.width = 64, .height = 64, .depth = 24, .exportDisplay = false, .xftDpi = 192});
    if (!own.start()) {
        TRELLISOR_REQUIRE_TOOLS("Xvfb");
        FAIL() << own.reason();
    }
    ScopedDisplay display(own.display().c_str());
    Backend& x11 = x11Backend();
    std::string value;
    ASSERT_TRUE(x11.displayResource("Xft.dpi", value));
    EXPECT_EQ(value, "192");
    // The database is replaced, and the new value must be seen with no reopening.
    ASSERT_TRUE(XvfbServer::setResources(own.display(), "Xft.antialias:\t1\nXft.dpi:\t96\n"));
    ASSERT_TRUE(x11.displayResource("Xft.dpi", value));
    EXPECT_EQ(value, "96") << "read again at every call";
    // A resource absent from the database answers false.
    EXPECT_FALSE(x11.displayResource("Xft.rgba", value));
    // An empty string leaves the display with no database at all.
    ASSERT_TRUE(XvfbServer::setResources(own.display(), ""));
    EXPECT_FALSE(x11.displayResource("Xft.dpi", value)) << "no database at all";
    {
        ScopedDisplay none(nullptr);
        // Without DISPLAY, and with a display nothing answers at, the lookup answers false.
        EXPECT_FALSE(x11.displayResource("Xft.dpi", value));
    }
    {
        ScopedDisplay unreachable(":4711");
        EXPECT_FALSE(x11.displayResource("Xft.dpi", value));
    }
}

}  // namespace
