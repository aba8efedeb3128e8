// One-dimensional fits of synthetic curves, held to minima found outside the program: each curve is made
// from the model's own formula written here (not the program's model code) and, bit for bit, by
// tools/fit_reference/fits_1d.py, which finds with scipy the least-squares minimum of the program's model
// over it (same formulas, same single-float abscissas, data, errors and distribution rows), started at the
// truth and at every start below. A fit reported as ended well must lie at that minimum: every free
// parameter within 0.2 of its standard error, the absolute khi2 within 0.05 of the minimum's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "masking/distributions.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/fit_errors.h"
#include "support/synthetic_fit.h"

namespace {

// A minimum with parameter `parameter` held at its lower bound `low`, across the free minimum.
struct BoundedMinimum {
    const char* bound;
    int16_t parameter;
    double low;
    ReferenceMinimum ref;
};

// Made by tools/fit_reference/fits_1d.py: every parameter 1 .. MP in order with its standard error
// sqrt(diag((J'J)^-1) khi2 / (N - m)), J the weighted derivatives of the model at the minimum (0 for a
// parameter held or linked), and the absolute khi2. Along a distribution width the program's khi2 is rough
// by about 1e-5 (its single-float factors move in steps): the minimum is then that of the same model with
// its factors in double; the minimisations of the program's own model end within 0.003 errors of it.
// Sphere + background {bg, I0, 1/R}, seeds 1, 2, 3.
const ReferenceMinimum kSphere[] = {
    {{2.43522594531, 9972.69366136, 0.0166906759758},
     {0.207330376703, 20.7826903433, 1.52864503226e-05},
     177.42778101},
    {{1.67785565266, 10030.2881089, 0.0166483207669},
     {0.212219928849, 21.3665037415, 1.56834816598e-05},
     186.420177393},
    {{2.18351692796, 9954.49102396, 0.0166652121131},
     {0.214536691699, 21.5632357152, 1.59256726719e-05},
     190.316506943},
};
// Seed 1 with a bound across the free minimum, within the bounds launch() sets from the true values
// (bg 2/3 to 6, I0 1e4/3 to 3e4, 1/R 1/180 to 0.05) and positivity: every parameter at a bound held there
// for the others' errors, with N - 3 degrees of freedom. In (a) and (b) the background ends at its lower
// bound as well (with no bound of its own it would go to -19.8 and -6.0).
const BoundedMinimum kSphereBounded[] = {
    {"(a) 1/R >= 0.02",
     3,
     0.02,
     {{0.666666666667, 5858.52740668, 0.02}, {0, 264.05861421, 0}, 78861.8480224}},
    {"(b) I0 >= 1.5e4",
     2,
     15000,
     {{0.666666666667, 15000, 0.0151892360889}, {0, 0, 0.000152291180849}, 50121.0969124}},
    {"(c) bg >= 2.5",
     1,
     2.5,
     {{2.5, 9972.59182636, 0.0166902940789}, {0, 20.7858871483, 1.52427715852e-05}, 177.517048443}},
    {"(d) I0 >= 9984.1, 0.5488 errors above the free minimum",
     2,
     9984.1,
     {{2.43340413996, 9984.1, 0.0166865554999}, {0.207430320455, 0, 1.3331015751e-05}, 177.702966248}},
};
// Polydisperse sphere {bg, P0, 1/R, width}, seeds 1 to 4; 32, then 35 distribution points.
const ReferenceMinimum kPolydisperse32[] = {
    {{0.0101292375214, 23.5898586204, 0.0200363778013, 0.232661797516},
     {0.000186350256097, 0.0438571684431, 1.68924628758e-05, 0.00221292053046},
     183.872623831},
    {{0.009753390656, 23.5916493504, 0.0200069832926, 0.234291516461},
     {0.000191595872025, 0.0451568121253, 1.75050616043e-05, 0.00228764132957},
     194.419896202},
    {{0.0100585165163, 23.502988209, 0.0200272334695, 0.236445846633},
     {0.000189856087997, 0.0447652322502, 1.7465439872e-05, 0.00227064008594},
     190.826256526},
    {{0.00984485534301, 23.6150472651, 0.0200180159507, 0.233576081341},
     {0.000200356193529, 0.047193822126, 1.82279346199e-05, 0.00238476090945},
     212.586415137},
};
const ReferenceMinimum kPolydisperse35[] = {
    {{0.010131144492, 23.6155482033, 0.0200363707833, 0.233495595904},
     {0.000186239332702, 0.0438891857057, 1.68984250462e-05, 0.00221899742227},
     183.668517847},
    {{0.00975544184775, 23.617416684, 0.0200069216115, 0.23513205674},
     {0.000191528958982, 0.0452013640865, 1.75163641901e-05, 0.00229459702422},
     194.300129766},
    {{0.0100606702626, 23.5285811846, 0.0200272593428, 0.237279870803},
     {0.000189916279841, 0.044839250644, 1.74882366044e-05, 0.00227913027965},
     190.962911844},
    {{0.0098468617098, 23.6407684526, 0.0200180024361, 0.234410676277},
     {0.000200453506337, 0.0472795426684, 1.82544069477e-05, 0.00239395126101},
     212.810295755},
};
// Guinier {bg, I, width}, seeds 1, 2.
const ReferenceMinimum kGuinier[] = {
    {{5.0079322775, 9985.04007616, 0.057814140653},
     {1.20909520722, 16.7535279395, 6.58818847304e-05},
     134.334035192},
    {{4.43929379406, 10015.6744993, 0.0576941196459},
     {1.29388007017, 18.0126768725, 7.05508194723e-05},
     154.754083977},
};
// Power law {bg, P0, exponent}, seeds 1, 2, 3.
const ReferenceMinimum kPowerLaw[] = {
    {{2.4822426157, 0.01001675842, 3.49956295082},
     {0.284555043316, 5.65074648843e-05, 0.00107423046319},
     179.426471334},
    {{1.4392039551, 0.0100485885767, 3.49910087879},
     {0.290464101529, 5.77975531537e-05, 0.00109530177571},
     186.948095434},
    {{2.34130399199, 0.0099053887467, 3.50166133248},
     {0.293021850934, 5.76572303926e-05, 0.00110828948814},
     190.298132793},
};
// Sphere over two files {bg, I1, 1/R, bg (linked), I2, 1/R (linked)}, seeds 1 and 2 (files 1, 101 and 2,
// 102).
const ReferenceMinimum kLinkedSpheres[] = {
    {{2.31871554544, 9984.47971143, 0.016674055589, 2.31871554544, 6001.01083409, 0.016674055589},
     {0.14001103595, 19.975613334, 1.22584135207e-05, 0, 14.9502300328, 0},
     360.991241466},
    {{1.87652158214, 10027.8876796, 0.0166502604012, 1.87652158214, 5986.8226345, 0.0166502604012},
     {0.141481281423, 20.2405516596, 1.24184116142e-05, 0, 15.1365215039, 0},
     369.145700204},
};

// The models' own formulas, for the data (written as fits_1d.py writes them, operation for operation).
double sphereAmplitudeOf(double t) {
    return t == 0 ? 1 : 3 * (std::sin(t) - t * std::cos(t)) / (t * t * t);
}
double sphere(double q, double bg, double i0, double invR) {
    const double f = sphereAmplitudeOf(q / invR);
    return bg + i0 * f * f;
}
// The sphere over a Gauss law of its size of relative FWHM `width`, sampled at 32 points (factors
// 1 + width t, t = (i - 17) / 8, weights exp(-(t / 0.60057)^2) normalised), the points of weight below
// 0.001 left out as the models leave them out.
double polydisperseSphere(double q, double bg, double p0, double invR, double width) {
    constexpr int n = 32;
    const double c0 = n / 2.0 + 1, d = 4.0 / n;
    double x[n], raw[n], sum = 0;
    for (int i = 0; i < n; ++i) {
        x[i] = (i + 1 - c0) * d;
        raw[i] = 1 + width * x[i] > 0 ? std::exp(-((x[i] / 0.60057) * (x[i] / 0.60057))) : 0.0;
        sum += raw[i];
    }
    double v = bg;
    for (int i = 0; i < n; ++i) {
        const double b = raw[i] / sum;
        if (!(b >= 0.001)) continue;
        const double f = sphereAmplitudeOf(q / ((1 + width * x[i]) * invR));
        v += b * p0 * f * f;
    }
    return v;
}
double guinier(double q, double bg, double i0, double width) {
    return bg + i0 * std::exp(-((q / width) * (q / width)));
}
double powerLaw(double q, double bg, double p0, double exponent) {
    return bg + p0 / std::pow(q * q + 1e-20, exponent / 2);
}
double sqrtError(double, double y) {
    return std::sqrt(y);
}

std::string seedText(uint64_t seed) {
    return "seed " + std::to_string(seed);
}
std::string factorText(double f) {
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of("0.") + 1);
    return s + " x";
}

class ReferenceFit1D : public SyntheticFit {
protected:
    void SetUp() override {
        SyntheticFit::SetUp();
        oneDimensional();
    }

    // The data are those the reference was made from: the program's model at the true values equals the
    // formula at the first, middle and last abscissa of each file (unless no formula is given), and the
    // program's khi2 at the reference minimum is the reference's.
    void expectSameData(const std::string& name, const ReferenceMinimum& ref, const std::vector<double>& qs,
                        int16_t files, const std::function<double(double, int16_t)>& formula) {
        if (formula) {
            setValues(true);
            for (int16_t file = 1; file <= files; ++file) {
                for (const size_t k : {size_t{0}, qs.size() / 2, qs.size() - 1}) {
                    const double q = static_cast<float>(qs[k]), expected = formula(q, file);
                    EXPECT_NEAR(valueAt(q, 0, file), expected, 1e-6 * std::abs(expected))
                        << name << ": the model at the true values, file " << file << ", q " << q;
                }
            }
        }
        launch();
        EXPECT_NEAR(absoluteKhi2At(ref.minimum), ref.khi2, 1e-6 * ref.khi2)
            << name << ": the khi2 at the reference minimum";
    }

    // The fit from the start values, run as RUN FIT runs it: it must end well, at the reference minimum.
    void fitToMinimum(const std::string& name, const ReferenceMinimum& ref) {
        launch();
        const std::string why = runAsRunFit();
        EXPECT_TRUE(endedWell(why)) << name << ": status " << g.ifitstat << ", \"" << why
                                    << "\", reduced khi2 " << g.FO << " after " << g.lc << " cycles";
        expectAtMinimum(ref, name);
    }
};

// A sphere (model 4, centred, no distribution) over a background: 197 points from q = 0.004 by 0.001,
// errors sqrt(value), three noise draws, the intensity and the radius started at 0.5, 0.8, 1.5 and 2 times
// their true values, the background 20 % above. The khi2 at each minimum with a bound across it is the
// program's too, and a fit with that bound ends held on it, named.
TEST_F(ReferenceFit1D, SphereWithBackground) {
    const std::vector<double> q = linearQ(197, 0.004, 0.001);
    const double truth[] = {2, 1e4, 1.0 / 60};
    const auto formula = [&](double x, int16_t = 1) { return sphere(x, truth[0], truth[1], truth[2]); };
    const auto model = [&](double f) {
        background({truth[0], 1.2 * truth[0]});
        install(4, true, {{truth[1], f * truth[1], 10}, {truth[2], truth[2] / f, 5}});
    };
    for (const uint64_t seed : {1u, 2u, 3u}) {
        const ReferenceMinimum& ref = kSphere[seed - 1];
        for (const double f : {0.5, 0.8, 1.5, 2.0}) {
            const std::string name = "sphere, " + seedText(seed) + ", start " + factorText(f);
            model(f);
            clearCurves();
            appendCurve(q, formula, sqrtError, seed);
            if (f == 0.5) expectSameData(name, ref, q, 1, formula);
            fitToMinimum(name, ref);
        }
    }
    for (const BoundedMinimum& b : kSphereBounded) {
        model(1);
        clearCurves();
        appendCurve(q, formula, sqrtError, 1);
        launch();
        EXPECT_EQ(b.ref.minimum[static_cast<size_t>(b.parameter - 1)], b.low) << b.bound;
        EXPECT_NEAR(absoluteKhi2At(b.ref.minimum), b.ref.khi2, 1e-6 * b.ref.khi2) << b.bound;

        // The bound typed, the value started just inside it: the fit ends on it and names it (with any
        // other bound it ends on), not as a fit that ended well nor as one to run on, and gives the others'
        // errors with it held there. The other bounds are those of the reference: a third and three times
        // the true values.
        for (int16_t p = 1; p <= 3; ++p) {
            g.parlim(p, 1) = truth[p - 1] / 3;
            g.parlim(p, 2) = truth[p - 1] * 3;
        }
        g.parlim(b.parameter, 1) = b.low;
        g.parr(b.parameter) = g.parr0(b.parameter) = 1.05 * b.low;
        const std::string why = runAsRunFit();
        EXPECT_EQ(g.ifitstat, 8) << b.bound;
        EXPECT_EQ(g.errorsUnavailable, 0) << b.bound;
        EXPECT_EQ(why.find("Run"), std::string::npos) << why;
        const auto heldCount = std::count(b.ref.error.begin(), b.ref.error.end(), 0.0);
        EXPECT_NE(why.find(heldCount > 1 ? "computed with them held there" : "computed with it held there"),
                  std::string::npos)
            << why;
        ReferenceMinimum ref = b.ref;
        for (int16_t p = 1; p <= 3; ++p) {
            const bool held = ref.error[static_cast<size_t>(p - 1)] == 0;
            EXPECT_EQ(g.boundHeld(p), held ? 1 : 0) << b.bound << ", parameter " << p;
            if (!held) continue;
            const double bound = g.parlim(p, 1);
            EXPECT_NEAR(ref.minimum[static_cast<size_t>(p - 1)], bound, 1e-9 * bound) << b.bound;
            ref.minimum[static_cast<size_t>(p - 1)] = bound; // the reference's to 12 digits
            EXPECT_NE(why.find("parameter " + std::to_string(p)), std::string::npos) << why;
            EXPECT_NE(why.find("stopped at its lower bound " + generalSingle(static_cast<float>(bound))),
                      std::string::npos)
                << why;
        }
        expectAtMinimum(ref, b.bound);
        // Where the fit still describes the data, the errors are those of the linearised problem; at a
        // reduced khi2 of some hundreds (a and b) the khi2's own curvature, whence the errors, is not.
        if (g.FO > 2) continue;
        const std::vector<double> e = reportedErrors();
        ASSERT_EQ(e.size(), 3u) << b.bound;
        for (int j = 1; j <= 3; ++j) {
            const double expected = ref.error[static_cast<size_t>(g.lpa(j) - 1)];
            if (expected > 0) {
                EXPECT_NEAR(e[j - 1], expected, 0.02 * expected) << b.bound << ", parameter " << j;
            }
        }
    }
}

// A sphere over a Gauss distribution of its size (law 1, the width its relative FWHM): 200 points spaced
// evenly in log from q = 0.002 to 0.5, errors 2 % of the value plus 0.001, four noise draws, fitted over
// 32 and over 35 distribution points within wide bounds. From a start far off (a start from which the
// width has been seen to run to nearly 0, at 27 times the minimum's khi2), and with the width alone at
// half and at twice its true value: the khi2 is even in the width, so its curvature turns negative on the
// way to 0.
TEST_F(ReferenceFit1D, PolydisperseSphere) {
    const std::vector<double> q = logQ(200, 0.002, 0.5);
    const double truth[] = {0.01, 23.6, 0.02, 0.2355};
    const auto formula = [&](double x, int16_t = 1) {
        return polydisperseSphere(x, truth[0], truth[1], truth[2], truth[3]);
    };
    const struct {
        const char* name;
        double background, intensity, inverseRadius, width;
    } starts[] = {
        {"far off", 0.02, 0.6 * truth[1], 0.025, 0.471},
        {"width 0.5 x", truth[0], truth[1], truth[2], 0.5 * truth[3]},
        {"width 2 x", truth[0], truth[1], truth[2], 2 * truth[3]},
    };
    for (const int16_t points : {int16_t{32}, int16_t{35}}) {
        for (const uint64_t seed : {1u, 2u, 3u, 4u}) {
            const ReferenceMinimum& ref = (points == 32 ? kPolydisperse32 : kPolydisperse35)[seed - 1];
            for (const auto& start : starts) {
                const std::string name = "polydisperse sphere, " + std::to_string(points) + " points, " +
                                         seedText(seed) + ", start " + start.name;
                g.ninteg = points;
                background({truth[0], start.background, 0, true, 0, 1});
                install(4, true,
                        {{truth[1], start.intensity, 10, true, 0, 20 * truth[1]},
                         {truth[2], start.inverseRadius, 5, true, 1.0 / 200, 1.0 / 10},
                         {truth[3], start.width, 0, true, 0, 1.18}},
                        lawGauss);
                clearCurves();
                appendCurve(
                    q, formula, [](double, double y) { return 0.02 * y + 0.001; }, seed);
                // Over 35 points the program's model is not the formula's (32 points): the khi2 alone says
                // that the data are the same.
                if (&start == &starts[0])
                    expectSameData(name, ref, q, 1,
                                   points == 32 ? std::function<double(double, int16_t)>(formula) : nullptr);
                fitToMinimum(name, ref);
            }
        }
    }
}

// A Guinier curve (model 1, centred) of Rg = 30 over a background: 150 points from q = 0.001 by 0.001,
// errors sqrt(value), two noise draws, the intensity and the width started at half and at twice their true
// values, the background 20 % above.
TEST_F(ReferenceFit1D, GuinierCurve) {
    const std::vector<double> q = linearQ(150, 0.001, 0.001);
    const double truth[] = {5, 1e4, std::sqrt(3.0) / 30};
    const auto formula = [&](double x, int16_t = 1) { return guinier(x, truth[0], truth[1], truth[2]); };
    for (const uint64_t seed : {1u, 2u}) {
        for (const double f : {0.5, 2.0}) {
            const std::string name = "Guinier, " + seedText(seed) + ", start " + factorText(f);
            background({truth[0], 1.2 * truth[0]});
            install(1, true, {{truth[1], f * truth[1], 10}, {truth[2], f * truth[2], 5}});
            clearCurves();
            appendCurve(q, formula, sqrtError, seed);
            if (f == 0.5) expectSameData(name, kGuinier[seed - 1], q, 1, formula);
            fitToMinimum(name, kGuinier[seed - 1]);
        }
    }
}

// A power law (model 3) over a background: 197 points from q = 0.004 by 0.001, errors sqrt(value), three
// noise draws; the intensity started at half and at twice its true value, the exponent 10 % below and above
// it, the others at their true values. The intensity and the exponent are correlated to nearly 1.
TEST_F(ReferenceFit1D, PowerLawWithBackground) {
    const std::vector<double> q = linearQ(197, 0.004, 0.001);
    const double truth[] = {2, 0.01, 3.5};
    const auto formula = [&](double x, int16_t = 1) { return powerLaw(x, truth[0], truth[1], truth[2]); };
    const struct {
        const char* name;
        double intensity, exponent;
    } starts[] = {{"intensity 0.5 x", 0.5, 1},
                  {"intensity 2 x", 2, 1},
                  {"exponent 0.9 x", 1, 0.9},
                  {"exponent 1.1 x", 1, 1.1}};
    for (const uint64_t seed : {1u, 2u, 3u}) {
        for (size_t k = 0; k < std::size(starts); ++k) {
            const auto& s = starts[k];
            const std::string name = "power law, " + seedText(seed) + ", " + s.name;
            background({truth[0], truth[0]});
            install(3, true, {{truth[1], s.intensity * truth[1], 10}, {truth[2], s.exponent * truth[2], 11}});
            clearCurves();
            appendCurve(q, formula, sqrtError, seed);
            if (k == 0) expectSameData(name, kPowerLaw[seed - 1], q, 1, formula);
            fitToMinimum(name, kPowerLaw[seed - 1]);
        }
    }
}

// The sphere of SphereWithBackground repeated over two files, the second file's copies of the background
// and of 1 / R linked to the first file's, its intensity (true 6000) free: the same abscissas for both files,
// each with its own noise (seeds s and s + 100), every free parameter started 20 % above and 20 % below its
// true value. The errors the report shows must be the reference's within 2 %.
TEST_F(ReferenceFit1D, LinkedSpheresOverTwoFiles) {
    const std::vector<double> q = linearQ(197, 0.004, 0.001);
    const double truth[] = {2, 1e4, 1.0 / 60, 6000};
    const auto formula = [&](double x, int16_t file) {
        return sphere(x, truth[0], file == 1 ? truth[1] : truth[3], truth[2]);
    };
    for (const uint64_t seed : {1u, 2u}) {
        const ReferenceMinimum& ref = kLinkedSpheres[seed - 1];
        for (const double f : {1.2, 0.8}) {
            const std::string name = "linked spheres, " + seedText(seed) + ", start " + factorText(f);
            background({truth[0], f * truth[0]});
            install(4, true, {{truth[1], f * truth[1], 10}, {truth[2], f * truth[2], 5}});
            repeatForFiles(2);
            ASSERT_EQ(g.MP, 6);
            par(5) = {truth[3], f * truth[3], 10}; // file 2's intensity, free
            clearCurves();
            for (const int16_t file : {int16_t{1}, int16_t{2}})
                appendCurve(
                    q, [&](double x) { return formula(x, file); }, sqrtError, seed + 100 * (file - 1), file);
            if (f == 1.2) expectSameData(name, ref, q, 2, formula);
            fitToMinimum(name, ref);
            EXPECT_EQ(g.parr(4), g.parr(1)) << name;
            EXPECT_EQ(g.parr(6), g.parr(3)) << name;
            const std::vector<double> e = reportedErrors();
            ASSERT_EQ(e.size(), 4u) << name;
            for (int j = 1; j <= g.m; ++j) {
                const double expected = ref.error[static_cast<size_t>(g.lpa(j) - 1)];
                EXPECT_NEAR(e[j - 1], expected, 0.02 * expected)
                    << name << ": the error of parameter " << g.lpa(j) << " is " << e[j - 1] / expected - 1
                    << " off the reference's";
            }
        }
    }
}

} // namespace
