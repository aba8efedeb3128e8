#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

#include "graphics/map_layout.h"
#include "platform/forms/controls.h"
#include "platform/gdi/gdi.h"
#include "state/program_state.h"
#include "support/program_dir.h"

using namespace map_layout;

namespace map_layout {
void PrintTo(const Slot& s, std::ostream* os) {
    *os << "(" << s.x1 << ", " << s.y1 << ", " << s.x2 << ", " << s.y2 << ")";
}
} // namespace map_layout

namespace {

// Expected grids by number of data files: columns, rows, column gap, row gap, last-row flag.
TEST(MapLayoutGrid, FollowsTheNumberOfFilesAndTheComparisonModes) {
    struct Case {
        int32_t files, imult;
        Grid grid;
    };
    const Case cases[] = {
        {1, 0, {1, 1, 20, 50, 1}},
        {2, 0, {2, 1, 20, 50, 0}},
        {3, 2, {2, 2, 16, 50, 0}},
        {4, 0, {2, 2, 16, 50, 0}},
        {5, 0, {3, 2, 16, 50, 0}},
        {6, 0, {3, 2, 16, 50, 0}},
        {7, 0, {3, 3, 16, 50, 0}},
        {9, 0, {3, 3, 16, 50, 0}},
        {10, 0, {4, 3, 12, 45, 0}},
        {12, 0, {4, 3, 12, 45, 0}},
        {13, 0, {4, 4, 16, 30, 1}},
        {16, 0, {4, 4, 16, 30, 1}},
        // Comparison: one panel; above 3 the last-row flag of the file count stays.
        {3, 3, {1, 1, 20, 50, 1}},
        {2, 3, {1, 1, 20, 50, 1}},
        {2, 4, {1, 1, 20, 50, 0}},
        {16, 5, {1, 1, 20, 50, 1}},
        {1, 4, {1, 1, 20, 50, 1}},
    };
    for (const Case& c : cases) {
        const Grid g = panelGrid(c.files, c.imult);
        SCOPED_TRACE(testing::Message() << c.files << " files, imult " << c.imult);
        EXPECT_EQ(g.columns, c.grid.columns);
        EXPECT_EQ(g.rows, c.grid.rows);
        EXPECT_EQ(g.colGap, c.grid.colGap);
        EXPECT_EQ(g.rowGap, c.grid.rowGap);
        EXPECT_EQ(g.lastRowFlag, c.grid.lastRowFlag);
    }
}

TEST(MapLayoutPanels, CellSizeAndSlotCornersOfKnownLayouts) {
    struct Case {
        int32_t files, nx, ny, scales;
        float dc;
        std::vector<Slot> corners; // of the first slots
    };
    const Case cases[] = {
        {1, 128, 128, 0, 3.90625f, {{50, 0, 550, 500}}},
        {2, 128, 128, 0, 2.265625f, {{0, 80, 290, 370}, {310, 80, 600, 370}}},
        {4,
         128,
         128,
         0,
         1.5625f,
         {{92, 0, 292, 200}, {308, 0, 508, 200}, {92, 250, 292, 450}, {308, 250, 508, 450}}},
        {13, 64, 64, 0, 1.59375f, {{72, 1, 174, 103}}},
        // Scales: the image shrinks (440 / 128) inside the slot laid out without them.
        {1, 128, 128, 1, 3.4375f, {{50, 0, 550, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files of " << c.nx << " scales " << c.scales);
        const Layout lay = panelLayout({c.files, 0, 600, 500, c.nx, c.ny, c.scales, {}});
        EXPECT_EQ(lay.dc, c.dc);
        EXPECT_EQ(lay.panelW, c.nx * c.dc);
        EXPECT_EQ(lay.panelH, c.ny * c.dc);
        EXPECT_EQ(lay.idcalxScalesMap, 60 * c.scales);
        for (size_t k = 0; k < c.corners.size(); ++k)
            EXPECT_EQ(lay.panels[k], c.corners[k]) << "slot " << k + 1;
        ASSERT_EQ(lay.files.size(), static_cast<size_t>(c.files));
        for (const Placement& p : lay.files) {
            EXPECT_EQ(p.tr[0], 60.0f * c.scales);
            EXPECT_EQ(p.tr[1], c.dc);
            EXPECT_EQ(p.tr[3], 0.0f);
            EXPECT_EQ(p.tr[5], c.dc);
            EXPECT_EQ(p.dc5, c.dc);
        }
    }
}

// Slot sizes round to the nearest pixel, halves to the even one; the cell size follows from them.
TEST(MapLayoutPanels, SlotSizesRoundToTheNearestPixel) {
    struct Case {
        int32_t files, w, h, scales;
        float dc;   // 64 x 64 cells
        Slot first; // slot 1
    };
    const Case cases[] = {
        // 2 x 2: (303 - 16) / 2 = 143.5 -> 144 wide (200 high): 2.25 pixels per cell.
        {3, 303, 500, 0, 144 / 64.0f, {0, 56, 144, 200}},
        // (301 - 16) / 2 = 142.5 -> 142, the even neighbour.
        {3, 301, 500, 0, 142 / 64.0f, {0, 58, 142, 200}},
        // 3 x 2: (601 - 32) / 3 = 189.67 -> 190.
        {5, 601, 500, 0, 190 / 64.0f, {0, 10, 190, 200}},
        // 4 x 3, three row gaps of 45: (500 - 135) / 3 = 121.67 -> 122 high.
        {10, 1000, 500, 0, 122 / 64.0f, {238, 0, 360, 122}},
        // Scales: (603 - 60 - 20) / 2 = 261.5 -> 262, in slots laid out from (603 - 20) / 2 = 291.5 -> 292.
        {2, 603, 500, 1, 262 / 64.0f, {0, 79, 292, 371}},
        // 4 x 4: (654 - 48) / 4 = 151.5 -> 152 makes the grid 2 pixels wider than the area: it starts at
        // its left edge.
        {13, 654, 1000, 0, 152 / 64.0f, {0, 151, 152, 303}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files in " << c.w << " x " << c.h);
        const Layout lay = panelLayout({c.files, 0, c.w, c.h, 64, 64, c.scales, {}});
        EXPECT_EQ(lay.dc, c.dc);
        EXPECT_EQ(lay.panelW, 64 * c.dc);
        ASSERT_FALSE(lay.panels.empty());
        EXPECT_EQ(lay.panels[0], c.first);
    }
}

// Every file count on map areas of several sizes (the workspace's own is 630 x 570): the slots hold a
// whole image, lie inside the area (slots rounded up may reach half a pixel per column or row past its
// right and bottom edges), keep their gaps and do not overlap.
TEST(MapLayoutPanels, EveryFileCountFitsTheMapArea) {
    for (auto [w, h] : {std::pair{630, 570}, {600, 500}, {631, 571}, {788, 713}, {1575, 1425}})
        for (int32_t n = 1; n <= 16; ++n) {
            SCOPED_TRACE(testing::Message() << n << " files in " << w << " x " << h);
            const Layout lay = panelLayout({n, 0, w, h, 128, 96, 0, {}});
            const Grid& grid = lay.grid;
            ASSERT_EQ(lay.panels.size(), static_cast<size_t>(grid.columns * grid.rows));
            ASSERT_GE(lay.panels.size(), static_cast<size_t>(n));
            for (int32_t k = 0; k < grid.columns * grid.rows; ++k) {
                const Slot& s = lay.panels[static_cast<size_t>(k)];
                EXPECT_EQ(s.x2 - s.x1, static_cast<int32_t>(std::floor(lay.panelW)));
                EXPECT_EQ(s.y2 - s.y1, static_cast<int32_t>(std::floor(lay.panelH)));
                EXPECT_GE(s.x1, 0);
                EXPECT_GE(s.y1, 0);
                EXPECT_LE(s.x2, w + grid.columns / 2);
                EXPECT_LE(s.y2, h + grid.rows / 2);
                if (k % grid.columns > 0) {
                    EXPECT_EQ(s.x1 - lay.panels[static_cast<size_t>(k - 1)].x2, grid.colGap);
                }
                if (k >= grid.columns) {
                    EXPECT_EQ(s.y1 - lay.panels[static_cast<size_t>(k - grid.columns)].y2, grid.rowGap);
                }
            }
        }
}

class MapLayoutState : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.Nbc = 4;
        g.mapAreaW = 600;
        g.mapAreaH = 500;
        g.nx = g.ny = 128;
    }
};

TEST_F(MapLayoutState, NormalLayoutPlacesEveryFileInItsOwnSlot) {
    g.ndlu = 4;
    g.imult = 2;
    g.iscalesMap = 1;
    g.tr(7, 1) = 9; // not part of the placement
    EXPECT_EQ(MAPPOSI(), 0);
    EXPECT_EQ(g.dc, g.cellScale);
    EXPECT_EQ(g.idcalxScalesMap, 60);
    EXPECT_EQ(g.ixPanel1(4), 308);
    EXPECT_EQ(g.iyPanel2(4), 450);
    for (long f = 1; f <= 4; ++f) {
        EXPECT_EQ(g.tr(1, f), 60);
        EXPECT_EQ(g.tr(2, f), g.dc);
        EXPECT_EQ(g.tr(6, f), g.dc);
        EXPECT_EQ(g.dc5(4 + f), g.dc);
    }
    EXPECT_EQ(g.tr(7, 1), 9);
}

// Three files compared in one panel: each scaled by its wavelength x distance to file 1 and placed so
// that its beam centre meets file 1's.
TEST_F(MapLayoutState, ComparisonModesScaleAndShiftTheLaterFiles) {
    g.idebug = 1;
    g.ndlu = 3;
    g.imult = 3;
    const float wav[] = {6, 6, 12}, dist[] = {2000, 4000, 1000}, xc[] = {64, 60, 70}, yc[] = {60, 61, 58};
    for (int f = 0; f < 3; ++f) {
        g.Wav(5 + f) = wav[f];
        g.Dist(5 + f) = dist[f];
        g.Centre(5 + f) = xc[f];
        g.Centre(25 + f) = yc[f];
    }
    MAPPOSI();
    const float dc = 3.90625f;
    ASSERT_EQ(g.dc, dc);
    const float w[] = {dc, dc / 2, dc}; // 6 x 2000 over 6 x 4000 and over 12 x 1000
    // x: tr(1,1) + dc Xc(1) - w Xc(f) - dc / 2; y: tr(4,1) + dc Yc(1) + w (Yc(f) - ny) + 1.2 dc.
    const float x0[] = {0, 130.859375f, -25.390625f}, y0[] = {0, 108.203125f, -34.375f};
    for (long f = 1; f <= 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_FLOAT_EQ(g.dc5(4 + f), w[f - 1]);
        EXPECT_FLOAT_EQ(g.tr(2, f), w[f - 1]);
        EXPECT_FLOAT_EQ(g.tr(6, f), w[f - 1]);
        EXPECT_EQ(g.ixPanel1(f), 50);
        EXPECT_EQ(g.iyPanel1(f), 0);
        EXPECT_FLOAT_EQ(g.tr(1, f), x0[f - 1]);
        EXPECT_FLOAT_EQ(g.tr(4, f), y0[f - 1]);
    }
    // One debug line per later file, with file 2's scale and placement.
    const std::string log = read("DebugFile.txt");
    EXPECT_NE(log.find("MAPPOSI  jfich=2  dc=3.90625  dc5=1.953125 0 0 130.8594 108.2031"), std::string::npos)
        << log;
    EXPECT_NE(log.find("MAPPOSI  jfich=3  dc=3.90625  dc5=1.953125 0 0 130.8594 108.2031"),
              std::string::npos);
}

TEST_F(MapLayoutState, AFileWithoutWavelengthKeepsTheCellSize) {
    g.ndlu = 2;
    g.imult = 4;
    g.Wav(5) = 6;
    g.Dist(5) = 2000;
    MAPPOSI();
    EXPECT_EQ(g.dc5(6), g.dc);
    EXPECT_TRUE(std::isfinite(g.tr(1, 2)));
}

TEST(MapLayoutClip, KeepsTheStretchInsideTrimmedByOneSample) {
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        ClipRect clip;
        std::optional<Segment> drawn;
    };
    const Case cases[] = {
        {"horizontal through", 0, 50, 200, 50, {10, 100, 0, 100}, Segment{12, 50, 98, 50}},
        {"diagonal through", 0, 0, 200, 200, {50, 150, 50, 150}, Segment{52, 52, 148, 148}},
        {"vertical: only y sampled", 30, 0, 30, 400, {0, 100, 50, 150}, Segment{30, 54, 30, 146}},
        {"backwards", 200, 50, 0, 50, {10, 100, 0, 100}, Segment{98, 50, 12, 50}},
        {"limits are outside", 0, 100, 200, 100, {10, 100, 0, 100}, std::nullopt},
        {"nothing inside", 0, 0, 50, 0, {60, 100, 0, 100}, std::nullopt},
        {"clip rectangle not set", 0, 0, 200, 200, {0, 0, 0, 0}, std::nullopt},
        // One inside sample (100) in the middle: the two samples around it, drawn backwards.
        {"one sample inside", 0, 0, 200, 200, {99, 101, 99, 101}, Segment{101, 101, 99, 99}},
        {"last sample alone inside", 0, 0, 200, 200, {199, 201, 199, 201}, std::nullopt},
        {"start point is not a sample", 100, 100, 300, 100, {99, 101, 99, 101}, std::nullopt},
        // Samples at 0.5 steps round halves to even: 2.5 -> 2 is still inside, 3.5 -> 4 is not.
        {"halves to even", 0, 0, 100, 0, {0, 4, -1, 1}, Segment{2, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = clippedSegment(c.x1, c.y1, c.x2, c.y2, c.clip);
        ASSERT_EQ(s.has_value(), c.drawn.has_value());
        if (s) {
            EXPECT_EQ(*s, *c.drawn);
        }
    }
}

// Drawing on the map surface.
class TestMapForm : public forms::Form {
public:
    TestMapForm() : Form("TestMapForm") {
        setScaleMode(forms::ScaleMode::Pixels);
        pct.setScaleMode(forms::ScaleMode::Pixels);
        pct.Move(0, 0, 300, 200);
    }
    forms::PictureBox pct{this, "pct"};
};

class MapLayoutDrawing : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        g.colorTable.fill(gdi::RGB(255, 255, 255));
        g.ncol = 256;
        g.vdcMap = std::make_shared<dataVirtualDC>();
        g.vdcMap->CreateMyDC(200, 150);
        Array1<int16_t> blank(1, 200 * 150, 1);
        g.vdcMap->DrawDataToVirtualDC(blank, 200, 150);
        g.drawR = 255;
        g.drawG = g.drawB = 0;
        g.penWidth = 1;
        g.idashed = 0;
    }
    void TearDown() override {
        g.vdcMap.reset();
        g.picMap = nullptr;
        WindowsTest::TearDown();
    }
    uint32_t mapPixel(int x, int y) const { return gdi::GetPixel(g.vdcMap->hdcmap(), x, y); }
    static constexpr uint32_t red = gdi::RGB(255, 0, 0), white = gdi::RGB(255, 255, 255);
};

TEST_F(MapLayoutDrawing, ClippedLineStaysInsideTheImage) {
    g.clipXmin = 20;
    g.clipXmax = 120;
    g.clipYmin = 10;
    g.clipYmax = 100;
    EXPECT_EQ(clipLineMap(0, 40, 199, 40), 0);
    for (int x = 0; x < 200; ++x) {
        // Samples at x = 0.995 i: inside from i = 21 (21) to 120 (119); drawn from sample 22 (22) to
        // sample 119 (118), the end pixel left out.
        const bool drawn = x >= 22 && x <= 117;
        EXPECT_EQ(mapPixel(x, 40), drawn ? red : white) << x;
    }
    // Entirely outside: nothing.
    clipLineMap(0, 120, 199, 120);
    for (int x = 0; x < 200; ++x) EXPECT_EQ(mapPixel(x, 120), white);
}

TEST_F(MapLayoutDrawing, RectangleIsOutlinedAndPaintedAtTheFilesCorner) {
    TestMapForm form;
    g.picMap = &form.pct;
    g.ipc1x = 30;
    g.ipc1y = 20;
    EXPECT_EQ(mapRectangle(10, 10, 50, 40), 0);
    for (auto [x, y] : {std::pair{10, 10}, {49, 10}, {50, 39}, {10, 39}, {30, 40}, {10, 25}, {50, 25}})
        EXPECT_EQ(mapPixel(x, y), red) << x << "," << y;
    EXPECT_EQ(mapPixel(30, 25), white); // the inside stays
    EXPECT_EQ(mapPixel(9, 10), white);
    const QImage& shown = form.pct.image();
    EXPECT_EQ(shown.pixel(30 + 10, 20 + 10), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(30 + 30, 20 + 25), qRgb(255, 255, 255));
}

} // namespace
