// The errors reported for a fit of a synthetic map match the standard covariance errors computed here
// independently: J by central differences of the model over the pixels, C = (J^T W J)^-1 * reduced khi2.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/defaults.h"
#include "fit/driver.h"
#include "fit/gradient.h"
#include "fit/model_entry.h"
#include "results/error_estimates.h"
#include "state/program_state.h"
#include "support/noise.h"
#include "support/program_dir.h"

namespace {

using SyntheticErrors = ProgramDirTest;

double modelAt(int32_t j) {
    g.A1 = g.ixPix(j);
    g.A2 = g.iyPix(j);
    g.jfich = g.jfcur = 1;
    return pmodel();
}

// Plain Gauss-Jordan with partial pivoting, for the reference only.
std::vector<double> inverse(std::vector<std::vector<double>> a) {
    const int n = static_cast<int>(a.size());
    for (int i = 0; i < n; ++i) {
        a[i].resize(2 * n, 0);
        a[i][n + i] = 1;
    }
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (int k = 0; k < 2 * n; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> diag(n);
    for (int i = 0; i < n; ++i) diag[i] = a[i][n + i] / a[i][i];
    return diag;
}

// A 2D_gauss off the beam centre on a flat background, every parameter free, Poisson-like noise.
TEST_F(SyntheticErrors, ReportedErrorsAreTheCovarianceErrors) {
    ASSERT_EQ(VRQinit(), 0);
    g.graphX.redim(0, 11520);
    g.ifonc = 210;
    g.ifitclass = 2;
    g.idimfunc = 2;
    g.ndlu = 1;
    g.Wav(g.Nbc + 1) = 6;
    g.Dist(g.Nbc + 1) = 2000;
    g.Centre(g.Nbc + 1) = 32.5f;
    g.Centre(g.Nbc + 1 + 20) = 32.5f;
    g.geomPar(1) = 0.5f;
    g.distRef = 2000 / 0.5;
    // Background, then the gauss: intensity, centre x, centre y, two widths.
    const double truth[] = {1000, 1e5, 30.3, 33.7, 6.0, 4.0};
    const double start[] = {1200, 8.5e4, 31.5, 32.0, 7.0, 3.5};
    const int16_t codes[] = {10, 1, 2, 5, 5};
    g.npbck = 1;
    g.MP = 6;
    g.nfunc = g.nfuncx = 1;
    g.ityp(1) = 1;
    g.icetyp(1) = 1;
    g.nptyp(1) = 5;
    for (int16_t k = 1; k <= 5; ++k) g.iparcode(1, k) = codes[k - 1];
    for (int i = 1; i <= 6; ++i) g.parr(i) = truth[i - 1];
    pwidc();
    Noise noise(515);
    g.icomax = 0;
    g.npixfile = 1000001;
    for (int ix = 1; ix <= 48; ++ix)
        for (int iy = 1; iy <= 48; ++iy) {
            const int32_t j = ++g.icomax;
            g.ixPix(j) = ix;
            g.iyPix(j) = iy;
            g.absPix(j) = j;
            const double y = modelAt(j);
            g.aPix(j) = y + std::sqrt(y) * noise.normal();
            g.varPix(j) = y;
        }
    g.m = 0;
    for (int16_t i = 1; i <= 6; ++i) {
        const double v = start[i - 1];
        g.parr(i) = g.parr0(i) = v;
        g.ipa(i) = 1;
        g.lpa(++g.m) = i;
        g.parlim(i, 1) = v / 3;
        g.parlim(i, 2) = v * 3;
        g.ipospar(i) = 1;
    }
    pwidc();
    g.lc = 0;
    g.ncycl = 100;
    g.pre = 0.01;
    ASSERT_EQ(p2fixy(), 0);
    // The final curvature takes one-sided differences with the fit's last step; a small step keeps
    // their own error well below the 1 % compared here.
    g.ecar = 1.0003;
    g.icurv = 1;
    g.diagadd = 0;
    ASSERT_EQ(pfexy(), 0);
    ASSERT_EQ(g.icurvCheck, 1);
    g.errorsUnavailable = 0;
    Build_Matrix_b();
    Calculate_Inverse();
    ASSERT_EQ(writeFinalMatrix(), 0);
    ASSERT_EQ(g.invFail, 0);

    // The reference at the fitted values.
    const int m = g.m;
    std::vector<int32_t> used;
    for (int32_t j = 1; j <= g.icomax; ++j)
        if (g.varPix(j) != 0 && g.aPix(j) != 0) used.push_back(j);
    std::vector<double> fitted(used.size());
    double sum = 0;
    for (std::size_t k = 0; k < used.size(); ++k) {
        fitted[k] = modelAt(used[k]);
        const double r = fitted[k] - g.aPix(used[k]);
        sum += r * r / g.varPix(used[k]);
    }
    const double khi2red = sum / (static_cast<double>(used.size()) - m);
    std::vector<std::vector<double>> jac(m, std::vector<double>(used.size()));
    for (int i = 0; i < m; ++i) {
        const int16_t p = g.lpa(i + 1);
        const double v = g.parr(p), h = 1e-4 * std::max(std::abs(v), 1e-3);
        g.parr(p) = v + h;
        pwidc();
        for (std::size_t k = 0; k < used.size(); ++k) jac[i][k] = modelAt(used[k]);
        g.parr(p) = v - h;
        pwidc();
        for (std::size_t k = 0; k < used.size(); ++k) jac[i][k] = (jac[i][k] - modelAt(used[k])) / (2 * h);
        g.parr(p) = v;
        pwidc();
    }
    std::vector<std::vector<double>> jtwj(m, std::vector<double>(m, 0));
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b)
            for (std::size_t k = 0; k < used.size(); ++k)
                jtwj[a][b] += jac[a][k] * jac[b][k] / g.varPix(used[k]);
    const std::vector<double> c = inverse(jtwj);
    for (int i = 0; i < m; ++i) {
        const int16_t p = g.lpa(i + 1);
        const double expected = std::sqrt(c[i] * khi2red);
        ASSERT_EQ(g.parErrorSet(p), 1) << "parameter " << p;
        EXPECT_NEAR(g.parError(p), expected, 0.01 * expected) << "parameter " << p;
    }
}

} // namespace
