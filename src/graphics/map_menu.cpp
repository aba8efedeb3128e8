#include "graphics/map_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/axes.h"

namespace map_menu {

Pivot rotationPivot(float centreX, float centreY, int32_t nx, int32_t ny) {
    Pivot p;
    // A centre far off the detector rounds to the ends of the 32-bit range (not a number to 0); the
    // distances are worked out in 64 bits.
    p.xc = axes::roundInt(centreX);
    p.yc = axes::roundInt(centreY);
    const int64_t xc = p.xc, yc = p.yc;
    // Signed distances to the four edges: a centre beyond an edge, whichever, leaves no circle inside
    // (taken unsigned, a centre beyond the far edges had one, all of it off the detector).
    p.R = static_cast<int32_t>(std::max<int64_t>(0, std::min({xc, nx - xc, yc, ny - yc})));
    return p;
}

void rotateMaps(std::span<float> intensity, std::span<float> error, int32_t nx, int32_t ny, const Pivot& p,
                float degrees) {
    if (nx <= 0 || ny <= 0) return;
    const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    if (intensity.size() < cells || error.size() < cells) return;

    // Distances compared squared, in whole numbers: the same test as sqrt(d2) < R, without rounding. Unsigned
    // 64 bits hold the square of any distance between a cell and a pivot in the 32-bit range.
    const uint64_t r2 = static_cast<uint64_t>(static_cast<int64_t>(p.R) * p.R);
    auto dist2 = [&](int32_t i, int32_t j) {
        const int64_t dx = int64_t{i} - p.xc, dy = int64_t{j} - p.yc;
        return static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    };
    auto at = [ny](int32_t i, int32_t j) { return static_cast<size_t>(i - 1) * ny + (j - 1); };

    // The source: the cells inside the circle, everything else 0.
    std::vector<float> a(cells, 0.0f), e(cells, 0.0f);
    for (int32_t i = 1; i <= nx; ++i)
        for (int32_t j = 1; j <= ny; ++j)
            if (dist2(i, j) < r2) {
                a[at(i, j)] = intensity[at(i, j)];
                e[at(i, j)] = error[at(i, j)];
            }

    const float rad = degrees * (3.1415927f / 180.0f);
    const float c = std::cos(rad), s = std::sin(rad);
    const auto xc = static_cast<float>(p.xc), yc = static_cast<float>(p.yc);
    for (int32_t i = 1; i <= nx; ++i) {
        for (int32_t j = 1; j <= ny; ++j) {
            const size_t out = at(i, j);
            if (dist2(i, j) > r2) {
                intensity[out] = 0;
                error[out] = 0;
                continue;
            }
            const auto dx = static_cast<float>(i - p.xc), dy = static_cast<float>(j - p.yc);
            const auto I = std::clamp(static_cast<int32_t>(std::nearbyint(xc + c * dx + s * dy)), 1, nx);
            const auto K = std::clamp(static_cast<int32_t>(std::nearbyint(yc - s * dx + c * dy)), 1, ny);
            intensity[out] = a[at(I, K)];
            error[out] = e[at(I, K)];
        }
    }
}

void scaleMaps(std::span<float> intensity, std::span<float> error, float factor) {
    const float errorFactor = std::fabs(factor);
    for (float& v : intensity) v *= factor;
    for (float& v : error) v *= errorFactor;
}

void divideMaps(std::span<float> intensity, std::span<float> error, float total) {
    const float errorTotal = std::fabs(total);
    for (float& v : intensity) v /= total;
    for (float& v : error) v /= errorTotal;
}

BarSetting barSetting(float value) {
    const double p = std::nearbyint(static_cast<double>(value) * 100);
    BarSetting b;
    b.onBar = p >= 0 && p <= kBarTop;
    b.position = b.onBar ? static_cast<int32_t>(p) : (p > kBarTop ? kBarTop : 0);
    return b;
}

float barValue(int32_t position) {
    return static_cast<float>(position / 100.0);
}

} // namespace map_menu
