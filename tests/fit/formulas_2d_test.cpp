// The two-dimensional formulas on offsets, each against its own formula written again with library
// functions (spherical Bessel j1, exp, pow, tgamma, complex rotation).
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include <gtest/gtest.h>

#include "fit/formulas_2d.h"

namespace {

using P = std::array<double, 11>;
using formulas2d::offsetFormula;

// Amplitude of a homogeneous sphere, 3 j1(t) / t.
double sphereAmp(double t) {
    return 3 * std::sph_bessel(1, t) / t;
}
double sq(double v) {
    return v * v;
}
// Offsets turned by the angle of p[3] degrees: (x + iy) e^(-ia) = xr - i yr.
std::pair<double, double> turned(double x, double y, const P& p) {
    const std::complex<double> z =
        std::complex<double>(x, y) * std::polar(1.0, -p[3] * std::numbers::pi / 180);
    return {z.real(), -z.imag()};
}
double porod(double t, double n) {
    return std::pow(std::pow(std::erf(t / std::sqrt(6.0)), 3) / t, n);
}

struct Case {
    int16_t model;
    P p;
    double (*ref)(double x, double y, double c, const P& p);
};

const Case kCases[] = {
    {1,
     {0, 10, 6},
     [](double x, double y, double c, const P& p) {
         return std::exp(-sq(std::hypot(x / (c * p[1]), y / (c * p[2]))));
     }},
    {2,
     {0, 10, 6},
     [](double x, double y, double c, const P& p) {
         return 1 / (1 + sq(std::hypot(x / (c * p[1]), y / (c * p[2]))));
     }},
    {3,
     {0, 3.2},
     [](double x, double y, double, const P& p) { return std::pow(sq(std::hypot(x, y)), -p[1] / 2); }},
    {4,
     {0, 1.7, 2.6},
     [](double x, double y, double, const P& p) {
         return std::pow(sq(std::hypot(x, p[1] * y)) + 1E-10, -p[2] / 2);
     }},
    {5,
     {0, 4},
     [](double x, double y, double c, const P& p) { return sq(sphereAmp(std::hypot(x, y) / (c * p[1]))); }},
    {6,
     {0, 4, 9},
     [](double x, double y, double c, const P& p) {
         return sq(sphereAmp(std::hypot(x / (c * p[1]), y / (c * p[2]))));
     }},
    {7,
     {0, 8, 0.7},
     [](double x, double y, double, const P& p) {
         const double q2 = x * x + y * y;
         return std::exp(-(q2 + 4 * p[2] * x * x * y * y / q2) / (p[1] * p[1]));
     }},
    {8,
     {0, 10, 6},
     [](double x, double y, double c, const P& p) {
         return std::exp(-sq(x / (c * p[1]))) / (1 + sq(y / (c * p[2])));
     }},
    {9,
     {0, 10, 6},
     [](double x, double y, double c, const P& p) {
         return std::exp(-sq(y / (c * p[2]))) / (1 + sq(x / (c * p[1])));
     }},
    {10,
     {0, 3, 5, 0.4},
     [](double x, double y, double c, const P& p) {
         const double q = std::hypot(x, y);
         return sq(sphereAmp(q / (c * p[2])) - p[3] * sphereAmp(q / (c * p[1])));
     }},
    {11,
     {0, 3, 5, 1.8, 0.4},
     [](double x, double y, double c, const P& p) {
         const double s = std::hypot(x, p[3] * y);
         return sq(sphereAmp(s / (c * p[2])) - p[4] * sphereAmp(s / (c * p[1])));
     }},
    {16,
     {0, 0.6, 2.4},
     [](double x, double y, double, const P& p) {
         return std::pow(p[1] * std::abs(x * y) + sq(std::hypot(x, y)), -p[2] / 2);
     }},
    {31,
     {0, 10, 6, 4},
     [](double x, double y, double c, const P& p) {
         return std::exp(-sq(x / (c * p[1]))) / (1 + sq(y / (c * p[2])) + std::pow(y / (c * p[3]), 4));
     }},
    {32,
     {0, 1.7, 2.6, 25},
     [](double x, double y, double, const P& p) {
         const auto [xr, yr] = turned(x, y, p);
         return std::pow(sq(std::hypot(xr, p[1] * yr)) + 1E-10, -p[2] / 2);
     }},
    {33,
     {0, 4, 9, 25},
     [](double x, double y, double c, const P& p) {
         const auto [xr, yr] = turned(x, y, p);
         return sq(sphereAmp(std::hypot(xr / (c * p[1]), yr / (c * p[2]))));
     }},
    {34,
     {0, 5},
     [](double x, double y, double c, const P& p) {
         return std::exp(-sq(std::hypot(x, y) / (c * p[1])) / 3);
     }},
    {35,
     {0, 5, 9},
     [](double x, double y, double c, const P& p) {
         return std::exp(-sq(std::hypot(x / (c * p[1]), y / (c * p[2]))) / 3);
     }},
    {36,
     {0, 5, 9, -40},
     [](double x, double y, double c, const P& p) {
         const auto [xr, yr] = turned(x, y, p);
         return std::exp(-sq(std::hypot(xr / (c * p[1]), yr / (c * p[2]))) / 3);
     }},
    {37,
     {0, 5, 9, 0.3, 3.5, 3, 4},
     [](double x, double y, double c, const P& p) {
         const double s1 = std::hypot(x / (c * p[1]), y / (c * p[2]));
         const double s2 = std::hypot(x / (c * p[5]), y / (c * p[6]));
         return std::exp(-s1 * s1 / 3) + p[3] * std::exp(-s2 * s2 / 3) * porod(s1, p[4]);
     }},
    {38,
     {0, 5, 9, 0.3, 3.5},
     [](double x, double y, double c, const P& p) {
         const double s1 = std::hypot(x / (c * p[1]), y / (c * p[2]));
         return std::exp(-s1 * s1 / 3) + p[3] * porod(std::sqrt(s1 * s1 + 1E-6), p[4]);
     }},
    {39,
     {0, 5, 9, 3.4},
     [](double x, double y, double c, const P& p) {
         const double s1 = std::hypot(x / (c * p[1]), y / (c * p[2]));
         const double B = 3 * std::pow(p[3], 3) * std::tgamma(p[3] / 2) / ((p[3] + 1) * (p[3] + 2));
         return std::exp(-s1 * s1 / 3) + B * porod(std::sqrt(s1 * s1 + 1E-6), p[3]);
     }},
};

double formula(int16_t model, double x, double y, double c, const P& p) {
    const double a = p[3] * std::numbers::pi / 180;
    const double xr = x * std::cos(a) + y * std::sin(a), yr = x * std::sin(a) - y * std::cos(a);
    return offsetFormula(model, x, y, xr, yr, c, p, std::tgamma(p[3] / 2));
}

} // namespace

TEST(Formula2D, EachModelMatchesItsFormula) {
    // Points off the axes in several quadrants, with and without a distribution factor.
    const std::array<std::array<double, 3>, 4> points{
        {{7, -4, 1}, {-2.5, 11, 1.3}, {15, 3, 0.8}, {-6, -9, 1}}};
    for (const Case& k : kCases) {
        ASSERT_TRUE(formulas2d::isOffsetModel(k.model));
        for (const auto& [x, y, c] : points) {
            const double expected = k.ref(x, y, c, k.p);
            EXPECT_NEAR(formula(k.model, x, y, c, k.p), expected, 1e-12 * std::abs(expected) + 1e-300)
                << "model " << k.model << " at (" << x << ", " << y << ") c=" << c;
        }
    }
}

TEST(Formula2D, NamedValuesAndEquivalences) {
    const P g10{0, 10, 10};
    EXPECT_EQ(formula(1, 0, 0, 1, g10), 1.0);
    EXPECT_DOUBLE_EQ(formula(1, 10, 0, 1, g10), std::exp(-1.0));
    EXPECT_EQ(formula(1, 0.5, 0, 1, g10), std::exp(-0.0025)); // no flat step near the centre
    EXPECT_DOUBLE_EQ(formula(2, 10, 0, 1, g10), 0.5);

    const P iso4{0, 4};
    EXPECT_NEAR(formula(3, 0, 0, 1, iso4), 1E40, 1E27);
    EXPECT_NEAR(formula(3, 6, 8, 1, iso4), 1E-4, 1E-16);
    EXPECT_NEAR(formula(4, 6, 8, 1, P{0, 1, 4}), formula(3, 6, 8, 1, iso4), 1E-14); // constants 1E-10, 1E-20
    EXPECT_NEAR(formula(32, 6, -8, 1, P{0, 1.7, 3, 0}), formula(4, 6, -8, 1, P{0, 1.7, 3}), 1E-15);

    // A tilt of 90 exchanges the two widths of the ellipsoid.
    EXPECT_NEAR(formula(33, 5, -3, 1, P{0, 4, 9, 90}), formula(6, 5, -3, 1, P{0, 9, 4}), 1e-12);

    // First zero of the sphere where q / R is the first root of tan t = t.
    EXPECT_NEAR(formula(5, 44.934094579, 0, 1, P{0, 10}), 0.0, 1e-18);
    EXPECT_GT(formula(5, 44.0, 0, 1, P{0, 10}), 1e-6);

    // A shell with factor 0 is the sphere of its outer size.
    EXPECT_DOUBLE_EQ(formula(10, 3, 4, 1, P{0, 2, 7, 0}), formula(5, 3, 4, 1, P{0, 7}));

    // A distribution factor stretches the widths, except for squared_gauss.
    EXPECT_DOUBLE_EQ(formula(1, 6, 4, 2, P{0, 5, 3}), formula(1, 6, 4, 1, P{0, 10, 6}));
    EXPECT_EQ(formula(7, 6, 4, 2, P{0, 5, 0.3}), formula(7, 6, 4, 1, P{0, 5, 0.3}));
}

// The Gaussian and Guinier factors near the centre: exp of their argument however small it is, so the map
// is smooth where Guinier fits matter most (no flat top that steps down when the argument reaches 0.005).
TEST(Formula2D, GaussAndGuinierFactorsAreSmoothNearTheCentre) {
    for (const Case& k : kCases) {
        if (k.model != 1 && k.model != 8 && k.model != 9 && k.model != 31 && (k.model < 34 || k.model > 36))
            continue;
        double before = 1;
        for (double t = 0.005; t <= 1.5; t += 0.005) {
            const double v = formula(k.model, t, 0.3 * t, 1, k.p);
            EXPECT_NEAR(v, k.ref(t, 0.3 * t, 1, k.p), 1e-15) << "model " << k.model << " at " << t;
            EXPECT_LT(v, before) << "model " << k.model << " at " << t;
            before = v;
        }
    }
}

TEST(Formula2D, CentreTakesTheLimit) {
    struct Limit {
        int16_t model;
        P p;
        double value;
    };
    const Limit limits[] = {
        {5, {0, 4}, 1.0},
        {6, {0, 4, 9}, 1.0},
        {33, {0, 4, 9, 30}, 1.0},
        {10, {0, 3, 5, 0.4}, 0.36}, // (1 - factor)^2
        {11, {0, 3, 5, 1.8, 0.25}, 0.5625},
        {7, {0, 8, 0.7}, 1.0},                // the exponent vanishes from every direction
        {37, {0, 5, 9, 0.3, 3.5, 3, 4}, 1.0}, // the Porod term vanishes for a positive exponent
    };
    for (const Limit& l : limits) {
        EXPECT_DOUBLE_EQ(formula(l.model, 0, 0, 1, l.p), l.value) << "model " << l.model;
        // And the value just beside the centre is close to it.
        EXPECT_NEAR(formula(l.model, 1e-3, 1e-3, 1, l.p), l.value, 1e-5) << "model " << l.model;
    }
    // Every formula stays finite at the centre.
    for (const Case& k : kCases) EXPECT_TRUE(std::isfinite(formula(k.model, 0, 0, 1, k.p))) << k.model;
    EXPECT_TRUE(std::isfinite(formula(37, 0, 0, 1, P{0, 5, 9, 0.3, -1, 3, 4})));
}
