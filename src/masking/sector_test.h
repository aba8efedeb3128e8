#pragma once
// The cell tests of the pixel collector: is a detector cell inside the sector being collected (with its
// mean radius, mean angle, covered fraction and Q-extension flag), the edge-safe intensity lookup, and
// the conversion of a cell between the map panels of the first and the second data file.
//
// The kernels (namespace sector) take every input explicitly; pixInSector, AXYCOT and cellMapConv read
// and write g as the collector expects.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fit/math_functions.h"

namespace sector {

// The sector record: angles in degrees, semi-axes in cells (0 inner semi-axes: no inner limit).
struct Record {
    int32_t angStart = 0, angEnd = 0;
    int32_t outerY = 0, innerY = 0, outerX = 0, innerX = 0;
};

struct Switches {
    bool subpix = false;        // 5 x 5 sampled points per cell instead of 1
    bool qext = false;          // Q extension: 1.2 times the outer limit, no inner limit
    bool angleAbscissa = false; // "sector_Angle": radav is the mean angle, angav the mean radius
    // The angles of the points are worked out only when they matter: the caller may pass false when no
    // angle test can fail (anglesAlwaysPass) and the mean angle is not its abscissa; angav is then 0.
    bool computeAngle = true;
};

struct CellResult {
    int16_t code = 0;    // 0 inside (or the centre cell), 1..5 the reason it is outside
    bool inside = false; // every sampled point inside; false for the centre cell
    bool centre = false; // the cell holds the beam centre: nothing else was computed
    float radav = 0, angav = 0;
    double cellFrac = 0; // points inside times 1/n² (single), summed in double
    int16_t pixExt = 0;  // 1 for a cell of the Q-extension zone
};

// The radii of a sector record as the cell test uses them, worked out once per sector.
struct Limits {
    double ox = 0, oy = 0, ix = 0, iy = 0;
    // Squared distances that decide the ellipse tests without dividing: below `surelyIn` a point lies
    // within the outer limit (and not beyond R), above `surelyOut` outside the inner limit. The margins
    // exceed the rounding of the exact tests many times over.
    double surelyIn = 0, surelyOut = 0;
    float limit = 1; // 1.44 with Q extension
    bool inner = false, noOuter = false;
};
Limits limitsOf(const Record& rec, const Switches& sw);

// Cell at (dx, dy) cells from the beam centre, against angles angleStart..angleEnd and the limits of a
// sector record. degrad2 is pi/180 as a single. rMiddle, when not negative, is the distance of the
// cell's middle from the centre as the test computes it (float of the double square root of
// dx² + dy²), worked out beforehand by the caller. Inline: the collector runs it for every cell of a
// sector's box.
inline CellResult testCell(float dx, float dy, int32_t angleStart, int32_t angleEnd, const Limits& lim,
                           const Switches& sw, float degrad2, float rMiddle = -1);
// The same from the record itself.
CellResult testCell(float dx, float dy, int32_t angleStart, int32_t angleEnd, const Record& rec,
                    const Switches& sw, float degrad2);

// True when no angle in 0..360 can fail the angle test of angleStart..angleEnd.
bool anglesAlwaysPass(int32_t angleStart, int32_t angleEnd);

// The angle test of angleStart..angleEnd unit by unit (it compares with whole numbers only), so that a
// window of angles is judged at once.
class AngleTable {
public:
    AngleTable(int32_t angleStart, int32_t angleEnd);
    // For 0 <= a <= b <= 360: 1 when every angle of [a, b] passes, -1 when none does, else 0.
    int classify(double a, double b) const;

private:
    bool atWhole_[361]{}; // angle k
    bool inside_[361]{};  // the angles between k and k + 1
};

// Intensity of cell (x, y) of sample file `file` in `map` (1-based, column-major, files one after the
// other), a column or row 0 read as 1 and xmax + 1 (ymax + 1) read as xmax (ymax).
float cellValue(const float* map1, int32_t xmax, int32_t ymax, int32_t x, int32_t y, int32_t file);

// Map-panel geometry: pixels per cell of the first panel (dc) and of the second file's panel (dc5),
// horizontal (tr1) and vertical (tr4) origins of panels 1 and 2.
struct Panels {
    float dc = 0, dc5 = 0;
    float tr1First = 0, tr1Second = 0, tr4First = 0, tr4Second = 0;
};
struct Cell {
    int16_t x = 0, y = 0;
};
// Mode 1: a cell (a, b) of the second panel to the first one's; mode 2 the other way; any other mode
// gives (c, d). A panel without a size (a zero divisor) leaves (a, b) unchanged.
Cell convertCell(int16_t a, int16_t b, int16_t c, int16_t d, int16_t mode, const Panels& p);

namespace detail {

// The angle test of one point: 0 inside, else the code of the test that fails.
inline int16_t angleCode(float theta, int32_t s, int32_t e) {
    if (s >= 0 && s < e && !(s <= theta && theta <= e)) return 1;
    if (s < 0 && s < e && !(theta >= s + 360 || theta <= e)) return 2;
    if (!(theta >= s || theta <= e)) return 3;
    return 0;
}

inline double squared(double v) {
    return v * v;
}

} // namespace detail

namespace detail {

struct Point {
    int16_t code = 0; // 0 inside, else the reason it is outside
    bool outerZone = false, innerZone = false;
    float theta = 0;
};

// One sampled point at (sx, sy), r its distance (single) and r2 its squared distance (double).
inline Point testPoint(float sx, float sy, float r, double r2, int32_t s, int32_t e, const Limits& lim,
                       const Switches& sw, float degrad2) {
    Point p;
    if (!(r2 < lim.surelyIn)) {
        const double uOuter = squared(sx / lim.ox) + squared(sy / lim.oy);
        if (uOuter > lim.limit) {
            p.code = 4;
            return p;
        }
        p.outerZone = uOuter > 1;
    }
    if (lim.inner && !(r2 > lim.surelyOut)) {
        const double uInner = squared(sx / lim.ix) + squared(sy / lim.iy);
        if (uInner < 1) {
            if (!sw.qext) {
                p.code = 5;
                return p;
            }
            p.innerZone = true;
        }
    }
    if (sw.computeAngle) {
        // A point on the centre itself (sub-pixels about a fractional centre) takes the angle 0.
        if (r > 0) p.theta = safeAcos(sx / r) / degrad2;
        if (sy < 0) p.theta = 360 - p.theta;
        p.code = angleCode(p.theta, s, e);
    }
    return p;
}

// The 5 x 5 points of a cell.
CellResult testSampled(float dx, float dy, int32_t s, int32_t e, const Limits& lim, const Switches& sw,
                       float degrad2, float rMiddle);

} // namespace detail

inline CellResult testCell(float dx, float dy, int32_t angleStart, int32_t angleEnd, const Limits& lim,
                           const Switches& sw, float degrad2, float rMiddle) {
    CellResult res;
    if (dx == 0 && dy == 0) {
        // The angle of the centre cell is undefined: it is never collected.
        res.centre = true;
        return res;
    }
    // A sector without an outer limit holds nothing (and must not divide by 0).
    if (lim.noOuter) {
        res.code = 4;
        return res;
    }
    if (sw.subpix) return detail::testSampled(dx, dy, angleStart, angleEnd, lim, sw, degrad2, rMiddle);
    // One point, the cell's middle: its own mean.
    const double r2 = detail::squared(dx) + detail::squared(dy);
    const float r = rMiddle >= 0 ? rMiddle : static_cast<float>(std::sqrt(r2));
    const detail::Point p = detail::testPoint(dx, dy, r, r2, angleStart, angleEnd, lim, sw, degrad2);
    res.code = p.code;
    if (p.code != 0) return res;
    res.cellFrac = 1.0;
    res.inside = true;
    res.radav = sw.angleAbscissa ? p.theta : r;
    res.angav = sw.angleAbscissa ? r : p.theta;
    res.pixExt = sw.qext && (p.outerZone || p.innerZone) ? 1 : 0;
    return res;
}

} // namespace sector

// The program's routines (g.sectorTab, g.Centre, g.Nbc, g.subpix, g.qext, g.imask, g.degrad2; results
// in g.radav, g.angav, g.cellFrac, g.pixExt, g.jfich).
int16_t pixInSector(int16_t x, int16_t y, int16_t angleStart, int16_t angleEnd, int16_t file);
float AXYCOT(int16_t xmax, int16_t ymax, int16_t x, int16_t y, int16_t file);
// Result in g.ixconv, g.iyconv (panels g.dc, g.dc5, g.tr); returns 0.
int16_t cellMapConv(int16_t a, int16_t b, int16_t c, int16_t d, int16_t mode);
