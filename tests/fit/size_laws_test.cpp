// The Schultz-Zimm and log-normal size distributions against their continuous laws: the one-dimensional
// sphere (model 4, P0 F(q / (c P1))^2) averaged over the program's rows, as the models compute it, must
// follow a fine integration of the law; it must move smoothly as the width moves; and a fit of data made
// from the continuous law must land at that law's least-squares minimum.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/defaults.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/models_1d.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/fit_errors.h"
#include "support/noise.h"
#include "support/program_dir.h"
#include "support/synthetic_fit.h"

namespace {

// F(v)^2 of a sphere, F = 3 (sin v - v cos v) / v^3.
double sphere2(double v) {
    if (v == 0) return 1;
    const double f = 3 * (std::sin(v) - v * std::cos(v)) / (v * v * v);
    return f * f;
}

// A fine integration of the continuous law: 8-point Gauss-Legendre panels in u = ln c, each at most half
// the law's spread and half a period of the sphere's oscillation at q R = 20 wide, from where the density
// falls below e^-40 of its peak on both sides, and no lower than c = 0.002 (these laws hold less than 1e-7
// of their weight there, for widths up to 0.5). Written as tools/fit_reference/size_laws_fit.py writes it,
// which made the fit's reference numbers from the same data.
struct Quadrature {
    std::vector<double> c, b;
    double average(double s) const { // of F(s / c)^2
        double sum = 0;
        for (size_t k = 0; k < c.size(); ++k) sum += b[k] * sphere2(s / c[k]);
        return sum;
    }
};

Quadrature continuousLaw(int16_t law, double w) {
    constexpr double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    constexpr double a[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    const double spread = law == lawLogNormal ? w : std::sqrt(w / (1 + w));
    // The density in u relative to its peak at u = 0: ln c normal of deviation w, or c^Z exp(-(Z + 1) c)
    // in c with Z = 1 / w.
    auto logDensity = [&](double u) {
        return law == lawLogNormal ? -0.5 * (u / w) * (u / w) : (1 / w + 1) * (u - std::expm1(u));
    };
    double lo = 0, hi = 0;
    while (logDensity(lo) > -40 && std::exp(lo) > 0.002) lo -= spread / 8;
    while (logDensity(hi) > -40) hi += spread / 8;
    Quadrature q;
    double total = 0;
    for (double from = lo; from < hi;) {
        const double to = std::min(from + std::min(spread / 2, 3.141592653589793 * std::exp(from) / 40), hi);
        for (int k = 0; k < 8; ++k) {
            const double u = (from + to) / 2 + (k < 4 ? -x[3 - k] : x[k - 4]) * (to - from) / 2;
            q.c.push_back(std::exp(u));
            q.b.push_back((k < 4 ? a[3 - k] : a[k - 4]) * (to - from) / 2 * std::exp(logDensity(u)));
            total += q.b.back();
        }
        from = to;
    }
    for (double& b : q.b) b /= total;
    return q;
}

// The Gauss law's row as the models read it: 32 points at factors 1 + w x, x = (i - 17) / 8, weights
// exp(-(x / 0.60057)^2) normalised, the points of weight below 0.001 left out.
Quadrature gaussRow(double w) {
    constexpr int n = 32;
    double raw[n], total = 0;
    for (int i = 0; i < n; ++i) {
        const double x = (i + 1 - (n / 2.0 + 1)) * (4.0 / n);
        raw[i] = 1 + w * x > 0 ? std::exp(-((x / 0.60057) * (x / 0.60057))) : 0.0;
        total += raw[i];
    }
    Quadrature q;
    for (int i = 0; i < n; ++i) {
        const double b = raw[i] / total;
        if (!(b >= 0.001)) continue;
        q.c.push_back(1 + w * (i + 1 - (n / 2.0 + 1)) * (4.0 / n));
        q.b.push_back(b);
    }
    return q;
}

class SizeLaws : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        ASSERT_EQ(VRQinit(), 0);
        g.ifonc = 110;
        g.ifitclass = 1;
        g.idimfunc = 1;
        // No background, the sphere of intensity 1 and width P1 = 1 in q: the model at q is the average
        // of F(q / c)^2, q standing for q R.
        g.npbck = 1;
        g.nfunc = g.nfuncx = 1;
        g.ityp(1) = model1DSphere;
        g.icetyp(1) = 0;
        g.nptyp(1) = 3;
        g.MP = 4;
        g.parr(1) = 0;
        g.parr(2) = 1;
        g.parr(3) = 1;
    }
    static void setLaw(int16_t law, double w) {
        g.idistrib(1) = law;
        g.ipdistrib(1) = static_cast<float>(w);
        g.parr(4) = w;
        distribWeights(1);
    }
    static double modelAt(double q) { return model1DValue(g, q, 1); }
};

std::string lawName(int16_t law) {
    return law == lawSchultzZimm ? "Schultz-Zimm" : "log-normal";
}

// Over q R = 0.1 to 20 the averaged sphere lies within 1 % of the law's at every width of the table.
TEST_F(SizeLaws, AveragedSphereFollowsTheContinuousLaw) {
    for (const int16_t law : {lawSchultzZimm, lawLogNormal}) {
        for (const double w : {0.001, 0.01, 0.05, 0.2, 0.5}) {
            setLaw(law, w);
            const Quadrature exact = continuousLaw(law, w);
            double worst = 0, at = 0;
            for (int k = 1; k <= 200; ++k) {
                const double s = 0.1 * k, want = exact.average(s);
                const double error = std::abs(modelAt(s) / want - 1);
                if (error > worst) worst = error, at = s;
            }
            EXPECT_LT(worst, 0.01) << lawName(law) << " width " << w << ": off by " << worst << " at q R "
                                   << at << " over " << g.npdist(1) << " points";
        }
    }
}

// As the width moves by steps of 1e-4 of itself over 10 %, the averaged sphere at q R = 5, 8 and 19 moves
// smoothly: its second differences stay below 1e-5 of its value (the smooth curve's and the single floats'
// make about 2e-6). The sweeps cross widths where a point of the fixed grids of old crossed the weight
// 0.001 below which the models leave points out: the average jumped there by 0.06 % to 5 % at these q R.
TEST_F(SizeLaws, AveragedSphereMovesSmoothlyWithTheWidth) {
    const struct {
        int16_t law;
        double from;
    } sweeps[] = {
        {lawSchultzZimm, 0.0027}, {lawSchultzZimm, 0.18}, {lawLogNormal, 0.009}, {lawLogNormal, 0.17}};
    for (const auto& sweep : sweeps) {
        for (const double s : {5.0, 8.0, 19.0}) {
            std::vector<double> m;
            for (int k = 0; k <= 1000; ++k) {
                setLaw(sweep.law, sweep.from * (1 + 1e-4 * k));
                m.push_back(modelAt(s));
            }
            double worst = 0;
            int at = 0;
            for (size_t k = 1; k + 1 < m.size(); ++k) {
                const double d2 = std::abs(m[k + 1] - 2 * m[k] + m[k - 1]) / m[k];
                if (d2 > worst) worst = d2, at = static_cast<int>(k);
            }
            EXPECT_LT(worst, 1e-5) << lawName(sweep.law) << " from width " << sweep.from << " at q R " << s
                                   << ": second difference " << worst << " at step " << at;
        }
    }
}

// Data made from the continuous Schultz-Zimm law (width 0.2, q R up to 20, 200 points with noise of
// variance equal to the value, stored as single floats): the fit lands at the law's own least-squares
// minimum, found by scipy over the same data (tools/fit_reference/size_laws_fit.py), with its errors and
// its khi2 (within one error and a khi2 of 1). The coarse fixed grid of old ended 5 errors off in the
// width, its khi2 53 above.
TEST_F(SizeLaws, SchultzZimmFitLandsAtTheContinuousLawsMinimum) {
    // Background, P0, P1 (1 / R) and width: the truth the data were made at, the start, and the reference
    // minimum with its standard errors.
    constexpr double kTruth[] = {10, 1e5, 0.02, 0.2};
    constexpr double kStart[] = {12, 8e4, 0.023, 0.25};
    constexpr double kMinimum[] = {10.942401, 99833.9679, 0.0199968894, 0.199268361};
    constexpr double kErrors[] = {0.547273, 131.918, 2.12714e-05, 0.0014204};
    constexpr double kKhi2AtMinimum = 154.044;

    const Quadrature law = continuousLaw(lawSchultzZimm, kTruth[3]);
    g.graphX.redim(0, 11520);
    Noise noise(202);
    for (int i = 1; i <= 200; ++i) {
        const float q = static_cast<float>(0.002 + 0.002 * (i - 1));
        double sum = 0;
        for (size_t k = 0; k < law.c.size(); ++k) sum += law.b[k] * sphere2(q / (law.c[k] * kTruth[2]));
        const double y = kTruth[0] + kTruth[1] * sum;
        g.xnt(i) = static_cast<float>(i);
        g.graphX(i) = q;
        g.jfnt(i) = 1;
        g.amt(i) = static_cast<float>(y + std::sqrt(y) * noise.normal());
        g.rnt(i) = static_cast<float>(std::sqrt(y));
    }

    // Every parameter fitted from its start, within v / 3 .. 3 v, the width a Schultz-Zimm law's.
    g.idisp(1) = 1;
    g.idispar(4, 1) = 1;
    g.idispar(4, 2) = lawSchultzZimm;
    for (int16_t i = 1; i <= 4; ++i) {
        g.parr(i) = g.parr0(i) = kStart[i - 1];
        g.ipa(i) = 1;
        g.lpa(i) = i;
        g.parlim(i, 1) = kStart[i - 1] / 3;
        g.parlim(i, 2) = kStart[i - 1] * 3;
        g.ipospar(i) = 1;
    }
    setLaw(lawSchultzZimm, kStart[3]);
    g.m = 4;
    g.lc = 0;
    g.ncycl = 100;
    g.pre = 0.01;

    ASSERT_EQ(p2fixy(), 0);
    EXPECT_EQ(finalEvaluation(), "") << "status " << g.ifitstat << ", curvature check " << g.icurvCheck;
    EXPECT_EQ(g.ifitstat, 2);
    EXPECT_TRUE(forms::shownMessages().empty());
    const std::vector<double> e = parameterErrors();
    for (int16_t i = 1; i <= 4; ++i) {
        EXPECT_LT(std::abs(g.parr(i) - kMinimum[i - 1]), kErrors[i - 1])
            << "parameter " << i << ": " << g.parr(i) << " +- " << e[i - 1] << ", the law's minimum "
            << kMinimum[i - 1] << " +- " << kErrors[i - 1];
        EXPECT_NEAR(e[i - 1], kErrors[i - 1], 0.05 * kErrors[i - 1]) << "parameter " << i;
    }
    EXPECT_NEAR(g.FO * (g.khi2km - g.m), kKhi2AtMinimum, 1);
}

// A width of 0 is its law's one-point row, and a fit started there, or just above it, moves off it. Data
// made from the Gauss row and from the continuous Schultz-Zimm and log-normal laws (background 10, P0 1e5,
// P1 0.02, q R up to 20, 200 points, noise of variance equal to the value), the width started at 0 and at
// 0.001, the other parameters 10 % off: the fit ends well at the least-squares minimum of the program's
// rows over the same data, found by scipy (tools/fit_reference/zero_width_fits.py). The khi2 is even in a
// width: at 0 it has no slope, and near 0 the plain steps head for its maximum there; the width stayed at
// 0, or ran back to it, while the other parameters took up what it describes.
class ZeroWidthFit : public SyntheticFit {};

TEST_F(ZeroWidthFit, AFitStartedAtWidthZeroMovesOffIt) {
    const struct {
        const char* name;
        int16_t law;
        double width;
        uint64_t seed;
        ReferenceMinimum ref;
    } cases[] = {
        {"Gauss",
         lawGauss,
         0.3,
         701,
         {{10.1313516149, 100010.164776, 0.0200054351024, 0.300651172803},
          {0.432973, 98.6893, 1.28639e-05, 0.00246784},
          193.184759142}},
        {"Schultz-Zimm",
         lawSchultzZimm,
         0.05,
         702,
         {{10.1135259139, 99847.5342189, 0.0200071178532, 0.049501403534},
          {0.445761, 105.792, 1.51568e-05, 0.000506625},
          185.502310914}},
        {"log-normal",
         lawLogNormal,
         0.2,
         703,
         {{9.844586241, 100031.758697, 0.0200013833666, 0.198864526252},
          {0.465921, 104.362, 1.72494e-05, 0.00099616},
          197.497341507}},
    };
    constexpr double kBackground = 10, kP0 = 1e5, kP1 = 0.02;
    for (const auto& c : cases) {
        for (const double start : {0.0, 0.001}) {
            SCOPED_TRACE(std::string(c.name) + ", width started at " + std::to_string(start));
            oneDimensional();
            background({kBackground, 1.1 * kBackground, 9});
            install(model1DSphere, true,
                    {{kP0, 0.9 * kP0, 10},
                     {kP1, 1.1 * kP1, 5},
                     {c.width, start, static_cast<int16_t>(12 + c.law), true, 0, 3 * c.width}},
                    c.law);
            const Quadrature law = c.law == lawGauss ? gaussRow(c.width) : continuousLaw(c.law, c.width);
            clearCurves();
            appendCurve(
                linearQ(200, 0.002, 0.002),
                [&](double q) { return kBackground + kP0 * law.average(q / kP1); },
                [](double, double y) { return std::sqrt(y); }, c.seed);
            launch();
            if (start == 0) { // the law's one-point row: every point the models read at factor 1
                const DistribReading row = distribReading(g, 1);
                for (int i = 1; i <= row.points; ++i)
                    if (g.bdist(i, 1) > 0 && g.bdist(i, 1) >= row.cut) {
                        EXPECT_EQ(g.cdist(i, 1), 1.0f) << "point " << i;
                    }
            }
            const std::string why = runAsRunFit();
            EXPECT_TRUE(endedWell(why))
                << "status " << g.ifitstat << ", \"" << why << "\", width " << g.parr(4);
            expectAtMinimum(c.ref, c.name);
        }
    }
}

} // namespace
