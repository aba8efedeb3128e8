/*
 * Masks the pixels under the beam catcher in the data maps and averages the calibration map before
 * the correction runs. The mask path takes each data file's centre and the shared radius from the
 * program state, lists the covered pixels and hands their indices to removePixel. The calibration
 * path computes its averages from the maps it is given, and PrepCorrLineColumn stores them in the
 * state. CALIBPREP runs the calibration path first, and the mask only once the radius is settled.
 */
#include "reduction/beam_catcher.h"

#include <algorithm>
#include <cmath>

#include "app/logs.h"
#include "app/utilities.h"
#include "masking/removed_pixels.h"
#include "state/program_state.h"

namespace {

// Window bounds lo..hi around a centre coordinate, clipped to 1..n; lo > hi when nothing is left.
std::pair<int32_t, int32_t> windowBounds(float centre, int32_t w, int32_t n) {
    // A NaN or infinite centre gives the empty range 1..0, so the caller's loop does not run.
    if (!std::isfinite(centre)) return {1, 0};
    const double c = std::nearbyint(static_cast<double>(centre));
    // Clipping is done in double, before the conversion, so a far centre cannot overflow int32_t.
    // Centre 3, w 5 and n 128 give 1..8.
    const double lo = std::max(1.0, c - w), hi = std::min(static_cast<double>(n), c + w);
    if (lo > hi) return {1, 0};
    return {static_cast<int32_t>(lo), static_cast<int32_t>(hi)};
}

} // namespace

bool beamCatcherIsRectangle(int16_t idsource) {
    return idsource == 3 || idsource == 10 || idsource == 14;
}

int32_t beamCatcherHalfWidth(float radBC) {
    const double w = std::nearbyint(static_cast<double>(radBC) + 2);
    // The negated test also sends NaN to 0.
    if (!(w >= 0)) return 0;
    return static_cast<int32_t>(std::min(w, 1e9));
}

std::vector<std::pair<int32_t, int32_t>> beamCatcherPixels(float xc, float yc, float radBC, bool rectangle,
                                                           int32_t nx, int32_t ny) {
    std::vector<std::pair<int32_t, int32_t>> inside;
    const float r2 = radBC * radBC;
    const float r12 = (radBC + 1) * (radBC + 1);
    // The margin of 2 is just enough: the rectangle reaches radBC + 1 from the centre, and
    // rounding the centre and the width can each cost another 0.5.
    const int32_t w = beamCatcherHalfWidth(radBC);
    const auto [x1, x2] = windowBounds(xc, w, nx);
    const auto [y1, y2] = windowBounds(yc, w, ny);
    for (int32_t x = x1; x <= x2; ++x) {
        for (int32_t y = y1; y <= y2; ++y) {
            const double dy = yc - static_cast<float>(y);
            bool in;
            // With xc = yc = 64 and radBC = 3, the rectangle covers columns 61..65 and rows
            // 61..67.
            if (rectangle) {
                // One cell shifted in X, as these instruments number their cells.
                const double dx = xc - static_cast<float>(x) - 1.0f;
                in = dx * dx < r2 && dy * dy < r12;
            } else {
                const double dx = xc - static_cast<float>(x);
                in = dx * dx + dy * dy <= r2;
            }
            if (in) inside.emplace_back(x, y);
        }
    }
    return inside;
}

LineColumnResult lineColumnCalibration(Map2<float>& cal, const Map2<float>* bck, bool replace) {
    LineColumnResult result;
    const long nx = cal.width(), ny = cal.height();

    double positiveSum = 0;
    long positive = 0;
    for (long i = 1; i <= cal.size(); ++i) {
        if (cal.at(i) > 0) {
            positiveSum += cal.at(i);
            ++positive;
        }
    }
    if (positive == 0 || positiveSum == 0) return result;
    const double m = positiveSum / positive;
    // Both limits are strict: a mean of 100 accepts counts above 50 and below 170.
    auto accepted = [&](float w) { return w > 0.5 * m && w < 1.7 * m; };

    // Column profile.
    std::vector<double> p(static_cast<size_t>(nx) + 1, 0.0), q(static_cast<size_t>(ny) + 1, 0.0);
    for (long x = 1; x <= nx; ++x) {
        double sum = 0;
        long n = 0;
        for (long y = 1; y <= ny; ++y) {
            const float w = cal(x, y);
            if (accepted(w)) {
                sum += w;
                ++n;
            }
        }
        p[x] = n > 0 ? sum / n : 0.0;
    }
    // Row profile, with the totals of the band.
    double calSum = 0, bckSum = 0;
    long accepts = 0;
    for (long y = 1; y <= ny; ++y) {
        double sum = 0;
        long n = 0;
        for (long x = 1; x <= nx; ++x) {
            const float w = cal(x, y);
            if (accepted(w)) {
                sum += w;
                ++n;
                // The calibration count alone decides which background pixels enter the sum, so
                // both averages cover the same pixels.
                if (bck != nullptr) bckSum += (*bck)(x, y);
            }
        }
        q[y] = n > 0 ? sum / n : 0.0;
        calSum += sum;
        accepts += n;
    }
    // The band can be empty although positive counts exist: counts 1 and 9 alone have mean 5, and
    // neither lies between 2.5 and 8.5.
    if (accepts == 0) return result;

    result.status = 0;
    result.calav = static_cast<float>(calSum / accepts);
    result.bckav = static_cast<float>(bckSum / accepts);
    for (long x = 1; x <= nx; ++x) p[x] /= result.calav;
    for (long y = 1; y <= ny; ++y) q[y] /= result.calav;
    if (replace) {
        // Rejected pixels are overwritten too. With calav 100, a column mean of 110 and a row mean
        // of 90 give 100 * 1.1 * 0.9 = 99; a column or row without accepted pixels becomes 0.
        for (long x = 1; x <= nx; ++x)
            for (long y = 1; y <= ny; ++y) cal(x, y) = static_cast<float>(result.calav * p[x] * q[y]);
    }
    return result;
}

void PrepCorrBeamCatcher() {
    g.inxny = g.nx * g.ny;
    const bool rectangle = beamCatcherIsRectangle(g.idsource);
    const int32_t last = static_cast<int32_t>(g.SampleInt.ubound());
    for (int32_t k = 1; k <= g.ndlu; ++k) {
        const int32_t s = g.Nbc + k;
        const float xc = g.Centre(s), yc = g.Centre(s + 20);
        for (const auto& [x, y] : beamCatcherPixels(xc, yc, g.radBC, rectangle, g.nx, g.ny)) {
            const int32_t index =
                pixelIndex(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(k));
            if (index >= 1 && index <= last) removePixel(index, Removal::BeamCatcher);
        }
    }
}

int16_t PrepCorrLineColumn() {
    if (g.nnormt < 1) return 0;
    // The background counts as read (no cadmium subtraction), when the classic input names a file.
    bool background = !g.C_fn(3).empty();
    // The background is read at the calibration's coordinates, so its size must match.
    if (background && (g.BckInt.width() != g.CalInt.width() || g.BckInt.height() != g.CalInt.height())) {
        writeLog("PrepCorrLineColumn: background map not of the calibration's size, bckav = 0");
        background = false;
    }
    const LineColumnResult r =
        lineColumnCalibration(g.CalInt, background ? &g.BckInt : nullptr, g.nnormt >= 2);
    // On failure the stored averages and the calibration map stay as they were, and CALIBPREP
    // stops on the nonzero status.
    if (r.status != 0) {
        writeLog("PrepCorrLineColumn: no calibration average");
        return r.status;
    }
    g.calav = r.calav;
    g.bckav = r.bckav;
    return 0;
}
