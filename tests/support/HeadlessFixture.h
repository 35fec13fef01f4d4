// The headless platform for one test: its backend selected in SetUp and the
// real one restored in TearDown, the pointer scripted query by query, and a
// variant with a frame open on an in-memory window. Knows the toolkit and
// the platform, no plug-in format.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "HeadlessBackend.h"
#include "Port.h"

namespace testsupport {

// Any non-null value stands for the host's window: the headless backend
// accepts every parent.
inline void* const kHostWindow = reinterpret_cast<void*>(0x1234);

// A pointer state from a point and a toolkit button set (kMouseLeft,
// kModShift, kModCommand, ...).
inline platform::PointerState pointer(CPoint where, long buttons) {
    platform::PointerState s;
    s.where = platform::Point{where.h, where.v};
    if (buttons & kMouseLeft)
        s.button = platform::kButtonPrimary;
    else if (buttons & kMouseRight)
        s.button = platform::kButtonSecondary;
    else if (buttons & kMouseMiddle)
        s.button = platform::kButtonMiddle;
    if (buttons & kModShift)
        s.modifiers |= platform::kModifierShift;
    if (buttons & kModCommand)
        s.modifiers |= platform::kModifierCommand;
    if (buttons & kModOption)
        s.modifiers |= platform::kModifierOption;
    if (buttons & kModControl)
        s.modifiers |= platform::kModifierControl;
    return s;
}

struct Step {
    CPoint where;
    long buttons;
};

// Every test runs on its own headless backend: clock at 0, the pointer at
// the origin with no button.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor's scale is the test's to choose, not the environment's.
        unsetenv("TRELLISOR_SCALE");
        platform::setBackend(&backend);
        backend.clearPointer(platform::PointerState{});
    }
    void TearDown() override { platform::setBackend(nullptr); }

    // The pointer as the next queries will see it (the queue emptied first),
    // in the platform's own terms.
    void pointerAt(int h, int v, int button = platform::kButtonNone, unsigned modifiers = 0) {
        backend.clearPointer(platform::PointerState{platform::Point{h, v}, button, modifiers});
    }
    // Replaces the pointer queue by these states, each answered to one
    // pointer query; the last one stays in force afterwards.
    void script(std::initializer_list<Step> steps) {
        backend.clearPointer(platform::PointerState{});
        for (const Step& s : steps)
            backend.pushPointer(pointer(s.where, s.buttons));
    }
    // A press held at where for a few queries, then the release there.
    void click(CPoint where, long buttons = kMouseLeft) {
        script({{where, buttons}, {where, buttons}, {where, buttons}, {where, 0}});
    }
    // A press at from (two queries), moved to to and held there for `held`
    // queries, released there.
    void drag(CPoint from, CPoint to, long buttons = kMouseLeft, int held = 3) {
        script({{from, buttons}, {from, buttons}});
        for (int i = 0; i < held; ++i) backend.pushPointer(pointer(to, buttons));
        backend.pushPointer(pointer(to, 0));
    }
    // Leaves the pointer at where with buttons, for queries outside a click.
    void rest(CPoint where, long buttons = 0) { backend.clearPointer(pointer(where, buttons)); }

    platform::HeadlessBackend backend;
};

// A frame without an editor on a headless window of 240 x 260 pixels.
class HeadlessFrameTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        frame = new CFrame(CRect(0, 0, 240, 260), &hostWindow, nullptr);
        ASSERT_NE(frame->getSystemWindow(), nullptr) << "the headless window did not open";
    }
    void TearDown() override {
        delete frame;
        frame = nullptr;
        HeadlessTest::TearDown();
    }

    platform::Port& screen() { return static_cast<platform::Window*>(frame->getSystemWindow())->port(); }
    CDrawContext* context() { return frame->getFrameContext(); }

    // A bitmap of the given size whose rows are painted in bands: band i
    // (rows i * bandHeight up to the next band) gets colours[i].
    CBitmap* bandedBitmap(long width, long bandHeight, std::initializer_list<platform::Rgb> colours) {
        const long height = bandHeight * static_cast<long>(colours.size());
        auto* bitmap = new CBitmap(*frame, width, height);
        auto* port = static_cast<platform::Port*>(bitmap->getHandle());
        EXPECT_NE(port, nullptr);
        long band = 0;
        for (const platform::Rgb& c : colours) {
            for (long v = band * bandHeight; v < (band + 1) * bandHeight; ++v)
                for (long h = 0; h < width; ++h)
                    port->setPixel(int(h), int(v), c);
            ++band;
        }
        return bitmap;
    }

    int hostWindow = 0;
    CFrame* frame = nullptr;
};

// The platform window of a frame (headless), for pixel reads and scripted events.
inline platform::HeadlessWindow* headlessWindow(CFrame& frame) {
    return static_cast<platform::HeadlessWindow*>(frame.getPlatformWindow());
}

inline CColor pixelOf(platform::Port& port, int h, int v) {
    platform::Rgb c = port.getPixel(h, v);
    return CColor{c.red, c.green, c.blue, 0};
}

}  // namespace testsupport
