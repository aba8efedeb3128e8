#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/palette.h"
#include "app/utilities.h"
#include "graphics/axes.h"
#include "graphics/label_ink.h"
#include "graphics/map_layout.h"
#include "graphics/map_renderer.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/map_fixture.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

using namespace map_renderer;

namespace {

constexpr int kWhite = 1; // palette entry of the cells without data

} // namespace

class DrawMap : public MapTest {
protected:
    QImage& picture() const { return w->pct.image(); }
    QPoint cellCentre(int f, int i, int j) const {
        const double x = g.ixPanel1(f) + g.tr(1, f) + (i - 0.5) * g.tr(2, f);
        const double y = g.iyPanel1(f) + g.tr(4, f) + (g.ny - j + 0.5) * g.tr(6, f);
        return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
    }
    // The palette entry whose colour is painted at (x, y) of the map picture; 0 when none matches.
    int entryAt(QPoint p) const {
        const QRgb c = picture().pixel(p) & 0xFFFFFF;
        for (int k = 1; k <= 256; ++k)
            if ((rgbOf(g.colorTable(k)) & 0xFFFFFF) == c) return k;
        return 0;
    }
    int entryAt(int f, int i, int j) const { return entryAt(cellCentre(f, i, j)); }

    // Every cell of the loaded files against the expected palette entry; the first mismatches listed.
    void expectCells(const std::function<int(int f, int i, int j)>& expected) const {
        std::string wrong;
        int count = 0;
        for (int f = 1; f <= g.ndlu; ++f)
            for (int i = 1; i <= g.nx; ++i)
                for (int j = 1; j <= g.ny; ++j) {
                    const int want = expected(f, i, j), got = entryAt(f, i, j);
                    if (want != got && ++count <= 8)
                        wrong += " file " + std::to_string(f) + " cell (" + std::to_string(i) + "," +
                                 std::to_string(j) + "): " + std::to_string(got) + " for " +
                                 std::to_string(want);
                }
        EXPECT_EQ(count, 0) << wrong;
    }

    // No palette colour but white in the map area (the texts are grey: red equals blue).
    void expectEmptyMap() const {
        int coloured = 0;
        for (int y = 0; y < g.mapAreaH; ++y)
            for (int x = 0; x < g.mapAreaW; ++x) coloured += entryAt({x, y}) >= 2;
        EXPECT_EQ(coloured, 0);
    }

    const std::vector<gdi::TextRecord>& texts() const { return gdi::textLog(w->pct.hDC()); }
    bool printed(const std::string& text, int x, int y) const {
        for (const auto& t : texts())
            if (t.text == text && t.x == x && t.y == y) return true;
        return false;
    }
};

// Data map under "I" with the scale 0..226: a value v takes level v (2 at the bottom, 240 at most), a
// zero intensity is white. Two files, each in its panel, with their labels; the colour bar repainted.
TEST_F(DrawMap, DataMapPaintsEveryCellOfEveryFileAtItsLevel) {
    auto value = [](int f, int i, int j) -> float {
        if (f == 1 && i == 5 && j == 5) return 0;
        if (f == 2 && i == 1 && j == 1) return -3;
        return f == 1 ? i + 10 * (j - 1) + 2 : 2 * (i + 10 * (j - 1)) + 20;
    };
    load(2, 16, 16, value);
    g.IntType = "I";
    g.Imin = 0;
    g.Imax = 226;
    g.MapScaleDone(2) = 1.5f;
    g.C_Cartit(50 + g.Nbc + 1) = "water";
    g.C_Cartit(75 + g.Nbc + 1) = "run 7";

    ASSERT_EQ(DRAWMAP(), 0);

    expectCells([&](int f, int i, int j) {
        const float v = value(f, i, j);
        return v == 0 ? kWhite : std::clamp(static_cast<int>(v), 2, 240);
    });
    // Between the panels and in the colour bar (top row level 226, bottom row level 1).
    EXPECT_EQ(entryAt({g.ixPanel2(1) + 10, g.iyPanel1(1) + 20}), kWhite);
    EXPECT_EQ(entryAt({g.xbar + 5, g.ybar}), 226);
    EXPECT_EQ(entryAt({g.xbar + 5, g.ybar + g.hbar - 1}), 1);

    EXPECT_EQ(w->Tamax2.Text(), "226");
    EXPECT_EQ(w->Tamin.Text(), "0");
    EXPECT_EQ(w->CIntType.Text(), "I");
    EXPECT_FLOAT_EQ(g.ImaxSaved, 226);
    EXPECT_EQ(g.jfich, 2);
    EXPECT_EQ(g.fileOffset, 256);
    EXPECT_EQ(g.mapSurfH, static_cast<int16_t>(g.panelH));
    EXPECT_EQ(g.mapFileNames(1), "sample_1.dat");

    // Labels under each image: short name (and applied scale), then the sample and next header text.
    for (int f = 1; f <= 2; ++f) {
        SCOPED_TRACE(f);
        const int x = axes::roundInt(g.ixPanel1(f) + g.tr(1, f));
        const double bottom = g.iyPanel1(f) + g.tr(4, f) + g.ny * g.dc5(g.Nbc + f);
        EXPECT_TRUE(
            printed(f == 1 ? "sample_1.dat" : "sample_2.dat   scale=1.5", x, axes::roundInt(bottom + 15)));
        EXPECT_TRUE(printed(f == 1 ? "water run 7" : " ", x, axes::roundInt(bottom + 30)));
    }

    EXPECT_TRUE(std::filesystem::exists(path("datv/fromMKQRGM.txt")));
    EXPECT_EQ(read("datv/fromMKQRGM.txt"), "");
    EXPECT_NE(read("DebugFile.txt").find("In DRAWMAP  ipc1x="), std::string::npos);
}

// One detector map fills the panel: the file labels move up as far as their second line needs to keep
// its descenders inside the picture, 15 pixels apart as always.
TEST_F(DrawMap, FileLabelsUnderAFullPanelKeepTheirDescenders) {
    load(1, 128, 128, [](int, int i, int j) { return static_cast<float>(i + j); });
    g.C_Cartit(50 + g.Nbc + 1) = "spheres R150";
    g.C_Cartit(75 + g.Nbc + 1) = "generated";
    ASSERT_EQ(DRAWMAP(), 0);

    const gdi::TextRecord* first = nullptr;
    const gdi::TextRecord* second = nullptr;
    for (const auto& t : texts()) {
        if (t.text == "sample_1.dat") first = &t;
        if (t.text == "spheres R150 generated") second = &t;
    }
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->y - first->y, 15);
    gdi::TEXTMETRIC tm;
    ASSERT_TRUE(gdi::GetTextMetrics(w->pct.hDC(), &tm));
    EXPECT_LE(second->y + tm.tmDescent, picture().height() - 1);
    // The descender of the p is on the picture: dark pixels below the baseline, under the text.
    int ink = 0;
    for (int y = second->y + 1; y < picture().height(); ++y)
        for (int x = second->x; x < second->x + 120 && x < picture().width(); ++x)
            ink += qGray(picture().pixel(x, y)) < 128;
    EXPECT_GT(ink, 0);
}

// The embedding modes draw every file in the first file's panel: each file's labels follow on the first
// file's lines, each after the one before, none over another.
TEST_F(DrawMap, EmbeddedFilesLabelsStandSideBySide) {
    for (const int16_t mode : {4, 5}) {
        SCOPED_TRACE(mode);
        g.imult = mode;
        load(2, 128, 128, [](int f, int i, int j) { return static_cast<float>(f * (i + j)); });
        g.C_Cartit(50 + g.Nbc + 1) = "spheres R150";
        g.C_Cartit(75 + g.Nbc + 1) = "generated";
        g.C_Cartit(50 + g.Nbc + 2) = "micels";
        g.C_Cartit(75 + g.Nbc + 2) = "generated";
        ASSERT_EQ(DRAWMAP(), 0);

        // The ink of each label, in the labels' font.
        const gdi::HDC hdc = w->pct.hDC();
        const gdi::HGDIOBJ before = gdi::SelectObject(hdc, g.fontTable(1));
        gdi::TEXTMETRIC tm;
        ASSERT_TRUE(gdi::GetTextMetrics(hdc, &tm));
        std::vector<QRect> ink;
        std::vector<std::string> names;
        for (const gdi::TextRecord& t : texts()) {
            if (t.text.find("sample_") == std::string::npos && t.text.find("generated") == std::string::npos)
                continue;
            gdi::SIZE size;
            gdi::GetTextExtentPoint32(hdc, t.text, &size);
            ink.emplace_back(t.x, t.y - tm.tmAscent, size.cx, tm.tmHeight);
            names.push_back(t.text);
        }
        gdi::SelectObject(hdc, before);
        // This drawing's four.
        ASSERT_GE(ink.size(), 4u);
        ink.erase(ink.begin(), ink.end() - 4);
        names.erase(names.begin(), names.end() - 4);
        for (size_t a = 0; a < ink.size(); ++a)
            for (size_t b = a + 1; b < ink.size(); ++b)
                EXPECT_FALSE(ink[a].intersects(ink[b])) << names[a] << " and " << names[b];
        // The second file's name on the first file's line, after it.
        EXPECT_EQ(ink[2].top(), ink[0].top());
        EXPECT_GT(ink[2].left(), ink[1].right());
    }
}

// Each box shows the shortest decimal that gives its limit back (the values' shortest forms checked with
// numpy's float32); above a million data the maximum in millions followed by "E6".
TEST(DrawMapTexts, ColourScaleBoxes) {
    struct Case {
        int16_t imodel;
        float Imax, Imin, ImodMax, ImodMin;
        const char *max, *min;
    };
    const Case cases[] = {
        {0, 226, 0, 0, 0, "226", "0"},
        {0, 289758.97f, 0.0012345f, 0, 0, "289758.97", "0.0012345"}, // two decimals showed 289759.00, 0.00
        {0, 2.5e6f, 3, 0, 0, "2.5E6", "3"},                          // above a million: millions and "E6"
        {0, 2345678.5f, 1.5e-5f, 0, 0, "2.3456785E6", "1.5E-05"},
        {0, 123456789.0f, 0, 0, 0, "123.45679E6", "0"}, // the single 123456792
        {0, 3.4e38f, 0, 0, 0, "3.4E+38", "0"},          // too many millions to write out
        {1, 1e6f, -0.5f, 0, 0, "1000000", "-0.5"},      // a million exactly: plain
        {2, 123.456f, 1, 9, 9, "123.456", "1"},
        {3, 10, 0, 7.5f, -2.25f, "7.5", "-2.25"},   // the difference limits
        {3, 2e6f, 0, 5e5f, -2.5f, "0.5E6", "-2.5"}, // the data maximum decides on millions
        {4, 360, -120, 9, 9, "360", "-120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.max));
        const BoxTexts t = scaleBoxTexts(c.imodel, c.Imax, c.Imin, c.ImodMax, c.ImodMin);
        EXPECT_EQ(t.max, c.max);
        EXPECT_EQ(t.min, c.min);
        // What the box shows is the limit in force.
        EXPECT_EQ(nearestSingle(valText(t.max)), c.imodel == 3 ? c.ImodMax : c.Imax);
        EXPECT_EQ(nearestSingle(valText(t.min)), c.imodel == 3 ? c.ImodMin : c.Imin);
    }
}

// The model over the whole picture (a cell without data still shows it) and in the selected area only.
TEST_F(DrawMap, ModelMapsShowTheModelWhereAsked) {
    load(1, 16, 16, [](int, int i, int j) { return i == 3 && j == 3 ? 0.0f : 7.0f; });
    planeModel(0, 1e4, 1e5); // level i + 10 j on the scale 0..2.26e6
    g.IntType = "I";
    g.Imin = 0;
    g.Imax = 2.26e6f;
    g.icomax = 3;
    const int sel[3][2] = {{2, 3}, {10, 12}, {16, 16}};
    for (int k = 1; k <= 3; ++k) {
        g.ixPix(k) = sel[k - 1][0];
        g.iyPix(k) = sel[k - 1][1];
    }
    for (int16_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        g.imodel = kind;
        ASSERT_EQ(DRAWMAP(), 0);
        expectCells([&](int, int i, int j) {
            bool shown = kind == 1;
            for (const auto& s : sel) shown = shown || (s[0] == i && s[1] == j);
            return shown ? i + 10 * j : kWhite;
        });
        EXPECT_EQ(w->Tamax2.Text(), "2.26E6");
        EXPECT_TRUE(w->LModelData.Visible());
        EXPECT_EQ(w->LModelData.Caption(), "model");
        EXPECT_EQ(g.ifitclass, 2);
    }
}

// Data - model with the difference limits 0 in the middle (level 113); the limits from the data or from
// the boxes; the sign of "model - data".
TEST_F(DrawMap, DifferenceMapCentresZeroAndFollowsTheSignAndTheLimits) {
    const float d[5] = {-10, -5, 0, 5, 10};
    load(1, 10, 10, [&](int, int i, int j) { return j == 4 && i == 1 ? 0.0f : 50 + d[(i - 1) % 5]; });
    planeModel(50, 0, 0);
    g.IntType = "I";
    g.imodel = 3;
    struct Case {
        const char* what;
        float sign;
        const char* name;
        const char* autoScale;
        float limit;             // the limits +-limit before the drawing
        std::map<float, int> at; // level of each difference
    };
    const Case cases[] = {
        {"limits from the data",
         1,
         "data - model",
         "yes",
         1,
         {{-10, 2}, {-5, 57}, {0, 113}, {5, 169}, {10, 226}}},
        {"model - data", -1, "model - data", "yes", 1, {{-10, 226}, {-5, 169}, {0, 113}, {5, 57}, {10, 2}}},
        {"limits from the boxes",
         1,
         "data - model",
         "no",
         20,
         {{-10, 57}, {-5, 85}, {0, 113}, {5, 141}, {10, 169}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.signMD = c.sign;
        g.MDlabel = c.name;
        g.sAutoScale = c.autoScale;
        g.ImodMax = c.limit;
        g.ImodMin = -c.limit;
        ASSERT_EQ(DRAWMAP(), 0);
        expectCells([&](int, int i, int j) { return j == 4 && i == 1 ? kWhite : c.at.at(d[(i - 1) % 5]); });
        const float limit = c.autoScale == std::string("yes") ? 10 : c.limit;
        EXPECT_FLOAT_EQ(g.ImodMax, limit);
        EXPECT_FLOAT_EQ(g.ImodMin, -limit);
        EXPECT_EQ(w->Tamax2.Text(), std::to_string(static_cast<int>(limit)));
        EXPECT_EQ(w->Tamin.Text(), "-" + std::to_string(static_cast<int>(limit)));
        EXPECT_EQ(w->LModelData.Caption(), c.name);
    }
}

// ln(I) of a difference keeps its sign and order: sign(U) ln(1 + |U|).
TEST(DrawMapLog, SignedLogIsOddIncreasingAndKeepsTheSign) {
    double previous = colour_index::signedLog(-50.0);
    for (int k = -49999; k <= 50000; ++k) {
        const double u = k * 0.001, t = colour_index::signedLog(u);
        ASSERT_GT(t, previous) << u;
        ASSERT_EQ(t > 0, u > 0) << u;
        ASSERT_EQ(t < 0, u < 0) << u;
        ASSERT_EQ(colour_index::signedLog(-u), -t) << u;
        previous = t;
    }
    EXPECT_DOUBLE_EQ(colour_index::signedLog(std::exp(2.0) - 1), 2.0);
}

TEST_F(DrawMap, LogDifferenceMapRisesThroughZero) {
    const std::vector<float> d = {-4, -1, -0.5f, -0.1f, 0, 0.1f, 0.5f, 1, 4};
    const int n = static_cast<int>(d.size());
    load(1, n, n, [&](int, int i, int) { return 50 + d[i - 1]; });
    planeModel(50, 0, 0);
    g.IntType = "ln(I)";
    g.imodel = 3;
    g.signMD = 1;
    g.sAutoScale = "yes";
    ASSERT_EQ(DRAWMAP(), 0);

    // Level 113 + 226 T / (T(4) + T(4)): below the middle exactly for the negative differences, in order.
    const std::vector<int> expected = {2, 64, 85, 106, 113, 120, 141, 162, 226};
    std::vector<int> level;
    for (int i = 1; i <= n; ++i) level.push_back(entryAt(1, i, 1));
    EXPECT_EQ(level, expected);
    EXPECT_TRUE(std::is_sorted(level.begin(), level.end()));
    EXPECT_FLOAT_EQ(g.ImodMaxT, static_cast<float>(std::log(5.0)));
    EXPECT_FLOAT_EQ(g.ImodMinT, static_cast<float>(std::log(5.0)));
    EXPECT_EQ(w->CIntType.Text(), "ln(I)");
}

// Weighted difference as an index around 120: (data - model) / (range x error). A zero error or a zero
// intensity is white; in the selected-area kind the cells outside the selection are.
TEST_F(DrawMap, WeightedMapsIndexTheDifferenceByItsError) {
    // Columns: difference / error of 0.5, -0.5, 1, 2, -2, 0 and a zero error; row 3 has no data.
    const float diff[7] = {1, -1, 2, 4, -4, 0, 3};
    const float err[7] = {2, 2, 2, 2, 2, 2, 0};
    const int level[7] = {180, 60, 240, 240, 2, 120, kWhite};
    load(
        1, 7, 7, [&](int, int i, int j) { return j == 3 ? 0.0f : 50 + diff[i - 1]; },
        [&](int, int i, int) { return err[i - 1]; });
    planeModel(50, 0, 0);
    g.IntType = "I";
    g.signMD = 1;
    g.MDlabel = "data - model";
    g.rangeMD = 1;

    g.imodel = 4;
    ASSERT_EQ(DRAWMAP(), 0);
    expectCells([&](int, int i, int j) { return j == 3 ? kWhite : level[i - 1]; });
    EXPECT_FLOAT_EQ(g.Imin, -120);
    EXPECT_FLOAT_EQ(g.Imax, 360);
    EXPECT_EQ(w->LModelData.Caption(), "weighted data - model\n\rrange = ±1*MSD");
    EXPECT_EQ(w->LModelData.Width(), 180);
    EXPECT_EQ(w->LModelData.Height(), 34);

    // The selected area: cells (1, 1), (4, 2) and (6, 1) with the intensities of the filter's lists; a
    // selected pixel of zero intensity sits in the middle.
    g.imodel = 5;
    g.icomax = 3;
    const int sel[3][2] = {{1, 1}, {4, 2}, {6, 1}};
    const double measured[3] = {51, 54, 0};
    for (int k = 1; k <= 3; ++k) {
        g.ixPix(k) = sel[k - 1][0];
        g.iyPix(k) = sel[k - 1][1];
        g.aPix(k) = measured[k - 1];
    }
    ASSERT_EQ(DRAWMAP(), 0);
    expectCells([&](int, int i, int j) {
        if (i == 1 && j == 1) return 180;
        if (i == 4 && j == 2) return 240;
        if (i == 6 && j == 1) return 120;
        return kWhite;
    });
}

// Whatever cannot be divided or placed leaves the map empty; nothing stops the drawing.
TEST_F(DrawMap, NothingToDivideByGivesAnEmptyMap) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::string> messages;
    };
    const auto data = [](int, int i, int j) { return static_cast<float>(i + j); };
    const std::vector<std::string> noPixelSize = {"The pixel size is 0 in the transformation matrix",
                                                  "The pixel size is unknown"};
    const Case cases[] = {
        {"no data file", [&] { load(0, 16, 16, data); }, {}},
        {"no detector size", [&] { load(1, 0, 0, data); }, noPixelSize},
        {"no pixel size",
         [&] {
             load(1, 16, 16, data);
             g.tr(2, 1) = g.tr(6, 1) = 0;
             g.dc = 0;
         },
         noPixelSize},
        {"a zero intensity ratio",
         [&] {
             g.imult = 3;
             g.ratioEmb(g.Nbc + 1) = 0;
             load(1, 16, 16, data);
         },
         {}},
        {"a zero weighting range",
         [&] {
             load(1, 16, 16, data);
             planeModel(1, 0, 0);
             g.imodel = 4;
             g.rangeMD = 0;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.imult = 0;
        g.imodel = 0;
        g.Imin = 0;
        g.Imax = 100;
        g.IntType = "I";
        g.ratioEmb.fill(1);
        forms::clearMessages();
        c.setUp();
        EXPECT_EQ(DRAWMAP(), 0);
        expectEmptyMap();
        EXPECT_EQ(forms::shownMessages(), c.messages);
        // The colour bar is still there.
        EXPECT_EQ(entryAt({g.xbar + 5, g.ybar}), 226);
    }
}

// A zero range still divides (the scale's 0.0001): the limit itself at the bottom, anything above at the
// top.
TEST_F(DrawMap, ZeroRangeSplitsTheCellsAtTheLimit) {
    load(1, 3, 3, [](int, int i, int) { return std::array<float, 3>{0, 5, 6}[i - 1]; });
    g.IntType = "I";
    g.Imin = g.Imax = 5;
    ASSERT_EQ(DRAWMAP(), 0);
    expectCells([](int, int i, int) { return std::array<int, 3>{kWhite, 2, 240}[i - 1]; });
}

// Scales beside the first file's image: the axes in the drawing colour, labels under and left of them;
// a grid over the image when asked; Q units from the beam centre.
TEST_F(DrawMap, ScalesUnitsAndGridOnTheMap) {
    g.iscalesMap = 1;
    load(1, 64, 64, [](int, int i, int j) { return static_cast<float>(i + j); });
    g.IntType = "I";
    g.Imin = 0;
    g.Imax = 128;
    auto dark = [&](int x1, int x2, int y1, int y2) {
        int n = 0;
        for (int x = x1; x < x2; ++x)
            for (int y = y1; y < y2; ++y) n += (picture().pixel(x, y) & 0xFFFFFF) == 0x010101;
        return n;
    };
    const int left = g.ixPanel1(1) + static_cast<int>(g.tr(1, 1)), top = g.iyPanel1(1);
    const int right = left + static_cast<int>(g.panelW), bottom = top + static_cast<int>(g.panelH);

    ASSERT_EQ(DRAWMAP(), 0);
    EXPECT_EQ(g.mapSurfH, static_cast<int16_t>(g.panelH) + 60);
    const int axisY = g.ipc1y + g.iyAxis1; // the abscissa, below the image
    EXPECT_GT(dark(left + 5, right - 5, axisY, axisY + 1), g.panelW / 2);
    EXPECT_EQ(dark(left + 2, right - 2, top + 2, bottom - 2), 0);

    g.igridMap = 1;
    ASSERT_EQ(DRAWMAP(), 0);
    EXPECT_GT(dark(left + 2, right - 2, top + 2, bottom - 2), 4 * g.panelH);

    g.igridMap = 0;
    g.LCMapUnit = "Map_Unit:_A-1";
    g.pil = 0.5;
    g.ratioCellDist = 0.01;
    g.centreXY(1) = 30;
    g.centreXY(2) = 40;
    ASSERT_EQ(DRAWMAP(), 0);
    // The ordinate was drawn last.
    EXPECT_FLOAT_EQ(g.axmin, static_cast<float>(0.5 * std::sin(0.01 * (0 - 40))));
    EXPECT_FLOAT_EQ(g.axmax, static_cast<float>(0.5 * std::sin(0.01 * (64 - 40))));

    // Every drawing releases what the previous one made: surfaces, fonts.
    const int live = gdi::liveObjects().total();
    ASSERT_EQ(DRAWMAP(), 0);
    EXPECT_EQ(gdi::liveObjects().total(), live);
}

// The scales' tick labels on the picture: each at its tick, whole inside the picture; the file labels
// below them, covering none.
TEST_F(DrawMap, ScaleLabelsStandAtTheirTicksAboveTheFileLabels) {
    g.iscalesMap = 1;
    g.penWidth = 1;
    load(1, 128, 128, [](int, int i, int j) { return static_cast<float>(i + j); });
    g.IntType = "I";
    g.Imin = 0;
    g.Imax = 256;
    const int left = g.ixPanel1(1) + static_cast<int>(g.tr(1, 1));
    const int right = left + static_cast<int>(g.panelW);
    // The ordinate's ticks stand round(1.3 dc) lower than its scale: here still by the abscissa.
    ASSERT_LE(axes::roundInt(1.3 * g.dc), 6);

    // Seen without the file labels first.
    const std::string fileName = g.C_fn(g.Nbc + 1);
    g.C_fn(g.Nbc + 1) = "";
    ASSERT_EQ(DRAWMAP(), 0);
    const QImage bare = picture().copy();
    const int ax = g.ipc1x + g.ixAxis1, ay = g.ipc1y + g.iyAxis1, end = g.ipc1x + g.ixAxis2;
    EXPECT_GE(label_ink::expectLabelsAtTicks(bare, false, ax, ay, end), 3u);
    EXPECT_GE(label_ink::expectLabelsAtTicks(bare, true, ax, ay, end), 3u);

    // The file labels add no ink to the rows of the scale's labels, and stand below them.
    int scaleBottom = ay;
    for (const QRect& r : label_ink::groups(bare, QRect(ax - 9, ay + 7, bare.width(), 60), true))
        scaleBottom = std::max(scaleBottom, r.bottom());
    g.C_fn(g.Nbc + 1) = fileName;
    g.C_Cartit(50 + g.Nbc + 1) = "silica";
    g.C_Cartit(75 + g.Nbc + 1) = "D=2m";
    ASSERT_EQ(DRAWMAP(), 0);
    const QRect scaleRows(0, ay + 1, bare.width(), scaleBottom - ay);
    EXPECT_TRUE(picture().copy(scaleRows) == bare.copy(scaleRows));
    int fileLabels = 0;
    for (int y = scaleBottom + 1; y < bare.height(); ++y)
        for (int x = left; x < right; ++x) fileLabels += label_ink::isInk(picture().pixel(x, y));
    EXPECT_GT(fileLabels, 50);

    // Sixteen files in four rows: the file labels go no lower than under slots without scales (the
    // second line's baseline 30 pixels under the slot), clear of the row below.
    load(16, 64, 64, [](int, int i, int j) { return static_cast<float>(i + j); });
    const size_t before = texts().size();
    ASSERT_EQ(DRAWMAP(), 0);
    int seen = 0;
    for (size_t k = before; k < texts().size(); ++k)
        for (int f = 1; f <= 16; ++f)
            if (texts()[k].text == "sample_" + std::to_string(f) + ".dat") {
                ++seen;
                EXPECT_LE(texts()[k].y + 15, g.iyPanel2(f) + 30) << texts()[k].text;
            }
    EXPECT_GE(seen, 16);
}

// Embedding modes: a zero cell in a corner of a later file takes the earlier file's intensity there.
TEST(DrawMapCorners, CornerCellsAndTheEarlierFilesCell) {
    EXPECT_TRUE(inCorner(10, 10, 128, 128));
    EXPECT_TRUE(inCorner(120, 3, 128, 128));
    EXPECT_FALSE(inCorner(64, 10, 128, 128)); // m = 26: column 64 lies between 26 and 102
    EXPECT_FALSE(inCorner(10, 26, 128, 128));
    EXPECT_TRUE(inCorner(25, 103, 128, 128));

    // Same place and size: the same cell; half the size, shifted: the cell under the corner point.
    EXPECT_EQ(previousFileCell(10, 10, 128, 128, 100, 400, 2, 100, 400, 2), 9 * 128 + 10);
    EXPECT_EQ(previousFileCell(10, 10, 128, 128, 120, 400, 1, 100, 400, 2), 14 * 128 + 5);
    EXPECT_EQ(previousFileCell(1, 1, 128, 128, 99, 400, 2, 100, 400, 2), 0);  // left of the earlier image
    EXPECT_EQ(previousFileCell(1, 1, 128, 128, 100, 401, 2, 100, 400, 2), 0); // below it
    EXPECT_EQ(previousFileCell(1, 1, 128, 128, 100, 400, 2, 100, 400, 0), 0);
}

TEST_F(DrawMap, CornerFillTakesTheEarlierFilesIntensity) {
    load(2, 128, 128, [](int f, int i, int j) { return f == 1 ? static_cast<float>(i + 1000 * j) : 0.0f; });
    g.imult = 4;
    g.imodel = 0;
    g.fileOffset = g.inxny; // file 2
    g.buffer.redim(1, g.inxny, kNoData);
    const float x = 100, y = 400, w = g.dc5(g.Nbc + 2);
    g.dc5(g.Nbc + 1) = w;
    const int32_t corner = 9 * 128 + 10, middle = 63 * 128 + 10;
    EXPECT_EQ(mapPixelValue(2, corner, 10, 10, x, y, x, y, 2.0), 1);
    EXPECT_FLOAT_EQ(g.buffer(corner), (10 + 10000) / 2.0f);
    EXPECT_EQ(mapPixelValue(2, middle, 64, 10, x, y, x, y, 2.0), 0);
    EXPECT_EQ(g.buffer(middle), kNoData);
}

// A picture of the window with a drawn map and its scales, for the eye.
TEST_F(DrawMap, GrabOfTheWindowWithAMap) {
    g.iscalesMap = 1;
    load(1, 128, 128, [](int, int i, int j) {
        if (std::abs(i - 20) < 6 && std::abs(j - 100) < 6) return 0.0f; // a hole without data
        const double r = std::hypot(i - 64.5, j - 60.5);
        return static_cast<float>(800 * std::exp(-std::pow((r - 30) / 6, 2)) + 4000 / (1 + r) + 1);
    });
    g.C_Cartit(50 + g.Nbc + 1) = "silica";
    g.C_Cartit(75 + g.Nbc + 1) = "D=2m";
    g.IntType = "ln(I)";
    g.Imin = 1;
    g.Imax = 2000;
    ASSERT_EQ(readPalette(), 0); // back to the palette the window loaded
    ASSERT_EQ(DRAWMAP(), 0);

    const QPixmap shot = w->widget()->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(path("tmp/vraq_drawmap.png"))));
    EXPECT_GT(std::filesystem::file_size(path("tmp/vraq_drawmap.png")), 0u);
}
