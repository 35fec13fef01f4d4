#include "TrellisorPanel.h"

#include <new>

#include "CBitmap.h"
#include "CFrame.h"
#include "COnOffButton.h"
#include "CParamDisplay.h"
#include "CSlider.h"
#include "CVerticalSwitch.h"
#include "TrellisorParams.h"
#include "ValueConverters.h"

namespace {
// Picture ids of the controls.
constexpr long kFreqNudgeBack = 129;
constexpr long kFreqNudgeHandle = 130;
constexpr long kRegenBack = 131;
constexpr long kRegenHandle = 132;
constexpr long kTypeStrip = 133;
constexpr long kKeepFreqsFaces = 134;
constexpr long kFftSizeStrip = 135;
constexpr long kThreshBack = 136;
constexpr long kThreshHandle = 137;
constexpr long kWinTypeFaces = 138;

// The sliders' travel in frame rows: value 1.0 puts the handle's top edge on
// row 87, value 0.0 on row 191.
constexpr long kTravelTop = 87;
constexpr long kTravelBottom = 191;

constexpr long kTypeImages = 5;
constexpr long kTypeImageHeight = 125;
constexpr long kFftImages = 3;
constexpr long kFftImageHeight = 110;

template <typename View>
void dropView(CFrame* frame, View*& view) {
    if (!view)
        return;
    if (frame)
        frame->removeView(view, false);
    delete view;
    view = nullptr;
}
}  // namespace

TrellisorPanel::TrellisorPanel(EditorController& controller) : controller(controller) {
    background = new (std::nothrow) CBitmap(kBackgroundId);
}

long TrellisorPanel::getWidth() const { return background ? background->getWidth() : 0; }

long TrellisorPanel::getHeight() const { return background ? background->getHeight() : 0; }

TrellisorPanel::~TrellisorPanel() {
    close();
    if (background)
        background->forget();
    background = nullptr;
}

CBitmap* TrellisorPanel::getControlBitmap(long id) const {
    if (id < kFirstControlBitmapId || id >= kFirstControlBitmapId + kNumControlBitmaps)
        return nullptr;
    return bitmap(id);
}

CVerticalSlider* TrellisorPanel::makeSlider(const CRect& size, long tag, long handleId,
                                             long backgroundId) {
    CPoint offset(0, 0);
    auto* slider = new (std::nothrow) CVerticalSlider(size, this, tag, kTravelTop, kTravelBottom,
                                                       bitmap(handleId), bitmap(backgroundId),
                                                       offset, kStyleBottom);
    if (!slider)
        return nullptr;
    CPoint handleOffset(1, 0);
    slider->setOffsetHandle(handleOffset);
    slider->setValue(controller.getParameter(tag));
    frame->addView(slider);
    return slider;
}

CParamDisplay* TrellisorPanel::makeDisplay(const CRect& size, long tag,
                                            void (*convert)(float, char*)) {
    auto* display = new (std::nothrow) CParamDisplay(size, nullptr, 0);
    if (!display)
        return nullptr;
    display->setFont(kFontVerySmall);
    display->setFontColor(kWhiteCColor);
    display->setBackColor(kBlackCColor);
    display->setFrameColor(kBlackCColor);
    display->setValue(controller.getParameter(tag));
    display->setStringConvert(convert);
    frame->addView(display);
    return display;
}

bool TrellisorPanel::open(void* hostWindow) {
    // The host opens and closes in turn; an open on an open panel would
    // otherwise leak the first frame and its views.
    if (frame)
        close();

    uiThread.store(std::this_thread::get_id());
    pendingParameters.store(0);   // the controls start from the controller's values

    for (int i = 0; i < kNumControlBitmaps; ++i) {
        if (!controlBitmaps[i])
            controlBitmaps[i] = new (std::nothrow) CBitmap(kFirstControlBitmapId + i);
    }

    frame = new (std::nothrow)
        CFrame(CRect(0, 0, static_cast<int32_t>(getWidth()), static_cast<int32_t>(getHeight())),
               hostWindow, &controller);
    if (!frame) {
        close();
        return false;
    }
    frame->setBackground(background);

    CPoint origin(0, 0);

    freqNudgeSlider = makeSlider(CRect(71, 87, 92, 209), kFreqNudge, kFreqNudgeHandle,
                                 kFreqNudgeBack);
    freqNudgeDisplay = makeDisplay(CRect(71, 215, 91, 227), kFreqNudge, detuneStringConvert);
    regenSlider = makeSlider(CRect(123, 87, 144, 209), kRegen, kRegenHandle, kRegenBack);
    regenDisplay = makeDisplay(CRect(123, 215, 143, 227), kRegen, percentStringConvert);

    typeSwitch = new (std::nothrow) CVerticalSwitch(CRect(10, 83, 66, 208), this, kType,
                                                    kTypeImages, kTypeImageHeight, kTypeImages,
                                                    bitmap(kTypeStrip), origin);
    if (typeSwitch) {
        typeSwitch->setValue(controller.getParameter(kType));
        frame->addView(typeSwitch);
    }

    keepFreqsButton = new (std::nothrow)
        COnOffButton(CRect(55, 59, 126, 83), this, kKeepFreqs, bitmap(kKeepFreqsFaces));
    if (keepFreqsButton) {
        keepFreqsButton->setValue(controller.getParameter(kKeepFreqs));
        frame->addView(keepFreqsButton);
    }

    fftSizeSwitch = new (std::nothrow) CVerticalSwitch(CRect(150, 107, 190, 217), this, kFftSize,
                                                       kFftImages, kFftImageHeight, kFftImages,
                                                       bitmap(kFftSizeStrip), origin);
    if (fftSizeSwitch) {
        fftSizeSwitch->setValue(controller.getParameter(kFftSize));
        frame->addView(fftSizeSwitch);
    }

    threshSlider = makeSlider(CRect(97, 87, 118, 209), kThresh, kThreshHandle, kThreshBack);
    threshDisplay = makeDisplay(CRect(97, 215, 117, 227), kThresh, percentStringConvert);

    winTypeButton = new (std::nothrow)
        COnOffButton(CRect(122, 59, 193, 83), this, kWinType, bitmap(kWinTypeFaces));
    if (winTypeButton) {
        winTypeButton->setValue(controller.getParameter(kWinType));
        frame->addView(winTypeButton);
    }
    isOpen.store(true);
    return true;
}

void TrellisorPanel::close() {
    isOpen.store(false);
    dropView(frame, freqNudgeDisplay);
    dropView(frame, freqNudgeSlider);
    dropView(frame, regenDisplay);
    dropView(frame, regenSlider);
    dropView(frame, typeSwitch);
    dropView(frame, keepFreqsButton);
    dropView(frame, fftSizeSwitch);
    dropView(frame, threshDisplay);
    dropView(frame, threshSlider);
    dropView(frame, winTypeButton);

    delete frame;
    frame = nullptr;

    for (auto*& bitmapRef : controlBitmaps) {
        if (bitmapRef)
            bitmapRef->forget();
        bitmapRef = nullptr;
    }
}

bool TrellisorPanel::setParameter(int32_t index) {
    if (std::this_thread::get_id() != uiThread.load()) {
        // Another thread: the views may be built or torn down meanwhile.
        if (!isOpen.load())
            return false;
        if (index >= 0 && index <= kWinType)
            pendingParameters.fetch_or(1u << index);
        return true;
    }
    if (!frame)
        return false;
    setControls(index);
    return true;
}

void TrellisorPanel::update() {
    uint32_t pending = pendingParameters.exchange(0);
    for (int32_t index = 0; pending != 0; ++index, pending >>= 1)
        if (pending & 1u)
            setControls(index);
}

void TrellisorPanel::setControls(int32_t index) {
    if (!frame)
        return;
    auto set = [this, index](CControl* control) {
        if (control)
            control->setValue(controller.getParameter(index));
    };
    switch (index) {
    case kFreqNudge:
        set(freqNudgeSlider);
        set(freqNudgeDisplay);
        break;
    case kRegen:
        set(regenSlider);
        set(regenDisplay);
        break;
    case kType:
        set(typeSwitch);
        break;
    case kKeepFreqs:
        set(keepFreqsButton);
        break;
    case kFftSize:
        set(fftSizeSwitch);
        break;
    case kThresh:
        set(threshSlider);
        set(threshDisplay);
        break;
    case kWinType:
        set(winTypeButton);
        break;
    default:
        break;
    }
}

void TrellisorPanel::valueChanged(CDrawContext* context, CControl* control) {
    if (!control)
        return;
    const long tag = control->getTag();
    if (static_cast<unsigned long>(tag) > static_cast<unsigned long>(kWinType))
        return;
    controller.setParameterAutomated(tag, control->getValue());
    if (context)
        control->update(context);
}
