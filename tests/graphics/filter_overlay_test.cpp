#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/utilities.h"
#include "graphics/axes.h"
#include "graphics/curve_colours.h"
#include "graphics/filter_overlay.h"
#include "graphics/map_layout.h"
#include "graphics/map_renderer.h"
#include "graphics/virtual_dc.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

using namespace filter_overlay;

namespace filter_overlay {
// A rectangle's corners in a failed comparison.
void PrintTo(const PixRect& p, std::ostream* os) {
    *os << "{" << p.x1 << ", " << p.y1 << ", " << p.x2 << ", " << p.y2 << "}";
}
} // namespace filter_overlay

namespace {

Coords coords(std::initializer_list<int32_t> values) {
    Coords c{};
    std::copy(values.begin(), values.end(), c.begin());
    return c;
}

TEST(FilterOverlayPrepare, RectangleCountsAndTheTransposedSecondRectangle) {
    const struct {
        Coords ixm;
        int16_t nelem;
    } cases[] = {
        {coords({10, 20, 30, 40, 50, 60, 1, 9, 70, 80, 1, 9}), 3},
        {coords({10, 20, 30, 40}), 1},
        {coords({}), 1},                         // every rectangle empty: the first counts
        {coords({0, 0, 0, 0, 50, 60, 1, 9}), 2}, // an empty first rectangle is no stop
        {coords({10, 20, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 9, 1, 9}), 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rectangleCount(c.ixm), c.nelem);
        EXPECT_EQ(prepare(6, c.ixm, 128, 128, 64, 64).nelem, c.nelem);
    }

    // "2_rectangles": an empty second row is the first rectangle transposed; a given one stays.
    Prepared p = prepare(5, coords({10, 20, 30, 40}), 128, 128, 64, 64);
    EXPECT_EQ(p.nelem, 2);
    EXPECT_EQ(std::vector<int32_t>(p.JXM.begin(), p.JXM.begin() + 8),
              (std::vector<int32_t>{10, 20, 30, 40, 30, 40, 10, 20}));
    p = prepare(5, coords({10, 20, 30, 40, 1, 5, 6, 7}), 128, 128, 64, 64);
    EXPECT_EQ(std::vector<int32_t>(p.JXM.begin() + 4, p.JXM.begin() + 8), (std::vector<int32_t>{1, 5, 6, 7}));

    EXPECT_EQ(prepare(1, coords({10, 20, 30, 40}), 128, 128, 64, 64).nelem, 1);
    EXPECT_EQ(prepare(7, coords({10, 20, 30, 40}), 128, 128, 64, 64).nelem, 0);
    EXPECT_EQ(prepare(8, coords({}), 128, 128, 64, 64).nelem, 0);
}

TEST(FilterOverlayPrepare, SectorRecordAndCellWindow) {
    const struct {
        const char* name;
        Coords ixm;
        double xc, yc;
        int16_t nelem;
        std::vector<int32_t> sector; // sectorTab 0..5
        std::vector<int32_t> window; // JXM 0..3
    } cases[] = {
        // Through 0 degrees: the window reaches the outer circle on the right.
        {"350-10", coords({350, 10, 20, 20}), 64.5, 64, 4, {350, 10, 20, 0, 20, 0}, {64, 84, 61, 68}},
        {"300-60", coords({300, 60, 20, 20}), 64, 64, 4, {300, 60, 20, 0, 20, 0}, {64, 84, 47, 82}},
        // A full ring with an inner radius: the whole outer circle.
        {"ring", coords({0, 360, 20, 20, 5, 5}), 64, 64, 6, {0, 360, 20, 5, 20, 5}, {44, 85, 44, 84}},
        // One radius given: both axes; an ellipse keeps its two.
        {"one radius", coords({10, 80, 30}), 64, 64, 3, {10, 80, 30, 0, 30, 0}, {64, 95, 64, 95}},
        {"ellipse", coords({95, 175, 30, 10, 6, 2}), 64, 64, 6, {95, 175, 10, 2, 30, 6}, {34, 64, 64, 75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int16_t type : {3, 4}) {
            const Prepared p = prepare(type, c.ixm, 128, 128, c.xc, c.yc);
            EXPECT_FALSE(p.badSector);
            EXPECT_EQ(p.nelem, c.nelem);
            EXPECT_EQ(std::vector<int32_t>(p.sectorTab.begin(), p.sectorTab.begin() + 6), c.sector);
            EXPECT_EQ(std::vector<int32_t>(p.JXM.begin(), p.JXM.begin() + 4), c.window);
            EXPECT_EQ(std::vector<int32_t>(p.JXM.begin() + 4, p.JXM.begin() + 8), std::vector<int32_t>(4, 0));
        }
    }
    // No outer radius along x: nothing to draw.
    EXPECT_TRUE(prepare(3, coords({0, 90}), 128, 128, 64, 64).badSector);
    EXPECT_TRUE(prepare(4, coords({10, 80, 0, 20}), 128, 128, 64, 64).badSector);
    EXPECT_TRUE(prepare(3, coords({}), 128, 128, 64, 64).badSector);
}

// A centre far off the detector, or not a number, as a typed, fitted or read centre may be: the window stays
// on the map and nothing is worked out outside the integers (the sanitizer build stops on an overflow).
TEST(FilterOverlayPrepare, CellWindowStaysOnTheMapWhateverTheCentre) {
    const double nan = std::nan("");
    const double far[] = {1e30, -1e30, 3e38, -3e38, nan};
    struct Sector {
        const char* name;
        Coords ixm;
    };
    const Sector sectors[] = {
        {"0-360", coords({0, 360, 60, 60, 5, 5})},
        {"350-10", coords({350, 10, 60, 60})},
        {"90-270", coords({90, 270, 60, 60, 5, 5})},
    };
    const int32_t nx = 128, ny = 100;
    for (const Sector& sector : sectors) {
        for (double x : far) {
            for (double y : {x, 50.0}) {
                for (const auto& [xc, yc] : {std::pair{x, y}, std::pair{y, x}}) {
                    SCOPED_TRACE(std::string(sector.name) + " centre " + std::to_string(xc) + ", " +
                                 std::to_string(yc));
                    for (int16_t type : {3, 4}) {
                        const Prepared p = prepare(type, sector.ixm, nx, ny, xc, yc);
                        ASSERT_FALSE(p.badSector);
                        EXPECT_EQ(sectorWindow(p.sectorTab, nx, ny, xc, yc),
                                  (std::array<int32_t, 4>{p.JXM[0], p.JXM[1], p.JXM[2], p.JXM[3]}));
                        for (int k : {0, 1}) {
                            EXPECT_GE(p.JXM[k], 0);
                            EXPECT_LE(p.JXM[k], nx);
                            EXPECT_GE(p.JXM[2 + k], 0);
                            EXPECT_LE(p.JXM[2 + k], ny);
                        }
                    }
                }
            }
        }
    }
    // A centre just off the detector keeps the part of the window that lies on it.
    const Prepared left = prepare(3, coords({0, 360, 60, 60}), nx, ny, -20, 50);
    EXPECT_EQ(std::vector<int32_t>(left.JXM.begin(), left.JXM.begin() + 4),
              (std::vector<int32_t>{0, 41, 0, 100}));
}

TEST(FilterOverlayGeometry, RectanglePixelsWithTheirMirrors) {
    // One 128 x 128 file, 2 pixels per cell, no scales: the image bottom at 256.
    const RectFrame f{0, 256, 2, 2, 64.5, 64, 256, 256};
    const CellRect r{10, 20, 30, 40};
    const struct {
        int mx, my;
        PixRect want;
    } cases[] = {
        {1, 1, {18, 199, 40, 176}},
        {-1, 1, {240, 199, 218, 176}}, // Y axis: 2 x 64.5 - 9 = 120 and 2 x 64.5 - 20 = 109 cells
        {1, -1, {18, 59, 40, 80}},     // X axis
        {-1, -1, {240, 59, 218, 80}},  // centre
    };
    for (const auto& c : cases) EXPECT_EQ(mirroredRectangle(f, r, c.mx, c.my), c.want) << c.mx << c.my;

    // Further rectangles: not mirrored, pulled inside where they lie on the image border.
    EXPECT_EQ(borderRectangle(f, {30, 40, 10, 20}, 1, 1, false), (PixRect{58, 238, 80, 216}));
    EXPECT_EQ(borderRectangle(f, {1, 128, 1, 128}, 1, 1, false), (PixRect{1, 255, 255, 1}));
    EXPECT_EQ(borderRectangle(f, {10, 20, 30, 40}, -1, 1, true), (PixRect{240, 198, 218, 176}));
}

// Mirrored about a centre far off the detector a rectangle reaches the ends of the integers on the side
// the mirror puts it, and no further: about a centre far left and below, far left (x at the lowest end)
// and far down (pixel rows count downwards, y at the highest end). A sum outside the integers would come
// back on the other side. Not a number rounds to 0: the rectangle collapses onto the origin.
TEST(FilterOverlayGeometry, RectanglePixelsOfAFarCentreStayInTheIntegers) {
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    // Origin (0, 256), 2 pixels per cell, an image of 256 x 256 pixels: a row of -2^31 + 256 is 256 -
    // kMax.
    const struct {
        double centre;
        PixRect mirrored, border;
    } cases[] = {
        {1e30, {kMax, 256 - kMax + 1, kMax - 1, 256 - kMax}, {kMax, 256 - kMax, kMax, 256 - kMax}},
        {3e38, {kMax, 256 - kMax + 1, kMax - 1, 256 - kMax}, {kMax, 256 - kMax, kMax, 256 - kMax}},
        {-1e30, {kMin + 1, kMax, kMin, kMax - 1}, {kMin, kMax, kMin, kMax}},
        {-3e38, {kMin + 1, kMax, kMin, kMax - 1}, {kMin, kMax, kMin, kMax}},
        {std::nan(""), {0, 256, 0, 256}, {1, 255, 0, 256}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre);
        const RectFrame f{0, 256, 2, 2, c.centre, c.centre, 256, 256};
        EXPECT_EQ(mirroredRectangle(f, {10, 20, 30, 40}, -1, -1), c.mirrored);
        EXPECT_EQ(borderRectangle(f, {10, 20, 30, 40}, -1, -1, true), c.border);
    }
}

TEST(FilterOverlayGeometry, SectorOutlines) {
    const SectorFrame f{0, 258, 2, 2, 64, 64, 1, 1};
    const Point C{128, 130};
    auto P = [&](double r, double t) { return sectorPoint(f, r, r, t); };
    EXPECT_EQ(P(20, 0), (Point{168, 130}));
    EXPECT_EQ(P(20, 90), (Point{128, 90}));

    // Full ring with an inner radius: no first radial edge; one radial line at 0 degrees from the outer
    // to the inner circle, then the two dashed lines through the centre.
    std::vector<Stroke> s = sectorStrokes(f, {20, 20, 5, 5}, 0, 360, true);
    ASSERT_EQ(s.size(), 361u + 1 + 2 + 361);
    EXPECT_EQ(s[0].a, P(20, 0));
    EXPECT_EQ(s[0].b, P(20, 0));
    EXPECT_EQ(s[180].b, P(20, 180));
    EXPECT_EQ(s[361].a, P(20, 360));
    EXPECT_EQ(s[361].b, P(5, 360));
    EXPECT_TRUE(s[361].clipped);
    for (int i : {362, 363}) {
        EXPECT_FALSE(s[i].clipped);
        EXPECT_TRUE(s[i].dashed);
    }
    EXPECT_EQ(s[362].b, C);
    EXPECT_EQ(s[363].a, C);
    EXPECT_EQ(s.back().b, P(5, 360));

    // 350 to 370 degrees without an inner radius: the radial edges start at the centre and the inner arc
    // collapses onto it.
    s = sectorStrokes(f, {20, 20, 0, 0}, 350, 370, false);
    ASSERT_EQ(s.size(), 1u + 21 + 1 + 2 + 21);
    EXPECT_EQ(s[0].a, C);
    EXPECT_EQ(s[0].b, P(20, 350));
    EXPECT_EQ(s[11].b, P(20, 360));
    EXPECT_EQ(s[22].b, C);
    for (size_t i = 25; i < s.size(); ++i) {
        EXPECT_EQ(s[i].a, C);
        EXPECT_EQ(s[i].b, C);
    }

    // Mirrored about the vertical line through the centre.
    SectorFrame m = f;
    m.mx = -1;
    EXPECT_EQ(sectorPoint(m, 20, 20, 0), (Point{88, 130}));
}

// The overlay on a blank map surface of one 128 x 128 file at 2 pixels per cell.
class FilterOverlayDrawing : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        g.colorTable.fill(gdi::RGB(255, 255, 255));
        g.ncol = 256;
        blank();
        // Colour row k: red 10 k, green 255 - 10 k, blue k.
        for (int k = 1; k <= 16; ++k) {
            g.curveColors(k) = static_cast<int16_t>(10 * k);
            g.curveColors(16 + k) = static_cast<int16_t>(255 - 10 * k);
            g.curveColors(32 + k) = static_cast<int16_t>(k);
        }
        g.penWidth = 1;
        g.Nbc = 4;
        g.nx = g.ny = 128;
        g.ndlu = 1;
        g.imult = 1;
        g.jfich = 1;
        g.dc = 2;
        g.panelW = g.panelH = 256;
        g.idcalxScalesMap = 0;
        g.tr(1, 1) = 0;
        g.tr(2, 1) = 2;
        g.tr(4, 1) = 0;
        g.tr(6, 1) = 2;
        g.Centre(g.Nbc + 1) = 64.5f;
        g.Centre(g.Nbc + 21) = 64;
        repeats(2);
        g.ixyrgt = 1;
        forms::clearMessages();
    }
    void TearDown() override {
        g.vdcMap.reset();
        WindowsTest::TearDown();
    }
    // A new white map surface.
    static void blank() {
        g.vdcMap = std::make_shared<dataVirtualDC>();
        g.vdcMap->CreateMyDC(300, 300);
        Array1<int16_t> white(1, 300 * 300, 1);
        g.vdcMap->DrawDataToVirtualDC(white, 300, 300);
    }
    static gdi::COLORREF row(int k) { return gdi::RGB(10 * k, 255 - 10 * k, k); }
    static gdi::COLORREF pixel(int x, int y) { return gdi::GetPixel(g.vdcMap->hdcmap(), x, y); }
    // Whether the colour is within one pixel of (x, y).
    static bool near(int x, int y, gdi::COLORREF c) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (pixel(x + dx, y + dy) == c) return true;
        return false;
    }
    // Twice the number of repeated sectors.
    static void repeats(float twice) { g.repeatTab(24) = twice; }
    static void coordinates(std::initializer_list<int32_t> values) {
        long i = 0;
        for (int32_t v : values) g.IXM(i++) = v;
    }
};

TEST_F(FilterOverlayDrawing, RectangleAndItsMirrorAreDrawnInTheCurveColour) {
    g.imask = 1;
    coordinates({10, 20, 30, 40});
    g.isymfil = 2;
    ASSERT_EQ(MKQRGM(), 0);
    // One curve: curve 1 takes colour row 4.
    const gdi::COLORREF c = row(4);
    for (auto [x, y] :
         {std::pair{30, 199}, {40, 190}, {30, 176}, {18, 190}, {229, 199}, {218, 190}, {240, 190}})
        EXPECT_EQ(pixel(x, y), c) << x << "," << y;
    for (auto [x, y] : {std::pair{30, 190}, {229, 190}, {128, 199}, {17, 190}})
        EXPECT_EQ(pixel(x, y), gdi::RGB(255, 255, 255)) << x << "," << y;

    EXPECT_EQ(g.nelem, 1);
    EXPECT_EQ(g.ixyrgt, 0);
    EXPECT_EQ(g.idashed, 0);
    EXPECT_EQ(g.TRJ(2), 2.0f);
    EXPECT_EQ(g.clipXmin, 0);
    EXPECT_EQ(g.clipXmax, 256);
    EXPECT_EQ(g.clipYmax, 256);
    EXPECT_TRUE(forms::shownMessages().empty());
}

// Ink where each outline lies and none where a wrong turn, a wrong mirror or a missing piece would put
// it: a sector across 0 degrees, a full ring, and the mirrors about the X axis and through the centre.
TEST_F(FilterOverlayDrawing, OutlinesLieWhereTheirGeometryPutsThem) {
    // A point of a sector outline, r cells from the centre (64.5, 64) at t degrees; the sectors' origin
    // is one cell below the image bottom.
    auto at = [](double r, double t) {
        const double a = t * 3.14159265358979 / 180;
        return std::pair{static_cast<int>(std::lround(2 * (r * std::cos(a) + 64.5))),
                         static_cast<int>(std::lround(258 - 2 * (r * std::sin(a) + 64)))};
    };
    using Points = std::vector<std::pair<int, int>>;
    const struct {
        const char* name;
        int16_t imask, isymfil;
        std::vector<int32_t> ixm;
        Points ink, blank;
    } cases[] = {
        // 350 to 10 degrees: the arc runs through 0 degrees, not the other way round.
        {"across 0 degrees",
         3,
         0,
         {350, 10, 20, 20, 5, 5},
         {at(20, 0), at(20, 6), at(20, 354), at(12.5, 350), at(12.5, 10), at(5, 0)},
         {at(20, 20), at(20, 340), at(20, 180), at(12.5, 0), at(5, 180)}},
        // The full ring: both circles, and the one radial line at 0 degrees.
        {"full ring",
         4,
         0,
         {0, 360, 20, 20, 5, 5},
         {at(20, 45), at(20, 135), at(20, 225), at(20, 315), at(5, 90), at(5, 270), at(12.5, 0)},
         {at(12.5, 90), at(12.5, 180), at(12.5, 270), at(30, 0)}},
        // Mirrored about the X axis: 30 to 60 and 300 to 330 degrees.
        {"sector, X axis",
         3,
         1,
         {30, 60, 20, 20, 5, 5},
         {at(20, 45), at(20, 315), at(12.5, 30), at(12.5, 60), at(12.5, 300), at(12.5, 330)},
         {at(20, 135), at(20, 225), at(12.5, 0)}},
        // Through the centre: 30 to 60 and 210 to 240 degrees.
        {"sector, centre",
         3,
         3,
         {30, 60, 20, 20, 5, 5},
         {at(20, 45), at(20, 225), at(12.5, 210), at(12.5, 240)},
         {at(20, 135), at(20, 315), at(12.5, 150)}},
        {"across 0 degrees, centre",
         3,
         3,
         {350, 10, 20, 20, 5, 5},
         {at(20, 0), at(20, 180), at(20, 174), at(20, 186)},
         {at(20, 90), at(20, 270)}},
        // Rectangle 10..20 x 30..40: its rows mirrored about row 64, then its columns about 64.5 too.
        {"rectangle, X axis",
         1,
         1,
         {10, 20, 30, 40},
         {{30, 199}, {30, 176}, {18, 190}, {30, 59}, {30, 80}, {40, 70}},
         {{229, 199}, {229, 59}, {30, 190}}},
        {"rectangle, centre",
         1,
         3,
         {10, 20, 30, 40},
         {{30, 199}, {40, 190}, {229, 59}, {229, 80}, {218, 70}, {240, 70}},
         {{30, 59}, {229, 199}, {229, 70}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blank();
        g.imask = c.imask;
        g.isymfil = c.isymfil;
        for (long i = 0; i < 24; ++i) g.IXM(i) = 0;
        for (size_t i = 0; i < c.ixm.size(); ++i) g.IXM(static_cast<long>(i)) = c.ixm[i];
        ASSERT_EQ(MKQRGM(), 0);
        for (auto [x, y] : c.ink) EXPECT_TRUE(near(x, y, row(4))) << "ink at " << x << "," << y;
        for (auto [x, y] : c.blank)
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    EXPECT_EQ(pixel(x + dx, y + dy), gdi::RGB(255, 255, 255)) << "blank at " << x << "," << y;
    }
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(FilterOverlayDrawing, RepeatedSectorsTakeOneCurveColourEach) {
    // Three sectors by radius at 0-60, 120-180 and 240-300 degrees, radii 5 to 20 cells.
    g.imask = 3;
    coordinates({0, 60, 20, 20, 5, 5});
    repeats(6);
    const float limits[] = {0, 60, 120, 180, 240, 300};
    for (long i = 0; i < 6; ++i) g.repeatTab(i) = limits[i];
    ASSERT_EQ(MKQRGM(), 0);
    EXPECT_EQ(g.nelem, 6);
    // The first radial edge of each, half way between the circles: curves 1, 2, 3 in rows 4, 2, 3.
    const int rows[] = {4, 2, 3};
    for (int k = 0; k < 3; ++k) {
        const double t = limits[2 * k] * 3.14159265358979 / 180;
        const int x = static_cast<int>(std::lround(2 * (12.5 * std::cos(t) + 64.5)));
        const int y = static_cast<int>(std::lround(258 - 2 * (12.5 * std::sin(t) + 64)));
        EXPECT_TRUE(near(x, y, row(rows[k]))) << k;
    }
    // File 2 of two: curves 4 to 6, which take their own rows.
    blank();
    g.ndlu = 2;
    g.jfich = 2;
    for (long r = 1; r <= 10; ++r) g.tr(r, 2) = g.tr(r, 1);
    g.Centre(g.Nbc + 2) = 64.5f;
    g.Centre(g.Nbc + 22) = 64;
    ASSERT_EQ(MKQRGM(), 0);
    for (int k = 0; k < 3; ++k) {
        const double t = limits[2 * k] * 3.14159265358979 / 180;
        const int x = static_cast<int>(std::lround(2 * (12.5 * std::cos(t) + 64.5)));
        const int y = static_cast<int>(std::lround(258 - 2 * (12.5 * std::sin(t) + 64)));
        EXPECT_TRUE(near(x, y, row(4 + k))) << k;
    }
}

TEST_F(FilterOverlayDrawing, MultipleRectanglesAndSpikes) {
    g.imask = 6;
    coordinates({10, 20, 10, 20, 30, 40, 30, 40, 50, 60, 50, 60});
    ASSERT_EQ(MKQRGM(), 0);
    EXPECT_EQ(g.nelem, 3);
    // Rectangle e + 1 on its lower edge, in the colour of curve e + 1 (rows 4, 2, 3).
    EXPECT_EQ(pixel(30, 256 - 18), row(4));
    EXPECT_EQ(pixel(70, 256 - 58), row(2));
    EXPECT_EQ(pixel(110, 256 - 98), row(3));

    // Two rectangles, the second row empty: the transposed first one is drawn and kept for the collector.
    blank();
    g.imask = 5;
    coordinates({10, 20, 30, 40, 0, 0, 0, 0});
    ASSERT_EQ(MKQRGM(), 0);
    EXPECT_EQ(g.nelem, 2);
    EXPECT_EQ(g.JXM(4), 30);
    EXPECT_EQ(g.JXM(5), 40);
    EXPECT_EQ(g.JXM(6), 10);
    EXPECT_EQ(g.JXM(7), 20);
    EXPECT_EQ(pixel(70, 256 - 18), row(2)); // lower edge of the second, in the colour of curve 2

    // Spikes: nothing drawn, but the clip rectangle, TRJ, JXM and ixyrgt are set.
    blank();
    g.imask = 8;
    g.tr(1, 1) = 7;
    coordinates({1, 2, 3});
    ASSERT_EQ(MKQRGM(), 0);
    EXPECT_EQ(g.nelem, 0);
    EXPECT_EQ(g.clipXmin, 7);
    EXPECT_EQ(g.clipXmax, 263);
    EXPECT_EQ(g.JXM(2), 3);
    EXPECT_EQ(g.ixyrgt, 0);
    for (int x = 0; x < 300; x += 3)
        for (int y = 0; y < 300; y += 3) ASSERT_EQ(pixel(x, y), gdi::RGB(255, 255, 255));
}

TEST_F(FilterOverlayDrawing, SectorWithoutOuterRadiusIsRefused) {
    const char* message = "There is a problem with the filter/mask coordinates: check the coordinates table";
    g.imask = 4;
    coordinates({10, 80});
    EXPECT_EQ(MKQRGM(), 1);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], message);
    EXPECT_EQ(g.ixyrgt, 1);

    // A repeated sector by angle whose radii round to 0.
    forms::clearMessages();
    coordinates({10, 80, 20, 20});
    repeats(4);
    g.repeatTab(0) = 20;
    g.repeatTab(1) = 5;
    g.repeatTab(2) = 0.4f;
    g.repeatTab(3) = 0;
    EXPECT_EQ(MKQRGM(), 1);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(g.sectorTab(4), 0);
}

// The overlay inside the map drawing of the workspace window.
class FilterOverlayMap : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        write("datv/MapIntensityType.txt", "I\r\n");
        write("datv/MapPalName.txt", "TK_13.pal\r\n");
        w = &forms::form<Form3>();
        forms::clearMessages();
        g.nx = g.ny = 128;
        g.inxny = 128 * 128;
        g.ndlu = 1;
        g.Imin = 0;
        g.Imax = 10;
        for (int i = 1; i <= 128; ++i)
            for (int j = 1; j <= 128; ++j) g.SampleInt(pixelIndex(i, j, 1, 128, 128)) = 5;
        g.Centre(g.Nbc + 1) = 64.5f;
        g.Centre(g.Nbc + 21) = 64;
        g.repeatTab(24) = 2;
        g.curveColors(4) = 250;
        g.curveColors(20) = 0;
        g.curveColors(36) = 250;
        MAPPOSI();
    }
    Form3* w = nullptr;
};

TEST_F(FilterOverlayMap, OutlineOnTheMapOrTheDrawingStops) {
    g.imask = 1;
    for (long i = 0; i < 4; ++i) g.IXM(i) = std::vector<int32_t>{10, 20, 30, 40}[i];
    g.ixyrgt = 1;
    ASSERT_EQ(DRAWMAP(), 0);
    EXPECT_EQ(g.ixyrgt, 0);
    // The rectangle's top edge on the picture, in the colour of curve 1.
    const int y = g.iyPanel1(1) + axes::roundInt(g.panelH) - axes::roundInt(g.tr(6, 1) * 40);
    const int x = g.ixPanel1(1) + g.idcalxScalesMap + axes::roundInt(g.tr(2, 1) * 15);
    EXPECT_EQ(w->pct.image().pixel(x, y) & 0xFFFFFF, qRgb(250, 0, 250) & 0xFFFFFF);

    g.imask = 3;
    for (long i = 0; i < 6; ++i) g.IXM(i) = 0;
    g.IXM(1) = 90;
    g.ixyrgt = 1;
    EXPECT_EQ(DRAWMAP(), 1);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "There is a problem with the filter/mask coordinates: check the coordinates table");
    EXPECT_EQ(g.ixyrgt, 1);
}

} // namespace
