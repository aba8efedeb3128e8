// Fits of synthetic maps held to independent minima: the maps are made here from the models' own formulas,
// not through the program's model code, and their least-squares minima, standard errors and absolute khi2
// were worked out by tools/fit_reference/fits_2d.py and gen_ellipsoid_2d.py (scipy), which make the same maps
// from the same noise. A fit the program reports as ended well must lie at that minimum, with the errors of
// the khi2's curvature there.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fit/khi2.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/synthetic_fit.h"

namespace {

constexpr int kSide = 64;
constexpr double kDist = 2000 / 0.5; // the file's distance in cells

using Values = std::vector<double>;
using Formula = double (*)(const Values&, double, double);

// The sphere amplitude 3 (sin L - L cos L) / L^3, by its series where the direct form cancels.
double amplitude(double L) {
    if (std::abs(L) >= 0.5) return 3 * (std::sin(L) - L * std::cos(L)) / (L * L * L);
    const double t = L * L;
    const double inner = 1.0 / 1330560 - t * (1.0 / 172972800 - t / 31135104000.0);
    return 1 - t * (1.0 / 10 - t * (1.0 / 280 - t * (1.0 / 15120 - t * inner)));
}

// The offset of a cell from a centre coordinate through the detector's curvature, d sin(offset / d).
double offset(double cell, double centre) {
    return kDist * std::sin((cell - centre) / kDist);
}

// Model 5 not centred: background, intensity, X0, Y0, width.
double sphereAt(const Values& p, double X, double Y) {
    const double a = amplitude(std::hypot(offset(X, p[2]), offset(Y, p[3])) / p[4]);
    return p[0] + p[1] * a * a;
}

// Model 33 not centred: background, intensity, X0, Y0, width, width, its own angle in degrees.
double turnedEllipsoidAt(const Values& p, double X, double Y) {
    const double x = offset(X, p[2]), y = offset(Y, p[3]), t = p[6] * std::numbers::pi / 180;
    const double u = (x * std::cos(t) + y * std::sin(t)) / p[4],
                 v = (x * std::sin(t) - y * std::cos(t)) / p[5];
    const double a = amplitude(std::hypot(u, v));
    return p[0] + p[1] * a * a;
}

// Model 20 (gen_ellipsoid) centred on the beam centre (32.5, 32.5): background, intensity, angle_H, angle_V
// in degrees, width_R, width_L. The ray towards the cell, seen from the sample (no curvature term), turned
// into the particle's frame.
double genEllipsoidAt(const Values& p, double X, double Y) {
    const double xl = (X - 32.5) * 0.5, yl = (Y - 32.5) * 0.5, D = 2000;
    const double ax = std::atan(xl / D), ay = std::atan(yl * std::cos(ax) / D);
    const double a = std::sin(ax) * std::cos(ay), b = std::sin(ay), d = 1 - std::cos(ax) * std::cos(ay);
    const double t1 = p[2] * std::numbers::pi / 180, t2 = p[3] * std::numbers::pi / 180;
    const double K = std::cos(t2) * b + std::sin(t2) * d, P = std::sin(t2) * b - std::cos(t2) * d;
    const double W = std::cos(t1) * a - std::sin(t1) * P, along = std::sin(t1) * a + std::cos(t1) * P;
    const double G = std::hypot(W, K) * kDist / p[4], H = along * kDist / p[5];
    const double A = amplitude(std::hypot(G, H));
    return p[0] + p[1] * A * A;
}

// Every value `share` off, the sign alternating across the parameters, the first's given.
Values offBy(const Values& truth, double share, int firstSign) {
    Values v = truth;
    for (size_t k = 0; k < v.size(); ++k) v[k] *= 1 + share * (k % 2 == 0 ? firstSign : -firstSign);
    return v;
}

struct Start {
    const char* name;
    Values values;
};

struct Reference {
    uint64_t seed;
    ReferenceMinimum at;
};

struct Model {
    const char* name;
    int16_t number;
    std::vector<int16_t> codes; // name codes of the function's parameters
    Formula formula;
    Values truth;
    bool centred = false;
};

class ReferenceFits2D : public SyntheticFit {
protected:
    // A fresh program state with the model installed, not centred, at its truth and the start given, and
    // the map of the seed made by the test's own formula.
    void prepare(const Model& model, const Values& start, uint64_t seed) {
        SetUp(); // afresh for every fit
        twoDimensional(32.5f, 32.5f);
        background({model.truth[0], start[0]});
        install(model.number, model.centred, {}); // its parameters follow
        g.nptyp(1) = static_cast<int16_t>(model.truth.size() - 1);
        for (size_t k = 1; k < model.truth.size(); ++k) {
            g.iparcode(1, static_cast<int16_t>(k)) = model.codes[k - 1];
            add({model.truth[k], start[k], model.codes[k - 1]});
        }
        map(kSide, seed, 0, 0, [&](double x, double y) { return model.formula(model.truth, x, y); });
    }

    static void setParameters(const Values& v) {
        for (size_t k = 0; k < v.size(); ++k) g.parr(static_cast<int16_t>(k + 1)) = v[k];
    }

    // The data are those of the reference: the program's khi2 at the minimum is the reference's, and its
    // model at the truth is the test's own formula.
    void expectSameData(const Model& model, const Reference& ref) {
        launch();
        setParameters(ref.at.minimum);
        const double absolute = khi2() * (g.khi2km - g.m);
        EXPECT_NEAR(absolute, ref.at.khi2, 1e-6 * ref.at.khi2) << model.name << ", seed " << ref.seed;
        setParameters(model.truth);
        for (const auto& [x, y] : {std::pair{1, 1}, {30, 35}, {18, 40}, {45, 20}, {64, 64}, {2, 63}}) {
            const double own = model.formula(model.truth, x, y);
            EXPECT_NEAR(valueAt(x, y), own, 1e-6 * own) << model.name << " at cell " << x << ", " << y;
        }
    }

    // Where the last fit ended: its status and message, every parameter's distance from the minimum in
    // errors, its absolute khi2 above the minimum's.
    static std::string whereItEnded(const std::string& why, const ReferenceMinimum& ref) {
        std::ostringstream s;
        s << "status " << g.ifitstat << ", message \"" << why << "\", " << g.lc << " cycles, off by";
        for (size_t k = 0; k < ref.minimum.size(); ++k)
            s << (k == 0 ? " " : ", ")
              << (g.parr(static_cast<int16_t>(k + 1)) - ref.minimum[k]) / ref.error[k];
        s << " errors, khi2 " << std::showpos << khi2() * (g.khi2km - g.m) - ref.khi2;
        return s.str();
    }

    // Every start on every seed's map, run as RUN FIT runs it: the fit ends well, at the minimum.
    void fitAll(const Model& model, const std::vector<Start>& starts, const std::vector<Reference>& refs) {
        for (const Reference& ref : refs) {
            prepare(model, model.truth, ref.seed);
            expectSameData(model, ref);
            for (const Start& start : starts) {
                const std::string name =
                    std::string(model.name) + " from " + start.name + ", seed " + std::to_string(ref.seed);
                prepare(model, start.values, ref.seed);
                launch();
                const std::string why = runAsRunFit();
                const std::string where = whereItEnded(why, ref.at);
                RecordProperty(name, where); // in the XML report, whether it passes or not
                SCOPED_TRACE(name + ": " + where);
                EXPECT_TRUE(endedWell(why)) << name;
                expectAtMinimum(ref.at, name);
                EXPECT_TRUE(forms::shownMessages().empty()) << name;
            }
        }
    }
};

// A sphere off the beam centre, its rings (zeros 13, 23, 33 and 42 cells out) within the map, every
// parameter free, from starts 20 % and 30 % off.
TEST_F(ReferenceFits2D, SphereOffTheBeamCentre) {
    const Model model{"sphere", 5, {10, 1, 2, 5}, sphereAt, {10, 1e4, 30.3, 34.6, 3.0}};
    fitAll(model,
           {{"20% off, first down", offBy(model.truth, 0.2, -1)}, {"30% off", offBy(model.truth, 0.3, 1)}},
           {
               {2101,
                {{10.002397352388058, 9987.0209837460443, 30.300340158845675, 34.596920506968743,
                  3.0006818481398465},
                 {0.06733268236212489, 10.792974429172839, 0.0034979712988270307, 0.0034980202027616943,
                  0.00093487553136340255},
                 4050.5087557687502}},
               {2102,
                {{10.000036284252149, 10006.817155514587, 30.300787105793603, 34.602794535690798,
                  2.9991313400657846},
                 {0.068368247138445873, 10.970057257213828, 0.0035504934570596996, 0.0035505235483068286,
                  0.0009488539926799693},
                 4177.5598900664627}},
           });
}

// An ellipsoid turned by its own angle (30 degrees), its widths 4 and 2.5 cells, every parameter free,
// from starts 20 % off, the first parameter up and down.
TEST_F(ReferenceFits2D, TurnedEllipsoid) {
    const Model model{"turned ellipsoid",
                      33,
                      {10, 1, 2, 5, 5, 4},
                      turnedEllipsoidAt,
                      {10, 1e4, 30.3, 34.6, 4.0, 2.5, 30.0}};
    fitAll(model,
           {{"20% off, first up", offBy(model.truth, 0.2, 1)},
            {"20% off, first down", offBy(model.truth, 0.2, -1)}},
           {
               {2201,
                {{9.9600670453387767, 9994.860010278664, 30.302229649669162, 34.598648991812176,
                  3.9986324700342646, 2.5021907983295044, 30.051569155799644},
                 {0.069293950190362094, 10.397096719492538, 0.0041303945594873487, 0.003300706021897846,
                  0.0018612835233514007, 0.0011462802896761088, 0.041301898453700962},
                 4159.1100571503284}},
               {2202,
                {{10.15727583013101, 9995.3363737424261, 30.29873879749502, 34.600022406020848,
                  4.0013029639881958, 2.4997862578196179, 30.022400386524605},
                 {0.068098910995772297, 10.221344719375855, 0.0040597950953758614, 0.0032457114092351779,
                  0.0018284658075618334, 0.0011281165919256677, 0.040467933947419411},
                 4017.6977598089297}},
           });
}

// gen_ellipsoid (model 20) centred, angles 30 and 80 degrees, widths 4 and 9 cells, started 10 % off: the fit
// ends well at the minimum, with the errors of the khi2's curvature there (those the results panel shows),
// within 5 % of the independent J^T W J's. At angles 30 and 50 the khi2 depends on angle_H, angle_V and
// width_L nearly through one combination of them (the scaled curvature's smallest eigenvalue is 2E-5): a
// fit that says it ended well there gives those errors too, and one that does not says that they act only
// together.
TEST_F(ReferenceFits2D, GenEllipsoidErrorsAreThoseOfTheKhi2sCurvature) {
    const std::vector<int16_t> codes{10, 28, 29, 33, 34};
    const struct Case {
        Model model;
        Reference ref;
        bool endsWell;
    } cases[] = {
        {{"gen_ellipsoid 30/80", 20, codes, genEllipsoidAt, {10, 1e4, 30, 80, 4, 9}, true},
         {2301,
          {{10.039235861624791, 10001.870542612134, 29.982740169805176, 80.031108871290598,
            3.9985247947944673, 8.9973344319823472},
           {0.10409170581402084, 5.8421457487451738, 0.097745790771994134, 1.2717286784388859,
            0.0010476720494031811, 0.10700758539028594},
           4148.9986854613644}},
         true},
        {{"gen_ellipsoid 30/50", 20, codes, genEllipsoidAt, {10, 1e4, 30, 50, 4, 9}, true},
         {2302,
          {{9.9544101651183059, 9999.6349993393706, 29.979264780193628, 49.928468293208965,
            4.0011123228940333, 9.0163466809438848},
           {0.099201881028208774, 6.8675559097791119, 1.2441577457844428, 3.4163049493746311,
            0.001234043029252861, 1.3836112683710098},
           4189.3360880496666}},
         false},
    };
    for (const Case& c : cases) {
        const Model& model = c.model;
        prepare(model, model.truth, c.ref.seed);
        expectSameData(model, c.ref);
        prepare(model, offBy(model.truth, 0.1, 1), c.ref.seed);
        launch();
        const std::string why = runAsRunFit();
        const std::vector<double> errors = reportedErrors();
        std::ostringstream shown;
        for (int j = 1; j <= g.m && static_cast<size_t>(j) <= errors.size(); ++j)
            shown << " " << errors[j - 1] / c.ref.at.error[static_cast<size_t>(g.lpa(j) - 1)];
        const std::string where = whereItEnded(why, c.ref.at) + ", errors over the reference's" + shown.str();
        SCOPED_TRACE(std::string(model.name) + ": " + where);
        if (c.endsWell) {
            EXPECT_TRUE(endedWell(why));
        }
        if (!endedWell(why)) {
            // Short of the minimum, the verdict names the valley the fit stopped in: the two angles and
            // width_L.
            EXPECT_NE(why.find("parameter 3, parameter 4 and parameter 6 act only together"),
                      std::string::npos)
                << why;
            continue;
        }
        expectAtMinimum(c.ref.at, model.name);
        ASSERT_EQ(errors.size(), static_cast<size_t>(g.m));
        for (int j = 1; j <= g.m; ++j) {
            const int16_t p = g.lpa(j);
            EXPECT_NEAR(errors[j - 1] / c.ref.at.error[static_cast<size_t>(p - 1)], 1, 0.05)
                << "parameter " << p;
        }
    }
}

// A two-dimensional khi2 is smooth down to the rounding of doubles: at the minimum of gen_ellipsoid 30/50,
// its second difference along each parameter is the same over a step of 1E-4 of the parameter's error as
// over 1E-2, so that the curvature the errors and steps come from is the khi2's own.
TEST_F(ReferenceFits2D, TwoDimensionalKhi2IsSmoothWellBelowTheErrors) {
    const Model model{"gen_ellipsoid 30/50",   20,  {10, 28, 29, 33, 34}, genEllipsoidAt,
                      {10, 1e4, 30, 50, 4, 9}, true};
    const Values minimum{9.9544101651183059, 9999.6349993393706, 29.979264780193628,
                         49.928468293208965, 4.0011123228940333, 9.0163466809438848};
    const Values error{0.099201881028208774, 6.8675559097791119,   1.2441577457844428,
                       3.4163049493746311,   0.001234043029252861, 1.3836112683710098};
    prepare(model, model.truth, 2302);
    launch();
    for (size_t k = 0; k < minimum.size(); ++k) {
        auto secondDifference = [&](double share) {
            const double h = share * error[k];
            Values v = minimum;
            setParameters(v);
            const double at = khi2();
            v[k] = minimum[k] + h;
            setParameters(v);
            const double up = khi2();
            v[k] = minimum[k] - h;
            setParameters(v);
            const double down = khi2();
            return (up - 2 * at + down) / (h * h);
        };
        EXPECT_NEAR(secondDifference(1e-4) / secondDifference(1e-2), 1, 0.01) << "parameter " << k + 1;
    }
}

} // namespace
