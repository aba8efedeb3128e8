/*
 * Turns fitted sphere and ellipsoid parameters into pixel ellipses and rectangles, and sizes the
 * scale bar that goes with them; nothing is drawn here. programSketchInput copies the program
 * state into a SketchInput, and sketchShapes then works from that copy alone. A size first becomes
 * a Q, and its half-size in pixels is RSscale * form3ratio * 2 pi / Q. The scale bar uses the same
 * product, so shapes and bar grow together. The functions share one flat parameter list, walked
 * with a running offset.
 */
#include "results/real_space.h"

#include <algorithm>
#include <cmath>

#include "results/result_units.h"
#include "state/program_state.h"

namespace realspace {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Highest parameter number the sketch reads, even when the parr copied into the input is longer.
constexpr int kMaxParameter = 43;
// Beyond this half-size a shape covers the surface many times over; the limit keeps integers defined.
constexpr double kMaxHalfSize = 1e6;

int rounded(double v) {
    return static_cast<int>(std::nearbyint(std::clamp(v, -kMaxHalfSize, kMaxHalfSize)));
}

} // namespace

// Each control starts where the one before it ends, so the left edges fall at 1, 51, 101 and 141;
// changing one width shifts all that follow.
Controls controls() {
    Controls c;
    c.button = {1, 1, 50, 17};
    c.scaleLabel = {c.button.left + c.button.width, c.button.top, 50, c.button.height - 2};
    c.scaleBox = {c.scaleLabel.left + c.scaleLabel.width, c.button.top, 40, c.button.height};
    c.lengthLabel = {c.scaleBox.left + c.scaleBox.width, c.button.top, 40, c.button.height - 2};
    return c;
}

std::string modeCaption(int32_t mode) {
    return mode == 1 ? "shape" : mode == 2 ? "density" : "scale";
}

int32_t toggledMode(int32_t mode) {
    return mode == 1 ? 2 : mode == 2 ? 1 : mode;
}

bool sketched(const std::string& modelName) {
    return modelName == "sphere" || modelName == "ellipsoid_V" || modelName == "ellipsoid_Vsh";
}

ScaleBar scaleBar(float RSscale, float form3ratio) {
    const Rect box = controls().scaleBox;
    ScaleBar bar;
    bar.x1 = box.left - 10;
    bar.y = box.top + box.height + 5;
    const double unit = static_cast<double>(RSscale) * form3ratio;
    // S is the pixel length of a 100 nm bar and picks the label. The tests stay on S, not on
    // length, and the narrower test comes second so that it overrides the wider one: a unit of
    // 0.0005 gives S = 3, passes both S < 20 and S < 5, and ends with 30 pixels for " 1 m".
    const int S = rounded(unit * 6000);
    int length = S;
    bar.font = "MS sans Serif";
    bar.caption = " 100 nm";
    if (S < 20) {
        length = rounded(unit * 12000);
        bar.caption = " 200 nm";
    }
    if (S < 5) {
        length = rounded(unit * 60000);
        bar.font = "Symbol";
        bar.caption = " 1 m";
    }
    if (S > 100) {
        length = rounded(unit * 1200);
        bar.font = "MS sans Serif";
        bar.caption = " 20 nm";
    }
    if (S > 200) {
        length = rounded(unit * 600);
        bar.font = "MS sans Serif";
        bar.caption = " 10 nm";
    }
    bar.x2 = bar.x1 + length;
    // A bar reaching too far right is moved to end at 200 with its length kept: 91 to 151 becomes
    // 140 to 200.
    if (bar.x2 > 150) {
        bar.x1 -= bar.x2 - 200;
        bar.x2 = 200;
    }
    return bar;
}

Rgb shapeColour(int n) {
    static constexpr Rgb colours[] = {{250, 60, 2}, {5, 40, 250}, {5, 190, 35}, {190, 140, 2}};
    return colours[std::clamp(n, 1, 4) - 1];
}

std::vector<Shape> sketchShapes(const SketchInput& in) {
    std::vector<Shape> shapes;
    const int n = static_cast<int>(in.functions.size());
    if (n == 0) return shapes;
    const bool density = in.mode == 2;
    // Shapes are centred at half the height (at 15 twips per pixel), while density rectangles grow
    // upwards from a lower base line: 3000 twips give 100 and about 167.
    const double y0 = in.heightTwips / (density ? 18.0 : 30.0);
    double step = 0, x0 = in.widthTwips / 30.0 + 20;
    if (n > 1) {
        // Several functions share the width evenly: two in 3000 twips give a step of 75 and
        // centres at 67.5 and 142.5.
        step = std::nearbyint(in.widthTwips / (20.0 * n));
        x0 = step / 2 + 30;
    }
    const double k = static_cast<double>(in.RSscale) * in.form3ratio;

    int base = in.backgroundCount;
    for (int f = 1; f <= n; ++f) {
        const SketchFunction& fn = in.functions[f - 1];
        const int b = base;
        // The offset moves on before any skip below, otherwise a function that is not drawn would
        // make the next ones read its parameters.
        base += std::max<int>(fn.count, 0);
        if (!fn.label) continue;
        const std::string& name = *fn.label;
        const bool sphere = name == "sphere";
        const bool shells = name == "ellipsoid_Vsh";
        if (!sphere && !shells && name != "ellipsoid_V") continue;

        const int m = shells ? 4 : 1;
        // Only the function's own parameters are read: a shell whose positions lie beyond them (or beyond
        // the last parameter) is neither drawn nor counted in the total.
        const int own = std::min({static_cast<int>(fn.count), kMaxParameter - b,
                                  static_cast<int>(in.parr.size()) - b, static_cast<int>(fn.codes.size())});
        // own drops to 0 or below when the offset has passed the last parameter; no position then
        // passes and the function is skipped.
        const auto has = [&](int pos) { return pos <= own; };
        if (!has(sphere ? 2 : 3)) continue;
        const auto p = [&](int pos) { return in.parr[b + pos - 1]; };
        if (p(1) == 0) continue;

        // Half-size on the surface of the size at position pos; none when its Q is 0.
        const auto half = [&](int pos) -> std::optional<int> {
            // Without a toQ every Q is 0, so no size yields a shape.
            const double q = in.toQ ? in.toQ(static_cast<float>(p(pos)), fn.codes[pos - 1]) : 0.0;
            if (q == 0 || !std::isfinite(q)) return std::nullopt;
            return rounded(k * (kTwoPi / q));
        };
        const double xf = x0 + (f - 1) * step;
        const int xc = static_cast<int>(std::nearbyint(xf));
        const int yc = static_cast<int>(std::nearbyint(y0));

        // For ellipsoids, position 3 gives the vertical half-size shared by the core and its
        // shells; only the horizontal one changes per layer.
        const std::optional<int> extent = half(sphere ? 2 : 3);
        if (!extent) continue;
        const int y1 = yc - *extent, y2 = yc + *extent;

        if (sphere) {
            const int h = *extent;
            if (density) // the contrast share of a lone core is its intensity
                shapes.push_back({Shape::Rectangle, xc, yc, xc + h, yc - rounded(p(1) * k), 1, f});
            else
                shapes.push_back({Shape::Ellipse, xc - h, y1, xc + h, y2, 1, f});
            continue;
        }

        // The core counts as its horizontal size squared times position 3; a shell's term is also
        // multiplied by its weight, held one position before its size.
        double T = p(2) * p(2) * p(3);
        if (shells)
            for (int i = 1; i <= 4 && has(3 + 2 * i); ++i)
                T += p(3) * p(3 + 2 * i) * p(3 + 2 * i) * p(2 + 2 * i);
        // T divides each layer's share below, so a zero or non-finite total leaves the function
        // out of the density view.
        if (density && (T == 0 || !std::isfinite(T))) continue;
        int ytop = yc;
        for (int layer = 1; layer <= m; ++layer) {
            // Layers 1 to 4 take their horizontal size from positions 2, 5, 7 and 9.
            const int size = layer == 1 ? 2 : 2 * layer + 1;
            if (!has(size)) break;
            // An empty layer is passed over without moving ytop, so the next rectangle sits
            // directly on the last one drawn.
            if (p(size) == 0) continue;
            const std::optional<int> h = half(size);
            if (!h) continue;
            if (!density) {
                shapes.push_back({Shape::Ellipse, xc - *h, y1, xc + *h, y2, layer, f});
                continue;
            }
            double C;
            if (layer == 1) {
                C = p(2) * p(2) * p(3);
            } else {
                const double w = p(2 * layer);
                C = w > 0 ? p(3) * p(size) * p(size) * w : w;
            }
            // Screen y grows downwards, so stacking subtracts. For form3ratio 1 and a base at 167,
            // a core with half of T spans 167 to 117 and an equal shell 117 to 67.
            const int top = ytop - rounded(C / T * 100 * in.form3ratio);
            shapes.push_back({Shape::Rectangle, xc - *h, ytop, xc + *h, top, layer, f});
            ytop = top;
        }
    }
    return shapes;
}

SketchInput programSketchInput(const std::vector<std::optional<std::string>>& labels, int widthTwips,
                               int heightTwips) {
    SketchInput in;
    in.mode = g.iRSmode;
    in.RSscale = g.RSscale;
    in.form3ratio = g.form3ratio;
    in.widthTwips = widthTwips;
    in.heightTwips = heightTwips;
    in.backgroundCount = g.nptyp(0);
    const int n = std::clamp<int>(g.nfunc, 0, static_cast<int>(g.nptyp.ubound()));
    for (int f = 1; f <= n; ++f) {
        SketchFunction fn;
        // A function beyond the labels is still added, unlabelled: it is not sketched, but its
        // count keeps the offsets of the later ones right.
        if (f <= static_cast<int>(labels.size())) fn.label = labels[f - 1];
        fn.count = g.nptyp(f);
        const int codes = std::clamp<int>(fn.count, 0, static_cast<int>(g.iparcode.ubound(2)));
        for (int p = 1; p <= codes; ++p) fn.codes.push_back(g.iparcode(f, p));
        in.functions.push_back(std::move(fn));
    }
    for (long i = 1; i <= g.parr.ubound(); ++i) in.parr.push_back(g.parr(i));
    // A value with no Q becomes 0, which sketchShapes takes as nothing to draw.
    in.toQ = [](float v, int16_t code) { return static_cast<float>(units::qOfValue(v, code).value_or(0.0)); };
    return in;
}

} // namespace realspace
