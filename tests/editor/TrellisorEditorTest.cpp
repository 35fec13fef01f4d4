// The Trellisor editor on the headless platform, driven through the plug-in
// record the way a host drives it: layout, starting values, gestures and
// what the host hears of them, parameter changes from the host, and the
// open/close life cycle.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "COnOffButton.h"
#include "CParamDisplay.h"
#include "CSlider.h"
#include "CVerticalSwitch.h"
#include "EditorLayout.h"
#include "FakeHost.h"
#include "HeadlessFixture.h"
#include "TrellisorEdit.h"
#include "TrellisorEditor.h"
#include "ValueConverters.h"

namespace {

using testsupport::HeadlessTest;

// The product's effect with read access to what the engine has in force.
class ProbedEffect : public TrellisorEdit {
public:
    using TrellisorEdit::TrellisorEdit;
    // The tests read these only after runAudio, since the engine brings its parameters up to date
    // while it processes audio, not when they are set.
    int waveTypeInForce() const { return core().waveType; }
    int sizeIndexInForce() const { return core().sizeIndex; }
};

// Each test gets a fresh host call log, a new mono effect and that effect's own editor. Setup
// fails at once if the background picture did not load, so a missing resource is not reported
// later as a wrong layout or window size.
class EditorBinding : public HeadlessTest {
protected:
    // FakeHost is reset before the effect is built, so no call recorded by an earlier test can
    // reach this test's log.
    void SetUp() override {
        HeadlessTest::SetUp();
        FakeHost::reset();
        effect.reset(new ProbedEffect(FakeHost::callback, trellisor::kMono));
        record = effect->getAeffect();
        // The static_cast assumes the effect's editor is a TrellisorEditor;
        // EntryPointEffectCarriesTheEditor checks the same with dynamic_cast for an effect made
        // through the entry point.
        editor = static_cast<TrellisorEditor*>(effect->editorPointer());
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->panel().getBackgroundBitmap(), nullptr);
        ASSERT_TRUE(editor->panel().getBackgroundBitmap()->isLoaded())
            << "picture 128 is missing from the embedded resources";
    }
    // The effect, and the editor reached through it, is released before the base class tears the
    // headless platform down.
    void TearDown() override {
        effect.reset();
        HeadlessTest::TearDown();
    }

    // Every editor request goes through the record's dispatcher function pointer, as a host sends
    // it, with unused arguments left at zero.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return record->dispatcher(record, opcode, index, value, ptr, opt);
    }
    // A host's first pass is open, then draw, then idle. Clearing the log afterwards means later
    // assertions count only the host calls that the test's own input causes.
    void openEditor() {
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
        ASSERT_NE(editor->getFrame(), nullptr);
        dispatch(effEditDraw);
        dispatch(effEditIdle);
        FakeHost::calls.clear();
    }
    // A click (or a drag) at frame coordinates as effEditMouse delivers it.
    void mouseAt(CPoint where, long buttons = kMouseLeft) {
        click(where, buttons);
        dispatch(effEditMouse, where.h, where.v);
    }
    // Only the starting point goes through effEditMouse; the path to the end point comes from what
    // drag staged.
    void dragFrom(CPoint from, CPoint to) {
        drag(from, to);
        dispatch(effEditMouse, from.h, from.v);
    }
    // Both helpers go through the record's function pointers rather than the C++ object, so they
    // see exactly what a host sees.
    void hostSets(int32_t index, float value) { record->setParameter(record, index, value); }
    float parameter(int32_t index) { return record->getParameter(record, index); }
    // Runs enough audio for the engine to bring its parameters up to date.
    void runAudio() {
        // 2048 frames of silence; both inputs share one zero buffer, and the two outputs are
        // written and then discarded.
        std::vector<float> in(2048, 0.0f), out0(2048), out1(2048);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        record->processReplacing(record, inputs, outputs, 2048);
    }
    std::string display(int32_t index) {
        // The buffer is zero-filled, so the result is an empty string if the effect writes no
        // text.
        char text[64] = {};
        dispatch(effGetParamDisplay, index, 0, text);
        return text;
    }
    // Only the three gesture opcodes are kept, in the order they arrived, so calls such as idle or
    // size requests do not shift the indices the tests check.
    static std::vector<HostCall> gestureCalls() {
        return FakeHost::filtered({audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit});
    }

    platform::Port& screen() {
        // The frame's system window is a platform::Window, and its port holds the pixels the
        // editor drew.
        return static_cast<platform::Window*>(editor->getFrame()->getSystemWindow())->port();
    }
    // Both edges are inclusive, and the pixels are read row by row from the top. For example, a
    // rect from 0 to 10 gives 11 columns.
    std::vector<platform::Rgb> pixels(platform::Port& port, const CRect& r) {
        std::vector<platform::Rgb> out;
        for (int v = r.top; v <= r.bottom; ++v)
            for (int h = r.left; h <= r.right; ++h)
                out.push_back(port.getPixel(h, v));
        return out;
    }
    // What a display of the editor's settings shows for text, drawn on a
    // frame of its own.
    std::vector<platform::Rgb> displayShowing(const CRect& r, const char* text) {
        // The converter lambda captures nothing, so the text reaches it through this static. It is
        // set again before each draw.
        static const char* literal;
        literal = text;
        int otherHost = 0;
        // The reference frame has its own window handle and size, so drawing the expected text
        // never touches the editor's screen.
        CFrame reference(CRect(0, 0, 240, 260), &otherHost, nullptr);
        // Tag 0 and no listener, as OpenBuildsTheTenViewsInLayoutOrder requires of the editor's
        // displays.
        CParamDisplay d(r, nullptr, 0);
        // These are the font and colours that test checks on the editor's displays, so equal
        // pixels mean equal text.
        d.setFont(kFontVerySmall);
        d.setFontColor(kWhiteCColor);
        d.setBackColor(kBlackCColor);
        d.setFrameColor(kBlackCColor);
        d.setStringConvert([](float, char* t) { std::strcpy(t, literal); });
        d.draw(reference.getFrameContext());
        return pixels(static_cast<platform::Window*>(reference.getSystemWindow())->port(), r);
    }

    // Its address is passed to effEditOpen as the parent window.
    int hostWindow = 0;
    std::unique_ptr<ProbedEffect> effect;
    AEffect* record = nullptr;
    TrellisorEditor* editor = nullptr;
};

TEST_F(EditorBinding, RecordAnnouncesTheEditorAndItsSize) {
    // flags must be exactly these two bits, with no other capability announced.
    EXPECT_EQ(record->flags, effFlagsHasEditor | effFlagsCanReplacing);
    ERect* rect = nullptr;
    // effEditGetRect stores a pointer to the editor's rectangle in rect and answers 1.
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, editor->panel().getBackgroundBitmap()->getHeight());
    EXPECT_EQ(rect->right, editor->panel().getBackgroundBitmap()->getWidth());
    // The window must be at least 193 by 227, whatever background picture is built in.
    EXPECT_GE(rect->right, 193);
    EXPECT_GE(rect->bottom, 227);
}

TEST_F(EditorBinding, EntryPointEffectCarriesTheEditor) {
    std::unique_ptr<AudioEffect> made(createEffectInstance(FakeHost::callback));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<TrellisorEditor*>(made->editorPointer()), nullptr);
    // 0x11 is the same pair as above: effFlagsHasEditor (1) plus effFlagsCanReplacing (16).
    EXPECT_EQ(made->getAeffect()->flags, 0x11);
    // The unique ID packs four characters, with the first in the highest byte.
    EXPECT_EQ(made->getAeffect()->uniqueID, ('K' << 24) | ('S' << 16) | ('V' << 8) | '0');
    // oome is the effect's out-of-memory flag, which must stay false after construction.
    EXPECT_FALSE(made->oome);
}

TEST_F(EditorBinding, OpenBuildsTheTenViewsInLayoutOrder) {
    openEditor();
    CFrame* frame = editor->getFrame();
    CRect size;
    frame->getViewSize(size);
    EXPECT_EQ(size, CRect(0, 0, editor->panel().getBackgroundBitmap()->getWidth(),
                          editor->panel().getBackgroundBitmap()->getHeight()));
    EXPECT_EQ(frame->getBackground(), editor->panel().getBackgroundBitmap());

    struct Expected {
        CView* view;
        CRect rect;
        long tag;   // -1: a display, tag 0 and no listener
    };
    // Converts layout::Box fields into CRect's argument order: left, top, right, bottom.
    auto rectOf = [](const layout::Box& b) { return CRect(b.left, b.top, b.right, b.bottom); };
    // The order is the frame's view order. Each display comes right after its slider, and the tags
    // of the seven controls run from 0 to 6.
    const Expected views[] = {
        {editor->panel().getFreqNudgeSlider(), rectOf(layout::kFreqNudgeSlider), 0},
        {editor->panel().getFreqNudgeDisplay(), rectOf(layout::kFreqNudgeDisplay), -1},
        {editor->panel().getRegenSlider(), rectOf(layout::kRegenSlider), 1},
        {editor->panel().getRegenDisplay(), rectOf(layout::kRegenDisplay), -1},
        {editor->panel().getTypeSwitch(), rectOf(layout::kTypeSwitch), 2},
        {editor->panel().getKeepFreqsButton(), rectOf(layout::kKeepFreqsButton), 3},
        {editor->panel().getFftSizeSwitch(), rectOf(layout::kFftSizeSwitch), 4},
        {editor->panel().getThreshSlider(), rectOf(layout::kThreshSlider), 5},
        {editor->panel().getThreshDisplay(), rectOf(layout::kThreshDisplay), -1},
        {editor->panel().getWinTypeButton(), rectOf(layout::kWinTypeButton), 6},
    };
    // The loop below hard-codes 10, so layout::kNumViews must stay 10 for this check and the table
    // above to hold.
    ASSERT_EQ(frame->getNbViews(), layout::kNumViews);
    for (long i = 0; i < 10; ++i) {
        SCOPED_TRACE("view " + std::to_string(i));
        ASSERT_NE(views[i].view, nullptr);
        // This requires that the array order here matches the order of layout::kViews, not just
        // the same set of rectangles.
        EXPECT_EQ(views[i].rect, rectOf(layout::kViews[i].box)) << "in the table's order";
        EXPECT_EQ(frame->getView(i), views[i].view);
        CRect r;
        views[i].view->getViewSize(r);
        EXPECT_EQ(r, views[i].rect);
        // The displays are treated as controls too, so that their tag and listener can be checked
        // as 0 and none.
        auto* control = static_cast<CControl*>(views[i].view);
        if (views[i].tag >= 0) {
            EXPECT_EQ(control->getTag(), views[i].tag);
            EXPECT_EQ(control->getListener(), static_cast<CControlListener*>(&editor->panel()));
        } else {
            EXPECT_EQ(control->getTag(), 0);
            EXPECT_EQ(control->getListener(), nullptr);
        }
    }

    // All three sliders have the same geometry: a handle 18 pixels high that travels 104 pixels,
    // offset 1 pixel sideways.
    for (CSlider* s : {static_cast<CSlider*>(editor->panel().getFreqNudgeSlider()),
                       static_cast<CSlider*>(editor->panel().getRegenSlider()),
                       static_cast<CSlider*>(editor->panel().getThreshSlider())}) {
        EXPECT_EQ(s->getStyle(), kStyleBottom | kStyleVertical);
        EXPECT_EQ(s->getHandleRange(), 104);
        EXPECT_EQ(s->getOffsetHandle(), CPoint(1, 0));
        ASSERT_NE(s->getHandle(), nullptr);
        EXPECT_EQ(s->getHandle()->getHeight(), 18);
        EXPECT_LE(s->getHandle()->getWidth(), 20);
    }
    // Each control has its own picture, with ids 129 to 138. A slider's handle is the id right
    // after its background.
    EXPECT_EQ(editor->panel().getFreqNudgeSlider()->getHandle(), editor->panel().getControlBitmap(130));
    EXPECT_EQ(editor->panel().getFreqNudgeSlider()->getBackground(), editor->panel().getControlBitmap(129));
    EXPECT_EQ(editor->panel().getRegenSlider()->getHandle(), editor->panel().getControlBitmap(132));
    EXPECT_EQ(editor->panel().getRegenSlider()->getBackground(), editor->panel().getControlBitmap(131));
    EXPECT_EQ(editor->panel().getThreshSlider()->getHandle(), editor->panel().getControlBitmap(137));
    EXPECT_EQ(editor->panel().getThreshSlider()->getBackground(), editor->panel().getControlBitmap(136));
    EXPECT_EQ(editor->panel().getTypeSwitch()->getBackground(), editor->panel().getControlBitmap(133));
    EXPECT_EQ(editor->panel().getKeepFreqsButton()->getBackground(), editor->panel().getControlBitmap(134));
    EXPECT_EQ(editor->panel().getFftSizeSwitch()->getBackground(), editor->panel().getControlBitmap(135));
    EXPECT_EQ(editor->panel().getWinTypeButton()->getBackground(), editor->panel().getControlBitmap(138));
    // Image height is the height of one position in the switch's strip of pictures: 5 positions of
    // 125 for Type, and 3 of 110 for FFT Size.
    EXPECT_EQ(editor->panel().getTypeSwitch()->getImageHeight(), 125);
    EXPECT_EQ(editor->panel().getTypeSwitch()->getPositionCount(), 5);
    EXPECT_EQ(editor->panel().getFftSizeSwitch()->getImageHeight(), 110);
    EXPECT_EQ(editor->panel().getFftSizeSwitch()->getPositionCount(), 3);
    for (CParamDisplay* d : {editor->panel().getFreqNudgeDisplay(), editor->panel().getRegenDisplay(),
                             editor->panel().getThreshDisplay()}) {
        EXPECT_EQ(d->getFont(), kFontVerySmall);
        EXPECT_EQ(d->getFontColor(), kWhiteCColor);
        EXPECT_EQ(d->getBackColor(), kBlackCColor);
        EXPECT_EQ(d->getFrameColor(), kBlackCColor);
        EXPECT_EQ(d->getHoriAlign(), kAlignCenter);
        EXPECT_EQ(d->getStyle(), 0);
        EXPECT_FALSE(d->getTransparency());
    }
}

TEST_F(EditorBinding, ControlsStartAtTheEffectsDefaults) {
    openEditor();
    // 52 is half of the 104-pixel handle range, and 0.5 is the value a command-click restores for
    // FreqNudge in ButtonsWheelAndDefaultClickAreNotBracketed.
    EXPECT_EQ(editor->panel().getFreqNudgeSlider()->handleRect().top, 52);
    EXPECT_EQ(editor->panel().getTypeSwitch()->imageIndex(), 0);
    EXPECT_EQ(editor->panel().getFftSizeSwitch()->imageIndex(), 0);
    EXPECT_EQ(editor->panel().getKeepFreqsButton()->sourceRow(), 0);
    EXPECT_EQ(editor->panel().getWinTypeButton()->getValue(), 0.0f);
    EXPECT_EQ(editor->panel().getWinTypeButton()->sourceRow(), 0);

    struct Text {
        CParamDisplay* display;
        const char* text;
    };
    // Display text is checked by drawing the expected string on a separate frame and comparing
    // pixels. Because the font and colours are the same, matching pixels mean matching text.
    for (const Text t : {Text{editor->panel().getFreqNudgeDisplay(), "0.00"},
                         Text{editor->panel().getRegenDisplay(), "25%"},
                         Text{editor->panel().getThreshDisplay(), "85%"}}) {
        CRect r;
        t.display->getViewSize(r);
        EXPECT_EQ(pixels(screen(), r), displayShowing(r, t.text)) << "should read " << t.text;
        // This check fails if the comparison cannot tell texts apart, for example if no text were
        // drawn at all.
        EXPECT_NE(pixels(screen(), r), displayShowing(r, "99%")) << "texts are told apart";
    }
}

TEST_F(EditorBinding, TypeSwitchClickSixtyRowsDownSelectsSaw) {
    openEditor();
    mouseAt(CPoint(30, 143));
    // Five positions sit at steps of 0.25, so 0.5 is the third point, Saw.
    EXPECT_EQ(parameter(kType), 0.5f);
    const auto calls = gestureCalls();
    // Even a single click is bracketed: begin, one automate carrying the new value, then end, all
    // for the same index.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[0].index, kType);
    EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[1].index, kType);
    EXPECT_EQ(calls[1].opt, 0.5f);
    EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(calls[2].index, kType);
    // waveType changes only during processing, so audio must run before the engine state is
    // checked.
    runAudio();
    EXPECT_EQ(effect->waveTypeInForce(), 2);
    EXPECT_EQ(display(kType), "Saw");
    EXPECT_EQ(editor->panel().getTypeSwitch()->imageIndex(), 2);
}

TEST_F(EditorBinding, FftSwitchThirds) {
    openEditor();
    struct Case {
        int y;
        float value;
        int sizeIndex;
    };
    // The cases go from the bottom third up. Each click therefore moves the switch off its
    // previous point, and the last one returns to the default, 256.
    for (const Case c : {Case{107 + 80, 1.0f, 2}, Case{107 + 50, 0.5f, 1}, Case{107 + 10, 0.0f, 0}}) {
        mouseAt(CPoint(170, c.y));
        EXPECT_EQ(parameter(kFftSize), c.value) << "row " << c.y;
        runAudio();
        EXPECT_EQ(effect->sizeIndexInForce(), c.sizeIndex) << "row " << c.y;
    }
}

// A host may store any value: the switches light the wave and the frame
// size that sound (the engine's choice), and the effect names the same.
TEST_F(EditorBinding, HostValuesBetweenStepsShowWhatSounds) {
    openEditor();
    const struct {
        int32_t index;
        float value;
        int point;  // Type: Sine, Tri, Saw, Square, Mixed; FFT Size: 256, 512, 1024
    } cases[] = {{kType, 0.0f, 0},     {kType, 0.22f, 0},    {kType, 0.2499f, 0},  {kType, 0.25f, 1},
                 {kType, 0.4f, 1},     {kType, 0.74f, 2},    {kType, 0.75f, 3},    {kType, 0.99f, 3},
                 {kType, 1.0f, 4},     {kType, 1.5f, 4},     {kType, -0.3f, 0},    {kFftSize, 0.0f, 0},
                 {kFftSize, 0.3f, 0},  {kFftSize, 0.49f, 0}, {kFftSize, 0.5f, 1},  {kFftSize, 0.8f, 1},
                 {kFftSize, 0.99f, 1}, {kFftSize, 1.0f, 2},  {kFftSize, -1.0f, 0}};
    // The expected points match floor(value × (positions − 1)) clamped to the range. For example,
    // 0.74 × 4 = 2.96 gives Saw, 0.99 × 2 = 1.98 gives 512, and 1.5 is clamped to Mixed.
    static const char* const kWaves[] = {"Sine", "Tri", "Saw", "Square", "Mixed"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.index == kType ? "Type " : "FFT Size ") + std::to_string(c.value));
        hostSets(c.index, c.value);
        // Idle lets the editor redraw the switch for the stored value; runAudio then puts that
        // value in force in the engine.
        dispatch(effEditIdle);
        runAudio();
        CVerticalSwitch* control =
            c.index == kType ? editor->panel().getTypeSwitch() : editor->panel().getFftSizeSwitch();
        EXPECT_EQ(control->imageIndex(), c.point);
        EXPECT_FALSE(control->isDirty()) << "drawn by the idle pass";
        if (c.index == kType) {
            EXPECT_EQ(effect->waveTypeInForce(), c.point);
            EXPECT_EQ(display(kType), kWaves[c.point]);
        } else {
            EXPECT_EQ(effect->sizeIndexInForce(), c.point);
        }
    }
}

TEST_F(EditorBinding, RegenDragIsOneBracketedGesture) {
    openEditor();
    // Moving 26 pixels up out of the 104-pixel range is 26 / 104 = 0.25, so the drag goes from 0.5
    // to 0.75.
    dragFrom(CPoint(133, 147), CPoint(133, 121));   // 0.5, then 0.75
    const auto calls = gestureCalls();
    // The drag is one gesture: a single begin and end around both automates.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[1].opt, 0.5f);
    EXPECT_EQ(calls[2].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[2].opt, 0.75f);
    EXPECT_EQ(calls[3].opcode, audioMasterEndEdit);
    for (const HostCall& c : calls)
        EXPECT_EQ(c.index, kRegen);
    EXPECT_EQ(parameter(kRegen), 0.75f);
    EXPECT_EQ(editor->panel().getRegenDisplay()->getValue(), 0.75f) << "the display follows the effect";
    EXPECT_FALSE(editor->panel().getRegenSlider()->isDirty()) << "drawn at once by valueChanged";

    // The display already holds 0.75, but its pixels are compared only after an idle pass has
    // drawn them.
    dispatch(effEditIdle);
    CRect r;
    editor->panel().getRegenDisplay()->getViewSize(r);
    EXPECT_EQ(pixels(screen(), r), displayShowing(r, "75%"));
}

TEST_F(EditorBinding, ButtonsWheelAndDefaultClickAreNotBracketed) {
    openEditor();
    // The button clicks, the command-click and the wheel each automate once, with no begin or end
    // around them.
    mouseAt(CPoint(60, 70));   // keepfreqs
    mouseAt(CPoint(124, 70));  // the overlap of both buttons: Win Type, the later view
    // The host sets 0.2 first, so the command-click has to change the value to reach the default.
    hostSets(kFreqNudge, 0.2f);
    dispatch(effEditIdle);     // the host's idle shows the new value first
    mouseAt(CPoint(80, 180), kMouseLeft | kModCommand);   // FreqNudge back to its default
    rest(CPoint(105, 150));                                // over Thresh
    editor->onWheel(1.0f);

    EXPECT_EQ(parameter(kKeepFreqs), 1.0f);
    EXPECT_EQ(parameter(kWinType), 1.0f);
    EXPECT_EQ(parameter(kFreqNudge), 0.5f);
    // Thresh starts at 0.85, and one wheel step adds 0.1.
    EXPECT_FLOAT_EQ(parameter(kThresh), 0.95f);
    EXPECT_TRUE(FakeHost::filtered({audioMasterBeginEdit, audioMasterEndEdit}).empty());
    const auto automated = FakeHost::filtered({audioMasterAutomate});
    ASSERT_EQ(automated.size(), 4u);
    EXPECT_EQ(automated[0].index, kKeepFreqs);
    EXPECT_EQ(automated[1].index, kWinType);
    EXPECT_EQ(automated[2].index, kFreqNudge);
    EXPECT_EQ(automated[2].opt, 0.5f);
    EXPECT_EQ(automated[3].index, kThresh);
}

TEST_F(EditorBinding, ButtonClicksAutomateTheirParameter) {
    openEditor();
    mouseAt(CPoint(60, 70));
    mouseAt(CPoint(124, 70));
    // This point also lies on the Win Type button, so it toggles Win Type from 1 back to 0.
    mouseAt(CPoint(190, 62));
    const auto calls = gestureCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].index, kKeepFreqs);
    EXPECT_EQ(calls[0].opt, 1.0f);
    EXPECT_EQ(calls[1].index, kWinType);
    EXPECT_EQ(calls[1].opt, 1.0f);
    EXPECT_EQ(calls[2].index, kWinType);
    EXPECT_EQ(calls[2].opt, 0.0f);
    for (const HostCall& c : calls)
        EXPECT_EQ(c.opcode, audioMasterAutomate);
}

// Key codes are the VST virtual keys in value (12 up, 13 right, 14 down), and opt carries the
// modifiers. While no slider has focus, the arrows move Thresh; a plain step is 0.1 and a step
// with shift is 0.01.
TEST_F(EditorBinding, ArrowKeysReachThreshUntilASliderIsClicked) {
    openEditor();
    EXPECT_EQ(dispatch(effEditKeyDown, 0, 12), 1);   // up
    EXPECT_FLOAT_EQ(parameter(kThresh), 0.95f);
    EXPECT_TRUE(editor->panel().getThreshSlider()->isDirty()) << "key changes wait for the idle pass";
    dispatch(effEditIdle);
    EXPECT_FALSE(editor->panel().getThreshSlider()->isDirty());

    // 173 is 26 pixels below the 0.5 point at 147, so Regen becomes 0.5 − 0.25 = 0.25.
    mouseAt(CPoint(133, 173));   // Regen to 0.25, and the keyboard focus
    EXPECT_EQ(dispatch(effEditKeyDown, 0, 12), 1);
    EXPECT_FLOAT_EQ(parameter(kRegen), 0.35f);
    EXPECT_EQ(dispatch(effEditKeyDown, 0, 14, nullptr, 1.0f), 1);   // down with shift
    // 0.35 minus the shift step of 0.01 gives 0.34, while Thresh stays untouched.
    EXPECT_FLOAT_EQ(parameter(kRegen), 0.34f);
    EXPECT_FLOAT_EQ(parameter(kThresh), 0.95f);

    mouseAt(CPoint(30, 100));   // a click elsewhere ends the focus
    EXPECT_EQ(dispatch(effEditKeyDown, 0, 13), 1);
    // 0.95 + 0.1 is capped at 1.0.
    EXPECT_FLOAT_EQ(parameter(kThresh), 1.0f);
    // A character key with no key code is not handled and answers 0.
    EXPECT_EQ(dispatch(effEditKeyDown, 'x', 0), 0);
}

TEST_F(EditorBinding, SetParameterReadsTheValueBackFromTheEffect) {
    openEditor();
    // The qualified call stores the value in the effect without going through the editor.
    // setParameter then shows that the editor ignores the value passed to it and reads back what
    // the effect holds.
    effect->Trellisor::setParameter(kRegen, 0.7f);
    editor->setParameter(kRegen, 0.2f);
    EXPECT_EQ(editor->panel().getRegenSlider()->getValue(), 0.7f);
    EXPECT_EQ(editor->panel().getRegenDisplay()->getValue(), 0.7f);

    // The switches hold the point in force: 0.3 plays Tri (0.25) and 256 (0).
    struct Case {
        int32_t index;
        CControl* first;
        CControl* second;
        float shown;
    };
    // Sliders, displays and buttons show 0.3 as it is. The switches round down to their point: 0.3
    // × 4 = 1.2 gives 0.25 for Type, and 0.3 × 2 = 0.6 gives 0 for FFT Size.
    const Case cases[] = {
        {kFreqNudge, editor->panel().getFreqNudgeSlider(), editor->panel().getFreqNudgeDisplay(), 0.3f},
        {kType, editor->panel().getTypeSwitch(), nullptr, 0.25f},
        {kKeepFreqs, editor->panel().getKeepFreqsButton(), nullptr, 0.3f},
        {kFftSize, editor->panel().getFftSizeSwitch(), nullptr, 0.0f},
        {kThresh, editor->panel().getThreshSlider(), editor->panel().getThreshDisplay(), 0.3f},
        {kWinType, editor->panel().getWinTypeButton(), nullptr, 0.3f},
    };
    for (const Case& c : cases) {
        hostSets(c.index, 0.3f);
        EXPECT_EQ(c.first->getValue(), c.shown) << "index " << c.index;
        if (c.second) {
            EXPECT_EQ(c.second->getValue(), c.shown) << "index " << c.index;
        }
    }
}

TEST_F(EditorBinding, OtherIndicesAndTagsChangeNothing) {
    openEditor();
    auto snapshot = [this] {
        std::vector<float> values;
        for (long i = 0; i < editor->getFrame()->getNbViews(); ++i)
            values.push_back(static_cast<CControl*>(editor->getFrame()->getView(i))->getValue());
        return values;
    };
    const auto before = snapshot();
    // The controls use indices 0 to 6, so 7, 8, −1 and 1000 must leave every view's value as it
    // was.
    for (int32_t index : {7, 8, -1, 1000}) {
        hostSets(index, 0.9f);
        editor->setParameter(index, 0.9f);
    }
    EXPECT_EQ(snapshot(), before);

    FakeHost::calls.clear();
    // Tags outside the seven controls make no host call, even though the stray button names the
    // panel as its listener.
    for (long tag : {7L, -1L, 100L}) {
        COnOffButton stray(CRect(0, 0, 5, 5), &editor->panel(), tag, nullptr);
        stray.setValue(1.0f);
        editor->panel().valueChanged(nullptr, &stray);
    }
    EXPECT_TRUE(gestureCalls().empty());
}

// The editor with its update hook counted, so that postUpdate shows.
class CountingEditor : public TrellisorEditor {
public:
    using TrellisorEditor::TrellisorEditor;
    // update only counts its calls, so postUpdate can be observed without any drawing.
    void update() override { ++updates; }
    int updates = 0;
};

TEST_F(EditorBinding, ClosedEditorIgnoresParameterChanges) {
    // The effect's own editor is deleted first; constructing CountingEditor makes it the effect's
    // editor, as the assertion confirms.
    delete effect->editorPointer();
    auto* counting = new CountingEditor(effect.get());   // now the effect's editor
    ASSERT_EQ(effect->editorPointer(), counting);
    editor = counting;

    hostSets(kRegen, 0.6f);
    EXPECT_EQ(parameter(kRegen), 0.6f) << "the effect stores it";
    EXPECT_EQ(counting->panel().getRegenSlider(), nullptr);
    // While the editor is closed, setParameter stores the value and the controls do not exist.
    // Idle must therefore not call update.
    counting->idle();
    EXPECT_EQ(counting->updates, 0) << "no postUpdate while closed";

    // openEditor's idle pass runs the update that opening requested, which is why the count
    // becomes 1.
    openEditor();
    EXPECT_EQ(counting->updates, 1) << "open raises the update flag";
    EXPECT_EQ(counting->panel().getRegenSlider()->getValue(), 0.6f) << "opened with the stored value";
    hostSets(7, 0.1f);
    counting->idle();
    EXPECT_EQ(counting->updates, 2) << "postUpdate also for an index outside 0 to 6";
}

TEST_F(EditorBinding, OpenCloseCyclesLoadAndReleaseControlBitmaps) {
    // The background picture is loaded once, with the editor, and it stays loaded across all three
    // cycles.
    CBitmap* background = editor->panel().getBackgroundBitmap();
    EXPECT_EQ(background->getNbReference(), 1);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        // The control pictures exist only while the editor is open, so each cycle starts without
        // them.
        for (long id = 129; id <= 138; ++id)
            EXPECT_EQ(editor->panel().getControlBitmap(id), nullptr);
        EXPECT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
        EXPECT_EQ(editor->panel().getBackgroundBitmap(), background) << "loaded once, with the editor";
        EXPECT_EQ(background->getNbReference(), 2) << "the editor's and the frame's";
        for (long id = 129; id <= 138; ++id) {
            CBitmap* b = editor->panel().getControlBitmap(id);
            ASSERT_NE(b, nullptr) << "id " << id;
            EXPECT_TRUE(b->isLoaded()) << "picture " << id << " is missing";
            EXPECT_EQ(b->getNbReference(), 2) << "the editor's and its control's, id " << id;
        }
        EXPECT_EQ(backend.windows().size(), 1u);
        dispatch(effEditClose);
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(editor->panel().getRegenSlider(), nullptr);
        EXPECT_EQ(editor->panel().getWinTypeButton(), nullptr);
        // Closing drops the frame's reference to the background, leaving only the editor's
        // reference.
        EXPECT_EQ(background->getNbReference(), 1);
        EXPECT_TRUE(backend.windows().empty()) << "the window closes with the frame";
    }
}

TEST_F(EditorBinding, SecondOpenReplacesTheFirstWindow) {
    openEditor();
    // A second open without a close must leave a single window with ten views, and no extra
    // references on the pictures.
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
    EXPECT_EQ(editor->getFrame()->getNbViews(), 10);
    EXPECT_EQ(backend.windows().size(), 1u);
    EXPECT_EQ(editor->panel().getBackgroundBitmap()->getNbReference(), 2);
    EXPECT_EQ(editor->panel().getControlBitmap(133)->getNbReference(), 2);
}

TEST_F(EditorBinding, ClosedEditorAnswersWithoutFrame) {
    // With no frame, a mouse message still answers 1, while a key is not handled and changes no
    // parameter.
    EXPECT_EQ(dispatch(effEditMouse, 30, 143), 1);
    EXPECT_EQ(dispatch(effEditKeyDown, 0, 12), 0);
    EXPECT_EQ(parameter(kThresh), 0.85f);
    dispatch(effEditClose);   // closing a closed editor is harmless
    EXPECT_EQ(editor->getFrame(), nullptr);
}

}  // namespace
