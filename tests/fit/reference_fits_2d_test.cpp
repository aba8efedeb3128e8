// Fits of synthetic maps held to independent minima: the maps are made here from the models' own formulas,
// not through the program's model code, and their least-squares minima, standard errors and absolute khi2
// were worked out by tools/fit_reference/fits_2d.py (scipy), which makes the same maps from the same noise.
// A fit the program reports as ended well must lie at that minimum.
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
};

class ReferenceFits2D : public SyntheticFit {
protected:
    // A fresh program state with the model installed, not centred, at its truth and the start given, and
    // the map of the seed made by the test's own formula.
    void prepare(const Model& model, const Values& start, uint64_t seed) {
        SetUp(); // afresh for every fit
        twoDimensional(32.5f, 32.5f);
        background({model.truth[0], start[0]});
        install(model.number, false, {}); // its parameters follow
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
    fitAll(model, {{"20% off", offBy(model.truth, 0.2, 1)}, {"30% off", offBy(model.truth, 0.3, 1)}},
           {
               {2101,
                {{10.00239735248544, 9987.0209838473838, 30.300340158850219, 34.59692050691617,
                  3.0006818481240378},
                 {0.067332682664132712, 10.792974477693452, 0.0034979713145387491, 0.0034980202184735688,
                  0.00093487553556202479},
                 4050.5087921188542}},
               {2102,
                {{10.000036284252149, 10006.817155514587, 30.300787105793603, 34.602794535690798,
                  2.9991313400657846},
                 {0.068368246866700427, 10.970057213610792, 0.0035504934429474405, 0.0035505235341944498,
                  0.00094885398890852911},
                 4177.5598568571022}},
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
                 {0.069293950547634736, 10.397096773098923, 0.0041303945807832478, 0.0033007060389159543,
                  0.0018612835329479915, 0.0011462802955862147, 0.041301898666649399},
                 4159.110100038235}},
               {2202,
                {{10.15727583013101, 9995.3363737424261, 30.29873879749502, 34.600022406020848,
                  4.0013029639881958, 2.4997862578196179, 30.022400386524605},
                 {0.068098910779148258, 10.221344686861546, 0.0040597950824615685, 0.0032457113989105024,
                  0.0018284658017454457, 0.0011281165883371056, 0.040467933818690079},
                 4017.69773424817}},
           });
}

} // namespace
