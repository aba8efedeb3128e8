#pragma once
// Standard errors of the fitted parameters, worked out independently of the engine: the square roots
// of the diagonal of AMfull^-1 / (points - m), AMfull being half the curvature of the reduced khi2
// (Gauss-Jordan elimination with partial pivoting).

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "results/error_estimates.h"
#include "state/program_state.h"

inline std::vector<double> parameterErrors() {
    const int m = g.m;
    std::vector<std::vector<double>> a(m, std::vector<double>(2 * m, 0));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) a[i][j] = g.AMfull(i + 1, j + 1);
        a[i][m + i] = 1;
    }
    for (int c = 0; c < m; ++c) {
        int p = c;
        for (int r = c + 1; r < m; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (int r = 0; r < m; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (int k = 0; k < 2 * m; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> e(m);
    for (int i = 0; i < m; ++i) e[i] = std::sqrt(a[i][m + i] / a[i][i] / (g.khi2km - m));
    return e;
}

// The standard errors the report shows (its "errorc" column, the results panel's errors): AMfull inverted as
// the report inverts it, times the reduced khi2 over the degrees of freedom; empty when the inversion fails.
inline std::vector<double> reportedErrors() {
    Build_Matrix_b();
    Calculate_Inverse();
    if (g.invFail != 0) return {};
    const int dof = std::max(1, g.khi2km - g.m);
    std::vector<double> e;
    for (int i = 1; i <= g.m; ++i)
        e.push_back(errest::figures(g.der1(i), g.AMfull(i, i), g.covMatrix(i, i), g.valKhi2, dof).standard);
    return e;
}
