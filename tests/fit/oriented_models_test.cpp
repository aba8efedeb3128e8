// Oriented particles of the two-dimensional fit: an oriented cylinder averaged over the angular-resolution
// kernel against the same average worked with vectors, the equivalent layouts, the limits at the beam
// centre and the placement of the kernel.
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include <gtest/gtest.h>

#include "fit/model_2d.h"
#include "fit/model_entry.h"
#include "fit/oriented_models.h"
#include "state/program_state.h"

namespace {

constexpr double kPi = std::numbers::pi;
using Vec = std::array<double, 3>;

double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

class Oriented : public ::testing::Test {
protected:
    static constexpr double kCell = 0.5, kD = 2000, kDistRef = kD / kCell;

    void SetUp() override {
        g = ProgramState{};
        g.Nbc = 4;
        g.ifonc = 210;
        g.ninteg = 32;
        g.resfac = 1;
        for (int r = 1; r <= 12; ++r) g.cdist(1, r) = g.bdist(1, r) = 1;
        g.Wav(5) = 6;
        g.Dist(5) = static_cast<float>(kD);
        g.Centre(5) = 64;
        g.Centre(25) = 60;
        g.geomPar(1) = static_cast<float>(kCell);
        g.distRef = kDistRef;
        g.npbck = 1;
        g.parr(1) = 0;
        pwidc(); // no angular resolution: the single point
    }
    static void angularResolution(float aresol) {
        g.aresol = aresol;
        g.iaresol = aresol > 0 ? 1 : 0;
        pwidc();
    }
    // The value of one centred function of model `model` with the given shape parameters and intensity 1.
    static double valueOf(int16_t model, std::initializer_list<double> shape, double A1, double A2) {
        g.nfunc = 1;
        g.ityp(1) = model;
        g.icetyp(1) = 0;
        g.nptyp(1) = static_cast<int16_t>(shape.size() + 1);
        g.MP = 2;
        g.parr(2) = 1;
        for (double p : shape) g.parr(++g.MP) = p;
        g.A1 = A1;
        g.A2 = A2;
        g.jfcur = 1;
        return pmodel2D();
    }
};

// gen_cylinder at a cell offset, averaged over the kernel: each kept weight's ray as a unit vector, the
// scattering vector split on the axis with dot products, J1 from the library.
double cylinderByVectors(double dx, double dy, double theta1, double theta2, double V, double U,
                         double aresol) {
    const double xl = dx * 0.5, yl = dy * 0.5, D = 2000, distRef = 4000;
    const double t1 = theta1 * kPi / 180, t2 = theta2 * kPi / 180;
    const Vec axis{std::sin(t1), std::cos(t1) * std::sin(t2), std::cos(t1) * std::cos(t2)};
    const double ax0 = std::atan(xl / D);
    double sum = 0;
    for (int j = 1; j <= g.nwidc(2); ++j) {
        for (int i = 1; i <= g.nwidc(1); ++i) {
            const double w = g.widc(i, j);
            if (w < 0.01) continue;
            // Points about the centre of the weights: 4.5 for the 7 x 7 kernel (its weights are laid about
            // n / 2 + 1), 1 for the single point.
            const double ci = g.nwidc(1) == 1 ? 1 : g.nwidc(1) / 2.0 + 1,
                         cj = g.nwidc(2) == 1 ? 1 : g.nwidc(2) / 2.0 + 1;
            double ax = ax0, ay = 0;
            if (aresol > 0) ax += (j - cj) * aresol * kPi / 180 / g.widcmean(2);
            ay = std::atan(yl * std::cos(ax) / D);
            if (aresol > 0) ay += (i - ci) * aresol * kPi / 180 / g.widcmean(1);
            const Vec ray{std::sin(ax) * std::cos(ay), std::sin(ay), std::cos(ax) * std::cos(ay)};
            const Vec s{ray[0], ray[1], ray[2] - 1};
            const double along = dot(s, axis);
            const double across = std::sqrt(dot(s, s) - along * along);
            const double G = across * distRef / V, H = along * distRef / U;
            const double radial = G == 0 ? 1 : 2 * std::cyl_bessel_j(1, G) / G;
            const double axial = H == 0 ? 1 : std::sin(H / 2) / (H / 2);
            sum += w * radial * radial * axial * axial;
        }
    }
    return sum;
}

} // namespace

TEST_F(Oriented, CylinderWithItsKernelEqualsTheDirectAverage) {
    const double t1 = 25, t2 = 50, V = 6, U = 20;
    for (const float aresol : {0.0f, 0.5f, 1.2f}) {
        angularResolution(aresol);
        for (const auto& [dx, dy] : {std::pair{10.0, 5.0}, {-30.0, 12.0}, {3.0, -41.0}, {0.0, 0.0}}) {
            const double expected = cylinderByVectors(dx, dy, t1, t2, V, U, aresol);
            EXPECT_NEAR(valueOf(12, {t1, t2, V, U}, 64 + dx, 60 + dy), expected, 2e-6 * expected + 1e-12)
                << "aresol " << aresol << " at " << dx << "," << dy;
        }
    }
    // The resolution matters at these points.
    angularResolution(0.5f);
    const double smeared = valueOf(12, {t1, t2, V, U}, 74, 65);
    angularResolution(0);
    EXPECT_GT(std::abs(smeared / valueOf(12, {t1, t2, V, U}, 74, 65) - 1), 0.01);
}

TEST_F(Oriented, EquivalentLayouts) {
    struct Pair {
        const char* name;
        int16_t modelA;
        std::initializer_list<double> a;
        int16_t modelB;
        std::initializer_list<double> b;
        double factor; // value A = factor x value B
    };
    g.multWeight(1) = 1;
    const Pair pairs[] = {
        {"ellipsoid_V = gen_ellipsoid along Y", 21, {7, 15}, 20, {0, 90, 7, 15}, 1},
        {"ellipsoid_H = gen_ellipsoid along the beam", 22, {7, 15}, 20, {0, 0, 7, 15}, 1},
        {"ellipsoid_Vm with one multiple = ellipsoid_V", 23, {7, 15, 1, 2, 3, 4, 5, 6, 7, 8}, 21, {7, 15}, 1},
        {"coaxial_cyl with ratio_R 0 = gen_cylinder", 13, {25, 50, 6, 3, 20, 0}, 12, {25, 50, 6, 20}, 1},
        {"butterfly at +-90 = twice ellipsoid_Vsh",
         27,
         {7, 15, 0.5, 4, -0.2, 2, 0, 0, 90},
         24,
         {7, 15, 0.5, 4, -0.2, 2},
         2},
        {"butterfly at 0 of one shell = twice ellipsoid_H", 27, {7, 15, 0, 0, 0, 0, 0, 0, 0}, 22, {7, 15}, 2},
    };
    for (const float aresol : {0.0f, 0.5f}) {
        angularResolution(aresol);
        for (const Pair& p : pairs) {
            for (const auto& [dx, dy] : {std::pair{9.0, 4.0}, {-17.0, 25.0}}) {
                const double b = valueOf(p.modelB, p.b, 64 + dx, 60 + dy);
                EXPECT_NEAR(valueOf(p.modelA, p.a, 64 + dx, 60 + dy), p.factor * b, 1e-12 * b) << p.name;
            }
        }
    }
}

TEST_F(Oriented, CylinderAlongTheBeamIsRoundAboutItsCentre) {
    const double ref = valueOf(12, {0, 0, 5, 30}, 64 + 15, 60);
    for (const double angle : {60.0, 135.0, 250.0, 333.0}) {
        const double a = angle * kPi / 180;
        EXPECT_NEAR(valueOf(12, {0, 0, 5, 30}, 64 + 15 * std::cos(a), 60 + 15 * std::sin(a)), ref,
                    1e-10 * ref)
            << angle;
    }
}

TEST_F(Oriented, BeamCentreTakesTheLimits) {
    g.multWeight(1) = 1;
    g.multWeight(2) = 0.5;
    g.multWeight(4) = 0.25;
    struct Limit {
        int16_t model;
        std::initializer_list<double> shape;
        double value;
    };
    const Limit limits[] = {
        {12, {25, 50, 6, 20}, 1},
        {13, {25, 50, 6, 3, 20, 0.5}, 2.25},
        {20, {25, 50, 6, 20}, 1},
        {21, {6, 20}, 1},
        {22, {6, 20}, 1},
        {23, {6, 20}, 1.75},
        {24, {6, 20, 0.5, 4, -0.2, 2}, 1.69},
        {25, {6, 9, 20, 0, 0.3}, 1.0 / 9},
        {26, {6, 20, 0.3, 1.5, 0.2, 1.2, 0.1, 0.7}, 1},
        {27, {6, 20, 0.5, 4, -0.2, 2, 0.1, 1, 30}, 2 * 1.4 * 1.4},
    };
    for (const Limit& l : limits) {
        EXPECT_DOUBLE_EQ(valueOf(l.model, l.shape, 64, 60), l.value) << "model " << l.model;
        // And beside the centre the value tends to it.
        EXPECT_NEAR(valueOf(l.model, l.shape, 64.001, 60.001), l.value, 1e-4 * l.value)
            << "model " << l.model;
    }
    // With a density gradient ellipsoid_var_d has no limit; its value there stays finite.
    EXPECT_TRUE(std::isfinite(valueOf(25, {6, 9, 20, 0.4, 0.3}, 64, 60)));
    EXPECT_TRUE(std::isfinite(valueOf(14, {25, 50, 6, 20, 0.6, 0.3}, 64, 60)));
    EXPECT_TRUE(std::isfinite(valueOf(15, {25, 50, 6, 20, 5}, 64, 60)));
}

TEST_F(Oriented, KernelPlacement) {
    angularResolution(0.5f);
    std::array<double, 49> w{};
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 7; ++j) w[(j - 1) * 7 + i - 1] = g.widc(i, j);
    const oriented::Kernel k = oriented::makeKernel(7, 7, w, g.widcmean(1), g.widcmean(2), 0.5, 0.5);
    // The 32 kept weights of the standard kernel, placed about their own centre 4.5.
    int kept = 0;
    for (int c = 0; c < k.nColumns; ++c) kept += k.columns[c].count;
    EXPECT_EQ(kept, 32);
    EXPECT_NEAR(k.centre1, 4.5, 1e-12);
    EXPECT_NEAR(k.centre2, 4.5, 1e-12);
    EXPECT_DOUBLE_EQ(k.step1, 0.5 * kPi / 180 * 0.5 / g.widcmean(1)); // a file at twice the distance
    EXPECT_NEAR(k.columns[0].dx, -2.5 * k.step2, 1e-15);

    // A weight below 0.01 takes no part.
    const oriented::Particle cyl = oriented::makeParticle(12, {0, 25, 50, 6, 20}, {});
    std::array<double, 49> small = w;
    small[3 * 7 + 0] = 0.009; // (i, j) = (1, 4), zero in the standard kernel
    oriented::Geometry a{kCell, kD, kDistRef, k}, b = a;
    b.kernel = oriented::makeKernel(7, 7, small, g.widcmean(1), g.widcmean(2), 0.5, 0.5);
    EXPECT_EQ(oriented::orientedValue(cyl, b, 74, 65, 64, 60, 1, 1),
              oriented::orientedValue(cyl, a, 74, 65, 64, 60, 1, 1));
    b.kernel = oriented::makeKernel(7, 7, w, g.widcmean(1), g.widcmean(2), 0.5, 1);
    EXPECT_NE(oriented::orientedValue(cyl, b, 74, 65, 64, 60, 1, 1),
              oriented::orientedValue(cyl, a, 74, 65, 64, 60, 1, 1));
}
