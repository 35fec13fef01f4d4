/*
 * Implements a slider whose handle bitmap moves over a background bitmap: the control's value,
 * read with loadValue and written with storeValue, maps to a pixel shift of the handle over
 * rangeHandle pixels. The slider composes background and handle in its own off-screen context of
 * the control's size, made in attached and freed in removed, and copies that to the caller's
 * context. A left drag runs a polling loop that reads buttons and location until release, with
 * Shift giving finer motion. The wheel and the arrow keys step by wheelInc. The vertical and
 * horizontal classes only add their style bit.
 */
#include "CSlider.h"

#include <new>

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "COffscreenContext.h"

// iMinPos and iMaxPos are positions in the parent's coordinates. Horizontal with size.left 100,
// iMinPos 110 and iMaxPos 190 gives rangeHandle 80 and minPos 10.
CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos,
                 long iMaxPos, CBitmap* handle, CBitmap* background, CPoint& offset, long style)
    : CControl(size, listener, tag, background),
      offset(offset),
      style(style),
      widthControl(size.right - size.left),
      heightControl(size.bottom - size.top) {
    // The handle's size is taken first, because setOffsetHandle below uses it for the clamp
    // bounds.
    takeHandle(handle);
    rangeHandle = iMaxPos - iMinPos;
    minPos = isHorizontal() ? iMinPos - size.left : iMinPos - size.top;
    CPoint origin(0, 0);
    setOffsetHandle(origin);
}

// The travel minus the handle's extent keeps the whole handle inside it: travel 100 with a
// 20-pixel-wide handle gives rangeHandle 80.
CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, CPoint& offsetHandle,
                 long travelLength, CBitmap* handle, CBitmap* background, CPoint& offset,
                 long style)
    : CControl(size, listener, tag, background),
      offset(offset),
      style(style),
      widthControl(size.right - size.left),
      heightControl(size.bottom - size.top) {
    takeHandle(handle);
    minPos = 0;
    rangeHandle = travelLength - (isHorizontal() ? widthOfSlider : heightOfSlider);
    setOffsetHandle(offsetHandle);
}

CSlider::~CSlider() {
    if (pHandle)
        pHandle->forget();
}

// Without a handle the size is 1 x 1, so the range and clamp arithmetic still has a size to work
// with. The reference taken here is the one the destructor drops.
void CSlider::takeHandle(CBitmap* handle) {
    pHandle = handle;
    if (pHandle) {
        pHandle->remember();
        widthOfSlider = pHandle->getWidth();
        heightOfSlider = pHandle->getHeight();
    } else {
        widthOfSlider = 1;
        heightOfSlider = 1;
    }
}

// minTmp and maxTmp are the clamp bounds handleRect applies, in the control's own coordinates.
void CSlider::setOffsetHandle(CPoint& val) {
    offsetHandle = val;
    if (isHorizontal()) {
        minTmp = offsetHandle.h + minPos;
        maxTmp = minTmp + rangeHandle + widthOfSlider;
    } else {
        minTmp = offsetHandle.v + minPos;
        maxTmp = minTmp + rangeHandle + heightOfSlider;
    }
}

void CSlider::setHandle(CBitmap* handle) {
    // The new bitmap is remembered before the old one is forgotten, so passing the current handle
    // again cannot delete it in between.
    if (handle)
        handle->remember();
    if (pHandle)
        pHandle->forget();
    pHandle = handle;
    if (pHandle) {
        widthOfSlider = pHandle->getWidth();
        heightOfSlider = pHandle->getHeight();
    }
}

CBitmap* CSlider::getHandle() { return pHandle; }
void CSlider::setDrawTransparentHandle(bool val) { bDrawTransparentEnabled = val; }
void CSlider::setFreeClick(bool val) { bFreeClick = val; }
bool CSlider::getFreeClick() { return bFreeClick; }
void CSlider::setZoomFactor(float val) { zoomFactor = val; }
float CSlider::getZoomFactor() { return zoomFactor; }

bool CSlider::attached(CView* parent) {
    // Any previous surface is freed and a new one made each time; if allocation fails draw only
    // marks the slider clean.
    delete pOScreen;
    pOScreen = new (std::nothrow) COffscreenContext(pParent, widthControl, heightControl, kBlackCColor);
    return CControl::attached(parent);
}

bool CSlider::removed(CView* parent) {
    delete pOScreen;
    pOScreen = nullptr;
    return CControl::removed(parent);
}

float CSlider::handleFraction() {
    const float current = loadValue();
    // With left or top style value 0 puts the handle at the start of the travel; otherwise the
    // value is flipped, so value 1 puts it at the start.
    return (style & (kStyleLeft | kStyleTop)) ? current : 1.0f - current;
}

long CSlider::handleShift() {
    // For example, fraction 0.5 over rangeHandle 80 gives a shift of 40 pixels.
    return truncToLong(handleFraction() * static_cast<float>(rangeHandle));
}

CRect CSlider::handleRect() {
    CRect r;
    if (isHorizontal()) {
        r.top = offsetHandle.v;
        r.bottom = r.top + heightOfSlider;
        r.left = offsetHandle.h + handleShift();
        // The left or top edge is raised to minTmp; the far edge is then cut at maxTmp, which
        // shortens the rectangle rather than moving it.
        if (r.left < minTmp)
            r.left = minTmp;
        r.right = r.left + widthOfSlider;
        if (r.right > maxTmp)
            r.right = maxTmp;
    } else {
        r.left = offsetHandle.h;
        r.right = r.left + widthOfSlider;
        r.top = offsetHandle.v + handleShift();
        if (r.top < minTmp)
            r.top = minTmp;
        r.bottom = r.top + heightOfSlider;
        if (r.bottom > maxTmp)
            r.bottom = maxTmp;
    }
    return r;
}

void CSlider::draw(CDrawContext* context) {
    // Only attached sliders have a surface to compose in; the toolkit draws
    // attached views only, so an unattached one just counts as drawn.
    if (pOScreen) {
        // offset picks where in the background bitmap the control's pixels are read from.
        if (pBackground) {
            CRect whole(0, 0, widthControl, heightControl);
            if (bTransparencyEnabled)
                pBackground->drawTransparent(pOScreen, whole, offset);
            else
                pBackground->draw(pOScreen, whole, offset);
        }
        CRect rectNew = handleRect();
        if (pHandle) {
            if (bDrawTransparentEnabled)
                pHandle->drawTransparent(pOScreen, rectNew, CPoint(0, 0));
            else
                pHandle->draw(pOScreen, rectNew, CPoint(0, 0));
        }
        // The surface's origin goes to the control's corner in the caller's context.
        pOScreen->copyFrom(context, size, CPoint(0, 0));
    }
    setDirty(false);
}

void CSlider::mouse(CDrawContext* context, CPoint& where) {
    if (!bMouseEnabled || !context)
        return;

    long button = context->getMouseButtons();
    // Left button plus Command, with nothing else, resets to the default value instead of
    // dragging.
    if (button == (kMouseLeft | kModCommand)) {
        storeValue(getDefaultValue());
        reportIfDirty(context);
        return;
    }
    if (!(button & kMouseLeft))
        return;
    // Without travel there is no position-to-value mapping.
    if (rangeHandle == 0)
        return;

    const bool horizontal = isHorizontal();
    // delta is the pointer position that maps to value 0 before any flip: the control's corner
    // plus the handle offset, plus the grab point added below.
    long delta = horizontal ? size.left + offsetHandle.h : size.top + offsetHandle.v;
    if (!bFreeClick) {
        const long shift = handleShift();
        CRect r;
        if (horizontal) {
            r.top = size.top + offsetHandle.v;
            r.bottom = r.top + heightOfSlider;
            r.left = size.left + offsetHandle.h + shift;
            r.right = r.left + widthOfSlider;
        } else {
            r.left = size.left + offsetHandle.h;
            r.right = r.left + widthOfSlider;
            r.top = size.top + offsetHandle.v + shift;
            r.bottom = r.top + heightOfSlider;
        }
        // The click must land on the handle, edges included. Adding the grab point keeps the
        // handle from jumping: handle left at 140 and click at 150 adds 10, so moving to 160 puts
        // the handle's left at 150.
        if (where.h < r.left || where.h > r.right || where.v < r.top || where.v > r.bottom)
            return;
        delta += horizontal ? where.h - r.left : where.v - r.top;
    } else {
        // With free click the handle centres under the pointer: a 20-pixel handle adds 9.
        delta += (horizontal ? widthOfSlider : heightOfSlider) / 2 - 1;
    }

    float anchor = loadValue();
    long rememberedButton = button;

    if (pParent) {
        // beginEdit here and endEdit after the loop bracket the whole drag for the frame.
        pParent->beginEdit(tag);
        pParent->setEditView(this);
    }

    while (true) {
        button = context->getMouseButtons();
        if (!(button & kMouseLeft))
            break;

        // Without Shift the anchor follows the value each pass; with Shift it is taken once when
        // the button state changes and then held, so fine motion scales around the value at that
        // moment.
        if (!(button & kModShift)) {
            anchor = loadValue();
        } else if (button != rememberedButton) {
            anchor = loadValue();
            rememberedButton = button;
        }

        const long position = horizontal ? where.h : where.v;
        // With delta 110 and rangeHandle 80, position 130 gives 0.25; right or bottom style flips
        // it to 0.75.
        float v = static_cast<float>(position - delta) / static_cast<float>(rangeHandle);
        if (style & (kStyleRight | kStyleBottom))
            v = 1.0f - v;
        if (button & kModShift)
            v = anchor + (v - anchor) / zoomFactor;
        storeValue(v);
        bounceValue();
        reportIfDirty(context);

        // The step first, then the location: the next pass reads the
        // buttons and the location of the same state, so the last position
        // before the release counts even when the release arrives with it.
        doIdleStuff();
        context->getMouseLocation(where);
    }

    if (pParent)
        pParent->endEdit(tag);
}

bool CSlider::onWheel(CDrawContext* context, const CPoint& where, float distance) {
    (void)where;
    if (!bMouseEnabled)
        return false;
    // With no context no modifiers are read, so the full step is used.
    const long button = context ? context->getMouseButtons() : 0;
    // Shift gives a tenth of the step: wheelInc 0.1 moves by 0.01 per unit of distance.
    if (button & kModShift)
        storeValue(loadValue() + distance * 0.1f * wheelInc);
    else
        storeValue(loadValue() + distance * wheelInc);
    bounceValue();
    reportIfDirty(context);
    // Reports the wheel as handled whenever the mouse is enabled, even if the value did not
    // change.
    return true;
}

long CSlider::onKeyDown(CKeyCode& keyCode) {
    float distance;
    // Up and Right raise the value, Down and Left lower it, whatever the orientation or style; any
    // other key returns -1 so containers offer it to the next view.
    switch (keyCode.virt) {
    case platform::kVirtUp:
    case platform::kVirtRight:
        distance = 1.0f;
        break;
    case platform::kVirtDown:
    case platform::kVirtLeft:
        distance = -1.0f;
        break;
    default:
        return -1;
    }
    if (keyCode.modifier & platform::kKeyShift)
        storeValue(loadValue() + distance * 0.1f * wheelInc);
    else
        storeValue(loadValue() + distance * wheelInc);
    bounceValue();
    reportIfDirty(nullptr);
    return 1;
}

// The style bit is ORed in, so any other style bits the caller passes are kept.
CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag,
                                 long iMinPos, long iMaxPos, CBitmap* handle,
                                 CBitmap* background, CPoint& offset, long style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
              style | kStyleVertical) {}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag,
                                 CPoint& offsetHandle, long travelLength, CBitmap* handle,
                                 CBitmap* background, CPoint& offset, long style)
    : CSlider(size, listener, tag, offsetHandle, travelLength, handle, background, offset,
              style | kStyleVertical) {}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag,
                                     long iMinPos, long iMaxPos, CBitmap* handle,
                                     CBitmap* background, CPoint& offset, long style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
              style | kStyleHorizontal) {}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag,
                                     CPoint& offsetHandle, long travelLength, CBitmap* handle,
                                     CBitmap* background, CPoint& offset, long style)
    : CSlider(size, listener, tag, offsetHandle, travelLength, handle, background, offset,
              style | kStyleHorizontal) {}
