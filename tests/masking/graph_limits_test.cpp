#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/axes.h"
#include "masking/graph_limits.h"
#include "state/program_state.h"

namespace {

constexpr double kPil = 0.5, kRatio = 0.004; // Q of one cell about 0.002

class GraphLimits : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        g.Nbc = 4;
        g.idimf = 2;
        g.nx = g.ny = 128;
        g.pil = kPil;
        g.ratioCellDist = kRatio;
        centre(64.5f, 64.0f);
        g.iregs = 0;
        g.iiq = 1;
        g.iscalAbs = 1;
        g.iscalOrdi = 1;
        g.repeatTab(24) = 2;
    }
    void TearDown() override { axes::titleChoices().abscissa = nullptr; }
    // Beam centre of data file 1, also the centre in use.
    static void centre(float x, float y) {
        g.Centre(g.Nbc + 1) = x;
        g.Centre(g.Nbc + 21) = y;
        g.centreXY(1) = x;
        g.centreXY(2) = y;
    }
    static double q(double cells) { return kPil * std::sin(kRatio * cells); }
    // Curves read of 3 points each, file after file, as the reading step leaves them: their abscissae over
    // Q and their intensities.
    static void curvesRead(const std::vector<double>& q, const std::vector<double>& I) {
        g.idimf = 1;
        g.imask = 1;
        g.inxny = 3;
        g.ndlu = static_cast<int32_t>(q.size() / 3);
        for (size_t i = 0; i < q.size(); ++i) {
            g.absPoint(static_cast<long>(i + 1)) = q[i];
            g.amt(static_cast<long>(i + 1)) = static_cast<float>(I[i]);
        }
        g.npt1D = 3;
        g.iiq = 2;
    }
};

TEST_F(GraphLimits, DefaultAbscissaFollowsTheFilterTypeAndTheDetector) {
    const struct {
        int16_t imask;
        float xc, yc;
        int32_t ixm0; // first coordinate (start angle of a sector)
        double xmin, xmax;
        int16_t kms;
        int32_t nxLim;
        double bins; // graph bins across the limits
    } cases[] = {
        {1, 64.5f, 64, 0, 0, 128, 1, 128, 128},      {2, 64.5f, 64, 0, 0, 128, 2, 126, 128},
        {3, 64.5f, 64, 0, 0, 73.46, 3, 128, 128},    {3, 64, 64, 0, 0, 72.96, 3, 128, 128},
        {3, 64, 100, 0, 0, 36 + 72.96, 3, 128, 128}, {4, 64.5f, 64, 10, 0, 360, 4, 128, 128},
        {4, 64.5f, 64, -30, -180, 180, 4, 128, 128}, {5, 64.5f, 64, 0, 0, 128, 1, 128, 128},
        {6, 64.5f, 64, 0, 0, 128, 1, 128, 128},      {7, 64.5f, 64, 0, 0, 73.46, 3, 128, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.imask) + " centre " + std::to_string(c.xc) + "," +
                     std::to_string(c.yc));
        SetUp();
        g.imask = c.imask;
        g.IXM(0) = c.ixm0;
        centre(c.xc, c.yc);
        EXPECT_EQ(PGRGLIMT(), 0);
        EXPECT_NEAR(g.xmin, c.xmin, 1e-5);
        EXPECT_NEAR(g.xmax, c.xmax, 1e-5);
        EXPECT_EQ(g.kms, c.kms);
        EXPECT_EQ(g.nxLim, c.nxLim);
        EXPECT_NEAR(g.xyscale(1) * (g.xmax - g.xmin), c.bins, 1e-3);
        EXPECT_NEAR(g.xminR4, g.xyscale(1) * g.xmin, 1e-3);
        // The three stored versions: cells, Q, last set.
        EXPECT_EQ(g.xminS(1), g.xmin);
        EXPECT_EQ(g.xmaxS(1), g.xmax);
        EXPECT_EQ(g.xminS(3), g.xmin);
        EXPECT_EQ(g.xmaxS(3), g.xmax);
        if (c.kms == 3) {
            EXPECT_NEAR(g.xmaxS(2), q(c.xmax), 1e-7);
        } else if (c.kms == 1) {
            EXPECT_NEAR(g.xmaxS(2), q(128 - c.xc), 1e-7);
        }
        EXPECT_EQ(g.iregs, 3);
    }
}

TEST_F(GraphLimits, TransformedAbscissaeStartOneCellFromTheCentre) {
    // 1/Q: symmetric about 0 on a rectangle, from 0 on a radial sector; xmax is 1 over the Q one cell out.
    g.iscalAbs = 5;
    g.imask = 1;
    PGRGLIMT();
    EXPECT_NEAR(g.xmax, 1 / q(1), 1e-2);
    EXPECT_EQ(g.xmin, -g.xmax);

    SetUp();
    g.iscalAbs = 5;
    g.imask = 3;
    PGRGLIMT();
    EXPECT_NEAR(g.xmax, 1 / q(1), 1e-2);
    EXPECT_EQ(g.xmin, 0);
    EXPECT_NEAR(g.xyscale(1), 128 / g.xmax, 1e-4);

    // Q*Q on a radial sector: 0 .. the square of the Q at the detector's far corner.
    SetUp();
    g.iscalAbs = 2;
    g.imask = 3;
    PGRGLIMT();
    EXPECT_EQ(g.xmin, 0);
    EXPECT_NEAR(g.xmax, q(73.46) * q(73.46), 1e-9);

    // ln(Q): from the log of the Q one cell out to that of the far Q.
    SetUp();
    g.iscalAbs = 7;
    g.imask = 3;
    PGRGLIMT();
    EXPECT_NEAR(g.xmin, std::log(q(1)), 1e-5);
    EXPECT_NEAR(g.xmax, std::log(q(73.46)), 1e-5);
}

TEST_F(GraphLimits, FixedStepAndEqualLimitsGiveAUsableScale) {
    g.imask = 1;
    g.Step1D = 0.25f;
    PGRGLIMT();
    EXPECT_EQ(g.xyscale(1), 0.25f);
    EXPECT_EQ(g.xminR4, 0.0f);

    // Limits of zero span: one abscissa unit across the graph, never an infinite factor.
    SetUp();
    g.imask = 1;
    g.iregs = 1;
    g.xminS(1) = g.xmaxS(1) = 10;
    PGRGLIMT();
    EXPECT_EQ(g.xmin, 10);
    EXPECT_EQ(g.xmax, 10);
    EXPECT_EQ(g.xyscale(1), 128.0f);
    EXPECT_EQ(g.xminR4, 1280.0f);
}

TEST_F(GraphLimits, LimitsSetByTheUserSurviveLaterCalls) {
    g.imask = 3;
    PGRGLIMT();
    const float scale = g.xyscale(1);
    g.iregs = 3;
    g.xminS(3) = 5;
    g.xmaxS(3) = 50;
    for (int16_t type : {3, 1, 5}) {
        g.imask = type;
        PGRGLIMT();
        EXPECT_EQ(g.xmin, 5);
        EXPECT_EQ(g.xmax, 50);
        EXPECT_EQ(g.iregs, 3);
        EXPECT_EQ(g.xyscale(1), scale); // the factor of their time
    }
    // A new scale: the defaults are not recomputed, the unit follows the abscissa list.
    g.iregs = 2;
    axes::titleChoices().abscissa = [] { return std::string("cell_number"); };
    g.imask = 1;
    PGRGLIMT();
    EXPECT_EQ(g.iiq, 1);
    EXPECT_EQ(g.xmax, g.xmaxS(1));
    g.iregs = 2;
    axes::titleChoices().abscissa = [] { return std::string("Q"); };
    PGRGLIMT();
    EXPECT_EQ(g.iiq, 2);
    EXPECT_EQ(g.xmax, g.xmaxS(2));
}

// The abscissa of an angle filter is the angle: a scale of Q (ln Q here) chosen for a radial filter
// gives way to the angle, 0..360 degrees in plain units, whether the limits were to be computed (the
// filter button) or kept; back on a Q filter, the angle's limits give way to the cells. A change within
// one kind keeps the scale.
TEST_F(GraphLimits, AChangeBetweenAngleAndQFiltersTakesAnAbscissaThatFits) {
    for (int32_t state : {0, 3}) {
        SCOPED_TRACE(state);
        SetUp();
        g.menuScalAbsText = "ln(Q)";
        g.iscalAbs = 7;
        g.iiq = 2;
        g.imask = 3;
        PGRGLIMT();
        g.iregs = state;
        g.imask = 1;
        PGRGLIMT();
        EXPECT_EQ(g.iscalAbs, 7);
        ASSERT_LT(g.xmin, 0);

        g.iregs = state;
        g.imask = 4;
        g.IXM(0) = 10;
        PGRGLIMT();
        EXPECT_EQ(g.xmin, 0);
        EXPECT_EQ(g.xmax, 360);
        EXPECT_EQ(g.iscalAbs, 1);
        EXPECT_EQ(g.iiq, 1);
        EXPECT_EQ(g.menuScalAbsText, "cell_number");
        EXPECT_NEAR(g.xyscale(1), 128.0 / 360, 1e-6);
        EXPECT_EQ(g.iregs, 3);

        g.iregs = state;
        g.imask = 3;
        PGRGLIMT();
        EXPECT_EQ(g.xmin, 0);
        EXPECT_NEAR(g.xmax, 73.46, 1e-5);
        EXPECT_EQ(g.iiq, 1);
        EXPECT_EQ(g.menuScalAbsText, "cell_number");
    }
}

TEST_F(GraphLimits, OrdinateLimitsByState) {
    g.imask = 1;
    g.ymin = 1;
    g.ymax = 900;
    g.yminS(2) = -3;
    g.ymaxS(2) = 30;
    // State 0 with the plain intensity: the current limits are stored in cell units and stay unfixed.
    PGRGLIMT();
    EXPECT_EQ(g.yminS(1), 1);
    EXPECT_EQ(g.ymaxS(1), 900);
    EXPECT_EQ(g.iylim, 0);
    EXPECT_EQ(g.yminCur, 1);
    EXPECT_EQ(g.ymaxCur, 900.0f);

    // State 1: the stored version of the ordinate code, then fixed.
    g.iylim = 1;
    g.iscalOrdi = 3;
    PGRGLIMT();
    EXPECT_EQ(g.ymin, -3);
    EXPECT_EQ(g.ymax, 30);
    EXPECT_EQ(g.iylim, 3);
    EXPECT_EQ(g.yminS(3), -3);
    EXPECT_EQ(g.ymaxS(3), 30);
    g.ymin = g.ymax = 0;
    PGRGLIMT();
    EXPECT_EQ(g.ymax, 30);

    // State 2: automatic, from the extremes the curves left: the end the code gives and a tenth of it on
    // the other side of 0, in order, so that the settings record the graph writes replays. An end below 0
    // is the lower limit, but for the intensity and its logarithm, whose points all lie below their end:
    // there the end stays the upper limit, with the same span below it.
    g.bckGraph = 100;
    g.invIMax = 0.1;
    g.q2IMax = 40;
    g.IAtQMax = 500;
    g.qpIMax = 8;
    g.ibacksub = 1;
    const struct {
        int16_t code;
        double ymaxS1; // stored intensity maximum
        double end;
    } cases[] = {
        {1, 900, 800},
        {1, 60, -40},
        {2, 900, 800.0 * 800},
        {3, 900, 1.2 / (0.1 - 100)},
        {4, 900, std::log(800.0)},
        {4, 100.5, std::log(0.5)},
        {6, 900, 1.2 * 40 / 500 * 400},
        {8, 900, 1.2 * 8 / 500 * 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " end " + std::to_string(c.end));
        g.ymaxS(1) = c.ymaxS1;
        g.iylim = 2;
        g.iscalOrdi = c.code;
        PGRGLIMT();
        const bool below = c.end < 0 && (c.code == 1 || c.code == 4);
        const double lo = below ? 2.1 * c.end : std::min(c.end, -0.1 * c.end);
        const double hi = below ? c.end : std::max(c.end, -0.1 * c.end);
        EXPECT_NEAR(g.ymin, lo, std::abs(c.end) * 1e-6);
        EXPECT_NEAR(g.ymax, hi, std::abs(c.end) * 1e-6);
        EXPECT_LT(g.ymin, g.ymax);
        EXPECT_EQ(g.yminS(2), g.ymin);
        EXPECT_EQ(g.ymaxS(2), g.ymax);
        EXPECT_EQ(g.iylim, 3);
    }

    // No automatic end without a divisor: the limits in force stay.
    const double before = g.ymax;
    g.invIMax = 100;
    g.iylim = 2;
    g.iscalOrdi = 5;
    PGRGLIMT();
    EXPECT_EQ(g.ymax, before);
    g.IAtQMax = 0;
    g.iylim = 2;
    g.iscalOrdi = 7;
    PGRGLIMT();
    EXPECT_EQ(g.ymax, before);
    EXPECT_TRUE(std::isfinite(g.ymin));
}

// The abscissa range of curves read runs from a little below their lowest point holding an intensity, in
// whichever file it lies, to a little beyond their highest: no point
// on the frame. Their points alone count (not a padding or a widening of 0), in the abscissa shown.
TEST_F(GraphLimits, OneDimensionalDataTakeTheirAbscissaFromThePoints) {
    struct Case {
        const char* name;
        std::vector<double> q, I; // file after file, 3 points each
        double xmin, xmax;
        int16_t iscalAbs = 1;
    };
    const double l1 = std::log(0.01), l2 = std::log(0.2), lspan = l2 - l1;
    const Case cases[] = {
        {"5 % of the span below the first point", {0.01, 0.02, 0.2}, {5, 4, 1}, 0.0005, 0.22},
        {"below 0 as well", {0.002, 0.1, 0.2}, {5, 4, 1}, 0.002 - 0.05 * 0.198, 0.22},
        {"a point at 0", {0, 0.1, 0.2}, {5, 4, 1}, -0.01, 0.22},
        {"the lowest point in the second file, after the first file's padding",
         {0.03, 0.05, 0.2, 0.02, 0.04, 0},
         {0, 4, 1, 5, 3, 0},
         0.02 - 0.05 * 0.18,
         0.22},
        {"negative abscissae", {-0.3, -0.2, -0.1}, {5, 4, 1}, -0.31, -0.09},
        {"ln(Q): no centre line, the points' own range",
         {0.01, 0.02, 0.2},
         {5, 4, 1},
         l1 - 0.05 * lspan,
         l2 + 0.1 * std::abs(l2),
         7},
        {"1/Q", {0.01, 0.02, 0.2}, {5, 4, 1}, 0.25, 110, 5},
        {"far from 0: beyond the highest point no more than the span, so that the points keep the width",
         {1e30, 1.0001e30, 1.0002e30},
         {5, 4, 1},
         1e30 - 0.05 * 2e26,
         1.0002e30 + 2e26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        curvesRead(c.q, c.I);
        g.iscalAbs = c.iscalAbs;
        PGRGLIMT();
        // The limits are single floats: to 1e-4, or to their precision when they are large.
        EXPECT_NEAR(g.xmin, c.xmin, std::max(1e-4, 1e-7 * std::abs(c.xmin)));
        EXPECT_NEAR(g.xmax, c.xmax, std::max(1e-4, 1e-7 * std::abs(c.xmax)));
        // Single floats in every build: an optimiser that drops the rounding of the two limits together
        // (g++ 12 at -O3) left the doubles, which a box then showed with 15 digits.
        EXPECT_EQ(g.xmin, static_cast<double>(static_cast<float>(g.xmin)));
        EXPECT_EQ(g.xmax, static_cast<double>(static_cast<float>(g.xmax)));
    }
}

// The ordinate limits of curves read, chosen with a transformed ordinate: from their points' values in that
// ordinate, in order, with a margin on both sides, also when the values lie below 0 or are all alike.
TEST_F(GraphLimits, CurvesReadTakeOrderedOrdinateLimitsFromTheirValues) {
    const double half = std::log(0.5), tenth = std::log(0.1);
    const struct {
        const char* name;
        std::vector<double> I;
        int16_t code;
        double ymin, ymax;
    } cases[] = {
        {"1/I", {5, 4, 1}, 3, 0.2 - 0.1 * 0.9, 1.1},
        {"ln(I) below 1", {0.5, 0.25, 0.1}, 4, tenth - 0.11 * (half - tenth), half + 0.1 * (half - tenth)},
        {"ln(I) of a flat curve below 1", {0.5, 0.5, 0.5}, 4, half + 0.01 * half, 0.9 * half},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        curvesRead({0.01, 0.02, 0.03}, c.I);
        g.iscalOrdi = c.code;
        g.iylim = 2;
        PGRGLIMT();
        EXPECT_NEAR(g.ymin, c.ymin, 1e-6);
        EXPECT_NEAR(g.ymax, c.ymax, 1e-6);
        EXPECT_LT(g.ymin, g.ymax);
    }
}

} // namespace
