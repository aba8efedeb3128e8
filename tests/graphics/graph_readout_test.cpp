#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/form1.h"
#include "graphics/axes.h"
#include "graphics/curve_colours.h"
#include "graphics/fmenuscal.h"
#include "graphics/graph_readout.h"
#include "graphics/graph_renderer.h"
#include "graphics/virtual_dc.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

using namespace graph_readout;

TEST(GraphReadoutZones, ByTheTwoAxes) {
    struct Case {
        float x, y;
        const char* previous;
        const char* zone;
    };
    // Axes at x = 70 and y = 460.
    const Case cases[] = {
        {30, 200, "Graph", "ordinate"},     {300, 500, "Graph", "abscissa"},
        {30, 500, "Graph", "coordinates"},  {300, 200, "ordinate", "Graph"},
        {70, 200, "abscissa", "abscissa"},  {70, 200, "Graph", "Graph"},
        {300, 460, "ordinate", "ordinate"}, {70, 460, "", ""},
        {69.5f, 460, "", "ordinate"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zoneAt(c.x, c.y, 70, 460, c.previous), c.zone) << c.x << " " << c.y << " " << c.previous;
}

TEST(GraphReadoutPoints, PlaceFileAndCurveOfAPoint) {
    struct Case {
        int32_t u, stride, perFile;
        PointPlace want;
    };
    const Case cases[] = {
        {4 * 360 + 7, 360, 3, {2, 2, 7}}, // 2 files of 3 curves: the fifth curve
        {360, 360, 3, {1, 1, 360}},       // the last slot of the first curve stays in it
        {361, 360, 3, {1, 2, 1}},
        {27, 10, 1, {3, 1, 7}}, // one-dimensional data: a curve of 10 points per file
        {0, 360, 3, {1, 1, 0}}, // no point plotted: entry 0
        {25, 0, 0, {1, 1, 25}}, // no stride, no curves: nothing to divide by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        const PointPlace p = placeOf(c.u, c.stride, c.perFile);
        EXPECT_EQ(p.file, c.want.file);
        EXPECT_EQ(p.curve, c.want.curve);
        EXPECT_EQ(p.place, c.want.place);
    }
    EXPECT_EQ(curvesPerFileOf(6, 2), 3);
    EXPECT_EQ(curvesPerFileOf(5, 2), 2); // 2.5 to the even 2
    EXPECT_EQ(curvesPerFileOf(0, 2), 1);
    EXPECT_EQ(curvesPerFileOf(4, 0), 1);
}

TEST(GraphReadoutPoints, NearestSymbolFirstOfEquals) {
    Array1<float> x{0, 10}, y{0, 10};
    x(1) = 100, y(1) = 100;
    x(2) = 120, y(2) = 100;
    x(3) = 110, y(3) = 100;
    EXPECT_EQ(nearestPoint(100, 100, x, y, 3), 1);
    EXPECT_EQ(nearestPoint(120, 101, x, y, 3), 2);
    EXPECT_EQ(nearestPoint(105, 100, x, y, 3), 1); // as near to 1 as to 3: the first
    EXPECT_EQ(nearestPoint(105, 100, x, y, 0), 0);
    EXPECT_EQ(nearestPoint(5000, 5000, x, y, 3), 0); // beyond 1e7 squared pixels
}

TEST(GraphReadoutPoints, PlainIntensityAndTexts) {
    EXPECT_FLOAT_EQ(plainIntensity(2.5f, 1), 2.5f);
    EXPECT_FLOAT_EQ(plainIntensity(-9, 2), 3);
    EXPECT_FLOAT_EQ(plainIntensity(0.25f, 3), 4);
    EXPECT_FLOAT_EQ(plainIntensity(0.25f, 5), 4);
    EXPECT_FLOAT_EQ(plainIntensity(std::log(7.0f), 4), 7);
    EXPECT_FLOAT_EQ(plainIntensity(3, 6), 0);
    EXPECT_FLOAT_EQ(plainIntensity(3, 7), 0);
    EXPECT_FLOAT_EQ(plainIntensity(0, 3), 0);   // no number: 0
    EXPECT_FLOAT_EQ(plainIntensity(500, 4), 0); // beyond a single
    EXPECT_EQ(filterWord(3), " sector=");
    EXPECT_EQ(filterWord(6), " rectangle=");
    EXPECT_EQ(filterWord(0), " filter=");

    PointValues p;
    p.place = {1, 2, 7};
    p.scaled = 0.5f;
    p.intensity = 2;
    p.calcScaled = 0.25f;
    p.calcIntensity = 4;
    p.qx = 0.0125f;
    p.qy = -0.003f;
    p.q = 0.0129f;
    p.imask = 3;
    EXPECT_EQ(pointMessage(p),
              "abscissa=7 scaled(int)=0.50 intensity=2.00\n\r calc_scaled(int)=0.25 "
              "calc_intensity=4.00\n\r qx=0.01250 qy=-0.00300 q=0.01290\n\r file=1 sector=2");
}

namespace {

class GraphClicks : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        g.penWidth = 1;
        w = &forms::form<Form3>();
        forms::clearMessages();
    }
    void TearDown() override {
        g.vdcGraph.reset();
        for (long i = 1; i <= 4; ++i)
            if (g.fontTable(i)) gdi::DeleteObject(g.fontTable(i)), g.fontTable(i) = 0;
        WindowsTest::TearDown();
    }
    // A click on the picture; the message it showed ("" for none).
    std::string click(double x, double y) {
        forms::clearMessages();
        w->PGraph_MouseDown(1, 0, static_cast<float>(x), static_cast<float>(y));
        const auto& shown = forms::shownMessages();
        EXPECT_LE(shown.size(), 1u);
        return shown.empty() ? "" : shown.back();
    }
    // Where symbol p is painted on the picture.
    static std::pair<double, double> painted(int p) {
        return {g.ptX(p) + axes::kGraphOrigin, g.ptY(p) + axes::kGraphOrigin};
    }
    Form3* w = nullptr;
};

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// Detector data: two files with two sectors each, curves of npcurve slots. A click on each painted
// symbol names that point: its place, its values, its file and sector.
TEST_F(GraphClicks, EachPlottedPointOfSectorCurvesIsNamed) {
    g.idimf = 2;
    g.ndlu = 2;
    g.imult = 2;
    g.imask = 3;
    g.repeatTab(24) = 4; // two sectors
    curvesPerFile();
    ASSERT_EQ(g.nbCurves, 4);
    g.npcurve = 50;
    g.nxLim = 40;
    g.graphX.redim(0, 11520);
    for (long i = 0; i <= 11520; ++i) g.graphX(i) = static_cast<float>(i);
    g.xmin = 0;
    g.xmax = 50;
    g.xyscale(1) = 1;
    g.iscalOrdi = g.iscalOrdiCur = 1;
    g.yminS(1) = 0;
    g.ymaxS(1) = 10;
    for (int k = 0; k < 4; ++k)
        for (int r : {5, 20, 35}) {
            g.ant(k * 50 + r) = 1 + 2.0f * k + r / 20.0f;
            g.qnt(k * 50 + r) = 0.001f * r;
        }
    ASSERT_EQ(DRAWGRAPH(), 0);
    ASSERT_EQ(g.ptCount, 12);

    for (int p = 1; p <= g.ptCount; ++p) {
        const int u = g.ptIdx(p), k = u / 50, r = u % 50;
        SCOPED_TRACE(u);
        const auto [x, y] = painted(p);
        const std::string text = click(x, y);
        EXPECT_EQ(g.graphZone, "Graph");
        EXPECT_EQ(text.rfind("abscissa=" + std::to_string(r) + " scaled(int)=", 0), 0u) << text;
        char q[32];
        std::snprintf(q, sizeof q, " q=%.5f", 0.001 * r);
        EXPECT_NE(text.find(q), std::string::npos) << text;
        EXPECT_TRUE(
            endsWith(text, " file=" + std::to_string(k / 2 + 1) + " sector=" + std::to_string(k % 2 + 1)))
            << text;
    }
}

// One-dimensional data: each file's curve takes inxny slots, not npcurve. Two symbols 20 pixels apart:
// a click on the right one names it, not its left neighbour.
TEST_F(GraphClicks, OneDimensionalCurvesAndNeighbouringSymbols) {
    g.idimf = 1;
    g.ndlu = 2;
    g.imult = 2;
    g.imask = 0;
    curvesPerFile();
    g.npcurve = 360;
    g.inxny = g.nxLim = 10;
    g.graphX.redim(0, 11520);
    g.xminS(3) = 0;
    g.xmaxS(3) = 1;
    g.iscalOrdi = g.iscalOrdiCur = 4; // ln(I)
    g.yminS(1) = 0;
    g.ymaxS(1) = 10;
    g.ymin = 0;
    g.ymax = 10;
    const float step = 20.0f / 572.5f; // 20 pixels along x
    for (int f = 1; f <= 2; ++f)
        for (int r = 1; r <= 10; ++r) {
            const int u = (f - 1) * 10 + r;
            g.graphX(u) = 0.05f + (r - 1) * step;
            g.ant(u) = static_cast<float>(std::log(10.0 * f));
        }
    ASSERT_EQ(DRAWGRAPH(), 0);
    ASSERT_EQ(g.ptCount, 20);
    for (int p = 1; p <= g.ptCount; ++p) {
        const int u = g.ptIdx(p), f = (u - 1) / 10 + 1, r = (u - 1) % 10 + 1;
        SCOPED_TRACE(u);
        if (p > 1 && g.ptY(p) == g.ptY(p - 1)) {
            EXPECT_GE(g.ptX(p) - g.ptX(p - 1), 19); // the neighbour about 20 pixels to the left
        }
        const auto [x, y] = painted(p);
        const std::string text = click(x, y);
        EXPECT_EQ(text.rfind("abscissa=" + std::to_string(r) + " ", 0), 0u) << text;
        EXPECT_NE(text.find(" intensity=" + std::to_string(10 * f) + ".00"), std::string::npos) << text;
        EXPECT_TRUE(endsWith(text, " file=" + std::to_string(f) + " filter=1")) << text;
    }
}

// Left of and below the axes: the settings zones, which show nothing and preset the axis choices;
// a click on an axis line keeps the zone; without a plotted point the read-out names entry 0.
TEST_F(GraphClicks, SettingsZonesAndTheAxisLines) {
    g.idimf = 2;
    g.ndlu = 0;
    g.nbCurves = 0;
    g.xmax = g.ymax = 1;
    ASSERT_EQ(DRAWGRAPH(), 0);
    ASSERT_EQ(g.ptCount, 0);
    const double axisX = g.xmarg + axes::kGraphOrigin, axisY = g.ymarg + axes::kGraphOrigin;

    g.iregs = 0;
    g.iylim = 2;
    g.sOrdinate = "ln(I)";
    // The settings zones open the graph settings with the axes preset from the graph last drawn.
    FMenuScal& settings = forms::form<FMenuScal>();
    EXPECT_EQ(click(axisX - 10, 100), "");
    EXPECT_EQ(g.graphZone, "ordinate");
    EXPECT_TRUE(settings.Visible());
    EXPECT_EQ(settings.ComboScalAbs.Text(), "cell_number");
    EXPECT_EQ(settings.ComboScalOrdi.Text(), "ln(I)");

    g.iregs = 2;
    g.sAbscissa = "";
    g.iylim = 0;
    settings.ComboScalAbs.Text("Q");
    EXPECT_EQ(click(axisX + 100, axisY + 10), "");
    EXPECT_EQ(g.graphZone, "abscissa");
    EXPECT_EQ(settings.ComboScalAbs.Text(), "Q"); // no axis name drawn yet: the choice stays
    EXPECT_EQ(settings.ComboScalOrdi.Text(), "Intensity");
    EXPECT_EQ(click(axisX - 10, axisY + 10), "");
    EXPECT_EQ(g.graphZone, "coordinates");
    EXPECT_EQ(click(axisX, 100), "");
    EXPECT_EQ(g.graphZone, "coordinates");

    // In the plotting area with no symbol: entry 0, without a division by the missing curves.
    const std::string text = click(axisX + 100, 100);
    EXPECT_EQ(g.graphZone, "Graph");
    EXPECT_EQ(text.rfind("abscissa=0 ", 0), 0u) << text;
    EXPECT_TRUE(endsWith(text, " file=1 filter=1")) << text;
    // The axis line after it: the read-out again.
    EXPECT_NE(click(axisX, 100), "");
}
