// A picture held in an off-screen world, ready to be copied onto a drawing
// context. Its width and height are logical pixels; it draws on a context
// of scale 2 from the picture drawn at twice the resolution (the store's
// 2x set), so every copy is in the context's device pixels. Shared by reference count: the creator holds the first
// reference, every further holder calls remember when it takes the bitmap
// and forget when it lets it go; the last forget deletes it. Never delete a
// bitmap directly.
//
// Threads: user-interface thread only.
#pragma once

#include "CGeometry.h"

class CDrawContext;
class CFrame;

#include <memory>

namespace platform {
class Picture;
class PictureStore;
}

class CBitmap {
public:
    // The picture with this resource id. A missing picture gives a 0 x 0
    // bitmap without a world (isLoaded false). The picture's pixels are the
    // store's, shared by every bitmap of the id; they are copied into a world
    // of this bitmap's own only when it is first drawn at a scale or its
    // handle asked for, so a plug-in instance whose editor never opens holds
    // none. At scale 2 the world is the 2x store's picture of the id; when
    // that store has none of twice the size, the 1x picture with each pixel
    // doubled.
    explicit CBitmap(long resourceID);
    // An off-screen world of width x height logical pixels at the frame's
    // scale, with undefined pixels; it draws only on contexts of that scale.
    CBitmap(CFrame& frame, long width, long height);

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Copies the area at offset with the size of rect into context at rect
    // moved by the context's offset. The source area is clipped to the
    // bitmap; the copy is not clipped by the context's clip rectangle.
    void draw(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0));
    // As draw, leaving out masked-off pixels, or without a mask those equal
    // to the transparent colour.
    void drawTransparent(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0));
    // As draw, blended: dst = src * alpha / 255 + dst * (255 - alpha) / 255.
    void drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0),
                        unsigned char alpha = 128);

    long getWidth() const { return width; }
    long getHeight() const { return height; }
    long getResourceID() const { return resourceID; }

    void forget();
    void remember();
    long getNbReference() const { return nbReference; }

    // The world at a scale (a platform port of the device size), for
    // contexts that draw into the bitmap; made here from the picture at the
    // first call. null when there is no picture, no memory for the world, or
    // (a frame's bitmap) another scale than the frame's.
    void* getHandle(int scale = 1) const { return world(scale); }
    bool isLoaded() const { return picture != nullptr || ownScale != 0; }

    void setTransparentColor(const CColor color) { transparentCColor = color; }
    CColor getTransparentColor() const { return transparentCColor; }
    // Builds a one-bit mask from context's pixels at offset (surface
    // coordinates): set where the pixel differs from the transparent colour.
    // The mask is in the context's device pixels and serves drawing at its
    // scale; at another scale the transparent colour decides.
    void setTransparencyMask(CDrawContext* context, const CPoint& offset = CPoint(0, 0));
    bool hasMask() const { return pMask != nullptr; }

    // Where pictures are loaded from: the plug-in's embedded resources (both
    // sets) unless stores are given (tests); a null 2x store leaves every
    // picture pixel-doubled at scale 2. Both null restores the resources.
    static void setPictureStore(platform::PictureStore* store,
                                platform::PictureStore* store2x = nullptr);

protected:
    ~CBitmap();

    enum class Mode { copy, transparent, blend };
    void copyInto(CDrawContext* context, CRect& rect, const CPoint& offset, Mode mode,
                  unsigned char alpha);
    // The world at a scale (1 or 2), made from the picture when there is
    // none yet.
    void* world(int scale) const;

    long resourceID = 0;
    long nbReference = 1;
    long width = 0;
    long height = 0;
    CColor transparentCColor = kTransparentCColor;
    std::shared_ptr<platform::Picture const> picture;  // resource bitmaps only
    mutable void* worlds[kMaxScale] = {};  // by scale - 1
    int ownScale = 0;                      // a frame's bitmap: the only scale it has
    void* pMask = nullptr;
    int maskScale = 1;
};
