#include "fit/models_1d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/utilities.h"
#include "fit/math_functions.h"
#include "masking/distributions.h"
#include "masking/model_abscissa.h"
#include "state/program_state.h"

namespace {

// x / w as the forms need it: 0 at x = 0 whatever the width, infinite for a zero width.
inline double ratio(double x, double w) {
    return x == 0 ? 0.0 : x / w;
}

// E(y) = exp(-y^2), guarded.
inline double gaussE(double y) {
    return safeExp(-(y * y));
}

// sin(v) / v: 1 at v = 0, 0 for an infinite v.
inline double sinc(double v) {
    if (v == 0) return 1;
    if (std::abs(v) >= 1e100) return 0;
    return std::sin(v) / v;
}

// erf(v / sqrt 6) / v, with its limit 2 / sqrt(6 pi) at v = 0.
inline double erfRatio(double v) {
    static const double atZero = 2 / std::sqrt(6 * std::numbers::pi);
    if (v == 0) return atZero;
    return erfApprox(v / std::sqrt(6.0)) / v;
}

// One Beaucage level at u = x / width: E(u) (G + B (erf(u / sqrt 6) / u)^P).
inline double beaucageLevel(double u, double G, double B, double P) {
    const double e = gaussE(u);
    if (e == 0) return 0; // the power law is cut off with the Guinier term
    return e * (G + B * std::pow(erfRatio(u), P));
}

inline double cube(double v) {
    return v * v * v;
}

// Parameter i of the table, 0 beyond its 43 entries.
inline double parameter(const ProgramState& s, int i) {
    return i >= 1 && i <= 43 ? s.parr(i) : 0.0;
}

constexpr float oneWeight[1] = {1.0f};

} // namespace

int shapeCount1D(int16_t model) {
    static constexpr int counts[12] = {0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 7, 2};
    return model >= 1 && model <= 11 ? counts[model] : 0;
}

namespace {

// P0 x F of every model (the body of function1D), inlined into the distribution loop.
inline double form(int16_t model, double x, double c, const Params1D& p) {
    const double P0 = p[0];
    switch (model) {
    case model1DGauss:
        return P0 * gaussE(ratio(x, c * p[1]));
    case model1DLorentz: {
        const double r = ratio(x, c * p[1]);
        return P0 / (1 + r * r);
    }
    case model1DPowerLaw:
        return P0 / std::pow(x * x + 1e-20, p[1] / 2);
    case model1DSphere: {
        const double f = sphereAmplitude(ratio(x, c * p[1]));
        return P0 * f * f;
    }
    case model1DRevolutionEllipsoid: {
        // Axis along the scattering vector (mu = 1): the radius is stretched by the axial ratio |P2|.
        const double f = sphereAmplitude(ratio(std::abs(p[2]) * x, c * p[1]));
        return P0 * f * f;
    }
    case model1DCylinder: {
        // Axis along the scattering vector (mu = 1): the cross-section argument is 0 and its factor
        // 2 J1(u) / u takes its limit 1; only the length P2 acts.
        const double f = besselJ1Ratio(0.0) * sinc(ratio(x, 2 * c * p[2]));
        return P0 * f * f;
    }
    case model1DHollowSphere:
    case model1DShellCore: {
        // A zero inner width has no finite limit (the inner term grows without bound): it is left out.
        double k = p[2] == 0 ? 0.0 : cube(p[1] / p[2]);
        if (model == model1DShellCore) k *= p[3];
        const double inner = k == 0 ? 0.0 : k * sphereAmplitude(ratio(x, c * p[2]));
        const double f = sphereAmplitude(ratio(x, c * p[1])) - inner;
        return P0 * f * f;
    }
    case model1DBeaucage1:
        // Width P1 for the Guinier term and the power law, power-law amplitude P2, exponent P3.
        return beaucageLevel(ratio(x, c * p[1]), P0, p[2], p[3]);
    case model1DBeaucage2:
        // Two such levels: (P0, P1, P2, P3) and (P4, P5, P6, P7) as Guinier amplitude, width,
        // power-law amplitude and exponent.
        return beaucageLevel(ratio(x, c * p[1]), P0, p[2], p[3]) +
               beaucageLevel(ratio(x, c * p[5]), p[4], p[6], p[7]);
    case model1DLorentzExt1: {
        const double r1 = ratio(x, c * p[1]), r2 = ratio(x, c * p[2]);
        const double r2sq = r2 * r2;
        return P0 / (1 + r1 * r1 + r2sq * r2sq);
    }
    default:
        return 0;
    }
}

inline double distributed(double value, int16_t model, double x, const Params1D& p, std::span<const float> c,
                          std::span<const float> b, float cut) {
    const std::size_t n = std::min(c.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] < cut) continue;
        value += b[i] * form(model, x, c[i], p);
    }
    return value;
}

} // namespace

double function1D(int16_t model, double x, double c, const Params1D& p) {
    return form(model, x, c, p);
}

double addDistributed1D(double value, int16_t model, double x, const Params1D& p, std::span<const float> c,
                        std::span<const float> b, float cut) {
    return distributed(value, model, x, p, c, b, cut);
}

double model1DValue(const ProgramState& s, double a1, int16_t jf, Walk1D* walk) {
    // Centre of the data: the beam centre of the file along the filter's rectangle, where the model runs
    // over the cells of a detector's rectangle. A curve read from a file, or a curve over Q, is centred
    // at 0 already.
    double centre = 0;
    if ((s.imask == 1 || s.imask == 2) && modelAbscissa(s) == ModelAbscissa::Cells) {
        const long k = s.Nbc + jf + (s.imask == 2 ? 20 : 0);
        if (k >= s.Centre.lbound() && k <= s.Centre.ubound()) centre = s.Centre(k);
    }

    double value = s.parr(1);
    int first = 1, mpic = s.npbck + 1;
    if (s.iparm == 1) {
        // File jf's copy of the functions, after one background slot per earlier file, over its own
        // background (a copy linked to file 1's holds file 1's value).
        const int file = std::max<int>(jf, 1);
        const int block =
            static_cast<int>(std::nearbyint(static_cast<double>(s.MP) / std::max<int32_t>(s.ndlu, 1)));
        first = (file - 1) * (s.nfunc + 1) + 1;
        mpic = (file - 1) * block + s.npbck + 1;
        value = parameter(s, (file - 1) * block + 1);
    }
    const int last = std::min(first + s.nfunc - 1, 50);

    int slot = first;
    int16_t model = 0;
    for (; slot <= last; ++slot) {
        model = s.ityp(slot);
        const bool centred = s.icetyp(slot) == 0;
        const int shift = centred ? 0 : 1;
        const double x0 = centred ? centre : parameter(s, mpic + 1);
        Params1D p;
        p[0] = parameter(s, mpic);
        const int n = shapeCount1D(model);
        for (int k = 1; k < static_cast<int>(p.size()); ++k)
            p[k] = k <= n ? parameter(s, mpic + shift + k) : 0.0;

        // Rows 1..9 are the size distributions of slots 1..9; later slots have none (rows 10 and 11
        // hold the resolutions, and there are no rows beyond 12).
        std::span<const float> c = oneWeight, b = oneWeight;
        float cut = 0.001f;
        if (slot <= 9) {
            DistribReading reading;
            if (s.idistrib(slot) > 0) reading = distribReading(s, static_cast<int16_t>(slot));
            const auto points = static_cast<std::size_t>(reading.points);
            c = {&s.cdist(1, slot), points};
            b = {&s.bdist(1, slot), points};
            cut = reading.cut;
        }
        value = distributed(value, model, a1 - x0, p, c, b, cut);
        if (s.isym == 4) value = distributed(value, model, a1 - (x0 + 180), p, c, b, cut);
        mpic += s.nptyp(slot);
    }
    if (walk) {
        walk->nupic = static_cast<int16_t>(slot);
        walk->mpic = static_cast<int16_t>(mpic);
        walk->walked = slot > first;
        if (walk->walked) walk->IFF3 = model;
    }
    return value;
}

double pmodel1D() {
    Walk1D walk;
    const double v = model1DValue(g, g.A1, g.jfich, &walk);
    g.nupic = walk.nupic;
    g.mpic = walk.mpic;
    if (walk.walked) g.IFF3 = walk.IFF3;
    return v;
}
