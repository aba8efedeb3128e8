#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/gradient.h"
#include "fit/khi2.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// Linear in its parameters, so khi2 is quadratic and its finite differences are exact.
double quadraticCurve(double x, double, int16_t) {
    return g.parr(1) + g.parr(2) * x + g.parr(3) * x * x;
}

// The same in single precision, as the data are stored: exact data give a khi2 of exactly 0.
double roundedCurve(double x, double, int16_t) {
    return static_cast<float>(quadraticCurve(x, 0, 1));
}

// The line a + b x raised by c² x: even in c, as the models are in a size-distribution width.
double evenInThird(double x, double, int16_t) {
    return g.parr(1) + g.parr(2) * x + g.parr(3) * g.parr(3) * x;
}

// What a model saw of a distribution width while khi2 was evaluated.
struct WidthSeen {
    double parameter;
    float ipdistrib, firstFactor;
};
std::vector<WidthSeen> widthsSeen;
double recordsWidth(double x, double, int16_t) {
    if (static_cast<float>(x) == 0.1f) widthsSeen.push_back({g.parr(2), g.ipdistrib(1), g.cdist(1, 1)});
    return g.parr(1) + g.parr(2) * x;
}

// The values of the third parameter a khi2 evaluation saw.
std::set<double> thirdSeen;
double recordsThird(double x, double, int16_t) {
    if (static_cast<float>(x) == 0.1f) thirdSeen.insert(g.parr(3));
    return quadraticCurve(x, 0, 1);
}

class GradientTest : public ProgramDirTest {
protected:
    static constexpr int n = 50;
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.ifitclass = 1;
        g.idimfunc = 1;
        g.graphX.redim(0, 11520);
        g.khi2Model = {quadraticCurve, true};
        for (int i = 1; i <= n; ++i) {
            const float x = 0.1f * i;
            g.xnt(i) = static_cast<float>(i);
            g.graphX(i) = x;
            g.amt(i) = 2 + 3 * x + 0.1f * std::sin(static_cast<float>(i));
            g.rnt(i) = 0.5f + 0.01f * i;
            g.jfnt(i) = 1;
        }
        g.MP = g.m = 3;
        for (int j = 1; j <= 3; ++j) {
            g.lpa(j) = static_cast<int16_t>(j);
            g.ipa(j) = 1;
        }
        g.ecar = 1.01;
    }
    void setParameters(double a, double b, double c) {
        g.parr(1) = g.parr0(1) = a;
        g.parr(2) = g.parr0(2) = b;
        g.parr(3) = g.parr0(3) = c;
    }
};

// Gradient and curvature of khi2 = S / (n - m), S = sum (a + b x + c x² - y)² / r², with c at 0 (an
// absolute step over half its bounds).
TEST_F(GradientTest, ExactForAQuadraticKhi2) {
    setParameters(1.5, 2.5, 0);
    g.parlim(3, 1) = -1;
    g.parlim(3, 2) = 1;
    g.icurv = 1;
    ASSERT_EQ(pfexy(), 0);

    double grad[4] = {}, hess[4][4] = {}, s = 0;
    for (int i = 1; i <= n; ++i) {
        const double x = g.graphX(i), w = 1.0 / (static_cast<double>(g.rnt(i)) * g.rnt(i));
        const double phi[4] = {0, 1, x, x * x};
        const double r = 1.5 + 2.5 * x - g.amt(i);
        s += r * r * w;
        for (int j = 1; j <= 3; ++j) {
            grad[j] += 2 * r * phi[j] * w / (n - 3);
            for (int k = 1; k <= 3; ++k) hess[j][k] += 2 * phi[j] * phi[k] * w / (n - 3);
        }
    }
    EXPECT_NEAR(g.FO, s / (n - 3), 1e-12 * s);
    EXPECT_EQ(g.valKhi2, g.FO);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(g.der1(j), grad[j], 1e-6 * std::abs(grad[j])) << j;
        EXPECT_EQ(g.B(j), -g.der1(j));
        for (int k = 1; k <= j; ++k) {
            EXPECT_NEAR(g.AM(j * (j - 1) / 2 + k), hess[j][k], 1e-6 * hess[j][k]) << j << k;
            EXPECT_EQ(g.AMfull(j, k), 0.5 * g.AM(j * (j - 1) / 2 + k));
            EXPECT_EQ(g.AMfull(k, j), g.AMfull(j, k));
        }
    }
    EXPECT_EQ(g.parr(1), 1.5);
    EXPECT_EQ(g.parr(2), 2.5);
    EXPECT_EQ(g.parr(3), 0);
    EXPECT_EQ(g.icurvCheck, 1);
}

// A value at 0 takes absolute derivative steps: its start value, else half the span of its bounds, whichever
// order the two bounds come in (a negative value typed has its low bound above its high one), else 1.
TEST_F(GradientTest, AValueAtZeroStepsByItsStartOrHalfTheSpanOfItsBounds) {
    const struct Row {
        const char* name;
        double start, bound1, bound2, scale;
    } rows[] = {
        {"bounds low then high", 0, -1, 3, 2},
        {"bounds high then low", 0, 3, -1, 2},
        {"started away from 0", -0.25, 3, -1, 0.25},
        {"no span", 0, 0, 0, 1},
    };
    g.khi2Model = {recordsThird, false};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setParameters(1.5, 2.5, 0);
        g.parr0(3) = row.start;
        g.parlim(3, 1) = row.bound1;
        g.parlim(3, 2) = row.bound2;
        thirdSeen.clear();
        g.icurv = 1;
        ASSERT_EQ(pfexy(), 0);
        const double h = g.ecar - 1, e2 = g.ecar + h;
        EXPECT_EQ(thirdSeen, (std::set<double>{0, row.scale * h, row.scale * (e2 - 1)}));
        EXPECT_EQ(g.parr(3), 0);
    }
}

// A size-distribution width of exactly 0, where the khi2 is even in it: its slope there is 0, and the
// differences over its two steps leave little but the khi2's fourth order. The gradient is the fall of the
// khi2 over the first step, which says which way it falls.
TEST_F(GradientTest, AWidthOfExactlyZeroTakesItsSlopeFromTheFirstStep) {
    g.khi2Model = {evenInThird, true};
    setParameters(1.5, 2.5, 0);
    g.idispar(3, 1) = 1;
    g.idispar(3, 2) = lawGauss;
    g.parlim(3, 1) = 0;
    g.parlim(3, 2) = 1;
    const double firstStep = 0.5 * 0.01; // half the bounds' span, times ecar - 1
    const double atZero = khi2();
    g.parr(3) = firstStep;
    const double stepped = khi2();
    g.parr(3) = 0;
    ASSERT_LT(stepped, atZero); // the line lies below the data: raising it lowers the khi2
    g.icurv = 1;
    ASSERT_EQ(pfexy(), 0);
    EXPECT_NEAR(g.B(3), (atZero - stepped) / firstStep, 1e-9 * (atZero - stepped) / firstStep);
    EXPECT_EQ(g.parr(3), 0);
}

TEST_F(GradientTest, KhiAloneNoPointsAndPerfectFit) {
    // icurv 0: one khi2; B and AM as they were, AMfull refreshed from AM.
    setParameters(1.5, 2.5, 0.1);
    g.icurv = 0;
    for (int i = 1; i <= 6; ++i) g.AM(i) = i;
    g.B(1) = 7;
    ASSERT_EQ(pfexy(), 0);
    EXPECT_EQ(g.B(1), 7);
    EXPECT_EQ(g.AM(4), 4);
    EXPECT_EQ(g.AMfull(3, 1), 2);
    EXPECT_EQ(read("datv/DebugKhi2.txt").find("\r\n") + 2, read("datv/DebugKhi2.txt").size());

    // Noiseless data at the exact parameters: khi2 is 0, a perfect fit, and the curvature is there.
    for (int i = 1; i <= n; ++i) g.amt(i) = static_cast<float>(2 + 3 * static_cast<double>(g.graphX(i)));
    g.khi2Model = {roundedCurve, true};
    setParameters(2, 3, 0);
    g.icurv = 1;
    ASSERT_EQ(pfexy(), 0);
    EXPECT_EQ(g.FO, 0);
    EXPECT_GT(g.AM(1), 0);
    EXPECT_EQ(g.icurvCheck, 1);
    EXPECT_TRUE(forms::shownMessages().empty());

    // Three points for three free parameters: no khi2, and a message that says so.
    for (int i = 4; i <= n; ++i) g.xnt(i) = 0;
    g.valKhi2 = 99;
    EXPECT_EQ(pfexy(), 1);
    EXPECT_EQ(g.valKhi2, 99);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "The khi2 cannot be calculated: 3 data points are used for 3 free "
                                         "parameters.\n\rA fit needs more data points than free parameters.");
}

// A size-distribution width moved by the derivatives rebuilds its slot's table before each khi2, and the
// table of the call's width afterwards.
TEST_F(GradientTest, MovedDistributionWidthRebuildsItsTable) {
    g.khi2Model = {recordsWidth, false};
    g.ninteg = 32;
    g.MP = g.m = 2;
    setParameters(2, 0.2, 0);
    g.idispar(2, 1) = 1;
    g.idispar(2, 2) = lawGauss;
    g.idistrib(1) = lawGauss;
    g.ipdistrib(1) = 0.2f;
    distribWeights(1);
    widthsSeen.clear();
    g.icurv = 1;
    ASSERT_EQ(pfexy(), 0);
    ASSERT_EQ(widthsSeen.size(), 6u); // 1 + 2 x 2 + 1
    for (const WidthSeen& w : widthsSeen) {
        EXPECT_EQ(w.ipdistrib, static_cast<float>(w.parameter));
        EXPECT_EQ(w.firstFactor, distribRow(lawGauss, 32, w.ipdistrib).c[0]) << w.parameter;
    }
    EXPECT_EQ(widthsSeen[3].parameter, 0.2 * 1.01);
    EXPECT_EQ(widthsSeen[4].parameter, 0.2 * (1.01 + (1.01 - 1)));
    EXPECT_EQ(widthsSeen[5].parameter, 0.2 * 1.01);
    EXPECT_EQ(g.ipdistrib(1), 0.2f);
    const DistribRow row = distribRow(lawGauss, 32, 0.2f);
    for (int i = 1; i <= 32; ++i) EXPECT_EQ(g.cdist(i, 1), row.c[i - 1]) << i;
}

TEST(GradientCurvatureCheck, FlagsWhatNoErrorCanComeFrom) {
    g = ProgramState{};
    g.m = 2;
    g.lpa(1) = 5;
    g.lpa(2) = 7;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a11, a12, a22;
        int16_t check, par;
    } cases[] = {
        {2, 1, 2, 1, 0}, {2, nan, 2, 2, 5}, {2, 1, std::numeric_limits<double>::infinity(), 2, 7},
        {2, 1, 0, 3, 7}, {-1, 0, 2, 3, 5},  {1, 2, 1, 4, 7}, // positive diagonal, but a saddle
    };
    for (const Case& c : cases) {
        g.AMfull(1, 1) = c.a11;
        g.AMfull(1, 2) = g.AMfull(2, 1) = c.a12;
        g.AMfull(2, 2) = c.a22;
        EXPECT_EQ(checkCurvature(), c.check) << c.a11 << " " << c.a12 << " " << c.a22;
        EXPECT_EQ(g.icurvCheck, c.check);
        EXPECT_EQ(g.curvBadPar, c.par);
    }
}

} // namespace
