#pragma once
// The Bessel, error and Gamma functions shared by the model formulas. Pure functions of their arguments.

#include <cmath>
#include <cstdint>
#include <string>

#include "state/arrays.h"

// Bessel function J1, by the rational form below 8 and the asymptotic form from 8 on (absolute error
// below 1e-7).
double besselJ1(double x);

// 2 J1(u) / u, with its limit 1 at u = 0 (and 0 for an infinite u).
double besselJ1Ratio(double u);

// sin(t) and cos(t) together, within about one unit in the last place (the library's beyond 1e5).
// Inline with the sphere amplitude: they are the inner loop of the sphere models.
inline void sinCos(double t, double& s, double& c) {
    if (!(std::abs(t) < 1e5)) {
        s = std::sin(t);
        c = std::cos(t);
        return;
    }
    // t = n pi/2 + r, |r| <= pi/4: pi/2 in three parts whose products with n (below 2^17) are exact.
    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double pio2a = 1.57079632673412561417e+00, pio2b = 6.07710050630396597660e-11,
                     pio2c = 2.02226624871116645580e-21;
    // Nearest integer by the 1.5 x 2^52 shift (a library call otherwise on the baseline instruction set).
    constexpr double shifter = 6755399441055744.0;
    const double n = (t * twoOverPi + shifter) - shifter;
    const double r = ((t - n * pio2a) - n * pio2b) - n * pio2c;

    // Minimax polynomials of sin and cos on [-pi/4, pi/4], within one unit in the last place.
    const double z = r * r, w = z * z;
    const double ps = 8.33333333332248946124e-03 +
                      z * (-1.98412698298579493134e-04 + z * 2.75573137070700676789e-06) +
                      z * w * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10);
    const double sr = r + z * r * (-1.66666666666666324348e-01 + z * ps);
    const double pc = z * (4.16666666666666019037e-02 +
                           z * (-1.38888888888741095749e-03 + z * 2.48015872894767294178e-05)) +
                      w * w *
                          (-2.75573143513906633035e-07 +
                           z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11));
    const double hz = 0.5 * z, one = 1.0 - hz;
    const double cr = one + (((1.0 - one) - hz) + z * pc);

    switch (static_cast<long>(n) & 3) {
    case 0:
        s = sr;
        c = cr;
        break;
    case 1:
        s = cr;
        c = -sr;
        break;
    case 2:
        s = -sr;
        c = -cr;
        break;
    default:
        s = -cr;
        c = sr;
        break;
    }
}

// Sphere amplitude 3 (sin t - t cos t) / t^3: 1 at t = 0, 0 for an infinite t.
inline double sphereAmplitude(double t) {
    const double at = std::abs(t);
    if (at < 0.5) {
        // Series: the direct form loses about 3 eps / t^2 of its digits to cancellation.
        const double t2 = t * t;
        return 1 - t2 * (1.0 / 10 -
                         t2 * (1.0 / 280 -
                               t2 * (1.0 / 15120 -
                                     t2 * (1.0 / 1330560 - t2 * (1.0 / 172972800 - t2 / 31135104000.0)))));
    }
    if (at >= 1e100) return 0;
    double sn, cs;
    sinCos(t, sn, cs);
    return 3 * (sn - t * cs) / (t * t * t);
}

// The error function.
double erfApprox(double a);

// Gamma(a) interpolated linearly in the table gammaTab(k) = Gamma(k / 10), k = 1..50, between the two
// entries around 10 a; where the table has no such pair (a below 0.15 or from 4.95 on) Gamma itself.
double tabInterp(double a, const Array1<double>& gammaTab);
// The same on the program's table g.gammaTab.
double tabInterp(double a);

// Arc cosine in radians, as a single float: 0 from 1 up, pi from -1 down.
float safeAcos(float x);

// Amplitude of the segmented cylinder: u the cross-section argument, v the axial argument, a the radius
// factor of the joining segments, b their length relative to a unit segment. The stepped profile (type
// 4) is the only one; its limit is taken at u = 0 and at v = 0.
double cylProfile(double u, double v, double a, double b, int16_t profile);

// Sphere amplitude at w times the sum over a string of n spheres spread evenly from -0.5 to 0.5 along
// the phase v (u, y and c do not enter). Fewer than 2 spheres: the sphere amplitude alone.
double sphereString(double u, double v, double w, double y, double c, int16_t n);

// A number written with an exponent ("1.5E-03", "2E+2", "1E3": the last upper-case E) as a plain number
// text; any other text unchanged.
std::string expandEText(const std::string& text);
