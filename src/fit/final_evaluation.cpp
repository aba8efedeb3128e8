#include "fit/final_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/logs.h"
#include "fit/driver.h"
#include "fit/gradient.h"
#include "fit/khi2.h"
#include "fit/symmetric_eigen.h"
#include "platform/forms/pause.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// The derivatives are taken by central differences (which err in proportion to the square of the step):
// one-sided ones err in proportion to the step, which leaves too little of the curvature of strongly
// correlated parameters (a power law's intensity and exponent) to tell a minimum. Each parameter's step is a
// share of the error its own curvature gives with the others held, taken at a reduced khi2 of 1: the khi2
// summed over the points then moves by about a quarter at every step, far above the rounding of the model
// values, and stays quadratic over it however sharply it depends on the parameter (a much smaller step
// would leave the curvature to that rounding, a much larger one its gradient to the khi2's third
// derivatives). The error itself, which grows with the square root of the reduced khi2, would give a model
// far from the data (a reduced khi2 of a thousand) steps thirty times wider, across the bends of its khi2.
// The first steps come from a curvature with a wide relative step.
constexpr double kErrorStep = 1e-3; // ecar - 1 of the derivatives; the scales make up the steps
constexpr double kDerivativeShare = 0.5;
constexpr double kScaleStep = 2e-2;

// The steps go on until each lies within this share of its error and the whole step would lower the
// absolute khi2 (the sum over the points) by no more than this much: along strongly correlated parameters a
// step a small share of every error may still cross a narrow valley. Along a nearly degenerate valley the
// curvature changes fast as well: a hundredth of an error away from the minimum, the errors of
// gen_ellipsoid's angles and length came out 6 % small. Near the minimum the steps are Newton's, each one
// squaring the distance left, so that the last thousandth takes one step more.
constexpr double kStepShare = 0.001;
constexpr double kStepGain = 0.002;
// A fit ends well where what remains is within these (the khi2 is then within a hundredth of its minimum):
// the last step may stop short of the above where the khi2 no longer falls by what such a step gains.
constexpr double kVerdictShare = 0.1;
constexpr double kVerdictGain = 0.01;
// Steps at most, and raises of the damping (ten times each) within one step.
constexpr int kMaxSteps = 60;
constexpr int kRaises = 14;
// A size-distribution width below this share of its start value has collapsed towards 0.
constexpr double kCollapsed = 0.05;

constexpr int16_t kConverged = 2, kNotFinished = 3, kEndCommand = 6, kStopCommand = 7, kHeld = 8;
constexpr int16_t kFree = 0, kLower = 1, kUpper = 2;

const char* const kNotAtMinimum =
    "errors unavailable: the khi2 is not at a minimum yet: click \"Run\" to fit on from there";

size_t at(int j) {
    return static_cast<size_t>(j);
}

long packed(long j, long k) {
    return j * (j - 1) / 2 + k;
}

double secondDerivative(int i, int j) {
    return i >= j ? g.AM(packed(i, j)) : g.AM(packed(j, i));
}

// The text of a number in a message: as a single float shows it.
std::string numberText(double v) {
    return generalSingle(static_cast<float>(v));
}

// "parameter 3 (width)": its number and, where the model's layout names it, its name.
std::string parameterLabel(int16_t p) {
    const std::string label = "parameter " + plainText(p);
    int q = p; // its place in its file's block of a repeated model
    if (g.iparm == 1 && g.ndlu >= 2 && g.MP >= g.ndlu) q = (p - 1) % std::max(1, g.MP / g.ndlu) + 1;
    int code = q <= g.npbck ? 9 : -1; // the background's name
    q -= g.npbck;
    for (int slot = 1; slot <= std::min<int>(g.nfunc, 50) && q > 0 && code < 0; ++slot) {
        if (q <= g.nptyp(slot) && q <= g.iparcode.ubound(2)) code = g.iparcode(slot, q);
        q -= g.nptyp(slot);
    }
    if (code < g.sParName.lbound() || code > g.sParName.ubound()) return label;
    const std::string& name = g.sParName(code);
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return label;
    return label + " (" + name.substr(first, name.find_last_not_of(' ') - first + 1) + ")";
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

// ---- The end command

// The final evaluation may take most of a fit's time: the end command ("end fit", QUIT) is heard after each
// of its khi2 evaluations and sets of derivatives. Whether it has stopped the final evaluation: the clicks on
// "end fit" and QUIT, which get through while a fit started by the program runs, are taken here; the replay
// of a fit the user ended in its final evaluation gets the command after as many khi2 evaluations as the
// user's did.
bool endCommand() {
    g.finalEvaluations = static_cast<int32_t>(g.nkhi2Evaluations - g.finalEvaluationsFrom);
    if (g.ifitrun == 1) forms::doEvents();
    if (!g.finalListening) return false;
    if (g.evendfit > 0 && g.finalEvaluations >= g.evendfit) g.iendstop = 1;
    if (g.iendstop == 1) g.finalStopped = 1;
    return g.finalStopped == 1;
}

void clearStepScales() {
    for (int16_t p = 1; p <= 43; ++p) g.derivScale(p) = 0;
}

// Points less free parameters: what the reduced khi2 was divided by.
double degreesOfFreedom() {
    return std::max(1, g.khi2km - g.m);
}

// The error of free parameter j with the others held: from the diagonal of the curvature alone.
double diagonalError(int j) {
    const double a = g.AMfull(j, j);
    return a > 0 ? std::sqrt(std::abs(g.valKhi2) / (degreesOfFreedom() * a)) : HUGE_VAL;
}

// The derivative step of each free parameter from the last curvature; the relative step where that has no
// positive diagonal element for it.
void stepScalesFromDiagonal() {
    clearStepScales();
    for (int j = 1; j <= g.m; ++j) {
        const double a = g.AMfull(j, j);
        if (!(a > 0) || !std::isfinite(a)) continue;
        const double error = 1 / std::sqrt(degreesOfFreedom() * a); // at a reduced khi2 of 1
        g.derivScale(g.lpa(j)) = kDerivativeShare * error / kErrorStep;
    }
}

// The step scales from a curvature with a wide step, before any fine curvature exists: a step relative to
// the value, or to the start value where that is larger, and ten times larger while it moves the khi2 by
// less than kLeastChange (the khi2 summed over the points). A value near 0 beside its error would otherwise
// take a step that moves the khi2 by less than the rounding of the model values, whose curvature is noise:
// an error far too small, and from it a step as small again.
constexpr double kLeastChange = 0.01;
constexpr int kWiderSteps = 6;

int16_t setStepScales() {
    clearStepScales();
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        g.derivScale(p) = std::max(std::abs(g.parr(p)), std::abs(g.parr0(p)));
    }
    for (int round = 0;; ++round) {
        if (const int16_t status = withStep(kScaleStep, pfexy); status != 0) return status;
        if (endCommand()) break; // the scales as they stand
        // The khi2 at the two one-sided steps, from the gradient and curvature pfexy made of them.
        bool wider = false;
        for (int j = 1; j <= g.m && round + 1 < kWiderSteps; ++j) {
            const int16_t p = g.lpa(j);
            const double scale = g.derivScale(p) > 0 ? g.derivScale(p) : std::abs(stepScale(p, g.parr(p)));
            const double d = kScaleStep * scale;
            const double first = 0.5 * secondDerivative(j, j) * d * d - d * g.B(j);
            const double second = secondDerivative(j, j) * d * d + 2 * first;
            if (std::max(std::abs(first), std::abs(second)) * degreesOfFreedom() >= kLeastChange) continue;
            g.derivScale(p) = 10 * scale;
            wider = true;
        }
        if (!wider) break;
    }
    stepScalesFromDiagonal();
    return 0;
}

// The khi2 and its derivatives with the small step; ecar keeps the fit's step factor.
int16_t evaluateFinely() {
    return withStep(kErrorStep, pfexyCentral);
}

// The khi2 alone at the parameters as they stand; AM, B and AMfull keep the fine derivatives.
int16_t evaluateKhi2() {
    g.icurv = 0;
    return pfexy();
}

// Bounds of a free parameter as the steps see them, the interval between its two bounds: a parameter kept
// above 0 by its positivity flag has 0 for lower bound when its own lower bound does not already keep it
// above.
struct Limits {
    double low, high;
    bool positive; // the lower bound is 0 and not to be reached
};
Limits limitsOf(int16_t p) {
    const BoundInterval b = boundsOf(p);
    Limits l{b.low, b.high, false};
    if (g.ipospar(p) != 0 && !(l.low > 0)) {
        l.low = 0;
        l.positive = true;
    }
    return l;
}

// The local picture at the current parameters: the steps and errors of the parameters not held on a bound.
struct Local {
    std::vector<int16_t> held;                 // kFree, kLower, kUpper per free parameter
    std::vector<double> step, error, diagonal; // the Newton step and standard errors (0 for a held one)
    bool definite = false;                     // the curvature over the parameters not held
};

// Cholesky factor of the matrix over the indices `use` plus lambda times d on its diagonal; false where it
// is not positive definite.
bool factor(const std::vector<int>& use, const std::vector<double>& d, double lambda,
            std::vector<std::vector<double>>& l) {
    const size_t n = use.size();
    l.assign(n, std::vector<double>(n, 0));
    for (size_t j = 0; j < n; ++j) {
        double s = secondDerivative(use[j], use[j]) + lambda * d[at(use[j])];
        for (size_t k = 0; k < j; ++k) s -= l[j][k] * l[j][k];
        if (!(s > 0) || !std::isfinite(s)) return false;
        l[j][j] = std::sqrt(s);
        for (size_t i = j + 1; i < n; ++i) {
            double t = secondDerivative(use[i], use[j]);
            for (size_t k = 0; k < j; ++k) t -= l[i][k] * l[j][k];
            l[i][j] = t / l[j][j];
        }
    }
    return true;
}

std::vector<double> solveFactored(const std::vector<std::vector<double>>& l, std::vector<double> b) {
    const size_t n = b.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < i; ++k) b[i] -= l[i][k] * b[k];
        b[i] /= l[i][i];
    }
    for (size_t i = n; i-- > 0;) {
        for (size_t k = i + 1; k < n; ++k) b[i] -= l[k][i] * b[k];
        b[i] /= l[i][i];
    }
    return b;
}

// Whether free parameter j stands on a bound that the khi2 pushes it past (B is minus the gradient).
int16_t heldOn(int j) {
    const int16_t p = g.lpa(j);
    const Limits l = limitsOf(p);
    const double v = g.parr(p), b = g.B(j);
    const double tolerance = 1e-9 * std::max({std::abs(l.low), std::abs(l.high), std::abs(v), 1e-30});
    // A parameter kept above 0 never reaches it: it stands there when it is nearer 0 than any step tells.
    const double error = diagonalError(j);
    const double nearLow = l.positive && std::isfinite(error) ? 1e-3 * error : tolerance;
    if (b < 0 && v <= l.low + nearLow) return kLower;
    if (b > 0 && v >= l.high - tolerance) return kUpper;
    return kFree;
}

std::vector<int> freeIndices(const std::vector<int16_t>& held) {
    std::vector<int> use;
    for (int j = 1; j <= g.m; ++j)
        if (held[at(j)] == kFree) use.push_back(j);
    return use;
}

// The scale of the damping for each free parameter: its curvature, or where that is not positive, the
// curvature a change of its own size would need to move the khi2 by its value.
std::vector<double> dampingScale() {
    std::vector<double> d(at(g.m) + 1, 0);
    for (int j = 1; j <= g.m; ++j) {
        const double a = secondDerivative(j, j);
        const double s = stepScale(g.lpa(j), g.parr(g.lpa(j)));
        d[at(j)] = a > 0 && std::isfinite(a) ? a : std::max(std::abs(g.valKhi2), 1e-30) / (s * s);
    }
    return d;
}

// The step of the parameters not held, damped by lambda; empty where the damped curvature is not positive
// definite.
std::vector<double> dampedStep(const std::vector<int16_t>& held, const std::vector<double>& d,
                               double lambda) {
    const std::vector<int> use = freeIndices(held);
    std::vector<std::vector<double>> l;
    if (!factor(use, d, lambda, l)) return {};
    std::vector<double> b;
    for (int j : use) b.push_back(g.B(j));
    const std::vector<double> x = solveFactored(l, b);
    std::vector<double> step(at(g.m) + 1, 0);
    for (size_t k = 0; k < use.size(); ++k) step[at(use[k])] = x[k];
    return step;
}

// The Newton step and the standard errors of the free parameters `use` (indices into lpa), the others held
// where they stand; false, with both untouched, where the curvature over them is not positive definite.
bool stepsAndErrors(const std::vector<int>& use, std::vector<double>& step, std::vector<double>& error) {
    std::vector<std::vector<double>> l;
    if (!factor(use, std::vector<double>(at(g.m) + 1, 0), 0, l)) return false;
    std::vector<double> b;
    for (int j : use) b.push_back(g.B(j));
    const std::vector<double> x = solveFactored(l, b);
    // The covariance: the inverse of half the curvature (AMfull), times the reduced khi2 over the degrees of
    // freedom; the inverse of AM is half that of AMfull.
    for (size_t k = 0; k < use.size(); ++k) {
        step[at(use[k])] = x[k];
        std::vector<double> e(use.size(), 0);
        e[k] = 1;
        const double c = 2 * solveFactored(l, e)[k];
        error[at(use[k])] = std::sqrt(std::abs(c * g.valKhi2 / degreesOfFreedom()));
    }
    return true;
}

Local localPicture() {
    Local p;
    const int m = g.m;
    p.held.assign(at(m) + 1, kFree);
    p.step.assign(at(m) + 1, 0);
    p.error.assign(at(m) + 1, 0);
    p.diagonal.assign(at(m) + 1, 0);
    if (g.icurvCheck == 2) return p; // an element that is not a number
    for (int j = 1; j <= m; ++j) {
        p.held[at(j)] = heldOn(j);
        p.diagonal[at(j)] = diagonalError(j);
    }
    p.definite = stepsAndErrors(freeIndices(p.held), p.step, p.error);
    return p;
}

// Whether every step of the parameters not held lies within `share` of its error, and the whole step would
// lower the absolute khi2 by no more than `gain` (on the quadratic description: half the step times minus
// the gradient, B).
bool stepsWithin(const Local& p, double share, double gain) {
    if (!p.definite) return false;
    double lowers = 0;
    for (int j = 1; j <= g.m; ++j) {
        if (p.held[at(j)] != kFree) continue;
        if (!(std::abs(p.step[at(j)]) <= share * p.error[at(j)])) return false;
        lowers += 0.5 * p.step[at(j)] * g.B(j);
    }
    return lowers * degreesOfFreedom() <= gain;
}

// The values reached by the step, kept within the bounds: a value past a bound stops on it, and one kept
// above 0 goes a tenth of the way to 0 at most.
void setStepped(const std::vector<double>& from, const std::vector<double>& step) {
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        const Limits l = limitsOf(p);
        const double v = from[at(j)], s = step.empty() ? 0 : step[at(j)];
        double to = std::clamp(v + s, l.low, l.high);
        if (l.positive && !(to > 0)) to = v / 10;
        g.parr(p) = to;
    }
    applyLinks();
}

std::vector<double> freeValues() {
    std::vector<double> v(at(g.m) + 1, 0);
    for (int j = 1; j <= g.m; ++j) v[at(j)] = g.parr(g.lpa(j));
    return v;
}

// One line of the fit's history for a step of the final evaluation: the khi2 before it, the step factor of
// its derivatives, its own text.
void historyLine(double khi2Before, const std::string& text) {
    if (g.lclast >= 100) return;
    const int32_t c = ++g.lclast;
    g.khi2cyc(c) = khi2Before;
    g.precyc(c) = g.pre;
    g.ecarcyc(c) = 1 + kErrorStep;
    g.curvcyc(c) = 0;
    g.sStatCyc(c) = text;
}

// A point the final evaluation reached, with the khi2 and the derivatives evaluated there: where the end
// command takes the fit back to, so that it ends at once with the derivatives its errors come from.
struct Reached {
    std::vector<double> values, am, b, der1, full;
    double fo = 0, valKhi2 = 0, khi2sum = 0;
    int32_t khi2km = 0;
    int16_t icurvCheck = 0, curvBadPar = 0;
};

Reached reached() {
    const int m = g.m;
    Reached r{freeValues(), {}, {}, {}, {}, g.FO, g.valKhi2, g.khi2sum, g.khi2km, g.icurvCheck, g.curvBadPar};
    for (long i = 1; i <= packed(m + 1, 0); ++i) r.am.push_back(g.AM(i));
    for (int j = 1; j <= m; ++j) {
        r.b.push_back(g.B(j));
        r.der1.push_back(g.der1(j));
        for (int i = 1; i <= m; ++i) r.full.push_back(g.AMfull(i, j));
    }
    return r;
}

void goBackTo(const Reached& r) {
    const int m = g.m;
    for (int j = 1; j <= m; ++j) g.parr(g.lpa(j)) = r.values[at(j)];
    applyLinks();
    syncDistributionWidths(); // the tables of the widths as the values are
    for (long i = 1; i <= packed(m + 1, 0); ++i) g.AM(i) = r.am[static_cast<size_t>(i - 1)];
    size_t k = 0;
    for (int j = 1; j <= m; ++j) {
        g.B(j) = r.b[at(j - 1)];
        g.der1(j) = r.der1[at(j - 1)];
        for (int i = 1; i <= m; ++i) g.AMfull(i, j) = r.full[k++];
    }
    g.FO = r.fo;
    g.valKhi2 = r.valKhi2;
    g.khi2sum = r.khi2sum;
    g.khi2km = r.khi2km;
    g.icurvCheck = r.icurvCheck;
    g.curvBadPar = r.curvBadPar;
}

enum class Finish { AtMinimum, NoLowerKhi2, StepLimit, Failed, Stopped };

// Damped Newton steps from the present parameters, whose fine derivatives are in AM, B and AMfull, until
// every step lies within kStepShare of its error or no step lowers the khi2.
Finish stepToTheMinimum(int16_t& status) {
    double lambda = 0;
    for (int k = 0; k < kMaxSteps; ++k) {
        const Local here = localPicture();
        if (stepsWithin(here, kStepShare, kStepGain)) return Finish::AtMinimum;
        const std::vector<double> from = freeValues(), d = dampingScale();
        const double before = g.FO;
        const Reached start = reached();
        // The damping starts where the last step left it, or where it makes the curvature definite.
        if (!here.definite && lambda == 0) lambda = 1e-3;
        bool lowered = false;
        for (int raise = 0; raise < kRaises && !lowered; ++raise) {
            const std::vector<double> step = dampedStep(here.held, d, lambda);
            if (!step.empty()) {
                setStepped(from, step);
                if ((status = evaluateKhi2()) != 0) {
                    setStepped(from, {});
                    return Finish::Failed;
                }
                if (endCommand()) {
                    goBackTo(start);
                    return Finish::Stopped;
                }
                lowered = g.FO < before;
            }
            if (!lowered) lambda = lambda == 0 ? 1e-3 : lambda * 10;
        }
        if (!lowered) {
            setStepped(from, {});
            status = evaluateKhi2(); // FO and valKhi2 back at the parameters; the derivatives are theirs
            return status != 0 ? Finish::Failed : Finish::NoLowerKhi2;
        }
        writeLog("final evaluation: step " + plainText(k + 1) + " (damping " + plainText(lambda) +
                 "), khi2 " + plainText(before) + " -> " + plainText(g.FO));
        historyLine(before, lambda == 0 ? "final evaluation: Newton step, khi2 decreased"
                                        : "final evaluation: damped step, khi2 decreased");
        lambda = lambda <= 1e-3 ? 0 : lambda / 10;
        stepScalesFromDiagonal();
        if ((status = evaluateFinely()) != 0) return Finish::Failed;
        if (endCommand()) return Finish::Stopped;
    }
    return stepsWithin(localPicture(), kStepShare, kStepGain) ? Finish::AtMinimum : Finish::StepLimit;
}

// The free size-distribution widths that collapsed towards 0 from a start away from it.
std::vector<int> collapsedWidths() {
    std::vector<int> out;
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        if (g.idispar(p, 1) <= 0) continue;
        if (std::abs(g.parr(p)) < kCollapsed * std::abs(g.parr0(p))) out.push_back(j);
    }
    return out;
}

// Steps to the minimum again from other values set by `move`, keeping the lower of the two ends: where the
// cycles' steps (or the first steps' path) led somewhere the final steps cannot leave. Stopped by the end
// command, the lower of the end kept and the last point of the new steps.
int16_t tryAgainFrom(const std::string& what, const std::function<void()>& move, Finish& finish) {
    const Reached kept = reached();
    const double keptKhi2 = g.FO;
    const int32_t keptLines = g.lclast;
    historyLine(keptKhi2, "final evaluation: " + what);
    move();
    applyLinks();
    // The end command goes back at once to the end kept, whose derivatives are known, unless the new steps
    // have gone lower.
    const auto backToKept = [&] {
        g.lclast = keptLines;
        goBackTo(kept);
        return int16_t{0};
    };
    int16_t status = setStepScales();
    if (status == 0 && !endCommand()) status = evaluateFinely();
    if (status == 0 && endCommand()) return backToKept();
    const Finish end = status == 0 ? stepToTheMinimum(status) : Finish::Failed;
    if (end != Finish::Failed && g.FO < keptKhi2) {
        writeLog("final evaluation: " + what + ": the khi2 " + plainText(keptKhi2) + " -> " +
                 plainText(g.FO));
        finish = end;
        return 0;
    }
    if (end == Finish::Stopped) return backToKept();
    setStepped(kept.values, {});
    g.lclast = keptLines;
    if ((status = setStepScales()) != 0) return status;
    if (endCommand()) return backToKept();
    return evaluateFinely();
}

// A width that ended near 0 is tried again from its start value, the others as they ended: the khi2 is
// even in the width, so 0 is always stationary, and the steps may head there from far off while the minimum
// lies elsewhere. A fit held on a bound it did not start on is tried again from its start values with the
// final steps alone: the cycles' first long steps may have crossed into another valley.
int16_t tryAgain(Finish& finish) {
    for (const int j : collapsedWidths()) {
        if (endCommand()) return 0;
        const int16_t p = g.lpa(j);
        const int16_t status = tryAgainFrom(
            "width of " + parameterLabel(p) + " near 0, tried again from " + numberText(g.parr0(p)),
            [p] { g.parr(p) = g.parr0(p); }, finish);
        if (status != 0) return status;
    }
    const Local here = localPicture();
    bool heldAway = false;
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        heldAway = heldAway || (here.held[at(j)] != kFree && g.parr(p) != g.parr0(p));
    }
    if (!heldAway || endCommand()) return 0;
    return tryAgainFrom(
        "stopped on a bound, tried again from the start values",
        [] {
            for (int j = 1; j <= g.m; ++j) g.parr(g.lpa(j)) = g.parr0(g.lpa(j));
        },
        finish);
}

// Where free parameter j stands on one of its bounds: held there by the khi2 (which falls beyond it), or
// left on it by the steps, the khi2 pulling it back or the fit not at its minimum; kFree otherwise. A lower
// bound of 0 that the positivity flag keeps it above is never reached.
int16_t onBound(const Local& end, int j) {
    if (end.held[at(j)] != kFree) return end.held[at(j)];
    const Limits l = limitsOf(g.lpa(j));
    const double v = g.parr(g.lpa(j));
    const double tolerance = 1e-9 * std::max({std::abs(l.low), std::abs(l.high), std::abs(v), 1e-30});
    if (!l.positive && v <= l.low + tolerance) return kLower;
    if (v >= l.high - tolerance) return kUpper;
    return kFree;
}

std::string boundText(int j, int16_t side, bool held) {
    const int16_t p = g.lpa(j);
    const Limits l = limitsOf(p);
    return parameterLabel(p) + (held ? " stopped at its " : " stands on its ") +
           (side == kLower ? "lower" : "upper") + " bound " + numberText(side == kLower ? l.low : l.high);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (size_t k = 0; k < items.size(); ++k)
        out += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return out;
}

// The free parameters whose bounds leave no room between them: the steps cannot move them, so the khi2
// has no minimum along them to find and no error to give.
std::vector<int> withoutRoom() {
    std::vector<int> out;
    for (int j = 1; j <= g.m; ++j) {
        const Limits l = limitsOf(g.lpa(j));
        if (!(l.low < l.high)) out.push_back(j);
    }
    return out;
}

// The curvature scaled to 1 on its diagonal has an eigenvalue this near 0 where some parameters act only
// through one combination of them (a revolution ellipsoid's radius and axial ratio, of which the model
// takes the ratio): the finite differences leave up to some 1e-5 there, while parameters correlated to
// 0.999 leave 1e-3; beyond a correlation of 0.9999 the data set only their combination.
constexpr double kTogether = 1e-4;
// A parameter takes part in that combination when its share of the eigenvector is at least this.
constexpr double kTogetherShare = 0.1;

// The free parameters, not held on a bound, that act only together; empty when there are none.
std::vector<int> actingTogether(const Local& end) {
    std::vector<int> use;
    for (int j = 1; j <= g.m; ++j)
        if (end.held[at(j)] == kFree && secondDerivative(j, j) > 0 && std::isfinite(secondDerivative(j, j)))
            use.push_back(j);
    const size_t n = use.size();
    if (n < 2) return {};
    std::vector<std::vector<double>> scaled(n, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < n; ++k)
            scaled[i][k] = secondDerivative(use[i], use[k]) /
                           std::sqrt(secondDerivative(use[i], use[i]) * secondDerivative(use[k], use[k]));
    const SymmetricEigen e = symmetricEigen(scaled);
    if (!(std::abs(e.values[0]) < kTogether)) return {};
    std::vector<int> together;
    for (size_t i = 0; i < n; ++i)
        if (std::abs(e.vectors[i][0]) >= kTogetherShare) together.push_back(use[i]);
    return together.size() >= 2 ? together : std::vector<int>{};
}

// Whether the khi2 changes when free parameter j moves visibly (a thousandth, a hundredth and a tenth of its
// scale, either way): a curvature of 0 may come from derivative steps too fine to move the khi2 at all. The
// parameters and what was evaluated at them are as before.
bool khi2MovesWith(int j) {
    const int16_t p = g.lpa(j);
    const Reached here = reached();
    const double v = g.parr(p), scale = std::abs(stepScale(p, v));
    const double at = khi2();
    bool moves = false;
    for (const double share : {1e-3, 1e-2, 1e-1}) {
        for (const double sign : {1.0, -1.0}) {
            g.parr(p) = v + sign * share * scale;
            applyLinks();
            moves = moves || khi2() != at;
        }
        if (moves) break;
    }
    goBackTo(here);
    return moves;
}

// A point whose weight in the khi2 outweighs all the others together this many times or more: the khi2 is
// that point's alone, and no step fine enough in double precision brings the model to it within its error.
constexpr double kSwamps = 1e6;

// The point whose weight swamps all the others, named for the messages: its number and what the user
// gave for it; "" when there is none.
struct HeavyPoint {
    std::string name, detail;
    double ratio = 0;
};
HeavyPoint swampingPoint() {
    std::vector<double> weights;
    std::vector<int32_t> at;
    if (g.ifitclass == 1) {
        for (int32_t i = 1; i <= std::min<int32_t>(kSlots1D, g.xnt.ubound()); ++i) {
            if (!khi2CountsCurvePoint(g.xnt(i), g.amt(i), g.rnt(i))) continue;
            weights.push_back(1 / (static_cast<double>(g.rnt(i)) * g.rnt(i)));
            at.push_back(i);
        }
    } else {
        const float perFile = static_cast<float>(g.npixfile);
        for (int32_t j = 1; j <= g.icomax; ++j) {
            if (!khi2CountsPixel(g.varPix(j), static_cast<float>(g.ixPix(j)), g.aPix(j))) continue;
            const double s = khi2FileFactor(g, khi2PixelFile(g.absPix(j), perFile));
            weights.push_back(s * s / g.varPix(j));
            at.push_back(j);
        }
    }
    if (weights.size() < 2) return {};
    const size_t k = static_cast<size_t>(std::max_element(weights.begin(), weights.end()) - weights.begin());
    double others = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        if (i != k) others += weights[i];
    if (!(weights[k] >= kSwamps * others)) return {};
    const int32_t i = at[k];
    HeavyPoint h;
    h.ratio = weights[k] / others;
    if (g.ifitclass != 1) {
        const int16_t file = khi2PixelFile(g.absPix(i), static_cast<float>(g.npixfile));
        h.name = "cell (" + plainText(g.ixPix(i)) + ", " + plainText(g.iyPix(i)) + ")" +
                 (g.ndlu > 1 ? " of file " + plainText(file) : "");
        h.detail = "intensity " + generalDouble(g.aPix(i)) + ", variance " + generalDouble(g.varPix(i));
        return h;
    }
    const int16_t file = g.jfnt(i);
    if (g.idimf == 1) {
        // A file's points lie in a block of slots of their own, in the file's order, after the empty points
        // the reading put in front of its first one (a point of intensity and error 0 is still the file's).
        int32_t first = i;
        while (first > 1 && g.jfnt(first - 1) == file) --first;
        while (first < i && g.filePoint(first) == 0) ++first;
        h.name = "point " + plainText(i - first + 1) + (g.ndlu > 1 ? " of file " + plainText(file) : "");
        h.detail = "Q " + numberText(g.qnt(i)) + ", error " + numberText(g.rnt(i));
    } else {
        h.name = "the point at " + numberText(g.graphX(i));
        h.detail = "error " + numberText(g.rnt(i));
    }
    return h;
}

// A ratio in two significant digits.
std::string ratioText(double r) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2G", r);
    return text;
}

// How a fit ended, in one description from which the panel (ifitstat, fitEndNote, the error column's
// boundHeld), the message (errorsWhy) and final_matrix.txt (errorsWhy above the parameter rows, the history's
// last line) are all written.
struct Ending {
    // What ended it, as the panel's note says it ("" where a stopped fit's status says it).
    std::string what{};
    std::string why{};   // the message's fuller form of `what`; "" for `what` itself
    std::string held{};  // the parameters standing on their bounds, listed
    std::string helps{}; // what the user can do
    bool errors = false;
    int16_t status = kHeld; // a stopped fit keeps its own
    // Where each free parameter (index j) stands: kFree, or kLower or kUpper for one on that bound, whose
    // error is then not that of a free parameter.
    std::vector<int16_t> sides{};
};

std::string joined(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + "; " + b;
}

// Writes the end in the three places and gives the message ("" for a fit that ended well). A fit without
// errors is not at its minimum: no cycle's line says it succeeded.
std::string announce(const Ending& e) {
    const bool stopped = g.ifitstat == kEndCommand || g.ifitstat == kStopCommand;
    g.errorsUnavailable = e.errors ? 0 : 1;
    for (int16_t p = 1; p <= 43; ++p) g.boundHeld(p) = kFree;
    for (int j = 1; j <= g.m && at(j) < e.sides.size(); ++j) g.boundHeld(g.lpa(j)) = e.sides[at(j)];
    if (!e.errors)
        for (int c = 1; c <= std::min<int>(g.lclast, 100); ++c)
            if (g.sStatCyc(c) == g.sFitStatus(kConverged)) g.sStatCyc(c) = g.sFitStatus(kNotFinished);
    const std::string note = joined(e.what, e.held);
    if (!stopped) g.ifitstat = e.status;
    // The last line of the history: a stopped fit's is the driver's own status text.
    historyLine(g.FO, stopped ? g.sFitStatus(g.ifitstat) : "final evaluation: " + note);
    // A fit that ended well says so by its status alone.
    const bool well = e.errors && e.held.empty() && !stopped;
    g.fitEndNote = well ? "" : note;
    const std::string why = e.why.empty() ? e.what : e.why;
    if (e.errors) return g.errorsWhy = e.held.empty() ? "" : e.held + ": " + why;
    return g.errorsWhy =
               "errors unavailable: " + joined(why, e.held) + (e.helps.empty() ? "" : ": " + e.helps);
}

// How the final evaluation ended: the first of the ends below that holds. `finish` says how the steps
// ended; `stepped` whether any were taken. Every parameter on a bound is named whatever else the end says
// (one whose bounds leave it no room is named as such); those the khi2 holds there are not free parameters
// for the errors.
Ending ending(const Local& end, bool stepped, Finish finish) {
    const bool stopped = g.ifitstat == kEndCommand || g.ifitstat == kStopCommand;
    const std::vector<int> fixed = withoutRoom();
    std::vector<std::string> onBounds;
    std::vector<int16_t> sides(at(g.m) + 1, kFree);
    for (int j = 1; j <= g.m; ++j) {
        const int16_t side = sides[at(j)] = onBound(end, j);
        if (side != kFree && std::find(fixed.begin(), fixed.end(), j) == fixed.end())
            onBounds.push_back(boundText(j, side, end.held[at(j)] != kFree));
    }
    const std::string bounds = listed(onBounds);

    // Bounds that leave a parameter no room: nothing to fit along it (a proposal leaves a sphere's intensity
    // and width at 0 between bounds of 0 and 0).
    if (!fixed.empty()) {
        std::vector<std::string> labels, items;
        for (const int j : fixed) {
            const int16_t p = g.lpa(j);
            labels.push_back(parameterLabel(p));
            // The bounds as they stand in the boxes, and the positivity where that is what leaves no room.
            const bool room = boundsOf(p).low < boundsOf(p).high;
            items.push_back(parameterLabel(p) + " at " + numberText(g.parr(p)) + " within bounds " +
                            numberText(g.parlim(p, 1)) + " to " + numberText(g.parlim(p, 2)) +
                            (room ? " and kept above 0" : ""));
        }
        return {.what = "no room to move: " + listed(labels),
                .why =
                    listed(items) + ": with no room to move there is no minimum to find and no error to give",
                .held = bounds,
                .helps = "give each a start value with room between its bounds, or fix it",
                .sides = sides};
    }
    // A size-distribution width within its error of 0, where the khi2, even in the width, is flat: the data
    // do not set it.
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        const double e = end.error[at(j)] > 0 ? end.error[at(j)] : end.diagonal[at(j)];
        if (g.idispar(p, 1) <= 0 || end.held[at(j)] != kFree || !(std::abs(g.parr(p)) < e)) continue;
        return {.what = "the width of " + parameterLabel(p) + " no longer acts",
                .why = "the width of " + parameterLabel(p) + " ended at " + numberText(g.parr(p)) +
                       ", where the model no longer depends on it (its error is " + numberText(e) + ")",
                .held = bounds,
                .helps = "fix it, or start it from another value",
                .sides = sides};
    }
    // A parameter the khi2 does not depend on at all, however far it moves: no minimum along it, wherever
    // the others stand.
    std::vector<int> unmeasured; // a curvature of 0 where the khi2 does depend on the parameter
    for (int j = 1; j <= g.m; ++j) {
        if (end.held[at(j)] != kFree || g.AMfull(j, j) != 0) continue;
        if (khi2MovesWith(j)) {
            unmeasured.push_back(j);
            continue;
        }
        return {.what = "the khi2 does not depend on " + parameterLabel(g.lpa(j)),
                .held = bounds,
                .helps = "fix it, or change the model",
                .sides = sides};
    }
    const bool atMinimum = stepsWithin(end, kVerdictShare, kVerdictGain);
    // One point that outweighs all the others: the khi2 is that point's alone, and the fit cannot reach the
    // minimum (looked for only there: it walks every point).
    if (!atMinimum)
        if (const HeavyPoint heavy = swampingPoint(); !heavy.name.empty())
            return {.what = heavy.name + " outweighs all the other points together",
                    .why = heavy.name + " (" + heavy.detail + ") weighs " + ratioText(heavy.ratio) +
                           " times as much as all the other points together: the khi2 is that point's alone",
                    .held = bounds,
                    .helps = "correct its error, or leave it out",
                    .sides = sides};
    if (!unmeasured.empty()) {
        const std::string label = parameterLabel(g.lpa(unmeasured.front()));
        return {.what = "the derivatives along " + label + " do not move the khi2",
                .why = "the khi2 depends on " + label +
                       ", but not over the small steps of its derivatives: its curvature and error cannot be "
                       "measured there",
                .held = bounds,
                .helps = "start from other values, or change the model",
                .sides = sides};
    }
    // Parameters that act only together: the khi2 has a valley along their combination, with no minimum
    // in it to step to, however often the fit is run again.
    if (const std::vector<int> together = actingTogether(end); !together.empty()) {
        std::vector<std::string> labels;
        for (const int j : together) labels.push_back(parameterLabel(g.lpa(j)));
        const std::string what = listed(labels) + " act only together";
        return {.what = what,
                .why = what + " (the khi2 depends on one combination of them, not on each)",
                .held = bounds,
                .helps = "fix one of them",
                .sides = sides};
    }
    if (!atMinimum) {
        if (stopped)
            return {.why = "the fit was stopped before the khi2's minimum",
                    .held = bounds,
                    .helps = "click \"Run\" to fit on from there",
                    .sides = sides};
        if (!stepped)
            return {.what = "not at the khi2's minimum (0 cycles)",
                    .why = "the parameters are not at the khi2's minimum (a run of 0 cycles fits nothing)",
                    .held = bounds,
                    .sides = sides};
        // The steps still lowered the khi2 when their number ran out: "Run" goes on from there.
        if (finish == Finish::StepLimit)
            return {.what = "the khi2 is not at a minimum yet",
                    .held = bounds,
                    .helps = "click \"Run\" to fit on from there",
                    .sides = sides};
        // No step lowers the khi2: "Run" would end here again.
        if (!bounds.empty())
            return {.what = "no step lowers the khi2",
                    .why = "no step of the other parameters lowers the khi2, which is not at a minimum",
                    .held = bounds,
                    .helps = onBounds.size() == 1 ? "widen the bound, or start from other values"
                                                  : "widen the bounds, or start from other values",
                    .sides = sides};
        return {.what = "no step lowers the khi2, which has no minimum here within the bounds",
                .helps = "start from other values, or change the bounds or the model",
                .sides = sides};
    }
    // At the minimum: a parameter the khi2 pulls back from its bound is free there.
    std::vector<std::string> heldOnes;
    for (int j = 1; j <= g.m; ++j)
        if (end.held[at(j)] != kFree) heldOnes.push_back(boundText(j, end.held[at(j)], true));
    if (!heldOnes.empty()) {
        const bool one = heldOnes.size() == 1;
        const std::string it = one ? "it" : "them";
        // Every fitted parameter held: there are no others whose errors could be computed.
        const std::string rest =
            heldOnes.size() == static_cast<size_t>(g.m)
                ? std::string(
                      " No other parameter is fitted, so there are no errors to compute: widen the ") +
                      (one ? "bound" : "bounds") + " to fit " + it + "."
                : " The errors of the other parameters are computed with " + it + " held there.";
        return {.why = "the khi2 falls beyond " + it + "." + rest,
                .held = listed(heldOnes),
                .errors = true,
                .sides = end.held};
    }
    if (stopped) return {.what = "at the minimum all the same", .errors = true, .sides = end.held};
    return {.what = "at the khi2's minimum, every step within a tenth of its error",
            .errors = true,
            .status = g.m > 0 ? kConverged : g.ifitstat,
            .sides = end.held};
}

} // namespace

bool newtonStepsAndErrors(std::vector<double>& step, std::vector<double>& error) {
    step.assign(at(g.m) + 1, 0);
    error.assign(at(g.m) + 1, 0);
    return stepsAndErrors(freeIndices(std::vector<int16_t>(at(g.m) + 1, kFree)), step, error);
}

std::string finalEvaluation() {
    for (int16_t p = 1; p <= 43; ++p) g.boundHeld(p) = kFree;
    g.fitEndNote.clear();
    // A fit stopped by command and a run of 0 cycles are evaluated where they stand.
    const bool step = g.m > 0 && g.ncycl > 0 && g.ifitstat != kEndCommand && g.ifitstat != kStopCommand;
    g.finalEvaluationsFrom = g.nkhi2Evaluations;
    g.finalListening = step;
    g.finalStopped = 0;
    int16_t status = setStepScales();
    if (status == 0) status = evaluateFinely();

    // The end command heard during the first derivatives takes no step: they are those of the errors.
    Finish end = Finish::AtMinimum;
    if (status == 0 && step && !endCommand()) end = stepToTheMinimum(status);
    if (status == 0 && step && end != Finish::Failed && !endCommand()) status = tryAgain(end);
    // A click that came during the last evaluations still reaches the fit.
    if (status == 0 && endCommand()) g.ifitstat = kEndCommand;
    g.finalListening = false;
    clearStepScales();
    if (status != 0) {
        g.errorsUnavailable = 1;
        writeLog("final evaluation: status " + plainText(status));
        return g.errorsWhy = "errors unavailable: the last khi2 evaluation failed";
    }
    const std::string why = announce(ending(localPicture(), step, end));
    if (!why.empty()) writeLog("final evaluation: " + why);
    return why;
}
