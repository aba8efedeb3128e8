/*
 * Checks the plotting symbols in two layers: the outline computed for a code and a size, and the
 * pixels drawn from it. The outline tests compare shape, fill flag, points and radii. The drawing
 * tests work through the global state g: the fixture puts the colours, symbol size and centre
 * there, fresh() builds a white 40 x 40 map surface, drawSymbol paints on it, and at() and box()
 * read the pixels back. fresh() must therefore run before a symbol is drawn or a pixel is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "graphics/symbols.h"
#include "graphics/virtual_dc.h"
#include "platform/gdi/gdi.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

using symbols::Shape;
using Points = std::vector<std::array<int32_t, 2>>;

constexpr float kDegrad2 = 3.1415927f / 180.0f;

// The number of valid points is in `rays` for a ray symbol and in `npt` otherwise: code 2 has npt
// 10 but only 6 ray ends. Circles and crescents have npt 0 and give an empty list.
Points pointsOf(const symbols::Outline& o) {
    const int n = o.shape == Shape::Rays ? o.rays : o.npt;
    return Points(o.pts.begin(), o.pts.begin() + n);
}

TEST(SymbolOutlines, TheSixteenSymbolsAtSizeThree) {
    // Offsets from the symbol's centre, y growing downwards, so the apex at y = -4 points up. The
    // order of the points is compared too.
    const Points up = {{-4, 3}, {4, 3}, {0, -4}}, down = {{-4, -3}, {4, -3}, {0, 4}};
    const Points square = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}, diamond = {{-4, 0}, {0, -4}, {4, 0}, {0, 4}};
    // The ray ends fit a length of 3 * 1.414 = 4.24: at 60 degrees that is (2.12, 3.67), rounded
    // to (2, 4). A length already rounded to 4 would give 3.46, hence 3.
    const Points six = {{-4, 0}, {-2, -4}, {2, -4}, {4, 0}, {2, 4}, {-2, 4}};
    const Points five = {{-3, 2}, {-3, -2}, {1, -4}, {4, 0}, {1, 4}};
    struct Case {
        int16_t code;
        Shape shape;
        int16_t fill, npt;
        Points pts;
    };
    const std::vector<Case> cases = {
        {1, Shape::Circle, 0, 0, {}},        {2, Shape::Rays, 1, 10, six},
        {3, Shape::Polygon, 0, 3, up},       {4, Shape::Polygon, 0, 4, square},
        {5, Shape::Polygon, 1, 4, diamond},  {6, Shape::Rays, 1, 10, five},
        {7, Shape::Polygon, 0, 3, down},     {8, Shape::Polygon, 1, 4, square},
        {9, Shape::Polygon, 0, 4, square},   {10, Shape::Circle, 1, 0, {}},
        {11, Shape::Polygon, 0, 4, diamond}, {12, Shape::Polygon, 1, 3, up},
        {13, Shape::Polygon, 1, 3, down},    {14, Shape::Polygon, 0, 4, square},
        {15, Shape::Crescent, 1, 0, {}},     {16, Shape::Crescent, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const symbols::Outline o = symbols::symbolOutline(c.code, 3.0f, 3.0f, kDegrad2);
        EXPECT_EQ(o.shape, c.shape);
        EXPECT_EQ(o.fill, c.fill);
        EXPECT_EQ(o.npt, c.npt);
        EXPECT_EQ(pointsOf(o), c.pts);
    }
    const symbols::Outline circle = symbols::symbolOutline(1, 3.0f, 3.0f, kDegrad2);
    EXPECT_EQ(circle.radius, 4);
    // A crescent is a disc of radius 4 with a smaller disc of radius 3 cut out of it, shifted 5 to
    // the left for code 15 and 5 to the right for code 16.
    const symbols::Outline left = symbols::symbolOutline(15, 3.0f, 3.0f, kDegrad2);
    EXPECT_EQ(left.radius, 4);
    EXPECT_EQ(left.inner, 3);
    EXPECT_EQ(left.innerDx, -5);
    EXPECT_EQ(symbols::symbolOutline(16, 3.0f, 3.0f, kDegrad2).innerDx, 5);
}

TEST(SymbolOutlines, SizesRoundHalfToEvenAndRaysFollowTheGraphSize) {
    symbols::Sizes s;
    ASSERT_TRUE(symbols::symbolSizes(2.5f, s));
    EXPECT_EQ(s.n, 2);
    ASSERT_TRUE(symbols::symbolSizes(3.5f, s));
    EXPECT_EQ(s.n, 4);
    // Taken from the rounded n: 4 * 1.414 = 5.656 gives 6, while 3.5 * 1.414 = 4.95 would give 5.
    EXPECT_EQ(s.d, 6); // 5.656
    EXPECT_EQ(s.r, 5); // 5.264
    EXPECT_EQ(s.t, 3); // 10 / 3
    // Rays take symbsize (3) whatever the size argument; the square takes the argument.
    EXPECT_EQ(pointsOf(symbols::symbolOutline(2, 10.0f, 3.0f, kDegrad2))[1],
              (std::array<int32_t, 2>{-2, -4}));
    EXPECT_EQ(pointsOf(symbols::symbolOutline(4, 10.0f, 3.0f, kDegrad2))[0],
              (std::array<int32_t, 2>{-10, -10}));
}

TEST(SymbolOutlines, UnknownCodesAndUnusableSizesGiveNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Valid codes run from 1 to 16, so 0 and 17 are the nearest on either side.
    for (int16_t code : {0, 17, -3})
        EXPECT_EQ(symbols::symbolOutline(code, 3, 3, kDegrad2).shape, Shape::None);
    // Not a number, and values beyond a 16-bit integer on both sides. The square is tried with a
    // bad size argument and the rays with a bad symbsize, since each shape reads a different one.
    for (float size : {nan, 40000.0f, -1e9f}) {
        EXPECT_EQ(symbols::symbolOutline(4, size, 3, kDegrad2).shape, Shape::None) << size;
        EXPECT_EQ(symbols::symbolOutline(2, 3, size, kDegrad2).shape, Shape::None) << size;
    }
}

// A COLORREF holds red in its lowest byte, so 0x0000FF is red and 0xFF0000 blue.
constexpr gdi::COLORREF kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

class SymbolDrawing : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // Entry 1 is the colour an all-zero index array is shown in, which makes the surface of
        // fresh() white.
        g.colorTable(1) = static_cast<int32_t>(kWhite);
        g.ncol = 256;
        g.penWidth = 1;
        g.symbsize = 3;
        g.degrad2 = kDegrad2;
        g.drawR = 255;
        g.symPos(1) = 20;
        g.symPos(2) = 20;
    }
    void TearDown() override {
        // g outlives the test, so the surface it shares has to be let go here.
        g.vdcGraph.reset();
        WindowsTest::TearDown();
    }
    void fresh() {
        g.vdcGraph = std::make_shared<dataVirtualDC>();
        g.vdcGraph->CreateMyDC(40, 40);
        Array1<int16_t> idx(1, 1600);
        g.vdcGraph->DrawDataToVirtualDC(idx, 40, 40);
    }
    gdi::COLORREF at(int x, int y) const { return gdi::GetPixel(g.vdcGraph->hdcmap(), x, y); }
    // Box of the pixels that are not white: left, top, right, bottom.
    std::array<int, 4> box() const {
        // The start values lie outside the surface, so a blank one returns {99, 99, -1, -1}; a
        // right edge of -1 means that nothing was drawn.
        std::array<int, 4> b = {99, 99, -1, -1};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (at(x, y) != kWhite)
                    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        return b;
    }
};

TEST_F(SymbolDrawing, BoxesAndFillAtSizeThree) {
    struct Case {
        int16_t code;
        std::array<int, 4> box;
        bool filled; // the centre in the drawing colour
    };
    // Polygons reach their right and bottom points: the square spans 20 - 3 = 17 to 20 + 3 = 23.
    // For code 6 the end (-3, 2) falls on x = 17 and is left out, so its box starts at 18.
    const std::vector<Case> cases = {
        {1, {16, 16, 23, 23}, false},
        {10, {16, 16, 23, 23}, true}, // ellipse box 16..24, right and bottom out
        {4, {17, 17, 23, 23}, false},
        {8, {17, 17, 23, 23}, true},
        {9, {17, 17, 23, 23}, false},
        {14, {17, 17, 23, 23}, false},
        {5, {16, 16, 24, 24}, true},
        {11, {16, 16, 24, 24}, false},
        {3, {16, 16, 24, 23}, false},
        {12, {16, 16, 24, 23}, true},
        {7, {16, 17, 24, 24}, false},
        {13, {16, 17, 24, 24}, true},
        // Rays from the centre, their end pixels left out.
        {2, {17, 17, 23, 23}, true},
        {6, {18, 17, 23, 23}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fresh();
        EXPECT_EQ(drawSymbol(c.code, 3.0f), 0);
        EXPECT_EQ(box(), c.box);
        EXPECT_EQ(at(20, 20) == kRed, c.filled);
    }
}

TEST_F(SymbolDrawing, OpenSymbolsHideWhatIsBeneath) {
    fresh();
    // On a blue ground a white centre can only come from the symbol's own fill, not from the
    // paper.
    g.vdcGraph->FillArea(0, 0, 40, 40, static_cast<int32_t>(kBlue));
    drawSymbol(4, 3.0f);
    EXPECT_EQ(at(20, 20), kWhite);
    EXPECT_EQ(at(17, 20), kRed);
    EXPECT_EQ(at(10, 10), kBlue);
    // Drawing also leaves the fill flag and the outline in g, with points counted from 1: the
    // third corner of the square is (3, 3).
    EXPECT_EQ(g.ifill, 0);
    EXPECT_EQ(g.symNpt, 4);
    EXPECT_EQ(g.symPts(3, 1), 3);
    EXPECT_EQ(g.symPts(3, 2), 3);
}

TEST_F(SymbolDrawing, CrescentsOpenSidewaysAndKeepTheCurveColour) {
    g.drawG = 10;
    g.drawB = 20;
    const gdi::COLORREF curve = gdi::RGB(255, 10, 20);
    fresh();
    drawSymbol(15, 3.0f);
    EXPECT_EQ(at(17, 20), kWhite); // cut by the white disc 12..17
    EXPECT_EQ(at(22, 20), curve);
    fresh();
    drawSymbol(16, 3.0f);
    EXPECT_EQ(at(22, 20), kWhite); // cut by the white disc 22..27
    EXPECT_EQ(at(17, 20), curve);
    // Cutting with white must not leave white behind as the drawing colour, which the curve still
    // needs.
    EXPECT_EQ(g.drawR, 255);
    EXPECT_EQ(g.drawG, 10);
    EXPECT_EQ(g.drawB, 20);
}

TEST_F(SymbolDrawing, UnknownCodesDrawNothingAndLeaveTheState) {
    fresh();
    // A value that is neither 0 nor 1, so that a write by drawSymbol would show.
    g.ifill = 7;
    for (int16_t code : {0, 17, -1}) EXPECT_EQ(drawSymbol(code, 3.0f), 0);
    EXPECT_EQ(drawSymbol(4, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(box()[2], -1);
    EXPECT_EQ(g.ifill, 7);
}

} // namespace
