// Writes the palette files of PALETTES into a data folder.
// Build and run: g++ -std=c++20 -O2 tools/make_palettes.cpp -o make_palettes && ./make_palettes data
//
// A palette file: three header lines, then 256 lines "first second third" with the blue component first
// and the red one third (the program hands the table to the drawing as Windows colours). The map uses
// entries 2..226 for its colour scale (2 also for values below the minimum), 227..240 for values above
// the maximum; entries 1 and 249..255 are set by the program and written here as it sets them.
// Colours are interpolated in the OKLab space, so that equal steps look equal.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Lab {
    double L, a, b;
};
using Rgb = std::array<int, 3>; // red, green, blue, 0..255

double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double fromLinear(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

Lab labOf(Rgb c) {
    const double r = toLinear(c[0] / 255.0), g = toLinear(c[1] / 255.0), b = toLinear(c[2] / 255.0);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Linear sRGB components of a colour, possibly outside 0..1.
std::array<double, 3> linearOf(Lab c) {
    const double l = std::pow(c.L + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
    const double m = std::pow(c.L - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
    const double s = std::pow(c.L - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

bool inGamut(Lab c) {
    for (double v : linearOf(c))
        if (v < -1e-9 || v > 1 + 1e-9) return false;
    return true;
}

// Lightness, chroma and hue in degrees; the chroma is lowered until the colour fits sRGB.
Lab lch(double L, double C, double hDeg) {
    const double h = hDeg * std::numbers::pi / 180;
    auto at = [&](double c) { return Lab{L, c * std::cos(h), c * std::sin(h)}; };
    if (inGamut(at(C))) return at(C);
    double lo = 0, hi = C;
    for (int k = 0; k < 50; ++k) {
        const double mid = (lo + hi) / 2;
        (inGamut(at(mid)) ? lo : hi) = mid;
    }
    return at(lo);
}

Lab mix(Lab p, Lab q, double t) {
    return {p.L + (q.L - p.L) * t, p.a + (q.a - p.a) * t, p.b + (q.b - p.b) * t};
}

Rgb rgbOf(Lab c) {
    const std::array<double, 3> lin = linearOf(c);
    Rgb out{};
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<int>(std::lround(255 * fromLinear(std::clamp(lin[k], 0.0, 1.0))));
    return out;
}

// Piecewise-linear path through key colours at positions 0..1.
struct Key {
    double t;
    Lab c;
};
Lab along(const std::vector<Key>& keys, double t) {
    for (std::size_t k = 1; k < keys.size(); ++k)
        if (t <= keys[k].t)
            return mix(keys[k - 1].c, keys[k].c, (t - keys[k - 1].t) / (keys[k].t - keys[k - 1].t));
    return keys.back().c;
}

constexpr int kScaleFirst = 2, kScaleLast = 226, kOverLast = 240;

struct Design {
    std::string name, description;
    std::function<Lab(double)> scale; // t = 0 at entry 2, 1 at entry 226
    Lab over;                         // reached at entry 240, kept up to 248 and at 256
};

std::vector<Rgb> entries(const Design& d) {
    std::vector<Rgb> e(257);
    for (int i = kScaleFirst; i <= kScaleLast; ++i)
        e[i] = rgbOf(d.scale(double(i - kScaleFirst) / (kScaleLast - kScaleFirst)));
    const Lab top = d.scale(1);
    for (int i = kScaleLast + 1; i <= kOverLast; ++i)
        e[i] = rgbOf(mix(top, d.over, double(i - kScaleLast) / (kOverLast - kScaleLast)));
    for (int i = kOverLast + 1; i <= 248; ++i) e[i] = rgbOf(d.over);
    e[256] = rgbOf(d.over);
    // As the program sets them (red, green, blue).
    e[1] = {255, 255, 255};
    e[249] = {255, 0, 0};
    e[250] = {255, 255, 255};
    e[251] = {255, 0, 0};
    e[252] = {0, 0, 255};
    e[253] = {0, 255, 0};
    e[254] = {255, 255, 0};
    e[255] = {255, 255, 255};
    return e;
}

bool write(const std::string& folder, const Design& d) {
    const std::string path = folder + "/PALETTES/" + d.name + ".pal";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "%s\r\n%s\r\n256 colours: blue green red\r\n", d.name.c_str(), d.description.c_str());
    const std::vector<Rgb> e = entries(d);
    for (int i = 1; i <= 256; ++i) std::fprintf(f, "%d %d %d\r\n", e[i][2], e[i][1], e[i][0]);
    return std::fclose(f) == 0;
}

std::vector<Design> designs() {
    std::vector<Design> d;
    // Data map: lightness rising evenly from deep violet through magenta and orange to pale yellow.
    d.push_back({"TK_13", "Data map: deep violet to pale yellow",
                 [](double t) {
                     return lch(0.17 + 0.78 * t, 0.07 + 0.12 * std::sin(std::numbers::pi * t) + 0.07 * t,
                                290 + 172 * t);
                 },
                 lch(0.995, 0.02, 100)});
    // Model view: diverging; the neutral middle covers 113 (difference 0) to 120 (weighted difference 0).
    {
        const double mid1 = (113.0 - kScaleFirst) / (kScaleLast - kScaleFirst);
        const double mid2 = (120.0 - kScaleFirst) / (kScaleLast - kScaleFirst);
        const std::vector<Key> keys = {{0, lch(0.30, 0.13, 262)},
                                       {mid1 / 2, lch(0.62, 0.12, 250)},
                                       {mid1, lch(0.97, 0.005, 250)},
                                       {mid2, lch(0.97, 0.005, 40)},
                                       {(mid2 + 1) / 2, lch(0.66, 0.14, 35)},
                                       {1, lch(0.36, 0.14, 25)}};
        d.push_back({"TK_25", "Model view: blue to white to red", [keys](double t) { return along(keys, t); },
                     lch(0.22, 0.08, 15)});
    }
    d.push_back({"grey", "Grey: black to white in even lightness steps",
                 [](double t) {
                     return Lab{0.10 + 0.86 * t, 0, 0};
                 },
                 lch(0.97, 0.10, 100)});
    d.push_back({"rainbow", "Rainbow: blue cyan green yellow orange red",
                 [](double t) {
                     return lch(0.46 + 0.38 * std::sin(0.9 * std::numbers::pi * t), 0.17, 262 - 237 * t);
                 },
                 lch(0.50, 0.20, 340)});
    {
        const std::vector<Key> keys = {{0, labOf({4, 2, 10})},
                                       {0.30, labOf({122, 12, 6})},
                                       {0.55, labOf({217, 67, 11})},
                                       {0.78, labOf({249, 178, 51})},
                                       {1, labOf({255, 247, 214})}};
        d.push_back({"thermal", "Thermal: black red orange yellow white",
                     [keys](double t) { return along(keys, t); }, labOf({200, 228, 255})});
    }
    return d;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_palettes <data folder>\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::string(argv[1]) + "/PALETTES", ec);
    for (const Design& d : designs())
        if (!write(argv[1], d)) {
            std::fprintf(stderr, "cannot write %s\n", d.name.c_str());
            return 1;
        }
    return 0;
}
