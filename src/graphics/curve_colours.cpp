#include "graphics/curve_colours.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "state/program_state.h"

namespace curve_colours {

namespace {

int16_t saturated16(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::nearbyint(v);
    return static_cast<int16_t>(
        std::clamp<double>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

} // namespace

int16_t curveCount(int16_t imask, int32_t ndlu, int16_t nelem, float repeat25) {
    switch (imask) {
    case 3: // sectors, by radius or by angle
    case 4:
        return saturated16(repeat25 / 2 * static_cast<double>(ndlu));
    case 5: // two rectangles
        return saturated16(2.0 * ndlu);
    case 6: // several rectangles
        return saturated16(static_cast<double>(nelem) * ndlu);
    case 8: // spikes
        return 1;
    default: // no filter, one rectangle, an oblique rectangle; an unknown kind counts the same
        return saturated16(ndlu);
    }
}

} // namespace curve_colours

int16_t curvesPerFile() {
    g.ifiledraw(1) = 4;
    g.ifiledraw(2) = 2;
    g.ifiledraw(3) = 3;
    g.nbCurves = curve_colours::curveCount(g.imask, g.ndlu, g.nelem, g.repeatTab(24));
    if (g.nbCurves > 3 || (g.imult == 2 && g.ndlu > 1))
        for (long i = 1; i <= 16; ++i) g.ifiledraw(i) = static_cast<int32_t>(i);
    // Without a data file there is no curve per file.
    if (g.ndlu <= 0) return 0;
    return static_cast<int16_t>(std::nearbyint(static_cast<float>(g.nbCurves) / static_cast<float>(g.ndlu)));
}

int16_t curveColour(int16_t n) {
    // 17 gives 2, 32 gives 1; a number below 1 wraps the same way (0 gives 1).
    if (n > 16 || n < 1) n = static_cast<int16_t>(((n % 16) + 16) % 16 + 1);
    const int32_t row = g.ifiledraw(n);
    // Rows are 1..16; another row leaves the colour as it is.
    if (row < 1 || row > 16) return 0;
    g.drawR = g.curveColors(row);
    g.drawG = g.curveColors(16 + row);
    g.drawB = g.curveColors(32 + row);
    return 0;
}
