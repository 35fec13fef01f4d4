// The Trellisor editor's layout, the one table of it: where each view sits
// (frame coordinates: left, top, right, bottom), which parameter it
// controls, which pictures it draws, and the geometry the pictures must
// share with it. The editor builds its views from this table, the picture
// generator draws the pictures around the same rectangles, and the tests
// place their clicks by it.
//
// Plain numbers only, so that code without the toolkit (the picture
// generator) can read it.
#pragma once

#include "TrellisorParams.h"

namespace layout {

struct Box {
    int left, top, right, bottom;
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr int centreX() const { return (left + right) / 2; }
    constexpr int centreY() const { return (top + bottom) / 2; }
};

// Pictures, by resource id.
inline constexpr int kBackground = 128;  // the frame's background; sets the window size
inline constexpr int kFreqNudgeBack = 129;
inline constexpr int kFreqNudgeHandle = 130;
inline constexpr int kRegenBack = 131;
inline constexpr int kRegenHandle = 132;
inline constexpr int kTypeStrip = 133;
inline constexpr int kKeepFreqsFaces = 134;
inline constexpr int kFftSizeStrip = 135;
inline constexpr int kThreshBack = 136;
inline constexpr int kThreshHandle = 137;
inline constexpr int kWinTypeFaces = 138;
inline constexpr int kFirstControlPicture = 129;
inline constexpr int kNumControlPictures = 10;

// The smallest background every view lies on.
inline constexpr int kMinWidth = 193;
inline constexpr int kMinHeight = 227;

// Sliders: a handle's top edge travels from row kTravelTop (value 1) to row
// kTravelBottom (value 0); the handle is drawn one pixel right of the
// slider's left edge.
inline constexpr int kTravelTop = 87;
inline constexpr int kTravelBottom = 191;
inline constexpr int kHandleOffsetX = 1;
inline constexpr int kHandleHeight = 18;

// Switches: image strips, one image per position, one under another.
inline constexpr int kTypeImages = 5;
inline constexpr int kTypeImageHeight = 125;
inline constexpr int kFftImages = 3;
inline constexpr int kFftImageHeight = 110;
// Buttons: the off image above the on image, each this high.
inline constexpr int kButtonImageHeight = 24;

inline constexpr Box kFreqNudgeSlider{71, 87, 92, 209};
inline constexpr Box kFreqNudgeDisplay{71, 215, 91, 227};
inline constexpr Box kRegenSlider{123, 87, 144, 209};
inline constexpr Box kRegenDisplay{123, 215, 143, 227};
inline constexpr Box kTypeSwitch{10, 83, 66, 208};
inline constexpr Box kKeepFreqsButton{55, 59, 126, 83};
inline constexpr Box kFftSizeSwitch{150, 107, 190, 217};
inline constexpr Box kThreshSlider{97, 87, 118, 209};
inline constexpr Box kThreshDisplay{97, 215, 117, 227};
inline constexpr Box kWinTypeButton{122, 59, 193, 83};

enum class Kind { slider, display, verticalSwitch, button };

// The views in the order the editor adds them to its frame (the last on
// top: where keepfreqs and Win Type overlap, Win Type gets the click).
struct View {
    Kind kind;
    Box box;
    int parameter;  // the control's tag, or for a display its slider's parameter
    int picture;    // background, strip or faces
    int handle;     // sliders only, else 0
};

inline constexpr View kViews[] = {
    {Kind::slider, kFreqNudgeSlider, kFreqNudge, kFreqNudgeBack, kFreqNudgeHandle},
    {Kind::display, kFreqNudgeDisplay, kFreqNudge, 0, 0},
    {Kind::slider, kRegenSlider, kRegen, kRegenBack, kRegenHandle},
    {Kind::display, kRegenDisplay, kRegen, 0, 0},
    {Kind::verticalSwitch, kTypeSwitch, kType, kTypeStrip, 0},
    {Kind::button, kKeepFreqsButton, kKeepFreqs, kKeepFreqsFaces, 0},
    {Kind::verticalSwitch, kFftSizeSwitch, kFftSize, kFftSizeStrip, 0},
    {Kind::slider, kThreshSlider, kThresh, kThreshBack, kThreshHandle},
    {Kind::display, kThreshDisplay, kThresh, 0, 0},
    {Kind::button, kWinTypeButton, kWinType, kWinTypeFaces, 0},
};
inline constexpr int kNumViews = sizeof kViews / sizeof kViews[0];

// Every view lies on the smallest background.
constexpr bool fitsTheBackground() {
    for (const View& v : kViews)
        if (v.box.left < 0 || v.box.top < 0 || v.box.right > kMinWidth || v.box.bottom > kMinHeight)
            return false;
    return true;
}
static_assert(fitsTheBackground());

}  // namespace layout
