// The product's editor opened at scale 2 on the headless platform, through
// the plug-in record: a window of twice the size each way, every control
// drawn from the pictures drawn at twice the resolution, the readouts'
// text drawn at twice its size, and the layout still the logical one.
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CParamDisplay.h"
#include "CSlider.h"
#include "COffscreenContext.h"
#include "COnOffButton.h"
#include "CVerticalSwitch.h"
#include "EditorLayout.h"
#include "FakeHost.h"
#include "HeadlessFixture.h"
#include "Picture.h"
#include "TrellisorEdit.h"
#include "TrellisorEditor.h"

namespace {

using testsupport::HeadlessTest;
using Pixels = std::vector<platform::Rgb>;

constexpr int kScale = 2;

// A device-sized grid of pixels, composed from pictures as the art is meant
// to be put together.
struct Grid {
    int width, height;
    Pixels pixels;
    Grid(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), platform::kBlack) {}
    // The picture's area at (sx, sy) over the grid at (dx, dy), cut to both;
    // with transparent, its white pixels left out.
    void put(const platform::Picture& p, int sx, int sy, int dx, int dy, int w, int h, bool transparent) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int px = sx + x, py = sy + y, gx = dx + x, gy = dy + y;
                if (px >= p.width() || py >= p.height() || gx < 0 || gy < 0 || gx >= width || gy >= height)
                    continue;
                const platform::Rgb c = p.pixel(px, py);
                if (transparent && c == platform::kWhite)
                    continue;
                pixels[size_t(gy) * size_t(width) + size_t(gx)] = c;
            }
    }
};

Pixels region(const platform::Port& port, int left, int top, int width, int height) {
    Pixels out;
    for (int v = top; v < top + height; ++v)
        for (int h = left; h < left + width; ++h) out.push_back(port.getPixel(h, v));
    return out;
}

class ScaledEditor : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        FakeHost::reset();
        effect.reset(new TrellisorEdit(FakeHost::callback, trellisor::kMono));
        record = effect->getAeffect();
        editor = static_cast<TrellisorEditor*>(effect->editorPointer());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        effect.reset();
        HeadlessTest::TearDown();
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return record->dispatcher(record, opcode, index, value, ptr, 0.0f);
    }
    void open(int scale) {
        editor->setScale(scale);
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
        dispatch(effEditDraw);
        dispatch(effEditIdle);
    }
    void set(int32_t index, float value) {
        record->setParameter(record, index, value);
        dispatch(effEditIdle);
    }
    platform::Port& screen() { return editor->getFrame()->getPlatformWindow()->port(); }
    static std::shared_ptr<platform::Picture const> art(int id) {
        auto p = platform::PictureStore::resources(kScale).share(id);
        EXPECT_NE(p, nullptr) << "picture " << id << " is missing from the embedded 2x set";
        return p;
    }
    // The device pixels of a view of the open editor.
    Pixels drawn(CView* view) {
        CRect r;
        view->getViewSize(r);
        return region(screen(), r.left * kScale, r.top * kScale, r.width() * kScale, r.height() * kScale);
    }

    int hostWindow = 0;
    std::unique_ptr<TrellisorEdit> effect;
    AEffect* record = nullptr;
    TrellisorEditor* editor = nullptr;
};

TEST_F(ScaledEditor, TheWindowAndTheSizeTheHostIsToldAreTwiceTheLogicalSize) {
    editor->setScale(2);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 406);
    EXPECT_EQ(rect->bottom - rect->top, 500);
    open(2);
    EXPECT_EQ(screen().bounds(), (platform::Rect{0, 0, 406, 500}));
    CRect size;
    editor->getFrame()->getViewSize(size);
    EXPECT_EQ(size, CRect(0, 0, 203, 250)) << "the layout stays in logical pixels";
    CRect view;
    editor->panel().getRegenSlider()->getViewSize(view);
    EXPECT_EQ(view, CRect(layout::kRegenSlider.left, layout::kRegenSlider.top, layout::kRegenSlider.right,
                          layout::kRegenSlider.bottom));
    // Between the views: the background drawn for scale 2.
    auto background = art(layout::kBackground);
    ASSERT_NE(background, nullptr);
    for (const platform::Point p : {platform::Point{4, 4}, platform::Point{405, 499}, platform::Point{200, 30}})
        EXPECT_EQ(screen().getPixel(p.h, p.v), background->pixel(p.h, p.v)) << p.h << "," << p.v;

    dispatch(effEditClose);
    editor->setScale(1);
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 203);
    open(1);
    EXPECT_EQ(screen().bounds(), (platform::Rect{0, 0, 203, 250}));
}

// Hosts ask for the size before they open the editor: the scale is decided
// at whichever comes first, from the screen, and kept, so that the size
// answered is the window opened.
TEST_F(ScaledEditor, TheScaleIsDecidedAtTheFirstSizeOrOpenAndKeptForTheEditorsLife) {
    EXPECT_EQ(backend.displayResourceQueries(), 0) << "the constructor asks the display nothing";
    EXPECT_EQ(editor->getScale(), 0);
    backend.setDisplayResource("Xft.dpi", "192");
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 406);
    EXPECT_EQ(backend.displayResourceQueries(), 1);
    backend.setDisplayResource("Xft.dpi", "96");   // the screen changes: the editor keeps its scale
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 406);
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
    EXPECT_EQ(screen().bounds(), (platform::Rect{0, 0, 406, 500}));
    dispatch(effEditClose);
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
    EXPECT_EQ(screen().bounds(), (platform::Rect{0, 0, 406, 500})) << "reopened at the same scale";
    EXPECT_EQ(backend.displayResourceQueries(), 1);
    dispatch(effEditClose);

    // An editor opened before any size was asked decides at the open.
    std::unique_ptr<TrellisorEdit> other(new TrellisorEdit(FakeHost::callback, trellisor::kMono));
    AEffect* otherRecord = other->getAeffect();
    ASSERT_EQ(otherRecord->dispatcher(otherRecord, effEditOpen, 0, 0, &hostWindow, 0.0f), 1);
    auto* otherEditor = static_cast<TrellisorEditor*>(other->editorPointer());
    EXPECT_EQ(otherEditor->getFrame()->getPlatformWindow()->port().bounds(), (platform::Rect{0, 0, 203, 250}));
    ASSERT_EQ(otherRecord->dispatcher(otherRecord, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect->right - rect->left, 203);
    EXPECT_EQ(rect->bottom - rect->top, 250);
    otherRecord->dispatcher(otherRecord, effEditClose, 0, 0, nullptr, 0.0f);
}

TEST_F(ScaledEditor, EachControlShowsItsArtworkDrawnForScale2AtEveryValue) {
    open(kScale);
    TrellisorPanel& panel = editor->panel();
    struct Strip {
        const char* name;
        CView* view;
        int32_t parameter;
        int picture;
        std::vector<float> values;
        std::function<int(float)> imageTop;  // logical top of the shown image
    };
    // A switch shows the point in force: the one at or below the value.
    const auto typeTop = [](float v) { return int(v * 4) * layout::kTypeImageHeight; };
    const auto fftTop = [](float v) { return int(v * 2) * layout::kFftImageHeight; };
    const auto buttonTop = [](float v) { return v == 0.0f ? 0 : layout::kButtonImageHeight; };
    const Strip strips[] = {
        {"Type", panel.getTypeSwitch(), kType, layout::kTypeStrip, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.4f}, typeTop},
        {"FFT Size", panel.getFftSizeSwitch(), kFftSize, layout::kFftSizeStrip, {0.0f, 0.5f, 1.0f, 0.8f}, fftTop},
        {"keepfreqs", panel.getKeepFreqsButton(), kKeepFreqs, layout::kKeepFreqsFaces, {0.0f, 1.0f}, buttonTop},
        {"Win Type", panel.getWinTypeButton(), kWinType, layout::kWinTypeFaces, {0.0f, 1.0f}, buttonTop},
    };
    for (const Strip& s : strips) {
        auto picture = art(s.picture);
        ASSERT_NE(picture, nullptr);
        CRect box;
        s.view->getViewSize(box);
        for (float value : s.values) {
            set(s.parameter, value);
            Grid expected(box.width() * kScale, box.height() * kScale);
            expected.put(*picture, 0, s.imageTop(value) * kScale, 0, 0, expected.width, expected.height, false);
            EXPECT_EQ(drawn(s.view), expected.pixels) << s.name << " at " << value;
        }
        set(s.parameter, 0.0f);
    }

    struct Slider {
        const char* name;
        CSlider* view;
        int32_t parameter;
        int track, handle;
    };
    const Slider sliders[] = {
        {"FreqNudge", panel.getFreqNudgeSlider(), kFreqNudge, layout::kFreqNudgeBack, layout::kFreqNudgeHandle},
        {"Regen", panel.getRegenSlider(), kRegen, layout::kRegenBack, layout::kRegenHandle},
        {"Thresh", panel.getThreshSlider(), kThresh, layout::kThreshBack, layout::kThreshHandle},
    };
    for (const Slider& s : sliders) {
        auto track = art(s.track), handle = art(s.handle);
        ASSERT_TRUE(track && handle);
        CRect box;
        s.view->getViewSize(box);
        for (float value : {0.0f, 0.25f, 0.5f, 0.75f, 0.85f, 1.0f}) {
            set(s.parameter, value);
            // The handle where the logical layout puts it, its white left out.
            const CRect at = s.view->handleRect();
            Grid expected(box.width() * kScale, box.height() * kScale);
            expected.put(*track, 0, 0, 0, 0, expected.width, expected.height, false);
            expected.put(*handle, 0, 0, at.left * kScale, at.top * kScale, at.width() * kScale,
                         at.height() * kScale, true);
            EXPECT_EQ(drawn(s.view), expected.pixels) << s.name << " at " << value;
        }
    }
}

// What a readout shows for a text: a black box with the text drawn by
// FreeType at twice the readouts' pixel size, laid out in a box twice as
// large on a surface of scale 1.
Pixels readoutAtTwiceTheSize(const CRect& box, const char* text) {
    const long w = box.width() * kScale, h = box.height() * kScale;
    COffscreenContext surface(nullptr, w, h, kBlackCColor);
    surface.setFont(kFontVerySmall, kScale * standardFontSize[kFontVerySmall]);
    surface.setFontColor(kWhiteCColor);
    surface.setFillColor(kBlackCColor);
    surface.drawString(text, CRect(0, 0, int32_t(w), int32_t(h)), true, kAlignCenter);
    return region(*static_cast<platform::Port*>(surface.getPort()), 0, 0, int(w), int(h));
}

TEST_F(ScaledEditor, ReadoutsAreDrawnAtTwiceTheTextSizeNotEnlarged) {
    // The scale 1 editor's readouts, to enlarge.
    open(1);
    struct Readout {
        const char* name;
        int32_t parameter;
        float value;
        const char* text;
        CParamDisplay* (TrellisorPanel::*display)() const;
    };
    const Readout readouts[] = {
        {"FreqNudge", kFreqNudge, 0.5f, "0.00", &TrellisorPanel::getFreqNudgeDisplay},
        {"FreqNudge", kFreqNudge, 0.8f, "0.30", &TrellisorPanel::getFreqNudgeDisplay},
        {"Regen", kRegen, 0.25f, "25%", &TrellisorPanel::getRegenDisplay},
        {"Thresh", kThresh, 0.85f, "85%", &TrellisorPanel::getThreshDisplay},
        {"Thresh", kThresh, 1.0f, "100%", &TrellisorPanel::getThreshDisplay},
    };
    std::vector<Pixels> enlarged;
    for (const Readout& r : readouts) {
        set(r.parameter, r.value);
        CRect box;
        (editor->panel().*r.display)()->getViewSize(box);
        Pixels big;
        for (int v = box.top * kScale; v < box.bottom * kScale; ++v)
            for (int h = box.left * kScale; h < box.right * kScale; ++h) big.push_back(screen().getPixel(h / kScale, v / kScale));
        enlarged.push_back(big);
    }
    dispatch(effEditClose);

    open(kScale);
    for (size_t i = 0; i < std::size(readouts); ++i) {
        const Readout& r = readouts[i];
        set(r.parameter, r.value);
        CParamDisplay* display = (editor->panel().*r.display)();
        CRect box;
        display->getViewSize(box);
        const Pixels shown = drawn(display);
        EXPECT_EQ(shown, readoutAtTwiceTheSize(box, r.text)) << r.name << " should read " << r.text;
        EXPECT_NE(shown, enlarged[i]) << r.name << " reading " << r.text << " is the scale 1 readout enlarged";
        EXPECT_NE(shown, readoutAtTwiceTheSize(box, "99%")) << "texts are told apart";
    }
}

}  // namespace
