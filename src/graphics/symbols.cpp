/*
 * Turns a symbol code and size into pixel offsets around a centre, then paints them at g.symPos on
 * the map surface of g.vdcGraph. symbolOutline only computes; drawSymbol copies its result into
 * g.ifill, g.symNpt and g.symPts, which the surface's drawing methods read along with the drawing
 * colour, so these must be set before the surface is called. A code or size that cannot be drawn
 * gives Shape::None and leaves that state as it was.
 */
#include "graphics/symbols.h"

#include <cmath>
#include <limits>

#include "graphics/axes.h"
#include "graphics/virtual_dc.h"
#include "state/program_state.h"

namespace symbols {

namespace {

bool fits16(double v) {
    // The finite test comes first; the rounded value is then compared, so 32767.4 passes as 32767
    // while 32768 fails.
    return std::isfinite(v) && std::nearbyint(v) >= std::numeric_limits<int16_t>::min() &&
           std::nearbyint(v) <= std::numeric_limits<int16_t>::max();
}

void setPoints(Outline& o, std::initializer_list<std::array<int32_t, 2>> points) {
    o.shape = Shape::Polygon;
    o.npt = static_cast<int16_t>(points.size());
    size_t k = 0;
    for (const auto& p : points) o.pts[k++] = p;
}

} // namespace

bool symbolSizes(float size, Sizes& s) {
    if (!fits16(size)) return false;
    s.n = static_cast<int16_t>(std::nearbyint(size));
    // t comes from the already rounded r: with n = 10, r is 13.16 rounded to 13, and t is 26 / 3
    // rounded.
    s.d = axes::roundInt(s.n * 1.414);
    s.r = axes::roundInt(s.n * 1.316);
    s.t = axes::roundInt((s.r + s.r) / 3.0);
    return true;
}

Outline symbolOutline(int16_t code, float size, float symbsize, float degrad2) {
    Outline o;
    if (code < 1 || code > 16) return o;

    if (code == 2 || code == 6) {
        // The rays take the graph's symbol size itself, not rounded.
        if (!fits16(symbsize)) return o;
        const double length = symbsize * 1.414;
        o.shape = Shape::Rays;
        o.fill = 1;
        o.npt = 10;
        o.rays = code == 2 ? 6 : 5;
        // Only the first `rays` points are filled, at 0 to 300 degrees for code 2 and -36 to 252
        // for code 6; npt stays 10, so drawing must count by rays.
        for (int k = 1; k <= o.rays; ++k) {
            const float degrees = code == 2 ? (k - 1) * 60.0f : (k - 1) * 72.0f - 36.0f;
            const double a = degrees * degrad2;
            o.pts[k - 1] = {-axes::roundInt(length * std::cos(a)), -axes::roundInt(length * std::sin(a))};
        }
        return o;
    }

    Sizes s;
    if (!symbolSizes(size, s)) return o;
    const int32_t n = s.n, d = s.d, r = s.r, t = s.t;
    switch (code) {
    case 1:
    case 10:
        o.shape = Shape::Circle;
        o.radius = r;
        break;
    case 3:
    case 12:
        // Rows grow downwards, so a base at +t and a tip at -r make this triangle point up; codes
        // 7 and 13 point down.
        setPoints(o, {{-r, t}, {r, t}, {0, -r}});
        break;
    case 7:
    case 13:
        setPoints(o, {{-r, -t}, {r, -t}, {0, r}});
        break;
    case 4:
    case 8:
    case 9:
    case 14:
        setPoints(o, {{-n, -n}, {n, -n}, {n, n}, {-n, n}});
        break;
    case 5:
    case 11:
        setPoints(o, {{-d, 0}, {0, -d}, {d, 0}, {0, d}});
        break;
    case 15:
    case 16:
        o.shape = Shape::Crescent;
        o.radius = d;
        o.inner = n;
        // The shift is five pixels whatever the size: with n = 10 and d = 14 the outer disc spans
        // -14 to 14 and the white one -15 to 5.
        o.innerDx = code == 15 ? -5 : 5;
        break;
    }
    o.fill = (code == 5 || code == 8 || code == 10 || code == 12 || code == 13 || code == 15 || code == 16)
                 ? 1
                 : 0;
    return o;
}

} // namespace symbols

int32_t drawSymbol(int16_t code, float size) {
    using symbols::Shape;
    const symbols::Outline o = symbols::symbolOutline(code, size, g.symbsize, g.degrad2);
    if (o.shape == Shape::None) return 0;
    dataVirtualDC* surface = g.vdcGraph.get();
    const int32_t px = g.symPos(1), py = g.symPos(2);
    auto disc = [&](int32_t radius, int32_t dx) {
        if (surface) surface->DrawCEllipseMap(px - radius + dx, py - radius, px + radius + dx, py + radius);
    };

    g.ifill = o.fill;
    switch (o.shape) {
    case Shape::Circle:
        disc(o.radius, 0);
        break;
    case Shape::Polygon:
        g.symNpt = o.npt;
        // Offsets are stored without the centre, because DrawCPolygoneMap adds g.symPos itself;
        // the rays below add it here.
        for (int k = 1; k <= o.npt; ++k) {
            g.symPts(k, 1) = o.pts[k - 1][0];
            g.symPts(k, 2) = o.pts[k - 1][1];
        }
        if (surface) surface->DrawCPolygoneMap(g.symNpt, g.ifill);
        break;
    case Shape::Rays:
        g.symNpt = o.npt;
        for (int k = 1; k <= o.rays; ++k) {
            g.symPts(k, 1) = o.pts[k - 1][0];
            g.symPts(k, 2) = o.pts[k - 1][1];
            if (surface) surface->DrawLinePC(px, py, px + g.symPts(k, 1), py + g.symPts(k, 2), "Map");
        }
        break;
    case Shape::Crescent: {
        disc(o.radius, 0);
        // A white disc beside the centre cuts the crescent; the curve's colour is put back after it.
        const int16_t r = g.drawR, gr = g.drawG, b = g.drawB;
        g.drawR = g.drawG = g.drawB = 255;
        g.ifill = 1;
        disc(o.inner, o.innerDx);
        g.drawR = r;
        g.drawG = gr;
        g.drawB = b;
        break;
    }
    case Shape::None:
        break;
    }
    return 0;
}
