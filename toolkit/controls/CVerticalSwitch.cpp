/*
 * Picks one frame from a vertical strip of stacked images according to the value, and on a drag
 * turns the pointer's height into one of iMaxPositions evenly spaced values. The value is stored
 * and reported on each pass of a tracking loop that beginEdit and endEdit bracket. Drawing reads
 * the same value back through imageIndex.
 */
#include "CVerticalSwitch.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag,
                                 long subPixmaps, long heightOfOneImage, long iMaxPositions,
                                 CBitmap* background, CPoint& offset)
    : CControl(size, listener, tag, background),
      offset(offset),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      iMaxPositions(iMaxPositions) {
    // A command-click resets the switch to 0.
    defaultValue = 0.0f;
}

CVerticalSwitch::~CVerticalSwitch() = default;

long CVerticalSwitch::imageIndex() {
    const float steps = static_cast<float>(iMaxPositions - 1);
    // Adding 0.5 before truncating rounds to the nearest position: with 5 positions and value 0.6,
    // 0.6 x 4 + 0.5 = 2.9, which gives image 2.
    const float index = loadValue() * steps + 0.5f;
    return truncToLong(index);
}

void CVerticalSwitch::draw(CDrawContext* context) {
    if (pBackground) {
        // Rows beyond the strip are clipped away by the bitmap.
        const long row = truncToLong(static_cast<double>(imageIndex()) *
                                     static_cast<double>(heightOfOneImage));
        CPoint source(0, static_cast<int32_t>(row));
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, source);
        else
            pBackground->draw(context, size, source);
    }
    setDirty(false);
}

void CVerticalSwitch::mouse(CDrawContext* context, CPoint& where) {
    if (!bMouseEnabled || !context)
        return;

    const long button = context->getMouseButtons();
    if (!(button & kMouseLeft))
        return;
    // Only left plus command with nothing else counts; the default value is stored without an edit
    // bracket.
    if (button == (kMouseLeft | kModCommand)) {
        storeValue(getDefaultValue());
        reportIfDirty(context);
        return;
    }

    // Each position takes an equal band of one image's height: a height of 40 and 4 positions give
    // bands of 10.
    const double step = static_cast<double>(heightOfOneImage) / static_cast<double>(iMaxPositions);
    // With fewer than two positions or no height there is no mapping, and the value stays 0.
    const bool mappable = iMaxPositions >= 2 && heightOfOneImage > 0;

    if (pParent)
        pParent->beginEdit(tag);
    do {
        float v = 0.0f;
        if (mappable) {
            // The band index divided by the last index is the value: 25 pixels below the top with
            // bands of 10 gives k = 2, so v = 2/3.
            const long k = truncToLong(static_cast<double>(where.v - size.top) / step);
            v = static_cast<float>(k) / static_cast<float>(iMaxPositions - 1);
        }
        // Points above or below the switch are clamped to 0 or 1.
        if (v > 1.0f)
            v = 1.0f;
        else if (v < 0.0f)
            v = 0.0f;
        storeValue(v);
        reportIfDirty(context);

        // The step first, then the location: the test below and the next
        // pass read the same state, so the last position before the
        // release counts even when the release arrives with it.
        doIdleStuff();
        context->getMouseLocation(where);
    } while (context->getMouseButtons() == button);
    if (pParent)
        pParent->endEdit(tag);
}
