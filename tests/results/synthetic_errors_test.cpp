// The errors reported for fits of a synthetic map, through the program's own flow (the driver, the final
// evaluation, "Run" again while it says the khi2 is not at its minimum, the report), against an
// independent estimate worked out here: the minimum by Gauss-Newton with the model's analytic Jacobian, and
// the standard covariance errors there, C = (J^T W J)^-1 x the reduced khi2.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/defaults.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/model_entry.h"
#include "results/error_estimates.h"
#include "state/program_state.h"
#include "support/fit_geometry.h"
#include "support/noise.h"
#include "support/program_dir.h"

namespace {

using SyntheticErrors = ProgramDirTest;

constexpr int kSide = 48;
constexpr double kDist = 2000 / 0.5;  // the file's distance in cells
using Params = std::array<double, 6>; // background, intensity, centre x, centre y, width x, width y

// The 2D_gauss off the beam centre on a flat background, written from its definition: the offsets pass
// through the detector's curvature, d sin(offset / d).
struct Gauss2D {
    double value, jac[6];
};
Gauss2D gaussAt(const Params& p, double X, double Y) {
    const double ax = (X - p[2]) / kDist, ay = (Y - p[3]) / kDist;
    const double sx = kDist * std::sin(ax), sy = kDist * std::sin(ay);
    const double u = sx / p[4], v = sy / p[5];
    const double e = std::exp(-(u * u + v * v)), ae = p[1] * e;
    return {p[0] + ae,
            {1, e, ae * 2 * u / p[4] * std::cos(ax), ae * 2 * v / p[5] * std::cos(ay), ae * 2 * u * u / p[4],
             ae * 2 * v * v / p[5]}};
}

// Solves a x = b (n x n, partial pivoting); gives the inverse's diagonal too.
std::vector<double> solve(std::vector<std::vector<double>> a, std::vector<double> b,
                          std::vector<double>* diag) {
    const int n = static_cast<int>(a.size());
    for (int i = 0; i < n; ++i) {
        a[i].resize(2 * n + 1, 0);
        a[i][n + i] = 1;
        a[i][2 * n] = b[i];
    }
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (int k = 0; k <= 2 * n; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> x(n);
    if (diag) diag->resize(n);
    for (int i = 0; i < n; ++i) {
        x[i] = a[i][2 * n] / a[i][i];
        if (diag) (*diag)[i] = a[i][n + i] / a[i][i];
    }
    return x;
}

// The independent minimum and its standard errors over the pixels counted.
struct Reference {
    Params minimum;
    std::array<double, 6> error;
    double khi2;
};
Reference independentFit(Params p) {
    const int n = 6;
    Reference ref{};
    for (int it = 0; it < 50; ++it) {
        std::vector<std::vector<double>> jtwj(n, std::vector<double>(n, 0));
        std::vector<double> jtwr(n, 0);
        double sum = 0;
        int used = 0;
        for (int32_t j = 1; j <= g.icomax; ++j) {
            if (g.varPix(j) == 0 || g.aPix(j) == 0) continue;
            ++used;
            const Gauss2D m = gaussAt(p, g.ixPix(j), g.iyPix(j));
            const double w = 1 / g.varPix(j), r = g.aPix(j) - m.value;
            sum += r * r * w;
            for (int a = 0; a < n; ++a) {
                jtwr[a] += m.jac[a] * w * r;
                for (int b = 0; b < n; ++b) jtwj[a][b] += m.jac[a] * m.jac[b] * w;
            }
        }
        std::vector<double> diag;
        const std::vector<double> step = solve(jtwj, jtwr, &diag);
        ref.khi2 = sum / (used - n);
        for (int a = 0; a < n; ++a) ref.error[a] = std::sqrt(diag[a] * ref.khi2);
        double largest = 0;
        for (int a = 0; a < n; ++a) largest = std::max(largest, std::abs(step[a]) / ref.error[a]);
        for (int a = 0; a < n; ++a) p[a] += step[a];
        if (largest < 1e-9) break;
    }
    ref.minimum = p;
    return ref;
}

// A 48 x 48 2D_gauss with background, every parameter free, noise of variance equal to the counts (three
// draws): the fit runs as the program runs it, "Run" again while the final evaluation says the khi2 is not
// at a minimum. Whenever the flow reports the fit as ended, every parameter lies within one error of the
// independent minimum; at the end the errors shown (the covariance errors of the report) agree with the
// independent ones within 1 %, and error+ and error- raise the absolute khi2 by 1 about them.
TEST_F(SyntheticErrors, ErrorsAndEndPointMatchAnIndependentFit) {
    const Params truth = {1000, 1e5, 30.3, 33.7, 6.0, 4.0};
    const Params start = {1200, 8.5e4, 31.5, 32.0, 7.0, 3.5};
    for (const uint64_t seed : {515u, 516u, 517u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        g = ProgramState{};
        g.CurrentDir = g.dirNameFull = dir;
        ASSERT_EQ(VRQinit(), 0);
        g.graphX.redim(0, 11520);
        oneTwoDimensionalFile(32.5f, 32.5f);
        const int16_t codes[] = {10, 1, 2, 5, 5};
        g.npbck = 1;
        g.MP = 6;
        g.nfunc = g.nfuncx = 1;
        g.ityp(1) = 1;
        g.icetyp(1) = 1;
        g.nptyp(1) = 5;
        for (int16_t k = 1; k <= 5; ++k) g.iparcode(1, k) = codes[k - 1];
        pwidc();
        Noise noise(seed);
        g.icomax = 0;
        g.npixfile = 1000001;
        for (int ix = 1; ix <= kSide; ++ix)
            for (int iy = 1; iy <= kSide; ++iy) {
                const int32_t j = ++g.icomax;
                g.ixPix(j) = ix;
                g.iyPix(j) = iy;
                g.absPix(j) = j;
                const double y = gaussAt(truth, ix, iy).value;
                g.aPix(j) = y + std::sqrt(y) * noise.normal();
                g.varPix(j) = y;
            }
        const Reference ref = independentFit(truth);

        // RUN FIT from the start values, then "Run" from the end values, as the fit form takes them.
        Params from = start;
        std::string why = "not run";
        int runs = 0;
        for (; runs < 6 && !why.empty(); ++runs) {
            g.m = 0;
            for (int16_t i = 1; i <= 6; ++i) {
                const double v = from[i - 1];
                g.parr(i) = g.parr0(i) = v;
                g.ipa(i) = 1;
                g.lpa(++g.m) = i;
                g.parlim(i, 1) = v / 3;
                g.parlim(i, 2) = v * 3;
                g.ipospar(i) = 1;
            }
            g.lc = 0;
            g.ncycl = 100;
            g.pre = 0.01;
            g.icod = 5; // a fit of the data in force, as RUN FIT sets it up
            g.modelData = g.dataRead;
            ASSERT_EQ(p2fixy(), 0);
            why = finalEvaluation();
            for (int i = 0; i < 6; ++i) from[i] = g.parr(i + 1);
            if (!why.empty()) {
                EXPECT_EQ(g.errorsUnavailable, 1);
                EXPECT_NE(g.ifitstat, 2) << "a status that says the fit ended well, and errors unavailable";
                continue;
            }
            EXPECT_EQ(g.errorsUnavailable, 0);
            for (int i = 0; i < 6; ++i)
                EXPECT_LT(std::abs(g.parr(i + 1) - ref.minimum[i]), ref.error[i])
                    << "parameter " << i + 1 << " reported at the minimum, run " << runs + 1;
        }
        ASSERT_TRUE(why.empty()) << why << " after " << runs << " runs";

        Build_Matrix_b();
        Calculate_Inverse();
        ASSERT_EQ(writeFinalMatrix(), 0);
        ASSERT_EQ(g.invFail, 0);
        EXPECT_NEAR(g.valKhi2, ref.khi2, 2e-5 * ref.khi2); // 1 in the absolute khi2 is 4e-4 here
        const double dof = g.khi2km - g.m;
        for (int i = 1; i <= 6; ++i) {
            const int16_t p = g.lpa(i);
            const double expected = ref.error[p - 1];
            ASSERT_EQ(g.parErrorSet(p), 1) << "parameter " << p;
            EXPECT_NEAR(g.parError(p), expected, 0.01 * expected) << "parameter " << p;
            // error+ and error- on the quadratic model of the absolute khi2 are the standard error when
            // the parameter is alone: sqrt(dof / (AMfull x dof x dof)) for a reduced khi2 near 1.
            const errest::Figures f = errest::figures(g.der1(i), g.AMfull(i, i), g.covMatrix(i, i), g.valKhi2,
                                                      static_cast<int>(dof));
            EXPECT_NEAR(f.mean, 1 / std::sqrt(g.AMfull(i, i) * dof), 0.01 * f.mean) << "parameter " << p;
        }
    }
}

} // namespace
