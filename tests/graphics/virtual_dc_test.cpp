/*
 * Checks the drawing surfaces of dataVirtualDC pixel by pixel, along with the GDI objects they
 * hold. An instance has a main surface, made by CreateMyDC or from a picture box, and map, graph
 * and real-space surfaces built from arrays of palette indexes. The tests set colours, pen width,
 * dash and fill flags in the global state g, call a drawing method and read the pixels back
 * through the surface's context. What one call leaves selected can change the next, so the order
 * of calls within a test matters. Object counts taken before and after show that replaced and
 * destroyed objects are released.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "graphics/virtual_dc.h"
#include "platform/forms/controls.h"
#include "platform/forms/screen.h"
#include "platform/gdi/gdi.h"
#include "state/program_state.h"
#include "support/program_dir.h"

using gdi::COLORREF;
using gdi::RGB;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kGrey = RGB(128, 128, 128);
constexpr COLORREF kDraw = RGB(200, 30, 90); // the drawing colour of the line tests

// Compares the five object counts. It lives in this unnamed namespace, where the templates behind
// EXPECT_EQ would not find it, so the tests write EXPECT_TRUE(a == b).
bool operator==(const gdi::LiveObjects& a, const gdi::LiveObjects& b) {
    return a.dcs == b.dcs && a.bitmaps == b.bitmaps && a.pens == b.pens && a.brushes == b.brushes &&
           a.fonts == b.fonts;
}

class VirtualDC : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApp();
        // The drawing methods read and write g, so each test starts from a new state instead of
        // what the previous one left.
        g = ProgramState{};
        // Distinct entries, red never equal to blue (but entry 1, white): a swapped channel shows.
        g.ncol = 256;
        g.colorTable(1) = kWhite;
        // Entry 2 is RGB(1, 60, 254) and entry 256 is RGB(255, 60, 0). Red and blue would be equal
        // only at k = 128.5, which no entry has.
        for (int k = 2; k <= 256; ++k) g.colorTable(k) = RGB(k - 1, 60, 256 - k);
        g.penWidth = 1;
        // The same colour as kDraw; the two must be changed together.
        g.drawR = 200, g.drawG = 30, g.drawB = 90;
    }
    static COLORREF palette(int k) { return static_cast<COLORREF>(g.colorTable(k)); }

    // A w x h index array, every element `index`.
    static Array1<int16_t> indexes(int w, int h, int16_t index) { return Array1<int16_t>(1, w * h, index); }
    // The map surface w x h in palette entry 2.
    static void mapOf(dataVirtualDC& v, int w, int h) {
        // A named array is needed because the surface builders take it by reference and may
        // rewrite its elements.
        auto data = indexes(w, h, 2);
        v.DrawDataToVirtualDC(data, w, h);
    }
    static void fill(gdi::HDC dc, const gdi::RECT& rect, COLORREF color) {
        const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
        gdi::FillRect(dc, rect, brush);
        // The brush is passed to FillRect and not selected into the context, so it can be deleted
        // at once and leaves the object counts as they were.
        gdi::DeleteObject(brush);
    }
    static COLORREF px(gdi::HDC dc, int x, int y) { return gdi::GetPixel(dc, x, y); }
    // One character per pixel: 'X' in `ink`, '.' in `paper`, '?' otherwise.
    static std::string row(gdi::HDC dc, int y, int x0, int x1, COLORREF ink, COLORREF paper) {
        // The range is half open, x0 up to but not including x1, so the string has x1 - x0
        // characters to compare with an expected pattern.
        std::string s;
        for (int x = x0; x < x1; ++x) {
            const COLORREF c = px(dc, x, y);
            s += c == ink ? 'X' : c == paper ? '.' : '?';
        }
        return s;
    }
    static std::string column(gdi::HDC dc, int x, int y0, int y1, COLORREF ink, COLORREF paper) {
        std::string s;
        for (int y = y0; y < y1; ++y) {
            const COLORREF c = px(dc, x, y);
            s += c == ink ? 'X' : c == paper ? '.' : '?';
        }
        return s;
    }
    // imageOf gives the surface's live image; the copy keeps its pixels while drawing goes on.
    static QImage snapshot(gdi::HDC dc) { return gdi::imageOf(dc)->copy(); }
};

TEST_F(VirtualDC, ANewInstanceHoldsOnlyItsPen) {
    const auto before = gdi::liveObjects();
    {
        dataVirtualDC v;
        EXPECT_EQ(v.BackMode(), 1);
        EXPECT_EQ(v.PenWidth(), 1);
        EXPECT_EQ(v.PenStyle(), 0);
        EXPECT_EQ(v.PenColor(), 0);
        EXPECT_EQ(v.BrushStyle(), 1);
        EXPECT_EQ(v.BrushColor(), 0);
        EXPECT_EQ(v.BrushHatch(), 0);
        EXPECT_EQ(v.BkColor(), 0);
        EXPECT_EQ(v.BackColor(), 0);
        EXPECT_EQ(v.Width(), 0);
        EXPECT_EQ(v.height(), 0);
        EXPECT_EQ(v.hdc(), 0u);
        EXPECT_EQ(v.hdcmap(), 0u);
        EXPECT_EQ(v.hdcgraph(), 0u);
        EXPECT_EQ(v.hdcgraphRS(), 0u);
        EXPECT_EQ(v.Font(), nullptr);
        auto now = gdi::liveObjects();
        EXPECT_EQ(now.pens, before.pens + 1);
        // The extra pen has been checked, so its count is set back and one comparison covers the
        // other four kinds.
        now.pens = before.pens;
        EXPECT_TRUE(now == before);
    }
    EXPECT_TRUE(gdi::liveObjects() == before);
}

TEST_F(VirtualDC, CreateMyDCMakesATransparentSurfaceAndReplacesTheOldOne) {
    dataVirtualDC v;
    // Taken after the instance is made, so that its own pen is already counted.
    const auto before = gdi::liveObjects();
    v.CreateMyDC(200, 200);
    EXPECT_EQ(v.Width(), 200);
    EXPECT_EQ(v.height(), 200);
    ASSERT_NE(v.hdc(), 0u);
    EXPECT_EQ(gdi::GetBkMode(v.hdc()), gdi::TRANSPARENT);
    EXPECT_EQ(gdi::imageOf(v.hdc())->size(), QSize(200, 200));

    v.CreateMyDC(50, 40);
    EXPECT_EQ(v.Width(), 50);
    EXPECT_EQ(gdi::imageOf(v.hdc())->size(), QSize(50, 40));
    const auto after = gdi::liveObjects();
    // One context and one bitmap after two calls: the second call freed those of the first.
    EXPECT_EQ(after.dcs, before.dcs + 1);
    EXPECT_EQ(after.bitmaps, before.bitmaps + 1);
}

TEST_F(VirtualDC, TheMainSurfaceUsesTheContextsObjectsUntilASettingIsAssigned) {
    dataVirtualDC v;
    v.PenColor(255); // made, but there is no surface to take it
    v.CreateMyDC(40, 40);
    fill(v.hdc(), {0, 0, 40, 40}, kGrey);
    // Drawn with the context's own black pen and white brush although red was assigned above. The
    // right and bottom edges are left out, so (29, 29) is border and (30, 30) still grey.
    v.DrawRectangle(10, 10, 30, 30);
    v.DrawLine(0, 35, 40, 35);
    EXPECT_EQ(px(v.hdc(), 10, 10), kBlack);
    EXPECT_EQ(px(v.hdc(), 29, 29), kBlack);
    EXPECT_EQ(px(v.hdc(), 20, 20), kWhite);
    EXPECT_EQ(px(v.hdc(), 30, 30), kGrey);
    EXPECT_EQ(px(v.hdc(), 5, 35), kBlack);

    // A new instance already reports style 1, yet assigning the same value has an effect: it makes
    // the brush and selects it. The border stays black because the pen is not selected along with
    // it.
    v.BrushStyle(1); // hollow
    fill(v.hdc(), {0, 0, 40, 40}, kGrey);
    v.DrawRectangle(10, 10, 30, 30);
    EXPECT_EQ(px(v.hdc(), 10, 10), kBlack);
    EXPECT_EQ(px(v.hdc(), 20, 20), kGrey);

    // The same value as at the start, but now there is a surface to select the new pen into.
    v.PenColor(255);
    v.DrawLine(0, 5, 40, 5);
    EXPECT_EQ(px(v.hdc(), 5, 5), RGB(255, 0, 0));
}

TEST_F(VirtualDC, InvertAreaTakesWidthAndHeightAndTwiceRestores) {
    dataVirtualDC v;
    v.CreateMyDC(100, 60);
    // The largest parts are 99 * 2 = 198 and 59 * 4 = 236, so they fit in a byte and each pixel
    // has its own colour.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) v.SetPixel(x, y, static_cast<int32_t>(RGB(x * 2, y * 4, 7)));
    const QImage original = snapshot(v.hdc());

    // The last two arguments are a size: columns 10 to 69 and rows 10 to 39 are inverted. Read as
    // edges they would stop at 59 and 29.
    v.InvertArea(10, 10, 60, 30);
    int wrong = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const COLORREF was = RGB(x * 2, y * 4, 7);
            const bool inside = x >= 10 && x < 70 && y >= 10 && y < 40;
            // Only the 24 colour bits flip, which is why a second inversion gives the original
            // back.
            wrong += px(v.hdc(), x, y) != (inside ? was ^ 0xFFFFFFu : was);
        }
    EXPECT_EQ(wrong, 0);
    v.InvertArea(10, 10, 60, 30);
    EXPECT_EQ(snapshot(v.hdc()), original);
}

TEST_F(VirtualDC, GradientRunsFromTheFirstColourToTheSecond) {
    for (int tType : {1, 2}) {
        SCOPED_TRACE(tType);
        dataVirtualDC v;
        v.CreateMyDC(100, 100);
        // 255 is red and 16711680, or 0xFF0000, is blue. Type 1 runs from left to right, type 2
        // from top to bottom.
        v.DrawGradient(255, 16711680, 0, 0, 100, 100, tType);
        const bool across = tType == 1;
        const COLORREF first = px(v.hdc(), 0, 0);
        const COLORREF last = across ? px(v.hdc(), 99, 0) : px(v.hdc(), 0, 99);
        // The far corner along the edge where the gradient starts: it has the first colour only if
        // the gradient runs in the expected direction.
        const COLORREF sameLine = across ? px(v.hdc(), 0, 99) : px(v.hdc(), 99, 0);
        EXPECT_EQ(first, RGB(255, 0, 0));
        EXPECT_EQ(sameLine, first);
        EXPECT_LE(last & 0xFF, 8u);           // red almost gone
        EXPECT_GE((last >> 16) & 0xFF, 247u); // blue almost full
    }
}

TEST_F(VirtualDC, IndexSurfacesTakeTheirColumnsFromTheArray) {
    using Build = void (dataVirtualDC::*)(Array1<int16_t>&, int16_t, int16_t);
    using Read = gdi::HDC (dataVirtualDC::*)() const;
    // Each builder is paired with the getter of the surface it fills, so the same checks run on
    // all three.
    const std::vector<std::pair<Build, Read>> builders = {
        {&dataVirtualDC::DrawDataToVirtualDC, &dataVirtualDC::hdcmap},
        {&dataVirtualDC::DrawGraphToVirtualDC, &dataVirtualDC::hdcgraph},
        {&dataVirtualDC::DrawGraphRSToVirtualDC, &dataVirtualDC::hdcgraphRS}};
    for (const auto& [build, read] : builders) {
        dataVirtualDC v;
        // Two elements more than the 2 x 3 surface needs. Zeros within the surface are rewritten
        // to 1, so these staying 0 shows that the builder stops at six.
        Array1<int16_t> data(1, 8);
        for (int e = 1; e <= 6; ++e) data(e) = static_cast<int16_t>(e);
        (v.*build)(data, 2, 3);
        const gdi::HDC dc = (v.*read)();
        ASSERT_NE(dc, 0u);
        EXPECT_EQ(gdi::imageOf(dc)->size(), QSize(2, 3));
        // The array is read column by column: pixel (x, y) is element x * 3 + y + 1, so (1, 0) is
        // element 4.
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 3; ++y) EXPECT_EQ(px(dc, x, y), palette(x * 3 + y + 1)) << x << "," << y;
        EXPECT_EQ(data(7), 0); // beyond the surface: not touched
        EXPECT_EQ(data(8), 0);
    }
}

TEST_F(VirtualDC, AnAllZeroArrayGivesWhiteAndIsRewrittenToOnes) {
    dataVirtualDC v;
    Array1<int16_t> rs(1, 360000); // the real-space buffer: only its first 40,000 elements are used
    v.DrawGraphRSToVirtualDC(rs, 200, 200);
    const QImage image = snapshot(v.hdcgraphRS());
    int notWhite = 0, notOne = 0, changedBeyond = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) notWhite += image.pixel(x, y) != qRgb(255, 255, 255);
    // The rewriting happens in the caller's own array: each zero used becomes 1, the white entry.
    for (int e = 1; e <= 40000; ++e) notOne += rs(e) != 1;
    for (int e = 40001; e <= 360000; ++e) changedBeyond += rs(e) != 0;
    EXPECT_EQ(notWhite, 0);
    EXPECT_EQ(notOne, 0);
    EXPECT_EQ(changedBeyond, 0);
}

TEST_F(VirtualDC, BadIndexesAndShortArraysAreRefused) {
    g.ncol = 3; // entries beyond are black
    dataVirtualDC v;
    Array1<int16_t> data(1, 4); // a 2 x 3 surface needs 6
    data(1) = 3, data(2) = 4, data(3) = -1, data(4) = 300;
    ASSERT_NO_THROW(v.DrawDataToVirtualDC(data, 2, 3));
    // Element 1 holds 3, equal to ncol and still valid. Element 2 holds 4, which is black although
    // the table has a colour there.
    EXPECT_EQ(px(v.hdcmap(), 0, 0), palette(3));
    EXPECT_EQ(px(v.hdcmap(), 0, 1), kBlack);
    // Elements out of range are drawn without being corrected in the array; only zeros are
    // rewritten.
    EXPECT_EQ(data(3), -1);
    EXPECT_EQ(data(4), 300);

    Array1<int16_t> zeroBased(0, 5); // elements 0..5: element 6 of (1, 2) is missing
    zeroBased(1) = 5;
    ASSERT_NO_THROW(v.DrawDataToVirtualDC(zeroBased, 2, 3));
    EXPECT_EQ(px(v.hdcmap(), 0, 0), kBlack); // index 5 beyond ncol
    // Pixels map to elements from 1 whatever the lower bound, so element 0 is not used and keeps
    // its zero, while element 5, for pixel (1, 1), becomes 1.
    EXPECT_EQ(zeroBased(0), 0);
    EXPECT_EQ(zeroBased(5), 1);
}

TEST_F(VirtualDC, RebuildingSurfacesKeepsOneContextAndOneBitmapEach) {
    dataVirtualDC v;
    const auto before = gdi::liveObjects();
    // The second pass replaces all three surfaces, so the counts must stay at three contexts and
    // three bitmaps, not six.
    for (int pass = 0; pass < 2; ++pass) {
        mapOf(v, 10, 10);
        auto data = indexes(10, 10, 3);
        v.DrawGraphToVirtualDC(data, 10, 10);
        v.DrawGraphRSToVirtualDC(data, 10, 10);
    }
    const auto after = gdi::liveObjects();
    EXPECT_EQ(after.dcs, before.dcs + 3);
    EXPECT_EQ(after.bitmaps, before.bitmaps + 3);
}

TEST_F(VirtualDC, PaintingCopiesOnlyWhatTheSurfaceHolds) {
    dataVirtualDC v;
    v.CreateMyDC(500, 400);
    Array1<int16_t> data(1, 10 * 256);
    // The indexes run from 2 to 256, clear of zero and of white. As 256 is one more than the
    // period of 255, each column is the previous one shifted by a pixel, so a wrong offset shows.
    for (int e = 1; e <= 10 * 256; ++e) data(e) = static_cast<int16_t>(e % 255 + 2);
    v.DrawDataToVirtualDC(data, 10, 256);

    QImage target(520, 420, QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));
    const gdi::HDC dest = gdi::CreateImageDC(&target);
    // The main surface is 500 x 400 but the map only 10 x 256, so columns 5 to 14 and rows 7 to
    // 262 change and the rest of the target keeps its colour.
    v.PaintMapToDC(dest, 5, 7);
    int wrong = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 520; ++x) {
            const bool copied = x >= 5 && x < 15 && y >= 7 && y < 263;
            const COLORREF expected =
                copied ? palette(((x - 5) * 256 + (y - 7) + 1) % 255 + 2) : RGB(1, 2, 3);
            wrong += px(dest, x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);
    gdi::DeleteDC(dest);
}

TEST_F(VirtualDC, FillsOfTheMapSurfaceLeaveOutTheRightAndBottomEdges) {
    struct Case {
        const char* name;
        std::function<void(dataVirtualDC&)> call;
        gdi::RECT filled;
        COLORREF color;
    };
    // Cls and BackColor fill 110 x 55, the size of the main surface, and not the whole 120 x 60
    // map. A colour with the top bit set, such as 0x80000005, names a system colour, here number
    // 5.
    const std::vector<Case> cases = {
        {"FillArea", [](dataVirtualDC& v) { v.FillArea(0, 0, 100, 50, 16777215); }, {0, 0, 100, 50}, kWhite},
        {"system colour",
         [](dataVirtualDC& v) { v.FillArea(10, 20, 30, 40, static_cast<int32_t>(0x80000005u)); },
         {10, 20, 30, 40},
         gdi::GetSysColor(5)},
        {"DrawLine fill",
         [](dataVirtualDC& v) { v.DrawLine(5, 5, 15, 25, true); },
         {5, 5, 15, 25},
         RGB(4, 0, 0)},
        {"Cls", [](dataVirtualDC& v) { v.Cls(); }, {0, 0, 110, 55}, kWhite},
        {"BackColor", [](dataVirtualDC& v) { v.BackColor(0x123456); }, {0, 0, 110, 55}, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dataVirtualDC v;
        v.CreateMyDC(110, 55);
        mapOf(v, 120, 60);
        c.call(v);
        int wrong = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool in =
                    x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
                wrong += px(v.hdcmap(), x, y) != (in ? c.color : palette(2));
            }
        EXPECT_EQ(wrong, 0);
    }
    // With a main surface alone, setting the back colour has to work without a map to fill.
    dataVirtualDC none; // no map surface: nothing to fill
    none.CreateMyDC(20, 20);
    EXPECT_NO_THROW(none.BackColor(0x123456));
}

TEST_F(VirtualDC, DrawLinePCDrawsSolidAndDashedLines) {
    struct Case {
        int16_t idashed, penWidth;
        int32_t from, to;
        bool vertical;
        const char* pixels; // 0 .. 31 along the line
    };
    // The end point is left out: 0 to 30 paints pixels 0 to 29, and 30 to 0 paints 30 to 1. With
    // idashed 1 a length of 30 is cut into ten parts of 3 with every other one drawn, at 0, 6, 12,
    // 18 and 24. A length of 8 gives two parts of 4 and so a single dash.
    const Case cases[] = {
        {0, 1, 0, 30, false, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.."},
        {0, 1, 30, 0, false, ".XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX."},
        {0, 0, 0, 30, false, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.."},
        {1, 1, 0, 30, false, "XXX...XXX...XXX...XXX...XXX....."},
        {1, 1, 0, 30, true, "XXX...XXX...XXX...XXX...XXX....."},
        {1, 1, 0, 8, false, "XXXX............................"},
        {2, 1, 0, 30, false, "XXXXX.....XXXXX.....XXXXX......."}, // k 5: 6 parts of 5, 3 dashes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "idashed " << c.idashed << " width " << c.penWidth << " " << c.from
                                        << "->" << c.to << (c.vertical ? " vertical" : ""));
        dataVirtualDC v;
        mapOf(v, 40, 40);
        g.idashed = c.idashed;
        g.penWidth = c.penWidth;
        if (c.vertical) {
            v.DrawLinePC(10, c.from, 10, c.to, "Map");
            EXPECT_EQ(column(v.hdcmap(), 10, 0, 32, kDraw, palette(2)), c.pixels);
        } else {
            v.DrawLinePC(c.from, 10, c.to, 10, "Map");
            EXPECT_EQ(row(v.hdcmap(), 10, 0, 32, kDraw, palette(2)), c.pixels);
            // One pixel wide, the zero width included.
            EXPECT_EQ(row(v.hdcmap(), 9, 0, 32, kDraw, palette(2)), std::string(32, '.'));
            EXPECT_EQ(row(v.hdcmap(), 11, 0, 32, kDraw, palette(2)), std::string(32, '.'));
        }
        // A zero width is raised to 1 in g itself, not just for the line, so code that runs later
        // sees the new value.
        EXPECT_EQ(g.penWidth, 1);
    }
}

TEST_F(VirtualDC, DrawLinePCKeepsTheDashStyleUntilAShapeIsDrawn) {
    // idashed 20 cuts a 400-pixel line into parts of 40: long enough to show the pen's own dashes.
    const auto firstDash = [](dataVirtualDC& v, int y) {
        // The first part is one unbroken stroke of 40 pixels, so gaps found in it come from the
        // style of the pen and not from the cutting.
        g.idashed = 20;
        v.DrawLinePC(0, y, 400, y, "Map");
        return row(v.hdcmap(), y, 0, 40, kDraw, palette(2));
    };
    dataVirtualDC v;
    mapOf(v, 420, 40);
    EXPECT_EQ(firstDash(v, 5), std::string(40, 'X')); // a fresh instance draws solid

    g.idashed = 1;
    v.DrawLinePC(0, 10, 20, 10, "Map");
    EXPECT_NE(firstDash(v, 15), std::string(40, 'X')); // the dash style carried over

    v.DrawRectangleMap(0, 30, 5, 35, 1, 2, 3);
    EXPECT_EQ(firstDash(v, 20), std::string(40, 'X'));
    // The next part is still a gap: drawing the rectangle resets the pen's style, not the cutting
    // of the line into parts.
    EXPECT_EQ(row(v.hdcmap(), 20, 40, 80, kDraw, palette(2)), std::string(40, '.'));
}

TEST_F(VirtualDC, ShapesOnTheIndexSurfaces) {
    // A triangle around symPos (15, 15) with corners (9, 9), (21, 9) and (15, 21). It covers the
    // centre but not (5, 15), so that pixel keeps the paper colour in the polygon cases.
    g.symPts(1, 1) = -6, g.symPts(1, 2) = -6;
    g.symPts(2, 1) = 6, g.symPts(2, 2) = -6;
    g.symPts(3, 1) = 0, g.symPts(3, 2) = 6;
    g.symPos(1) = 15, g.symPos(2) = 15;
    const COLORREF own = RGB(1, 2, 3);
    struct Case {
        const char* name;
        int16_t ifill;
        std::function<void(dataVirtualDC&)> call;
        gdi::HDC (dataVirtualDC::*surface)() const;
        COLORREF inside, border; // at (15, 15) and (5, 15)
    };
    // The DrawC... methods use the drawing colour of g, the others the colour they are given. With
    // ifill 0 the ellipses that read it are white inside, while DrawCPolygoneMap takes its fill
    // from its second argument and ignores ifill here.
    const std::vector<Case> cases = {
        {"RectangleMap", 0, [](dataVirtualDC& v) { v.DrawRectangleMap(5, 5, 25, 25, 1, 2, 3); },
         &dataVirtualDC::hdcmap, own, own},
        {"EllipseMap", 0, [](dataVirtualDC& v) { v.DrawEllipseMap(5, 5, 25, 25, 1, 2, 3); },
         &dataVirtualDC::hdcmap, own, own},
        {"PolygoneMap", 0, [](dataVirtualDC& v) { v.DrawPolygoneMap(5, 5, 25, 5, 25, 25, 5, 25, 1, 2, 3); },
         &dataVirtualDC::hdcmap, own, own},
        {"CEllipseMap ifill 0", 0, [](dataVirtualDC& v) { v.DrawCEllipseMap(5, 5, 25, 25); },
         &dataVirtualDC::hdcmap, kWhite, kDraw},
        {"CEllipseMap ifill 1", 1, [](dataVirtualDC& v) { v.DrawCEllipseMap(5, 5, 25, 25); },
         &dataVirtualDC::hdcmap, kDraw, kDraw},
        {"CPolygoneMap kfill 1", 0, [](dataVirtualDC& v) { v.DrawCPolygoneMap(3, 1); },
         &dataVirtualDC::hdcmap, kDraw, palette(2)},
        {"CPolygoneMap kfill 0", 0, [](dataVirtualDC& v) { v.DrawCPolygoneMap(3, 0); },
         &dataVirtualDC::hdcmap, kWhite, palette(2)},
        {"EllipseGraphRS ifill 0", 0, [](dataVirtualDC& v) { v.DrawEllipseGraphRS(5, 5, 25, 25, 1, 2, 3); },
         &dataVirtualDC::hdcgraphRS, kWhite, own},
        {"RectangleGraphRS ifill 1", 1,
         [](dataVirtualDC& v) { v.DrawRectangleGraphRS(5, 5, 25, 25, 1, 2, 3); }, &dataVirtualDC::hdcgraphRS,
         own, own},
        {"RectangleGraph", 0, [](dataVirtualDC& v) { v.DrawRectangleGraph(5, 5, 25, 25, 0x010203); },
         &dataVirtualDC::hdcgraph, 0x010203, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dataVirtualDC v;
        auto data = indexes(30, 30, 2);
        // The three surfaces are built for each case with the same paper, so a shape sent to the
        // wrong one leaves the expected surface blank and the check fails.
        v.DrawDataToVirtualDC(data, 30, 30);
        v.DrawGraphToVirtualDC(data, 30, 30);
        v.DrawGraphRSToVirtualDC(data, 30, 30);
        g.ifill = c.ifill;
        c.call(v);
        const gdi::HDC dc = (v.*c.surface)();
        EXPECT_EQ(px(dc, 15, 15), c.inside);
        EXPECT_EQ(px(dc, 5, 15), c.border);
        EXPECT_EQ(px(dc, 26, 26), palette(2));
    }
    dataVirtualDC v;
    mapOf(v, 30, 30);
    EXPECT_NO_THROW(v.DrawCPolygoneMap(40, 1)); // clamped to the 10 outline points
    // A negative count has to be accepted too.
    EXPECT_NO_THROW(v.DrawCPolygoneMap(-3, 1));
}

TEST_F(VirtualDC, ShapesLeaveTheInstancesBrushOrTheSurfacesOwnSelected) {
    g.ifill = 1;
    dataVirtualDC v;
    auto data = indexes(90, 30, 0); // the graph's all-zero array: white
    v.DrawDataToVirtualDC(data, 90, 30);
    v.DrawCEllipseMap(0, 0, 20, 20);
    // With the flag at 0 the ellipse is filled with whatever brush the surface has selected, so a
    // leftover coloured brush from the previous call would show here.
    g.ifill = 0;
    v.DrawCEllipseMap(30, 0, 50, 20); // the temporary brush was taken out: white again
    EXPECT_EQ(px(v.hdcmap(), 10, 10), kDraw);
    EXPECT_EQ(px(v.hdcmap(), 40, 10), kWhite);
    EXPECT_EQ(px(v.hdcmap(), 30, 10), kDraw);

    // Style 0 is solid. Assigning the style and colour does not select the brush into the map
    // surface; a shape does that as its last step, so the change shows from the second shape on.
    v.BrushStyle(0);
    v.BrushColor(0x010203);
    v.DrawCEllipseMap(60, 0, 80, 20); // drawn with the surface's brush, then the instance's is selected
    EXPECT_EQ(px(v.hdcmap(), 70, 10), kWhite);
    v.DrawCEllipseMap(60, 0, 80, 20);
    EXPECT_EQ(px(v.hdcmap(), 70, 10), 0x010203u);
    v.DrawLineMap(0, 28, 20, 28); // the instance's pen (black) is selected too
    EXPECT_EQ(px(v.hdcmap(), 10, 28), kBlack);
}

TEST_F(VirtualDC, ArrowHeadsEndAtTheirWingsAndAreFilled) {
    struct Case {
        gdi::POINT from, to, wing1, wing2, inHead, outside;
    };
    // The tip is the end point itself and the wings lie 3 pixels to each side. They are 6 pixels
    // back on the arrows of length 100 and 4 back on the one of length 36. `outside` is the pixel
    // just behind a wing.
    const Case cases[] = {
        {{10, 20}, {110, 20}, {104, 17}, {104, 23}, {106, 21}, {103, 17}}, // B (107, 20)
        {{110, 20}, {10, 20}, {16, 23}, {16, 17}, {14, 21}, {17, 23}},
        {{60, 2}, {60, 38}, {63, 34}, {57, 34}, {61, 36}, {63, 33}},
    };
    // Both methods must give the same geometry; only the source of the colour differs, g or the
    // last three arguments.
    for (bool coloured : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (coloured ? "Pcol " : "P ") << c.to.x << "," << c.to.y);
            dataVirtualDC v;
            mapOf(v, 130, 40);
            // A solid shaft, since dashes would leave gaps in it.
            g.idashed = 0;
            COLORREF ink = kDraw;
            if (coloured) {
                v.DrawArrowPcol(c.from.x, c.from.y, c.to.x, c.to.y, 4, "Map", 5, 6, 7);
                ink = RGB(5, 6, 7);
            } else {
                v.DrawArrowP(c.from.x, c.from.y, c.to.x, c.to.y, 4, "Map");
            }
            const gdi::HDC dc = v.hdcmap();
            EXPECT_EQ(px(dc, c.wing1.x, c.wing1.y), ink);
            EXPECT_EQ(px(dc, c.wing2.x, c.wing2.y), ink);
            EXPECT_EQ(px(dc, c.to.x, c.to.y), ink);
            EXPECT_EQ(px(dc, c.inHead.x, c.inHead.y), ink);
            EXPECT_EQ(px(dc, c.outside.x, c.outside.y), palette(2));
        }
    }
    dataVirtualDC v; // the wings of the head of (0, 0) -> (100, 0)
    mapOf(v, 110, 10);
    v.DrawArrowP(0, 0, 100, 0, 4, "Map");
    EXPECT_EQ(px(v.hdcmap(), 94, 3), kDraw);
    EXPECT_EQ(px(v.hdcmap(), 94, 4), palette(2));
    v.DrawLineMap(0, 8, 10, 8); // DrawArrowP puts the map's own pen back
    EXPECT_EQ(px(v.hdcmap(), 5, 8), kBlack);
}

TEST_F(VirtualDC, SurfaceNamesAreExactAndCaseSensitive) {
    enum Target { Main, MapS, GraphS, RS };
    struct Case {
        bool colour; // DrawLinePC, else DrawLineP
        const char* styp;
        Target target;
    };
    // A name that is not recognised falls back to the main surface, as do the empty one and those
    // in another case. DrawLineP does not know "GraphRS", so that line goes to the main surface
    // too.
    const Case cases[] = {{true, "Map", MapS},      {true, "Graph", GraphS},  {true, "GraphRS", RS},
                          {true, "map", Main},      {true, "", Main},         {false, "Map", MapS},
                          {false, "Graph", GraphS}, {false, "GraphRS", Main}, {false, "MAP", Main}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.colour ? "DrawLinePC " : "DrawLineP ") << '"' << c.styp << '"');
        dataVirtualDC v;
        v.CreateMyDC(30, 30);
        fill(v.hdc(), {0, 0, 30, 30}, kGrey);
        auto data = indexes(30, 30, 2);
        v.DrawDataToVirtualDC(data, 30, 30);
        v.DrawGraphToVirtualDC(data, 30, 30);
        v.DrawGraphRSToVirtualDC(data, 30, 30);
        if (c.colour)
            v.DrawLinePC(0, 5, 20, 5, c.styp);
        else
            v.DrawLineP(0, 5, 20, 5, c.styp);
        // Listed in the order of Target, so that t serves as the index.
        const gdi::HDC dcs[] = {v.hdc(), v.hdcmap(), v.hdcgraph(), v.hdcgraphRS()};
        for (int t = Main; t <= RS; ++t) {
            const COLORREF paper = t == Main ? kGrey : palette(2);
            // Comparing the two conditions checks both sides at once: the target surface has
            // changed and the other three have not.
            EXPECT_EQ(px(dcs[t], 10, 5) != paper, t == c.target) << "surface " << t;
        }
    }
}

TEST_F(VirtualDC, TextOnTheMapIsDrawnOnlyUnrotated) {
    dataVirtualDC v;
    v.CreateMyDC(100, 40);
    fill(v.hdc(), {0, 0, 100, 40}, kGrey);
    mapOf(v, 100, 40);
    auto graphData = indexes(100, 40, 2);
    v.DrawGraphToVirtualDC(graphData, 100, 40);
    const QImage main = snapshot(v.hdc()), map = snapshot(v.hdcmap()), graph = snapshot(v.hdcgraph());

    // An angle of 15 draws on no surface. The empty log shows that no text call reached the map's
    // context at all, which blank pixels alone would not prove.
    v.DrawTextMap("Wg", 0, 0, 100, 40, 15, nullptr, 0);
    EXPECT_EQ(snapshot(v.hdc()), main);
    EXPECT_EQ(snapshot(v.hdcmap()), map);
    EXPECT_EQ(snapshot(v.hdcgraph()), graph);
    EXPECT_TRUE(gdi::textLog(v.hdcmap()).empty());

    v.DrawTextMap("Wg", 0, 0, 100, 40, 0, nullptr, 0);
    EXPECT_NE(snapshot(v.hdcmap()), map);
    v.DrawTextGraph("Wg", 0, 0, 100, 40, nullptr, 0);
    EXPECT_NE(snapshot(v.hdcgraph()), graph);
    // The text went to the named surfaces only; the main one is as it was at the start.
    EXPECT_EQ(snapshot(v.hdc()), main);
}

TEST_F(VirtualDC, FontsAreMadeFromTheFontObject) {
    FontObject font;
    // Longer than a LOGFONT face name can hold: it has 32 characters including the closing null,
    // so 31 are kept.
    font.Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"; // 40 characters
    font.Size = 8.25;
    font.Bold = false; // not read: the weight is
    font.Weight = 700;
    font.Italic = true;
    font.Charset = 2;
    const auto checkMade = [&](const gdi::LOGFONT& lf, gdi::HDC dc) {
        EXPECT_EQ(std::string(lf.lfFaceName), font.Name.substr(0, 31));
        // The size is cut to whole points before it is converted. At 96 dots per inch 8 * 96 / 72
        // is 10.67, which MulDiv rounds to 11.
        EXPECT_EQ(lf.lfHeight, gdi::MulDiv(8, gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY), 72));
        EXPECT_EQ(lf.lfWeight, 700);
        EXPECT_EQ(lf.lfItalic, 1);
        EXPECT_EQ(lf.lfUnderline, 0);
        EXPECT_EQ(lf.lfCharSet, 2);
        EXPECT_EQ(lf.lfEscapement, 0);
    };
    const auto start = gdi::liveObjects();
    {
        dataVirtualDC v;
        v.CreateMyDC(100, 40);
        mapOf(v, 100, 40);
        const auto before = gdi::liveObjects();
        v.DrawTextMap("Wg", 0, 0, 100, 40, 0, &font, 0);
        ASSERT_FALSE(gdi::textLog(v.hdcmap()).empty());
        checkMade(gdi::textLog(v.hdcmap()).back().font, v.hdcmap());
        EXPECT_EQ(gdi::liveObjects().fonts, before.fonts); // made for the call only

        v.Font(font);
        v.Font(font); // the second replaces the first
        // Without a font argument the text is drawn in the instance's own font, set just above.
        v.DrawText("Wg", 10, 10, 60, 30, nullptr, 0);
        ASSERT_FALSE(gdi::textLog(v.hdc()).empty());
        checkMade(gdi::textLog(v.hdc()).back().font, v.hdc());
        EXPECT_EQ(gdi::liveObjects().fonts, before.fonts + 1);
        ASSERT_NE(v.Font(), nullptr);
        // The instance keeps the font object with its full name; only the GDI font made from it is
        // shortened.
        EXPECT_EQ(v.Font()->Name, font.Name);
    }
    EXPECT_TRUE(gdi::liveObjects() == start);
}

TEST_F(VirtualDC, DrawTextUsesRightAndBottomEdges) {
    dataVirtualDC v;
    v.CreateMyDC(100, 50);
    fill(v.hdc(), {0, 0, 100, 50}, kGrey);
    // The text is far too long for the box, so it would run past column 59 if it were not clipped.
    // Read as a size, 60 and 30 would let it reach column 69 and row 39.
    v.DrawText("WWWWWWWWWWWWWWWWWWWW", 10, 10, 60, 30, nullptr, gdi::DT_LEFT);
    int inside = 0, outside = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            if (px(v.hdc(), x, y) != kGrey) ++(x >= 10 && x < 60 && y >= 10 && y < 30 ? inside : outside);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(VirtualDC, PicturesInAndOut) {
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(10, 0, 0));
    source.setPixel(1, 0, qRgb(0, 20, 0));
    source.setPixel(0, 1, qRgb(0, 0, 30));
    source.setPixel(1, 1, qRgb(40, 50, 60));
    dataVirtualDC v;
    v.CreateMyDC(30, 30);
    fill(v.hdc(), {0, 0, 30, 30}, kGrey);
    // Stretched to 8 x 8: quadrants of 4; the top left 6 x 6 of it lands at (10, 10).
    v.DrawImageToVirtualDC(std::make_shared<const QImage>(source), 10, 10, 8, 8, 6, 6);
    // Columns 10 to 13 show the left source pixel and 14 and 15 the right one, so 13 and 14 lie on
    // either side of the seam. Column 16 is past the 6 pixels copied.
    EXPECT_EQ(px(v.hdc(), 13, 13), RGB(10, 0, 0));
    EXPECT_EQ(px(v.hdc(), 14, 13), RGB(0, 20, 0));
    EXPECT_EQ(px(v.hdc(), 13, 14), RGB(0, 0, 30));
    EXPECT_EQ(px(v.hdc(), 15, 15), RGB(40, 50, 60));
    EXPECT_EQ(px(v.hdc(), 16, 15), kGrey);
    EXPECT_EQ(px(v.hdc(), 15, 16), kGrey);

    const Picture copy = v.GetPicture();
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, snapshot(v.hdc()));
    // The surface is 30 wide, so x = 30 is the first column outside it and gives -1 instead of a
    // colour.
    EXPECT_EQ(v.GetPixel(30, 0), -1);
    EXPECT_EQ(v.GetPixel(15, 15), static_cast<int32_t>(RGB(40, 50, 60)));
}

TEST_F(VirtualDC, CreateFromPictureBoxTakesItsSizeImageAndFont) {
    forms::setScreen({15, 15, 1920 * 15, 1080 * 15});
    {
        forms::Form form("vdcForm");
        form.setScaleMode(forms::ScaleMode::Pixels);
        forms::PictureBox pic(&form, "pic");
        pic.Move(0, 0, 40, 30);
        pic.FontName("Arial");
        pic.FontBold(true);
        pic.BackColor(static_cast<int32_t>(RGB(0, 0, 255)));
        // Cls paints the box's image in the back colour. The marked pixel has to be set after it,
        // or it would be wiped.
        pic.Cls();
        pic.image().setPixel(3, 4, qRgb(1, 2, 3));

        dataVirtualDC v;
        v.CreateFromPictureBox(pic);
        EXPECT_EQ(v.Width(), 40);
        EXPECT_EQ(v.height(), 30);
        EXPECT_EQ(v.BackColor(), static_cast<int32_t>(RGB(0, 0, 255)));
        EXPECT_EQ(v.GetPixel(3, 4), static_cast<int32_t>(RGB(1, 2, 3)));
        EXPECT_EQ(v.GetPixel(20, 20), static_cast<int32_t>(RGB(0, 0, 255)));
        ASSERT_NE(v.Font(), nullptr);
        EXPECT_EQ(v.Font()->Name, "Arial");
        EXPECT_EQ(v.Font()->Weight, 700);
    }
    // The screen settings are shared with other tests, so they are put back once the block above
    // has destroyed the form, the box and the surface.
    forms::resetScreen();
}

TEST_F(VirtualDC, DestroyingReleasesEveryObjectOnce) {
    // Taken before the instance exists, so its pen counts as one object above the start.
    const auto start = gdi::liveObjects();
    FontObject font;
    font.Name = "Arial";
    {
        dataVirtualDC v;
        v.CreateMyDC(60, 60);
        v.Font(font);
        v.BrushColor(0x010203);
        mapOf(v, 60, 60);
        auto data = indexes(60, 60, 3);
        v.DrawGraphToVirtualDC(data, 60, 60);
        v.DrawGraphRSToVirtualDC(data, 60, 60);
        // A shape leaves the instance's pen selected in the map surface: the pen it replaces is
        // freed once the surface lets it go.
        g.ifill = 1;
        v.DrawCEllipseMap(0, 0, 10, 10);
        // The old pen is still selected in the map surface and cannot be freed yet, so two pens
        // are alive. The next shape selects the new pen, which releases the old one.
        v.PenColor(0x00FF00);
        EXPECT_EQ(gdi::liveObjects().pens, start.pens + 2);
        v.DrawCEllipseMap(0, 0, 10, 10);
        EXPECT_EQ(gdi::liveObjects().pens, start.pens + 1);

        v.DrawRectangleGraph(0, 0, 10, 10, 0x0000FF);
        v.DrawEllipseGraphRS(0, 0, 10, 10, 1, 2, 3);
        v.PenColor(255);
        v.PenWidth(2);
        v.BrushColor(0x030201);
        v.DrawArrowPcol(0, 30, 50, 30, 4, "Map", 1, 2, 3);
        v.DrawTextMap("x", 0, 0, 50, 20, 0, &font, 0);
        // Replaces the main surface while other objects are in use; the font is assigned again so
        // that the count below includes a replaced one.
        v.CreateMyDC(50, 50);
        v.Font(font);

        const auto alive = gdi::liveObjects();
        // Four each for the main, map, graph and real-space surfaces, whatever was replaced on the
        // way.
        EXPECT_EQ(alive.dcs, start.dcs + 4);
        EXPECT_EQ(alive.bitmaps, start.bitmaps + 4);
        EXPECT_EQ(alive.fonts, start.fonts + 1);

        // Releases the pen as well, so every count is back at the start. The destructor then runs
        // on an instance that holds nothing and must not release anything twice, which the last
        // comparison checks.
        v.DestroyDC();
        EXPECT_TRUE(gdi::liveObjects() == start);
        EXPECT_EQ(v.hdc(), 0u);
        EXPECT_EQ(v.hdcmap(), 0u);
        EXPECT_EQ(v.hdcgraph(), 0u);
        EXPECT_EQ(v.hdcgraphRS(), 0u);
        EXPECT_EQ(v.Font(), nullptr);
    }
    EXPECT_TRUE(gdi::liveObjects() == start);
}

} // namespace
