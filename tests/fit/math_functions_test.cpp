#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "fit/math_functions.h"

namespace {

constexpr double pi = std::numbers::pi;

TEST(MathFunctions, BesselJ1FollowsTheLibraryBesselFunction) {
    for (double x :
         {0.0, 1e-6, 0.3, 1.0, 2.5, 3.8317, 5.0, 7.0, 7.999, 8.0, 8.001, 10.0, 13.3, 25.0, 60.0, 400.0}) {
        SCOPED_TRACE(x);
        const double expected = std::cyl_bessel_j(1.0, x);
        EXPECT_NEAR(besselJ1(x), expected, 1e-7);
        EXPECT_EQ(besselJ1(-x), -besselJ1(x));
    }
    // The two forms meet at 8.
    EXPECT_NEAR(besselJ1(std::nextafter(8.0, 0.0)), besselJ1(8.0), 1e-7);
    EXPECT_NEAR(besselJ1(8.0), 0.2346, 1e-4);

    // 2 J1(u) / u, with its limit at 0 and at infinity.
    EXPECT_EQ(besselJ1Ratio(0), 1);
    EXPECT_NEAR(besselJ1Ratio(1e-9), 1, 1e-9); // the rational form gives 1 + 1.5e-10 there
    EXPECT_NEAR(besselJ1Ratio(3.0), 2 * std::cyl_bessel_j(1.0, 3.0) / 3, 1e-7);
    EXPECT_NEAR(besselJ1Ratio(-3.0), besselJ1Ratio(3.0), 1e-15);
    EXPECT_EQ(besselJ1Ratio(INFINITY), 0);
}

TEST(MathFunctions, ErrorFunctionIsAccurateAndContinuousAcrossTheOldJoins) {
    for (double a = -6; a <= 6; a += 0.0625) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(erfApprox(a), std::erf(a), 1e-15);
    }
    EXPECT_EQ(erfApprox(0), 0);
    EXPECT_NEAR(erfApprox(2), 0.99532, 1e-5);
    EXPECT_EQ(erfApprox(-2), -erfApprox(2));
    // The joins of the old three-piece form (0.5, 1.75): no step across them.
    for (double join : {0.5, 1.75, -0.5, -1.75}) {
        const double below = erfApprox(join - 1e-9), above = erfApprox(join + 1e-9);
        EXPECT_LT(std::abs(above - below), 1e-8) << join;
    }
}

TEST(MathFunctions, GammaIsInterpolatedInTheTableAndExactOutsideIt) {
    Array1<double> tab{1, 50};
    for (int k = 1; k <= 50; ++k) tab(k) = std::tgamma(k / 10.0);
    const struct {
        double a, expected;
    } cases[] = {
        {1.04, tab(10) + 0.4 * (tab(11) - tab(10))},
        {1.06, tab(11) - 0.4 * (tab(12) - tab(11))}, // k = 11, the fraction -0.4
        {2.5, tab(25)},
        {0.15, tab(2) - 0.5 * (tab(3) - tab(2))}, // 1.5 goes to the even 2
        {4.94, tab(49) + 0.4 * (tab(50) - tab(49))},
        // Outside the pairs of the table: Gamma itself.
        {0.1, std::tgamma(0.1)},
        {0.02, std::tgamma(0.02)},
        {4.95, std::tgamma(4.95)},
        {5.0, 24.0},
        {7.5, std::tgamma(7.5)},
        {-0.5, -2 * std::sqrt(pi)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tabInterp(c.a, tab), c.expected, 1e-12 * std::abs(c.expected)) << c.a;
    // Inside, the interpolation stays close to Gamma.
    for (double a = 1; a < 4.9; a += 0.037)
        EXPECT_NEAR(tabInterp(a, tab), std::tgamma(a), 1e-2 * std::tgamma(a)) << a;
}

TEST(MathFunctions, SafeAcosIsSingleAndClampsItsDomain) {
    EXPECT_EQ(safeAcos(1), 0);
    EXPECT_EQ(safeAcos(-1), 3.1415927f);
    EXPECT_EQ(safeAcos(0), static_cast<float>(pi / 2));
    EXPECT_FLOAT_EQ(safeAcos(0.5f), static_cast<float>(pi / 3));
    EXPECT_FLOAT_EQ(safeAcos(-0.25f), static_cast<float>(std::acos(-0.25)));
    EXPECT_EQ(safeAcos(1.5f), 0);
    EXPECT_EQ(safeAcos(-3), 3.1415927f);
}

TEST(MathFunctions, SinCosFollowsTheLibrary) {
    // Across the quadrants, near the multiples of pi/2, and past the reduced range.
    std::vector<double> ts;
    for (double t = -60; t <= 60; t += 0.0137) ts.push_back(t);
    for (int k = -200; k <= 200; ++k) ts.push_back(k * pi / 2), ts.push_back(std::nextafter(k * pi / 4, 1e9));
    for (double t : {0.0, 1e-300, 7.5e4, 99999.9, 1e5, 3e7, -1e12}) ts.push_back(t);
    for (double t : ts) {
        double s = 0, c = 0;
        sinCos(t, s, c);
        EXPECT_NEAR(s, std::sin(t), 2.3e-16) << t;
        EXPECT_NEAR(c, std::cos(t), 2.3e-16) << t;
    }
}

TEST(MathFunctions, SphereAmplitudeKeepsItsDigitsNearZero) {
    for (double t : {0.01, 0.1, 0.3, 0.49, 0.5, 1.0, 4.4934, 10.0, 123.0}) {
        const long double tl = t;
        const double direct = static_cast<double>(3 * (std::sin(tl) - tl * std::cos(tl)) / (tl * tl * tl));
        // The long double direct form is itself worth about 3e-19 / t^2; from 0.5 on sphereAmplitude is
        // the direct form in double, worth about 7e-16 / t^2.
        const double tolerance = t < 0.5 ? 3e-19 / (t * t) + 4e-16 : 1e-15 / (t * t) + 2e-16;
        EXPECT_NEAR(sphereAmplitude(t), direct, tolerance) << t;
        EXPECT_EQ(sphereAmplitude(-t), sphereAmplitude(t));
    }
    EXPECT_EQ(sphereAmplitude(1e-8), 1 - 1e-16 / 10);
    EXPECT_EQ(sphereAmplitude(0), 1);
    EXPECT_EQ(sphereAmplitude(INFINITY), 0);
}

// The stepped cylinder written as a sum of phase differences: amplitude = (2 / v) |sum_k S_k (exp(i z_k+1
// v / 2) - exp(i z_k v / 2))|, S_k = J1(u rho_k) / u for the boundaries of the profile.
double steppedCylinder(double u, double v, double a, double b) {
    const double h = 2 * b + 2;
    std::complex<double> sum;
    double z = -1;
    for (int k = 1; k <= 9; ++k) {
        const bool joint = k % 2 == 0;
        const double rho = joint ? a : 1;
        const double next = z + (joint ? b : 1) / h;
        const double S = std::cyl_bessel_j(1.0, u * rho) / u;
        sum += S * (std::polar(1.0, next * v / 2) - std::polar(1.0, z * v / 2));
        z = next;
    }
    return 2 * std::abs(sum) / v;
}

TEST(MathFunctions, CylinderProfileSumsItsSegments) {
    const struct {
        double u, v, a, b;
    } cases[] = {{1.0, 2.0, 0.5, 0.3}, {4.2, 0.7, 1.5, 2.0}, {0.2, 15.0, 0.0, 1.0}, {9.0, 30.0, 0.8, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_NEAR(cylProfile(c.u, c.v, c.a, c.b, 4), steppedCylinder(c.u, c.v, c.a, c.b), 1e-7);
    }
    // Limits where the formula divides by zero.
    EXPECT_NEAR(cylProfile(0, 2.0, 0.5, 0.3, 4), cylProfile(1e-7, 2.0, 0.5, 0.3, 4), 1e-9);
    EXPECT_NEAR(cylProfile(1.0, 0, 0.5, 0.3, 4), cylProfile(1.0, 1e-7, 0.5, 0.3, 4), 1e-9);
    EXPECT_TRUE(std::isfinite(cylProfile(0, 0, 0, 0.3, 4)));
}

TEST(MathFunctions, SphereStringSumsEvenlySpreadSpheres) {
    const double w = 2.3, phi = sphereAmplitude(w);
    const struct {
        int16_t n;
        double v;
        double sum; // sum over the spheres of cos(v p), p spread from -0.5 to 0.5
    } cases[] = {
        {1, 4.0, 1},
        {0, 4.0, 1},
        {2, 4.0, 2 * std::cos(2.0)},
        {3, 4.0, 1 + 2 * std::cos(2.0)},
        {4, 4.0, 2 * std::cos(2.0) + 2 * std::cos(4.0 / 6)},
        {5, 4.0, 1 + 2 * std::cos(2.0) + 2 * std::cos(1.0)},
        {5, 0.0, 5},
        {41, 0.0, 41},
    };
    for (const auto& c : cases) EXPECT_NEAR(sphereString(9, c.v, w, 7, 3, c.n), phi * c.sum, 1e-13) << c.n;
}

TEST(MathFunctions, ExponentTextBecomesAPlainNumber) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"12.5", "12.5"}, {"1E3", "1000"},      {"1.5E-03", "0.0015"}, {"2E+2", "200"},
        {"1e3", "1e3"},   {"-4.5E-1", "-0.45"}, {"1E2E1", "1000"}, // the last E: the mantissa 1E2 is read as
                                                                   // 100
    };
    for (const auto& c : cases) EXPECT_EQ(expandEText(c.in), c.out) << c.in;
}

} // namespace
