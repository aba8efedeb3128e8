#include "masking/distributions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

constexpr int maxPoints = 256; // rows of the tables

// Grid of a law: centre index c0 and step d; the factor is 1 + w x (scaled laws) or 1 + x.
struct Grid {
    double c0, d;
    bool scaled;
};

Grid gridOf(int16_t law, int npts) {
    const double n = npts, h = n / 2;
    switch (law) {
    case lawGauss:
        return {h + 1, 4 / n, true};
    case lawSquare:
        return {h + 1, 1 / n, true};
    case lawTriangle:
        return {h + 1, 2 / n, true};
    case lawLifshitzSlyozov:
        return {h + 4, 1.5 / n, false};
    default:
        return {h + 1, 2.24 / n, false}; // laws 7 and 8
    }
}

// Raw weight of the law at factor c (grid offset x). Only the ratios of the weights of a row matter: they
// are normalised to a sum of 1.
double rawWeight(int16_t law, double c, double x, double w) {
    switch (law) {
    case lawGauss: {
        const double y = x / 0.60057;
        return std::exp(-(y * y));
    }
    case lawSquare:
        return 1;
    case lawTriangle:
        return x < 0 ? 1 + x : (x == 0 ? 1 : 1 - x);
    case lawLifshitzSlyozov:
        if (c >= 1.5) return 0;
        return 4.0 / 9.0 * c * c * std::pow(3 / (c + 3), 7.0 / 3.0) * std::pow(1.5 / (1.5 - c), 11.0 / 3.0) *
               std::exp(-c / (1.5 - c));
    case lawExpPower:
        return std::exp(-std::pow(1 + x, w));
    case lawInversePower:
        return 1 / std::pow(1 + x, w);
    default:
        return 1; // beyond the list: equal weights at factor 1
    }
}

// Divides the raw weights of the row's points by their sum (in double: a narrow law's raw weights can lie
// below the single range while their ratios are ordinary numbers) and stores them; no positive weight
// leaves the row empty.
void normalise(DistribRow& row, const std::array<double, maxPoints>& weight) {
    double sum = 0, bmax = 0;
    for (int i = 0; i < row.npts; ++i) {
        if (weight[i] > bmax) bmax = weight[i];
        sum += weight[i];
    }
    if (!(bmax > 0) || !std::isfinite(sum)) {
        row.empty = true;
        return;
    }
    row.bmax = static_cast<float>(bmax / sum);
    for (int i = 0; i < row.npts; ++i) row.b[i] = static_cast<float>(weight[i] / sum);
}

// The Schultz-Zimm and log-normal rows. Their fixed grids (c from 1/7 to 32/7 by 1/7, and from 0.545 to
// 1.63 by 0.035) were too coarse and too short for a sphere's oscillations: its average differed from the
// law's by 10 % and more at q R = 20. These rows sample the law's density on an even grid in u = ln c
// instead, anchored at c = 1 (the density's peak in u), with a step that follows the law's spread and
// resolves the oscillations of a sphere up to q R = kResolvedQR; the trapezoid rule converges fast there,
// the density being smooth. The number of points follows from the width (at most the table's 256); the
// grid, the weights and so the averaged model move continuously with the width.
constexpr double kResolvedQR = 20;
// Step h = 2 pi / (2 qR e^(1.5 s) + 5 / s), s the spread in u: 5 / s keeps at least about one point per
// spread for a narrow law; 2 qR e^(1.5 s) is the sphere's frequency in u at the smaller sizes that a wide
// law still weighs in with. Measured: the averaged sphere is within 0.2 % of the law's for widths 0.001 to
// 0.5 and q R up to 20.
constexpr double kStepsPerSpread = 5, kSmallerSizes = 1.5;
// The row ends where the density falls to these fractions of its peak, and each point's weight is its
// density less that level: a point fades in or out with weight 0 at the ends as the width moves, never
// jumps. The larger sizes weigh in as c^4 at large q: they are kept further down.
constexpr double kLowEnd = 1e-6, kHighEnd = 1e-9;
// Factors stay within e^-40 .. e^40, ordinary single floats, however wide a law is typed.
constexpr double kWidestU = 40;

// ln of the law's density in u = ln c relative to its peak at u = 0, for width w > 0: log-normal,
// ln c normal of deviation w; Schultz-Zimm, c^Z exp(-(Z + 1) c) in c with Z = 1 / w, so
// (Z + 1) (u - e^u + 1) in u.
double logDensity(int16_t law, double w, double u) {
    if (law == lawLogNormal) return -0.5 * (u / w) * (u / w);
    // u - e^u + 1 by its series where the difference would lose its digits (narrow laws).
    const double d = std::abs(u) < 1e-3 ? -0.5 * u * u * (1 + u / 3 + u * u / 12) : u - std::expm1(u);
    return (1 / w + 1) * d;
}

// Where the density in u falls to `level` of its peak on the side `side` (-1 below c = 1, +1 above).
double endOf(int16_t law, double w, int side, double level) {
    const double target = std::log(level);
    if (law == lawLogNormal) return side * w * std::sqrt(-2 * target);
    // Schultz-Zimm: u - e^u + 1 = t lies in [t - 1, t] below 0 and in [0, sqrt(-2 t)] above.
    const double t = target / (1 / w + 1);
    double lo = side < 0 ? t - 1 : 0, hi = side < 0 ? 0 : std::sqrt(-2 * t);
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        if ((logDensity(law, w, mid) > target) == (side < 0))
            hi = mid;
        else
            lo = mid;
    }
    return 0.5 * (lo + hi);
}

DistribRow fineRow(int16_t law, double w) {
    DistribRow row;
    if (!(w > 1e-75)) { // no spread: the one-point row
        row.empty = true;
        return row;
    }
    const double spread = law == lawLogNormal ? w : std::sqrt(w / (1 + w));
    double h = 2 * std::numbers::pi /
               (2 * kResolvedQR * std::exp(kSmallerSizes * spread) + kStepsPerSpread / spread);
    // A very wide law takes a coarser step, so that its range fits the table.
    const double lowEnd = std::max(endOf(law, w, -1, kLowEnd), -kWidestU);
    const double highEnd = std::min(endOf(law, w, 1, kHighEnd), kWidestU);
    h = std::max(h, (highEnd - lowEnd) / (maxPoints - 3));

    // Points j = jlo .. jhi at u = j h, those whose density lies above its end's level.
    const double lowLog = std::log(kLowEnd), highLog = std::log(kHighEnd);
    auto inside = [&](int j) {
        const double u = j * h;
        return std::abs(u) <= kWidestU && logDensity(law, w, u) > (j < 0 ? lowLog : highLog);
    };
    int jlo = 0, jhi = 0;
    while (jhi - jlo + 1 < maxPoints && inside(jlo - 1)) --jlo;
    while (jhi - jlo + 1 < maxPoints && inside(jhi + 1)) ++jhi;
    row.npts = jhi - jlo + 1;
    std::array<double, maxPoints> weight{};
    for (int j = jlo; j <= jhi; ++j) {
        const double u = j * h;
        row.c[j - jlo] = static_cast<float>(std::exp(u));
        weight[j - jlo] = std::max(0.0, std::exp(logDensity(law, w, u)) - (j < 0 ? kLowEnd : kHighEnd));
    }
    normalise(row, weight);
    return row;
}

} // namespace

DistribRow distribRow(int16_t law, int npts, double w) {
    if (law == lawSchultzZimm || law == lawLogNormal) return fineRow(law, w);
    DistribRow row;
    row.npts = std::clamp(npts, 0, maxPoints);
    if (law <= lawNone) {
        row.factorsSet = false;
        row.empty = true;
        return row;
    }
    const Grid grid = gridOf(law, row.npts);
    std::array<double, maxPoints> weight{};
    for (int i = 1; i <= row.npts; ++i) {
        float& c = row.c[i - 1];
        const double x = (i - grid.c0) * grid.d;
        if (law > lawInversePower)
            c = 1;
        else
            c = static_cast<float>(grid.scaled ? 1 + w * x : 1 + x);
        if (c > 0) {
            const double raw = rawWeight(law, c, x, w);
            if (std::isfinite(raw)) weight[i - 1] = raw / row.npts;
        }
    }
    normalise(row, weight);
    return row;
}

DistribReading distribReading(const ProgramState& s, int16_t n) {
    const int16_t law = s.idistrib(n);
    // A row of these laws that distribWeights did not build (npdist 0) is read as the others.
    if ((law == lawSchultzZimm || law == lawLogNormal) && s.npdist(n) > 0)
        return {std::min<int>(s.npdist(n), maxPoints), 0.0f};
    return {std::clamp<int>(s.ninteg, 0, maxPoints), 0.001f};
}

int16_t distribWeights(int16_t n) {
    if (n < 1 || n > 12) return 0;
    g.bdistmax(n) = 0;
    int16_t law = g.idistrib(n);
    int npts = g.ninteg;
    double w = 0;
    if (n == 10 && g.ikresol == 1) {
        law = lawGauss;
        npts = g.npresol;
        w = g.kresol * 0.01;
    } else if (n == 11 && g.iaresol == 1) {
        w = g.aresol;
    } else if (n <= 9) {
        w = std::abs(g.ipdistrib(n));
    }

    const DistribRow row = distribRow(law, npts, w);
    for (int i = 1; i <= row.npts; ++i) {
        if (row.factorsSet) g.cdist(i, n) = row.c[i - 1];
        g.bdist(i, n) = row.b[i - 1];
    }
    g.npdist(n) = static_cast<int16_t>(row.empty ? 1 : row.npts);
    int written = row.npts;
    if (row.empty) {
        // The one-point row: no dispersion at all.
        written = std::clamp<int>(g.ninteg, 1, maxPoints);
        g.cdist(1, n) = 1;
        g.bdist(1, n) = 1;
        for (int i = 2; i <= written; ++i) g.cdist(i, n) = g.bdist(i, n) = 0;
        written = std::max(written, row.npts);
        g.bdistmax(n) = 1;
    } else {
        g.bdistmax(n) = row.bmax;
    }

    // Rewritten at every move of a width (each khi2 of a fit that fits one): written over in place.
    std::string text = "    akdisp   ck\r\n";
    for (int i = 1; i <= written; ++i)
        text += linePrinterText(g.bdist(i, n)) + linePrinterText(g.cdist(i, n)) + linePrinterText(i) + "\r\n";
    textio::rewriteInPlace(g.CurrentDir + "testPinteg.txt", text);
    return 0;
}
