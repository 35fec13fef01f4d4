#include "CBitmap.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "Picture.h"
#include "Port.h"

namespace {

platform::PictureStore* pictureStore = nullptr;
platform::PictureStore* pictureStore2x = nullptr;

// The picture of id drawn for scale 2: from the test's 2x store when stores
// are set (none: no such picture), else from the embedded 2x set.
std::shared_ptr<platform::Picture const> picture2x(long id) {
    if (pictureStore) return pictureStore2x ? pictureStore2x->share(int(id)) : nullptr;
    return platform::PictureStore::resources(2).share(int(id));
}

} // namespace

void CBitmap::setPictureStore(platform::PictureStore* store, platform::PictureStore* store2x) {
    pictureStore = store;
    pictureStore2x = store2x;
}

CBitmap::CBitmap(long id) : resourceID(id) {
    platform::PictureStore& store = pictureStore ? *pictureStore : platform::PictureStore::resources();
    picture = store.share(int(id));
    if (picture) {
        platform::Rect frame = picture->frame();
        width = frame.right;
        height = frame.bottom;
    }
    transparentCColor = kTransparentCColor;
}

void* CBitmap::world(int scale) const {
    if (scale < 1 || scale > kMaxScale) return nullptr;
    void*& slot = worlds[scale - 1];
    if (slot || !picture) return slot;
    const int w = int(width) * scale, h = int(height) * scale;
    platform::Port* made = platform::Port::newWorld(w, h, 0);
    if (!made) return nullptr;
    std::shared_ptr<platform::Picture const> drawn = scale == 1 ? picture : picture2x(resourceID);
    if (drawn && drawn->width() == w && drawn->height() == h) {
        made->drawPicture(*drawn, platform::Point{0, 0});
    } else {
        // No picture drawn for this scale: each pixel of the 1x picture
        // becomes a scale x scale block.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) made->setPixel(x, y, picture->pixel(x / scale, y / scale));
    }
    slot = made;
    return slot;
}

CBitmap::CBitmap(CFrame& frame, long w, long h) : width(w), height(h), ownScale(frame.getScale()) {
    worlds[ownScale - 1] = platform::Port::newWorld(int(w) * ownScale, int(h) * ownScale, 0);
    if (!worlds[ownScale - 1]) ownScale = 0;
    transparentCColor = kTransparentCColor;
}

CBitmap::~CBitmap() {
    for (void* world : worlds) platform::Port::disposeWorld(static_cast<platform::Port*>(world));
    platform::Port::disposeWorld(static_cast<platform::Port*>(pMask));
}

void CBitmap::remember() { nbReference++; }

void CBitmap::forget() {
    if (nbReference > 0) {
        nbReference--;
        if (nbReference == 0) delete this;
    }
}

void CBitmap::draw(CDrawContext* context, CRect& rect, const CPoint& offset) {
    copyInto(context, rect, offset, Mode::copy, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, CRect& rect, const CPoint& offset) {
    copyInto(context, rect, offset, Mode::transparent, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset,
                             unsigned char alpha) {
    copyInto(context, rect, offset, Mode::blend, alpha);
}

void CBitmap::copyInto(CDrawContext* context, CRect& rect, const CPoint& offset, Mode mode,
                       unsigned char alpha) {
    if (!context) return;
    const int scale = context->getScale();
    const CPoint& o = context->getOffset();
    CRect src(offset.h, offset.v, offset.h + rect.width(), offset.v + rect.height());
    CRect dst(rect.left + o.h, rect.top + o.v, rect.right + o.h, rect.bottom + o.v);
    // A source area reaching outside the bitmap is cut to it, and the
    // destination with it, so that every copied pixel keeps its place.
    if (src.left < 0) { dst.left -= src.left; src.left = 0; }
    if (src.top < 0) { dst.top -= src.top; src.top = 0; }
    if (src.right > width) { dst.right -= src.right - int32_t(width); src.right = int32_t(width); }
    if (src.bottom > height) { dst.bottom -= src.bottom - int32_t(height); src.bottom = int32_t(height); }

    platform::Port* dstPort = static_cast<platform::Port*>(context->getPort());
    void* bits = context->getBitmap();
    platform::Port* world = static_cast<platform::Port*>(this->world(scale));
    // Whole logical pixels, copied in the context's device pixels.
    const platform::Rect deviceSrc = toPlatform(logicalToDevice(src, scale));
    const platform::Rect deviceDst = toPlatform(logicalToDevice(dst, scale));
    if (world && bits && dstPort && !src.isEmpty() && world->lockPixels()) {
        platform::Rgb fore = dstPort->foreColor(), back = dstPort->backColor();
        dstPort->setForeColor(platform::kBlack);
        switch (mode) {
        case Mode::copy:
            dstPort->setBackColor(platform::kWhite);
            platform::Port::copyBits(*world, *dstPort, deviceSrc, deviceDst,
                                     platform::kCopyPlain);
            break;
        case Mode::blend:
            dstPort->setBackColor(platform::kWhite);
            platform::Port::copyBits(*world, *dstPort, deviceSrc, deviceDst,
                                     platform::kCopyBlend, alpha);
            break;
        case Mode::transparent:
            dstPort->setBackColor(CColor2Rgb(transparentCColor));
            if (pMask && maskScale == scale)
                platform::Port::copyMask(*world, *static_cast<platform::Port*>(pMask), *dstPort,
                                         deviceSrc, deviceSrc, deviceDst);
            else
                platform::Port::copyBits(*world, *dstPort, deviceSrc, deviceDst,
                                         platform::kCopyTransparent);
            break;
        }
        dstPort->setForeColor(fore);
        dstPort->setBackColor(back);
        world->unlockPixels();
    }
    if (bits) context->releaseBitmap();
}

void CBitmap::setTransparencyMask(CDrawContext* context, const CPoint& offset) {
    platform::Port::disposeWorld(static_cast<platform::Port*>(pMask));
    pMask = nullptr;
    const int scale = context ? context->getScale() : 1;
    platform::Port* mask = platform::Port::newWorld(int(width) * scale, int(height) * scale, 1);
    if (!mask) return;
    platform::Port* source = context ? static_cast<platform::Port*>(context->getPort()) : nullptr;
    platform::Rgb key = CColor2Rgb(transparentCColor);
    // Bit set (black) where the pixel differs from the transparent colour.
    for (int y = 0; y < mask->height(); y++)
        for (int x = 0; x < mask->width(); x++) {
            bool set = false;
            if (source) set = !(source->getPixel(int(offset.h) * scale + x, int(offset.v) * scale + y) == key);
            mask->setPixel(x, y, set ? platform::kBlack : platform::kWhite);
        }
    pMask = mask;
    maskScale = scale;
}
