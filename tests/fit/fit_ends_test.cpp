// How fits that cannot end well end: the results panel, the message and final_matrix.txt say the same end
// and why, name every parameter that stands on a bound, and offer "Run" only where "Run" moves the fit.
// The minima are made outside the program by tools/fit_reference/verdicts_1d.py.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/numeric_text.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/model_layouts.h"
#include "platform/numtext.h"
#include "results/error_estimates.h"
#include "results/results_text.h"
#include "state/program_state.h"
#include "support/synthetic_fit.h"

namespace {

// A sphere over a background fitted to the README sample's regrouped curve over the abscissa the ln(Q)
// graph gave it, from the start values 7, 37000 and 4.4 within a third and three times each: within the
// launch's bounds the khi2 falls beyond the intensity's upper bound, 111000; with the bounds that "Run"
// sets (a third and three times the end values) it reaches its minimum. The minimum is that of the valley
// the fit ends in (the khi2 has one near every width where the model's zeros meet the data's).
const ReferenceMinimum kLnQBounded = {
    {8.62328149189, 111000, 5.85891918221}, {2.0455412116, 0, 0.113761970477}, 87712.3655641};
const ReferenceMinimum kLnQ = {{7.91285802336, 140608.211827, 5.82169526394},
                               {2.57921811754, 57286.3554982, 0.0903438189056},
                               87387.7213011};
// The same curve with the cells of a rectangle left out.
const ReferenceMinimum kLnQHoleBounded = {
    {8.65578265666, 111000, 5.83900156848}, {2.072856935, 0, 0.117649692922}, 86227.3944308};
const ReferenceMinimum kLnQHole = {{7.81324480459, 147932.926986, 5.79079527062},
                                   {2.57121017202, 60175.1520825, 0.0886889274162},
                                   85789.0563888};
// A revolution ellipsoid's curve fitted as bg + P0 F(k q)^2: its background, intensity and the ratio k of
// the axial ratio to the radius parameter, the one combination of them the model takes. The first curve
// above fitted with a revolution ellipsoid from 37000, 7 and 1.2, and a curve made of one here.
const ReferenceMinimum kLnQEllipsoidRatio = {{6.97520771785, 102420.630854, 0.149663781739},
                                             {2.85869155259, 42007.6460985, 0.00196237700345},
                                             87035.7021559};
const ReferenceMinimum kEllipsoidRatio = {{1.21585291953, 9960.58870657, 89.8662093235},
                                          {0.123049244826, 26.4515777389, 0.0991085756841},
                                          178.915701747};

// A straight line, bg + slope q; and the same raised by 5 once the background passes 2: below that jump the
// khi2 falls towards it and rises at it, so no step from just below it lowers the khi2, which has no
// minimum there.
double straightLine(double q, double, int16_t) {
    return g.parr(1) + g.parr(2) * q;
}
double lineBelowAJump(double q, double, int16_t) {
    return straightLine(q, 0, 1) + (g.parr(1) > 2 ? 5.0 : 0.0);
}

double sphereAmplitudeOf(double t) {
    return t == 0 ? 1 : 3 * (std::sin(t) - t * std::cos(t)) / (t * t * t);
}

// How a fit ended, as the results panel, the message and final_matrix.txt give it.
struct End {
    int16_t status = 0;
    std::string panel, message, closing;
    std::vector<std::string> report;
    double khi2 = 0; // absolute
};

class FitEnds : public SyntheticFit {
protected:
    void SetUp() override {
        SyntheticFit::SetUp();
        oneDimensional();
        // The parameters' names, as the fit window sets them when it loads.
        const auto names = layouts::parameterNames();
        for (int code = 0; code <= g.sParName.ubound() && code < static_cast<int>(names.size()); ++code)
            g.sParName(code) = std::string(names[static_cast<size_t>(code)]);
    }

    // The curve of a file of tests/fixtures: per line the abscissa the model takes, the intensity and its
    // error; "#" starts a comment line.
    static void fixtureCurve(const std::string& name) {
        clearCurves();
        std::ifstream in(std::string(VRAQ_FIXTURES_DIR) + "/" + name);
        ASSERT_TRUE(in) << name;
        std::string line;
        int32_t i = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream values(line);
            double x = 0, y = 0, sigma = 0;
            ASSERT_TRUE(values >> x >> y >> sigma) << line;
            ++i;
            g.xnt(i) = static_cast<float>(i);
            g.graphX(i) = static_cast<float>(x);
            g.jfnt(i) = 1;
            g.amt(i) = static_cast<float>(y);
            g.rnt(i) = static_cast<float>(sigma);
        }
        ASSERT_GT(i, 50) << name;
    }

    // RUN FIT of `cycles` cycles and how it ended.
    static End runFit(int32_t cycles) {
        g.lc = 0;
        g.ncycl = cycles;
        g.pre = static_cast<float>(0.01); // as the fit window reads its precision
        const std::string why = runAsRunFit();
        End e;
        e.status = g.ifitstat;
        e.panel = rtext::statusText(g.ifitstat, g.fitEndNote);
        e.message = why;
        e.closing = g.lclast >= 1 ? g.sStatCyc(std::min<int32_t>(g.lclast, 100)) : "";
        Build_Matrix_b();
        Calculate_Inverse();
        e.report = errest::reportLines();
        e.khi2 = absoluteKhi2();
        return e;
    }

    // "Run": the fit again from the values and bounds the results panel wrote back into the fit form.
    static void fromTheFormsBoxes() {
        for (int16_t p = 1; p <= g.MP; ++p) {
            const rtext::Feedback f = rtext::feedback(g.parr(p), p == 1);
            g.parr(p) = g.parr0(p) = valText(f.value);
            g.parlim(p, 1) = valText(f.low);
            g.parlim(p, 2) = valText(f.high);
        }
    }
};

bool says(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A fit that ends on a bound, from the cycles or from the final evaluation, names the bound in the panel,
// the message and final_matrix.txt, and does not send the user to "Run"; "Run" then reaches the minimum
// beyond it, and says so. The README sample's curve over its ln(Q) graph's abscissa ends so, also with a
// rectangle hole (where "Run" ended the same way each time, and said "click Run" each time); its cycles
// hand over to the final evaluation after five steps in a row that had to be diminished. A revolution
// ellipsoid with its radius and axial ratio both free, of which the model takes only the ratio, names the
// two and says to fix one, however often "Run" is clicked: on a curve made of one, and on that curve.
TEST_F(FitEnds, EachEndSaysWhyAndRunIsOfferedOnlyWhereItMovesTheFit) {
    const std::string diminished = "Khi2 decreased after the increments were diminished";
    const struct Row {
        const char* name;
        const char* fixture; // the curve of a file, or the ellipsoid's curve made here
        bool ellipsoid;      // a revolution ellipsoid, else a sphere
        const ReferenceMinimum *bounded, *free;
        bool handsOver; // the cycles hand over after five diminished steps in a row
    } rows[] = {
        {"ln(Q) curve", "regrouped_sphere_ln_q.txt", false, &kLnQBounded, &kLnQ, true},
        {"ln(Q) curve with a hole", "regrouped_sphere_ln_q_hole.txt", false, &kLnQHoleBounded, &kLnQHole,
         false},
        {"ln(Q) curve, revolution ellipsoid", "regrouped_sphere_ln_q.txt", true, nullptr, &kLnQEllipsoidRatio,
         false},
        {"revolution ellipsoid", nullptr, true, nullptr, &kEllipsoidRatio, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.fixture != nullptr) {
            background({7, 7});
            if (row.ellipsoid)
                install(5, true, {{37000, 37000, 10}, {7, 7, 44}, {1.2, 1.2, 45}});
            else
                install(4, true, {{37000, 37000, 10}, {4.4, 4.4, 5}});
            fixtureCurve(row.fixture);
        } else {
            background({1, 1.2});
            install(5, true, {{1e4, 8e3, 10}, {1.0 / 60, 1.0 / 50, 44}, {1.5, 1.2, 45}});
            clearCurves();
            appendCurve(
                linearQ(197, 0.004, 0.001),
                [](double q) {
                    const double f = sphereAmplitudeOf(1.5 * q * 60);
                    return 1 + 1e4 * f * f;
                },
                [](double, double y) { return std::sqrt(y); }, 1);
        }
        launch();
        std::vector<End> ends;
        for (int run = 0; run < 3; ++run) {
            if (run > 0) fromTheFormsBoxes();
            ends.push_back(runFit(20));
            const End& e = ends.back();
            const std::string name =
                std::string(row.name) + (run == 0 ? ", RUN FIT" : ", Run " + std::to_string(run));
            SCOPED_TRACE(name + ": " + e.message);

            // One end in the three places: the message above the report's parameter rows, the panel's
            // note in the message and as the report's last history line.
            if (e.status == 2) {
                EXPECT_EQ(e.message, "");
                EXPECT_EQ(e.closing,
                          "final evaluation: at the khi2's minimum, every step within a tenth of its error");
            } else {
                EXPECT_EQ(e.status, 8);
                EXPECT_FALSE(e.panel.empty());
                EXPECT_TRUE(says(e.message, e.panel)) << e.panel;
                EXPECT_EQ(e.closing, "final evaluation: " + e.panel);
                EXPECT_NE(std::find(e.report.begin(), e.report.end(), e.message), e.report.end());
            }
            // Every parameter on a bound named.
            for (int j = 1; j <= g.m; ++j) {
                const int16_t p = g.lpa(j);
                for (int side = 1; side <= 2; ++side) {
                    if (std::abs(g.parr(p) - g.parlim(p, side)) > 1e-9 * std::abs(g.parlim(p, side)))
                        continue;
                    EXPECT_TRUE(says(e.message, "parameter " + std::to_string(p))) << p;
                    EXPECT_TRUE(says(e.panel, (side == 1 ? "lower bound " : "upper bound ") +
                                                  generalSingle(static_cast<float>(g.parlim(p, side)))))
                        << p;
                }
            }
            if (!row.ellipsoid) {
                // Within the launch's bounds the intensity is held on its upper bound, and the others end at
                // their minimum with it there; with the bounds "Run" sets, the fit ends well.
                if (run == 0) {
                    EXPECT_EQ(g.boundHeld(2), 2);
                    EXPECT_EQ(e.panel, "parameter 2 (Intensity) stopped at its upper bound 111000");
                    expectAtMinimum(*row.bounded, name);
                } else {
                    EXPECT_EQ(e.status, 2);
                    expectAtMinimum(*row.free, name);
                }
            } else {
                EXPECT_EQ(e.panel, "parameter 3 (radius) and parameter 4 (axial_ratio) act only together");
                EXPECT_TRUE(says(e.message, "fix one of them"));
                EXPECT_EQ(g.errorsUnavailable, 1);
                // Their ratio, the background and the intensity at the minimum of the model that takes the
                // ratio.
                const double ratio = g.parr(4) / g.parr(3);
                EXPECT_LE(std::abs(ratio - row.free->minimum[2]), 0.2 * row.free->error[2]) << ratio;
                for (int16_t p = 1; p <= 2; ++p)
                    EXPECT_LE(std::abs(g.parr(p) - row.free->minimum[p - 1]), 0.2 * row.free->error[p - 1])
                        << p;
            }
            if (run == 0 && row.handsOver) {
                // The cycle limit was not reached: the last five cycles' steps were diminished, the sixth
                // before them was not.
                EXPECT_LT(g.lc, 20);
                ASSERT_GT(g.lc, 5);
                for (int32_t c = g.lc - 4; c <= g.lc; ++c)
                    EXPECT_EQ(g.sStatCyc(c), diminished) << "cycle " << c;
                EXPECT_NE(g.sStatCyc(g.lc - 5), diminished);
                EXPECT_TRUE(g.sStatCyc(g.lc + 1).starts_with("final evaluation: ")) << g.sStatCyc(g.lc + 1);
            }
        }
        // "Run" offered only where it lowered the khi2.
        for (size_t k = 0; k + 1 < ends.size(); ++k) {
            if (says(ends[k].message, "Run")) {
                EXPECT_LT(ends[k + 1].khi2, ends[k].khi2 - 0.01) << ends[k].message;
            }
            EXPECT_FALSE(says(ends[k].panel, "Run")) << ends[k].panel;
        }
    }
}

// Ends that "Run" would not move do not offer it, and they name every parameter on a bound: no step lowers
// the khi2 below a jump of the model, with no parameter on a bound and with the slope held on its bound
// (which widening moves); a run of 0 cycles with the background standing on a bound the khi2 pulls it back
// from.
TEST_F(FitEnds, EndsThatRunWouldNotMoveNameTheirBoundsAndOfferNoRun) {
    const struct Row {
        const char* name;
        double (*model)(double, double, int16_t);
        Par background, slope;
        int32_t cycles;
        std::string panel, helps;
    } rows[] = {
        {"no step lowers the khi2",
         lineBelowAJump,
         {2.5, 1.9},
         {10, 10},
         20,
         "no step lowers the khi2, which has no minimum here within the bounds",
         "start from other values, or change the bounds or the model"},
        {"no step lowers the khi2, the slope held",
         lineBelowAJump,
         {2.5, 1.9},
         {10, 8, 0, true, 2, 9},
         20,
         "no step lowers the khi2; parameter 2 stopped at its upper bound 9",
         "widen the bound, or start from other values"},
        {"0 cycles on a bound",
         straightLine,
         {2.5, 2.3, 0, true, 2.3, 7},
         {10, 10},
         0,
         "not at the khi2's minimum (0 cycles); parameter 1 (background) stands on its lower bound 2.3",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g.khi2Model = {row.model, true};
        background(row.background);
        add(row.slope);
        clearCurves();
        appendCurve(
            linearQ(50, -0.245, 0.01), [](double q) { return 2.5 + 10 * q; },
            [](double, double) { return 0.1; }, 7);
        launch();
        const End e = runFit(row.cycles);
        SCOPED_TRACE(e.message);
        EXPECT_EQ(e.status, 8);
        EXPECT_EQ(e.panel, row.panel);
        EXPECT_EQ(e.closing, "final evaluation: " + e.panel);
        EXPECT_TRUE(e.message.starts_with("errors unavailable: "));
        EXPECT_TRUE(e.message.ends_with(row.helps));
        EXPECT_FALSE(says(e.message, "Run"));
        EXPECT_NE(std::find(e.report.begin(), e.report.end(), e.message), e.report.end());
    }
}

} // namespace
