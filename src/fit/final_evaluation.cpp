#include "fit/final_evaluation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/logs.h"
#include "fit/driver.h"
#include "fit/gradient.h"
#include "fit/increments.h"
#include "fit/khi2.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// Relative derivative step of the final curvature. Its one-sided differences err in proportion to it: the
// fit's own last step (1 % and more) puts an error's figure off by a few percent, this one by a few tenths
// of a percent at most; a much smaller one would meet the rounding of the model values (single precision).
constexpr double kErrorStep = 1e-3;

constexpr int kConverged = 2, kNotFinished = 3;

} // namespace

bool newtonStepsAndErrors(std::vector<double>& step, std::vector<double>& error) {
    const int m = g.m;
    step.assign(static_cast<size_t>(m) + 1, 0);
    error.assign(static_cast<size_t>(m) + 1, 0);
    if (m <= 0) return true;
    Array2<double> a(1, m, 1, m);
    Array1<double> b(1, m), x(1, m);
    auto unpack = [&] {
        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= i; ++j) a(i, j) = a(j, i) = g.AM(i * (i - 1) / 2 + j);
    };
    unpack();
    for (int i = 1; i <= m; ++i) b(i) = g.B(i);
    if (!solveByColumnPivots(m, a, b, x)) return false;
    for (int i = 1; i <= m; ++i) step[static_cast<size_t>(i)] = x(i);
    // Covariance: the inverse of half the curvature (AMfull), times the reduced khi2 over the degrees of
    // freedom; column j of the inverse of AM is half that of AMfull's.
    const double dof = std::max(1, g.khi2km - m);
    for (int j = 1; j <= m; ++j) {
        unpack();
        for (int i = 1; i <= m; ++i) b(i) = i == j ? 1 : 0;
        if (!solveByColumnPivots(m, a, b, x)) return false;
        const double c = 2 * x(j);
        error[static_cast<size_t>(j)] = std::sqrt(std::abs(c * g.valKhi2 / dof));
    }
    return true;
}

namespace {

// Whether every free parameter's Newton step lies within its error; false when they cannot be computed.
bool withinErrors(bool log) {
    std::vector<double> step, error;
    if (g.icurvCheck != 1 || !newtonStepsAndErrors(step, error)) return false;
    bool within = true;
    for (int j = 1; j <= g.m; ++j) {
        if (std::abs(step[static_cast<size_t>(j)]) <= error[static_cast<size_t>(j)]) continue;
        if (log)
            writeLog("final evaluation: parameter " + plainText(g.lpa(j)) + " is " +
                     plainText(step[static_cast<size_t>(j)]) + " from the minimum, its error " +
                     plainText(error[static_cast<size_t>(j)]));
        within = false;
    }
    return within;
}

// The khi2 and its derivatives with the small step; ecar keeps the fit's step factor.
int16_t evaluateFinely() {
    const double lastStep = g.ecar;
    g.icurv = 1;
    g.diagadd = 0;
    g.ecar = 1 + kErrorStep;
    const int16_t status = pfexy();
    g.ecar = lastStep;
    return status;
}

// The fit's cycles take their derivatives with a step of 1 % or more: near the minimum of a well
// determined parameter their Newton step aims a little beside it, and the stop rule ends there. From the
// fine derivatives the Newton step reaches it: taken while the curvature is positive definite, the step
// within the bounds and the khi2 falling, a few times at most.
constexpr int kFineSteps = 4;

int16_t stepToTheMinimum() {
    for (int k = 0; k < kFineSteps && !withinErrors(false); ++k) {
        std::vector<double> step, error;
        newtonStepsAndErrors(step, error);
        std::vector<double> kept(static_cast<size_t>(g.m) + 1);
        bool inside = true;
        for (int j = 1; j <= g.m && inside; ++j) {
            const int16_t p = g.lpa(j);
            const double v = g.parr(p) + step[static_cast<size_t>(j)];
            inside = v >= g.parlim(p, 1) && v <= g.parlim(p, 2) && (g.ipospar(p) == 0 || v > 0);
        }
        if (!inside) return 0;
        const double before = g.FO;
        for (int j = 1; j <= g.m; ++j) {
            const int16_t p = g.lpa(j);
            kept[static_cast<size_t>(j)] = g.parr(p);
            g.parr(p) += step[static_cast<size_t>(j)];
        }
        applyLinks();
        if (const int16_t status = evaluateFinely(); status == 0 && g.FO < before) {
            writeLog("final evaluation: Newton step to the minimum, khi2 " + plainText(before) + " -> " +
                     plainText(g.FO));
            continue;
        }
        for (int j = 1; j <= g.m; ++j) g.parr(g.lpa(j)) = kept[static_cast<size_t>(j)];
        applyLinks();
        return evaluateFinely();
    }
    return 0;
}

} // namespace

std::string finalEvaluation() {
    int16_t status = evaluateFinely();
    if (status == 0) status = stepToTheMinimum();
    g.errorsUnavailable = 1;
    if (status != 0) {
        writeLog("final evaluation: status " + plainText(status));
        return g.errorsWhy = "errors unavailable: the last khi2 evaluation failed";
    }
    if (withinErrors(true)) {
        // At the minimum within the errors, whatever the cycle limit or a given-up last step left: the
        // status says the fit ended well, as the errors shown do.
        g.errorsUnavailable = 0;
        if (g.m > 0) g.ifitstat = kConverged;
        return g.errorsWhy = "";
    }
    writeLog("final evaluation: not at a minimum, icurvCheck=" + plainText(g.icurvCheck));
    // The last cycle's "converged", and a status left at 0 by a pass that restarted just before the cycle
    // limit, read as not finished.
    const bool lastSaidConverged =
        g.lclast >= 1 && g.lclast <= 100 && g.sStatCyc(g.lclast) == g.sFitStatus(kConverged);
    if (g.ifitstat == kConverged || (g.ifitstat == 0 && g.lclast >= 1)) g.ifitstat = kNotFinished;
    if (lastSaidConverged) g.sStatCyc(g.lclast) = g.sFitStatus(kNotFinished);
    return g.errorsWhy =
               "errors unavailable: the khi2 is not at a minimum yet: click \"Run\" to fit on from there";
}
