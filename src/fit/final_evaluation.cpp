#include "fit/final_evaluation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/logs.h"
#include "fit/gradient.h"
#include "fit/increments.h"
#include "fit/khi2.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// Relative derivative step of the final curvature: its one-sided differences err by about this part of the
// third derivative, well below the 1 % the errors need; far above the khi2's rounding.
constexpr double kErrorStep = 3e-4;

constexpr int kNotFinished = 3;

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

std::string finalEvaluation() {
    const double lastStep = g.ecar;
    g.icurv = 1;
    g.diagadd = 0;
    g.ecar = 1 + kErrorStep;
    const int16_t status = pfexy();
    g.ecar = lastStep;
    g.errorsUnavailable = 1;
    if (status != 0) {
        writeLog("final evaluation: status " + plainText(status));
        return g.errorsWhy = "errors unavailable: the last khi2 evaluation failed";
    }
    bool atMinimum = g.icurvCheck == 1;
    std::vector<double> step, error;
    if (atMinimum && newtonStepsAndErrors(step, error)) {
        for (int j = 1; j <= g.m; ++j) {
            if (std::abs(step[static_cast<size_t>(j)]) <= error[static_cast<size_t>(j)]) continue;
            writeLog("final evaluation: parameter " + plainText(g.lpa(j)) + " is " +
                     plainText(step[static_cast<size_t>(j)]) + " from the minimum, its error " +
                     plainText(error[static_cast<size_t>(j)]));
            atMinimum = false;
        }
    } else {
        atMinimum = false;
    }
    if (atMinimum) {
        g.errorsUnavailable = 0;
        return g.errorsWhy = "";
    }
    writeLog("final evaluation: not at a minimum, icurvCheck=" + plainText(g.icurvCheck));
    if (g.ifitstat == 2) {
        g.ifitstat = kNotFinished;
        if (g.lclast >= 1 && g.lclast <= 100) g.sStatCyc(g.lclast) = g.sFitStatus(kNotFinished);
    }
    return g.errorsWhy =
               "errors unavailable: the khi2 is not at a minimum yet: click \"Run\" to fit on from there";
}
