#include "fit/driver.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/logs.h"
#include "fit/gradient.h"
#include "fit/increments.h"
#include "fit/khi2.h"
#include "platform/clock.h"
#include "platform/forms/pause.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

const char* const kStatusTexts[] = {
    "Singular matrix",
    "Fit successful: all increments are small",
    "Khi2 decreased, but some increments are still big",
    "Khi2 decreased after the increments were diminished",
    "Khi2 did not decreased after the increments were diminished",
    "Fit ended because end command",
    "Fit ended because stop command",
};

void debugLog(const std::string& text) {
    if (g.idebug > 0) writeLog(text);
}

void setStatus(int16_t status) {
    g.ifitstat = status;
    if (g.lc >= 1 && g.lc <= 100) g.sStatCyc(g.lc) = g.sFitStatus(status);
}

void logParameters() {
    if (g.idebug <= 0) return;
    std::string line = "parameters  ";
    for (int i = 1; i <= g.MP; ++i) line += plainText(roundedTo(g.parr(i), 4)) + "  ";
    writeLog(line);
}

// A new value of a free parameter: refused when the parameter is kept above 0 and the value is not.
void takeValue(int16_t p, double v) {
    if (g.ipospar(p) == 0 || v > 0) g.parr(p) = v;
}

// The working values of one call.
struct Fit {
    int16_t stage = 0;               // restarts done: 1 precision / 5, 2 precision x 25
    std::array<double, 44> relInc{}; // last increment of each free parameter relative to its value
    std::array<double, 44> saved{};  // free parameters at the start of the cycle's step
    double w = 5.0;                  // weight of the larger derivative steps of the first cycles
    // Damping of the last damped step, added to the curvature per squared relative change of each
    // parameter; lowered after each damped step that succeeded, 0 while the plain steps do.
    double damping = 0;
    // The curvature and minus the gradient of the cycle, as the damped steps start from them each time.
    std::array<double, 947> am{};
    std::array<double, 44> b{};
    int halvedInARow = 0; // cycles in a row whose step had to be diminished (status 4)
};

// Cycles in a row with a diminished step after which the driver leaves the fit to the final evaluation.
constexpr int kHalvedCycles = 5;

// Evaluates through pfexy; a failure is logged with the step that asked for it. The evaluations of a cycle
// (steps 2 to 6) show the progress.
int16_t evaluate(int step) {
    const int16_t status = pfexy();
    if (status != 0) {
        writeLog("In p2fixy, at step " + plainText(step) +
                 "  exit because istat of Pfexy = " + plainText(status));
        return status;
    }
    if (step >= 2) showFitTimer();
    return status;
}

void changePrecision(double to) {
    writeLog("In p2fixy  pre changes from " + plainText(static_cast<float>(g.pre)) + " to " + plainText(to));
    g.pre = to;
}

bool converged(const Fit& fit) {
    for (int j = 1; j <= g.m; ++j)
        if (std::abs(fit.relInc[j]) > 0.1 * g.pre) return false;
    return true;
}

// A step never takes a size-distribution width below this part of its value: the khi2 is even in the width,
// so near 0 its curvature turns negative and the steps would head for that maximum.
constexpr double kWidthFloor = 0.25;

// Whether value v of parameter p, reached by a step from `from`, lies within the bounds and, for a
// distribution width, not nearer 0 than kWidthFloor of `from`.
bool allowed(int16_t p, double v, double from) {
    const BoundInterval b = boundsOf(p);
    if (v < b.low || v > b.high) return false;
    if (g.idispar(p, 1) > 0 && std::abs(v) < kWidthFloor * std::abs(from)) return false;
    return true;
}

// The first of the factors 1, 1/2 .. 1/2^19 that keeps every free parameter's move by factor x inc(j)
// allowed; 0 when none does.
template <class Increment> double allowedFactor(Increment inc) {
    double factor = 1.0;
    for (int t = 0; t < 20; ++t) {
        bool inside = true;
        for (int j = 1; j <= g.m && inside; ++j) {
            const int16_t p = g.lpa(j);
            inside = allowed(p, g.parr(p) + inc(j) * factor, g.parr(p));
        }
        if (inside) return factor;
        factor *= 0.5;
    }
    return 0;
}

// Keeps the step inside the bounds by halving it, at most 20 times. When no factor fits, a value outside
// its bounds (a start outside them) takes the step whole, as it stands; a value on a bound that the step
// pushes outwards stays on it while the others take the step (-1). Gives the factor applied, 0 for a step
// taken whole.
double boundStep() {
    const double factor = allowedFactor([](int j) { return g.dpar(j); });
    if (factor > 0) {
        for (int j = 1; j <= g.m; ++j) g.dpar(j) *= factor;
        return factor;
    }
    for (int j = 1; j <= g.m; ++j) {
        const BoundInterval b = boundsOf(g.lpa(j));
        if (g.parr(g.lpa(j)) < b.low || g.parr(g.lpa(j)) > b.high) return 0;
    }
    return -1;
}

// A value reached by a step that was kept within the bounds: the rounding of the step's last digit must not
// take it past a bound, from where every later step would be taken whole.
double withinBounds(int16_t p, double v) {
    const BoundInterval b = boundsOf(p);
    return std::clamp(v, b.low, b.high);
}

// The step: an increment of 1E7 times the parameter or more is dropped for this cycle. `bounded`: the step
// was kept within the bounds.
void takeStep(Fit& fit, bool bounded) {
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        const double v = g.parr(p);
        const double rel = g.dpar(j) / stepScale(p, v);
        if (std::abs(rel) >= 1e7)
            g.dpar(j) = 0;
        else
            fit.relInc[j] = rel;
        takeValue(p, bounded ? withinBounds(p, v + g.dpar(j)) : v + g.dpar(j));
    }
}

enum class Outcome { Decrease, GiveUp, Failed };

// Halves the step until khi2 decreases, each halving followed by the bottom of the parabola through the
// last three khi2 values; gives up after 9 halvings.
Outcome halve(Fit& fit, double& f, int16_t& status) {
    for (;;) {
        setStatus(4);
        g.bphi = g.cphi;
        ++g.ld;
        debugLog("  decrease the increment, cycle ld=" + plainText(g.ld));
        if (g.ld >= 10) return Outcome::GiveUp;
        f *= 0.5;
        for (int j = 1; j <= g.m; ++j) g.parr(g.lpa(j)) -= f * g.dpar(j);
        applyLinks();
        logParameters();
        if ((status = evaluate(5)) != 0) return Outcome::Failed;
        g.cphi = g.FO;
        const std::string khi2s = "  Khi2 :    aphi=" + plainText(roundedTo(g.aphi, 2)) +
                                  "  bphi=" + plainText(roundedTo(g.bphi, 2)) +
                                  "  cphi=" + plainText(roundedTo(g.cphi, 2));
        debugLog(khi2s);
        g.den = g.aphi + g.bphi - 2 * g.cphi;
        const double t = (g.ecar - 1) * g.cphi;
        if (t != 0 && g.lc <= 100) g.curvcyc(g.lc) = g.den / t;
        if (g.den <= 0) continue;

        debugLog("  Calculate at Khi2 at the bottom of the parabola");
        float q = static_cast<float>((g.aphi - g.bphi) * 0.5 / g.den);
        // The parabola's bottom is kept within the bounds like the step, and left when it fails: the next
        // halving goes on from the halved point.
        const double inside = allowedFactor([&](int j) { return q * (f * g.dpar(j)); });
        if (inside == 0) continue;
        q = static_cast<float>(q * inside);
        std::array<double, 44> halved{};
        for (int j = 1; j <= g.m; ++j) {
            const int16_t p = g.lpa(j);
            const double s = f * g.dpar(j);
            halved[j] = g.parr(p);
            takeValue(p, withinBounds(p, g.parr(p) + q * s));
            fit.relInc[j] = static_cast<float>(q + 1) * s / stepScale(p, g.parr(p));
        }
        applyLinks();
        logParameters();
        if ((status = evaluate(6)) != 0) return Outcome::Failed;
        g.dphi = g.FO;
        debugLog(khi2s + "  dphi=" + plainText(roundedTo(g.dphi, 2)));
        if (g.dphi < g.aphi) {
            g.cphi = g.dphi;
            return Outcome::Decrease;
        }
        for (int j = 1; j <= g.m; ++j) g.parr(g.lpa(j)) = halved[j];
        applyLinks();
    }
}

// Puts the free parameters back to their values at the start of the cycle's step.
void restoreSaved(const Fit& fit) {
    for (int j = 1; j <= g.m; ++j) g.parr(g.lpa(j)) = fit.saved[j];
    applyLinks();
}

bool negativeCurvature(const Fit& fit) {
    for (int j = 1; j <= g.m; ++j)
        if (fit.am[static_cast<size_t>(j * (j + 1) / 2)] < 0) return true;
    return false;
}

// The khi2 is even in a size-distribution width: it has a maximum or a minimum at 0. Where its curvature
// along a width is negative, a plain step that takes the width against the fall of the khi2 heads for that
// maximum; taken whenever the other parameters lower the khi2, such steps draw the width to 0, where it no
// longer acts. The damped steps go down the khi2 instead.
bool climbsAWidth(const Fit& fit) {
    for (int j = 1; j <= g.m; ++j)
        if (g.idispar(g.lpa(j), 1) > 0 && fit.am[static_cast<size_t>(j * (j + 1) / 2)] < 0 &&
            g.dpar(j) * fit.b[j] < 0)
            return true;
    return false;
}

// Damped steps, where the plain one cannot go: a curvature that is not positive along some parameter, or a
// step that did not lower the khi2 however halved. Each adds the damping diagadd to the curvature's
// diagonal, per squared relative change of each parameter (so that parameters of any size take it alike),
// and is raised ten times until the khi2 falls; it starts where the last success left it, or where it
// makes every diagonal element positive. A large damping turns the step towards the gradient, short enough
// to lower the khi2 wherever the khi2 is not at its minimum.
Outcome damped(Fit& fit, int16_t& status) {
    constexpr int kRaises = 12;
    const int m = g.m;
    std::array<double, 44> scale{};
    double largest = 0, negative = 0;
    for (int j = 1; j <= m; ++j) {
        const int16_t p = g.lpa(j);
        scale[j] = stepScale(p, fit.saved[j]);
        const double d = fit.am[static_cast<size_t>(j * (j + 1) / 2)] * scale[j] * scale[j];
        if (!std::isfinite(d)) return Outcome::GiveUp;
        largest = std::max(largest, std::abs(d));
        negative = std::max(negative, -d);
    }
    double lambda = std::max({fit.damping, 2 * negative, 1e-3 * largest});
    if (!(lambda > 0)) lambda = 1;
    Array2<double> a(1, m, 1, m);
    for (int raise = 0; raise < kRaises; ++raise, lambda *= 10) {
        g.diagadd = lambda;
        for (int i = 1; i <= m; ++i) {
            for (int j = 1; j <= i; ++j) a(i, j) = a(j, i) = fit.am[static_cast<size_t>(i * (i - 1) / 2 + j)];
            a(i, i) += lambda / (scale[i] * scale[i]);
            g.B(i) = fit.b[i];
        }
        if (!solveByColumnPivots(m, a, g.B, g.dpar)) continue;
        debugLog("  damped step, diagadd=" + plainText(lambda));
        takeStep(fit, boundStep() != 0);
        applyLinks();
        logParameters();
        if ((status = evaluate(5)) != 0) return Outcome::Failed;
        g.cphi = g.FO;
        debugLog("  Khi2 :    aphi=" + plainText(roundedTo(g.aphi, 4)) +
                 "  cphi=" + plainText(roundedTo(g.cphi, 4)));
        if (g.cphi < g.aphi) {
            fit.damping = lambda / 10;
            return Outcome::Decrease;
        }
        restoreSaved(fit);
    }
    fit.damping = 0;
    return Outcome::GiveUp;
}

} // namespace

BoundInterval boundsOf(int16_t p) {
    const double a = g.parlim(p, 1), b = g.parlim(p, 2);
    return {std::min(a, b), std::max(a, b)};
}

void applyLinks() {
    for (int i = 1; i <= g.MP; ++i) {
        const int16_t target = g.linkpar(i);
        if (g.ipa(i) == 2 && target >= 1 && target < i)
            g.parr(i) = g.alink(i, 1) * g.parr(target) + g.alink(i, 2);
    }
}

void fitProgress() {
    const DateTime now = clockNow();
    g.tfit(2) = static_cast<float>(now.hour * 3600 + now.minute * 60 + now.second) - g.tfit(1);
}

std::string fitTimerCaption() {
    return "current cycle: " + plainText(g.lc) + "\n\r" + "Elapsed time: " + plainText(g.tfit(2));
}

int16_t p2fixy() {
    // Every khi2 of the fit adds to one open trace, written out when the fit ends.
    const Khi2TraceSession trace;
    for (int s = 1; s <= 7; ++s) g.sFitStatus(s) = kStatusTexts[s - 1];
    g.errorsWhy.clear();
    g.fitEndNote.clear();
    g.finalEvaluations = 0;
    g.finalStopped = 0;
    for (int16_t p = 1; p <= 43; ++p) g.boundHeld(p) = 0;
    // The history is this call's: a run of 0 cycles shows none of an earlier fit's.
    g.lclast = std::clamp<int32_t>(g.lc, 0, 100);
    Fit fit;
    const int m = g.m;

    for (;;) { // a pass
        g.sFitOn = "yes";
        g.icurv = 0;
        g.ecar = 1 + g.pre;
        g.ifitstat = 0;
        g.bphi = 0;
        debugLog(" ");
        debugLog("p2fixy ");
        debugLog(" ");
        for (int j = 1; j <= m; ++j)
            for (int i = 1; i <= m; ++i) g.AMfull(i, j) = 0;
        if (int16_t status = evaluate(1)) return status;
        g.aphi = g.FO;
        if (g.ncycl == 0) {
            writeLog("In p2fixy,  exit because ncycl=" + plainText(g.ncycl) + "  or  iendstop=" + "0");
            return 0;
        }

        for (;;) { // a cycle
            ++g.lc;
            g.diagadd = 0;
            showFitTimer();
            debugLog(" ");
            debugLog("beginning of cycle lc=" + plainText(g.lc));
            fitCycleRedraw();
            const double L = static_cast<float>(g.lc);
            g.ecar = 1 + g.pre * (1 + fit.w / (L * L));
            if (g.ecar > 1.5) g.ecar = 1.5;
            if (g.lc <= 100) {
                g.ecarcyc(g.lc) = g.ecar;
                g.precyc(g.lc) = g.pre;
                g.curvcyc(g.lc) = 0;
            }
            if (g.lc > g.ncycl) {
                writeLog("In p2fixy,  exit because lc=" + plainText(g.lc) + " > ncycl=" + plainText(g.ncycl) +
                         "  or  sFitOn=" + g.sFitOn);
                return 0;
            }
            // The end command, given during an earlier cycle's pause: the fit keeps that cycle's values.
            if (g.iendstop == 1) {
                setStatus(6);
                writeLog("In p2fixy,  exit because of the end command at lc=" + plainText(g.lc));
                return 0;
            }
            for (int j = 1; j <= m; ++j) g.B(j) = 0;
            forms::pause(100);
            if (g.idebug > 0) {
                std::string line = "P2FIXY start. Parameters: ";
                for (int i = 1; i <= g.MP; ++i) line += " " + plainText(g.parr(i));
                writeLog(line);
            }
            if (int16_t status = evaluate(2)) return status;
            g.aphi = g.FO;
            debugLog("1st calculation of pfexy done. APHI = " + plainText(roundedTo(g.aphi, 4)));
            // pfexy gives 0 only over enough points: the model meets every point, nothing is left to fit.
            if (g.aphi == 0) {
                setStatus(2);
                g.lclast = g.lc;
                if (g.lc <= 100) g.khi2cyc(g.lc) = 0;
                g.sFitOn = "no";
                writeLog("In p2fixy,  exit because khi2=0: the model fits every point");
                return 0;
            }

            g.ld = 0;
            double f = 1.0;
            for (int j = 1; j <= m; ++j) fit.saved[j] = g.parr(g.lpa(j));
            for (long i = 1; i <= static_cast<long>(m) * (m + 1) / 2; ++i) g.AM(i) = 0;
            g.icurv = 1;
            writeLog("calculation of pfexy done after AM(ij) init");
            if (int16_t status = evaluate(3)) return status;
            g.aphi = g.FO;
            for (long i = 1; i <= static_cast<long>(m) * (m + 1) / 2; ++i)
                fit.am[static_cast<size_t>(i)] = g.AM(i);
            for (int j = 1; j <= m; ++j) fit.b[j] = g.B(j);
            g.lclast = g.lc;
            if (g.lc <= 100) g.khi2cyc(g.lc) = g.aphi;

            // The plain Newton step wherever the curvature is positive along every parameter; the damped
            // steps where it is not, or where the plain step and its halvings do not lower the khi2.
            Outcome outcome = Outcome::GiveUp;
            // Along a negative curvature the plain step may still lower the khi2, but it is not halved
            // towards a maximum: it is damped instead.
            const bool indefinite = negativeCurvature(fit);
            bool damp = false, cutByBounds = false;
            g.ld = 0;
            debugLog("before matrix inversion");
            if (pinvam() == 2) return 102;
            writeLog("after matrix inversion");
            g.icurv = 0;
            if (climbsAWidth(fit)) {
                debugLog("the step heads for the maximum of the khi2 at a width of 0");
                damp = true;
            } else {
                // A step cut short by the bounds is small for that reason alone: it cannot tell convergence.
                const double factor = boundStep();
                cutByBounds = factor < 1 && factor != 0;
                takeStep(fit, factor != 0);
                applyLinks();
                logParameters();
                if (int16_t status = evaluate(4)) return status;
                g.cphi = g.FO;
                setStatus(3);
                debugLog("Khi2 :    aphi=" + plainText(roundedTo(g.aphi, 4)) + "  bphi=" +
                         plainText(roundedTo(g.bphi, 4)) + "  cphi=" + plainText(roundedTo(g.cphi, 4)));

                g.ld = 0;
                outcome = Outcome::Decrease;
                if (!(g.cphi < g.aphi)) {
                    debugLog("Khi2 did not decrease");
                    int16_t status = 0;
                    outcome = indefinite ? Outcome::GiveUp : halve(fit, f, status);
                    if (outcome == Outcome::Failed) return status;
                }
                if (outcome == Outcome::GiveUp) {
                    restoreSaved(fit);
                    damp = true;
                }
            }
            if (damp) {
                g.icurv = 0;
                debugLog("curvature not positive or step failed: damped steps");
                int16_t status = 0;
                outcome = damped(fit, status);
                if (outcome == Outcome::Failed) return status;
                setStatus(outcome == Outcome::GiveUp ? 5 : 4);
            } else {
                fit.damping = 0;
            }
            if (outcome == Outcome::GiveUp) {
                setStatus(5);
                debugLog(
                    "  decreasing the increments did not improve the Khi2, we put back the last parameters "
                    "and leave.");
                restoreSaved(fit);
            } else {
                debugLog("Khi2 decreased");
                g.aphi = g.cphi;
                // A damped step, or one cut short by the bounds, is short for that reason, and a step along a
                // negative curvature does not end at a minimum: none of them tells convergence.
                if (!damp && !cutByBounds && !indefinite && converged(fit))
                    setStatus(2);
                else
                    debugLog("but at least one parameter changed more than   pre");
            }

            timeStamp();
            // Steps that had to be diminished cycle after cycle: the one-sided derivatives no longer describe
            // the khi2 (a narrow valley of strongly correlated parameters), and the cycles creep along it.
            // The final evaluation, with its exact derivatives, goes on from here.
            fit.halvedInARow = g.ifitstat == 4 ? fit.halvedInARow + 1 : 0;
            if (fit.halvedInARow >= kHalvedCycles) {
                writeLog("In p2fixy,  exit because the steps were diminished in " + plainText(kHalvedCycles) +
                         " cycles in a row at lc=" + plainText(g.lc));
                return 0;
            }
            if (g.ifitstat == 3 || g.ifitstat == 4) continue;
            // The pass ended (converged or given up): restart with a finer, then a coarser precision while
            // the khi2 is high, then once with the usual precision and steps.
            if (fit.stage == 0 && (g.aphi > 2.0 || g.lc == 1)) {
                fit.stage = 1;
                changePrecision(g.pre / 5);
            } else if (fit.stage == 1 && (g.aphi > 2.0 || g.lc == 1)) {
                fit.stage = 2;
                changePrecision(g.pre * 25);
            } else if (g.ecar - 1 <= 0.011) {
                g.sFitOn = "no";
                return 0;
            } else {
                changePrecision(static_cast<float>(0.01));
                fit.w = 0;
            }
            break;
        }
    }
}
