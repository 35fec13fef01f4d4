// The toolkit at scale 2: a frame whose window has twice its logical size
// each way, drawing in device pixels (a logical pixel a 2 x 2 block, lines
// twice as wide, text drawn at twice its size, bitmaps from the pictures
// drawn for the scale) and pointer positions floor-divided back.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CBitmap.h"
#include "COffscreenContext.h"
#include "Picture.h"
#include "ToolkitFixture.h"

namespace {

using Pixels = std::vector<platform::Rgb>;

// The pixels of area of port, row by row.
Pixels pixelsIn(const platform::Port& port, const platform::Rect& area) {
    // Rows run top to bottom and columns left to right, with the right and bottom edges left out,
    // so Rect{0, 0, 30, 20} yields 600 pixels in the order a scale 2 read of the doubled area has
    // to match.
    Pixels out;
    for (int v = area.top; v < area.bottom; v++)
        for (int h = area.left; h < area.right; h++) out.push_back(port.getPixel(h, v));
    return out;
}

// area of port enlarged by nearest neighbour: each pixel a 2 x 2 block.
Pixels doubled(const platform::Port& port, const platform::Rect& area) {
    Pixels out;
    // Walks the device-sized area and reads the source at (h / 2, v / 2), so device (5, 3) takes
    // pixel (2, 1). The output has four times as many pixels, in the same row order as pixelsIn
    // over the doubled rectangle. Division truncates, which equals floor only because the areas
    // passed here are never negative.
    for (int v = area.top * 2; v < area.bottom * 2; v++)
        for (int h = area.left * 2; h < area.right * 2; h++) out.push_back(port.getPixel(h / 2, v / 2));
    return out;
}

// Takes the context's port handle to be a platform::Port, as the headless backend in these tests
// supplies.
platform::Port& portOf(CDrawContext& c) { return *static_cast<platform::Port*>(c.getPort()); }
platform::Port& windowPort(CFrame& f) { return f.getPlatformWindow()->port(); }

// PNG bytes of a w x h picture whose pixels are colour(x, y).
std::vector<unsigned char> pngOf(int w, int h, const std::function<platform::Rgb(int, int)>& colour) {
    // The deleter returns the world on every exit, including one after a failed expectation below.
    std::unique_ptr<platform::Port, void (*)(platform::Port*)> art(platform::Port::newWorld(w, h),
                                                                   platform::Port::disposeWorld);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) art->setPixel(x, y, colour(x, y));
    // A file of this process's own: the test programs run side by side.
    static int made = 0;
    // The process id and a running count make each path distinct within this process and from the
    // other test programs.
    const std::string path =
        ::testing::TempDir() + "scale-test-picture-" + std::to_string(getpid()) + "-" + std::to_string(++made) + ".png";
    // If saving fails, the failure is recorded and the bytes read back are whatever the stream
    // yields, which may be none.
    EXPECT_TRUE(platform::savePng(*art, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

class ScaleTest : public HeadlessTest {
protected:
    // The picture stores set in the tests are locals of the test body, so the pointer is cleared
    // here rather than left aimed at destroyed stores for the next test.
    void TearDown() override {
        CBitmap::setPictureStore(nullptr);
        HeadlessTest::TearDown();
    }
    // Only its address is used, as the host window handle given to each frame.
    int hostWindow = 0;
};

TEST(DeviceToLogical, IsFloorDivisionSoThatPositionsPastTheLeftOrTopEdgeStayOutside) {
    struct Case {
        int32_t device;
        int scale;
        int32_t logical;
    };
    // Floor division matters for negatives: -3 / 2 truncates to -1 but must give -2, and -1 must
    // give -1 rather than 0, or a pointer just left of the frame would land on column 0. At scale
    // 1 every value passes through unchanged.
    const Case cases[] = {
        {0, 2, 0},   {1, 2, 0},    {2, 2, 1},    {405, 2, 202}, {406, 2, 203},
        {-1, 2, -1}, {-2, 2, -1},  {-3, 2, -2},  {-9, 2, -5},   {-1, 1, -1},
        {7, 1, 7},   {-40, 1, -40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deviceToLogical(c.device, c.scale), c.logical) << c.device << " at scale " << c.scale;
    EXPECT_EQ(deviceToLogical(CPoint(-3, 5), 2), CPoint(-2, 2));
    // Only 2 survives; 0, 1, 3 and -2 all fall back to 1.
    EXPECT_EQ(validScale(2), 2);
    for (int other : {0, 1, 3, -2})
        EXPECT_EQ(validScale(other), 1) << other;
}

TEST_F(ScaleTest, AFrameAtScale2HasAWindowOfTwiceItsLogicalSize) {
    // The last argument is the scale; the size is in logical pixels.
    CFrame frame(CRect(0, 0, 30, 20), &hostWindow, nullptr, 2);
    ASSERT_NE(frame.getPlatformWindow(), nullptr);
    EXPECT_EQ(frame.getScale(), 2);
    EXPECT_EQ(windowPort(frame).bounds(), (platform::Rect{0, 0, 60, 40}));
    CRect size;
    ASSERT_TRUE(frame.getSize(&size));
    EXPECT_EQ(size, CRect(0, 0, 30, 20)) << "the frame answers logical pixels";
    // setSize is logical too: 40 x 25 becomes a window of 80 x 50.
    ASSERT_TRUE(frame.setSize(40, 25));
    EXPECT_EQ(windowPort(frame).bounds(), (platform::Rect{0, 0, 80, 50}));
    EXPECT_EQ(frame.getFrameContext()->getScale(), 2);
    // A 7 x 5 off-screen surface gets a 14 x 10 port because it takes the frame's scale.
    COffscreenContext offscreen(&frame, 7, 5);
    EXPECT_EQ(portOf(offscreen).bounds(), (platform::Rect{0, 0, 14, 10}));
    EXPECT_EQ(offscreen.getWidth(), 7) << "an off-screen context keeps its logical size";

    // An unsupported scale falls back to 1, so the window keeps the logical size.
    CFrame other(CRect(0, 0, 30, 20), &hostWindow, nullptr, 3);
    EXPECT_EQ(other.getScale(), 1) << "only 1 and 2 are scales";
    EXPECT_EQ(windowPort(other).bounds(), (platform::Rect{0, 0, 30, 20}));
}

// A window that first appears at another size (for a host that reads it in
// units of its own) takes the frame's whole device size when told, drawn.
TEST_F(ScaleTest, AWindowFirstShownSmallerTakesItsWholeSizeAndIsDrawnWhole) {
    const CPoint first(15, 10);
    // The fifth argument sets the window's first device size, 15 x 10 here instead of 60 x 40.
    CFrame frame(CRect(0, 0, 30, 20), &hostWindow, nullptr, 2, &first);
    auto* view = new RecordingView(CRect(20, 12, 28, 18));
    frame.addView(view);
    EXPECT_EQ(windowPort(frame).bounds(), (platform::Rect{0, 0, 15, 10}));
    // The cast selects the overload taking a CView pointer.
    frame.draw(static_cast<CView*>(nullptr));
    frame.showWholeWindow();
    EXPECT_EQ(windowPort(frame).bounds(), (platform::Rect{0, 0, 60, 40}));
    // The view covers logical (20, 12)-(28, 18), which is device (40, 24)-(56, 36), so (50, 30)
    // lies in the part outside the first 15 x 10.
    EXPECT_EQ(windowPort(frame).getPixel(50, 30), (platform::Rgb{255, 0, 0})) << "the part that was not shown is drawn";
    // The draw count is sampled so the second call can be shown to draw nothing.
    const int draws = view->draws;
    frame.showWholeWindow();
    EXPECT_EQ(view->draws, draws) << "already whole: nothing to do";
}

// Drawing that lies on whole logical pixels: at scale 2 it is the scale 1
// drawing with every pixel a 2 x 2 block, wherever the context's offset is.
TEST_F(ScaleTest, RectanglesLinesPointsClipsAndCopiesAreTheScale1DrawingDoubled) {
    struct Case {
        const char* name;
        // Each case gets the frame too, because the off-screen case needs one to build its
        // surface.
        std::function<void(CDrawContext&, CFrame&)> draw;
    };
    const Case cases[] = {
        {"drawRect", [](CDrawContext& c, CFrame&) { c.setFrameColor(kRedCColor); c.drawRect(CRect(3, 4, 20, 15)); }},
        {"fillRect", [](CDrawContext& c, CFrame&) { c.setFillColor(kBlueCColor); c.fillRect(CRect(3, 4, 20, 15)); }},
        {"lines",
         [](CDrawContext& c, CFrame&) {
             c.setFrameColor(kGreenCColor);
             c.moveTo(CPoint(2, 2));
             c.lineTo(CPoint(25, 2));
             c.lineTo(CPoint(25, 18));
         }},
        {"a line three wide",
         [](CDrawContext& c, CFrame&) {
             c.setLineWidth(3);
             c.setFrameColor(kRedCColor);
             c.drawRect(CRect(5, 5, 22, 16));
         }},
        {"points", [](CDrawContext& c, CFrame&) { c.drawPoint(CPoint(0, 0), kRedCColor); c.drawPoint(CPoint(29, 19), kBlueCColor); }},
        {"offset",
         [](CDrawContext& c, CFrame&) {
             // Both frames get the same offset, so whatever the offset does, scale 2 must match
             // the scale 1 result doubled.
             c.setOffset(CPoint(4, 3));
             c.setFillColor(kMagentaCColor);
             c.fillRect(CRect(0, 0, 10, 8));
         }},
        {"clip",
         [](CDrawContext& c, CFrame&) {
             c.setClipRect(CRect(6, 5, 14, 12));
             c.setFillColor(kYellowCColor);
             c.fillRect(CRect(0, 0, 30, 20));
         }},
        {"a filled polygon of right angles",
         [](CDrawContext& c, CFrame&) {
             // Every edge runs along whole logical pixels, so no diagonal edge can rasterise
             // differently at scale 2.
             const CPoint l[] = {CPoint(2, 2), CPoint(12, 2), CPoint(12, 6), CPoint(6, 6), CPoint(6, 14), CPoint(2, 14)};
             c.setFillColor(kCyanCColor);
             c.fillPolygon(l, 6);
         }},
        {"flood fill",
         [](CDrawContext& c, CFrame&) {
             c.setFrameColor(kBlackCColor);
             c.drawRect(CRect(4, 4, 16, 12));
             c.setFillColor(kGreenCColor);
             // The seed (8, 8) lies inside the black outline drawn just before.
             c.floodFill(CPoint(8, 8));
         }},
        {"an off-screen surface composed and copied",
         [](CDrawContext& c, CFrame& f) {
             // The 12 x 9 surface is copied to (10, 5)-(22, 14), so it lands fully inside the 30 x
             // 20 frame at either scale.
             COffscreenContext o(&f, 12, 9, kBlueCColor);
             o.setFillColor(kRedCColor);
             o.fillRect(CRect(2, 2, 8, 6));
             o.copyFrom(&c, CRect(10, 5, 22, 14));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Fresh frames per case keep one case's drawing out of the next comparison.
        CFrame one(CRect(0, 0, 30, 20), &hostWindow, nullptr, 1);
        CFrame two(CRect(0, 0, 30, 20), &hostWindow, nullptr, 2);
        k.draw(*one.getFrameContext(), one);
        k.draw(*two.getFrameContext(), two);
        const platform::Rect all{0, 0, 30, 20};
        // Without this guard, a case that draws nothing would pass trivially, since white doubled
        // is still white.
        ASSERT_NE(pixelsIn(windowPort(one), all), Pixels(30 * 20, platform::kWhite)) << "drew nothing";
        EXPECT_EQ(pixelsIn(windowPort(two), platform::Rect{0, 0, 60, 40}), doubled(windowPort(one), all));
        // getPoint takes logical coordinates, so both scales read the same logical pixel.
        EXPECT_EQ(one.getFrameContext()->getPoint(CPoint(12, 8)), two.getFrameContext()->getPoint(CPoint(12, 8)));
    }
}

TEST_F(ScaleTest, TextIsDrawnAtTwiceItsSizeNotEnlarged) {
    const char* text = "85%";
    // White text on black, as the editor's readouts draw it; size 0: the
    // font's own.
    auto write = [text](CDrawContext& c, const CRect& box, long size) {
        c.setFont(kFontVerySmall, size);
        c.setFontColor(kWhiteCColor);
        c.setFillColor(kBlackCColor);
        c.drawString(text, box, true, kAlignCenter);
    };
    const CRect box(10, 6, 40, 18);
    CFrame two(CRect(0, 0, 50, 24), &hostWindow, nullptr, 2);
    CDrawContext& c = *two.getFrameContext();
    write(c, box, 0);
    // deviceBox is box with every coordinate doubled.
    const platform::Rect deviceBox{20, 12, 80, 36};
    const Pixels drawn = pixelsIn(windowPort(two), deviceBox);

    // FreeType's rendering at twice the pixel size, laid out in a box twice
    // as large on a surface of scale 1.
    COffscreenContext big(nullptr, 60, 24, kWhiteCColor);
    // Size 0 in write means the font's own size, so this draws the same font at twice that size.
    write(big, CRect(0, 0, 60, 24), 2 * standardFontSize[kFontVerySmall]);
    EXPECT_EQ(drawn, pixelsIn(portOf(big), platform::Rect{0, 0, 60, 24}));
    EXPECT_EQ(c.getFontAscent(), big.getFontAscent()) << "metrics of the text as drawn";
    // Logical widths are device widths halved and rounded up: a device width of 33 gives (33 + 1)
    // / 2 = 17.
    EXPECT_EQ(c.getStringWidth(text), (big.getStringWidth(text) + 1) / 2) << "widths in logical pixels";

    CFrame one(CRect(0, 0, 50, 24), &hostWindow, nullptr, 1);
    write(*one.getFrameContext(), box, 0);
    // The scale 2 text must differ from the scale 1 text enlarged by nearest neighbour.
    EXPECT_NE(drawn, doubled(windowPort(one), platform::Rect{10, 6, 40, 18})) << "an enlargement of scale 1";
}

// A store serving one picture (id 140, 3 x 2) and, for scale 2, another of
// 6 x 4 with colours of its own.
class ScaledPictures : public ScaleTest {
protected:
    void SetUp() override {
        ScaleTest::SetUp();
        // large is exactly 3 x 2 doubled, while wrongSize at 5 x 4 is not.
        small = pngOf(3, 2, [](int x, int y) { return platform::Rgb{uint8_t(40 * x), uint8_t(90 * y), 10}; });
        large = pngOf(6, 4, [](int x, int y) { return platform::Rgb{uint8_t(20 * x), uint8_t(50 * y), 200}; });
        wrongSize = pngOf(5, 4, [](int, int) { return platform::kBlack; });
    }
    // The entry keeps only a pointer into bytes, so the vector must outlive every store built from
    // it; the members here last for the whole test.
    platform::EmbeddedPicture entry(int id, const std::vector<unsigned char>& bytes) {
        return {id, bytes.data(), bytes.size()};
    }
    std::vector<unsigned char> small, large, wrongSize;
};

TEST_F(ScaledPictures, BitmapsDrawTheirPictureForTheScaleOrTheirScale1PictureDoubled) {
    const platform::EmbeddedPicture ones[] = {entry(140, small), entry(141, small)};
    // Id 140 has a 2x picture of the right size, and 141 one of the wrong size.
    const platform::EmbeddedPicture twos[] = {entry(140, large), entry(141, wrongSize)};
    platform::PictureStore store(ones, 2), store2x(twos, 2);
    platform::PictureStore oneOnly(ones, 2);  // fresh pictures for the same bytes
    // The first store is for scale 1 and the second for scale 2.
    CBitmap::setPictureStore(&store, &store2x);

    CFrame one(CRect(0, 0, 6, 4), &hostWindow, nullptr, 1);
    CFrame two(CRect(0, 0, 6, 4), &hostWindow, nullptr, 2);
    struct Case {
        long id;
        bool fromTheLargePicture;
    };
    for (const Case k : {Case{140, true}, Case{141, false}}) {
        SCOPED_TRACE(k.id);
        CBitmap* b = new CBitmap(k.id);
        // Even with a 6 x 4 picture behind it, the bitmap reports its logical width.
        EXPECT_EQ(b->getWidth(), 3) << "logical size";
        CRect r(1, 1, 4, 3);
        b->draw(one.getFrameContext(), r);
        b->draw(two.getFrameContext(), r);
        // Logical r (1, 1)-(4, 3) is device (2, 2)-(8, 6): 6 x 4 pixels, the size of the large
        // picture.
        const Pixels drawn = pixelsIn(windowPort(two), platform::Rect{2, 2, 8, 6});
        if (k.fromTheLargePicture) {
            // The expected pixels come straight from the 2x store's picture.
            auto picture = store2x.share(int(k.id));
            Pixels expected;
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 6; x++) expected.push_back(picture->pixel(x, y));
            EXPECT_EQ(drawn, expected);
        } else {
            EXPECT_EQ(drawn, doubled(windowPort(one), platform::Rect{1, 1, 4, 3})) << "a 2x picture of another size is not used";
        }
        // Half the bitmap from its offset: device offsets are twice the logical ones.
        CRect right(0, 0, 2, 2);
        // Logical rect (0, 0)-(2, 2) from offset (1, 0) becomes device (0, 0)-(4, 4) from (2, 0),
        // so columns 2 to 5 of the scale 2 image are drawn.
        b->draw(two.getFrameContext(), right, CPoint(1, 0));
        EXPECT_EQ(pixelsIn(windowPort(two), platform::Rect{0, 0, 4, 4}),
                  [&] {
                      Pixels p;
                      // The bitmap's own scale 2 image is compared, whether it came from the 2x
                      // picture or from doubling.
                      platform::Port& world = *static_cast<platform::Port*>(b->getHandle(2));
                      for (int y = 0; y < 4; y++)
                          for (int x = 2; x < 6; x++) p.push_back(world.getPixel(x, y));
                      return p;
                  }());
        // Drops the reference taken by new.
        b->forget();
    }

    // With no 2x store every picture is its scale 1 picture doubled.
    CBitmap::setPictureStore(&oneOnly);
    CBitmap* b = new CBitmap(140);
    CRect r(1, 1, 4, 3);
    // A new frame, so nothing drawn before shows. The frame named one still holds a scale 1
    // drawing at r; both ids use the same small bytes, so that drawing serves as the reference.
    CFrame twoAgain(CRect(0, 0, 6, 4), &hostWindow, nullptr, 2);
    b->draw(twoAgain.getFrameContext(), r);
    EXPECT_EQ(pixelsIn(windowPort(twoAgain), platform::Rect{2, 2, 8, 6}),
              doubled(windowPort(one), platform::Rect{1, 1, 4, 3}));
    b->forget();
}

TEST_F(ScaledPictures, TransparentDrawingLeavesOutTheTransparentColourAtScale2) {
    // The pixels where (x + y) % 3 is 0 are white, for example (0, 0), (2, 1) and (3, 0); all
    // others are dark red.
    const std::vector<unsigned char> holed =
        pngOf(6, 4, [](int x, int y) { return (x + y) % 3 == 0 ? platform::kWhite : platform::Rgb{200, 0, 0}; });
    const platform::EmbeddedPicture ones[] = {entry(140, small)};
    const platform::EmbeddedPicture twos[] = {{140, holed.data(), holed.size()}};
    platform::PictureStore store(ones, 1), store2x(twos, 1);
    CBitmap::setPictureStore(&store, &store2x);
    CFrame two(CRect(0, 0, 3, 2), &hostWindow, nullptr, 2);
    CDrawContext& c = *two.getFrameContext();
    c.setFillColor(kBlueCColor);
    // The rectangle reaches past the top-left corner and covers the whole 3 x 2 frame in blue.
    c.fillRect(CRect(-1, -1, 3, 2));
    CBitmap* b = new CBitmap(140);
    CRect r(0, 0, 3, 2);
    b->drawTransparent(&c, r);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            const bool hole = (x + y) % 3 == 0;
            // Where the picture is white the blue underneath stays; everywhere else the red is
            // drawn.
            const platform::Rgb expected = hole ? platform::Rgb{0, 0, 255} : platform::Rgb{200, 0, 0};
            EXPECT_EQ(windowPort(two).getPixel(x, y), expected) << x << "," << y;
        }
    b->forget();
}

// Every path a pointer position takes: a press handed to the frame, the
// location a control polls, the view under the pointer (wheel and drops).
TEST_F(ScaleTest, PointerPositionsInDevicePixelsReachTheViewsInLogicalPixels) {
    CFrame frame(CRect(0, 0, 30, 20), &hostWindow, nullptr, 2);
    auto* view = new RecordingView(CRect(10, 5, 20, 15));
    frame.addView(view);

    struct Case {
        platform::Point device;
        CPoint logical;
    };
    // Each device position is floor-divided: (-3, 7) gives (-2, 3), (40, 30) gives (20, 15), and
    // (61, 41) gives (30, 20), just beyond the frame.
    const Case cases[] = {
        {{21, 11}, CPoint(10, 5)},  {{39, 29}, CPoint(19, 14)}, {{40, 30}, CPoint(20, 15)},
        {{-1, -1}, CPoint(-1, -1)}, {{-3, 7}, CPoint(-2, 3)},   {{61, 41}, CPoint(30, 20)},
    };
    for (const Case& k : cases) {
        // The pointer is placed in device pixels.
        pointerAt(k.device.h, k.device.v);
        CPoint where;
        frame.getFrameContext()->getMouseLocation(where);
        EXPECT_EQ(where, k.logical) << k.device.h << "," << k.device.v;
        ASSERT_TRUE(frame.getCurrentLocation(where));
        EXPECT_EQ(where, k.logical);
        // The right and bottom edges count as inside, so (20, 15) is still over the view.
        const bool over = k.logical.h >= 10 && k.logical.h <= 20 && k.logical.v >= 5 && k.logical.v <= 15;
        EXPECT_EQ(frame.getCurrentView(), over ? view : nullptr) << k.device.h << "," << k.device.v;
    }

    // A press where the host or the window says, in device pixels.
    pointerAt(23, 13, platform::kButtonPrimary);
    // The press is posted with the button down, and the pointer is then set again without it
    // before the events are handled.
    headlessWindow(frame)->postMouseDown(platform::Point{23, 13}, platform::kButtonPrimary, 0);
    pointerAt(23, 13);
    headlessWindow(frame)->processEvents();
    ASSERT_EQ(view->clicks, 1);
    // Device (23, 13) floor-divides to (11, 6), and the view gets this in frame coordinates.
    EXPECT_EQ(view->lastClick, CPoint(11, 6));
    EXPECT_EQ(view->mouseAtClick, CPoint(11, 6));
    CPoint hostPress(19, 9);  // logical (9, 4): just outside the view
    // This press, at logical (9, 4), misses the view, so the click count stays 1.
    frame.mouse(frame.getFrameContext(), hostPress);
    EXPECT_EQ(view->clicks, 1);
}

}  // namespace
