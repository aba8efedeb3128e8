#include "fit/symmetric_eigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>

SymmetricEigen symmetricEigen(std::vector<std::vector<double>> a) {
    const size_t n = a.size();
    std::vector<std::vector<double>> v(n, std::vector<double>(n, 0));
    for (size_t i = 0; i < n; ++i) v[i][i] = 1;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0, all = 0;
        for (size_t i = 0; i < n; ++i)
            for (size_t k = 0; k < n; ++k) (i == k ? all : off) += a[i][k] * a[i][k];
        if (off <= 1e-30 * (all + off)) break;
        for (size_t p = 0; p < n; ++p)
            for (size_t q = p + 1; q < n; ++q) {
                if (a[p][q] == 0) continue;
                // The rotation that zeroes a[p][q], by its smaller angle.
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (size_t k = 0; k < n; ++k) {
                    const double kp = a[k][p], kq = a[k][q];
                    a[k][p] = c * kp - s * kq;
                    a[k][q] = s * kp + c * kq;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double pk = a[p][k], qk = a[q][k];
                    a[p][k] = c * pk - s * qk;
                    a[q][k] = s * pk + c * qk;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double kp = v[k][p], kq = v[k][q];
                    v[k][p] = c * kp - s * kq;
                    v[k][q] = s * kp + c * kq;
                }
            }
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return a[x][x] < a[y][y]; });
    SymmetricEigen e{std::vector<double>(n), std::vector<std::vector<double>>(n, std::vector<double>(n))};
    for (size_t k = 0; k < n; ++k) {
        e.values[k] = a[order[k]][order[k]];
        for (size_t i = 0; i < n; ++i) e.vectors[i][k] = v[i][order[k]];
    }
    return e;
}
