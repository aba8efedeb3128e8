/*
 * Computes the value of one model from a point's two offsets. offsetFormula picks a formula by
 * model number and hands it the shape parameters it uses. The formulas reduce the offsets to
 * scaled lengths, some of which go through the shared helpers for power laws, squared amplitudes
 * and Porod factors. No call changes any state, so calls may come in any order. The number lists
 * in isOffsetModel and isTurned mirror the switch and must change with it.
 */
#include "fit/formulas_2d.h"

#include <cmath>

#include "app/utilities.h"
#include "fit/math_functions.h"

namespace formulas2d {

namespace {

const double kSqr6 = std::sqrt(6.0);

// Power law S^(-n/2) through the guarded exponential: exactly 1 near S = 1, capped at 1E75.
double powerLaw(double S, double n) {
    // S is a squared length, so the law falls as length^-n: S = 100 with n = 4 gives exp(-2 *
    // 4.605) = 1E-4. Callers add a tiny constant to S, as log(0) is not finite.
    return safeExp(-(n / 2) * std::log(S));
}

double sphereAmplitudeSquared(double L) {
    const double a = sphereAmplitude(L);
    return a * a;
}

// Porod factor (erf(t / sqrt 6)^3 / t)^n of the Guinier-Porod laws.
double porod(double t, double n) {
    // t must be above 0, since it divides; each caller guards it.
    const double e = erfApprox(t / kSqr6);
    return std::pow(e * e * e / t, n);
}

} // namespace

// Along x the value is 1/e at x = c * p1, so the widths must not be 0.
double gauss2D(double x, double y, double c, double p1, double p2) {
    const double u = x / (c * p1), v = y / (c * p2);
    return safeExp(-(u * u + v * v));
}

// The value is 1/2 at x = c * p1 on the x axis.
double lorentz2D(double x, double y, double c, double p1, double p2) {
    const double u = x / (c * p1), v = y / (c * p2);
    return 1 / (1 + u * u + v * v);
}

double isoPower(double x, double y, double p1) {
    return powerLaw(x * x + y * y + 1E-20, p1);
}

double anisoPower(double x, double y, double p1, double p2) {
    const double py = p1 * y;
    return powerLaw(x * x + py * py + 1E-10, p2);
}

double sphere(double x, double y, double c, double p1) {
    return sphereAmplitudeSquared(std::sqrt(x * x + y * y) / (c * p1));
}

double ellipsoid(double x, double y, double c, double p1, double p2) {
    const double u = x / (c * p1), v = y / (c * p2);
    return sphereAmplitudeSquared(std::sqrt(u * u + v * v));
}

double squaredGauss(double x, double y, double p1, double p2) {
    // Dividing through by q2 leaves q²/p1² on the axes and (1 + p2) q²/p1² on the diagonals: with
    // p1 = p2 = 1, the point x = y = 1 gives exp(-4), an axis point at the same distance exp(-2).
    const double q2 = x * x + y * y;
    // x² y² / q² is at most q² / 4, so the exponent goes to 0 from every direction.
    if (q2 == 0) return 1;
    return safeExp(-(q2 * q2 + 4 * p2 * x * x * y * y) / (p1 * p1 * q2));
}

double gaussLorentz(double x, double y, double c, double p1, double p2) {
    const double u = x / (c * p1), v = y / (c * p2);
    return safeExp(-(u * u)) / (1 + v * v);
}

double lorentzGauss(double x, double y, double c, double p1, double p2) {
    const double u = x / (c * p1), v = y / (c * p2);
    return safeExp(-(v * v)) / (1 + u * u);
}

double sphericShell(double x, double y, double c, double p1, double p2, double p3) {
    const double q = std::sqrt(x * x + y * y);
    // Amplitudes are subtracted before squaring, so the cross term counts; p3 = 0 leaves the
    // sphere of width p2.
    const double a = sphereAmplitude(q / (c * p2)) - p3 * sphereAmplitude(q / (c * p1));
    return a * a;
}

double ellipsShell(double x, double y, double c, double p1, double p2, double p3, double p4) {
    // Scaling y first gives both surfaces the same axis ratio; p3 = 1 gives sphericShell with p4
    // as its weight.
    const double py = p3 * y;
    const double s = std::sqrt(x * x + py * py);
    const double a = sphereAmplitude(s / (c * p2)) - p4 * sphereAmplitude(s / (c * p1));
    return a * a;
}

double anisoPower4(double x, double y, double p1, double p2) {
    // On the diagonals |xy| is q²/2, so S becomes q² (1 + p1/2); p1 of -2 or more keeps S positive
    // everywhere.
    return powerLaw(p1 * std::abs(x * y) + x * x + y * y + 1E-20, p2);
}

double gaussLorentzExt1(double x, double y, double c, double p1, double p2, double p3) {
    const double u = x / (c * p1), v = y / (c * p2), w = y / (c * p3);
    // The fourth power takes over at large y, steepening the tail from y^-2 to y^-4.
    const double w2 = w * w;
    return safeExp(-(u * u)) / (1 + v * v + w2 * w2);
}

double isoGuinier(double x, double y, double c, double p1) {
    const double cp = c * p1;
    return safeExp(-(x * x + y * y) / (3 * cp * cp));
}

double anisoGuinier(double x, double y, double c, double p1, double p2) {
    const double u = x / (c * p1), v = y / (c * p2);
    return safeExp(-(u * u + v * v) / 3);
}

double guinierPorod1(double x, double y, double c, double p1, double p2, double p3, double p4, double p5,
                     double p6) {
    const double u1 = x / (c * p1), v1 = y / (c * p2);
    const double u2 = x / (c * p5), v2 = y / (c * p6);
    const double s1sq = u1 * u1 + v1 * v1, s2sq = u2 * u2 + v2 * v2;
    const double s1 = std::sqrt(s1sq);
    // For small t the erf grows as t, so erf³/t goes as t² and vanishes at the centre.
    double porodTerm = 0; // its limit at s1 = 0 for a positive exponent
    if (s1 > 0)
        porodTerm = porod(s1, p4);
    else if (p4 <= 0)
        porodTerm = porod(std::sqrt(1E-6), p4); // the guard of the two other laws
    return safeExp(-s1sq / 3) + p3 * safeExp(-s2sq / 3) * porodTerm;
}

double guinierPorod2(double x, double y, double c, double p1, double p2, double p3, double p4) {
    const double u = x / (c * p1), v = y / (c * p2);
    const double s1sq = u * u + v * v;
    // The 1E-6 keeps t at 0.001 or more; the Guinier term needs no such guard.
    return safeExp(-s1sq / 3) + p3 * porod(std::sqrt(s1sq + 1E-6), p4);
}

double guinierPorod3(double x, double y, double c, double p1, double p2, double p3, double gammaHalf) {
    const double u = x / (c * p1), v = y / (c * p2);
    const double s1sq = u * u + v * v;
    // p3 sets both the weight and the exponent, so gammaHalf must belong to the same p3: p3 = 4
    // with Gamma(2) = 1 gives 192 / 30 = 6.4.
    const double B = 3 * p3 * p3 * p3 * gammaHalf / ((p3 + 1) * (p3 + 2));
    return safeExp(-s1sq / 3) + B * porod(std::sqrt(s1sq + 1E-6), p3);
}

bool isOffsetModel(int16_t model) {
    return (model >= 1 && model <= 11) || model == 16 || (model >= 31 && model <= 39);
}

bool isTurned(int16_t model) {
    return model == 32 || model == 33 || model == 36;
}

double offsetFormula(int16_t model, double x, double y, double xr, double yr, double c,
                     const std::array<double, 11>& p, double gammaHalf) {
    // Models 3, 4, 7, 16 and 32 take no c, so a distribution factor leaves them unchanged.
    switch (model) {
    case 1:
        return gauss2D(x, y, c, p[1], p[2]);
    case 2:
        return lorentz2D(x, y, c, p[1], p[2]);
    case 3:
        return isoPower(x, y, p[1]);
    case 4:
        return anisoPower(x, y, p[1], p[2]);
    case 5:
        return sphere(x, y, c, p[1]);
    case 6:
        return ellipsoid(x, y, c, p[1], p[2]);
    case 7:
        return squaredGauss(x, y, p[1], p[2]);
    case 8:
        return gaussLorentz(x, y, c, p[1], p[2]);
    case 9:
        return lorentzGauss(x, y, c, p[1], p[2]);
    case 10:
        return sphericShell(x, y, c, p[1], p[2], p[3]);
    case 11:
        return ellipsShell(x, y, c, p[1], p[2], p[3], p[4]);
    case 16:
        return anisoPower4(x, y, p[1], p[2]);
    case 31:
        return gaussLorentzExt1(x, y, c, p[1], p[2], p[3]);
    case 32:
        return anisoPower(xr, yr, p[1], p[2]);
    case 33:
        return ellipsoid(xr, yr, c, p[1], p[2]);
    case 34:
        return isoGuinier(x, y, c, p[1]);
    case 35:
        return anisoGuinier(x, y, c, p[1], p[2]);
    case 36:
        return anisoGuinier(xr, yr, c, p[1], p[2]);
    case 37:
        return guinierPorod1(x, y, c, p[1], p[2], p[3], p[4], p[5], p[6]);
    case 38:
        return guinierPorod2(x, y, c, p[1], p[2], p[3], p[4]);
    case 39:
        return guinierPorod3(x, y, c, p[1], p[2], p[3], gammaHalf);
    default:
        return 0;
    }
}

} // namespace formulas2d
