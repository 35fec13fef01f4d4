// Vertical switches and on/off buttons: value mapping of clicks and drags,
// the nearest-image rule, the default-value click and the button's toggle.
#include <cmath>

#include "COnOffButton.h"
#include "CVerticalSwitch.h"
#include "HeadlessFixture.h"
#include "RecordingListener.h"

namespace {

using FrameTest = testsupport::HeadlessFrameTest;

// Five distinct colours, one per image of the Type switch's strip. DrawsTheNearestImage fills row
// v of the strip with kImage[v / 125], so the colour found on screen tells which image was copied.
const platform::Rgb kImage[] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}, {0, 250, 250}};

// Builds switches inside the headless frame. Every control goes through adopt(), so TearDown can
// detach and delete it while the frame still exists.
class Switch : public FrameTest {
protected:
    // The editor's Type switch: (10, 83, 66, 208), five images of 125 rows.
    CVerticalSwitch* typeSwitch(CBitmap* strip = nullptr) {
        CPoint offset(0, 0);
        // The view is 56 by 125 pixels, the height of one image. A press divides those 125 rows
        // among five positions of 25 rows each.
        auto* s = new CVerticalSwitch(CRect(10, 83, 66, 208), &listener, 2, 5, 125, 5, strip, offset);
        adopt(s);
        return s;
    }
    // The editor's FFT switch: (150, 107, 190, 217), three images of 110 rows.
    CVerticalSwitch* fftSwitch(CBitmap* strip = nullptr) {
        CPoint offset(0, 0);
        // The view is 110 rows tall for three positions, so each band is 110 / 3 ≈ 36.67 rows,
        // which ThreePositionsOfAThirdOfTheHeight relies on.
        auto* s = new CVerticalSwitch(CRect(150, 107, 190, 217), &listener, 4, 3, 110, 3, strip,
                                      offset);
        adopt(s);
        return s;
    }
    void adopt(CControl* c) {
        frame->addView(c);
        owned.push_back(c);
    }
    // Runs before FrameTest::TearDown because the loop still calls removeView on frame.
    void TearDown() override {
        for (CControl* c : owned) {
            frame->removeView(c, false);
            delete c;
        }
        FrameTest::TearDown();
    }
    // An x of left + 5 keeps the point inside every switch built here. click() is called before
    // mouse() with the same point and buttons, so the returned value is what that one press
    // produced.
    float pressBelowTop(CVerticalSwitch* s, int rows, long buttons = kMouseLeft) {
        CRect r;
        s->getViewSize(r);
        CPoint where(r.left + 5, r.top + rows);
        click(where, buttons);
        s->mouse(context(), where);
        return s->getValue();
    }

    // Collects the value changes the controls send. The tests read how many arrived and which
    // values they carried.
    RecordingListener listener;
    std::vector<CControl*> owned;
};

TEST_F(Switch, FivePositionsOfTwentyFiveRows) {
    CVerticalSwitch* s = typeSwitch();
    EXPECT_EQ(s->getDefaultValue(), 0.0f);
    struct Case {
        int rows;
        float value;
    };
    // Row r maps to band floor(r / 25), held within 0..4, then divided by 4. For example, 60 rows
    // is band 2, giving 0.5. 125 rows is band 5, held at 4, giving 1.0, and 300 behaves the same.
    // Both -1 and -60 are held at band 0.
    for (const Case c : {Case{0, 0.0f}, Case{24, 0.0f}, Case{25, 0.25f}, Case{49, 0.25f},
                         Case{50, 0.5f}, Case{60, 0.5f}, Case{74, 0.5f}, Case{75, 0.75f},
                         Case{99, 0.75f}, Case{100, 1.0f}, Case{124, 1.0f}, Case{125, 1.0f},
                         Case{300, 1.0f}, Case{-1, 0.0f}, Case{-60, 0.0f}}) {
        // 0.6 is not one of the position values, so every expected result, 0.0 included, can only
        // come from the press.
        s->setValue(0.6f);
        EXPECT_EQ(pressBelowTop(s, c.rows), c.value) << c.rows << " rows below the top";
    }
}

TEST_F(Switch, ThreePositionsOfAThirdOfTheHeight) {
    CVerticalSwitch* s = fftSwitch();
    struct Case {
        int rows;
        float value;
    };
    // With 36.67-row bands, 36 rows is still band 0, 37 is band 1 (0.5), and 74 / 36.67 ≈ 2.02 is
    // band 2. The value is the band divided by 2.
    for (const Case c : {Case{0, 0.0f}, Case{36, 0.0f}, Case{37, 0.5f}, Case{73, 0.5f},
                         Case{74, 1.0f}, Case{109, 1.0f}}) {
        // As above, 0.3 is not a position value, so the result comes from the press alone.
        s->setValue(0.3f);
        EXPECT_EQ(pressBelowTop(s, c.rows), c.value) << c.rows << " rows below the top";
    }
}

TEST_F(Switch, DrawsTheNearestImage) {
    // 625 rows hold five stacked images of 125 rows, each as wide as the 56-pixel view.
    CBitmap* strip = new CBitmap(*frame, 56, 625);
    auto* port = static_cast<platform::Port*>(strip->getHandle());
    for (int v = 0; v < 625; ++v)
        for (int h = 0; h < 56; ++h)
            port->setPixel(h, v, kImage[v / 125]);
    CVerticalSwitch* s = typeSwitch(strip);
    strip->forget();

    struct Case {
        float value;
        long image;
    };
    // The image index is the value times 4, rounded to nearest with halves going up. So 0.6 → 2.4
    // → 2, 0.4 → 1.6 → 2, 0.125 → 0.5 → 1, and 0.874 → 3.496 → 3.
    for (const Case c : {Case{0.0f, 0}, Case{0.25f, 1}, Case{0.6f, 2}, Case{0.4f, 2}, Case{1.0f, 4},
                         Case{0.1f, 0}, Case{0.125f, 1}, Case{0.874f, 3}}) {
        s->setValue(c.value);
        EXPECT_EQ(s->imageIndex(), c.image) << "value " << c.value;
        s->draw(context());
        // (10, 83) and (65, 207) are the view's first and last pixels, so both ends of the chosen
        // image must land inside the view.
        EXPECT_EQ(screen().getPixel(10, 83), kImage[c.image]) << "value " << c.value;
        EXPECT_EQ(screen().getPixel(65, 207), kImage[c.image]) << "value " << c.value;
        // Drawing leaves the control clean each time.
        EXPECT_FALSE(s->isDirty());
    }

    CVerticalSwitch* fft = fftSwitch();
    // With three positions the index is the value times 2, rounded the same way: 0.74 → 1.48 → 1,
    // 0.24 → 0.48 → 0, and 0.25 → 0.5 → 1. No strip is needed for imageIndex.
    for (const Case c : {Case{0.5f, 1}, Case{0.74f, 1}, Case{0.8f, 2}, Case{0.24f, 0}, Case{0.25f, 1}}) {
        fft->setValue(c.value);
        EXPECT_EQ(fft->imageIndex(), c.image) << "value " << c.value;
    }
}

TEST_F(Switch, DefaultClickResetsToZeroAndReports) {
    CVerticalSwitch* s = typeSwitch();
    s->setValue(0.75f);
    s->setDirty(false);
    // A plain press 110 rows down would give 1.0, since 110 / 25 = 4.4 is band 4. With the command
    // modifier the press sets the default value 0.0 instead and sends exactly one report of it.
    EXPECT_EQ(pressBelowTop(s, 110, kMouseLeft | kModCommand), 0.0f);
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].value, 0.0f);
}

TEST_F(Switch, AnyChangeOfTheButtonSetEndsTheDrag) {
    CVerticalSwitch* s = typeSwitch();
    CPoint start(20, 83 + 30);    // 0.25
    CPoint later(20, 83 + 110);   // 1.0
    // Each scripted entry pairs a point with a button set. The press at 30 rows maps to 0.25 (30 /
    // 25 = 1.2, band 1). The second entry adds shift, which changes the button set, so tracking
    // ends before the pointer reaches later, where 110 rows would give 1.0.
    script({{start, kMouseLeft}, {start, kMouseLeft | kModShift}, {later, kMouseLeft | kModShift},
            {later, kMouseLeft | kModShift}, {later, 0}});
    s->mouse(context(), start);
    EXPECT_EQ(s->getValue(), 0.25f) << "pressing shift ended the drag before it moved";
    ASSERT_EQ(listener.reports.size(), 1u);

    listener.reports.clear();
    // This time the button set stays the same all the way to later, so the drag continues to 1.0.
    // The single report comes from that move, because pressing at start leaves the value at 0.25.
    drag(start, later);
    s->mouse(context(), start);
    EXPECT_EQ(s->getValue(), 1.0f) << "an unchanged button set drags on";
    EXPECT_EQ(listener.reports.size(), 1u) << "the press itself changed nothing";
}

TEST_F(Switch, IgnoresOtherButtonsAndADisabledMouse) {
    CVerticalSwitch* s = typeSwitch();
    s->setValue(0.5f);
    // The right button, control with left, and any press while mouse input is disabled each leave
    // 0.5 unchanged and send no report.
    pressBelowTop(s, 110, kMouseRight);
    pressBelowTop(s, 110, kMouseLeft | kModControl);
    s->setMouseEnabled(false);
    pressBelowTop(s, 110);
    EXPECT_EQ(s->getValue(), 0.5f);
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(Switch, DegenerateSwitchesMapEveryClickToZero) {
    CPoint offset(0, 0);
    // single has only one position, so there is no span between positions. flat passes 0 where
    // typeSwitch passes 125. A press on either must still give exactly 0.0.
    auto* single = new CVerticalSwitch(CRect(0, 0, 20, 100), &listener, 1, 1, 100, 1, nullptr, offset);
    adopt(single);
    auto* flat = new CVerticalSwitch(CRect(30, 0, 50, 100), &listener, 1, 3, 0, 3, nullptr, offset);
    adopt(flat);
    for (CVerticalSwitch* s : {single, flat}) {
        s->setValue(0.5f);
        const float v = pressBelowTop(s, 60);
        // NaN compares unequal to everything, so this separate check names the problem more
        // clearly than the equality below.
        EXPECT_FALSE(std::isnan(v));
        EXPECT_EQ(v, 0.0f);
    }
}

TEST_F(Switch, WithoutBitmapDrawingOnlyCleans) {
    CVerticalSwitch* s = typeSwitch();
    // A marker pixel inside the view shows that draw() paints nothing without a strip, while still
    // clearing the dirty flag.
    screen().setPixel(20, 100, platform::Rgb{1, 2, 3});
    s->setValue(0.5f);
    s->draw(context());
    EXPECT_EQ(screen().getPixel(20, 100), (platform::Rgb{1, 2, 3}));
    EXPECT_FALSE(s->isDirty());
}

// Reuses Switch's adopt and TearDown for a 71 by 24 button. press() clicks at (60, 70), inside its
// rect.
class Button : public Switch {
protected:
    COnOffButton* button(CBitmap* faces = nullptr) {
        auto* b = new COnOffButton(CRect(55, 59, 126, 83), &listener, 3, faces);
        adopt(b);
        return b;
    }
    void press(COnOffButton* b, long buttons = kMouseLeft) {
        CPoint where(60, 70);
        click(where, buttons);
        b->mouse(context(), where);
    }
};

TEST_F(Button, ShowsOffForZeroAndOnForAnythingElse) {
    const platform::Rgb off{10, 10, 10};
    const platform::Rgb on{240, 200, 0};
    // The face strip has two 24-row bands of the button's width, with the on face starting at
    // source row 24.
    CBitmap* faces = bandedBitmap(71, 24, {off, on});
    COnOffButton* b = button(faces);
    faces->forget();
    struct Case {
        float value;
        long row;
        platform::Rgb colour;
    };
    // Every nonzero value shows the on face, negatives included. -0.0f compares equal to 0.0f, so
    // it shows off.
    for (const Case c : {Case{0.0f, 0, off}, Case{0.3f, 24, on}, Case{1.0f, 24, on},
                         Case{-0.5f, 24, on}, Case{-0.0f, 0, off}}) {
        b->setValue(c.value);
        EXPECT_EQ(b->sourceRow(), c.row) << "value " << c.value;
        b->draw(context());
        EXPECT_EQ(screen().getPixel(55, 59), c.colour) << "value " << c.value;
        EXPECT_EQ(screen().getPixel(125, 82), c.colour) << "value " << c.value;
        EXPECT_FALSE(b->isDirty());
    }
}

TEST_F(Button, EveryLeftClickTogglesByTruncationAndReports) {
    COnOffButton* b = button();
    struct Case {
        float before;
        float after;
    };
    // The new value comes from truncating the old one toward zero. 0.5 and -0.5 truncate to 0 and
    // become 1.0, while 1.5 truncates to 1 and becomes 0.0. So 0.5, already drawn with the on
    // face, still turns on. NaN ends at 0.0.
    for (const Case c : {Case{0.0f, 1.0f}, Case{1.0f, 0.0f}, Case{0.5f, 1.0f}, Case{-0.5f, 1.0f},
                         Case{1.5f, 0.0f}, Case{std::nanf(""), 0.0f}}) {
        b->setValue(c.before);
        listener.reports.clear();
        press(b);
        EXPECT_EQ(b->getValue(), c.after) << "before " << c.before;
        EXPECT_EQ(listener.reports.size(), 1u) << "before " << c.before;
    }
    // Reported even when the value is already what the click gives and the
    // button is clean.
    b->setValue(1.0f);
    // The old value 1.0 equals what the click will produce, and the dirty flag is cleared. Neither
    // can therefore be what triggers the report.
    b->setOldValue(1.0f);
    b->setValue(0.0f);
    b->setDirty(false);
    listener.reports.clear();
    press(b, kMouseLeft | kModShift);
    EXPECT_EQ(b->getValue(), 1.0f) << "other modifiers toggle like a plain click";
    EXPECT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(frame->getEditView(), nullptr) << "no tracking";
}

TEST_F(Button, OnlyTheLeftButtonToggles) {
    COnOffButton* b = button();
    b->setValue(0.0f);
    // Right, middle, control-left and a press with mouse input disabled all leave the value at 0.0
    // and send nothing.
    press(b, kMouseRight);
    press(b, kMouseMiddle);
    press(b, kMouseLeft | kModControl);   // reported as a right click
    b->setMouseEnabled(false);
    press(b);
    EXPECT_EQ(b->getValue(), 0.0f);
    EXPECT_TRUE(listener.reports.empty());
}

}  // namespace
