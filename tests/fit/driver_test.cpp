#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/numeric_text.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/gradient.h"
#include "fit/khi2.h"
#include "platform/clock.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "results/error_estimates.h"
#include "results/results_text.h"
#include "state/program_state.h"
#include "support/fit_errors.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

using Params = std::array<double, 4>; // background, intensity, centre, width

double gaussPeak(double x, double, int16_t) {
    const double u = (x - g.parr(3)) / g.parr(4);
    return g.parr(1) + g.parr(2) * std::exp(-u * u);
}

// The peak in single precision, as the data are stored: exact data give a khi2 of exactly 0.
double storedPeak(double x, double, int16_t) {
    return static_cast<float>(gaussPeak(x, 0, 1));
}

// The peak with a fifth parameter on which nothing depends.
double peakIgnoringFifth(double x, double, int16_t) {
    return gaussPeak(x, 0, 1) + 0 * g.parr(5);
}

// The peak raised by the whole part of a fifth parameter: the khi2 moves with it only across a whole number.
double peakRaisedByWholeFifth(double x, double, int16_t) {
    return gaussPeak(x, 0, 1) + std::floor(g.parr(5));
}

class DriverTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.ifitclass = 1;
        g.idimfunc = 1;
        g.graphX.redim(0, 11520);
        g.khi2Model = {gaussPeak, true};
        // A fit of the data in force, as RUN FIT sets it up: its report is that of the fit.
        g.icod = 5;
        g.modelData = g.dataRead;
    }

    // n points from x0 by dx of the peak `truth`, with normal noise of sd sqrt(|y|) x noise (fixed seed) and
    // stated errors sqrt(|y|) x stated.
    void curve(int n, double x0, double dx, const Params& truth, double noise, double stated) {
        setParameters(truth, truth);
        uint64_t seed = 2024;
        auto uniform = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return (static_cast<double>(seed >> 11) + 0.5) / 9007199254740992.0;
        };
        for (int i = 1; i <= n; ++i) {
            const float x = static_cast<float>(x0 + dx * (i - 1));
            const double y = storedPeak(x, 0, 1);
            const double normal =
                std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
            g.xnt(i) = static_cast<float>(i);
            g.graphX(i) = x;
            g.amt(i) = static_cast<float>(y + noise * std::sqrt(std::abs(y)) * normal);
            g.rnt(i) = static_cast<float>(stated * std::sqrt(std::abs(y)));
            g.jfnt(i) = 1;
        }
    }

    // Four free parameters, bounds v/3 and 3v (or as given), the centre and a negative start of free sign.
    void setParameters(const Params& start, const Params& low, const Params& high) {
        g.MP = g.m = 4;
        for (int j = 1; j <= 4; ++j) {
            g.lpa(j) = static_cast<int16_t>(j);
            g.ipa(j) = 1;
            g.parr(j) = g.parr0(j) = start[j - 1];
            g.parlim(j, 1) = low[j - 1];
            g.parlim(j, 2) = high[j - 1];
            g.ipospar(j) = j == 3 || start[j - 1] < 0 ? 0 : 1;
        }
    }
    void setParameters(const Params& start, const Params& bounds) {
        Params low, high;
        for (int j = 0; j < 4; ++j) {
            low[j] = std::min(bounds[j] / 3, bounds[j] * 3);
            high[j] = std::max(bounds[j] / 3, bounds[j] * 3);
        }
        setParameters(start, low, high);
    }
    // The four parameters fixed and a fifth, of the model `model`, the one free, at `value` within bounds.
    static void onlyTheFifthFree(double (*model)(double, double, int16_t), double value, double low,
                                 double high) {
        g.khi2Model = {model, true};
        g.MP = 5;
        g.m = 1;
        g.lpa(1) = 5;
        for (int j = 1; j <= 4; ++j) g.ipa(j) = 0;
        g.ipa(5) = 1;
        g.parr(5) = g.parr0(5) = value;
        g.parlim(5, 1) = low;
        g.parlim(5, 2) = high;
    }

    int16_t fit(int32_t ncycl) {
        g.lc = 0;
        g.ncycl = ncycl;
        g.pre = 0.01;
        return p2fixy();
    }

    // Errors from the final curvature: covariance = AMfull^-1 / (n - m).
    std::vector<double> errors() {
        g.icurv = 1;
        g.diagadd = 0;
        EXPECT_EQ(pfexy(), 0);
        EXPECT_EQ(g.icurvCheck, 1);
        return parameterErrors();
    }
};

// A peak with noise comes back within 3 errors, also when its centre starts at 0 (an absolute derivative
// step, where a relative one cannot move it), and when its background starts below 0 with the bounds a
// negative value typed gets, a third of it in the low box above three times it in the high one.
TEST_F(DriverTest, FitsAPeakWithinItsErrors) {
    struct Case {
        const char* name;
        double x0;
        Params truth, start, low, high;
    } cases[] = {
        {"peak at 20", 0.2, {5, 100, 20, 3}, {4, 80, 19, 3.5}, {1, 20, 10, 1}, {20, 400, 40, 10}},
        {"centre from 0", -19.8, {5, 100, 0.3, 3}, {4, 80, 0, 3.5}, {1, 20, -5, 1}, {20, 400, 5, 10}},
        {"negative background",
         0.2,
         {-5, 100, 20, 3},
         {-4, 80, 19, 3.5},
         {-4.0 / 3, 20, 10, 1},
         {-12, 400, 40, 10}},
    };
    for (const Case& c : cases) {
        curve(200, c.x0, 0.2, c.truth, 1, 1);
        setParameters(c.start, c.low, c.high);
        ASSERT_EQ(fit(30), 0) << c.name;
        EXPECT_TRUE(g.ifitstat == 2 || g.ifitstat == 5) << c.name << " " << g.ifitstat;
        EXPECT_EQ(g.sFitOn, "no");
        const std::vector<double> e = errors();
        EXPECT_GT(g.FO, 0.7);
        EXPECT_LT(g.FO, 1.4);
        for (int j = 1; j <= 4; ++j) {
            EXPECT_GT(e[j - 1], 0);
            EXPECT_LT(std::abs(g.parr(j) - c.truth[j - 1]), 3 * e[j - 1]) << c.name << " parameter " << j;
        }
        EXPECT_GT(g.lclast, 1);
        EXPECT_GT(g.khi2cyc(1), g.khi2cyc(g.lclast));
        EXPECT_TRUE(forms::shownMessages().empty());
    }
}

// The cycles keep a parameter between its two bounds whichever order they come in: a negative background
// whose minimum lies beyond three times its start stops there, at the bound, however the bounds are typed.
TEST_F(DriverTest, TheCyclesKeepANegativeStartBetweenItsBounds) {
    const Params truth = {-5, 100, 20, 3}, start = {-1, 80, 19, 3.5};
    const struct Row {
        const char* name;
        double low, high; // the background's bounds, in their boxes
    } rows[] = {
        {"a third in the low box, three times in the high one", -1.0 / 3, -3},
        {"the same in the other order", -3, -1.0 / 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        curve(200, 0.2, 0.2, truth, 1, 1);
        setParameters(start, {row.low, 20, 10, 1}, {row.high, 400, 40, 10});
        ASSERT_EQ(fit(30), 0);
        EXPECT_GT(g.lc, 1);
        EXPECT_LT(g.khi2cyc(g.lclast), g.khi2cyc(1));
        EXPECT_EQ(g.parr(1), -3);
        EXPECT_NE(g.parr(2), start[1]);
    }
}

// Exact data at the start: khi2 is 0, the fit converges at once, and the final curvature is usable.
TEST_F(DriverTest, PerfectFitEndsConverged) {
    const Params truth = {5, 100, 20, 3};
    curve(200, 0.2, 0.2, truth, 0, 1);
    g.khi2Model = {storedPeak, true};
    ASSERT_EQ(fit(20), 0);
    EXPECT_EQ(g.FO, 0);
    EXPECT_EQ(g.lc, 1);
    EXPECT_EQ(g.lclast, 1);
    EXPECT_EQ(g.ifitstat, 2);
    EXPECT_EQ(g.sStatCyc(1), "Fit successful: all increments are small");
    EXPECT_EQ(g.khi2cyc(1), 0);
    EXPECT_EQ(g.sFitOn, "no");
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(g.parr(j), truth[j - 1]);
    g.icurv = 1;
    EXPECT_EQ(pfexy(), 0);
    EXPECT_EQ(g.icurvCheck, 1);
    EXPECT_TRUE(forms::shownMessages().empty());
}

// A khi2 above 2 restarts with pre / 5, then pre x 25, then once more with 0.01 and plain steps.
TEST_F(DriverTest, HighKhi2RestartsWithOtherPrecisions) {
    curve(200, 0.2, 0.2, {5, 100, 20, 3}, 2, 1);
    setParameters({4, 80, 19, 3.5}, {5, 100, 20, 3});
    ASSERT_EQ(fit(100), 0);
    EXPECT_GT(g.FO, 2);
    std::vector<double> precisions;
    for (int c = 1; c <= g.lclast; ++c)
        if (precisions.empty() || g.precyc(c) != precisions.back()) precisions.push_back(g.precyc(c));
    EXPECT_EQ(precisions, (std::vector<double>{0.01, 0.01 / 5, 0.01 / 5 * 25, static_cast<float>(0.01)}));
    EXPECT_EQ(g.pre, static_cast<float>(0.01));
    EXPECT_EQ(g.sFitOn, "no");
}

TEST_F(DriverTest, NoCyclesTooFewPointsAndSingularCurvature) {
    // 0 cycles: one khi2, no cycle.
    curve(200, 0.2, 0.2, {5, 100, 20, 3}, 1, 1);
    setParameters({4, 80, 19, 3.5}, {5, 100, 20, 3});
    EXPECT_EQ(fit(0), 0);
    EXPECT_EQ(g.lc, 0);
    EXPECT_EQ(g.aphi, g.FO);
    EXPECT_EQ(read("datv/DebugKhi2.txt"),
              "m=4  km=200  icomax=0  khi2=" + plainText(roundedTo(g.FO, 5)) + "\r\n");

    // The one free parameter has no influence: the increments have no solution.
    onlyTheFifthFree(peakIgnoringFifth, 1, 0, 2);
    EXPECT_EQ(fit(10), 102);
    EXPECT_EQ(g.lc, 1);
    const Params start = {4, 80, 19, 3.5};
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(g.parr(j), start[j - 1]);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "Crisis situation -> The curvature matrix cannot be inverted:\n\rImprove your model");

    // Four points for four free parameters: no khi2, and the message says why.
    forms::clearMessages();
    g.khi2Model = {gaussPeak, true};
    setParameters({4, 80, 19, 3.5}, {5, 100, 20, 3});
    for (int i = 5; i <= 200; ++i) g.xnt(i) = 0;
    EXPECT_EQ(fit(10), 1);
    EXPECT_EQ(g.lc, 0);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_NE(forms::shownMessages()[0].find("4 data points are used for 4 free parameters"),
              std::string::npos);
}

// The end of a fit gives one verdict, the same in the message, the status the panel shows and the report.
// At the khi2's minimum the errors are available, the fit's own step factor stays in ecar, and a status 3
// (a cycle limit) reads as ended well; the history's last line says how the fit ended. A parameter whose
// minimum lies past its bound is held on it and named, its error marked, the others' computed without it.
// A run of 0 cycles three errors off the minimum takes no step: the message and the status say the
// parameters are not at the minimum, the last cycle's "converged" reads as not finished, and the report gives
// the message above rows whose error columns are marked.
TEST_F(DriverTest, FinalEvaluationGivesOneVerdict) {
    curve(200, 0.2, 0.2, {5, 100, 20, 3}, 1, 1);
    setParameters({4, 80, 19, 3.5}, {5, 100, 20, 3});
    ASSERT_EQ(fit(100), 0);
    const double fitStep = g.ecar;
    ASSERT_EQ(finalEvaluation(), "");
    EXPECT_EQ(g.errorsUnavailable, 0);
    EXPECT_EQ(g.errorsWhy, "");
    EXPECT_EQ(g.ifitstat, 2);
    EXPECT_EQ(g.ecar, fitStep);
    EXPECT_EQ(g.sStatCyc(g.lclast),
              "final evaluation: at the khi2's minimum, every step within a tenth of its error");
    EXPECT_EQ(g.khi2cyc(g.lclast), g.FO);
    std::vector<double> step, error;
    ASSERT_TRUE(newtonStepsAndErrors(step, error));
    for (int j = 1; j <= 4; ++j) EXPECT_LT(std::abs(step[j]), 0.1 * error[j]) << j;
    // At the minimum after a cycle limit (status 3): the status says the fit ended well, as the errors do.
    g.ifitstat = 3;
    EXPECT_EQ(finalEvaluation(), "");
    EXPECT_EQ(rtext::statusText(g.ifitstat, g.fitEndNote), "the fit ends well\n\rall steps are small");
    const std::vector<double> minimum = {g.parr(1), g.parr(2), g.parr(3), g.parr(4)};

    // The centre's minimum three errors below its lower bound: held there, named, its error marked.
    const double bound = minimum[2] + 3 * error[3];
    g.parlim(3, 1) = bound;
    g.parr(3) = bound + error[3];
    const std::string why = finalEvaluation();
    const std::string named =
        "parameter 3 stopped at its lower bound " + generalSingle(static_cast<float>(bound));
    EXPECT_EQ(why, named +
                       ": the khi2 falls beyond it. The errors of the other parameters are computed with it "
                       "held there.");
    EXPECT_EQ(g.parr(3), bound);
    EXPECT_EQ(g.ifitstat, 8);
    EXPECT_EQ(rtext::statusText(g.ifitstat, g.fitEndNote), named);
    EXPECT_EQ(g.boundHeld(3), 1);
    EXPECT_EQ(g.errorsUnavailable, 0);
    Build_Matrix_b();
    Calculate_Inverse();
    std::vector<std::string> report = errest::reportLines();
    auto at = std::find(report.begin(), report.end(), why);
    ASSERT_NE(at, report.end());
    ASSERT_LT(at + 5, report.end());
    EXPECT_TRUE(at[4].ends_with("  held at its lower bound")) << at[4];
    EXPECT_EQ(g.parErrorSet(3), 0);
    for (const int j : {1, 2, 4}) EXPECT_EQ(g.parErrorSet(j), 1) << j;
    EXPECT_EQ(g.sStatCyc(g.lclast), "final evaluation: " + named);
    // The same bounds in the other order, as a negative value typed gets them: the same end, the bound
    // quoted as it stands.
    std::swap(g.parlim(3, 1), g.parlim(3, 2));
    g.parr(3) = bound + error[3];
    EXPECT_EQ(finalEvaluation(), why);
    EXPECT_EQ(g.parr(3), bound);
    std::swap(g.parlim(3, 1), g.parlim(3, 2));
    // The centre the only parameter fitted, held there: no other parameter has an error to compute.
    g.m = 1;
    g.lpa(1) = 3;
    g.parr(3) = bound + error[3];
    EXPECT_EQ(finalEvaluation(), named + ": the khi2 falls beyond it. No other parameter is fitted, so there "
                                         "are no errors to compute: widen the bound to fit it.");
    EXPECT_EQ(g.parr(3), bound);
    g.m = 4;
    for (int16_t j = 1; j <= 4; ++j) g.lpa(j) = j;

    // Two parameters held: both named, and the verdict speaks of them both.
    const double upper = minimum[3] - 3 * error[4], upperBefore = g.parlim(4, 2);
    g.parlim(4, 2) = upper;
    g.parr(4) = upper - error[4];
    const std::string both =
        named + " and parameter 4 stopped at its upper bound " + generalSingle(static_cast<float>(upper));
    EXPECT_EQ(finalEvaluation(), both +
                                     ": the khi2 falls beyond them. The errors of the other parameters are "
                                     "computed with them held there.");
    g.parlim(4, 2) = upperBefore;

    // A run of 0 cycles, three errors off: no step is taken.
    g.parlim(3, 1) = minimum[2] / 3;
    for (int j = 1; j <= 4; ++j) g.parr(j) = minimum[j - 1];
    g.parr(3) += 3 * error[3];
    g.ncycl = 0;
    g.ifitstat = 0;
    g.lclast = 1;
    g.sStatCyc(1) = g.sFitStatus(2);
    const double off = g.parr(3);
    const std::string notAtMinimum = finalEvaluation();
    EXPECT_EQ(
        notAtMinimum,
        "errors unavailable: the parameters are not at the khi2's minimum (a run of 0 cycles fits nothing)");
    EXPECT_EQ(g.parr(3), off);
    EXPECT_EQ(g.errorsUnavailable, 1);
    EXPECT_EQ(rtext::statusText(g.ifitstat, g.fitEndNote), "not at the khi2's minimum (0 cycles)");
    EXPECT_EQ(g.sStatCyc(1), "Khi2 decreased, but some increments are still big");
    EXPECT_EQ(g.sStatCyc(2), "final evaluation: not at the khi2's minimum (0 cycles)");
    report = errest::reportLines();
    at = std::find(report.begin(), report.end(), notAtMinimum);
    ASSERT_NE(at, report.end());
    ASSERT_LT(at + 5, report.end());
    EXPECT_EQ(at[1], "parameters  1st_der   error    error+    error-    errorc");
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(at[1 + j].substr(0, 2), plainText(j) + " ");
        EXPECT_TRUE(at[1 + j].ends_with("  -  -  -  -")) << at[1 + j];
    }
    EXPECT_NE(std::find(report.begin(), report.end(),
                        "cycle 2 khi2=" + FD2(static_cast<float>(g.khi2cyc(2)), 6, 3) +
                            " pre=" + FD2(static_cast<float>(g.precyc(2)), 8, 5) +
                            " ecar=" + FD2(static_cast<float>(g.ecarcyc(2)), 8, 5) +
                            " curv=" + FD2(static_cast<float>(g.curvcyc(2)), 8, 3) +
                            "  final evaluation: not at the khi2's minimum (0 cycles)"),
              report.end());
    EXPECT_TRUE(forms::shownMessages().empty()); // the message is the caller's to show
}

// A curvature of 0 along a parameter says that the khi2 does not depend on it only where moving it leaves
// the khi2 as it was; where a larger move changes the khi2, the verdict says that its derivatives do not.
TEST_F(DriverTest, TheKhi2DoesNotDependOnAParameterOnlyWhereMovingItChangesNothing) {
    curve(200, 0.2, 0.2, {5, 100, 20, 3}, 1, 1);
    setParameters({5, 100, 20, 3}, {5, 100, 20, 3});
    const struct {
        double (*model)(double, double, int16_t);
        std::string note, message;
    } rows[] = {{peakIgnoringFifth, "the khi2 does not depend on parameter 5",
                 "the khi2 does not depend on parameter 5: fix it"},
                {peakRaisedByWholeFifth, "the derivatives along parameter 5 do not move the khi2",
                 "the khi2 depends on parameter 5, but not over the small steps of its derivatives"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.note);
        onlyTheFifthFree(r.model, 1.95, 0.5, 5);
        g.ncycl = 0;
        g.ifitstat = 0;
        g.lclast = 0;
        const std::string why = finalEvaluation();
        EXPECT_EQ(g.fitEndNote, r.note);
        EXPECT_TRUE(why.starts_with("errors unavailable: " + r.message)) << why;
        EXPECT_EQ(g.parr(5), 1.95);
    }
}

// "The fit ends well" only where every step left is within a tenth of its error: a run of 0 cycles a
// twentieth of an error from the minimum ends well, one three tenths of an error from it does not, along
// each parameter. The data's errors are stated ten times their noise (a reduced khi2 near 0.01), so that
// the khi2 such a step would gain stays below what the rule on the gain alone tells.
TEST_F(DriverTest, EndsWellOnlyWithinATenthOfAnError) {
    curve(200, 0.2, 0.2, {5, 100, 20, 3}, 0.1, 1);
    setParameters({4, 80, 19, 3.5}, {5, 100, 20, 3});
    ASSERT_EQ(fit(100), 0);
    ASSERT_EQ(finalEvaluation(), "");
    ASSERT_LT(g.FO, 0.02);
    std::vector<double> step, error;
    ASSERT_TRUE(newtonStepsAndErrors(step, error));
    const std::vector<double> minimum = {g.parr(1), g.parr(2), g.parr(3), g.parr(4)};
    const struct {
        double off;
        bool well;
    } rows[] = {{0.05, true}, {-0.05, true}, {0.3, false}, {-0.3, false}};
    for (int16_t p = 1; p <= 4; ++p) {
        for (const auto& r : rows) {
            for (int j = 1; j <= 4; ++j) g.parr(j) = minimum[j - 1];
            g.parr(p) += r.off * error[p];
            g.ncycl = 0;
            g.ifitstat = 0;
            g.lclast = 0;
            const std::string why = finalEvaluation();
            EXPECT_EQ(why.empty(), r.well) << "parameter " << p << " " << r.off << " errors off: " << why;
            EXPECT_EQ(g.ifitstat == 2, r.well) << "parameter " << p << " " << r.off << " errors off";
        }
    }
}

TEST(DriverLinks, ChainsResolveInOnePass) {
    g = ProgramState{};
    g.MP = 4;
    for (int i = 1; i <= 4; ++i) g.parr(i) = 10 * i;
    g.ipa(2) = 2; // 2 follows 1: 2 p1 + 1
    g.linkpar(2) = 1;
    g.alink(2, 1) = 2;
    g.alink(2, 2) = 1;
    g.ipa(4) = 2; // 4 follows 2: 0.5 p2
    g.linkpar(4) = 2;
    g.alink(4, 1) = 0.5;
    g.parr(1) = 3;
    applyLinks();
    EXPECT_EQ(g.parr(2), 7);
    EXPECT_EQ(g.parr(3), 30);
    EXPECT_EQ(g.parr(4), 3.5);
}

TEST(DriverProgress, CaptionOfTheFitLabel) {
    g = ProgramState{};
    setClock([] { return DateTime{2018, 3, 15, 9, 7, 5}; });
    g.tfit(1) = 9 * 3600 + 7 * 60 + 5 - 12;
    g.lc = 3;
    fitProgress();
    EXPECT_EQ(g.tfit(2), 12);
    EXPECT_EQ(fitTimerCaption(), "current cycle: 3\n\rElapsed time: 12");
    setClock({});
}

double straightLine(double x, double, int16_t) {
    return g.parr(1) + g.parr(2) * x;
}

// With the workspace window loaded, every cycle writes the progress label: 7000 twips wide, the cycle and
// the time since the start, shown.
class DriverOnWorkspace : public WindowsTest {};

TEST_F(DriverOnWorkspace, EachCycleWritesTheProgressLabel) {
    forms::form<Form1>();
    forms::Label& label = forms::form<Form3>().LFitTimer;
    ASSERT_FALSE(label.Visible());
    g.ifitclass = 1;
    g.idimfunc = 1;
    g.graphX.redim(0, 11520);
    g.khi2Model = {straightLine, true};
    for (int i = 1; i <= 40; ++i) {
        const float x = static_cast<float>(i) / 4;
        g.xnt(i) = static_cast<float>(i);
        g.graphX(i) = x;
        g.amt(i) = 3 + 2 * x + 0.5f * static_cast<float>(i % 3 - 1);
        g.rnt(i) = 0.5f;
        g.jfnt(i) = 1;
    }
    g.MP = g.m = 2;
    for (int16_t j = 1; j <= 2; ++j) {
        g.lpa(j) = j;
        g.ipa(j) = 1;
        g.parr(j) = 1.5;
        g.parlim(j, 1) = 0.1;
        g.parlim(j, 2) = 10;
    }
    g.tfit(1) = 9 * 3600 + 7 * 60 + 5 - 12; // the test clock stands 12 s after the start
    g.lc = 0;
    g.ncycl = 2;
    g.pre = 0.01;
    ASSERT_EQ(p2fixy(), 0);
    EXPECT_EQ(g.lc, 3); // the third cycle starts, shows itself and finds the limit passed
    EXPECT_EQ(label.Caption(), "current cycle: 3\n\rElapsed time: 12");
    EXPECT_TRUE(label.Visible());
    EXPECT_EQ(label.widthTwips(), 7000);
}

} // namespace
