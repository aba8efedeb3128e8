/*
 * Decides whether a detector cell lies in an elliptical ring sector, and offers an edge-tolerant
 * intensity lookup and a cell conversion between two map panels. Semi-axes are first turned into
 * Limits, which testCell combines with the angles; with sub-pixels on, testSampled walks a 5 x 5
 * grid and stops at the first point that fails. AngleTable answers the same angle test for a
 * window of angles. The functions in the namespace work on their arguments alone, while the three
 * routines at the end load them from g, and pixInSector and cellMapConv store their results there.
 */
#include "masking/sector_test.h"

#include <algorithm>
#include <cmath>

#include "state/program_state.h"

namespace sector {

bool anglesAlwaysPass(int32_t angleStart, int32_t angleEnd) {
    // The test compares the angle with whole numbers only, so the half-degree steps from 0 to 360
    // meet every case it can take.
    for (int32_t h = 0; h <= 720; ++h)
        if (detail::angleCode(static_cast<float>(h) * 0.5f, angleStart, angleEnd) != 0) return false;
    // Equal limits such as 90 and 90 also end here: the first two tests need s < e, and the third
    // accepts any angle.
    return true;
}

AngleTable::AngleTable(int32_t angleStart, int32_t angleEnd) {
    for (int k = 0; k <= 360; ++k) {
        atWhole_[k] = detail::angleCode(static_cast<float>(k), angleStart, angleEnd) == 0;
        // The limits are whole numbers, so the half degree speaks for the entire open interval
        // between k and k + 1.
        inside_[k] = detail::angleCode(static_cast<float>(k) + 0.5f, angleStart, angleEnd) == 0;
    }
}

int AngleTable::classify(double a, double b) const {
    bool any = false, all = true;
    // For limits 10 and 20, the window 19.5 to 20 reads inside_[19] and atWhole_[20] and gives 1;
    // stretched to 20.5 it also reads inside_[20], which fails, and gives 0.
    const int first = static_cast<int>(std::floor(a)), last = std::min(static_cast<int>(std::floor(b)), 360);
    for (int k = std::max(first, 0); k <= last; ++k) {
        if (k >= a) { // the whole angle k lies in the window
            any = any || atWhole_[k];
            all = all && atWhole_[k];
        }
        if (k < b && k < 360) { // so do angles between k and k + 1
            any = any || inside_[k];
            all = all && inside_[k];
        }
    }
    return all ? 1 : any ? 0 : -1;
}

Limits limitsOf(const Record& rec, const Switches& sw) {
    Limits lim;
    lim.noOuter = rec.outerX == 0 || rec.outerY == 0;
    // The ellipse test sums squared ratios, so reaching 1.2 times the semi-axes means a limit of
    // 1.2² = 1.44.
    lim.limit = sw.qext ? 1.44f : 1.0f;
    lim.inner = rec.innerX != 0 && rec.innerY != 0;
    lim.ox = rec.outerX;
    lim.oy = rec.outerY;
    lim.ix = rec.innerX;
    lim.iy = rec.innerY;
    // The circle on the shorter semi-axis fits within the ellipse: semi-axes 100 and 50 give
    // 2499.75. The copies in lim are doubles, which keeps the squares out of 32-bit integer
    // arithmetic.
    lim.surelyIn = 0.9999 * std::min(lim.ox * lim.ox, lim.oy * lim.oy);
    lim.surelyOut = lim.inner ? 1.0001 * std::max(lim.ix * lim.ix, lim.iy * lim.iy) : 0.0;
    return lim;
}

CellResult testCell(float dx, float dy, int32_t angleStart, int32_t angleEnd, const Record& rec,
                    const Switches& sw, float degrad2) {
    return testCell(dx, dy, angleStart, angleEnd, limitsOf(rec, sw), sw, degrad2);
}

namespace detail {

CellResult testSampled(float dx, float dy, int32_t s, int32_t e, const Limits& lim, const Switches& sw,
                       float degrad2, float rMiddle) {
    CellResult res;
    const int n = 5, c = 3;
    const float step = 1.0f / static_cast<float>(n);
    const float w = 1.0f / static_cast<float>(n * n);
    float radSum = 0, angSum = 0, angMin = 360, angMax = 0;
    double frac = 0;
    Point last;
    for (int i = 1; i <= n; ++i) {
        const float sx = static_cast<float>(i - c) * step + dx;
        for (int j = 1; j <= n; ++j) {
            const float sy = static_cast<float>(j - c) * step + dy;
            const double r2 = squared(sx) + squared(sy);
            // Only the middle point, i = j = 3, has zero offset, so the caller's distance can
            // replace the root there alone.
            const float r = i == c && j == c && rMiddle >= 0 ? rMiddle : static_cast<float>(std::sqrt(r2));
            last = testPoint(sx, sy, r, r2, s, e, lim, sw, degrad2);
            if (last.code != 0) {
                // The first point outside decides.
                res.code = last.code;
                // Counts just the points passed before this one: a failure at the third point
                // leaves 0.08. The means stay 0.
                res.cellFrac = frac;
                return res;
            }
            radSum += r;
            angSum += last.theta;
            angMin = std::min(angMin, last.theta);
            angMax = std::max(angMax, last.theta);
            frac += w;
        }
    }
    const float cnt = static_cast<float>(n * n);
    const float meanRad = radSum / cnt;
    float meanAng = angSum / cnt;
    // Angles 350 and 10 would average 180; with 10 raised to 370 the mean is 360, brought back to
    // 0. When computeAngle is off each theta is 0, so this branch is not entered.
    if (angMax - angMin > 180) {
        // The points straddle the 0° ray: their angles are averaged on one turn, not across it.
        float unwrapped = 0;
        for (int i = 1; i <= n; ++i) {
            const float sx = static_cast<float>(i - c) * step + dx;
            for (int j = 1; j <= n; ++j) {
                const float sy = static_cast<float>(j - c) * step + dy;
                const float r = static_cast<float>(std::sqrt(squared(sx) + squared(sy)));
                float theta = r > 0 ? safeAcos(sx / r) / degrad2 : 0.0f;
                if (sy < 0) theta = 360 - theta;
                unwrapped += theta < 180 ? theta + 360 : theta;
            }
        }
        meanAng = unwrapped / cnt;
        if (meanAng >= 360) meanAng -= 360;
    }
    res.cellFrac = frac;
    res.inside = true;
    res.radav = sw.angleAbscissa ? meanAng : meanRad;
    res.angav = sw.angleAbscissa ? meanRad : meanAng;
    // The Q-extension zone lies beyond the outer limit (up to 1.2 times it) and inside the inner limit;
    // the last sampled point decides, as it decides the whole cell with one point.
    res.pixExt = sw.qext && (last.outerZone || last.innerZone) ? 1 : 0;
    return res;
}

} // namespace detail

float cellValue(const float* map1, int32_t xmax, int32_t ymax, int32_t x, int32_t y, int32_t file) {
    // Only one cell beyond each edge is folded back; coordinates further out would index wrongly,
    // so callers must stay within 0..xmax + 1 and 0..ymax + 1.
    if (x == 0) x = 1;
    if (x == xmax + 1) x = xmax;
    if (y == 0) y = 1;
    if (y == ymax + 1) y = ymax;
    // y runs fastest. With xmax 10 and ymax 20, file 2, x 3, y 4 gives (10 + 2) * 20 + 4 = 244,
    // counted from 1.
    const int64_t index = (static_cast<int64_t>(file - 1) * xmax + (x - 1)) * ymax + y;
    return map1[index - 1];
}

Cell convertCell(int16_t a, int16_t b, int16_t c, int16_t d, int16_t mode, const Panels& p) {
    auto whole = [](float v) {
        const float r = std::nearbyint(v);
        // Written as a negated range so that NaN is caught before the cast; it yields 32767.
        if (!(r >= -32768.0f && r <= 32767.0f)) return static_cast<int16_t>(r < 0 ? -32768 : 32767);
        return static_cast<int16_t>(r);
    };
    // With dc 2, dc5 4 and origins 100 and 300, a = 10 becomes (40 + 300 - 100) / 2 = 120, and
    // mode 2 turns 120 back into 10.
    if (mode == 1 && p.dc != 0)
        return {whole((a * p.dc5 + p.tr1Second - p.tr1First) / p.dc),
                whole((b * p.dc5 + p.tr4Second - p.tr4First) / p.dc)};
    if (mode == 2 && p.dc5 != 0)
        return {whole((a * p.dc - p.tr1Second + p.tr1First) / p.dc5),
                whole((b * p.dc - p.tr4Second + p.tr4First) / p.dc5)};
    if (mode == 1 || mode == 2) return {a, b};
    return {c, d};
}

} // namespace sector

int16_t pixInSector(int16_t x, int16_t y, int16_t angleStart, int16_t angleEnd, int16_t file) {
    g.jfich = file;
    const int32_t slot = g.Nbc + file;
    const float dx = static_cast<float>(x) - g.Centre(slot);
    const float dy = static_cast<float>(y) - g.Centre(slot + 20);
    // The table's order is Record's field order, Y before X. The angles tested are the arguments,
    // as limitsOf reads only the semi-axes.
    const sector::Record rec{g.sectorTab(0), g.sectorTab(1), g.sectorTab(2),
                             g.sectorTab(3), g.sectorTab(4), g.sectorTab(5)};
    sector::Switches sw;
    sw.subpix = g.subpix == "ON";
    sw.qext = g.qext == "ON";
    sw.angleAbscissa = g.imask == 4;
    const sector::CellResult r = sector::testCell(dx, dy, angleStart, angleEnd, rec, sw, g.degrad2);
    g.radav = r.radav;
    g.angav = r.angav;
    g.pixExt = r.pixExt;
    // The centre cell also returns 0 and zeroes the means, but the previous g.cellFrac survives
    // it.
    if (!r.centre) g.cellFrac = r.cellFrac;
    return r.code;
}

float AXYCOT(int16_t xmax, int16_t ymax, int16_t x, int16_t y, int16_t file) {
    return sector::cellValue(g.SampleInt.data(), xmax, ymax, x, y, file);
}

int16_t cellMapConv(int16_t a, int16_t b, int16_t c, int16_t d, int16_t mode) {
    const int32_t second = g.Nbc + 2; // slot of the second data file
    const sector::Panels p{g.dc, g.dc5(second), g.tr(1, 1), g.tr(1, 2), g.tr(4, 1), g.tr(4, 2)};
    const sector::Cell cell = sector::convertCell(a, b, c, d, mode, p);
    g.ixconv = cell.x;
    g.iyconv = cell.y;
    return 0;
}
