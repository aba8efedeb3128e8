#pragma once
// Cutting a segment to a rectangle, for lines whose ends lie far outside what is drawn.

#include <algorithm>

namespace gdi {

// Cuts the segment (x0, y0)-(x1, y1) to the rectangle [xlo, xhi] x [ylo, yhi] (Liang-Barsky); false when
// nothing of it is left.
inline bool clipSegment(double& x0, double& y0, double& x1, double& y1, double xlo, double ylo, double xhi,
                        double yhi) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[] = {-dx, dx, -dy, dy}, q[] = {x0 - xlo, xhi - x0, y0 - ylo, yhi - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

} // namespace gdi
