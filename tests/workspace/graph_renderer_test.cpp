#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "app/history.h"
#include "graphics/axes.h"
#include "graphics/curve_colours.h"
#include "graphics/fmenuscal.h"
#include "graphics/graph_renderer.h"
#include "graphics/label_ink.h"
#include "graphics/virtual_dc.h"
#include "masking/ffilter.h"
#include "masking/graph_limits.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

constexpr gdi::COLORREF kWhite = 0xFFFFFF, kBlack = 0;

struct Point {
    float x, intensity, error;
};

class DrawGraph : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>(); // the start-up: defaults, curve colours, screen scale
        g.penWidth = 1;       // 1-pixel lines, so that pixels can be checked one by one
        g.menuScalAbsText = "cell_number";
        g.menuScalOrdiText = "Intensity";
    }
    void TearDown() override {
        g.vdcGraph.reset();
        for (long i = 1; i <= 4; ++i)
            if (g.fontTable(i)) gdi::DeleteObject(g.fontTable(i)), g.fontTable(i) = 0;
        WindowsTest::TearDown();
    }

    // One curve of one-dimensional data with the limits 0..1 along x and 0..10 along y: on the
    // 660 x 660 graph the frame is 70..642.5 by 17.5..460, so 572.5 pixels per abscissa unit and 44.25
    // per ordinate unit.
    static void oneCurve(const std::vector<Point>& points) {
        g.idimf = 1;
        g.ndlu = 1;
        g.imult = 1;
        g.imask = 0;
        curvesPerFile();
        g.inxny = g.nxLim = static_cast<int32_t>(points.size());
        g.graphX.redim(0, 11520);
        for (size_t i = 0; i < points.size(); ++i) {
            g.graphX(i + 1) = points[i].x;
            g.ant(i + 1) = points[i].intensity;
            g.errnt(i + 1) = points[i].error;
        }
        g.xminS(3) = 0;
        g.xmaxS(3) = 1;
        g.iscalOrdi = 1;
        g.yminS(1) = 0;
        g.ymaxS(1) = 10;
    }
    static gdi::COLORREF pixel(int x, int y) { return gdi::GetPixel(g.vdcGraph->hdcmap(), x, y); }
    static gdi::COLORREF colourRow(int row) {
        return gdi::RGB(g.curveColors(row), g.curveColors(16 + row), g.curveColors(32 + row));
    }
    // Pixels of a colour in a box of the surface (both corners included).
    static int count(gdi::COLORREF colour, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
        return n;
    }
    static std::vector<std::string> graphTexts() {
        std::vector<std::string> texts;
        for (const auto& r : gdi::textLog(forms::form<Form3>().PGraph.hDC())) texts.push_back(r.text);
        return texts;
    }
};

TEST_F(DrawGraph, SymbolsErrorBarsAndThePlottedPointList) {
    oneCurve({
        {0.5f, 4, 1},       // (70 + 286, 460 - 177); bar of 44 pixels each way
        {0.25f, 2, 0},      // (70 + 143, 460 - 88): 88.5 rounds to the even 88
        {0.9f, 9.9f, 0.5},  // (585, 22); the bar's top (0) is raised to the frame top 18
        {0, 5, 0},          // on xmin: no symbol
        {0.6f, 0.0005f, 0}, // within half a pixel of the abscissa axis
        {0.7f, 11, 0},      // above the frame
        {0.8f, -1, 0},      // below the abscissa axis
        {0.3f, 4, 20},      // (241, 283); the bar is cut at the frame top and at the axis
    });
    EXPECT_EQ(DRAWGRAPH(), 0);

    struct Expected {
        int x, y, idx;
    };
    const std::vector<Expected> expected = {{356, 283, 1}, {213, 372, 2}, {585, 22, 3}, {241, 283, 8}};
    ASSERT_EQ(g.ptCount, static_cast<int16_t>(expected.size()));
    const gdi::COLORREF orange = colourRow(4); // curve 1 of a single curve: colour row 4
    for (size_t p = 0; p < expected.size(); ++p) {
        const Expected& e = expected[p];
        SCOPED_TRACE(e.idx);
        EXPECT_EQ(g.ptX(p + 1), e.x);
        EXPECT_EQ(g.ptY(p + 1), e.y);
        EXPECT_EQ(g.ptIdx(p + 1), e.idx);
        EXPECT_GT(count(orange, e.x - 5, e.y - 5, e.x + 5, e.y + 5), 8); // the circle of radius 4
    }
    // Error bars: 239..326 for the first point, 18..43 for the third, 18..459 for the last.
    for (int y : {239, 250, 320, 326}) EXPECT_EQ(pixel(356, y), orange) << y;
    for (int y : {236, 330}) EXPECT_EQ(pixel(356, y), kWhite) << y;
    EXPECT_EQ(pixel(585, 18), orange);
    EXPECT_EQ(pixel(585, 17), kWhite);
    EXPECT_EQ(pixel(585, 40), orange);
    EXPECT_EQ(pixel(585, 45), kWhite);
    EXPECT_EQ(pixel(241, 18), orange);
    EXPECT_EQ(pixel(241, 17), kWhite);
    EXPECT_EQ(pixel(241, 459), orange);
    EXPECT_EQ(pixel(213, 372 - 8), kWhite); // no bar without an error
    // The points not drawn leave the frame white where they would have been.
    EXPECT_EQ(count(orange, 70, 0, 80, 459), 0);
    EXPECT_EQ(count(orange, 405, 440, 420, 470), 0);
    EXPECT_EQ(count(orange, 520, 470, 536, 520), 0);

    // The frame for the read-out and the picture: the surface painted at (1, 1).
    EXPECT_EQ(g.xmarg, 70);
    EXPECT_EQ(g.ymarg, 460);
    EXPECT_DOUBLE_EQ(g.plotRight, 642.5);
    EXPECT_EQ(g.xyscale(1), 1.0f);
    const QImage& picture = forms::form<Form3>().PGraph.image();
    EXPECT_EQ(picture.pixel(357, 251) & 0xFFFFFF, 0xFF8000u); // 0xRRGGBB of the orange row

    // Without error bars only the symbols are drawn.
    g.ierrbar = 0;
    DRAWGRAPH();
    EXPECT_EQ(pixel(356, 250), kWhite);
    EXPECT_EQ(g.ptCount, 4);
}

TEST_F(DrawGraph, AxesTicksAndLabels) {
    oneCurve({{0.5f, 4, 0}});
    DRAWGRAPH();
    // Abscissa 0..1 over 70..642 (step 0.2), ordinate 0..10 over 460..18 (step 2); 6-pixel ticks.
    for (int px : {70, 184, 299, 413, 528}) {
        EXPECT_EQ(pixel(px, 465), kBlack) << px;
        EXPECT_EQ(pixel(px, 466), kWhite) << px;
    }
    EXPECT_EQ(pixel(600, 460), kBlack); // the axis line
    for (int py : {460, 372, 283, 195, 106}) {
        EXPECT_EQ(pixel(65, py), kBlack) << py;
        EXPECT_EQ(pixel(63, py), kWhite) << py;
    }
    EXPECT_EQ(pixel(70, 50), kBlack);
    EXPECT_EQ(g.ixAxis2, 642);
    EXPECT_EQ(g.iyAxis2, 18);

    // The abscissa title comes with the lines (first pass) and again with the labels.
    const std::vector<std::string> texts = {"cell number", "0.00",        "0.20",     "0.40", "0.60",
                                            "0.80",        "cell number", "0.0",      "2.0",  "4.0",
                                            "6.0",         "8.0",         "Intensity"};
    EXPECT_EQ(graphTexts(), texts);
    const auto& log = gdi::textLog(forms::form<Form3>().PGraph.hDC());
    ASSERT_EQ(log.size(), texts.size());
    EXPECT_EQ(log[1].font.lfEscapement, -900); // the abscissa labels stand upright
}

// On the picture every tick label stands at its tick, whole inside PGraph: the abscissa's last one too,
// at 0.8 on an axis ending at 0.81, a few pixels from the axis's end.
TEST_F(DrawGraph, EveryTickLabelStandsAtItsTickInsideThePicture) {
    oneCurve({{0.5f, 4, 0}});
    g.xmaxS(3) = 0.81f;
    g.menuScalAbsText = g.menuScalOrdiText = "none"; // no titles among the labels
    DRAWGRAPH();
    const QImage& image = forms::form<Form3>().PGraph.image();
    const int x = axes::kGraphOrigin + g.ixAxis1, y = axes::kGraphOrigin + g.iyAxis1;
    const int end = axes::kGraphOrigin + g.ixAxis2;
    EXPECT_EQ(label_ink::expectLabelsAtTicks(image, false, x, y, end), 5u); // 0 to 0.8
    EXPECT_EQ(label_ink::expectLabelsAtTicks(image, true, x, y, end), 5u);  // 0 to 8
}

TEST_F(DrawGraph, ModelAndComponentLines) {
    // 20 points at x = i / 20: pixel 70 + floor(28.625 i). The data are 0 at points 5..8 (bridged) and
    // at 12..16 (five: the line breaks and resumes at point 17).
    std::vector<Point> points;
    for (int i = 1; i <= 20; ++i) {
        const bool empty = (i >= 5 && i <= 8) || (i >= 12 && i <= 16);
        points.push_back({i / 20.0f, empty ? 0.0f : 5.0f, 0});
    }
    oneCurve(points);
    g.icod = 4;
    g.ifunccurves = 10;
    g.nfunc = 2;
    for (long i = 1; i <= 20; ++i) {
        g.bnt(i) = 2;       // y 372
        g.compnt(i, 1) = 6; // y 460 - 266 = 194
        g.compnt(i, 2) = 8; // y 106
    }
    g.bnt(19) = 5e6f; // far above: clamped, and the line comes back from there
    g.compnt(19, 2) = -7e6f;
    DRAWGRAPH();

    const gdi::COLORREF orange = colourRow(4);
    EXPECT_EQ(g.bnt(19), 1e6f);
    EXPECT_EQ(g.compnt(19, 2), -1e6f);
    EXPECT_EQ(pixel(100, 372), orange); // 1 -> 2 -> ...
    EXPECT_EQ(pixel(250, 372), orange); // 4 -> 9 over the four empty points
    EXPECT_EQ(pixel(380, 372), orange); // ... -> 11
    EXPECT_EQ(pixel(450, 372), kWhite); // broken from 11 (384) to 17 (556)
    EXPECT_EQ(pixel(570, 372), orange); // 17 -> 18 (585)
    EXPECT_EQ(pixel(600, 372), kWhite); // 18 -> 19 leaves the frame: not drawn
    // 19 (far above) -> 20 (642): a steep line that enters the frame near x = 642.
    EXPECT_GT(count(orange, 630, 100, 642, 110), 0);
    // Components are dashed: part of their run is drawn.
    const int dashed = count(orange, 200, 194, 380, 194);
    EXPECT_GT(dashed, 20);
    EXPECT_LT(dashed, 170);
    EXPECT_GT(count(orange, 200, 106, 380, 106), 20);
    EXPECT_EQ(g.idashed, 0);

    // With the model on the map the graph keeps its model lines but has no symbols.
    g.imodel = 1;
    DRAWGRAPH();
    EXPECT_EQ(g.ptCount, 0);
    EXPECT_EQ(pixel(250, 372), orange);
    EXPECT_EQ(count(orange, 60, 230, 630, 248), 0); // the symbols' row (y 239)

    // ifunccurves between 1 and 9 draws no model line; before the fit stage neither.
    g.imodel = 0;
    g.ifunccurves = 3;
    DRAWGRAPH();
    EXPECT_EQ(pixel(250, 372), kWhite);
    g.ifunccurves = 0;
    g.icod = 3;
    DRAWGRAPH();
    EXPECT_EQ(pixel(250, 372), kWhite);
    EXPECT_EQ(g.ptCount, 11);
}

// A curve read whose points do not come in the order of their abscissa: the model line joins them in
// that order, not in the file's, which would draw chords across the curve.
TEST_F(DrawGraph, TheModelLineOfAnUnsortedCurveRunsInAbscissaOrder) {
    const std::vector<float> xs = {0.1f, 0.9f, 0.3f, 0.7f, 0.5f};
    std::vector<Point> points;
    for (const float x : xs) points.push_back({x, 10 * x * x, 0});
    oneCurve(points);
    g.icod = 4;
    g.ifunccurves = 0;
    for (long i = 1; i <= 5; ++i) g.bnt(i) = g.ant(i);
    DRAWGRAPH();
    const gdi::COLORREF orange = colourRow(4);
    // Halfway between neighbours in abscissa: x = 0.2, 0.4, 0.6, 0.8 (pixels 184, 299, 413, 528), on the
    // chord of 10 x x between them.
    const struct {
        int x;
        double v;
    } onTheLine[] = {{184, 0.5}, {299, 1.7}, {413, 3.7}, {528, 6.5}};
    for (const auto& p : onTheLine) {
        const int y = static_cast<int>(std::lround(460 - p.v * 44.25));
        EXPECT_GT(count(orange, p.x - 1, y - 2, p.x + 1, y + 2), 0) << "x " << p.x;
    }
    // The file's first chord, 0.1 to 0.9, would cross x = 0.5 (pixel 356) at 4.1 (y 279); the curve is at
    // 2.5 (y 349) there.
    EXPECT_EQ(count(orange, 340, 270, 372, 288), 0);
}

TEST_F(DrawGraph, SquareDistributionSketchAndLegend) {
    oneCurve({{0.5f, 4, 0}});
    g.nfunc = 2;
    g.ipdistrib(2) = 5; // slot 1 has none: slot 2 takes the first box
    g.idistrib(2) = 4;  // square
    g.ninteg = 3;
    const float c[] = {0.2f, 0.6f, 1.0f}, b[] = {0.5f, 0.8f, 0.5f};
    for (int j = 1; j <= 3; ++j) g.cdist(j, 2) = c[j - 1], g.bdist(j, 2) = b[j - 1];
    g.bdistmax(2) = 1;
    g.nptyp(2) = 3;
    g.iparcode(2, 3) = 16;
    g.sParName(16) = "sq_width";
    DRAWGRAPH();

    // Box 519..659 x 1..81; extent 1.0 raised to 1.5: 93.33 pixels per unit; points at x 538, 575, 612
    // and y 49, 30, 49, closed by vertical edges down to the bottom at the first and last point.
    EXPECT_EQ(pixel(600, 81), kBlack);
    EXPECT_EQ(pixel(519, 40), kBlack);
    EXPECT_EQ(pixel(538, 65), kBlack);
    EXPECT_EQ(pixel(612, 65), kBlack);
    EXPECT_EQ(pixel(575, 65), kWhite);
    EXPECT_EQ(pixel(575, 30), kBlack);
    EXPECT_EQ(pixel(566, 83), kBlack); // half tick at 519 + 46.67
    EXPECT_EQ(pixel(566, 84), kWhite);
    EXPECT_EQ(pixel(612, 86), kBlack); // unit tick

    const auto& log = gdi::textLog(forms::form<Form3>().PGraph.hDC());
    bool found = false;
    for (const auto& r : log)
        if (r.text == "func 2  sq_width 3") {
            found = true;
            EXPECT_EQ(r.x, 561); // (519 - 70) / 0.8
            EXPECT_EQ(r.y, 13);
        }
    EXPECT_TRUE(found);
    // A normalisation of 0 leaves the box empty.
    g.bdistmax(2) = 0;
    DRAWGRAPH();
    EXPECT_EQ(pixel(538, 65), kWhite);
    EXPECT_EQ(pixel(600, 81), kBlack);
}

TEST_F(DrawGraph, FilesAndCurvesDrawnAndTheirDebugFile) {
    struct Case {
        int32_t ndlu;
        int16_t imult, imask;
        std::string lines; // of datv/fromDRAWGRAPH.txt
    };
    const std::string h = " \r\nDRAWGRAPH   file=";
    const std::vector<Case> cases = {
        {3, 1, 0, h + "1  element 1 kman=1 kmaskf=1\r\n"}, // only the first file
        {3, 2, 0,
         h + "1  element 1 kman=1 kmaskf=1\r\n" + h + "2  element 1 kman=1 kmaskf=2\r\n" + h +
             "3  element 1 kman=1 kmaskf=3\r\n"},
        {1, 1, 5, h + "1  element 1 kman=2 kmaskf=1\r\n" + h + "1  element 2 kman=2 kmaskf=2\r\n"},
        {0, 1, 0, ""}, // no data file: no curve
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TearDown();
        SetUp();
        g.idimf = 2;
        g.ndlu = c.ndlu;
        g.imult = c.imult;
        g.imask = c.imask;
        curvesPerFile();
        g.npcurve = g.nxLim = 10;
        g.xyscale(1) = 10; // 10 points per unit over 0..1
        g.xmin = 0;
        g.xmax = 1;
        g.yminS(1) = 0;
        g.ymaxS(1) = 10;
        g.graphX.redim(0, 11520);
        for (long k = 0; k < 3; ++k)
            for (long i = 1; i <= 10; ++i) {
                g.graphX(k * 10 + i) = static_cast<float>(k * 10 + i);
                g.ant(k * 10 + i) = 5;
            }
        EXPECT_EQ(DRAWGRAPH(), 0);
        EXPECT_EQ(read("datv/fromDRAWGRAPH.txt"), c.lines);
        // Every point of a drawn curve is inside the frame (the last at x 70 + 572, short of 642.5).
        const int curves = static_cast<int>(std::count(c.lines.begin(), c.lines.end(), '\n')) / 2;
        EXPECT_EQ(g.ptCount, curves * 10);
        EXPECT_EQ(g.jfich, (c.imult >= 2 ? c.ndlu : 1) + 1);
    }
}

TEST_F(DrawGraph, DegenerateInputsDrawNothingHarmful) {
    struct Case {
        std::string name;
        void (*setUp)();
        int16_t points;     // symbols expected
        bool emptyInterior; // nothing at all drawn inside the frame
    };
    static const std::vector<Point> three = {{0.2f, 3, 1}, {0.5f, 4, 1}, {0.8f, 5, 1}};
    const std::vector<Case> cases = {
        {"no data file", [] { g.ndlu = 0; }, 0, true},
        {"no points", [] { oneCurve({}); }, 0, true},
        {"one point",
         [] {
             oneCurve({{0.5f, 4, 1}});
         },
         1, false},
        {"equal abscissa limits", [] { oneCurve(three), g.xminS(3) = g.xmaxS(3) = 0.5; }, 0, true},
        {"equal ordinate limits", [] { oneCurve(three), g.yminS(1) = g.ymaxS(1) = 0; }, 0, true},
        {"reversed limits", [] { oneCurve(three), g.xminS(3) = 1, g.xmaxS(3) = 0.1; }, 0, true},
        {"no abscissa scale",
         [] {
             oneCurve(three);
             g.idimf = 2;
             g.npcurve = 3;
             g.xyscale(1) = 0;
             g.xmin = 0, g.xmax = 1;
         },
         0, true},
        {"abscissas not read",
         [] {
             oneCurve(three);
             g.graphX = Array1<float>();
         },
         0, true},
        {"more points than the arrays hold", [] { oneCurve(three), g.nxLim = 100000, g.inxny = 11000; }, 3,
         false},
        {"no graph size", [] { oneCurve(three), g.graphW = g.graphH = 0; }, 0, false},
        {"distribution without numbers",
         [] {
             oneCurve(three);
             g.nfunc = 1;
             g.ipdistrib(1) = 4;
             g.ninteg = 3;
             g.bdistmax(1) = 1;
             g.cdist(1, 1) = g.bdist(1, 1) = std::numeric_limits<float>::quiet_NaN();
             g.cdist(2, 1) = std::numeric_limits<float>::infinity();
             g.bdist(2, 1) = 1e30f;
         },
         3, false},
        {"log ordinate of non-positive values",
         [] {
             oneCurve(three);
             g.iscalOrdi = 4; // ln(I): the limits as they are
             g.ymin = -5, g.ymax = 5;
             const float nan = std::numeric_limits<float>::quiet_NaN();
             g.ant(1) = -std::numeric_limits<float>::infinity();
             g.ant(2) = nan;
             g.errnt(3) = nan;
             g.icod = 4;
             for (long i = 1; i <= 3; ++i) g.bnt(i) = nan;
         },
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setUp();
        EXPECT_EQ(DRAWGRAPH(), 0);
        EXPECT_EQ(g.ptCount, c.points);
        // Inside the axes' arrows and ticks.
        if (c.emptyInterior) {
            EXPECT_EQ(count(kWhite, 76, 24, 636, 454), 561 * 431);
        }
    }
}

TEST_F(DrawGraph, WindowStateAndMessages) {
    oneCurve({{0.5f, -4, 1}}); // no positive intensity
    g.icod = 1;
    Form3& form = forms::form<Form3>();
    forms::clearMessages();
    form.Cfit.Visible(false);
    form.CFit2.Visible(false);
    g.MP = 3;
    g.iscalOrdiCur = 2;
    g.ibacksub = 1;
    g.iHelpBeg = 1;
    DRAWGRAPH();
    EXPECT_TRUE(form.Cfit.Visible()); // one-dimensional data before any fit
    EXPECT_TRUE(form.CFit2.Visible());
    EXPECT_TRUE(form.Lbacksub.Visible());
    const auto& shown = forms::shownMessages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Intensity is negative for all pixels");
    EXPECT_EQ(shown[1].substr(0, 14), "Draw a graph\n\r");
    EXPECT_NE(shown[2].find("\n\rClick the 'Fit' button"), std::string::npos);

    // The negative-intensity message comes once per run; a replay has no guided tour.
    forms::clearMessages();
    g.iOldProcess = 1;
    DRAWGRAPH();
    EXPECT_TRUE(forms::shownMessages().empty());

    // Detector data at stage 2: the fit buttons stay hidden.
    form.Cfit.Visible(false);
    g.idimf = 2;
    g.icod = 2;
    DRAWGRAPH();
    EXPECT_FALSE(form.Cfit.Visible());
}

// "Intensity is negative for all pixels" is said of the intensities, whatever the ordinate shows of them:
// the logarithms of intensities below 1 are negative, the squares of negative ones positive. With the
// background subtracted from the curve shown, of the intensities less the background.
TEST_F(DrawGraph, TheNegativeIntensityMessageJudgesTheIntensities) {
    const struct {
        const char* name;
        int16_t ordinate;
        float intensity, bckGraph;
        bool message;
    } cases[] = {
        {"ln(I) of intensities below 1", 4, 0.5f, 0, false},
        {"ln(I) of negative intensities", 4, -0.5f, 0, true},
        {"I*I of negative intensities", 2, -0.5f, 0, true},
        {"I*I of positive intensities", 2, 0.5f, 0, false},
        {"ln(I) of intensities below the background", 4, 5, 10, true},
        {"ln(I) of intensities just above the background", 4, 10.5f, 10, false},
        {"intensities", 1, -4, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const double shown = c.intensity - c.bckGraph;
        const auto ordinate =
            static_cast<float>(c.ordinate == 2   ? shown * shown
                               : c.ordinate == 4 ? (shown >= 0 ? 1 : -1) * std::log(std::abs(shown))
                                                 : c.intensity);
        oneCurve({{0.5f, ordinate, 0.1f}});
        g.sumnt(1) = c.intensity;
        g.wnt(1) = 1;
        g.iscalOrdi = g.iscalOrdiCur = c.ordinate;
        g.ibacksub = c.bckGraph != 0;
        g.bckGraph = c.bckGraph;
        g.ymin = -5, g.ymax = 5;
        g.negMsgShown = 0;
        forms::clearMessages();
        EXPECT_EQ(DRAWGRAPH(), 0);
        const std::vector<std::string> expected =
            c.message ? std::vector<std::string>{"Intensity is negative for all pixels"}
                      : std::vector<std::string>{};
        EXPECT_EQ(forms::shownMessages(), expected);
    }
}

// The word that the intensity is negative for all pixels is for a graph with points. Over detector maps a
// filter that selects no cell leaves no intensity to speak of, whoever draws its graph, and the word waits
// for a graph with points.
TEST_F(DrawGraph, NoSelectedCellIsNoNegativeIntensity) {
    const struct Row {
        const char* name;
        int16_t idimf;
        int32_t cells;
        bool said;
    } rows[] = {
        {"detector maps, no cell selected", 2, 0, false},
        {"detector maps, cells selected", 2, 5, true},
        {"curves read", 1, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        oneCurve({{0.5f, -4, 1}});
        g.idimf = row.idimf;
        g.icomax = row.cells;
        g.icod = 2;
        g.negMsgShown = 0;
        forms::clearMessages();
        DRAWGRAPH();
        EXPECT_EQ(forms::shownMessages(),
                  row.said ? std::vector<std::string>{"Intensity is negative for all pixels"}
                           : std::vector<std::string>{});
        EXPECT_EQ(g.negMsgShown, row.said ? 1 : 0);
    }
}

TEST_F(DrawGraph, PictureOfTheWorkspaceWindow) {
    // Two curves of 200 points, a model with two components and a Schultz-like size distribution.
    g.penWidth = 2;
    g.idimf = 1;
    g.ndlu = 1;
    g.imult = 1;
    g.imask = 5;
    curvesPerFile();
    g.inxny = g.nxLim = 200;
    g.graphX.redim(0, 11520);
    for (int k = 0; k < 2; ++k)
        for (int i = 1; i <= 200; ++i) {
            const long idx = k * 200 + i;
            const float q = 0.0005f * i, guinier = 80.0f * std::exp(-q * q * 9000.0f * (k + 1)), porod = 1.2f;
            const float model = guinier + porod;
            g.graphX(idx) = q;
            g.ant(idx) = model * (1 + 0.05f * std::sin(i * 1.7f + k));
            g.errnt(idx) = 0.03f * model + 0.3f;
            g.bnt(idx) = model;
            g.compnt(idx, 1) = guinier;
            g.compnt(idx, 2) = porod;
        }
    g.xminS(3) = 0;
    g.xmaxS(3) = 0.1;
    g.iscalOrdi = 1;
    g.yminS(1) = 0;
    g.ymaxS(1) = 90;
    g.icod = 4;
    g.ifunccurves = 10;
    g.nfunc = 2;
    g.ipdistrib(1) = 4;
    g.idistrib(1) = 2;
    g.ninteg = 32;
    g.bdistmax(1) = 1;
    for (int j = 1; j <= 32; ++j) {
        const float x = 0.1f * j;
        g.cdist(j, 1) = x;
        g.bdist(j, 1) = x * x * std::exp(-2 * x) / (std::exp(-2.0f) * 1.0f);
    }
    g.nptyp(1) = 3;
    g.iparcode(1, 3) = 14;
    g.sParName(14) = "Schultz_width";
    g.menuScalAbsText = "Q";
    EXPECT_EQ(DRAWGRAPH(), 0);
    EXPECT_GT(g.ptCount, 300);

    // The sketch's legend stays whole inside the picture: no ink on its last columns.
    const QImage& picture = forms::form<Form3>().PGraph.image();
    int edge = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = picture.width() - 2; x < picture.width(); ++x)
            edge += label_ink::isInk(picture.pixel(x, y));
    EXPECT_EQ(edge, 0);

    const QPixmap grab = forms::form<Form3>().widget()->grab();
    ASSERT_FALSE(grab.isNull());
    EXPECT_TRUE(grab.save(QString::fromStdString(path("tmp/drawgraph.png"))));
}

} // namespace

// ---- On the sample set, through the windows as the README's walk-through goes

namespace {

class GraphOnTheSample : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::clearMessages();
    }
    // The filter applied as the user applies it: the mask/filter button, the kind, the first row, OK.
    static void applyFilter(const std::string& kind,
                            const std::vector<std::string>& row = {"0", "360", "5", "60"}) {
        forms::form<Form3>().Bfilter_Click();
        FFilter& filter = forms::form<FFilter>();
        filter.CFilter.Text(kind);
        filter.CFilter_Click();
        for (size_t i = 0; i < row.size(); ++i) filter.Tfilter[static_cast<int>(i)].Text(row[i]);
        filter.FCOK.Click();
    }
    // Every bin of the curve shown that holds cells lies inside the graph's limits and has its symbol; on
    // the linear graph the limits are the curve's own, not a range far above it. Returns the bins.
    static size_t everyBinDrawn() {
        std::vector<long> bins, missed;
        float highest = 0;
        for (long b = 1; b <= g.npcurve; ++b)
            if (g.wnt(b) != 0) {
                bins.push_back(b);
                highest = std::max(highest, g.ant(b));
            }
        if (g.iscalOrdi == 1) {
            EXPECT_LT(g.ymax, 1.5 * highest);
        }
        const std::vector<int32_t> drawn(&g.ptIdx(1), &g.ptIdx(1) + g.ptCount);
        for (const long b : bins) {
            const double x = g.xmin + g.graphX(b) / g.xyscale(1);
            const bool inside = x > g.xmin && x < g.xmax && g.ant(b) > g.ymin && g.ant(b) < g.ymax;
            if (!inside || std::find(drawn.begin(), drawn.end(), b) == drawn.end()) missed.push_back(b);
        }
        EXPECT_EQ(missed, std::vector<long>{})
            << missed.size() << " of " << bins.size() << " bins, limits " << g.xmin << " .. " << g.xmax
            << " by " << g.ymin << " .. " << g.ymax;
        EXPECT_EQ(g.ptCount, static_cast<int16_t>(bins.size()));
        return bins.size();
    }
    // The texts the last graph drawing printed.
    static std::vector<std::string> lastGraphTexts() {
        const auto& log = gdi::textLog(forms::form<Form3>().PGraph.hDC());
        std::vector<std::string> texts;
        for (size_t i = drawnFrom; i < log.size(); ++i) texts.push_back(log[i].text);
        return texts;
    }
    static void markGraph() { drawnFrom = gdi::textLog(forms::form<Form3>().PGraph.hDC()).size(); }
    static bool has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static inline size_t drawnFrom = 0;
};

} // namespace

// The first graph of the sample, before the graph settings were ever opened: both axes carry their
// titles, the intensities (tens of thousands) with the factor their labels are divided by.
TEST_F(GraphOnTheSample, TheFirstGraphTitlesItsAxesAndTheOrdinateFactor) {
    markGraph();
    applyFilter("sector_Radius");
    ASSERT_GT(g.ptCount, 20);
    ASSERT_GE(g.ymax, 1000);
    const std::vector<std::string> texts = lastGraphTexts();
    EXPECT_TRUE(has(texts, "cell number"));
    EXPECT_TRUE(has(texts, "Intensity /1000.")) << ::testing::PrintToString(texts);
}

// A sector_Angle filter after a ln(Q) / ln(I) graph: the abscissa falls back to the angle, 0 to 360
// degrees titled "angle", and the curve is drawn whole; back on a radial filter the cells fit again.
TEST_F(GraphOnTheSample, AnAngleFilterAfterALogScaleIsDrawnOverTheAngle) {
    applyFilter("sector_Radius");
    // A click beside the ordinate axis opens the settings.
    openGraphSettings("ordinate");
    logLogGraph();
    FMenuScal& scales = forms::form<FMenuScal>();
    ASSERT_LT(g.xmin, 0);
    ASSERT_EQ(g.iscalOrdi, 4);

    markGraph();
    applyFilter("sector_Angle");
    EXPECT_EQ(g.imask, 4);
    EXPECT_EQ(g.xmin, 0);
    EXPECT_EQ(g.xmax, 360);
    EXPECT_EQ(scales.ComboScalAbs.Text(), "cell_number");
    std::vector<std::string> texts = lastGraphTexts();
    EXPECT_TRUE(has(texts, "angle")) << ::testing::PrintToString(texts);
    EXPECT_FALSE(has(texts, "ln()"));
    EXPECT_TRUE(has(texts, "ln(I)"));
    // Every bin of the ring that holds data has its symbol.
    int withData = 0;
    for (long i = 1; i <= 360; ++i) withData += g.graphX(i) > 0 && std::fabs(g.ant(i)) > 0.001f;
    EXPECT_GT(withData, 60);
    EXPECT_EQ(g.ptCount, withData);

    markGraph();
    applyFilter("sector_Radius");
    EXPECT_EQ(g.xmin, 0);
    EXPECT_NEAR(g.xmax, graph_limits::radialExtent(g.nx, g.ny, g.Centre(g.Nbc + 1), g.Centre(g.Nbc + 21)),
                1e-4);
    texts = lastGraphTexts();
    EXPECT_TRUE(has(texts, "cell number"));
}

// The ring's curve on the linear graph, then on ln(Q) / ln(I) and back: every bin that holds cells lies
// inside the automatic limits, which are the curve's own, and has its symbol.
TEST_F(GraphOnTheSample, TheLinearGraphDrawsTheWholeCurveWithinItsOwnLimits) {
    applyFilter("sector_Radius");
    EXPECT_EQ(everyBinDrawn(), 96u) << "linear";
    openGraphSettings("ordinate");
    logLogGraph();
    // On ln(Q) the cells regroup into other bins.
    EXPECT_EQ(everyBinDrawn(), 71u) << "ln(Q) / ln(I)";
    openGraphSettings("ordinate");
    graphScales("cell_number", "Intensity");
    EXPECT_EQ(everyBinDrawn(), 96u) << "linear again";
}

// The outer part of the ring and the whole ring, whose cells near the beam are some 500 times brighter, one
// after the other: limits the user never typed follow each new curve, whether the filter is applied through
// its button or replayed from a history, after graph settings confirmed without typing and their record
// replayed, after the data are read again, on the linear graph, on ln(Q) / ln(I) and on the linear graph
// again. Every bin that holds cells is drawn after each step.
TEST_F(GraphOnTheSample, LimitsNeverTypedFollowEachNewCurve) {
    const std::vector<std::string> outer = {"0", "360", "30", "60"}, whole = {"0", "360", "5", "60"};
    const auto replay = [](const std::string& kind, const std::vector<std::string>& row) {
        std::string line = kind + " none 0";
        for (size_t i = 0; i < 24; ++i) line += " " + (i < row.size() ? row[i] : std::string("0"));
        ASSERT_EQ(replayFilterRecord(line), 0);
    };
    FMenuScal& scales = forms::form<FMenuScal>();
    std::string settings, logLog; // records of graph settings confirmed
    const auto confirmSettings = [&] {
        openGraphSettings("ordinate");
        scales.CScalOK_Click();
        settings = history::graphParametersRecord(scales.settingsRecord())[1];
    };
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"outer", [&] { applyFilter("sector_Radius", outer); }},
        {"whole", [&] { applyFilter("sector_Radius", whole); }},
        {"outer again", [&] { applyFilter("sector_Radius", outer); }},
        {"whole replayed", [&] { replay("sector_Radius", whole); }},
        {"outer replayed", [&] { replay("sector_Radius", outer); }},
        {"a rectangle replayed beyond the ring's radius",
         [&] {
             replay("rectangle_H", {"1", "110", "60", "70"});
         }},
        {"settings confirmed without typing, then whole",
         [&] {
             confirmSettings();
             applyFilter("sector_Radius", whole);
         }},
        {"settings confirmed and their record replayed, then outer",
         [&] {
             confirmSettings();
             ASSERT_EQ(replayGraphParamsRecord(settings), 0);
             replay("sector_Radius", outer);
         }},
        {"ln(Q) / ln(I) on outer",
         [&] {
             openGraphSettings("ordinate");
             logLogGraph();
             logLog = history::graphParametersRecord(scales.settingsRecord())[1];
         }},
        {"ln(Q) / ln(I), whole", [&] { applyFilter("sector_Radius", whole); }},
        {"ln(Q) / ln(I), outer replayed", [&] { replay("sector_Radius", outer); }},
        {"ln(Q) / ln(I), whole replayed", [&] { replay("sector_Radius", whole); }},
        {"ln(Q) / ln(I), the data read again, then outer",
         [&] {
             f->CReadFiles_Click();
             f->EnterDataOK_Click();
             applyFilter("sector_Radius", outer);
         }},
        {"ln(Q) / ln(I), whole", [&] { applyFilter("sector_Radius", whole); }},
        {"linear again on whole",
         [&] {
             openGraphSettings("ordinate");
             graphScales("cell_number", "Intensity");
         }},
        {"outer, linear", [&] { applyFilter("sector_Radius", outer); }},
        {"outer, the record of ln(Q) / ln(I) chosen on it replayed, then whole",
         [&] {
             applyFilter("sector_Radius", outer);
             ASSERT_EQ(replayGraphParamsRecord(logLog), 0);
             applyFilter("sector_Radius", whole);
         }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_GT(everyBinDrawn(), 20u);
    }
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
}

// Limits the user typed stay for every new curve, typed in the graph settings or replayed from their record,
// on the linear graph and on ln(Q) / ln(I).
TEST_F(GraphOnTheSample, TypedLimitsStayForTheNextCurves) {
    FMenuScal& scales = forms::form<FMenuScal>();
    const auto typeLimits = [&](const char* lo, const char* hi) {
        openGraphSettings("ordinate");
        for (auto [box, text] : {std::pair{&scales.TxtYMin, lo}, std::pair{&scales.TxtYMax, hi}}) {
            box->Text(text);
            int key = 13;
            box->onKeyPress(key);
        }
        scales.CScalOK_Click();
    };
    const auto replayLimits = [&](const char* lo, const char* hi) {
        history::GraphParametersRecord r = scales.settingsRecord();
        r.ymin = lo;
        r.ymax = hi;
        ASSERT_EQ(replayGraphParamsRecord(history::graphParametersRecord(r)[1]), 0);
    };
    const struct {
        const char* how;
        bool logLog, replayed;
        const char *lo, *hi;
    } cases[] = {{"typed", false, false, "-5", "40"},
                 {"replayed", false, true, "-3", "30"},
                 {"typed on ln(Q) / ln(I)", true, false, "-2", "4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        applyFilter("sector_Radius", {"0", "360", "30", "60"});
        if (c.logLog) {
            openGraphSettings("ordinate");
            logLogGraph();
        }
        if (c.replayed) {
            replayLimits(c.lo, c.hi);
        } else {
            typeLimits(c.lo, c.hi);
        }
        const double lo = std::stod(c.lo), hi = std::stod(c.hi);
        ASSERT_EQ(g.ymin, lo);
        ASSERT_EQ(g.ymax, hi);
        for (const auto* ring : {"5", "20"}) {
            applyFilter("sector_Radius", {"0", "360", ring, "60"});
            EXPECT_EQ(g.ymin, lo) << ring;
            EXPECT_EQ(g.ymax, hi) << ring;
        }
        if (c.logLog) {
            openGraphSettings("ordinate");
            graphScales("cell_number", "Intensity");
        }
    }
}
// The graph draws the curves regrouped in bins from Xmin, of the width the abscissa's choice set: limits
// typed wider than the bins reach, as far as ±1E+30 on ln(Q), leave every point beyond them. The message
// says so, and where the bins end: the points lie between the limits.
TEST_F(GraphOnTheSample, LimitsWiderThanTheBinsSaySoWhereTheyEnd) {
    applyFilter("sector_Radius");
    logLogGraph();
    ASSERT_GT(g.ptCount, 20);
    const double width = 1 / static_cast<double>(g.xyscale(1));
    const auto typeLimits = [](const char* lo, const char* hi) {
        openGraphSettings("abscissa");
        FMenuScal& scales = forms::form<FMenuScal>();
        for (auto [box, text] : {std::pair{&scales.TxtXmin, lo}, std::pair{&scales.TxtXmax, hi}}) {
            box->Text(text);
            int key = 13;
            box->onKeyPress(key);
        }
        g.negMsgShown = 0;
        forms::clearMessages();
        scales.CScalOK_Click();
    };
    for (const auto& [lo, hi, xmin, xmax] :
         {std::tuple{"-1E+30", "1E+30", "-1E+30", "1E+30"},
          std::tuple{"-3.4028235E+38", "3.4028235E+38", "-3.402823E+38", "3.402823E+38"}}) {
        SCOPED_TRACE(lo);
        typeLimits(lo, hi);
        EXPECT_EQ(g.ptCount, 0);
        const std::string end = generalSingle(static_cast<float>(g.xmin + g.nxLim * width));
        EXPECT_EQ(forms::shownMessages(),
                  std::vector<std::string>{
                      "No point of the curves lies between Xmin=" + std::string(xmin) + " and " + end +
                      ", where the " + plainText(g.nxLim) + " bins the graph draws end (each " +
                      generalSingle(static_cast<float>(width)) +
                      " wide, as the abscissa was chosen): the graph holds none up to Xmax=" + xmax +
                      ". Limits closer together, or the abscissa chosen again, show "
                      "the curves."});
    }
    // Limits the bins reach draw what lies between them, with no message.
    typeLimits("-7", "-1");
    EXPECT_GT(g.ptCount, 10);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
}

// A rectangle_H filter over the whole width: its last column, at the abscissa's end, has its symbol, and
// the picture box shows it whole, with the rest of the graph's surface (the arrow of the abscissa axis
// beyond), inside the graph's frame: the box is not narrower than the surface painted into it.
TEST_F(GraphOnTheSample, TheLastColumnOfARectangleHasItsSymbolInView) {
    applyFilter("rectangle_H", {"1", "128", "60", "69"});
    ASSERT_EQ(g.ptCount, 128) << "a symbol for every column";
    ASSERT_EQ(g.ptIdx(g.ptCount), 128);
    Form3& w = forms::form<Form3>();
    const QRect box = w.PGraph.widget()->geometry();
    const int symbolRight = static_cast<int>(g.ptX(g.ptCount)) + axes::kGraphOrigin + 3;
    EXPECT_LT(symbolRight, box.width()) << "the last column's symbol";
    EXPECT_GE(box.width(), g.graphW + axes::kGraphOrigin) << "the surface";
    EXPECT_TRUE(w.Graph.innerRect().contains(box))
        << box.x() << ", " << box.width() << " in " << w.Graph.innerRect().x() << ", "
        << w.Graph.innerRect().width();
}
