/*
 * Off-screen drawing contexts backed by a platform world sized in device pixels (logical width and
 * height times the context's scale). One constructor makes a fresh world painted in a background
 * colour. The other either draws directly into a bitmap's own world or makes a fresh world holding
 * a copy of the bitmap. copyFrom and copyTo move a rectangle between this world and another
 * context through blockCopy. The destructor disposes a world only when destroyPixmap says this
 * context created it.
 */
#include "COffscreenContext.h"

#include "CBitmap.h"
#include "CFrame.h"
#include "Port.h"

#include <cstring>
#include <utility>

COffscreenContext::COffscreenContext(CFrame* frame, long width, long height,
                                     const CColor backgroundColor)
    : CDrawContext(frame, nullptr, nullptr), height(height), width(width),
      backgroundColor(backgroundColor) {
    bOffscreen = true;
    CRect clip(0, 0, int32_t(width), int32_t(height));
    // A negative width or height is reordered, so width -5 clips to left -5 and right 0 instead of
    // an inverted rectangle.
    if (clip.right < clip.left) std::swap(clip.left, clip.right);
    if (clip.bottom < clip.top) std::swap(clip.top, clip.bottom);
    clipRect = clip;
    // The world is in device pixels; width and height stay logical.
    platform::Port* world = platform::Port::newWorld(int(width) * scale, int(height) * scale, 0);
    // When the world cannot be made, destroyPixmap stays false, so the destructor disposes
    // nothing.
    if (world) {
        window = world;
        destroyPixmap = true;
    }
    std::memcpy(fillPattern, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    // Fill and frame both use the background colour, so the whole surface, edge included, starts
    // in that colour.
    setFillColor(backgroundColor);
    setFrameColor(backgroundColor);
    CRect all(0, 0, int32_t(width), int32_t(height));
    fillRect(all);
    drawRect(all);
}

COffscreenContext::COffscreenContext(CDrawContext* context, CBitmap* bitmap, bool drawInBitmap)
    : CDrawContext(context ? context->getFrame() : nullptr, nullptr, nullptr),
      backgroundBitmap(bitmap) {
    bOffscreen = true;
    if (bitmap) {
        width = bitmap->getWidth();
        height = bitmap->getHeight();
        clipRect = CRect(0, 0, int32_t(width), int32_t(height));
    }
    if (drawInBitmap) {
        // Draws into the bitmap's own world, which the bitmap keeps.
        if (bitmap) window = bitmap->getHandle(scale);
        // Returning here skips all initial painting, so the bitmap's pixels stay as they were, and
        // destroyPixmap stays false.
        return;
    }
    platform::Port* world = platform::Port::newWorld(int(width) * scale, int(height) * scale, 0);
    if (!world) return;
    window = world;
    destroyPixmap = true;
    CRect all(0, 0, int32_t(width), int32_t(height));
    if (bitmap) {
        // The bitmap's picture becomes the world's starting content; without a bitmap the world
        // starts black.
        bitmap->draw(this, all, CPoint(0, 0));
    } else {
        setFillColor(kBlackCColor);
        setFrameColor(kBlackCColor);
        fillRect(all);
        drawRect(all);
    }
}

COffscreenContext::~COffscreenContext() {
    if (destroyPixmap && window) platform::Port::disposeWorld(static_cast<platform::Port*>(window));
    window = nullptr;
}

void* COffscreenContext::getPort() {
    prepared = true;
    return window;
}

void* COffscreenContext::getBitmap() {
    platform::Port* p = static_cast<platform::Port*>(window);
    // Returns the port only while its pixels are locked; each non-null result is paired with
    // releaseBitmap.
    if (p && p->lockPixels()) return p;
    return nullptr;
}

void COffscreenContext::releaseBitmap() {
    platform::Port* p = static_cast<platform::Port*>(window);
    if (p && p->isLocked()) p->unlockPixels();
}

namespace {

// One plain block copy from src to dst, untinted; src and dst rectangles in
// surface coordinates (logical) of equal size, copied at the scale of the
// off-screen context that asks.
void blockCopy(CDrawContext* source, CDrawContext* destination, const CRect& srcRect,
               const CRect& dstRect, int scale) {
    platform::Port* dst = static_cast<platform::Port*>(destination->getPort());
    platform::Port* src = static_cast<platform::Port*>(source->getPort());
    if (!dst || !src) return;
    // The copy runs with black foreground and white background so the port's current colours
    // cannot tint it; both colours are restored afterwards.
    platform::Rgb fore = dst->foreColor(), back = dst->backColor();
    dst->setForeColor(platform::kBlack);
    dst->setBackColor(platform::kWhite);
    void* dstBits = destination->getBitmap();
    void* srcBits = source->getBitmap();
    // The copy happens only when both surfaces lock, but each one that did lock is released either
    // way.
    if (dstBits && srcBits)
        platform::Port::copyBits(*src, *dst, toPlatform(logicalToDevice(srcRect, scale)),
                                 toPlatform(logicalToDevice(dstRect, scale)), platform::kCopyPlain);
    if (srcBits) source->releaseBitmap();
    if (dstBits) destination->releaseBitmap();
    dst->setForeColor(fore);
    dst->setBackColor(back);
}

} // namespace

void COffscreenContext::copyFrom(CDrawContext* destination, CRect destRect, CPoint srcOffset) {
    if (!window || !destination) return;
    const CPoint& o = destination->getOffset();
    // The destination rectangle is moved by the destination's offset, and the source starts at
    // srcOffset with the same size. For example, destRect (10,10,50,30), offset (100,0) and
    // srcOffset (0,0) give dst (110,10,150,30) and src (0,0,40,20); at scale 2, copyBits receives
    // (220,20,300,60) and (0,0,80,40), using this context's scale for both.
    CRect dst(destRect.left + o.h, destRect.top + o.v, destRect.right + o.h, destRect.bottom + o.v);
    CRect src(srcOffset.h, srcOffset.v, srcOffset.h + destRect.width(), srcOffset.v + destRect.height());
    blockCopy(this, destination, src, dst, scale);
}

void COffscreenContext::transfert(CDrawContext* destination, CRect destRect, CPoint srcOffset) {
    copyFrom(destination, destRect, srcOffset);
}

void COffscreenContext::copyTo(CDrawContext* source, CRect& srcRect, CPoint destOffset) {
    if (!window || !source) return;
    const CPoint& o = source->getOffset();
    // This mirrors copyFrom: the source rectangle is moved by the source context's offset and
    // lands at destOffset in this world.
    CRect src(srcRect.left + o.h, srcRect.top + o.v, srcRect.right + o.h, srcRect.bottom + o.v);
    CRect dst(destOffset.h, destOffset.v, destOffset.h + srcRect.width(), destOffset.v + srcRect.height());
    blockCopy(source, this, src, dst, scale);
}
