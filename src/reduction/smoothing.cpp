/*
 * Evens out weak cells of the data maps by replacing each with a weighted mean of itself and its
 * eight neighbours. PrepCorrSmooth walks the sample stack file by file and hands each map, with
 * its errors, to smoothLowCounts, which works in place. One exclusion region, built from the beam
 * centre and radius, serves all the files. Cells on the map's edge, cells at 0 and cells touching
 * a 0 keep their values.
 */
#include "reduction/smoothing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/logs.h"
#include "state/program_state.h"

namespace {

bool excluded(const SmoothingExclusion& e, int32_t x, int32_t y) {
    const double dx = e.xc - static_cast<float>(x), dy = e.yc - static_cast<float>(y);
    const double r = e.radBC, r1 = e.radBC + 1.0f;
    // The bounds are strict: with radBC 4 the disc takes in a cell 4 away from the centre but not
    // one 5 away, while the rectangle reaches less than 4 in x and less than 5 in y.
    if (e.rectangle) return dx * dx < r * r && dy * dy < r1 * r1;
    return dx * dx + dy * dy < r1 * r1;
}

} // namespace

void smoothLowCounts(std::span<float> intensity, std::span<float> error, int32_t nx, int32_t ny,
                     float threshold, const SmoothingExclusion& exclusion) {
    // A smaller map has no inner cell with eight neighbours.
    if (nx < 3 || ny < 3) return;
    const auto at = [ny](int32_t x, int32_t y) { return static_cast<size_t>(x - 1) * ny + (y - 1); };

    // Three columns of unsmoothed intensities: x - 1, x and x + 1, turning round as x advances.
    std::vector<float> window(static_cast<size_t>(3) * ny);
    const auto column = [&](int32_t x) { return window.data() + static_cast<size_t>(x % 3) * ny; };
    const auto copyColumn = [&](int32_t x) { std::copy_n(intensity.begin() + at(x, 1), ny, column(x)); };
    copyColumn(1);
    copyColumn(2);

    for (int32_t x = 2; x <= nx - 1; ++x) {
        // Column x + 1 must be copied before its own turn to be smoothed. It takes the slot of
        // column x - 2, which is no longer needed, so the means use unsmoothed intensities
        // throughout.
        copyColumn(x + 1);
        const float* left = column(x - 1);
        const float* mid = column(x);
        const float* right = column(x + 1);
        for (int32_t y = 2; y <= ny - 1; ++y) {
            const float i = intensity[at(x, y)];
            // The negated test also skips a NaN, which compares false with any threshold.
            if (!(i <= threshold) || i == 0) continue;
            if (excluded(exclusion, x, y)) continue;
            bool zeroNeighbour = false;
            for (int32_t u = x - 1; u <= x + 1 && !zeroNeighbour; ++u)
                for (int32_t v = y - 1; v <= y + 1; ++v)
                    if ((u != x || v != y) && intensity[at(u, v)] == 0) zeroNeighbour = true;
            if (zeroNeighbour) continue;

            // Window values (index y - 1 is row y) with their weights and error divisors.
            struct Neighbour {
                float value;
                int32_t u, v;
                int weight;
                double errDiv;
            };
            const Neighbour around[8] = {
                {left[y - 1], x - 1, y, 2, 64},       {right[y - 1], x + 1, y, 2, 64},
                {mid[y - 2], x, y - 1, 2, 64},        {mid[y], x, y + 1, 2, 64},
                {left[y - 2], x - 1, y - 1, 1, 256},  {left[y], x - 1, y + 1, 1, 256},
                {right[y - 2], x + 1, y - 1, 1, 256}, {right[y], x + 1, y + 1, 1, 256},
            };
            const double c = mid[y - 1];
            // The weights 4, 2 and 1 add up to 16: a centre of 8 among neighbours of 4 gives (32 +
            // 32 + 16) / 16 = 5.
            double sum = 4 * c, d = 16;
            const double e0 = error[at(x, y)];
            // Each error counts with the square of its weight's share: (4/16)^2 = 1/16 for the
            // centre, 1/64 for a side and 1/256 for a corner.
            double var = e0 * e0 / 16;
            for (const Neighbour& n : around) {
                sum += n.weight * static_cast<double>(n.value);
                if (n.value == 0) {
                    d -= n.weight;
                } else {
                    const double e = error[at(n.u, n.v)];
                    var += e * e / n.errDiv;
                }
            }
            intensity[at(x, y)] = static_cast<float>(sum / d);
            error[at(x, y)] = static_cast<float>(std::sqrt(var));
        }
    }
}

int16_t PrepCorrSmooth() {
    const int64_t perFile = int64_t{g.nx} * g.ny;
    const SmoothingExclusion exclusion{g.geomPar(28), g.geomPar(29), g.radBC, g.idsource == 3};
    std::span<float> all(g.SampleInt.data(), static_cast<size_t>(g.SampleInt.size()));
    std::span<float> allErr(g.SampleErr.data(), static_cast<size_t>(g.SampleErr.size()));
    for (int32_t k = 1; k <= g.ndlu; ++k) {
        const int64_t first = (k - 1) * perFile;
        // Offsets grow with k, so the first map that does not fit ends the loop. Maps before it
        // stay smoothed, and the return value is 0 all the same.
        if (perFile <= 0 || first + perFile > static_cast<int64_t>(all.size())) {
            writeLog("PrepCorrSmooth: data file " + std::to_string(k) + " beyond the sample stack");
            break;
        }
        smoothLowCounts(all.subspan(first, perFile), allErr.subspan(first, perFile), g.nx, g.ny, g.tsmooth,
                        exclusion);
    }
    return 0;
}
