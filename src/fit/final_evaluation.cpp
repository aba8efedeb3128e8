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

// Relative derivative step of the final curvature, taken both ways (central differences, which err in
// proportion to its square): one-sided differences err in proportion to the step, which leaves too little
// of the curvature of strongly correlated parameters (a power law's intensity and exponent) to tell a
// minimum; a much smaller step would meet the rounding of the model values (single precision).
constexpr double kErrorStep = 1e-3;
// A parameter whose value is small beside its error (a background near 0 beside a strong peak) moves the
// khi2 by that relative step far less than the rounding of the model values: its step is kept to at least
// this share of its error, which it finds from a curvature with a step wide enough to stand above the
// rounding. The khi2 is nearly quadratic over such a step, so that the curvature stays exact.
constexpr double kErrorShare = 0.1;
constexpr double kScaleStep = 2e-2;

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

// The khi2, its gradient and its curvature by `evaluate` with the relative step h, undamped; ecar keeps the
// fit's step factor.
int16_t withStep(double h, int16_t (*evaluate)()) {
    const double lastStep = g.ecar;
    g.icurv = 1;
    g.diagadd = 0;
    g.ecar = 1 + h;
    const int16_t status = evaluate();
    g.ecar = lastStep;
    return status;
}

// The least derivative step of each free parameter, a share of its error as a curvature with a wider step
// gives it (from the diagonal: the error with the other parameters held); none where that curvature has
// no positive diagonal element for it.
int16_t setLeastSteps() {
    for (int16_t p = 1; p <= 43; ++p) g.derivScaleLeast(p) = 0;
    if (const int16_t status = withStep(kScaleStep, pfexy); status != 0) return status;
    const double dof = std::max(1, g.khi2km - g.m);
    for (int j = 1; j <= g.m; ++j) {
        const double a = g.AMfull(j, j);
        if (!(a > 0) || !std::isfinite(a)) continue;
        const double error = std::sqrt(std::abs(g.valKhi2) / (dof * a));
        if (std::isfinite(error)) g.derivScaleLeast(g.lpa(j)) = kErrorShare * error / kErrorStep;
    }
    return 0;
}

void clearLeastSteps() {
    for (int16_t p = 1; p <= 43; ++p) g.derivScaleLeast(p) = 0;
}

// The khi2 and its derivatives with the small step; ecar keeps the fit's step factor.
int16_t evaluateFinely() {
    return withStep(kErrorStep, pfexyCentral);
}

// The fit's cycles take their derivatives with a step of 1 % or more: near the minimum their Newton step
// aims beside it, the more so along strongly correlated parameters, and the stop rule ends there. From the
// fine derivatives the Newton step reaches it: taken while the curvature is positive definite and the khi2
// falls, halved where the whole step would leave the bounds or raise the khi2, a few times at most.
constexpr int kFineSteps = 8;
constexpr int kHalvings = 5;

bool insideBounds(const std::vector<double>& from, const std::vector<double>& step, double f) {
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        const double v = from[static_cast<size_t>(j)] + f * step[static_cast<size_t>(j)];
        if (v < g.parlim(p, 1) || v > g.parlim(p, 2) || (g.ipospar(p) != 0 && !(v > 0))) return false;
    }
    return true;
}

void setFree(const std::vector<double>& from, const std::vector<double>& step, double f) {
    for (int j = 1; j <= g.m; ++j)
        g.parr(g.lpa(j)) = from[static_cast<size_t>(j)] + f * step[static_cast<size_t>(j)];
    applyLinks();
}

int16_t stepToTheMinimum() {
    for (int k = 0; k < kFineSteps && !withinErrors(false); ++k) {
        std::vector<double> step, error;
        newtonStepsAndErrors(step, error);
        std::vector<double> kept(static_cast<size_t>(g.m) + 1);
        for (int j = 1; j <= g.m; ++j) kept[static_cast<size_t>(j)] = g.parr(g.lpa(j));
        const double before = g.FO;
        bool lowered = false;
        double f = 1;
        for (int h = 0; h <= kHalvings && !lowered; ++h, f /= 2) {
            if (!insideBounds(kept, step, f)) continue;
            setFree(kept, step, f);
            g.icurv = 0;
            if (const int16_t status = pfexy(); status != 0) {
                setFree(kept, step, 0);
                return status;
            }
            lowered = g.FO < before;
        }
        setFree(kept, step, lowered ? 2 * f : 0);
        if (const int16_t status = evaluateFinely(); status != 0 || !lowered) return status;
        writeLog("final evaluation: Newton step to the minimum (" + plainText(2 * f) + " of it), khi2 " +
                 plainText(before) + " -> " + plainText(g.FO));
    }
    return 0;
}

} // namespace

std::string finalEvaluation() {
    int16_t status = setLeastSteps();
    if (status == 0) status = evaluateFinely();
    if (status == 0) status = stepToTheMinimum();
    clearLeastSteps();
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
