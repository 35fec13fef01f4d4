// The headless backend: scripted pointer, manual clock, event delivery,
// drops, and the backend selection.
#include "HeadlessBackend.h"
#include "HostToolkit.h"
#include "Port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Records each listener callback as one text line so the tests can compare the order and the
// arguments of the delivered events in one assertion.
struct Recorder : WindowListener {
    std::vector<std::string> log;
    // Returned by onKeyDown, so a test can choose the answer that the window sees for a key press.
    long keyAnswer = -1;
    bool acceptDrop = true;
    // Runs inside onMouseDown, while the window is delivering that press, so a test can act from
    // within a handler.
    std::function<void()> duringMouseDown;

    void onMouseDown(Point where, int button, unsigned modifiers) override {
        log.push_back("down " + std::to_string(where.h) + "," + std::to_string(where.v) + " b" +
                      std::to_string(button) + " m" + std::to_string(modifiers));
        if (duringMouseDown)
            duringMouseDown();
    }
    long onKeyDown(KeyEvent const& k) override {
        log.push_back("key " + std::to_string(k.character) + " v" + std::to_string(k.virt) + " m" +
                      std::to_string(k.modifier));
        return keyAnswer;
    }
    long onKeyUp(KeyEvent const& k) override {
        log.push_back("keyup " + std::to_string(k.character));
        return -1;
    }
    void onWheel(float d) override { log.push_back("wheel " + std::to_string(int(d))); }
    void onExpose(Rect r) override { log.push_back("expose " + std::to_string(r.width()) + "x" + std::to_string(r.height())); }
    bool onDrop(DropKind kind, std::vector<std::string> const& items, Point where) override {
        std::string s = "drop " + std::to_string(int(kind)) + " @" + std::to_string(where.h) + "," + std::to_string(where.v);
        for (auto const& i : items)
            s += " " + i;
        log.push_back(s);
        return acceptDrop;
    }
};

class Headless : public ::testing::Test {
protected:
    HeadlessBackend backend;
    Recorder recorder;
    std::unique_ptr<Window> window;
    // The same object as window, seen as the headless type so the tests can reach its post, inject
    // and count methods.
    HeadlessWindow* hw = nullptr;

    void SetUp() override {
        // Its address serves only as a non-null parent handle for the new window.
        int parent = 0;
        // The fixture's unique_ptr owns the opened window, and releasing it closes the window.
        window.reset(backend.openWindow(&parent, 40, 30).window);
        ASSERT_TRUE(window);
        // The cast relies on the headless backend creating HeadlessWindow objects.
        hw = static_cast<HeadlessWindow*>(window.get());
        window->setListener(&recorder);
    }
};

} // namespace

TEST_F(Headless, OpensAWindowOfTheSizeOnItsParent) {
    EXPECT_EQ(window->port().bounds(), (Rect{0, 0, 40, 30}));
    EXPECT_NE(hw->parent(), nullptr);
    EXPECT_EQ(backend.windows().size(), 1u);
    // A zero width is refused with an error code and a reason that quotes the size, and no window
    // is returned.
    platform::OpenedWindow refused = backend.openWindow(nullptr, 0, 10);
    EXPECT_EQ(refused.window, nullptr);
    EXPECT_EQ(refused.error, platform::OpenError::badSize);
    EXPECT_NE(refused.reason.find("0 x 10"), std::string::npos) << refused.reason;
    // A new window has one expose of its whole size waiting to be delivered.
    window->processEvents();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"expose 40x30"}));
    // Destroying the window removes it from the backend's list.
    window.reset();
    EXPECT_TRUE(backend.windows().empty());
}

TEST_F(Headless, PointerScriptIsConsumedOneQueryAtATime) {
    // With the script empty, a query reports no button pressed.
    EXPECT_EQ(window->queryPointer().button, kButtonNone);
    backend.pushPointer(PointerState{Point{3, 4}, kButtonPrimary, kModifierShift});
    backend.pushPointer(PointerState{Point{5, 6}, kButtonPrimary, 0});
    backend.pushPointer(PointerState{Point{7, 8}, kButtonNone, 0});
    PointerState a = window->queryPointer();
    EXPECT_EQ(a.where, (Point{3, 4}));
    EXPECT_EQ(a.modifiers, unsigned(kModifierShift));
    EXPECT_EQ(window->queryPointer().where, (Point{5, 6}));
    EXPECT_EQ(window->queryPointer().where, (Point{7, 8}));
    EXPECT_EQ(backend.pendingPointerStates(), 0u);
    // Once the script runs out, queries keep returning its last state rather than a default one.
    PointerState last = window->queryPointer();
    EXPECT_EQ(last.where, (Point{7, 8})) << "the last state stays";
    EXPECT_EQ(last.button, kButtonNone);
}

TEST_F(Headless, ManualClockMovesOnlyWhenTold) {
    EXPECT_EQ(backend.tickCount(), 0u);
    // Ticks run at 60 per second of the microsecond clock: delay(30) adds 30 ticks, and
    // runEventLoop(0.5) adds half a second, which is 30 more ticks, so 90 becomes 120.
    backend.setTicks(60);
    EXPECT_EQ(backend.tickCount(), 60u);
    backend.delay(30);
    EXPECT_EQ(backend.tickCount(), 90u);
    EXPECT_EQ(backend.delayedTicks(), 30u);
    backend.runEventLoop(0.5);
    EXPECT_EQ(backend.tickCount(), 120u);
    // Four event-loop runs of 4 ms make 16 ms: not yet a tick.
    backend.setTicks(0);
    for (int i = 0; i < 4; ++i)
        backend.runEventLoop(0.004);
    EXPECT_EQ(backend.microseconds(), 16000u);
    EXPECT_EQ(backend.tickCount(), 0u);
    // A tick is 1/60 s, about 16667 µs, so 16000 µs stays at 0 and 17000 µs reaches 1.
    backend.runEventLoop(0.001);
    EXPECT_EQ(backend.tickCount(), 1u);
    // One run of 0.5 s, four runs of 4 ms and one of 1 ms make 6, and delay is not counted as a
    // run.
    EXPECT_EQ(backend.eventLoopRuns(), 6);
    // The tick count wraps at 32 bits.
    uint64_t const ticks = (uint64_t(1) << 32) + 60;
    // Rounding the microseconds up lands the clock exactly on 2^32 + 60 ticks, and its low 32 bits
    // read back as 60.
    backend.setMicroseconds((ticks * 1000000 + 59) / 60);
    EXPECT_EQ(backend.tickCount(), 60u);
}

TEST_F(Headless, MouseDownsKeysAndWheelAreDeliveredInOrder) {
    window->processEvents();
    recorder.log.clear();
    // The key-down handler answers 1, but the key-up handler answers -1 after it, and the test
    // expects the window to keep that last answer.
    recorder.keyAnswer = 1;
    hw->postMouseDown(Point{10, 12}, kButtonSecondary, kModifierCommand);
    hw->postMouseUp(Point{10, 12});
    hw->postKeyDown(KeyEvent{97, 0, 1});
    hw->postKeyUp(KeyEvent{97, 0, 1});
    hw->postWheel(-1);
    // Posting only queues the events, and nothing reaches the listener until processEvents.
    EXPECT_TRUE(recorder.log.empty()) << "nothing before processEvents";
    window->processEvents();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"down 10,12 b2 m256", "key 97 v0 m1", "keyup 97", "wheel -1"}));
    EXPECT_EQ(hw->lastKeyAnswer(), -1);
    // The mouse-up was not delivered, and the pass dropped it.
    MouseEvent up;
    EXPECT_FALSE(window->takeMouseEvent(kMaskMouseUp | kMaskMouseDown, &up));
}

TEST_F(Headless, TheHandlerOfAPressFindsItsReleasePending) {
    window->processEvents();
    recorder.log.clear();
    std::vector<bool> found;
    recorder.duringMouseDown = [&] {
        MouseEvent e;
        found.push_back(window->takeMouseEvent(kMaskMouseUp, &e));
        // The handler of the first press takes the release that follows it, then the second press
        // at (4, 4), so that press is never delivered on its own.
        found.push_back(window->takeMouseEvent(kMaskMouseDown, &e) && e.where == Point{4, 4});
    };
    hw->postMouseDown(Point{1, 1});
    hw->postMouseUp(Point{1, 1});
    hw->postMouseDown(Point{4, 4});   // a double click, taken by the first handler
    hw->postMouseUp(Point{4, 4});
    window->processEvents();
    EXPECT_EQ(found, (std::vector<bool>{true, true}));
    // Only the first press reaches onMouseDown, and the second release is discarded when the pass
    // ends.
    EXPECT_EQ(recorder.log.size(), 1u);
    MouseEvent e;
    EXPECT_FALSE(window->takeMouseEvent(kMaskMouseUp, &e)) << "the second release went with the pass";
}

TEST_F(Headless, TakeMouseEventRemovesTheFirstMatchingEvent) {
    backend.setTicks(5);
    hw->postMouseDown(Point{1, 1});
    hw->postMouseUp(Point{2, 2});
    hw->postMouseDown(Point{3, 3});
    MouseEvent e;
    ASSERT_TRUE(window->takeMouseEvent(kMaskMouseUp, &e));
    EXPECT_EQ(e.where, (Point{2, 2}));
    // Events are stamped with the tick count in effect when they are posted.
    EXPECT_EQ(e.ticks, 5u);
    ASSERT_TRUE(window->takeMouseEvent(kMaskMouseDown, &e));
    EXPECT_EQ(e.where, (Point{1, 1}));
    window->processEvents();
    // The untaken press at (3, 3) is still delivered, and back() is used because the initial
    // expose comes first in the log.
    EXPECT_EQ(recorder.log.back(), "down 3,3 b1 m0");
}

TEST_F(Headless, ATrackingLoopInsideAHandlerDoesNotReenterIt) {
    window->processEvents();
    recorder.log.clear();
    int nestedRuns = 0;
    recorder.duringMouseDown = [&] {
        // The guard makes the second press's handler return at once, so it shows only whether that
        // press was delivered from inside the loop.
        if (nestedRuns++ > 0)
            return;
        // Like a control's drag: poll the pointer and pace with the event loop.
        backend.pushPointer(PointerState{Point{5, 5}, kButtonPrimary, 0});
        backend.pushPointer(PointerState{Point{6, 9}, kButtonNone, 0});
        // The first query returns the pressed state, so the loop draws once and runs the event
        // loop, and the second query returns no button, which ends the loop.
        while (window->queryPointer().button == kButtonPrimary) {
            window->port().fillRect(Rect{0, 0, 2, 2});
            backend.runEventLoop(0.004);
        }
    };
    hw->postMouseDown(Point{1, 1});
    hw->postMouseDown(Point{2, 2});
    int flushes = hw->flushCount();
    window->processEvents();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"down 1,1 b1 m0", "down 2,2 b1 m0"}));
    // The loop's event-loop run and the outer pass each flush, so the count must rise by more than
    // one.
    EXPECT_GT(hw->flushCount(), flushes + 1) << "drawing during the loop is flushed";
    EXPECT_TRUE(window->port().dirty().isEmpty());
}

TEST_F(Headless, DropsReachTheListenerOnlyOnADropTarget) {
    std::vector<std::string> files{"/tmp/a.wav", "/tmp/b.wav"};
    // While the window is not a drop target, the drop is refused and the listener is not called.
    EXPECT_FALSE(hw->injectDrop(kDropFiles, files, Point{3, 4}));
    EXPECT_TRUE(recorder.log.empty());
    window->setDropTarget(true);
    EXPECT_TRUE(hw->injectDrop(kDropFiles, files, Point{3, 4}));
    recorder.acceptDrop = false;
    // Once the window is a target, injectDrop returns the listener's answer, so a refused drop
    // still shows up in the log.
    EXPECT_FALSE(hw->injectDrop(kDropText, {"hello"}, Point{0, 0}));
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"drop 0 @3,4 /tmp/a.wav /tmp/b.wav", "drop 1 @0,0 hello"}));
    window->setDropTarget(false);
    EXPECT_FALSE(hw->injectDrop(kDropText, {"x"}, Point{}));
}

TEST_F(Headless, CursorSizeAndFlush) {
    window->setCursor(kCursorShapeWatch);
    EXPECT_EQ(hw->cursor(), kCursorShapeWatch);
    // Shapes outside the known range are ignored, and the previous cursor stays.
    window->setCursor(7);
    window->setCursor(-1);
    EXPECT_EQ(hw->cursor(), kCursorShapeWatch);
    window->port().fillRect(Rect{0, 0, 5, 5});
    window->flush();
    EXPECT_TRUE(window->port().dirty().isEmpty());
    EXPECT_TRUE(window->setSize(50, 20));
    EXPECT_EQ(window->port().bounds(), (Rect{0, 0, 50, 20}));
    // A zero size is refused, and the bounds from the last successful setSize remain.
    EXPECT_FALSE(window->setSize(0, 20));
    EXPECT_EQ(window->port().getPixel(4, 4), (Rgb{0, 0, 0}));
}

TEST_F(Headless, BackendSelection) {
    setBackend(&backend);
    EXPECT_EQ(&platform::backend(), &backend);
    // Passing null restores the default backend.
    setBackend(nullptr);
    EXPECT_EQ(&platform::backend(), &x11Backend());
}

TEST(ResourceDatabase, AResourceIsFoundByItsWholeNameAndReadWithoutTheBlanksAroundIt) {
    // The lines test surrounding blanks, a trailing carriage return, a repeated name, a name that
    // only extends another, a wildcard entry, and a last line with no newline.
    const std::string database =
        "Xft.antialias:\t1\n"
        "Xft.dpiX:\t300\n"
        "  Xft.dpi :  \t 192 \r\n"
        "Xft.dpi:\t96\n"
        "*dpi:\t500\n"
        "Xcursor.theme:\tAdwaita";
    struct Case {
        const char* name;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"Xft.dpi", true, "192"},   // the first of two lines
        {"Xft.antialias", true, "1"},
        {"Xft.dpiX", true, "300"},
        {"Xcursor.theme", true, "Adwaita"},
        {"dpi", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        std::string value = "untouched";
        EXPECT_EQ(findResource(database, c.name, value), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
    std::string value;
    EXPECT_FALSE(findResource("", "Xft.dpi", value));
    // A line without a colon holds no resource, even when its text equals the name.
    EXPECT_FALSE(findResource("no colon here\n", "no colon here", value));
}

TEST(HostToolkit, SizesAreToldInTheHostsUnitsRoundedUpAndOnlyALoadedToolkitScales) {
    struct Case {
        int device;
        double unit;
        int told;
    };
    // Device sizes are divided by the unit and rounded up: 203 / 2 = 101.5 gives 102, and 500 /
    // 1.5 ≈ 333.3 gives 334. The last case expects a unit of 0.5 to leave 7 unchanged.
    const Case cases[] = {{406, 1.0, 406}, {406, 2.0, 203}, {203, 2.0, 102}, {500, 1.5, 334}, {250, 1.25, 200}, {7, 0.5, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(inHostUnits(c.device, HostToolkit{c.unit, "test"}), c.told) << c.device << " at " << c.unit;

    // GDK_SCALE is GTK 3's; with no GTK 3 (nor Qt) in this process it says
    // nothing about the host.
    setenv("GDK_SCALE", "2", 1);
    const HostToolkit none = hostToolkit();
    // The variable is removed before the assertions, so it is gone whether or not they fail.
    unsetenv("GDK_SCALE");
    EXPECT_EQ(none.unit, 1.0);
    EXPECT_TRUE(none.name.empty()) << none.name;
}
