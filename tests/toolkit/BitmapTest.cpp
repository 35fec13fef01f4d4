// Bitmaps: loading by id, reference counts and the three copy modes with
// offsets, masks and source areas that reach outside the bitmap.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "CBitmap.h"
#include "COffscreenContext.h"
#include "Picture.h"
#include "ToolkitFixture.h"

namespace {

// Pixel (x, y) of the test pattern: distinct everywhere, never white.
platform::Rgb patternAt(int x, int y) {
    // Steps of eight keep x and y distinct up to 31 (248), and blue 100 keeps every pixel off
    // white, the colour drawTransparent leaves out by default.
    return platform::Rgb{uint8_t(x * 8), uint8_t(y * 8), 100};
}

class BitmapTest : public HeadlessTest {
protected:
    // Resets the global picture store and world pixel limit that single tests set, so no later
    // test inherits them.
    void TearDown() override {
        CBitmap::setPictureStore(nullptr);
        platform::Port::setWorldPixelLimit(0);
        HeadlessTest::TearDown();
    }

    // A bitmap of w x h filled with patternAt.
    CBitmap* patterned(int w, int h) {
        // A new bitmap holds one reference, which the caller ends with forget.
        auto* b = new CBitmap(frame, w, h);
        // The handle is the bitmap's own pixel world, written directly.
        platform::Port* world = static_cast<platform::Port*>(b->getHandle());
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) world->setPixel(x, y, patternAt(x, y));
        return b;
    }
    static platform::Port& portOf(CDrawContext& c) { return *static_cast<platform::Port*>(c.getPort()); }

    // A 10 x 10 frame with no parent and no editor, enough to create bitmaps against.
    CFrame frame{CRect(0, 0, 10, 10), nullptr, nullptr};
};

TEST_F(BitmapTest, MissingPictureGivesAnEmptyBitmapThatDrawsNothing) {
    // A store with no pictures, so id 4711 cannot be found.
    platform::PictureStore empty(nullptr, 0);
    CBitmap::setPictureStore(&empty);
    CBitmap* b = new CBitmap(4711);
    EXPECT_EQ(b->getWidth(), 0);
    EXPECT_EQ(b->getHeight(), 0);
    EXPECT_FALSE(b->isLoaded());
    EXPECT_EQ(b->getResourceID(), 4711);
    EXPECT_EQ(b->getTransparentColor(), kTransparentCColor);
    COffscreenContext dst(nullptr, 10, 10, kGreenCColor);
    CRect r(0, 0, 10, 10);
    // Both draws must leave every destination pixel green and release the port's lock.
    b->draw(&dst, r, CPoint(0, 0));
    b->drawTransparent(&dst, r, CPoint(0, 0));
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) ASSERT_EQ(pixelOf(portOf(dst), x, y), kGreenCColor);
    EXPECT_FALSE(portOf(dst).isLocked());
    b->forget();
}

TEST_F(BitmapTest, PictureFromTheStoreKeepsItsSizeAndPixels) {
    // A picture made here, saved as PNG and served by a store of its own.
    std::unique_ptr<platform::Port, void (*)(platform::Port*)> art(platform::Port::newWorld(7, 5),
                                                                   platform::Port::disposeWorld);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++) art->setPixel(x, y, patternAt(x, y));
    // A name of this process's own: another test program may run beside it.
    const std::string path = ::testing::TempDir() + "bitmap-test-picture-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(platform::savePng(*art, path.c_str()));
    // The whole file is read into memory and then removed, so the store serves bytes rather than a
    // path.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_FALSE(bytes.empty());
    // One entry: id 130 with the PNG bytes, whose vector lives until the end of the test.
    platform::EmbeddedPicture table[] = {{130, bytes.data(), bytes.size()}};
    auto store = std::make_unique<platform::PictureStore>(table, 1);
    CBitmap::setPictureStore(store.get());

    CBitmap* b = new CBitmap(130);
    ASSERT_TRUE(b->isLoaded());
    EXPECT_EQ(b->getWidth(), 7);
    EXPECT_EQ(b->getHeight(), 5);
    // The pixels are copied at the first draw, from a picture the bitmap
    // shares: the store may be gone by then.
    CBitmap::setPictureStore(nullptr);
    store.reset();
    COffscreenContext dst(nullptr, 7, 5, kBlackCColor);
    CRect r(0, 0, 7, 5);
    b->draw(&dst, r, CPoint(0, 0));
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++) ASSERT_EQ(portOf(dst).getPixel(x, y), patternAt(x, y)) << x << "," << y;
    b->forget();
}

TEST_F(BitmapTest, ReferenceCountFollowsRememberAndForget) {
    CBitmap* b = patterned(4, 4);
    // A new bitmap starts at one reference; remember and forget move it up and down by one.
    EXPECT_EQ(b->getNbReference(), 1);
    b->remember();
    EXPECT_EQ(b->getNbReference(), 2);
    b->forget();
    ASSERT_EQ(b->getNbReference(), 1);
    // Still alive and usable after the first forget.
    COffscreenContext dst(nullptr, 4, 4, kBlackCColor);
    CRect r(0, 0, 4, 4);
    b->draw(&dst, r, CPoint(0, 0));
    EXPECT_EQ(portOf(dst).getPixel(3, 3), patternAt(3, 3));
    b->forget();  // the last reference: deleted (leak and use checks run under the sanitizers)
}

TEST_F(BitmapTest, DrawCopiesTheOffsetAreaToTheMovedRectangle) {
    CBitmap* b = patterned(30, 30);
    COffscreenContext dst(nullptr, 40, 40, kWhiteCColor);
    // The offset moves the destination rectangle by (3, 2), so r lands at (13, 12) to (33, 22).
    dst.setOffset(CPoint(3, 2));
    CRect r(10, 10, 30, 20);
    b->draw(&dst, r, CPoint(0, 5));
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) {
            bool inside = x >= 13 && x < 33 && y >= 12 && y < 22;
            // Source (0, 5) maps to the moved corner: destination (13, 12) shows pattern (0, 5),
            // and destination (32, 21) shows (19, 14).
            platform::Rgb expected = inside ? patternAt(x - 13, y - 12 + 5) : platform::kWhite;
            ASSERT_EQ(portOf(dst).getPixel(x, y), expected) << x << "," << y;
        }
    b->forget();
}

TEST_F(BitmapTest, SourceAreaOutsideTheBitmapIsCutToIt) {
    CBitmap* b = patterned(10, 10);
    struct Case {
        CRect r;
        CPoint o;
        CRect copied;  // destination pixels that receive bitmap pixels
        CPoint from;   // bitmap pixel that lands on copied's corner
    };
    // First case: source (5, 5) to (25, 25) is cut to (5, 5) to (10, 10) and lands at (0, 0) to
    // (5, 5). Second: source (-3, -3) to (3, 3) is cut to (0, 0) to (3, 3) and lands three pixels
    // in. Third: a 28 x 2 area from (0, 9) is cut to 10 x 1 at (2, 2).
    const Case cases[] = {
        {CRect(0, 0, 20, 20), CPoint(5, 5), CRect(0, 0, 5, 5), CPoint(5, 5)},
        {CRect(0, 0, 6, 6), CPoint(-3, -3), CRect(3, 3, 6, 6), CPoint(0, 0)},
        {CRect(2, 2, 30, 4), CPoint(0, 9), CRect(2, 2, 12, 3), CPoint(0, 9)},
    };
    for (const Case& k : cases) {
        COffscreenContext dst(nullptr, 30, 30, kWhiteCColor);
        CRect r = k.r;
        b->draw(&dst, r, k.o);
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 30; x++) {
                bool inside = CRect(k.copied).pointInside(CPoint(x, y));
                platform::Rgb expected = inside ? patternAt(k.from.h + x - k.copied.left, k.from.v + y - k.copied.top)
                                                : platform::kWhite;
                ASSERT_EQ(portOf(dst).getPixel(x, y), expected) << x << "," << y << " offset " << k.o.h;
            }
    }
    b->forget();
}

TEST_F(BitmapTest, DrawTransparentLeavesOutTheTransparentColour) {
    CBitmap* b = patterned(6, 6);
    platform::Port* world = static_cast<platform::Port*>(b->getHandle());
    // With the default transparent colour, the white pixels (1, 1) and (4, 2) must not be copied,
    // while the red one at (2, 4) must be.
    world->setPixel(1, 1, platform::kWhite);
    world->setPixel(4, 2, platform::kWhite);
    world->setPixel(2, 4, platform::Rgb{255, 0, 0});
    COffscreenContext dst(nullptr, 6, 6, kGreenCColor);
    CRect r(0, 0, 6, 6);
    platform::Port& p = portOf(dst);
    // Distinct fore and back colours, to check that drawTransparent puts them back after the copy.
    p.setBackColor(platform::Rgb{1, 2, 3});
    p.setForeColor(platform::Rgb{4, 5, 6});
    b->drawTransparent(&dst, r, CPoint(0, 0));
    EXPECT_EQ(pixelOf(p, 1, 1), kGreenCColor);
    EXPECT_EQ(pixelOf(p, 4, 2), kGreenCColor);
    EXPECT_EQ(pixelOf(p, 2, 4), kRedCColor);
    EXPECT_EQ(p.getPixel(0, 0), patternAt(0, 0));
    // The port's colours are put back.
    EXPECT_EQ(p.backColor(), (platform::Rgb{1, 2, 3}));
    EXPECT_EQ(p.foreColor(), (platform::Rgb{4, 5, 6}));

    // Another transparent colour: now the red pixel is left out, white copied.
    b->setTransparentColor(kRedCColor);
    COffscreenContext dst2(nullptr, 6, 6, kGreenCColor);
    b->drawTransparent(&dst2, r, CPoint(0, 0));
    EXPECT_EQ(pixelOf(portOf(dst2), 2, 4), kGreenCColor);
    EXPECT_EQ(pixelOf(portOf(dst2), 1, 1), kWhiteCColor);
    b->forget();
}

TEST_F(BitmapTest, MaskDecidesOnceSetEvenWhenTheColourChanges) {
    CBitmap* b = patterned(6, 6);
    platform::Port* world = static_cast<platform::Port*>(b->getHandle());
    world->setPixel(1, 1, platform::kWhite);
    world->setPixel(2, 4, platform::Rgb{255, 0, 0});
    COffscreenContext source(nullptr, b, true);  // draws into the bitmap's own world
    // The mask is made from the bitmap's current pixels while white is still the transparent
    // colour.
    b->setTransparencyMask(&source, CPoint(0, 0));
    ASSERT_TRUE(b->hasMask());
    // Changed after the mask exists: the red pixel must still be copied, because the mask decides.
    b->setTransparentColor(kRedCColor);
    COffscreenContext dst(nullptr, 6, 6, kGreenCColor);
    CRect r(0, 0, 6, 6);
    b->drawTransparent(&dst, r, CPoint(0, 0));
    EXPECT_EQ(pixelOf(portOf(dst), 1, 1), kGreenCColor) << "masked off when the mask was made";
    EXPECT_EQ(pixelOf(portOf(dst), 2, 4), kRedCColor) << "the mask, not the new colour, decides";
    EXPECT_EQ(portOf(dst).getPixel(5, 5), patternAt(5, 5));
    b->forget();
}

TEST_F(BitmapTest, AlphaBlendWeightsSourceAndDestination) {
    CBitmap* b = patterned(4, 4);
    platform::Port* world = static_cast<platform::Port*>(b->getHandle());
    world->setPixel(0, 0, platform::Rgb{200, 0, 255});
    CRect r(0, 0, 4, 4);

    // Alpha 255 must match a plain draw pixel for pixel, and alpha 0 must leave the destination
    // untouched.
    COffscreenContext full(nullptr, 4, 4, kWhiteCColor);
    b->drawAlphaBlend(&full, r, CPoint(0, 0), 255);
    COffscreenContext plain(nullptr, 4, 4, kWhiteCColor);
    b->draw(&plain, r, CPoint(0, 0));
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) ASSERT_EQ(portOf(full).getPixel(x, y), portOf(plain).getPixel(x, y));

    COffscreenContext none(nullptr, 4, 4, kGreenCColor);
    b->drawAlphaBlend(&none, r, CPoint(0, 0), 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) ASSERT_EQ(pixelOf(portOf(none), x, y), kGreenCColor);

    // A grey destination of 100 in each channel makes the weights of the 128 blend visible in
    // every channel.
    COffscreenContext half(nullptr, 4, 4, CColor{100, 100, 100, 0});
    b->drawAlphaBlend(&half, r, CPoint(0, 0), 128);
    // 200 * 128 / 255 + 100 * 127 / 255 = 100 + 49; 0 -> 49; 255 -> 128 + 49.
    EXPECT_EQ(portOf(half).getPixel(0, 0), (platform::Rgb{149, 49, 177}));
    b->forget();
}

TEST_F(BitmapTest, FailuresDrawNothing) {
    CBitmap* b = patterned(4, 4);
    // The bitmap's world now refuses to lock, so the copy cannot read it.
    static_cast<platform::Port*>(b->getHandle())->setLockRefused(true);
    COffscreenContext dst(nullptr, 4, 4, kGreenCColor);
    CRect r(0, 0, 4, 4);
    b->draw(&dst, r, CPoint(0, 0));
    EXPECT_EQ(pixelOf(portOf(dst), 2, 2), kGreenCColor);
    // The failed draw must not leave the destination's port locked.
    EXPECT_FALSE(portOf(dst).isLocked());
    b->forget();

    // A limit of 4 pixels makes the 100-pixel world of a 10 x 10 bitmap fail; setting 0 then lifts
    // the limit before anything else is made.
    platform::Port::setWorldPixelLimit(4);
    CBitmap* none = new CBitmap(frame, 10, 10);
    platform::Port::setWorldPixelLimit(0);
    EXPECT_FALSE(none->isLoaded());
    // An unloaded bitmap still reports the size it was asked for, and draws nothing.
    EXPECT_EQ(none->getWidth(), 10);
    none->draw(&dst, r, CPoint(0, 0));
    EXPECT_EQ(pixelOf(portOf(dst), 2, 2), kGreenCColor);
    none->forget();
}

} // namespace
