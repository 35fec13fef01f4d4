// The Trellisor editor's window contents, free of any plug-in format: three
// vertical sliders with a value display under each (FreqNudge, Regen,
// Thresh), a five-position Type switch, a three-position FFT Size switch and
// the keepfreqs and Win Type buttons, on a background picture whose size is
// the window's.
//
// Controls and parameters follow each other both ways through the
// controller: a user gesture becomes the controller's setParameterAutomated
// (valueChanged), and every parameter change reaches setParameter, which sets
// the controls of that parameter to the value read back from the controller.
// The two switches show the point in force by the engine's rule
// (trellisor::pointInForce), not the nearest one: a stored Type of 0.22
// sounds Sine and lights Sine.
// Control tags are the parameter indices. The frame's owner is the
// controller: gestures are bracketed and tracking loops idle through it.
//
// Ownership: the background bitmap (picture 128) is held from construction
// to destruction, so the window size is known while the panel is closed.
// The frame, the ten views and one reference on each control bitmap
// (pictures 129-138) exist only between open and close; every such member is
// null while the panel is closed.
//
// Threads: open, close, update, valueChanged and all drawing run on the
// user-interface thread. setParameter may run on another thread (a host's
// automation or audio thread): there it touches no view; it only marks the
// index for the next update, and never draws, allocates or locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "CControl.h"
#include "EditorController.h"
#include "EditorLayout.h"

class CBitmap;
class CFrame;
class COnOffButton;
class CParamDisplay;
class CVerticalSlider;
class CVerticalSwitch;

class TrellisorPanel : public CControlListener {
public:
    // Loads the background and takes the window size from it.
    explicit TrellisorPanel(EditorController& controller);
    // Closes, then releases the background.
    ~TrellisorPanel();

    TrellisorPanel(const TrellisorPanel&) = delete;
    TrellisorPanel& operator=(const TrellisorPanel&) = delete;

    // The window size in logical pixels: the background's (0 x 0 when it did
    // not load).
    long getWidth() const;
    long getHeight() const;

    // Builds the frame on the host's window with the ten views, each set
    // from the controller's present parameter values, at scale 1 or 2
    // (device pixels per logical pixel: the window is getWidth() x
    // getHeight() times the scale). A panel that is still open is closed
    // first. False, with the panel closed, when the frame cannot be created.
    // firstShown: see CFrame.
    bool open(void* hostWindow, int scale = 1, const CPoint* firstShown = nullptr);
    // Removes and deletes the views, deletes the frame and releases the
    // control bitmaps. Harmless when already closed.
    void close();
    CFrame* getFrame() const { return frame; }

    // A parameter changed (the value is read back from the controller).
    // On the thread that opened the panel: sets the controls of index at
    // once. On any other thread: marks index for the next update and
    // touches no view. Answers whether the panel needs an update pass (the
    // binding's update flag): false while closed; true for any index while
    // open, though indices other than 0-6 update no control.
    bool setParameter(int32_t index);
    // Sets the controls of the parameters that other threads marked.
    void update();
    // A user gesture changed control: tags 0-6 become the controller's
    // setParameterAutomated; the control is drawn at once when context is
    // given.
    void valueChanged(CDrawContext* context, CControl* control) override;

    static constexpr long kBackgroundId = layout::kBackground;
    static constexpr long kFirstControlBitmapId = layout::kFirstControlPicture;
    static constexpr int kNumControlBitmaps = layout::kNumControlPictures;

    // For inspection.
    CBitmap* getBackgroundBitmap() const { return background; }
    CBitmap* getControlBitmap(long id) const;
    CVerticalSlider* getFreqNudgeSlider() const { return freqNudgeSlider; }
    CVerticalSlider* getRegenSlider() const { return regenSlider; }
    CVerticalSlider* getThreshSlider() const { return threshSlider; }
    CParamDisplay* getFreqNudgeDisplay() const { return freqNudgeDisplay; }
    CParamDisplay* getRegenDisplay() const { return regenDisplay; }
    CParamDisplay* getThreshDisplay() const { return threshDisplay; }
    CVerticalSwitch* getTypeSwitch() const { return typeSwitch; }
    COnOffButton* getKeepFreqsButton() const { return keepFreqsButton; }
    CVerticalSwitch* getFftSizeSwitch() const { return fftSizeSwitch; }
    COnOffButton* getWinTypeButton() const { return winTypeButton; }

private:
    CVerticalSlider* makeSlider(const layout::View& view);
    CParamDisplay* makeDisplay(const layout::View& view);
    CVerticalSwitch* makeSwitch(const layout::View& view);
    COnOffButton* makeButton(const layout::View& view);
    CBitmap* bitmap(long id) const { return controlBitmaps[id - kFirstControlBitmapId]; }
    void setControls(int32_t index);
    // The controller's value as the parameter's controls show it.
    float shownValue(long index);

    EditorController& controller;
    CFrame* frame = nullptr;
    CVerticalSlider* freqNudgeSlider = nullptr;
    CVerticalSlider* regenSlider = nullptr;
    CVerticalSlider* threshSlider = nullptr;
    CParamDisplay* freqNudgeDisplay = nullptr;
    CParamDisplay* regenDisplay = nullptr;
    CParamDisplay* threshDisplay = nullptr;
    CVerticalSwitch* typeSwitch = nullptr;
    COnOffButton* keepFreqsButton = nullptr;
    CVerticalSwitch* fftSizeSwitch = nullptr;
    COnOffButton* winTypeButton = nullptr;
    CBitmap* background = nullptr;
    CBitmap* controlBitmaps[kNumControlBitmaps] = {};

    // The thread that opened the panel, the parameter indices (bits) that
    // other threads changed since the last update, and whether the views
    // exist.
    std::atomic<std::thread::id> uiThread{};
    std::atomic<uint32_t> pendingParameters{0};
    std::atomic<bool> isOpen{false};
};
