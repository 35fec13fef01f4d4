// Sliders: geometry, drawing through the off-screen surface, drag, free
// click, fine mode, wheel, arrow keys, the default-value click and a slider
// without travel.
#include <cmath>

#include "COffscreenContext.h"
#include "CSlider.h"
#include "HeadlessFixture.h"
#include "RecordingListener.h"

namespace {

using FrameTest = testsupport::HeadlessFrameTest;

// The two colours differ in every channel, so a handle pixel can never be mistaken for a track
// pixel.
constexpr platform::Rgb kHandleColour{200, 0, 0};
constexpr platform::Rgb kTrackColour{0, 0, 160};

// The editor's slider: (71, 87, 92, 209), travel 87 to 191, minimum at the
// bottom, handle offset (1, 0), a handle of 19 x 18.
class EditorSlider : public FrameTest {
protected:
    // The track bitmap is 21 x 122, exactly the slider's size. The handle bitmap is 19 x 18.
    void SetUp() override {
        FrameTest::SetUp();
        handle = bandedBitmap(19, 18, {kHandleColour});
        track = bandedBitmap(21, 122, {kTrackColour});
        slider = make(87, 191);
    }
    // Each slider leaves the frame and is deleted before the bitmaps it references are forgotten.
    void TearDown() override {
        for (CSlider* s : sliders) {
            frame->removeView(s, false);
            delete s;
        }
        handle->forget();
        track->forget();
        FrameTest::TearDown();
    }

    // The rect is 21 x 122 in frame coordinates. The handle offset (1, 0) puts the handle at local
    // columns 1 to 20, one column in from the track's left edge.
    CSlider* make(long travelStart, long travelEnd) {
        CPoint offset(0, 0);
        auto* s = new CVerticalSlider(CRect(71, 87, 92, 209), &listener, 1, travelStart, travelEnd,
                                      handle, track, offset, kStyleBottom);
        CPoint handleOffset(1, 0);
        s->setOffsetHandle(handleOffset);
        frame->addView(s);
        sliders.push_back(s);
        return s;
    }

    // The frame rows of column x that show the handle colour.
    std::vector<int> handleRows(int x) {
        // The whole frame height is scanned, so rows outside the slider would also be counted if
        // the handle bled there.
        std::vector<int> rows;
        for (int v = 0; v < screen().height(); ++v)
            if (screen().getPixel(x, v) == kHandleColour)
                rows.push_back(v);
        return rows;
    }

    // Column 80 lies inside the slider's columns. The fixture's click arranges the button state
    // before mouse reads it.
    void pressAt(int v, long buttons = kMouseLeft) {
        CPoint where(80, v);
        click(where, buttons);
        slider->mouse(context(), where);
    }

    RecordingListener listener;
    CBitmap* handle = nullptr;
    CBitmap* track = nullptr;
    CSlider* slider = nullptr;
    std::vector<CSlider*> sliders;
};

// The handle range is 191 - 87 = 104. The maximum handle end is 104 plus the handle height of 18,
// which is 122, the slider's height. The vertical style bit is added to the style given, and the
// attached slider owns a 21 x 122 surface.
TEST_F(EditorSlider, GeometryFollowsTravelAndHandle) {
    EXPECT_EQ(slider->getHandleRange(), 104);
    EXPECT_EQ(slider->getMinPos(), 0);
    EXPECT_EQ(slider->getMinHandlePos(), 0);
    EXPECT_EQ(slider->getMaxHandleEnd(), 122);
    EXPECT_EQ(slider->getStyle(), kStyleBottom | kStyleVertical);
    ASSERT_NE(slider->getOffscreen(), nullptr) << "attached sliders own a surface";
    EXPECT_EQ(slider->getOffscreen()->getWidth(), 21);
    EXPECT_EQ(slider->getOffscreen()->getHeight(), 122);
}

// With kStyleBottom the minimum is at the bottom, so top = 104 x (1 - value): 1 gives 0, 0.5 gives
// 52, and 0.25 gives 78. Left 1 and right 20 come from the handle offset and the width of 19. On
// screen, the 18 handle rows at column 72 begin at row 87 + top, while column 71 shows the track.
TEST_F(EditorSlider, HandleStandsWhereTheValuePutsIt) {
    struct Case {
        float value;
        int top;
    };
    for (const Case c : {Case{1.0f, 0}, Case{0.0f, 104}, Case{0.5f, 52}, Case{0.25f, 78}}) {
        slider->setValue(c.value);
        const CRect r = slider->handleRect();
        EXPECT_EQ(r.top, c.top) << "value " << c.value;
        EXPECT_EQ(r.bottom, c.top + 18);
        EXPECT_EQ(r.left, 1);
        EXPECT_EQ(r.right, 20);

        frame->draw(static_cast<CView*>(nullptr));
        const std::vector<int> rows = handleRows(72);
        ASSERT_EQ(rows.size(), 18u) << "value " << c.value;
        EXPECT_EQ(rows.front(), 87 + c.top) << "value " << c.value;
        EXPECT_NE(screen().getPixel(71, 87 + c.top), kHandleColour) << "column 0 is track";
        EXPECT_EQ(screen().getPixel(71, 87 + c.top), kTrackColour);
        EXPECT_FALSE(slider->isDirty());
    }
}

// Negative, overlarge, NaN and huge values must all keep the handle rect within rows 0 to 122, and
// each is also drawn.
TEST_F(EditorSlider, OutOfRangeValuesStayInsideTheLimits) {
    for (float value : {-3.0f, 7.0f, std::nanf(""), 1e30f, -1e30f}) {
        slider->setValue(value);
        const CRect r = slider->handleRect();
        EXPECT_GE(r.top, 0) << "value " << value;
        EXPECT_LE(r.bottom, 122) << "value " << value;
        frame->draw(static_cast<CView*>(nullptr));
    }
}

// A free click centres the handle on the mouse using delta = 18 / 2 - 1 = 8. For example, v = 147
// gives local 60, minus 8 is 52, and 52 / 104 = 0.5, so the value is 1 - 0.5 = 0.5. Likewise v =
// 173 gives 78, which is 0.25. Rows above 95 or below 199 clamp to 1 and 0. Each click reports
// once, with the gesture's context.
TEST_F(EditorSlider, FreeClickCentresTheHandleOnTheMouse) {
    struct Case {
        int v;
        float value;
    };
    for (const Case c : {Case{95, 1.0f}, Case{199, 0.0f}, Case{147, 0.5f}, Case{220, 0.0f},
                         Case{80, 1.0f}, Case{173, 0.25f}}) {
        slider->setValue(0.6f);
        slider->setDirty(false);
        listener.reports.clear();
        pressAt(c.v);
        EXPECT_EQ(slider->getValue(), c.value) << "click at v = " << c.v;
        ASSERT_EQ(listener.reports.size(), 1u) << "click at v = " << c.v;
        EXPECT_EQ(listener.reports[0].value, c.value);
        EXPECT_EQ(listener.reports[0].context, context()) << "reported with the gesture's context";
        EXPECT_EQ(frame->getEditView(), slider) << "a drag makes the slider the edit view";
    }
}

// The script supplies one mouse state per poll. Row 147 maps to 0.5 and is reported once despite
// the repeats. Row 121 gives 34 - 8 = 26, which is 0.75. The final state with no buttons ends the
// drag.
TEST_F(EditorSlider, DragReportsOnlyChanges) {
    slider->setValue(0.0f);
    slider->setDirty(false);
    CPoint where(80, 147);
    script({{where, kMouseLeft}, {where, kMouseLeft}, {where, kMouseLeft}, {where, kMouseLeft},
            {CPoint(80, 121), kMouseLeft}, {CPoint(80, 121), kMouseLeft}, {CPoint(80, 121), 0}});
    slider->mouse(context(), where);
    ASSERT_EQ(listener.reports.size(), 2u) << "one report per new value, none for repeats";
    EXPECT_EQ(listener.reports[0].value, 0.5f);
    EXPECT_EQ(listener.reports[1].value, 0.75f);
}

// Left plus command jumps straight to the default 0.5, with one report and no tracking.
TEST_F(EditorSlider, DefaultValueClickIsExactlyLeftPlusCommand) {
    slider->setValue(0.2f);
    slider->setDirty(false);
    pressAt(120, kMouseLeft | kModCommand);
    EXPECT_EQ(slider->getValue(), 0.5f);
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(frame->getEditView(), nullptr) << "no tracking, no edit gesture";

    // Left + shift + command (25) is a fine drag, not the default click.
    slider->setValue(0.5f);
    slider->setDirty(false);
    listener.reports.clear();
    // With shift added, the click at row 95 maps to 1.0, but fine mode moves the value only 0.5 +
    // (1.0 - 0.5) / 10 = 0.55.
    pressAt(95, kMouseLeft | kModShift | kModCommand);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.55f);
    EXPECT_EQ(frame->getEditView(), slider);
}

// Right and middle clicks, control plus left, and any click while the mouse is disabled (the
// default click included) all leave the value and reports untouched.
TEST_F(EditorSlider, ClicksWithoutTheLeftButtonOrWhenDisabledDoNothing) {
    slider->setValue(0.3f);
    pressAt(95, kMouseRight);
    pressAt(95, kMouseMiddle);
    pressAt(95, kMouseLeft | kModControl);   // reported as a right click
    EXPECT_EQ(slider->getValue(), 0.3f);
    slider->setMouseEnabled(false);
    pressAt(95);
    pressAt(95, kMouseLeft | kModCommand);
    EXPECT_EQ(slider->getValue(), 0.3f);
    EXPECT_TRUE(listener.reports.empty());
}

// The handle covers local rows 52 to 70, which is frame rows 139 to 156.
TEST_F(EditorSlider, WithoutFreeClickOnlyTheHandleCanBeGrabbed) {
    slider->setFreeClick(false);
    slider->setValue(0.5f);   // handle rows 139 to 157 of the frame, columns 72 to 91
    slider->setDirty(false);

    // Row 130 lies above the handle, so with free click off nothing happens.
    pressAt(130);
    EXPECT_EQ(slider->getValue(), 0.5f);
    EXPECT_EQ(frame->getEditView(), nullptr) << "a miss starts no gesture";

    // Grabbed 6 rows into the handle: the grabbed point stays under the mouse.
    CPoint grab(80, 145);
    // The grab is 6 rows into the handle. Dragging 26 rows down moves the top to 52 + 26 = 78,
    // which is 0.25, and only that change is reported.
    drag(grab, CPoint(80, 171));
    slider->mouse(context(), grab);
    EXPECT_EQ(slider->getValue(), 0.25f);
    ASSERT_EQ(listener.reports.size(), 1u) << "the grab itself changed nothing";

    // The handle's edges count as inside.
    slider->setValue(0.5f);
    // Row 139 and column 72 are the handle's first row and column. Clearing the edit view first
    // makes its reappearance prove the grab.
    CPoint corner(72, 139);
    click(corner);
    frame->setEditView(nullptr);
    slider->mouse(context(), corner);
    EXPECT_EQ(frame->getEditView(), slider);
    EXPECT_EQ(slider->getValue(), 0.5f);
}

// Each unit of wheel distance moves the value by the 0.1 wheel step, and shift divides that by 10.
// So 0.95 + 0.1 bounces down to 1, with shift it becomes 0.96, a distance of -2 from 0.5 gives
// 0.3, and 0.02 - 0.1 bounces up to 0. rest arranges the modifiers, and a disabled slider returns
// false.
TEST_F(EditorSlider, WheelStepsAndBounces) {
    struct Case {
        float start;
        float distance;
        long buttons;
        float expected;
    };
    for (const Case c : {Case{0.95f, 1.0f, 0, 1.0f}, Case{0.95f, 1.0f, kModShift, 0.96f},
                         Case{0.5f, -2.0f, 0, 0.3f}, Case{0.02f, -1.0f, 0, 0.0f}}) {
        slider->setValue(c.start);
        rest(CPoint(80, 120), c.buttons);
        EXPECT_TRUE(slider->onWheel(context(), CPoint(80, 120), c.distance));
        EXPECT_FLOAT_EQ(slider->getValue(), c.expected) << "start " << c.start;
    }
    EXPECT_EQ(frame->getEditView(), nullptr) << "the wheel is no drag";
    slider->setMouseEnabled(false);
    EXPECT_FALSE(slider->onWheel(context(), CPoint(80, 120), 1.0f));
}

// Handled arrow keys return 1 and report exactly once with a null context. Down and left subtract
// 0.1, up and right add it, and shift uses 0.01. The result is bounced into range.
TEST_F(EditorSlider, ArrowKeysStepWithoutContext) {
    struct Case {
        unsigned char virt;
        unsigned char modifier;
        float start;
        float expected;
    };
    const Case cases[] = {
        {14, 0, 0.05f, 0.0f},   // down, bounced
        {12, 0, 0.5f, 0.6f},    // up
        {13, 0, 0.5f, 0.6f},    // right
        {11, 0, 0.5f, 0.4f},    // left
        {12, 1, 0.5f, 0.51f},   // up with shift
        {11, 1, 0.5f, 0.49f},   // left with shift
    };
    for (const Case& c : cases) {
        slider->setValue(c.start);
        slider->setDirty(false);
        listener.reports.clear();
        CKeyCode key{0, c.virt, c.modifier};
        EXPECT_EQ(slider->onKeyDown(key), 1);
        EXPECT_FLOAT_EQ(slider->getValue(), c.expected) << "virt " << int(c.virt);
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_EQ(listener.reports[0].context, nullptr);
    }
    // A character key and a non-arrow virtual key both return -1 and leave the value alone.
    slider->setValue(0.5f);
    CKeyCode letter{'a', 0, 0};
    EXPECT_EQ(slider->onKeyDown(letter), -1);
    CKeyCode home{0, 10, 0};
    EXPECT_EQ(slider->onKeyDown(home), -1);
    EXPECT_EQ(slider->getValue(), 0.5f);
}

// Travel 87 to 87 gives a range of 0. A drag then changes nothing, reports nothing and sets no
// edit view.
TEST_F(EditorSlider, WithoutTravelDragsAreIgnored) {
    CSlider* still = make(87, 87);
    ASSERT_EQ(still->getHandleRange(), 0);
    still->setValue(0.3f);
    still->setDirty(false);
    CPoint where(80, 150);
    drag(where, CPoint(80, 100));
    still->mouse(context(), where);
    EXPECT_EQ(still->getValue(), 0.3f);
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_EQ(frame->getEditView(), nullptr);

    // The other gestures still work, and it draws.
    click(where, kMouseLeft | kModCommand);
    still->mouse(context(), where);
    EXPECT_EQ(still->getValue(), 0.5f);
    CKeyCode up{0, 12, 0};
    EXPECT_EQ(still->onKeyDown(up), 1);
    EXPECT_FLOAT_EQ(still->getValue(), 0.6f);
    frame->draw(static_cast<CView*>(nullptr));
    EXPECT_FALSE(still->isDirty());
}

// An unattached slider has no surface. Its draw leaves pixel (5, 5) untouched yet clears the dirty
// state. Adding it to the frame creates the surface, and removing it discards it. The handle count
// of 3 is the creator, the editor slider and this one.
TEST_F(EditorSlider, OffscreenLivesFromAttachedToRemoved) {
    CPoint offset(0, 0);
    CVerticalSlider loose(CRect(0, 0, 21, 122), nullptr, 0, 0, 104, handle, track, offset,
                          kStyleBottom);
    EXPECT_EQ(loose.getOffscreen(), nullptr);
    // Unattached: nothing to compose in; it draws nothing and counts as drawn.
    screen().setPixel(5, 5, platform::Rgb{1, 2, 3});
    loose.draw(context());
    EXPECT_EQ(screen().getPixel(5, 5), (platform::Rgb{1, 2, 3}));
    EXPECT_FALSE(loose.isDirty());

    frame->addView(&loose);
    EXPECT_NE(loose.getOffscreen(), nullptr);
    frame->removeView(&loose, false);
    EXPECT_EQ(loose.getOffscreen(), nullptr);
    EXPECT_EQ(handle->getNbReference(), 3) << "creator, the editor slider and this one";
}

// The fine slider has travel 0 to 100 in a 20 x 118 rect, giving a range of 100 with no handle or
// track bitmap.
class FineSlider : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        CPoint offset(0, 0);
        // Travel 0 to 100 rows, no handle bitmap.
        slider = new CVerticalSlider(CRect(0, 0, 20, 118), &listener, 4, 0, 100, nullptr, nullptr,
                                     offset, kStyleBottom);
        frame->addView(slider);
    }
    void TearDown() override {
        frame->removeView(slider, false);
        delete slider;
        FrameTest::TearDown();
    }
    RecordingListener listener;
    CSlider* slider = nullptr;
};

// Shift held at the press turns the raw 0.6 into a step of (0.6 - 0.5) / 10, giving 0.51.
TEST_F(FineSlider, ShiftFromThePressDividesTheMovement) {
    // Without a handle bitmap the handle is 1 x 1: delta = 0 + 0 / 2 - 1.
    slider->setValue(0.5f);
    CPoint where(5, 39);   // maps to 1 - (39 + 1) / 100 = 0.6
    click(where, kMouseLeft | kModShift);
    slider->mouse(context(), where);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.51f);
}

// The positions before shift set 0.6 directly. When shift appears at raw 0.8, the fine drag starts
// from 0.6 and moves 0.2 / 10, reaching 0.62.
TEST_F(FineSlider, ShiftPressedDuringTheDragAnchorsAtThatValue) {
    slider->setValue(0.5f);
    CPoint start(5, 39);    // 0.6
    CPoint later(5, 19);    // 0.8
    script({{start, kMouseLeft}, {start, kMouseLeft}, {later, kMouseLeft | kModShift},
            {later, kMouseLeft | kModShift}, {later, 0}});
    slider->mouse(context(), start);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.62f);
}

// A zoom factor of 2 halves the raw step instead of dividing it by ten: 0.5 + 0.1 / 2 = 0.55.
TEST_F(FineSlider, ZoomFactorIsTheDivisor) {
    slider->setZoomFactor(2.0f);
    slider->setValue(0.5f);
    CPoint where(5, 39);
    click(where, kMouseLeft | kModShift);
    slider->mouse(context(), where);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.55f);
}

// This form takes a travel length. The length of 122 minus the handle height of 18 gives a range
// of 104. The offset's 2 shifts the limits, so the minimum handle position is 2 and the maximum
// end is 2 + 122 = 124. A value of 0.5 puts the top at 2 + 52 = 54.
TEST_F(FineSlider, SecondConstructorTakesTravelLengthMinusHandle) {
    CBitmap* handle = bandedBitmap(10, 18, {kHandleColour});
    CPoint offset(0, 0);
    CPoint handleOffset(1, 2);
    CVerticalSlider s(CRect(0, 0, 21, 130), nullptr, 0, handleOffset, 122, handle, nullptr, offset,
                      kStyleBottom);
    EXPECT_EQ(s.getHandleRange(), 104);
    EXPECT_EQ(s.getMinPos(), 0);
    EXPECT_EQ(s.getMinHandlePos(), 2);
    EXPECT_EQ(s.getMaxHandleEnd(), 124);
    s.setValue(0.5f);
    EXPECT_EQ(s.handleRect().top, 54);
    EXPECT_EQ(s.handleRect().left, 1);
    handle->forget();
}

class HorizontalSlider : public FrameTest {};

// The range is 100, and the delta is 20 / 2 - 1 = 9. A click at column 44 gives local 34 - 9 = 25,
// which is raw 0.25. kStyleLeft keeps that value, while kStyleRight inverts it to 0.75. At value
// 0.25 the handle's left edge is therefore 25 or 100 x 0.75 = 75.
TEST_F(HorizontalSlider, MinimumEndFollowsTheStyle) {
    struct Case {
        long style;
        int clickH;
        float value;
        int handleLeft;   // for the value 0.25
    };
    // Size (10, 10, 130, 30), travel 10 to 110, handle 20 wide: a free click
    // maps column 19 + 100 x raw.
    for (const Case c : {Case{kStyleLeft, 44, 0.25f, 25}, Case{kStyleRight, 44, 0.75f, 75}}) {
        // Each case builds its own handle and listener, and it removes the slider from the frame
        // before forgetting the handle.
        CBitmap* handle = bandedBitmap(20, 10, {kHandleColour});
        CPoint offset(0, 0);
        RecordingListener listener;
        CHorizontalSlider s(CRect(10, 10, 130, 30), &listener, 2, 10, 110, handle, nullptr, offset,
                            c.style);
        frame->addView(&s);
        EXPECT_EQ(s.getStyle(), c.style | kStyleHorizontal);
        CPoint where(c.clickH, 20);
        click(where);
        s.mouse(context(), where);
        EXPECT_FLOAT_EQ(s.getValue(), c.value) << "style " << c.style;
        s.setValue(0.25f);
        EXPECT_EQ(s.handleRect().left, c.handleLeft) << "style " << c.style;
        EXPECT_EQ(s.handleRect().right, c.handleLeft + 20);
        frame->removeView(&s, false);
        handle->forget();
    }
}

}  // namespace
