// Pixel-exact tests of the port's raster operations on off-screen worlds.
#include "Port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>

using namespace platform;

namespace {

// The three primaries used as fore, back and expected colours throughout; kWhite and kBlack come
// from Port.h and are used unqualified.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

// Lets std::unique_ptr hand a world back through Port::disposeWorld instead of delete, so every
// test releases its world on any exit path, early ASSERT returns included.
struct WorldDeleter {
    void operator()(Port* p) const { Port::disposeWorld(p); }
};
using World = std::unique_ptr<Port, WorldDeleter>;

// The EXPECT only records which size failed to open. The pointer is returned either way, null
// included, and the caller goes on with it.
World makeWorld(int w, int h, int depth = 0) {
    World p(Port::newWorld(w, h, depth));
    EXPECT_TRUE(p) << "world " << w << "x" << h;
    return p;
}

using PixelSet = std::set<std::pair<int, int>>;

// The pixels that are not white.
PixelSet inked(Port const& p) {
    // Scans every pixel in row-major order. Any colour other than exactly kWhite counts, so {254,
    // 255, 255} is inked. A std::set makes the result independent of drawing order, so whole
    // shapes compare with one EXPECT_EQ.
    PixelSet s;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (!(p.getPixel(x, y) == kWhite))
                s.insert({x, y});
    return s;
}

PixelSet rectPixels(int l, int t, int r, int b) {
    // Half-open bounds, like Rect: rectPixels(0, 0, 11, 1) is x 0..10 on row 0, eleven pixels.
    // Empty or inverted bounds give an empty set because the loops never run.
    PixelSet s;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            s.insert({x, y});
    return s;
}

// Rows of '#' (not white) and '.' (white) over an area.
std::string art(Port const& p, Rect r) {
    // Each row of r gives one character per pixel plus a newline, so a 12-wide area makes 13
    // characters per row. Right and bottom are excluded, as in Rect.
    std::string s;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            s += p.getPixel(x, y) == kWhite ? '.' : '#';
        s += '\n';
    }
    return s;
}

} // namespace

// ------------------------------------------------------------------ lines

struct LineCase {
    // Used as the test-name suffix by the generator lambda of the instantiation below.
    char const* name;
    Point from, to;
    // Applied as both pen width and pen height.
    int pen;
    PixelSet expected;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, PaintsExactlyThePenAlongTheLine) {
    LineCase const& c = GetParam();
    World p = makeWorld(20, 20);
    p->setForeColor(kBlack);
    p->setPenSize(c.pen, c.pen);
    p->moveTo(c.from.h, c.from.v);
    p->lineTo(c.to.h, c.to.v);
    EXPECT_EQ(inked(*p), c.expected);
    // The pen ends at the target even when the line leaves the surface or the pen paints nothing.
    EXPECT_EQ(p->penPosition(), c.to);
}

// Both ends are painted, and the pen hangs right and below each point it passes. A pen of 2 from
// (1,1) to (4,1) covers x 1..5 and y 1..2, hence rectPixels(1, 1, 6, 3). A line to itself with pen
// 3 stamps one 3 x 3 block. The line leaving a 20-wide surface keeps only x 15..19.
INSTANTIATE_TEST_SUITE_P(
    Raster, LineTest,
    ::testing::Values(
        LineCase{"horizontal_both_ends", {0, 0}, {10, 0}, 1, rectPixels(0, 0, 11, 1)},
        LineCase{"horizontal_leftwards", {10, 3}, {2, 3}, 1, rectPixels(2, 3, 11, 4)},
        LineCase{"vertical", {4, 1}, {4, 6}, 1, rectPixels(4, 1, 5, 7)},
        LineCase{"diagonal", {0, 0}, {3, 3}, 1, PixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"pen_2_right_and_below", {1, 1}, {4, 1}, 2, rectPixels(1, 1, 6, 3)},
        LineCase{"to_itself_pen_3", {2, 2}, {2, 2}, 3, rectPixels(2, 2, 5, 5)},
        LineCase{"pen_0_paints_nothing", {1, 1}, {8, 8}, 0, PixelSet{}},
        LineCase{"leaves_surface", {15, 5}, {25, 5}, 1, rectPixels(15, 5, 20, 6)}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(Raster, SlantedLineIsConnectedWithBothEndsAndOnePixelPerStep) {
    Point const from{15, 2};
    // The targets point right-down and shallow, steeply down, left-down, and left-up, so the
    // drawing code's different octants are exercised.
    for (Point to : {Point{28, 6}, Point{18, 19}, Point{6, 13}, Point{2, 0}}) {
        World p = makeWorld(40, 40);
        p->moveTo(from.h, from.v);
        p->lineTo(to.h, to.v);
        PixelSet s = inked(*p);
        EXPECT_TRUE(s.count({from.h, from.v}));
        EXPECT_TRUE(s.count({to.h, to.v}));
        // For (15,2) to (28,6): dx 13, dy 4, major 13, so exactly 14 pixels are expected. Any
        // extra pixel on the minor axis would break the count.
        int major = std::max(std::abs(to.h - from.h), std::abs(to.v - from.v));
        EXPECT_EQ(int(s.size()), major + 1) << "one pixel per step of the longer axis";
        // Each pixel must have at least one of its eight neighbours inked. The quadratic scan is
        // cheap for these sets of at most 18 pixels.
        for (auto [x, y] : s) {
            int n = 0;
            for (auto [u, v] : s)
                if (std::abs(u - x) <= 1 && std::abs(v - y) <= 1 && !(u == x && v == y))
                    ++n;
            EXPECT_GE(n, 1) << "8-connected at " << x << "," << y;
        }
        // The same pixels whichever end the line starts from.
        World q = makeWorld(40, 40);
        q->moveTo(to.h, to.v);
        q->lineTo(from.h, from.v);
        // Only the count is compared for the reversed line, not the set itself.
        EXPECT_EQ(inked(*q).size(), s.size());
    }
}

TEST(Raster, LineIsClippedToTheClipRectangle) {
    World p = makeWorld(20, 20);
    // Rect fields run left, top, right, bottom. This clip lets through columns 5..7 only, so the
    // 20-pixel line keeps 3 pixels.
    p->setClip(Rect{5, 0, 8, 20});
    p->moveTo(0, 4);
    p->lineTo(19, 4);
    EXPECT_EQ(inked(*p), rectPixels(5, 4, 8, 5));
}

// The four transfer modes and their inverted twins, for a pattern pixel (bit
// 1) and a background pixel (bit 0) over a green destination.
struct ModeCase {
    // onBit is the expected colour where the pattern bit is 1, and offBit where it is 0, after
    // drawing red on blue over green.
    int mode;
    Rgb onBit, offBit;
};

TEST(Raster, PenModesActOnPatternAndBackgroundPixels) {
    Rgb const magenta{255, 0, 255};   // green inverted
    // The expectations spell out each mode. Copy paints fore or back. Or paints fore on 1 and
    // leaves 0. Xor inverts on 1. Bic paints back on 1. Each Not mode swaps the roles of 1 and 0:
    // NotOr paints fore on 0, NotXor inverts on 0 and NotBic paints back on 0. The literal 0 and
    // the unknown mode 99 both expect the copy results.
    ModeCase const cases[] = {
        {kPenCopy, kRed, kBlue},     {0, kRed, kBlue},           {kPenOr, kRed, kGreen},
        {kPenXor, magenta, kGreen},  {kPenBic, kBlue, kGreen},   {kPenNotCopy, kBlue, kRed},
        {kPenNotOr, kGreen, kRed},   {kPenNotXor, kGreen, magenta}, {kPenNotBic, kGreen, kBlue},
        {99, kRed, kBlue},
    };
    for (ModeCase const& c : cases) {
        World p = makeWorld(16, 2);
        p->setForeColor(kGreen);
        // A fill in the default fill pattern turns the whole 16 x 2 world green before the line is
        // drawn.
        p->fillRect(p->bounds());
        p->setForeColor(kRed);
        p->setBackColor(kBlue);
        // Row 0 is 0xF0, so bits are set for x 0..3 and clear for x 4..7, repeating every 8
        // pixels. That is the (x / 4) % 2 == 0 rule the loop checks.
        p->setPenPattern(Pattern::fromHex("F0F0F0F00F0F0F0F"));
        p->setPenMode(c.mode);
        p->moveTo(0, 0);
        p->lineTo(15, 0);
        for (int x = 0; x < 16; ++x) {
            bool bit = (x / 4) % 2 == 0;
            EXPECT_EQ(p->getPixel(x, 0), bit ? c.onBit : c.offBit) << "mode " << c.mode << " x " << x;
        }
        // A pen of 1 on row 0 must leave row 1 green, even though pattern row 1 also has bits set.
        EXPECT_EQ(p->getPixel(0, 1), kGreen);
    }
}

// The pattern phase comes from port coordinates: x % 8 picks the bit and y % 8 picks the row. The
// rectangle starting at x = 2 therefore begins mid-pattern. Rows 0..3 (0xF0) ink x 2,3 and 8,9,
// and rows 4..7 (0x0F) ink x 4..7, exactly as the art shows.
TEST(Raster, PatternIsAlignedToThePortNotToTheShape) {
    World p = makeWorld(16, 8);
    p->setFillPattern(Pattern::fromHex("F0F0F0F00F0F0F0F"));
    p->setForeColor(kBlack);
    p->setBackColor(kWhite);
    p->fillRect(Rect{2, 0, 10, 8});
    EXPECT_EQ(art(*p, Rect{0, 0, 12, 8}),
              "..##....##..\n"
              "..##....##..\n"
              "..##....##..\n"
              "..##....##..\n"
              "....####....\n"
              "....####....\n"
              "....####....\n"
              "....####....\n");
}

TEST(Raster, PatternFromHexReadsRowsAndToleratesShortInput) {
    // Two hex digits make one 8-bit row, and the first pair is row 0.
    Pattern p = Pattern::fromHex("F0F0F0F00F0F0F0F");
    EXPECT_EQ(p.rows[0], 0xF0);
    EXPECT_EQ(p.rows[4], 0x0F);
    // Letters are read in either case. Rows with no digits left stay 0, and so does every row for
    // a null string.
    Pattern q = Pattern::fromHex("aB");
    EXPECT_EQ(q.rows[0], 0xAB);
    EXPECT_EQ(q.rows[1], 0);
    EXPECT_EQ(Pattern::fromHex(nullptr).rows[7], 0);
    EXPECT_EQ(Pattern::fromHex("FFFFFFFFFFFFFFFF"), kSolidPattern);
}

// ------------------------------------------------------------------ rectangles

TEST(Raster, FillRectExcludesRightColumnAndBottomRow) {
    // Every port op here uses half-open rectangles: {0,0,10,10} paints 100 pixels, x and y 0..9.
    World p = makeWorld(20, 20);
    p->fillRect(Rect{0, 0, 10, 10});
    EXPECT_EQ(inked(*p), rectPixels(0, 0, 10, 10));
}

TEST(Raster, FillRectEdgeCases) {
    struct Case {
        Rect clip, r;
        PixelSet expected;
    } const cases[] = {
        {Rect{0, 0, 20, 20}, Rect{5, 0, 5, 10}, {}},                       // zero width
        {Rect{0, 0, 20, 20}, Rect{8, 8, 2, 2}, {}},                        // inverted
        {Rect{0, 0, 20, 20}, Rect{-5, -5, 2, 3}, rectPixels(0, 0, 2, 3)},  // off the surface
        {Rect{0, 0, 20, 20}, Rect{18, 18, 40, 40}, rectPixels(18, 18, 20, 20)},
        {Rect{3, 3, 6, 6}, Rect{0, 0, 20, 20}, rectPixels(3, 3, 6, 6)},   // clipped
        {Rect{0, 0, 0, 0}, Rect{0, 0, 20, 20}, {}},                        // empty clip
    };
    for (Case const& c : cases) {
        World p = makeWorld(20, 20);
        p->setClip(c.clip);
        p->fillRect(c.r);
        // The message names the rectangle, since the cases have no names.
        EXPECT_EQ(inked(*p), c.expected) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
    }
}

// ------------------------------------------------------------------ arcs

namespace {

// Each call draws on a fresh world with default black on white, so inked() is exactly the arc. The
// pen size only matters for frameArc, while fillArc ignores it in the callers here.
PixelSet arcPixels(Rect r, int start, int arc, bool frame, int pen = 1, int size = 40) {
    World p = makeWorld(size, size);
    p->setPenSize(pen, pen);
    if (frame)
        p->frameArc(r, start, arc);
    else
        p->fillArc(r, start, arc);
    return inked(*p);
}

} // namespace

TEST(Raster, FullEllipseIsSymmetricAndInsideItsRectangle) {
    // The mirror of x is left + right − 1 − x: x = 2 maps to 21, the last column, since right is
    // excluded.
    Rect r{2, 3, 22, 15};   // 20 x 12
    PixelSet fill = arcPixels(r, 0, 360, false);
    ASSERT_FALSE(fill.empty());
    for (auto [x, y] : fill) {
        EXPECT_TRUE(r.contains(Point{x, y}));
        EXPECT_TRUE(fill.count({r.left + r.right - 1 - x, y})) << "mirror in x";
        EXPECT_TRUE(fill.count({x, r.top + r.bottom - 1 - y})) << "mirror in y";
    }
    // Touches all four sides of the rectangle, leaves its corners.
    EXPECT_TRUE(fill.count({r.left, 8}) && fill.count({r.right - 1, 8}));
    EXPECT_TRUE(fill.count({12, r.top}) && fill.count({12, r.bottom - 1}));
    EXPECT_FALSE(fill.count({r.left, r.top}) || fill.count({r.right - 1, r.bottom - 1}));
    // A 10 x 10 circle, row by row.
    World p = makeWorld(10, 10);
    // On a 10 x 10 square the full arc is a circle that touches each edge with a 4-pixel run.
    p->fillArc(Rect{0, 0, 10, 10}, 0, 360);
    EXPECT_EQ(art(*p, p->bounds()),
              "...####...\n"
              ".########.\n"
              ".########.\n"
              "##########\n"
              "##########\n"
              "##########\n"
              "##########\n"
              ".########.\n"
              ".########.\n"
              "...####...\n");
}

TEST(Raster, FrameArcKeepsThePenInsideTheRectangle) {
    Rect r{0, 0, 30, 30};
    // Reference pixels: the filled ellipse of the same rectangle.
    PixelSet fill = arcPixels(r, 0, 360, false);
    for (int pen : {1, 3}) {
        PixelSet frame = arcPixels(r, 0, 360, true, pen);
        // A frame of pen p is the fill minus the fill of the rectangle inset by p on every side.
        // For pen 3 that is {3,3,27,27}.
        PixelSet inner = arcPixels(Rect{pen, pen, 30 - pen, 30 - pen}, 0, 360, false);
        PixelSet expected;
        for (auto const& px : fill)
            if (!inner.count(px))
                expected.insert(px);
        EXPECT_EQ(frame, expected) << "pen " << pen;
        EXPECT_FALSE(frame.count({15, 15}));
        // At the top centre column the frame is exactly pen pixels thick: rows 0..pen−1 are inked
        // and row pen is not.
        EXPECT_TRUE(frame.count({15, 0}) && frame.count({15, pen - 1}));
        EXPECT_FALSE(frame.count({15, pen}));
    }
    // A pen as wide as half the rectangle frames the whole ellipse.
    EXPECT_EQ(arcPixels(r, 0, 360, true, 15), fill);
}

TEST(Raster, ArcsCoverTheirQuadrantsClockwiseFromTwelve) {
    Rect r{0, 0, 20, 20};
    PixelSet fill = arcPixels(r, 0, 360, false);
    // Splits the 20 x 20 fill at its centre 10: right means x >= 10 and top means y < 10.
    auto quadrant = [&](bool right, bool top) {
        PixelSet s;
        for (auto [x, y] : fill)
            if ((x >= 10) == right && (y < 10) == top)
                s.insert({x, y});
        return s;
    };
    auto unite = [](PixelSet a, PixelSet const& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // Angles count clockwise from twelve o'clock. 0+90 is top-right, 90+90 bottom-right and 270+90
    // top-left. A negative arc runs counter-clockwise, so 0−90 is also top-left. Starts of −90 and
    // 450 are reduced modulo 360 to 270 and 90.
    EXPECT_EQ(arcPixels(r, 0, 90, false), quadrant(true, true));
    EXPECT_EQ(arcPixels(r, 90, 90, false), quadrant(true, false));
    EXPECT_EQ(arcPixels(r, 270, 90, false), quadrant(false, true));
    EXPECT_EQ(arcPixels(r, 0, -90, false), quadrant(false, true));
    EXPECT_EQ(arcPixels(r, -90, 90, false), quadrant(false, true));
    EXPECT_EQ(arcPixels(r, 450, 90, false), quadrant(true, false));
    // Three quarters from the top counter-clockwise round to the right.
    EXPECT_EQ(arcPixels(r, 0, -270, false),
              unite(unite(quadrant(false, true), quadrant(false, false)), quadrant(true, false)));
    // A zero arc paints nothing, while an arc of 720 from any start covers the whole ellipse once.
    EXPECT_TRUE(arcPixels(r, 30, 0, false).empty());
    EXPECT_EQ(arcPixels(r, 17, 720, false), fill);
}

TEST(Raster, ArcAnglesAreMeasuredOnTheStretchedEllipse) {
    // 40 x 20: 45 degrees points at the rectangle's corner, not at 45 on screen.
    Rect r{0, 0, 40, 20};
    // Angles come from pixel centres scaled by the half-axes 20 and 10 about the centre (20,10).
    PixelSet wedge = arcPixels(r, 0, 45, false, 1, 40);
    // For (30,4): (30.5 − 20) / 20 = 0.525 across and (10 − 4.5) / 10 = 0.55 up, and atan(0.525 /
    // 0.55) is about 43.7 degrees.
    EXPECT_TRUE(wedge.count({30, 4}));    // 43.7 degrees stretched, 62 on screen
    EXPECT_FALSE(wedge.count({31, 5}));   // 52 degrees stretched
    EXPECT_TRUE(wedge.count({21, 1}));
    EXPECT_FALSE(wedge.count({19, 1}));   // left of twelve o'clock
}

TEST(Raster, FrameArcUsesThePenPatternAndFillArcTheFillPattern) {
    World p = makeWorld(16, 16);
    // With an all-zero pen pattern in Or mode, every pixel takes the "leave the destination"
    // branch, so a frame that drew with the fill pattern would show up as ink.
    p->setPenPattern(Pattern::fromHex("0000000000000000"));
    p->setPenMode(kPenOr);
    p->frameArc(Rect{0, 0, 16, 16}, 0, 360);
    EXPECT_TRUE(inked(*p).empty());
    p->setFillPattern(Pattern::fromHex("0000000000000000"));
    p->setBackColor(kRed);
    // The pen mode is still Or here, yet the fill paints back colour where bits are 0. That
    // implies fillArc uses copy rather than the pen mode, as the comment beside the check says.
    p->fillArc(Rect{0, 0, 16, 16}, 0, 360);
    EXPECT_EQ(p->getPixel(8, 8), kRed);   // copy mode: background where the bits are 0
    // The corner lies outside the ellipse.
    EXPECT_EQ(p->getPixel(0, 0), kWhite);
}

// ------------------------------------------------------------------ polygons

TEST(Raster, FillPolyCoversPixelCentresInside) {
    World p = makeWorld(20, 20);
    // fillPoly takes its colour from its argument, so this pattern must not thin the square.
    p->setFillPattern(Pattern::fromHex("0000000000000000"));   // ignored: solid colour
    // A pixel is filled when its centre (x + 0.5, y + 0.5) lies inside. Vertices at 2 and 6 give
    // pixels 2..5, since 6.5 is outside.
    Point square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    p->fillPoly(square, 4, kBlue);
    EXPECT_EQ(inked(*p), rectPixels(2, 2, 6, 6));
    EXPECT_EQ(p->getPixel(2, 2), kBlue);

    World t = makeWorld(8, 8);
    // Row y has centre y + 0.5, and the hypotenuse is x + y = 8. Row 0 fills x < 7.5, which is 7
    // pixels. Row 7 needs x < 0.5, and column 0's centre 0.5 is not below that, so the row stays
    // empty.
    Point triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    t->fillPoly(triangle, 3, kBlack);
    EXPECT_EQ(art(*t, t->bounds()),
              "#######.\n"
              "######..\n"
              "#####...\n"
              "####....\n"
              "###.....\n"
              "##......\n"
              "#.......\n"
              "........\n");
}

TEST(Raster, FillPolyUsesTheEvenOddRule) {
    World p = makeWorld(40, 40);
    Point star[5];
    for (int i = 0; i < 5; ++i) {
        // Vertices step 144 degrees from straight up, joining every second point of a regular
        // pentagon. Radius 18 about (20,20) puts the top vertex at (20,2).
        double a = (i * 144.0 - 90.0) * 3.14159265358979 / 180.0;
        star[i] = Point{int(std::lround(20 + 18 * std::cos(a))), int(std::lround(20 + 18 * std::sin(a)))};
    }
    p->fillPoly(star, 5, kBlack);
    EXPECT_EQ(p->getPixel(20, 20), kWhite) << "the pentagram's centre is wound twice";
    EXPECT_EQ(p->getPixel(20, 6), kBlack) << "top point";
}

TEST(Raster, FillPolyWithTooFewPointsOrClippedAway) {
    World p = makeWorld(10, 10);
    Point two[] = {{0, 0}, {9, 9}};
    // Fewer than three points, and a null array with any count, both paint nothing. Only the
    // clipped square inks.
    p->fillPoly(two, 2, kBlack);
    p->fillPoly(nullptr, 5, kBlack);
    p->setClip(Rect{0, 0, 3, 10});
    Point square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    p->fillPoly(square, 4, kBlack);
    EXPECT_EQ(inked(*p), rectPixels(0, 0, 3, 10));
}

// ------------------------------------------------------------------ pixels and seed fill

TEST(Raster, GetPixelReadsPixelsAndAnswersBlackOutside) {
    World p = makeWorld(4, 4);
    // A 32-bit world stores any colour exactly, so {1,2,3} reads back unchanged.
    p->setPixel(3, 2, Rgb{1, 2, 3});
    EXPECT_EQ(p->getPixel(3, 2), (Rgb{1, 2, 3}));
    EXPECT_EQ(p->getPixel(0, 0), kWhite);
    // Reads outside the surface, on either side, answer kBlack instead of failing.
    EXPECT_EQ(p->getPixel(4, 0), kBlack);
    EXPECT_EQ(p->getPixel(-1, 2), kBlack);
    // A write outside the surface is dropped silently. The test only requires that it returns.
    p->setPixel(9, 9, kRed);   // ignored
}

TEST(Raster, SeedFillPaintsTheFourConnectedRegionOnly) {
    World p = makeWorld(12, 8);
    // Two boxes that touch only at a corner, with an inner hole.
    p->setForeColor(kBlack);
    // The border covers x 0..5 and y 0..4, closed back at (0,0), so its inside is x 1..4 by y
    // 1..3.
    p->moveTo(0, 0);
    p->lineTo(5, 0);
    p->lineTo(5, 4);
    p->lineTo(0, 4);
    p->lineTo(0, 0);
    p->setForeColor(kRed);
    p->setBackColor(kGreen);
    // The fill replaces the seed's colour (white) over its 4-connected region. It takes its colour
    // from the argument, and the checks below show that fore and back colours are unchanged
    // afterwards.
    p->seedFill(Point{2, 2}, kBlue);
    EXPECT_EQ(p->getPixel(2, 2), kBlue);
    EXPECT_EQ(p->getPixel(4, 3), kBlue);
    EXPECT_EQ(p->getPixel(0, 0), kBlack);   // the border keeps its colour
    EXPECT_EQ(p->getPixel(6, 5), kWhite);   // outside, diagonal to the corner
    EXPECT_EQ(p->getPixel(11, 7), kWhite);
    EXPECT_EQ(p->foreColor(), kRed);
    EXPECT_EQ(p->backColor(), kGreen);

    // Diagonal neighbours do not connect.
    World d = makeWorld(3, 3);
    // These two black pixels cut (0,0) off from the rest under 4-connectivity, though (1,1)
    // touches it diagonally.
    d->setPixel(1, 0, kBlack);
    d->setPixel(0, 1, kBlack);
    d->seedFill(Point{0, 0}, kBlue);
    EXPECT_EQ(d->getPixel(0, 0), kBlue);
    EXPECT_EQ(d->getPixel(2, 2), kWhite);
}

TEST(Raster, SeedFillSearchesTheWholePortButPaintsInsideTheClip) {
    World p = makeWorld(10, 10);
    // The clip keeps columns 5..9 only.
    p->setClip(Rect{5, 0, 10, 10});
    // The white region found from (1,1) spans the whole port. Only its part inside the clip, x >=
    // 5, is painted, and the seed itself stays white.
    p->seedFill(Point{1, 1}, kBlue);   // seed outside the clip
    EXPECT_EQ(p->getPixel(1, 1), kWhite);
    EXPECT_EQ(p->getPixel(7, 7), kBlue);
    // A seed off the surface fills nothing.
    p->seedFill(Point{-1, 3}, kRed);   // seed outside the surface
    EXPECT_EQ(p->getPixel(7, 7), kBlue);
}

// ------------------------------------------------------------------ worlds

TEST(Raster, WorldCreationFailsWhereItCannot) {
    // Width or height below 1, and depth 8, are refused. Only depths 0 (which gives 32), 32 and 1
    // appear to open here.
    EXPECT_EQ(Port::newWorld(0, 10), nullptr);
    EXPECT_EQ(Port::newWorld(10, -1), nullptr);
    EXPECT_EQ(Port::newWorld(10, 10, 8), nullptr);
    // The limit is process-wide. 10 x 10 = 100 exceeds 99, while 9 x 11 = 99 fits.
    Port::setWorldPixelLimit(99);
    EXPECT_EQ(Port::newWorld(10, 10), nullptr);
    World ok(Port::newWorld(9, 11));
    // Setting the limit to 0 lifts it, as the 1000 x 1000 world shows. It is reset before any
    // check can stop the test, so later tests never inherit the limit.
    Port::setWorldPixelLimit(0);
    EXPECT_TRUE(ok);
    World big(Port::newWorld(1000, 1000));
    EXPECT_TRUE(big);
}

TEST(Raster, NewWorldIsWhiteWithDefaultState) {
    World p = makeWorld(40, 30);
    EXPECT_TRUE(inked(*p).empty());
    // Depth 0, makeWorld's default, yields a 32-bit world.
    EXPECT_EQ(p->depth(), 32);
    EXPECT_EQ(p->clip(), (Rect{0, 0, 40, 30}));
    EXPECT_EQ(p->foreColor(), kBlack);
    EXPECT_EQ(p->backColor(), kWhite);
    EXPECT_EQ(p->penState(), PenState{});
    EXPECT_EQ(p->textMode(), kTextTransparent);
    World m = makeWorld(4, 4, 1);
    EXPECT_EQ(m->depth(), 1);
}

TEST(Raster, DepthOneWorldStoresBlackOrWhite) {
    World m = makeWorld(4, 1, 1);
    // A depth-1 world keeps a colour as black when r + g + b is at most 382, and as white from
    // 383. {100,100,100} sums to 300 and turns black, {200,200,200} sums to 600 and turns white.
    m->setPixel(0, 0, Rgb{100, 100, 100});
    m->setPixel(1, 0, Rgb{200, 200, 200});
    m->setPixel(2, 0, Rgb{127, 128, 127});   // sum 382: dark
    m->setPixel(3, 0, Rgb{128, 128, 127});   // sum 383: light
    EXPECT_EQ(m->getPixel(0, 0), kBlack);
    EXPECT_EQ(m->getPixel(1, 0), kWhite);
    EXPECT_EQ(m->getPixel(2, 0), kBlack);
    EXPECT_EQ(m->getPixel(3, 0), kWhite);
}

TEST(Raster, LocksNestAndCanBeRefused) {
    World p = makeWorld(2, 2);
    // Locks are counted: two locks need two unlocks before isLocked turns false.
    EXPECT_TRUE(p->lockPixels());
    EXPECT_TRUE(p->lockPixels());
    p->unlockPixels();
    EXPECT_TRUE(p->isLocked());
    p->unlockPixels();
    EXPECT_FALSE(p->isLocked());
    // Once refusal is set, lockPixels returns false and takes no lock.
    p->setLockRefused(true);
    EXPECT_FALSE(p->lockPixels());
    EXPECT_FALSE(p->isLocked());
}

TEST(Raster, ResizeKeepsTheTopLeftPixels) {
    World p = makeWorld(4, 4);
    p->setPixel(1, 1, kRed);
    p->setPixel(3, 3, kBlue);
    // Pixels keep their coordinates. (3,3) lies outside the new 2-row surface and is dropped, and
    // new columns start white.
    ASSERT_TRUE(p->resize(6, 2));
    EXPECT_EQ(p->getPixel(1, 1), kRed);
    EXPECT_EQ(p->getPixel(5, 1), kWhite);
    // The clip is reset to the new bounds.
    EXPECT_EQ(p->clip(), (Rect{0, 0, 6, 2}));
    // A failed resize leaves the world as it was.
    EXPECT_FALSE(p->resize(0, 2));
    EXPECT_EQ(p->width(), 6);
}

TEST(Raster, DirtyAreaCollectsWhatWasPainted) {
    World p = makeWorld(20, 20);
    // Discards what creation may have marked, so only the drawing below counts.
    p->takeDirty();
    p->fillRect(Rect{2, 3, 5, 6});
    p->setPixel(10, 10, kRed);
    // The dirty area is the bounding box of everything painted: {2,3,5,6} joined with the pixel
    // (10,10) gives {2,3,11,11}.
    EXPECT_EQ(p->takeDirty(), (Rect{2, 3, 11, 11}));
    // Taking the area also clears it.
    EXPECT_TRUE(p->takeDirty().isEmpty());
    p->fillRect(Rect{-5, -5, 1, 1});
    // The area is cut to the surface before it is recorded.
    EXPECT_EQ(p->takeDirty(), (Rect{0, 0, 1, 1}));
}

// ------------------------------------------------------------------ copies

namespace {

// A source whose pixel (x, y) is (10x, 10y, 7).
World gradient(int w, int h) {
    // Channels are 10·x and 10·y, so widths and heights up to 26 stay within uint8_t (10 · 25 =
    // 250).
    World p = makeWorld(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->setPixel(x, y, Rgb{uint8_t(10 * x), uint8_t(10 * y), 7});
    return p;
}

} // namespace

TEST(Raster, PlainCopyMovesTheAreaAndIgnoresClipAndColours) {
    World src = gradient(20, 20);
    World dst = makeWorld(30, 30);
    dst->setClip(Rect{0, 0, 1, 1});
    dst->setForeColor(kRed);
    dst->setBackColor(kBlue);
    // Source {0,5,20,15} and destination {10,10,30,20} are both 20 x 10. Destination (x,y) takes
    // source (x − 10, y − 5), whatever the 1 x 1 clip and the fore and back colours say.
    Port::copyBits(*src, *dst, Rect{0, 5, 20, 15}, Rect{10, 10, 30, 20}, kCopyPlain);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            Rgb expect = (x >= 10 && y >= 10 && y < 20) ? Rgb{uint8_t(10 * (x - 10)), uint8_t(10 * (y - 5)), 7} : kWhite;
            ASSERT_EQ(dst->getPixel(x, y), expect) << x << "," << y;
        }
}

TEST(Raster, CopyIsCutToBothSurfaces) {
    World src = gradient(5, 5);
    World dst = makeWorld(5, 5);
    // Only source 3..4 exists, and it would land at −2..−1, so nothing reaches the destination.
    Port::copyBits(*src, *dst, Rect{3, 3, 8, 8}, Rect{-2, -2, 3, 3}, kCopyPlain);
    // Only source (3..4, 3..4) exists, landing at (-2..-1) which is off dst.
    EXPECT_TRUE(inked(*dst).empty());
    // Source −1..1 maps to destination 0..2. Source (−1,−1) does not exist, so destination (0,0)
    // stays white, and (1,1) gets source (0,0) = {0,0,7}.
    Port::copyBits(*src, *dst, Rect{-1, -1, 2, 2}, Rect{0, 0, 3, 3}, kCopyPlain);
    EXPECT_EQ(dst->getPixel(1, 1), (Rgb{0, 0, 7}));
    EXPECT_EQ(dst->getPixel(2, 2), (Rgb{10, 10, 7}));
    EXPECT_EQ(dst->getPixel(0, 0), kWhite);
}

TEST(Raster, CopyWithinOnePortReadsTheOldPixels) {
    World p = gradient(6, 1);
    // An overlapping copy one pixel to the right. Copying left to right in place would smear
    // source (0,0) over the whole row; the check expects red 10·(x−1) at each x.
    Port::copyBits(*p, *p, Rect{0, 0, 5, 1}, Rect{1, 0, 6, 1}, kCopyPlain);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(p->getPixel(x, 0).red, 10 * (x - 1));
}

TEST(Raster, TransparentCopyLeavesTheDestinationsBackgroundColour) {
    World src = makeWorld(3, 1);
    src->setPixel(0, 0, kWhite);
    src->setPixel(1, 0, kRed);
    src->setPixel(2, 0, Rgb{254, 255, 255});
    World dst = makeWorld(3, 1);
    dst->setForeColor(kGreen);
    dst->fillRect(dst->bounds());
    dst->setBackColor(kWhite);
    // The key is an exact match: white source pixels leave the destination green, and
    // {254,255,255} is copied.
    Port::copyBits(*src, *dst, src->bounds(), dst->bounds(), kCopyTransparent);
    EXPECT_EQ(dst->getPixel(0, 0), kGreen);
    EXPECT_EQ(dst->getPixel(1, 0), kRed);
    EXPECT_EQ(dst->getPixel(2, 0), (Rgb{254, 255, 255}));
    // The key is the destination's background colour, whatever it is.
    dst->setBackColor(kRed);
    dst->fillRect(dst->bounds());   // all red
    dst->setForeColor(kBlue);
    dst->setFillPattern(Pattern::fromHex("FFFFFFFFFFFFFFFF"));
    dst->fillRect(dst->bounds());   // all blue
    // With red as the key, the white source pixel is now copied and the red one is skipped,
    // leaving blue.
    Port::copyBits(*src, *dst, src->bounds(), dst->bounds(), kCopyTransparent);
    EXPECT_EQ(dst->getPixel(0, 0), kWhite);
    EXPECT_EQ(dst->getPixel(1, 0), kBlue);
}

TEST(Raster, BlendWeighsSourceAndDestination) {
    struct Case {
        uint8_t weight;
        uint8_t expected;
    } const cases[] = {{255, 200}, {0, 100}, {128, 149}, {1, 99}};
    for (Case const& c : cases) {
        World src = makeWorld(1, 1);
        src->setPixel(0, 0, Rgb{200, 0, 255});
        World dst = makeWorld(1, 1);
        dst->setPixel(0, 0, Rgb{100, 255, 0});
        // The weight is the source's share out of 255.
        Port::copyBits(*src, *dst, src->bounds(), dst->bounds(), kCopyBlend, c.weight);
        Rgb got = dst->getPixel(0, 0);
        // Red is truncated term by term: for w = 128, 200·128/255 = 100 and 100·127/255 = 49,
        // giving 149. For w = 1, 0 + 99 gives 99.
        EXPECT_EQ(got.red, c.expected) << int(c.weight);
        // Each term truncated: 0·w/255 + 255·(255−w)/255 and 255·w/255 + 0.
        EXPECT_EQ(got.green, 255 - c.weight);
        EXPECT_EQ(got.blue, c.weight);
    }
}

TEST(Raster, CopyMaskCopiesWhereTheMaskIsBlack) {
    World src = gradient(4, 4);
    World mask = makeWorld(4, 4, 1);
    // A checkerboard: mask pixels with an even x + y are black.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if ((x + y) % 2 == 0)
                mask->setPixel(x, y, kBlack);
    World dst = makeWorld(6, 6);
    // Source and mask are read at the same offsets, and the results land 2 pixels down and right
    // in dst.
    Port::copyMask(*src, *mask, *dst, src->bounds(), mask->bounds(), Rect{2, 2, 6, 6});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Rgb expect = (x + y) % 2 == 0 ? Rgb{uint8_t(10 * x), uint8_t(10 * y), 7} : kWhite;
            EXPECT_EQ(dst->getPixel(x + 2, y + 2), expect) << x << "," << y;
        }
    // Nothing lands outside the destination rectangle.
    EXPECT_EQ(dst->getPixel(1, 1), kWhite);
}

TEST(Raster, CopyIntoADepthOneWorldQuantises) {
    World src = makeWorld(2, 1);
    src->setPixel(0, 0, Rgb{20, 20, 20});
    World mask = makeWorld(2, 1, 1);
    // The copy goes through the depth-1 threshold: {20,20,20} sums to 60 and becomes black.
    Port::copyBits(*src, *mask, src->bounds(), mask->bounds(), kCopyPlain);
    EXPECT_EQ(mask->getPixel(0, 0), kBlack);
    EXPECT_EQ(mask->getPixel(1, 0), kWhite);
}
