// Lines, shapes and fills with Windows geometry: 1-pixel pens are stepped pixel by pixel here, wider
// pens are stroked by QPainter without antialiasing, with round caps and joins as Windows' wide pens.
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "platform/gdi/clip.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"

namespace gdi {

using namespace detail;

namespace {

struct Pen {
    bool visible = false;
    int32_t width = 1, style = PS_SOLID;
    COLORREF color = 0;
    bool thin() const { return visible && width == 1; }
    bool wide() const { return visible && width > 1; }
};

Pen penOf(const Context& c) {
    Pen p;
    if (const Object* o = find(c.pen, OBJ_PEN)) {
        p.visible = o->style != PS_NULL;
        p.width = o->width;
        p.style = o->style;
        p.color = o->color;
    }
    return p;
}

// Whether step `step` of a 1-pixel styled pen is painted: runs of pixels, on then off, as Windows
// draws its cosmetic styles.
bool styleOn(int32_t style, int64_t step) {
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                     dashDotDot[] = {9, 3, 3, 3, 3, 3};
    const int* runs = nullptr;
    int count = 0;
    switch (style) {
    case PS_DASH:
        runs = dash, count = 2;
        break;
    case PS_DOT:
        runs = dot, count = 2;
        break;
    case PS_DASHDOT:
        runs = dashDot, count = 4;
        break;
    case PS_DASHDOTDOT:
        runs = dashDotDot, count = 6;
        break;
    default:
        return true;
    }
    int period = 0;
    for (int k = 0; k < count; ++k) period += runs[k];
    int64_t pos = step % period;
    for (int k = 0;; ++k) {
        if (pos < runs[k]) return k % 2 == 0;
        pos -= runs[k];
    }
}

// A 1-pixel line from (x0, y0) towards (x1, y1), its end pixel left out. Along the major axis one pixel
// per step; the minor coordinate is rounded to the nearest, ties staying on the start's side. Styled
// pens paint their gaps in the background colour when the background mode is opaque.
void thinLine(Pixels& px, Context& c, const Pen& pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t n = xMajor ? dx : dy, m = xMajor ? dy : dx;
    // Only the steps whose major coordinate falls in the image.
    const int64_t start = xMajor ? x0 : y0, s = xMajor ? sx : sy, size = xMajor ? px.w : px.h;
    int64_t first = s > 0 ? -start : start - (size - 1);
    int64_t last = s > 0 ? size - 1 - start : start;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, n - 1);
    const uint32_t ink = toPixel(pen.color), paper = toPixel(c.bkColor);
    const bool opaque = c.bkMode == OPAQUE;
    for (int64_t i = first; i <= last; ++i) {
        const auto minor = static_cast<int64_t>((static_cast<__int128>(2) * i * m + n - 1) / (2 * n));
        const int64_t x = xMajor ? x0 + sx * i : x0 + sx * minor;
        const int64_t y = xMajor ? y0 + sy * minor : y0 + sy * i;
        if (styleOn(pen.style, c.styleStep + i))
            px.set(x, y, ink);
        else if (opaque)
            px.set(x, y, paper);
    }
    c.styleStep += n;
}

// A closed outline through the points, each side without its end pixel, the style running on.
void thinOutline(Pixels& px, Context& c, const Pen& pen, const std::vector<QPoint>& points) {
    const int64_t saved = c.styleStep;
    c.styleStep = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const QPoint& a = points[k];
        const QPoint& b = points[(k + 1) % points.size()];
        thinLine(px, c, pen, a.x(), a.y(), b.x(), b.y());
    }
    c.styleStep = saved;
}

// Wide pens: the path runs through pixel centres (integer coordinates), hence the half-pixel shift.
void stroke(QImage* image, const Pen& pen, const QPainterPath& path) {
    QPainter p(image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen q(QColor::fromRgb(toPixel(pen.color)), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.translate(0.5, 0.5);
    p.strokePath(path, q);
}

// A wide line: the pixels whose centres lie within half the width of the segment (round caps), filled
// row by row. Matches the painter's aliased stroke through pixel centres, edges half-open (a centre
// exactly on the upper or left edge is in, on the lower or right edge out), and costs one interval per
// row instead of a painter per line: graphs draw tens of thousands of these.
void wideLine(QImage* image, const Pen& pen, double x0, double y0, double x1, double y1) {
    const double margin = pen.width + 2.0;
    if (!clipSegment(x0, y0, x1, y1, -margin, -margin, image->width() + margin, image->height() + margin))
        return;
    Pixels px(image);
    if (!px.bits) return;
    const uint32_t colour = toPixel(pen.color);
    const double r = pen.width / 2.0, r2 = r * r;
    constexpr double eps = 1e-7; // the centre is tested a hair right of and below its place
    const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    const double ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    const int rowFirst = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - r)));
    const int rowLast = std::min(px.h - 1, static_cast<int>(std::ceil(std::max(y0, y1) + r)));
    for (int j = rowFirst; j <= rowLast; ++j) {
        const double yy = j + eps;
        double lo = INFINITY, hi = -INFINITY;
        auto cover = [&](double a, double b) {
            if (a < b) lo = std::min(lo, a), hi = std::max(hi, b);
        };
        for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
            const double h2 = r2 - (yy - cy) * (yy - cy);
            if (h2 > 0) cover(cx - std::sqrt(h2), cx + std::sqrt(h2));
        }
        if (length > 0) {
            // Along the segment (0 <= t <= length) and within r of its line: two linear conditions in x.
            double a = -INFINITY, b = INFINITY;
            auto within = [&](double coef, double offset, double from, double to) {
                if (coef == 0) {
                    if (offset < from || offset > to) a = INFINITY;
                    return;
                }
                double u = (from - offset) / coef, v = (to - offset) / coef;
                if (u > v) std::swap(u, v);
                a = std::max(a, u), b = std::min(b, v);
            };
            within(ux, (yy - y0) * uy - x0 * ux, 0, length);
            within(-uy, (yy - y0) * ux + x0 * uy, -r, r);
            cover(a, b);
        }
        if (!(lo < hi)) continue;
        const int first = std::max(0, static_cast<int>(std::floor(lo - eps)) + 1);
        const int last = std::min(px.w - 1, static_cast<int>(std::ceil(hi - eps)) - 1);
        uint32_t* row = &px.at(0, j);
        for (int i = first; i <= last; ++i) row[i] = colour;
    }
}

// A closed outline of wide segments; their round ends make the round joins.
void wideOutline(QImage* image, const Pen& pen, const std::vector<QPointF>& points) {
    for (size_t k = 0; k < points.size(); ++k) {
        const QPointF& a = points[k];
        const QPointF& b = points[(k + 1) % points.size()];
        wideLine(image, pen, a.x(), a.y(), b.x(), b.y());
    }
}

// Zingl's rasterisation of the ellipse that touches the four sides of the pixel box [x0, x1] x [y0, y1].
template <class Plot> void ellipseOutline(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Plot plot) {
    int64_t a = std::llabs(x1 - x0), b = std::llabs(y1 - y0), b1 = b & 1;
    int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (b1 + 1) * a * a;
    int64_t err = dx + dy + b1 * a * a;
    if (x0 > x1) x0 = x1, x1 += a;
    if (y0 > y1) y0 = y1;
    y0 += (b + 1) / 2;
    y1 = y0 - b1;
    const int64_t a8 = 8 * a * a, b8 = 8 * b * b;
    do {
        plot(x1, y0), plot(x0, y0), plot(x0, y1), plot(x1, y1);
        const int64_t e2 = 2 * err;
        if (e2 <= dy) y0++, y1--, err += dy += a8;
        if (e2 >= dx || 2 * err > dy) x0++, x1--, err += dx += b8;
    } while (x0 <= x1);
    while (y0 - y1 <= b) { // the tips of very flat ellipses
        plot(x0 - 1, y0), plot(x1 + 1, y0++);
        plot(x0 - 1, y1), plot(x1 + 1, y1--);
    }
}

constexpr int32_t kMaxShape = 1 << 16;

// The outline pixels, row by row, of a w x h box whose corners are quarters of an ew x eh ellipse
// (ew = w, eh = h: an ellipse; ew or eh below 2: a plain rectangle). Coordinates relative to the box.
std::vector<std::vector<int32_t>> roundOutline(int32_t w, int32_t h, int32_t ew, int32_t eh) {
    std::vector<std::vector<int32_t>> rows(h);
    if (ew >= 2 && eh >= 2) {
        ellipseOutline(0, 0, ew - 1, eh - 1, [&](int64_t ex, int64_t ey) {
            int32_t xs[2], ys[2];
            int nx = 0, ny = 0;
            if (2 * ex <= ew - 1) xs[nx++] = static_cast<int32_t>(ex);
            if (2 * ex >= ew - 1) xs[nx++] = static_cast<int32_t>(w - ew + ex);
            if (2 * ey <= eh - 1) ys[ny++] = static_cast<int32_t>(ey);
            if (2 * ey >= eh - 1) ys[ny++] = static_cast<int32_t>(h - eh + ey);
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                    if (ys[j] >= 0 && ys[j] < h) rows[ys[j]].push_back(xs[i]);
        });
    }
    for (auto& row : rows) {
        if (row.empty()) row = {0, w - 1}; // the straight sides
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
    }
    for (int32_t y : {0, h - 1}) { // the straight top and bottom
        const int32_t x0 = rows[y].front(), x1 = rows[y].back();
        rows[y].clear();
        for (int32_t x = x0; x <= x1; ++x) rows[y].push_back(x);
    }
    return rows;
}

struct Box {
    int64_t l, t, r, b;
};

Box normalised(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Ellipses and rounded rectangles. A 1-pixel pen paints the outline, the brush what lies inside; without
// a pen the brush covers the box one pixel narrower and shorter, as on Windows. Styled 1-pixel pens are
// drawn solid on these curves.
bool roundShape(HDC hdc, Box box, int32_t ew, int32_t eh, bool ellipse) {
    Context* c = context(hdc);
    QImage* image = surface(hdc);
    if (!c) return false;
    if (!image) return true;
    const Pen pen = penOf(*c);
    const Paint paint = Paint::ofBrush(*c, c->brush);
    if (!pen.visible) box.r -= 1, box.b -= 1;
    const int64_t w = box.r - box.l, h = box.b - box.t;
    if (w <= 0 || h <= 0) return true;
    if (w > kMaxShape || h > kMaxShape) return false;
    if (ellipse) ew = static_cast<int32_t>(w), eh = static_cast<int32_t>(h);
    ew = static_cast<int32_t>(std::min<int64_t>(std::abs(ew), w));
    eh = static_cast<int32_t>(std::min<int64_t>(std::abs(eh), h));
    const auto rows = roundOutline(static_cast<int32_t>(w), static_cast<int32_t>(h), ew, eh);
    Pixels px(image);
    const uint32_t ink = toPixel(pen.color);
    for (int64_t j = 0; j < h; ++j) {
        const int64_t y = box.t + j;
        if (y < 0 || y >= px.h) continue;
        const auto& xs = rows[j];
        if (!pen.thin()) {
            paint.span(px, y, box.l + xs.front(), box.l + xs.back());
            continue;
        }
        for (size_t k = 0; k + 1 < xs.size(); ++k)
            if (xs[k + 1] > xs[k] + 1) paint.span(px, y, box.l + xs[k] + 1, box.l + xs[k + 1] - 1);
        for (int32_t x : xs) px.set(box.l + x, y, ink);
    }
    if (pen.wide() && ellipse) {
        // The outline as a closed run of short wide segments through pixel centres.
        const double cx = box.l + (w - 1) / 2.0, cy = box.t + (h - 1) / 2.0, rx = (w - 1) / 2.0,
                     ry = (h - 1) / 2.0;
        const int n = static_cast<int>(std::clamp(std::ceil(3.2 * (rx + ry)), 12.0, 2048.0));
        std::vector<QPointF> outline;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            outline.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
        }
        wideOutline(image, pen, outline);
    } else if (pen.wide()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(box.l, box.t, w - 1, h - 1), (ew - 1) / 2.0, (eh - 1) / 2.0);
        stroke(image, pen, path);
    }
    return true;
}

} // namespace

// ---- Lines ---------------------------------------------------------------------------------------

bool MoveToEx(HDC hdc, int32_t x, int32_t y, POINT* previous) {
    Context* c = context(hdc);
    if (!c) return false;
    if (previous) *previous = c->cp;
    c->cp = POINT{x, y};
    c->styleStep = 0;
    return true;
}

bool LineTo(HDC hdc, int32_t x, int32_t y) {
    Context* c = context(hdc);
    if (!c) return false;
    const POINT from = c->cp;
    c->cp = POINT{x, y};
    QImage* image = surface(hdc);
    const Pen pen = penOf(*c);
    if (!image || !pen.visible) return true;
    if (pen.thin()) {
        Pixels px(image);
        thinLine(px, *c, pen, from.x, from.y, x, y);
    } else {
        wideLine(image, pen, from.x, from.y, x, y);
    }
    return true;
}

// ---- Shapes --------------------------------------------------------------------------------------

bool Rectangle(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Context* c = context(hdc);
    QImage* image = surface(hdc);
    if (!c) return false;
    if (!image) return true;
    Box box = normalised(left, top, right, bottom);
    const Pen pen = penOf(*c);
    const Paint paint = Paint::ofBrush(*c, c->brush);
    if (!pen.visible) box.r -= 1, box.b -= 1; // Windows fills one pixel less without a pen
    if (box.r <= box.l || box.b <= box.t) return true;
    Pixels px(image);
    const int64_t inset = pen.thin() ? 1 : 0;
    const int64_t y0 = std::max<int64_t>(box.t + inset, 0),
                  y1 = std::min<int64_t>(box.b - 1 - inset, px.h - 1);
    for (int64_t y = y0; y <= y1; ++y) paint.span(px, y, box.l + inset, box.r - 1 - inset);
    if (pen.thin()) {
        const auto l = static_cast<int>(box.l), t = static_cast<int>(box.t);
        const auto r = static_cast<int>(box.r - 1), b = static_cast<int>(box.b - 1);
        thinOutline(px, *c, pen, {{l, t}, {r, t}, {r, b}, {l, b}});
    } else if (pen.wide()) {
        QPainterPath path;
        path.addRect(QRectF(box.l, box.t, box.r - box.l - 1, box.b - box.t - 1));
        stroke(image, pen, path);
    }
    return true;
}

bool Ellipse(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return roundShape(hdc, normalised(left, top, right, bottom), 0, 0, true);
}

bool RoundRect(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
               int32_t height) {
    return roundShape(hdc, normalised(left, top, right, bottom), width, height, false);
}

// Filled by the alternate rule at pixel centres (left and top edges in, right and bottom out), then
// outlined in the pen.
bool Polygon(HDC hdc, const POINT* points, int count) {
    Context* c = context(hdc);
    if (!c || !points || count < 2) return false;
    QImage* image = surface(hdc);
    if (!image) return true;
    Pixels px(image);
    const Paint paint = Paint::ofBrush(*c, c->brush);
    if (paint.visible) {
        int64_t ymin = points[0].y, ymax = points[0].y;
        for (int k = 1; k < count; ++k)
            ymin = std::min<int64_t>(ymin, points[k].y), ymax = std::max<int64_t>(ymax, points[k].y);
        std::vector<double> xs;
        for (int64_t y = std::max<int64_t>(ymin, 0); y <= std::min<int64_t>(ymax, px.h - 1); ++y) {
            xs.clear();
            for (int k = 0; k < count; ++k) {
                const POINT& a = points[k];
                const POINT& b = points[(k + 1) % count];
                if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
                    xs.push_back(a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                const double xa = std::max(xs[k], -1.0), xb = std::min(xs[k + 1], px.w + 1.0);
                paint.span(px, y, static_cast<int64_t>(std::ceil(xa)),
                           static_cast<int64_t>(std::ceil(xb)) - 1);
            }
        }
    }
    const Pen pen = penOf(*c);
    if (pen.thin()) {
        std::vector<QPoint> outline;
        for (int k = 0; k < count; ++k) outline.emplace_back(points[k].x, points[k].y);
        thinOutline(px, *c, pen, outline);
    } else if (pen.wide()) {
        std::vector<QPointF> outline;
        for (int k = 0; k < count; ++k) outline.emplace_back(points[k].x, points[k].y);
        wideOutline(image, pen, outline);
    }
    return true;
}

// ---- Fills ---------------------------------------------------------------------------------------

int FillRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    Context* c = context(hdc);
    if (!c || (brush > 31 && !find(brush, OBJ_BRUSH)) || brush == 0) return 0;
    Pixels px(surface(hdc));
    const Paint paint = Paint::ofBrush(*c, brush);
    const int64_t y0 = std::max<int64_t>(rect.top, 0), y1 = std::min<int64_t>(rect.bottom, px.h) - 1;
    for (int64_t y = y0; y <= y1 && rect.left < rect.right; ++y) paint.span(px, y, rect.left, rect.right - 1);
    return 1;
}

bool InvertRect(HDC hdc, const RECT& rect) {
    if (!context(hdc)) return false;
    Pixels px(surface(hdc));
    const int64_t x0 = std::max<int64_t>(rect.left, 0), x1 = std::min<int64_t>(rect.right, px.w);
    const int64_t y0 = std::max<int64_t>(rect.top, 0), y1 = std::min<int64_t>(rect.bottom, px.h);
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) px.at(static_cast<int>(x), static_cast<int>(y)) ^= 0x00FFFFFFu;
    return true;
}

// Every other pixel of the border inverted (a checkerboard from the origin); drawn twice it is gone.
bool DrawFocusRect(HDC hdc, const RECT& rect) {
    if (!context(hdc)) return false;
    Pixels px(surface(hdc));
    const int64_t l = rect.left, t = rect.top, r = int64_t{rect.right} - 1, b = int64_t{rect.bottom} - 1;
    if (r < l || b < t) return true;
    auto dot = [&](int64_t x, int64_t y) {
        if (((x + y) & 1) == 0) px.invert(x, y);
    };
    for (int64_t x = std::max<int64_t>(l, -1); x <= std::min<int64_t>(r, px.w); ++x) {
        dot(x, t);
        if (b > t) dot(x, b);
    }
    for (int64_t y = std::max<int64_t>(t + 1, -1); y <= std::min<int64_t>(b - 1, px.h); ++y) {
        dot(l, y);
        if (r > l) dot(r, y);
    }
    return true;
}

// One-pixel rings in the 3D system colours: the outer ring on the rectangle's border, the inner one
// inside it; top and left first, bottom and right over them.
bool DrawEdge(HDC hdc, RECT& rect, uint32_t edge, uint32_t flags) {
    if (!context(hdc)) return false;
    Pixels px(surface(hdc));
    enum { Shadow = 16, Highlight = 20, DarkShadow = 21, Light = 22 };
    auto ring = [&](int64_t l, int64_t t, int64_t r, int64_t b, int topLeft, int bottomRight) {
        if (r <= l || b <= t) return;
        const uint32_t tl = toPixel(GetSysColor(topLeft)), br = toPixel(GetSysColor(bottomRight));
        if (flags & BF_TOP)
            for (int64_t x = l; x < r; ++x) px.set(x, t, tl);
        if (flags & BF_LEFT)
            for (int64_t y = t; y < b; ++y) px.set(l, y, tl);
        if (flags & BF_BOTTOM)
            for (int64_t x = l; x < r; ++x) px.set(x, b - 1, br);
        if (flags & BF_RIGHT)
            for (int64_t y = t; y < b; ++y) px.set(r - 1, y, br);
    };
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    if (edge & BDR_RAISEDOUTER)
        ring(l, t, r, b, Light, DarkShadow);
    else if (edge & BDR_SUNKENOUTER)
        ring(l, t, r, b, Shadow, Highlight);
    if (edge & BDR_RAISEDINNER)
        ring(l + 1, t + 1, r - 1, b - 1, Highlight, Shadow);
    else if (edge & BDR_SUNKENINNER)
        ring(l + 1, t + 1, r - 1, b - 1, DarkShadow, Light);
    return true;
}

// The first and last columns (rows) take the two colours exactly; between them each channel is
// interpolated linearly and rounded.
bool GradientFillRect(HDC hdc, int32_t x1, int32_t y1, COLORREF c1, int32_t x2, int32_t y2, COLORREF c2,
                      bool horizontal) {
    if (!context(hdc)) return false;
    Pixels px(surface(hdc));
    const int64_t from = horizontal ? x1 : y1, to = horizontal ? x2 : y2;
    const int64_t n = std::llabs(to - from);
    auto colourAt = [&](int64_t pos) { // pos: the pixel's index counted from the first colour's side
        if (n <= 1) return toPixel(c1);
        COLORREF c = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const double a = c1 >> shift & 0xFF, b = c2 >> shift & 0xFF;
            c |= static_cast<COLORREF>(std::lround(a + (b - a) * pos / (n - 1))) << shift;
        }
        return toPixel(c);
    };
    const int64_t xa = std::max<int64_t>(std::min(x1, x2), 0), xb = std::min<int64_t>(std::max(x1, x2), px.w);
    const int64_t ya = std::max<int64_t>(std::min(y1, y2), 0), yb = std::min<int64_t>(std::max(y1, y2), px.h);
    const int64_t low = std::min(from, to);
    for (int64_t y = ya; y < yb; ++y)
        for (int64_t x = xa; x < xb; ++x) {
            const int64_t k = (horizontal ? x : y) - low;
            px.at(static_cast<int>(x), static_cast<int>(y)) = colourAt(to >= from ? k : n - 1 - k);
        }
    return true;
}

} // namespace gdi
