/*
 * Computes the value of a particle model with one symmetry axis for a detector cell, as a weighted
 * sum over the points of an angular-resolution kernel. makeKernel and makeParticle do the work
 * that doesn't depend on the cell. For each cell, columnRays and pointRays turn the position into
 * ray components, scales turns the sizes into factors, and contribution squares the amplitude of
 * each ray. The three orientedValue overloads enter this chain at different depths, so rays
 * already built can be reused for other particles or scale factors. Rays and kernel must belong
 * together, because they share indices.
 */
#include "fit/oriented_models.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fit/math_functions.h"

namespace oriented {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180;

// Arc tangent of n / D; a zero distance gives the angle of (D, n) instead of a division by zero.
double rayAngle(double n, double D) {
    return D != 0 ? std::atan(n / D) : std::atan2(n, D);
}

// par is signed and perp is a root, so never negative. Their squares add up to a^2 + b^2 + d^2,
// since the split is only a rotation.
struct Split {
    double par = 0, perp = 0; // components along and across the axis
};

// The axis is (sin1, cos1 sin2, cos1 cos2) and the ray (a, b, -d), hence the minus before d. With
// angles 0 and 90 degrees par is b; with 0 and 0 it is -d.
Split split(double sin1, double cos1, double sin2, double cos2, double a, double b, double d) {
    const double K = cos2 * b + sin2 * d;
    const double P = sin2 * b - cos2 * d;
    const double W = cos1 * a - sin1 * P;
    return {sin1 * a + cos1 * P, std::sqrt(W * W + K * K)};
}

// Sum over the shells with a cross size of z_k 3 Phi(L_k); every shell has the axial argument H.
double shellAmplitude(const Particle& part, double G, double H) {
    double A = 0;
    for (int k = 0; k < part.nShells; ++k) {
        // G is already scaled by the first cross size, so the ratio p[1] / s converts it to this
        // shell's size: 10 against 20 gives 0.5 G.
        const double g = G * part.shellRatio[k];
        A += part.shellWeight[k] * sphereAmplitude(std::sqrt(g * g + H * H));
    }
    return A;
}

// The amplitude of ellipsoid_var_d at u1, u2; on the axis of the scattering vector (u1 or u2 zero) the
// value its cross-section direction tends to, where the 1/u terms cancel.
double varDensityAmplitude(double u1, double u2, double A1, double A2, double B1, double B2, double Z) {
    if (u1 == 0 || u2 == 0) return 1.0 / 3;
    const double c1 = std::cos(u1), s1 = std::sin(u1), c2 = std::cos(u2), s2 = std::sin(u2);
    const double q1 = u1 * u1, q2 = u2 * u2;
    return sphereAmplitude(u1) / 3 + c1 * (Z * u1 - (2 - q1) * A1 / u1 - (6 - q1) * B1 / u1) -
           c2 * (Z * u2 - (2 - q2) * A2 / u2 - (6 - q2) * B2 / u2) +
           s2 * (3 * B2 * (q2 - 2) / q2 + 2 * A2 + Z) - s1 * (3 * B1 * (q1 - 2) / q1 + 2 * A1 + Z);
}

// The squared amplitude (or the model's sum of them) for the ray (a, b, -d), before the kernel weight.
double contribution(const Particle& part, const Scales& k, double a, double b, double d) {
    const Split s = split(part.sin1, part.cos1, part.sin2, part.cos2, a, b, d);
    const double G = s.perp * k.kV, H = s.par * k.kU;
    const std::array<double, 11>& p = part.p;
    switch (part.model) {
    case 12: {
        const double A = besselJ1Ratio(std::abs(G)) * sinc2(H);
        return A * A;
    }
    case 13: {
        const double g1 = std::abs(s.perp) * k.kV, g2 = std::abs(s.perp) * k.kV2;
        const double A = (besselJ1Ratio(g1) + p[6] * besselJ1Ratio(g2)) * sinc2(H);
        return A * A;
    }
    case 14: {
        const double A = cylProfile(G, H, p[5], p[6], 4);
        return A * A;
    }
    case 15: {
        const double A = sphereString(G, H, std::sqrt(G * G + H * H), k.kV, k.kU, part.nspheres);
        return A * A;
    }
    case 20:
    case 21:
    case 22: {
        const double A = sphereAmplitude(std::sqrt(G * G + H * H));
        return A * A;
    }
    case 23: {
        // Squares are summed, not amplitudes, so the five terms do not interfere. Term m has its
        // axial argument stretched m times; mult[0] is not read.
        double sum = 0;
        for (int m = 1; m <= 5; ++m) {
            const double mH = m * H;
            const double A = sphereAmplitude(std::sqrt(G * G + mH * mH));
            sum += part.mult[m] * A * A;
        }
        return sum;
    }
    case 24: {
        const double A = shellAmplitude(part, G, H);
        return A * A;
    }
    case 25: {
        const double g1 = s.perp * k.kV, g2 = s.perp * k.kV2, h = s.par * k.kU;
        const double u1 = std::sqrt(h * h + g1 * g1), u2 = std::sqrt(h * h + g2 * g2);
        const double A1 = p[4] * k.kV, A2 = p[4] * k.kV2;
        const double B1 = p[5] * k.kV * k.kV, B2 = p[5] * k.kV2 * k.kV2;
        // Z completes A1 + B1 + Z = 1 for the first cross size; the same Z serves the second one
        // too.
        const double Z = 1 - p[4] * k.kV - p[5] * k.kV * k.kV;
        const double A = varDensityAmplitude(u1, u2, A1, A2, B1, B2, Z);
        return A * A;
    }
    case 26: {
        // With p[3], p[5] and p[7] zero this reduces to the plain form of cases 20 to 22. The
        // absolute value under the root below is needed because a negative p[7] can make the sum
        // negative.
        const double g = G / (p[3] * std::pow(std::abs(G), p[4]) + 1);
        const double h = H / (p[5] * std::pow(std::abs(H), p[6]) + 1);
        const double t = p[7] * std::pow(std::abs(G * H), p[8]);
        const double A = sphereAmplitude(std::sqrt(std::abs(g * g + h * h + t)));
        return A * A;
    }
    case 27: {
        // The butterfly: the orientations +alpha (G, H above) and -alpha.
        const double Tplus = shellAmplitude(part, G, H);
        // Changing the sign of sin2 alone mirrors the axis in its second component, which is
        // theta2 turned into -theta2.
        const Split m = split(part.sin1, part.cos1, -part.sin2, part.cos2, a, b, d);
        const double Tminus = shellAmplitude(part, m.perp * k.kV, m.par * k.kU);
        return Tplus * Tplus + Tminus * Tminus;
    }
    default:
        return 0;
    }
}

} // namespace

// These are the numbers that have a case in contribution; a model added there must be added here
// and, for its sizes, in makeParticle.
bool isOrientedModel(int16_t model) {
    return (model >= 12 && model <= 15) || (model >= 20 && model <= 27);
}

Kernel makeKernel(int n1, int n2, const std::array<double, 49>& w, double mean1, double mean2, double aresol,
                  double ratioDist) {
    Kernel k;
    // The clamp keeps the indices inside the 49 weights and the columns at 7 or fewer.
    n1 = std::clamp(n1, 1, 7);
    n2 = std::clamp(n2, 1, 7);
    // Centre of the kept weights: the points are placed about it.
    double sw = 0, si = 0, sj = 0;
    for (int j = 1; j <= n2; ++j)
        for (int i = 1; i <= n1; ++i) {
            // i runs fastest and the stride is 7 even when n1 is smaller: i = 2, j = 3 reads
            // w[15]. The 0.01 cut must match the one in the second loop, or the centre would no
            // longer be that of the points kept.
            const double wij = w[(j - 1) * 7 + i - 1];
            if (wij < 0.01) continue;
            sw += wij;
            si += i * wij;
            sj += j * wij;
        }
    // Weights 1, 2, 1 along i give (1 + 4 + 3) / 4 = 2, so the offsets are -step1, 0 and +step1. A
    // single kept weight gets offset 0.
    k.centre1 = sw > 0 ? si / sw : 1;
    k.centre2 = sw > 0 ? sj / sw : 1;
    if (aresol > 0) {
        k.step1 = aresol * kDegToRad * ratioDist / (mean1 != 0 ? mean1 : 1);
        k.step2 = aresol * kDegToRad * ratioDist / (mean2 != 0 ? mean2 : 1);
    }
    int16_t n = 0;
    for (int j = 1; j <= n2; ++j) {
        // The entry is claimed only if a point is kept; otherwise the next j overwrites it.
        // Columns therefore stay packed, and each one's points lie contiguously from first.
        Kernel::Column& col = k.columns[k.nColumns];
        col.dx = (j - k.centre2) * k.step2;
        col.first = n;
        col.count = 0;
        for (int i = 1; i <= n1; ++i) {
            const double wij = w[(j - 1) * 7 + i - 1];
            if (wij < 0.01) continue;
            const double dy = (i - k.centre1) * k.step1;
            k.points[n++] = {wij, dy, std::sin(dy), std::cos(dy)};
            ++col.count;
        }
        if (col.count > 0) ++k.nColumns;
    }
    k.nPoints = n;
    return k;
}

Particle makeParticle(int16_t model, const std::array<double, 11>& p,
                      const std::array<double, 6>& multWeight) {
    Particle part;
    part.model = model;
    part.p = p;
    double theta1 = 0, theta2 = 90; // degrees; the axis along the detector's Y unless said otherwise
    switch (model) {
    case 12:
    case 14:
    case 15:
    case 20:
        theta1 = p[1];
        theta2 = p[2];
        part.V = p[3];
        part.U = p[4];
        // Rounded and clamped before the cast, since converting a value outside the range of
        // int16_t would not be reliable.
        if (model == 15) part.nspheres = static_cast<int16_t>(std::clamp(std::nearbyint(p[5]), 0.0, 32767.0));
        break;
    case 13:
        theta1 = p[1];
        theta2 = p[2];
        // A zero size is replaced by a tiny one because scales divides by it.
        part.V = p[3] != 0 ? p[3] : 1E-6;
        part.V2 = p[4] != 0 ? p[4] : 1E-6;
        part.U = p[5] != 0 ? p[5] : 1E-6;
        break;
    case 22:
        // Puts the axis along the third direction, that of the undeflected beam; the sizes are
        // then read as for model 21.
        theta2 = 0;
        [[fallthrough]];
    case 21:
    case 23:
    case 24:
    case 26:
    case 27:
        part.V = p[1];
        part.U = p[2];
        if (model == 27) theta2 = p[9];
        break;
    case 25:
        part.V = p[1];
        part.V2 = p[2];
        part.U = p[3];
        break;
    default:
        break;
    }
    part.sin1 = std::sin(theta1 * kDegToRad);
    part.cos1 = std::cos(theta1 * kDegToRad);
    part.sin2 = std::sin(theta2 * kDegToRad);
    part.cos2 = std::cos(theta2 * kDegToRad);
    if (model == 24 || model == 27) {
        const std::array<double, 4> z{1, p[3], p[5], p[7]}, s{p[1], p[4], p[6], p[8]};
        const int shells = model == 24 ? 3 : 4;
        for (int i = 0; i < shells; ++i) {
            // A zero cross size drops the shell, which avoids dividing by it. The others are
            // packed, so shellAmplitude needs only nShells.
            if (s[i] == 0) continue;
            part.shellWeight[part.nShells] = z[i];
            part.shellRatio[part.nShells] = p[1] / s[i];
            ++part.nShells;
        }
    }
    if (model == 23) part.mult = multWeight;
    return part;
}

void columnRays(const Geometry& geo, double Xw, double Yw, double X0, double Y0, double resfac,
                ColumnRay* out) {
    const double xl = (Xw - X0) * geo.cell * resfac;
    const double yl = (Yw - Y0) * geo.cell * resfac;
    const double D = geo.D;
    const Kernel& ker = geo.kernel;
    const double ax0 = rayAngle(xl, D);
    for (int col = 0; col < ker.nColumns; ++col) {
        // The column's offset is added before the vertical angle is found, because that angle
        // depends on cos(ax): the distance to the column's foot is D / cos(ax).
        const double ax = ker.columns[col].dx + ax0;
        ColumnRay& r = out[col];
        r.sx = std::sin(ax);
        r.cx = std::cos(ax);
        const double ay0 = rayAngle(yl * r.cx, D);
        r.s0 = std::sin(ay0);
        r.c0 = std::cos(ay0);
    }
}

void pointRays(const Kernel& ker, const ColumnRay* columns, Ray* out) {
    for (int col = 0; col < ker.nColumns; ++col) {
        const Kernel::Column& column = ker.columns[col];
        const ColumnRay& r = columns[col];
        for (int n = column.first; n < column.first + column.count; ++n) {
            // sin and cos of ay = dy + ay0 by the sum formulas: exact where dy = 0, as without resolution.
            const Kernel::Point& pt = ker.points[n];
            const double sy = pt.sinDy * r.c0 + pt.cosDy * r.s0, cy = pt.cosDy * r.c0 - pt.sinDy * r.s0;
            // The unit vector of the ray minus that of the straight beam, with the third
            // component's sign reversed. An undeflected ray gives (0, 0, 0).
            out[n] = {r.sx * cy, sy, 1 - r.cx * cy};
        }
    }
}

// c multiplies the sizes alike, so doubling it halves every factor; shell ratios are unaffected.
Scales scales(const Particle& part, const Geometry& geo, double c) {
    Scales k;
    k.kV = geo.distRef / (c * part.V);
    k.kU = geo.distRef / (c * part.U);
    k.kV2 = geo.distRef / (c * part.V2);
    return k;
}

// The sum is not divided by the total weight, so the weights' normalisation carries into the
// result. A kernel without points gives 0. The intensity p[0] is not applied.
double orientedValue(const Particle& part, const Kernel& ker, const Ray* rays, const Scales& k) {
    double sum = 0;
    for (int n = 0; n < ker.nPoints; ++n) {
        const Ray& r = rays[n];
        sum += ker.points[n].w * contribution(part, k, r.a, r.b, r.d);
    }
    return sum;
}

double orientedValue(const Particle& part, const Kernel& ker, const ColumnRay* columns, const Scales& k) {
    std::array<Ray, 49> rays;
    pointRays(ker, columns, rays.data());
    return orientedValue(part, ker, rays.data(), k);
}

double orientedValue(const Particle& part, const Geometry& geo, double Xw, double Yw, double X0, double Y0,
                     double c, double resfac) {
    std::array<ColumnRay, 7> columns;
    columnRays(geo, Xw, Yw, X0, Y0, resfac, columns.data());
    return orientedValue(part, geo.kernel, columns.data(), scales(part, geo, c));
}

} // namespace oriented
