// The editor's contents with no plug-in format, no effect and no engine: a
// fake controller stands where a binding would, the way an LV2 user
// interface will drive it through port writes. This program links the
// editor library alone (with the toolkit under it), so building it proves
// that the layout and the controls need neither the engine nor a binding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CFrame.h"
#include "COnOffButton.h"
#include "CParamDisplay.h"
#include "CSlider.h"
#include "CVerticalSwitch.h"
#include "EditorController.h"
#include "EditorLayout.h"
#include "HeadlessFixture.h"
#include "TrellisorPanel.h"
#include "TrellisorParams.h"

namespace {

using testsupport::HeadlessTest;

// What the panel asked of its controller, in order.
struct Call {
    std::string what;  // "begin", "set", "end"
    long index;
    float value;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.what << "(" << c.index << ", " << c.value << ")";
}

// Holds seven parameter values the way a host's ports would. A user's
// change is stored and the controller tells the panel itself, as a
// controller over a host that does not echo its UI's writes must
// (EditorController's contract); idle requests run the panel's update and
// the frame's redraw, the work a binding's idle does.
class FakeController : public EditorController {
public:
    float values[kNumRealParams] = {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.85f, 0.0f};
    std::vector<Call> calls;
    int idles = 0;
    TrellisorPanel* panel = nullptr;

    float getParameter(long index) override {
        return index >= 0 && index < kNumRealParams ? values[index] : 0.0f;
    }
    void setParameterAutomated(long index, float value) override {
        calls.push_back({"set", index, value});
        values[index] = value;
        panel->setParameter(int32_t(index));
    }
    void beginEdit(long index) override { calls.push_back({"begin", index, 0.0f}); }
    void endEdit(long index) override { calls.push_back({"end", index, 0.0f}); }
    void doIdleStuff() override {
        ++idles;
        panel->update();
        if (panel->getFrame())
            panel->getFrame()->idle();
    }
    uint32_t currentTicks() override { return 0; }
};

class PanelTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        controller.panel = &panel;
        ASSERT_NE(panel.getBackgroundBitmap(), nullptr);
        ASSERT_TRUE(panel.getBackgroundBitmap()->isLoaded()) << "picture 128 is missing";
        ASSERT_TRUE(panel.open(&hostWindow));
        ASSERT_NE(panel.getFrame(), nullptr);
        panel.getFrame()->draw(static_cast<CView*>(nullptr));
        controller.calls.clear();
    }
    void TearDown() override {
        panel.close();
        HeadlessTest::TearDown();
    }
    // A press at where, as a host's mouse request or the window delivers it:
    // with a drawing context on the frame's window.
    void press(CPoint where) {
        CFrame* frame = panel.getFrame();
        CDrawContext context(frame, frame->getSystemWindow(), frame->getSystemWindow());
        frame->mouse(&context, where);
    }
    void clickAt(CPoint where) {
        click(where);
        press(where);
    }
    void dragFrom(CPoint from, CPoint to) {
        drag(from, to);
        press(from);
    }

    int hostWindow = 0;
    FakeController controller;
    TrellisorPanel panel{controller};
};

TEST_F(PanelTest, ControlsStartFromTheControllersValues) {
    EXPECT_EQ(panel.getWidth(), panel.getBackgroundBitmap()->getWidth());
    EXPECT_EQ(panel.getFrame()->getNbViews(), 10);
    EXPECT_EQ(panel.getFreqNudgeSlider()->getValue(), 0.5f);
    EXPECT_EQ(panel.getRegenSlider()->getValue(), 0.25f);
    EXPECT_EQ(panel.getRegenDisplay()->getValue(), 0.25f);
    EXPECT_EQ(panel.getThreshSlider()->getValue(), 0.85f);
    EXPECT_EQ(panel.getFrame()->getEditor(), static_cast<CFrameOwner*>(&controller))
        << "the controller owns the frame";
}

TEST_F(PanelTest, DragOnASliderIsOneBracketedGestureThatEndsAtTheTravelsEnd) {
    // From the Regen handle (value 0.25: its top edge three quarters down the
    // travel) to below the slider: the value stops at the minimum.
    const int travel = layout::kTravelBottom - layout::kTravelTop;
    const int handleTop = layout::kTravelTop + travel * 3 / 4;
    const int x = layout::kRegenSlider.centreX();
    dragFrom(CPoint(x, handleTop + layout::kHandleHeight / 2), CPoint(x, layout::kRegenSlider.bottom + 40));
    ASSERT_GE(controller.calls.size(), 3u);
    EXPECT_EQ(controller.calls.front(), (Call{"begin", kRegen, 0.0f}));
    EXPECT_EQ(controller.calls.back(), (Call{"end", kRegen, 0.0f}));
    for (size_t i = 1; i + 1 < controller.calls.size(); ++i) {
        EXPECT_EQ(controller.calls[i].what, "set") << controller.calls[i];
        EXPECT_EQ(controller.calls[i].index, kRegen);
    }
    EXPECT_EQ(controller.calls[controller.calls.size() - 2], (Call{"set", kRegen, 0.0f}));
    EXPECT_GE(controller.idles, 1) << "the tracking loop idles through the controller";
    EXPECT_EQ(controller.values[kRegen], 0.0f);
    EXPECT_EQ(panel.getRegenSlider()->getValue(), 0.0f);
    EXPECT_EQ(panel.getRegenDisplay()->getValue(), 0.0f) << "the display follows the slider";
    for (long other : {kFreqNudge, kType, kKeepFreqs, kFftSize, kThresh, kWinType})
        for (const Call& c : controller.calls)
            EXPECT_NE(c.index, other) << c;
}

TEST_F(PanelTest, ClicksOnSwitchesAndButtonsSetTheirParameter) {
    struct Case {
        CPoint where;
        long index;
        float value;
        bool bracketed;
    };
    using layout::kFftSizeSwitch, layout::kTypeSwitch, layout::kKeepFreqsButton, layout::kWinTypeButton;
    const int fftThird = kFftSizeSwitch.height() / 3;
    const Case cases[] = {
        // 60 rows below the Type switch's top: the middle of five positions.
        {CPoint(kTypeSwitch.centreX(), kTypeSwitch.top + 60), kType, 0.5f, true},
        {CPoint(kFftSizeSwitch.centreX(), kFftSizeSwitch.bottom - fftThird / 2), kFftSize, 1.0f, true},
        {CPoint(kFftSizeSwitch.centreX(), kFftSizeSwitch.centreY()), kFftSize, 0.5f, true},
        // Left of where the two buttons overlap, and right of it.
        {CPoint(kKeepFreqsButton.left + 5, kKeepFreqsButton.centreY()), kKeepFreqs, 1.0f, false},
        {CPoint(kWinTypeButton.right - 5, kWinTypeButton.centreY()), kWinType, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.index));
        controller.calls.clear();
        clickAt(c.where);
        std::vector<Call> expected;
        if (c.bracketed)
            expected.push_back({"begin", c.index, 0.0f});
        expected.push_back({"set", c.index, c.value});
        if (c.bracketed)
            expected.push_back({"end", c.index, 0.0f});
        EXPECT_EQ(controller.calls, expected);
        EXPECT_EQ(controller.values[c.index], c.value);
    }
}

// A stored value between two points lights the point that sounds, the one
// at or below it (the engine's rule), on open and on every change, from the
// host's thread or another; the points themselves light as they are.
TEST_F(PanelTest, SwitchesLightThePointInForceForValuesBetweenPoints) {
    struct Case {
        int32_t index;
        float stored;
        long image;  // Type: Sine, Tri, Saw, Square, Mixed; FFT Size: 256, 512, 1024
    };
    const Case cases[] = {
        {kType, 0.0f, 0},    {kType, 0.22f, 0},   {kType, 0.25f, 1},    {kType, 0.3f, 1},  {kType, 0.6f, 2},
        {kType, 0.74f, 2},   {kType, 0.75f, 3},   {kType, 0.999f, 3},   {kType, 1.0f, 4},  {kType, 2.0f, 4},
        {kType, -0.5f, 0},   {kFftSize, 0.0f, 0}, {kFftSize, 0.45f, 0}, {kFftSize, 0.5f, 1}, {kFftSize, 0.8f, 1},
        {kFftSize, 0.99f, 1}, {kFftSize, 1.0f, 2},
    };
    for (const Case& c : cases) {
        CVerticalSwitch* control = c.index == kType ? panel.getTypeSwitch() : panel.getFftSizeSwitch();
        controller.values[c.index] = c.stored;
        EXPECT_TRUE(panel.setParameter(c.index));
        EXPECT_EQ(control->imageIndex(), c.image) << "index " << c.index << " at " << c.stored;
        controller.values[c.index] = 0.0f;
        std::thread automation([&] { panel.setParameter(c.index); });
        automation.join();
        controller.values[c.index] = c.stored;
        panel.update();
        EXPECT_EQ(control->imageIndex(), c.image) << "index " << c.index << " at " << c.stored << ", from another thread";
        panel.close();
        ASSERT_TRUE(panel.open(&hostWindow));
        EXPECT_EQ((c.index == kType ? panel.getTypeSwitch() : panel.getFftSizeSwitch())->imageIndex(), c.image)
            << "index " << c.index << " at " << c.stored << ", opened";
        controller.values[c.index] = 0.0f;
        panel.setParameter(c.index);
    }
    EXPECT_TRUE(controller.calls.empty()) << "showing a value reports nothing back";
}

TEST_F(PanelTest, HostSideChangeSetsTheControlsToTheValueReadBack) {
    // On the user-interface thread the controls follow at once.
    controller.values[kThresh] = 0.3f;
    EXPECT_TRUE(panel.setParameter(kThresh));
    EXPECT_EQ(panel.getThreshSlider()->getValue(), 0.3f);
    EXPECT_EQ(panel.getThreshDisplay()->getValue(), 0.3f);
    EXPECT_TRUE(panel.getThreshSlider()->isDirty()) << "drawn by the next idle, not here";
    panel.getFrame()->idle();
    EXPECT_FALSE(panel.getThreshSlider()->isDirty());

    // From another thread no view is touched until the next update.
    controller.values[kRegen] = 0.7f;
    bool wantsUpdate = false;
    std::thread automation([&] { wantsUpdate = panel.setParameter(kRegen); });
    automation.join();
    EXPECT_TRUE(wantsUpdate);
    EXPECT_EQ(panel.getRegenSlider()->getValue(), 0.25f);
    panel.update();
    EXPECT_EQ(panel.getRegenSlider()->getValue(), 0.7f);
    EXPECT_EQ(panel.getRegenDisplay()->getValue(), 0.7f);
    EXPECT_TRUE(controller.calls.empty()) << "a host's change is not reported back";

    // Closed, nothing is set and no update is asked for.
    panel.close();
    EXPECT_FALSE(panel.setParameter(kRegen));
    EXPECT_EQ(panel.getRegenSlider(), nullptr);
}

}  // namespace
