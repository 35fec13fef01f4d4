// The control base: the dirty rule, bounceValue, background references.
#include <cmath>

#include "CControl.h"
#include "HeadlessFixture.h"

namespace {

using FrameTest = testsupport::HeadlessFrameTest;

// The smallest concrete control: counts its draws.
class CountingControl : public CControl {
public:
    // The base constructor receives a 10 x 10 rect, no listener, tag 3 and the optional
    // background. BackgroundReferencesFollowTheHolder shows that the base takes its own reference
    // on that background.
    explicit CountingControl(CBitmap* background = nullptr)
        : CControl(CRect(0, 0, 10, 10), nullptr, 3, background) {}
    // The draw clears the dirty state itself. Because update only calls draw while the control is
    // dirty, the draws counter shows how many updates actually painted.
    void draw(CDrawContext*) override {
        ++draws;
        setDirty(false);
    }
    int draws = 0;
};

// A fresh control holds value 0 and old value 1. The two differ, so it is dirty before anything is
// drawn. The first update draws and cleans it, and the second update finds nothing to do.
TEST(ControlDirtyRule, NewControlIsDirtyAndCleanAfterItsFirstUpdate) {
    CountingControl control;
    EXPECT_EQ(control.getValue(), 0.0f);
    EXPECT_EQ(control.getOldValue(), 1.0f);
    EXPECT_TRUE(control.isDirty());
    control.update(nullptr);
    EXPECT_EQ(control.draws, 1);
    EXPECT_FALSE(control.isDirty());
    control.update(nullptr);
    EXPECT_EQ(control.draws, 1) << "a clean control is not drawn again";
}

// After setDirty(false), writing back the stored old value makes the control clean again with no
// flag call. This shows that isDirty compares the current value against the old value.
TEST(ControlDirtyRule, SetValueMakesDirtyWithoutTheFlag) {
    CountingControl control;
    control.setDirty(false);
    control.setValue(0.3f);
    EXPECT_TRUE(control.isDirty());
    control.setValue(control.getOldValue());
    EXPECT_FALSE(control.isDirty()) << "back at the value drawn last";
}

// setDirty(true) moves the old value away from the value. The cases give -1 for values 0.5 and 0,
// and 0 for value -1, so the two never coincide, even when the value is -1 itself.
TEST(ControlDirtyRule, SetDirtyTrueAlwaysMakesOldValueDiffer) {
    struct Case {
        float value;
        float expectedOld;
    };
    for (const Case c : {Case{0.5f, -1.0f}, Case{-1.0f, 0.0f}, Case{0.0f, -1.0f}}) {
        CountingControl control;
        control.setValue(c.value);
        control.setDirty(false);
        control.setDirty(true);
        EXPECT_EQ(control.getOldValue(), c.expectedOld) << "value " << c.value;
        EXPECT_TRUE(control.isDirty());
        // Even with the view flag cleared the values still differ.
        control.CView::setDirty(false);
        // Only the view flag was cleared, and the value still differs from the old value, so
        // isDirty stays true.
        EXPECT_TRUE(control.isDirty()) << "value " << c.value;
    }
}

// NaN compares unequal to everything, including an old value taken from it, so this control can
// never become clean.
TEST(ControlDirtyRule, NanValueIsAlwaysDirty) {
    CountingControl control;
    control.setValue(std::nanf(""));
    control.setDirty(false);
    EXPECT_TRUE(control.isDirty());
}

// bounceValue clamps to [min, max]: 2 becomes 1, -0.2 becomes 0, and 0.5 and 1 stay unchanged.
// With the range narrowed to 0.2 to 0.4, 0.1 is raised to 0.2.
TEST(ControlBounceValue, ClampsOnlyWhenAsked) {
    struct Case {
        float value;
        float bounced;
    };
    for (const Case c : {Case{2.0f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}}) {
        CountingControl control;
        control.setValue(c.value);
        EXPECT_EQ(control.getValue(), c.value) << "setValue stores without clamping";
        control.bounceValue();
        EXPECT_EQ(control.getValue(), c.bounced) << "value " << c.value;
    }
    CountingControl ranged;
    ranged.setMin(0.2f);
    ranged.setMax(0.4f);
    ranged.setValue(0.1f);
    ranged.bounceValue();
    EXPECT_EQ(ranged.getValue(), 0.2f);
}

// The defaults are: default value 0.5, range 0 to 1, wheel step 0.1. The tag comes from the
// constructor's 3, and setTag takes negative tags as given.
TEST(ControlDefaults, InitialFieldsAndTag) {
    CountingControl control;
    EXPECT_EQ(control.getDefaultValue(), 0.5f);
    EXPECT_EQ(control.getMin(), 0.0f);
    EXPECT_EQ(control.getMax(), 1.0f);
    EXPECT_EQ(control.getWheelInc(), 0.1f);
    EXPECT_EQ(control.getTag(), 3);
    control.setTag(-4);
    EXPECT_EQ(control.getTag(), -4);
    EXPECT_TRUE(control.getMouseEnabled());
    EXPECT_FALSE(control.getTransparency());
}

using ControlBitmaps = FrameTest;

// The count of 2 is the creator's reference plus the control's. After switching backgrounds, first
// drops back to 1 and second rises to 2. When the scope ends, the control's destructor gives up
// second. The test then releases its own references with forget.
TEST_F(ControlBitmaps, BackgroundReferencesFollowTheHolder) {
    CBitmap* first = new CBitmap(*frame, 4, 4);
    CBitmap* second = new CBitmap(*frame, 4, 4);
    {
        CountingControl control(first);
        EXPECT_EQ(first->getNbReference(), 2);
        // Setting the bitmap already held keeps it alive and counted once.
        control.setBackground(first);
        EXPECT_EQ(first->getNbReference(), 2);
        EXPECT_EQ(control.getBackground(), first);
        control.setDirty(false);
        control.setBackground(second);
        EXPECT_EQ(first->getNbReference(), 1);
        EXPECT_EQ(second->getNbReference(), 2);
        EXPECT_FALSE(control.isDirty()) << "setBackground does not mark the control dirty";
    }
    EXPECT_EQ(second->getNbReference(), 1) << "the destructor releases the background";
    first->forget();
    second->forget();
}

// After the forget, the control's reference is the only one left. Setting the same bitmap again
// must leave the count at 1 and the bitmap loaded. If the held reference were dropped before the
// new one was taken, the bitmap would have reached zero here.
TEST_F(ControlBitmaps, SoleHolderCanSetItsOwnBitmapAgain) {
    CBitmap* only = new CBitmap(*frame, 4, 4);
    CountingControl control(only);
    only->forget();   // the control is now the only holder
    ASSERT_EQ(only->getNbReference(), 1);
    control.setBackground(only);
    EXPECT_EQ(only->getNbReference(), 1);
    EXPECT_TRUE(only->isLoaded()) << "the bitmap survived";
}

}  // namespace
