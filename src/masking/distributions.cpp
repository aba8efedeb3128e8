#include "masking/distributions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

constexpr int maxPoints = 256; // rows of the tables
constexpr double hugeZ = 1e75; // Z of a zero width

// Grid of a law: centre index c0 and step d; the factor is 1 + w x (scaled laws) or 1 + x.
struct Grid {
    double c0, d;
    bool scaled;
};

// A Schultz-Zimm law of width w spreads its factor over 1 / sqrt(1 / w + 1) about 1. Its fixed grid
// samples that spread well down to about 0.7 of a step; below, the step follows the spread (at least 1E-4,
// under which the law is a single point anyway), so that a narrow law keeps about ten points and its width
// still tells. The grid is the same on both sides of the change, so the model does not jump there.
constexpr double kSchultzStepPerSpread = 0.7;
constexpr double kSchultzSmallestStep = 1e-4;

double schultzStep(int npts, double w) {
    const double fixed = 4.0 / (npts - 4);
    const double spread = std::sqrt(w / (1 + w));
    return std::min(fixed, std::max(kSchultzStepPerSpread * spread, kSchultzSmallestStep));
}

Grid gridOf(int16_t law, int npts, double w) {
    const double n = npts, h = n / 2;
    switch (law) {
    case lawGauss:
        return {h + 1, 4 / n, true};
    case lawSchultzZimm:
        return {n / 4 - 1, schultzStep(npts, w), false};
    case lawLogNormal:
        return {h - 2, 1.12 / n, false};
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

// Raw weight of the law at factor c (grid offset x); Z = 1 / width. Only the ratios of the weights of a
// row matter: they are normalised to a sum of 1.
double rawWeight(int16_t law, double c, double x, double w, double Z) {
    switch (law) {
    case lawGauss: {
        const double y = x / 0.60057;
        return std::exp(-(y * y));
    }
    case lawSchultzZimm:
        // exp(Z ln(c (Z + 1)) - c (Z + 1) - (Z + 0.5) ln Z) divided by its value at c = 1: the law's own
        // factor, about exp(-Z) / sqrt(Z), underflows for narrow laws (a width of 0.01 gives Z = 100) and
        // would leave the whole row at 0. A zero width (Z = 1e75) is the point c = 1.
        return std::exp(Z * std::log(c) - (Z + 1) * (c - 1));
    case lawLogNormal: {
        if (Z >= hugeZ) return std::log(c) == 0 ? 1 : 0;
        const double y = Z * std::log(c);
        return Z / c * std::exp(-(y * y) / 2);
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

} // namespace

DistribRow distribRow(int16_t law, int npts, double w) {
    DistribRow row;
    row.npts = std::clamp(npts, 0, maxPoints);
    // No law, or a Schultz-Zimm grid of 4 points or fewer (its step divides by npts - 4): no weight.
    if (law <= lawNone || (law == lawSchultzZimm && row.npts <= 4)) {
        row.factorsSet = false;
        row.empty = true;
        return row;
    }
    const double Z = w < 1e-75 ? hugeZ : 1 / w;
    const Grid grid = gridOf(law, row.npts, w);

    // The weights are normalised in double and stored as single floats afterwards: a narrow law's raw
    // weights can lie below the single range while their ratios are ordinary numbers.
    std::array<double, maxPoints> weight{};
    double sum = 0, bmax = 0;
    for (int i = 1; i <= row.npts; ++i) {
        float& c = row.c[i - 1];
        const double x = (i - grid.c0) * grid.d;
        if (law > lawInversePower)
            c = 1;
        else
            c = static_cast<float>(grid.scaled ? 1 + w * x : 1 + x);
        double& b = weight[i - 1];
        if (c > 0) {
            const double raw = rawWeight(law, c, x, w, Z);
            if (std::isfinite(raw)) b = raw / row.npts;
        }
        if (b > bmax) bmax = b;
        sum += b;
    }
    if (!(bmax > 0) || !std::isfinite(sum)) {
        row.empty = true;
        return row;
    }
    row.bmax = static_cast<float>(bmax / sum);
    for (int i = 0; i < row.npts; ++i) row.b[i] = static_cast<float>(weight[i] / sum);
    return row;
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
