/*
 * Builds the editor's views on a frame and keeps them in step with the controller. open loads the
 * bitmaps, makes the frame and one control or display per layout entry, each seeded from the
 * controller. close removes and deletes them, then the frame, then the bitmaps. valueChanged sends
 * user edits to the controller. setParameter brings changes back: on the user-interface thread it
 * sets the controls at once; on any other thread it queues one bit per parameter, which update
 * applies later.
 */
#include "TrellisorPanel.h"

#include <new>

#include "CBitmap.h"
#include "CFrame.h"
#include "COnOffButton.h"
#include "CParamDisplay.h"
#include "CSlider.h"
#include "CVerticalSwitch.h"
#include "EditorLayout.h"
#include "TrellisorParams.h"
#include "ValueConverters.h"

namespace {
CRect rectOf(const layout::Box& b) { return CRect(b.left, b.top, b.right, b.bottom); }

// The view is detached from the frame when there is one, deleted and nulled, so a second call, or
// a call on a view that was never built, does nothing.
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

// Only the background is loaded here; it outlives open and close. If it fails to load, getWidth
// and getHeight both report 0.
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

CVerticalSlider* TrellisorPanel::makeSlider(const layout::View& view) {
    CPoint offset(0, 0);
    auto* slider = new (std::nothrow)
        CVerticalSlider(rectOf(view.box), this, view.parameter, layout::kTravelTop,
                        layout::kTravelBottom, bitmap(view.handle), bitmap(view.picture), offset,
                        kStyleBottom);
    if (!slider)
        return nullptr;
    CPoint handleOffset(layout::kHandleOffsetX, 0);
    slider->setOffsetHandle(handleOffset);
    slider->setValue(controller.getParameter(view.parameter));
    frame->addView(slider);
    return slider;
}

CParamDisplay* TrellisorPanel::makeDisplay(const layout::View& view) {
    // The display has no listener and tag 0, so it only shows its slider's parameter and never
    // writes it. FreqNudge gets the detune text, the other two get the percent text.
    auto* display = new (std::nothrow) CParamDisplay(rectOf(view.box), nullptr, 0);
    if (!display)
        return nullptr;
    display->setFont(kFontVerySmall);
    display->setFontColor(kWhiteCColor);
    display->setBackColor(kBlackCColor);
    display->setFrameColor(kBlackCColor);
    display->setValue(controller.getParameter(view.parameter));
    display->setStringConvert(view.parameter == kFreqNudge ? detuneStringConvert : percentStringConvert);
    frame->addView(display);
    return display;
}

CVerticalSwitch* TrellisorPanel::makeSwitch(const layout::View& view) {
    // Type uses 5 images 125 pixels high, FFT Size uses 3 of 110. Unlike sliders and buttons, a
    // switch starts from shownValue rather than the raw parameter.
    const bool type = view.parameter == kType;
    const long images = type ? layout::kTypeImages : layout::kFftImages;
    const long imageHeight = type ? layout::kTypeImageHeight : layout::kFftImageHeight;
    CPoint origin(0, 0);
    auto* control = new (std::nothrow) CVerticalSwitch(rectOf(view.box), this, view.parameter, images,
                                                       imageHeight, images, bitmap(view.picture), origin);
    if (!control)
        return nullptr;
    control->setValue(shownValue(view.parameter));
    frame->addView(control);
    return control;
}

COnOffButton* TrellisorPanel::makeButton(const layout::View& view) {
    auto* control = new (std::nothrow)
        COnOffButton(rectOf(view.box), this, view.parameter, bitmap(view.picture));
    if (!control)
        return nullptr;
    control->setValue(controller.getParameter(view.parameter));
    frame->addView(control);
    return control;
}

bool TrellisorPanel::open(void* hostWindow, int scale, const CPoint* firstShown) {
    // The host opens and closes in turn; an open on an open panel would
    // otherwise leak the first frame and its views.
    if (frame)
        close();

    // setParameter compares the caller's thread with this one to choose between setting controls
    // now and queuing.
    uiThread.store(std::this_thread::get_id());
    pendingParameters.store(0);   // the controls start from the controller's values

    // Bitmaps are created only where missing. close forgets them all, so each open after a close
    // loads them again.
    for (int i = 0; i < kNumControlBitmaps; ++i) {
        if (!controlBitmaps[i])
            controlBitmaps[i] = new (std::nothrow) CBitmap(kFirstControlBitmapId + i);
    }

    frame = new (std::nothrow)
        CFrame(CRect(0, 0, static_cast<int32_t>(getWidth()), static_cast<int32_t>(getHeight())),
               hostWindow, &controller, scale, firstShown);
    if (!frame) {
        close();
        return false;
    }
    frame->setBackground(background);

    // The views in the layout's order: the frame asks the last one first.
    for (const layout::View& view : layout::kViews) {
        switch (view.kind) {
        case layout::Kind::slider:
            (view.parameter == kFreqNudge ? freqNudgeSlider
             : view.parameter == kRegen   ? regenSlider
                                          : threshSlider) = makeSlider(view);
            break;
        case layout::Kind::display:
            (view.parameter == kFreqNudge ? freqNudgeDisplay
             : view.parameter == kRegen   ? regenDisplay
                                          : threshDisplay) = makeDisplay(view);
            break;
        case layout::Kind::verticalSwitch:
            (view.parameter == kType ? typeSwitch : fftSizeSwitch) = makeSwitch(view);
            break;
        case layout::Kind::button:
            (view.parameter == kKeepFreqs ? keepFreqsButton : winTypeButton) = makeButton(view);
            break;
        }
    }
    // Set only after every view exists, so another thread queues nothing for a panel that is still
    // being built.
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
    // From another thread only a bit is set, for indices 0 to 6: Thresh (5) sets 1u << 5 = 32, and
    // update applies it later. Indices out of range are ignored but still return true.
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
    // exchange takes the set and clears it in one step, so a bit set meanwhile waits for the next
    // update. Pending 0b100100 applies Type (2) and Thresh (5), and the loop stops once no higher
    // bit is left.
    uint32_t pending = pendingParameters.exchange(0);
    for (int32_t index = 0; pending != 0; ++index, pending >>= 1)
        if (pending & 1u)
            setControls(index);
}

float TrellisorPanel::shownValue(long index) {
    const float value = controller.getParameter(index);
    return index >= 0 && index < kNumRealParams ? trellisor::pointInForce(trellisor::kParams[index], value) : value;
}

void TrellisorPanel::setControls(int32_t index) {
    if (!frame)
        return;
    auto set = [this, index](CControl* control) {
        if (control)
            control->setValue(shownValue(index));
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
    // The unsigned cast turns a negative tag into a huge number, so one comparison rejects both
    // negative tags and tags above kWinType.
    if (static_cast<unsigned long>(tag) > static_cast<unsigned long>(kWinType))
        return;
    controller.setParameterAutomated(tag, control->getValue());
    // The control redraws itself here only when the toolkit passes a draw context.
    if (context)
        control->update(context);
}
