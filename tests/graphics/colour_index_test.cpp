#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>

#include "graphics/colour_index.h"
#include "graphics/map_layout.h"
#include "graphics/virtual_dc.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "state/program_state.h"
#include "support/program_dir.h"

using namespace colour_index;

namespace {

ColourScale scaleOf(int32_t imodel, const char* type, float Imin, float Imax, float ImodMin = 0,
                    float ImodMax = 0) {
    return colourScale({imodel, intensityType(type), Imin, Imax, ImodMin, ImodMax, 0, 0, 256, 240});
}

// Values to indexes, by transform and map kind. Levels 1..226 span the scale; 227..240 lie above it.
TEST(ColourIndexCells, ValuesToIndexesForEveryTransformAndKind) {
    const double e = std::exp(1.0);
    struct Case {
        const char* what;
        ColourScale scale;
        std::vector<std::pair<float, int16_t>> values;
    };
    const Case cases[] = {
        {"I, 0..226",
         scaleOf(0, "I", 0, 226),
         {{100, 100},
          {226, 226},   // the maximum
          {230, 230},   // above it, still a level
          {300, 240},   // far above: maxIndex
          {1e12f, 240}, // beyond rounding
          {0, 2},       // the minimum: the bottom colour, never white
          {0.3f, 2},    // just above it
          {-1, 2},      // below it
          {-1e12f, 2},
          {kNoData, 0}, // no data
          {1000000, 240}}},
        {"ln(I), 1..e^5 (scale 0..5)",
         scaleOf(1, "ln(I)", 1, static_cast<float>(std::exp(5.0))),
         {{static_cast<float>(std::exp(2.5) - 0.0001), 113},
          {static_cast<float>(std::exp(5.0)), 226},
          {1, 2},
          {0, 2},
          {-5, 2},
          {kNoData, 0}}},
        {"sqrt(I), 0..10000 (scale 0..100)",
         scaleOf(2, "sqrt(I)", 0, 10000),
         {{2500, 113}, {10000, 226}, {-4, 2}, {kNoData, 0}}},
        {"ln(ln((I)), e..e^e (scale 0..1)",
         scaleOf(0, "ln(ln((I))", static_cast<float>(e), static_cast<float>(std::exp(e))),
         {{static_cast<float>(std::exp(std::exp(0.5))), 113}, {2, 2}, {1, 2}, {0, 2}}},
        {"sqrt(sqrt((I)), 0..16 (scale 0..2)",
         scaleOf(0, "sqrt(sqrt((I))", 0, 16),
         {{1, 113}, {16, 226}, {-1, 2}}},
        {"an unknown type transforms nothing", scaleOf(0, "log", 0, 226), {{100, 100}, {226, 226}}},
        // Maximum = minimum: levels of values above it lie beyond any integer (2000 gives 4.5e9).
        {"I, 5..5", scaleOf(0, "I", 5, 5), {{2000, 240}, {5, 2}, {4, 2}, {1e30f, 240}}},
        {"weighted far off the scale", scaleOf(4, "I", 0, 1), {{3e9f, 240}, {-3e9f, 2}}},
        // Difference map: 0 in the middle (113), +-10 at the ends of the scale.
        {"difference, I, -10..10",
         scaleOf(3, "I", 0, 1, -10, 10),
         {{10, 226},
          {0, 113},
          {-10, 2},
          {-9.9f, 2},
          {-9.7f, 3},
          {-20, 2},
          {20, 240},
          {5, 169},
          {kNoData, 0}}},
        // ln(I) signed, ln(1 + |u|): 2 -> +1.0986, -2 -> -1.0986, 0.5 -> +0.4055 (monotonic through 0);
        // limits ln 11 on both sides.
        {"difference, ln(I), -10..10",
         scaleOf(3, "ln(I)", 0, 1, -10, 10),
         {{2, 165}, {-2, 61}, {0.5f, 132}, {-0.5f, 94}, {0, 113}, {10, 226}, {-10, 2}, {kNoData, 0}}},
        {"difference, sqrt(I), -100..100",
         scaleOf(3, "sqrt(I)", 0, 1, -100, 100),
         {{25, 169}, {-25, 57}, {0, 113}}},
        // Weighted differences are indexes already.
        {"weighted",
         scaleOf(4, "ln(I)", 0, 1),
         {{120, 120}, {250, 240}, {-3, 2}, {2.5f, 2}, {3.5f, 4}, {1, 2}, {kNoData, 0}}},
        {"weighted in the selection", scaleOf(5, "I", 0, 1), {{240, 240}, {241, 240}, {0, 2}}},
    };
    for (const Case& c : cases) {
        for (const auto& [value, index] : c.values)
            EXPECT_EQ(cellIndex(value, c.scale), index) << c.what << ": " << value;
    }
}

TEST(ColourIndexScale, TransformedLimits) {
    // ln(I) with a minimum at or below 0: the scale starts at 0.001 and its top moves up by as much.
    ColourScale s = scaleOf(0, "ln(I)", -5, 100);
    EXPECT_DOUBLE_EQ(s.lo, std::log(0.001));
    EXPECT_NEAR(s.hi, std::log(105.001), 1e-6);
    EXPECT_EQ(s.ncolmap, 226);
    // The difference limits are magnitudes after the transform.
    s = scaleOf(3, "sqrt(I)", 0, 1, -16, 9);
    EXPECT_FLOAT_EQ(s.ImodMinT, 4);
    EXPECT_FLOAT_EQ(s.ImodMaxT, 3);
    // A limit without the sign its transform needs keeps its previous value, and so do both under the
    // double transforms and for the weighted maps.
    for (auto [imodel, type, min, max] : {std::tuple{0, "I", 3.0f, -1.0f},
                                          {0, "ln(ln((I))", -16.0f, 9.0f},
                                          {0, "sqrt(sqrt((I))", -16.0f, 9.0f},
                                          {4, "I", -16.0f, 9.0f}}) {
        const ColourScale k = colourScale({imodel, intensityType(type), 0, 1, min, max, 7, 8, 256, 240});
        EXPECT_EQ(k.ImodMinT, 7) << type;
        EXPECT_EQ(k.ImodMaxT, 8) << type;
    }
    // A maximum outside the transform's domain gives a finite scale.
    for (const char* type : {"sqrt(I)", "ln(ln((I))", "sqrt(sqrt((I))", "ln(I)"}) {
        const ColourScale k = scaleOf(0, type, 5, -3);
        EXPECT_TRUE(std::isfinite(k.hi)) << type;
    }
}

TEST(ColourIndexClamps, FinalClampsByKind) {
    std::vector<int16_t> a = {-1, 0, 1, 2, 240, 255, 256, 300};
    clampIndexes(a, 1);
    EXPECT_EQ(a, (std::vector<int16_t>{0, 0, 1, 2, 240, 255, 1, 1}));
    std::vector<int16_t> b = {-1, 0, 1, 2, 240, 241, 300};
    clampIndexes(b, 3);
    EXPECT_EQ(b, (std::vector<int16_t>{2, 0, 1, 2, 240, 252, 252}));
}

// The workspace layout at scale 1: maximum frame 70..130, minimum box at 560, map panel 630 wide.
TEST(ColourIndexBar, LayoutRowsAndLevels) {
    const BarLayout bar = colourBarLayout(256, 1.0f, 630, 130, 560);
    EXPECT_EQ(bar.ncolbar, 226);
    EXPECT_EQ(bar.xbar, 640);
    EXPECT_EQ(bar.ybar, 140);
    EXPECT_FLOAT_EQ(bar.pixPerLevel, 410.0f / 226);
    EXPECT_EQ(bar.wbar, 10);
    EXPECT_EQ(bar.hbar, 410);
    std::vector<int16_t> idx(static_cast<size_t>(bar.wbar * bar.hbar), -1);
    fillBar(bar, idx);
    EXPECT_EQ(idx.front(), 226);                          // top row
    EXPECT_EQ(idx[static_cast<size_t>(bar.hbar - 1)], 1); // bottom row
    std::vector<bool> seen(227, false);
    for (int16_t row = 1; row <= bar.hbar; ++row) {
        const int16_t level = idx[static_cast<size_t>(row - 1)];
        seen[static_cast<size_t>(level)] = true;
        if (row > 1) {
            EXPECT_LE(level, idx[static_cast<size_t>(row - 2)]); // falling downwards
        }
        for (int column = 1; column < bar.wbar; ++column) // every column the same
            ASSERT_EQ(idx[static_cast<size_t>(column * bar.hbar + row - 1)], level);
    }
    for (int level = 1; level <= 226; ++level) EXPECT_TRUE(seen[static_cast<size_t>(level)]) << level;

    // Larger fonts: more than two pixels per level, the top row stays at the top level.
    const BarLayout big = colourBarLayout(256, 1.25f, 788, 162.5, 700);
    EXPECT_EQ(big.xbar, 788 + 12);
    EXPECT_GT(big.pixPerLevel, 2);
    EXPECT_EQ(barLevel(big, 1), 226);
    EXPECT_EQ(barLevel(big, big.hbar), 1);
}

TEST(ColourIndexBar, LevelUnderTheMouse) {
    const float ppl = 410.0f / 226;
    EXPECT_EQ(levelAt(140 + 410, 140, 410, ppl), 1); // bottom of the bar
    EXPECT_EQ(levelAt(600, 140, 410, ppl), 1);       // below it
    EXPECT_EQ(levelAt(140, 140, 410, ppl), 227);     // its top edge
    EXPECT_EQ(levelAt(-300, 140, 410, ppl), 256);    // far above: 256, not 226
    EXPECT_EQ(levelAt(140 + 205, 140, 410, ppl), 114);
    EXPECT_EQ(levelAt(300, 140, 0, 0), 1); // no bar
}

// Index surface of a detector map: the pixel under every cell centre takes that cell's index.
TEST(ColourIndexMap, EveryCellCentreShowsItsCell) {
    // 512 x 512 cells in the workspace map area: about 1.11 pixels per cell.
    const map_layout::Layout lay = map_layout::panelLayout({1, 0, 630, 570, 512, 512, 0, {}});
    const int32_t nx = 512, ny = 512, size = 570;
    std::vector<float> values(static_cast<size_t>(nx * ny));
    auto code = [](int c, int r) { return static_cast<float>(2 + (c * 7 + r * 3) % 237); };
    for (int c = 1; c <= nx; ++c)
        for (int r = 1; r <= ny; ++r) values[static_cast<size_t>((c - 1) * ny + r - 1)] = code(c, r);
    const map_layout::Placement& p = lay.files[0];
    std::vector<int16_t> idx(static_cast<size_t>(size * size), 1);
    indexMap(values, nx, ny, {p.tr[0], p.tr[1], p.tr[3], p.tr[5]}, scaleOf(4, "I", 0, 1), size, size, idx);
    for (int c = 1; c <= nx; ++c)
        for (int r = 1; r <= ny; ++r) {
            const int x = static_cast<int>(std::floor(p.tr[0] + lay.dc * (c - 0.5f)));
            const int y = static_cast<int>(std::floor(p.tr[3] + lay.dc * (ny - r + 0.5f)));
            ASSERT_EQ(idx[static_cast<size_t>(x * size + y)], code(c, r)) << c << "," << r;
        }
}

TEST(ColourIndexMap, PixelsOffTheImageKeepTheirIndexes) {
    // 4 x 3 cells of 10 pixels, 15 pixels right and 5 down, on a 60 x 50 surface prefilled with 7.
    std::vector<float> values(12, 50);
    values[0] = kNoData; // cell (1, 1): bottom left
    std::vector<int16_t> idx(60 * 50, 7);
    indexMap(values, 4, 3, {15, 10, 5, 10}, scaleOf(0, "I", 0, 100), 60, 50, idx);
    auto at = [&](int x, int y) { return idx[static_cast<size_t>(x * 50 + y)]; };
    EXPECT_EQ(at(14, 20), 7); // left of the image
    EXPECT_EQ(at(15, 5), 113);
    EXPECT_EQ(at(15, 4), 7); // above it
    EXPECT_EQ(at(54, 34), 113);
    EXPECT_EQ(at(55, 20), 7); // right of it
    EXPECT_EQ(at(30, 35), 7); // below it
    EXPECT_EQ(at(15, 34), 0); // cell (1, 1), no data
    EXPECT_EQ(at(25, 34), 113);
    // A surface shorter than the image is indexed down to its last row, not into the next column.
    std::vector<int16_t> low(60 * 20, 7);
    indexMap(values, 4, 3, {15, 10, 5, 10}, scaleOf(0, "I", 0, 100), 60, 20, low);
    EXPECT_EQ(low[static_cast<size_t>(15 * 20 + 19)], 113);
    EXPECT_EQ(low[static_cast<size_t>(16 * 20 + 0)], 7);
    // No pixel size: nothing.
    std::vector<int16_t> none(60 * 50, 7);
    indexMap(values, 4, 3, {15, 0, 5, 10}, scaleOf(0, "I", 0, 100), 60, 50, none);
    EXPECT_EQ(std::count(none.begin(), none.end(), 7), 60 * 50);
}

class ColourIndexRoutine : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.ncol = 256;
        g.maxIndex = 240;
        g.nx = 4;
        g.ny = 3;
        g.inxny = 12;
        g.buffer.redim(1, 12, 50);
        g.Imin = 0;
        g.Imax = 100;
        g.IntType = "I";
        g.mapSize = 60;
        g.mapSurfH = 50;
        g.mapPixIdxN = 60 * 60;
        g.mapPixIdx.redim(1, g.mapPixIdxN, 1);
        g.jfich = 2;
        g.dc = 10;
        for (long r : {1, 2, 4, 6}) g.tr(r, 2) = g.TRJ(r) = r == 1 ? 15.0f : r == 4 ? 5.0f : 10.0f;
    }
    int16_t at(int x, int y) const { return g.mapPixIdx(x * g.mapSurfH + y + 1); }
};

TEST_F(ColourIndexRoutine, IndexesTheCurrentFileAndKeepsTheDifferenceLimits) {
    g.buffer(3) = 1000001; // cell (1, 3): top left
    g.buffer(10) = 100;    // cell (4, 1): bottom right
    g.ImodMin = -4;
    g.ImodMax = 9;
    EXPECT_EQ(mapColourIndex(), 0);
    EXPECT_EQ(g.ncolbar, 226);
    EXPECT_EQ(g.ncolmap, 226);
    EXPECT_EQ(g.ImodMinT, 4);
    EXPECT_EQ(g.ImodMaxT, 9);
    EXPECT_EQ(at(15, 5), 0);    // no data
    EXPECT_EQ(at(16, 15), 113); // cell (1, 2)
    EXPECT_EQ(at(54, 34), 226); // cell (4, 1)
    EXPECT_EQ(at(5, 5), 1);     // off the image: DRAWMAP's fill
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(ColourIndexRoutine, ZeroPixelSizeFallsBackToTheCellSize) {
    g.TRJ(6) = 0;
    mapColourIndex();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "The pixel size is 0 in the transformation matrix");
    EXPECT_EQ(g.TRJ(2), 10);
    EXPECT_EQ(g.TRJ(6), 10);
    EXPECT_EQ(g.tr(6, 2), 10);
    EXPECT_EQ(at(16, 15), 113);

    // Unknown as well: a second message and nothing indexed.
    forms::clearMessages();
    g.mapPixIdx.fill(1);
    g.dc = 0;
    g.TRJ(2) = 0;
    mapColourIndex();
    EXPECT_EQ(forms::shownMessages(),
              (std::vector<std::string>{"The pixel size is 0 in the transformation matrix",
                                        "The pixel size is unknown"}));
    EXPECT_EQ(std::count(g.mapPixIdx.begin(), g.mapPixIdx.end(), 1), g.mapPixIdxN);
}

TEST_F(ColourIndexRoutine, ColourBarOfTheWorkspace) {
    g.screenratio = 1;
    g.mapPanelW = 630;
    EXPECT_EQ(colourBar(70, 60, 560), 0);
    EXPECT_EQ(g.xbar, 640);
    EXPECT_EQ(g.ybar, 140);
    EXPECT_EQ(g.wbar, 10);
    EXPECT_EQ(g.hbar, 410);
    EXPECT_EQ(g.barIndex.size(), 4100);
    EXPECT_EQ(g.barIndex(1), 226);
    EXPECT_EQ(g.barIndex(4100), 1);
    int16_t level = 0;
    EXPECT_EQ(colourLevelAt(550, level), 0);
    EXPECT_EQ(level, 1);
}

// The whole road on a drawing surface: a ring drawn through the colour indexes and the colour bar.
class ColourIndexDrawing : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        ensureQtApp();
        // Distinct entries, red and blue never equal, entry 1 white.
        g.ncol = 256;
        for (int k = 1; k <= 256; ++k) g.colorTable(k) = gdi::RGB(k - 1, (k * 3) % 256, (k * 5 + 17) % 256);
        g.colorTable(1) = gdi::RGB(255, 255, 255);
        g.maxIndex = 240;
        g.ncolMid = 120;
    }
    void TearDown() override {
        g.vdcMap.reset();
        g.vdcMap0.reset();
        ProgramDirTest::TearDown();
    }
};

QRgb rgbOf(uint32_t colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

TEST_F(ColourIndexDrawing, RingOnTheMapSurfaceWithTheColourBar) {
    // One 128 x 128 file in the workspace's 630 x 570 map area.
    g.Nbc = 4;
    g.ndlu = 1;
    g.mapAreaW = g.mapPanelW = 630;
    g.mapAreaH = g.mapSize = 570;
    g.screenratio = 1;
    g.nx = g.ny = 128;
    g.inxny = 128 * 128;
    MAPPOSI();
    // A ring of radius 40 around the centre, no data under the beam stop, and a square mark of the
    // maximum near the top left of the image (high rows are at the top).
    g.buffer.redim(1, g.inxny);
    auto value = [](int c, int r) {
        const double d = std::hypot(c - 64.5, r - 64.5);
        if (d < 8) return 1000001.0f;
        if (c >= 10 && c <= 14 && r >= 114 && r <= 118) return 1000.0f;
        return static_cast<float>(1000 * std::exp(-std::pow((d - 40) / 8, 2)));
    };
    for (int c = 1; c <= 128; ++c)
        for (int r = 1; r <= 128; ++r) g.buffer((c - 1) * 128 + r) = value(c, r);
    g.imodel = 0;
    g.IntType = "I";
    g.Imin = 0;
    g.Imax = 1000;
    g.jfich = 1;
    for (long r = 1; r <= 10; ++r) g.TRJ(r) = g.tr(r, 1);
    g.mapSurfH = static_cast<int16_t>(std::trunc(g.panelH)) + g.idcalxScalesMap;
    g.mapPixIdxN = g.mapSize * g.mapSize;
    g.mapPixIdx.redim(1, g.mapPixIdxN, 1);
    mapColourIndex();
    g.vdcMap = std::make_shared<dataVirtualDC>();
    g.vdcMap->CreateMyDC(g.mapAreaW, g.mapAreaH);
    g.vdcMap->DrawDataToVirtualDC(g.mapPixIdx, static_cast<int16_t>(g.mapSize), g.mapSurfH);

    const gdi::HDC map = g.vdcMap->hdcmap();
    auto centre = [&](int c, int r) {
        return std::pair{static_cast<int>(std::floor(g.tr(1, 1) + g.dc * (c - 0.5f))),
                         static_cast<int>(std::floor(g.tr(4, 1) + g.dc * (128 - r + 0.5f)))};
    };
    auto colourAt = [&](int c, int r) {
        const auto [x, y] = centre(c, r);
        return gdi::GetPixel(map, x, y);
    };
    const uint32_t white = gdi::RGB(255, 255, 255);
    EXPECT_EQ(colourAt(64, 64), white);              // beam stop: no data
    EXPECT_EQ(colourAt(12, 116), g.colorTable(226)); // the mark, at the top left
    EXPECT_NE(colourAt(12, 13), g.colorTable(226));  // not at the bottom left
    EXPECT_EQ(colourAt(1, 1), g.colorTable(2));      // the scale's minimum: bottom colour
    const ColourScale scale = colourScale({0, IntensityType::I, 0, 1000, 0, 0, 0, 0, 256, 240});
    for (int c = 1; c <= 128; ++c)
        for (int r = 1; r <= 128; ++r) {
            const int16_t k = cellIndex(value(c, r), scale);
            ASSERT_EQ(colourAt(c, r), k == 0 ? white : g.colorTable(k)) << c << "," << r;
            if (k != 0) {
                ASSERT_NE(colourAt(c, r), white) << c << "," << r;
            }
        }

    // The colour bar beside the map, painted with the map onto a picture of the map box's size.
    colourBar(70, 60, 560);
    g.vdcMap0 = std::make_shared<dataVirtualDC>();
    g.vdcMap0->CreateMyDC(g.mapAreaW, g.mapAreaH);
    g.vdcMap0->DrawDataToVirtualDC(g.barIndex, g.wbar, g.hbar);
    QImage pct(790, 600, QImage::Format_RGB32);
    pct.fill(Qt::white);
    const gdi::HDC dc = gdi::CreateImageDC(&pct);
    g.vdcMap->PaintMapToDC(dc, g.ixPanel1(1), g.iyPanel1(1));
    g.vdcMap0->PaintMapToDC(dc, g.xbar, g.ybar);
    gdi::DeleteDC(dc);
    EXPECT_EQ(pct.pixel(g.xbar + 5, g.ybar), rgbOf(g.colorTable(226)));
    EXPECT_EQ(pct.pixel(g.xbar + 9, g.ybar + g.hbar - 2), rgbOf(g.colorTable(2)));
    EXPECT_EQ(pct.pixel(g.xbar + 10, g.ybar + 5), qRgb(255, 255, 255));
    const auto [mx, my] = centre(12, 116);
    EXPECT_EQ(pct.pixel(g.ixPanel1(1) + mx, g.iyPanel1(1) + my), rgbOf(g.colorTable(226)));

    const std::string png = path("tmp/vraq_map.png");
    ASSERT_TRUE(pct.save(QString::fromStdString(png)));
}

} // namespace
