#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "fit/models_1d.h"
#include "masking/distributions.h"
#include "state/program_state.h"

namespace {

// 3 (sin t - t cos t) / t^3 through the spherical Bessel function.
double phi(double t) {
    return t == 0 ? 1 : 3 * std::sph_bessel(1, std::abs(t)) / std::abs(t);
}

// One Beaucage level: Guinier amplitude G, width W, power-law amplitude B and exponent P.
double level(double x, double c, double G, double W, double B, double P) {
    const double u = x / (c * W);
    return std::exp(-u * u) * (G + B * std::exp(P * std::log(std::erf(u / std::sqrt(6.0)) / u)));
}

// P0 x F of each model, written from its definition.
double expected(int16_t model, double x, double c, const Params1D& p) {
    const double P0 = p[0], P1 = p[1], P2 = p[2], P3 = p[3];
    switch (model) {
    case 1:
        return P0 * std::exp(-x * x / ((c * P1) * (c * P1)));
    case 2:
        return P0 * (c * P1) * (c * P1) / ((c * P1) * (c * P1) + x * x);
    case 3:
        return P0 * std::exp(-P1 / 2 * std::log(x * x + 1e-20));
    case 4:
        return P0 * std::pow(phi(x / (c * P1)), 2);
    case 5:
        return P0 * std::pow(phi(P2 * x / (c * P1)), 2);
    case 6:
        return P0 * std::pow(2 * c * P2 * std::sin(x / (2 * c * P2)) / x, 2);
    case 7:
        return P0 * std::pow(phi(x / (c * P1)) - std::pow(P1 / P2, 3) * phi(x / (c * P2)), 2);
    case 8:
        return P0 * std::pow(phi(x / (c * P1)) - P3 * std::pow(P1 / P2, 3) * phi(x / (c * P2)), 2);
    case 9:
        return level(x, c, P0, P1, P2, P3);
    case 10:
        return level(x, c, P0, P1, P2, P3) + level(x, c, p[4], p[5], p[6], p[7]);
    case 11:
        return P0 / (1 + x * x / (c * c * P1 * P1) + std::pow(x / (c * P2), 4));
    default:
        return 0;
    }
}

TEST(Models1D, EachFormFollowsItsDefinition) {
    const Params1D p{2.5, 0.7, 1.9, 0.45, 3.0, 2.2, 0.8, 2.6, 0, 0, 0};
    for (int16_t model = 1; model <= 11; ++model) {
        for (double x : {0.3, -1.7, 5.0}) {
            for (double c : {1.0, 0.8}) {
                const double want = expected(model, x, c, p);
                SCOPED_TRACE("model " + std::to_string(model) + " x " + std::to_string(x) + " c " +
                             std::to_string(c));
                EXPECT_NEAR(function1D(model, x, c, p), want, 1e-12 * std::abs(want) + 1e-300);
            }
        }
    }
    // Numbers outside the catalogue add nothing.
    EXPECT_EQ(function1D(0, 0.3, 1, p), 0);
    EXPECT_EQ(function1D(12, 0.3, 1, p), 0);
    // The gauss near its centre: exp(-(x / P1)^2) however small the argument, no flat top.
    for (double x = 0.001; x <= 0.2; x += 0.001)
        EXPECT_NEAR(function1D(1, x, 1, Params1D{1, 1}), std::exp(-x * x), 1e-16) << x;
    // The power law at 0: 1 / (1e-20)^(P1 / 2).
    EXPECT_NEAR(function1D(3, 0, 1, Params1D{1, 4}), 1e40, 1e26);
}

TEST(Models1D, FormsTakeTheirLimitsAtZeroAndForZeroWidths) {
    // A zero width makes the particle infinitely large: nothing left away from x = 0, the forward value at 0.
    const struct {
        int16_t model;
        Params1D p;
        double atZero; // P0 x F at x = 0
        double away;   // at x = 1
    } cases[] = {
        {1, {2, 0}, 2, 0},
        {2, {2, 0}, 2, 0},
        {4, {2, 0}, 2, 0},
        {5, {2, 0, 1.5}, 2, 0},
        {5, {2, 0.7, 0}, 2, 2}, // zero axial ratio: t = 0 everywhere
        {6, {2, 0.7, 0}, 2, 0},
        {6, {2, 0, 1.3}, 2, expected(6, 1, 1, {2, 0, 1.3})}, // the radius does not act along the axis
        {7, {2, 0.5, 0}, 2, 2 * std::pow(phi(2), 2)},        // a zero inner width leaves the inner sphere out
        {7, {2, 0, 0.9}, 2, 0},
        {8, {2, 0.5, 0, 3}, 2, 2 * std::pow(phi(2), 2)},
        {9, {2, 0, 4, 3}, 2 + 4 * std::pow(2 / std::sqrt(6 * std::numbers::pi), 3), 0},
        {10, {2, 0, 1, 3, 5, 0, 1, 3}, 7 + 2 * std::pow(2 / std::sqrt(6 * std::numbers::pi), 3), 0},
        {11, {2, 0, 0}, 2, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE("model " + std::to_string(t.model));
        EXPECT_NEAR(function1D(t.model, 0, 1, t.p), t.atZero, 1e-12);
        EXPECT_NEAR(function1D(t.model, 1, 1, t.p), t.away, 1e-12);
    }
    // With real widths every form is continuous at x = 0.
    const Params1D p{2.5, 0.7, 1.9, 0.45, 3.0, 2.2, 0.8, 2.6, 0, 0, 0};
    for (int16_t model : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11})
        EXPECT_NEAR(function1D(model, 1e-7, 1, p), function1D(model, 0, 1, p), 1e-6) << model;
    // The cylinder at q = 0 with its real sizes: the forward value P0.
    EXPECT_EQ(function1D(6, 0, 1, {3, 0.7, 1.3}), 3);
    EXPECT_EQ(function1D(4, 0, 1, {3, 0.7}), 3);
    // A Beaucage level of intensity 0 keeps its power law (no division by P0).
    EXPECT_NEAR(function1D(9, 0.4, 1, {0, 1.2, 4, 3}), level(0.4, 1, 0, 1.2, 4, 3), 1e-14);
}

// A clean state with the start-up tables: every row the single point (1, 1).
class Model1DWalk : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        g.ninteg = 32;
        for (int row = 1; row <= 12; ++row) {
            g.cdist(1, row) = 1;
            g.bdist(1, row) = 1;
        }
        g.npbck = 1;
        g.parr(1) = 0.25;
        g.Nbc = 4;
    }
    // Appends a function of model `model` with the given window (intensity, centre when not centred,
    // shape parameters) to slot nfunc + 1.
    void addFunction(int16_t model, bool centred, std::initializer_list<double> window) {
        const int16_t slot = ++g.nfunc;
        g.ityp(slot) = model;
        g.icetyp(slot) = centred ? 0 : 1;
        g.nptyp(slot) = static_cast<int16_t>(window.size());
        int i = next;
        for (double v : window) g.parr(i++) = v;
        next = i;
        g.MP = static_cast<int16_t>(i - 1);
    }
    int next = 2;
};

TEST_F(Model1DWalk, SumsTheBackgroundAndTheFunctionsOfTheFile) {
    // Background alone.
    EXPECT_EQ(model1DValue(g, 3.0, 1), 0.25);

    // A centred gauss of intensity 2, width 0.5, at 0.5: background + 2 exp(-1).
    addFunction(1, true, {2, 0.5});
    EXPECT_NEAR(model1DValue(g, 0.5, 1), 0.25 + 2 * std::exp(-1.0), 1e-15);

    // A not-centred lorentz at 30: with add_180 also its copy at 210.
    addFunction(2, false, {3, 30, 4});
    const double a1 = 200, gauss = expected(1, a1, 1, {2, 0.5}),
                 lorentz = 3 / (1 + std::pow((a1 - 30) / 4, 2)), copy = 3 / (1 + std::pow((a1 - 210) / 4, 2));
    EXPECT_NEAR(model1DValue(g, a1, 1), 0.25 + gauss + lorentz, 1e-14);
    g.isym = 4;
    const double gaussCopy = expected(1, a1 - 180, 1, {2, 0.5});
    EXPECT_NEAR(model1DValue(g, a1, 1), 0.25 + gauss + gaussCopy + lorentz + copy, 1e-14);
    g.isym = 0;

    // A horizontal rectangle filter centres the centred functions on the file's beam centre X.
    g.imask = 1;
    g.Centre(g.Nbc + 2) = 40;
    EXPECT_NEAR(model1DValue(g, 40.5, 2), 0.25 + 2 * std::exp(-1.0) + 3 / (1 + std::pow((40.5 - 30) / 4, 2)),
                1e-14);
    g.imask = 2;
    g.Centre(g.Nbc + 2 + 20) = 60;
    EXPECT_NEAR(model1DValue(g, 60.5, 2), 0.25 + 2 * std::exp(-1.0) + 3 / (1 + std::pow((60.5 - 30) / 4, 2)),
                1e-14);

    // The walk ends one past the last slot and its parameters; pmodel1D leaves that in g.
    g.imask = 0;
    g.A1 = 1.0;
    g.jfich = 1;
    EXPECT_EQ(pmodel1D(), model1DValue(g, 1.0, 1));
    EXPECT_EQ(g.nupic, 3);
    EXPECT_EQ(g.mpic, 7);
    EXPECT_EQ(g.IFF3, 2);
}

TEST_F(Model1DWalk, RepeatedFunctionsTakeTheFilesOwnSlotsAndParameters) {
    // Two files of two functions: file 2's functions are slots 4 and 5 (slot 3 its background copy), over
    // its own background.
    g.iparm = 1;
    g.ndlu = 2;
    addFunction(1, true, {2, 0.5});
    addFunction(2, true, {3, 4});
    g.nfunc = 2;
    const int block = g.MP; // 5 parameters per file
    g.ityp(4) = 4;          // file 2: a sphere and a lorentz
    g.ityp(5) = 2;
    g.nptyp(4) = g.nptyp(5) = 2;
    g.parr(block + 1) = 9; // its own background
    g.parr(block + 2) = 5;
    g.parr(block + 3) = 0.2;
    g.parr(block + 4) = 7;
    g.parr(block + 5) = 1.5;
    g.MP = static_cast<int16_t>(2 * block);
    const double x = 0.3;
    Walk1D walk;
    EXPECT_NEAR(model1DValue(g, x, 2, &walk), 9 + expected(4, x, 1, {5, 0.2}) + expected(2, x, 1, {7, 1.5}),
                1e-14);
    EXPECT_EQ(walk.nupic, 6);
    EXPECT_EQ(walk.mpic, block + 2 + 4);
    EXPECT_EQ(walk.IFF3, 2);
    EXPECT_NEAR(model1DValue(g, x, 1), 0.25 + expected(1, x, 1, {2, 0.5}) + expected(2, x, 1, {3, 4}), 1e-14);
}

TEST_F(Model1DWalk, SizeDistributionAveragesTheFormOverTheRow) {
    addFunction(4, true, {2, 0.6, 0.15}); // sphere with its distribution width last
    g.idistrib(1) = 1;
    const DistribRow row = distribRow(1, g.ninteg, 0.15);
    for (int i = 1; i <= row.npts; ++i) {
        g.cdist(i, 1) = row.c[i - 1];
        g.bdist(i, 1) = row.b[i - 1];
    }
    for (double x : {0.0, 0.4, 2.5, 9.0}) {
        double sum = 0.25;
        for (int i = 0; i < row.npts; ++i)
            if (row.b[i] >= 0.001f) sum += row.b[i] * expected(4, x, row.c[i], {2, 0.6});
        EXPECT_NEAR(model1DValue(g, x, 1), sum, 1e-14 * sum) << x;
    }

    // Points of weight exactly 0.001 count, those below do not.
    g.ninteg = 3;
    g.cdist(1, 1) = 1.0f, g.bdist(1, 1) = 0.001f;
    g.cdist(2, 1) = 2.0f, g.bdist(2, 1) = 0.000999f;
    g.cdist(3, 1) = 0.5f, g.bdist(3, 1) = 0.5f;
    const double x = 1.1;
    EXPECT_NEAR(model1DValue(g, x, 1),
                0.25 + 0.001f * expected(4, x, 1.0, {2, 0.6}) + 0.5 * expected(4, x, 0.5, {2, 0.6}), 1e-15);
}

TEST_F(Model1DWalk, LateSlotsHaveNoDistributionAndStayInsideTheTables) {
    // Thirteen gauss functions; rows 10 and 11 hold resolution tables whose first weight is tiny, and
    // idistrib says "distributed" for slots 10 and 11: they must still count once, plainly.
    g.npbck = 1;
    for (int s = 1; s <= 13; ++s) addFunction(1, true, {1.0 + s, 0.5});
    for (int row : {10, 11}) {
        g.idistrib(row) = 1;
        g.cdist(1, row) = 0.5f;
        g.bdist(1, row) = 0.0001f;
    }
    const double x = 0.2;
    double want = 0.25;
    for (int s = 1; s <= 13; ++s) want += expected(1, x, 1, {1.0 + s, 0.5});
    EXPECT_NEAR(model1DValue(g, x, 1), want, 1e-13);

    // A window that runs past parameter 43 reads nothing beyond it.
    g = ProgramState{};
    g.bdist(1, 1) = g.cdist(1, 1) = 1;
    g.npbck = 40;
    g.nfunc = 1;
    g.ityp(1) = 10;
    g.nptyp(1) = 8;
    g.parr(41) = 2, g.parr(42) = 0.5, g.parr(43) = 1;
    EXPECT_NEAR(model1DValue(g, 0.3, 1), level(0.3, 1, 2, 0.5, 1, 0) + 0, 1e-14);

    // More slots than the per-slot arrays hold.
    g.nfunc = 60;
    EXPECT_NO_THROW(model1DValue(g, 0.3, 1));
}

} // namespace
