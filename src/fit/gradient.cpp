#include "fit/gradient.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/logs.h"
#include "fit/driver.h"
#include "fit/khi2.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// Below this a value takes an absolute step: a step relative to it would not change the model.
constexpr double kAtZero = 1e-20;

// Moves parameter p to v with its linked copies, as a step of the fit moves them; a size-distribution width
// also rebuilds its slot's distribution table, so that the model sees the moved width (a linked width's
// table follows at the khi2).
void moveParameter(int16_t p, double v) {
    g.parr(p) = v;
    applyLinks();
    const int16_t slot = g.idispar(p, 1);
    if (slot > 0) {
        g.idistrib(slot) = g.idispar(p, 2);
        g.ipdistrib(slot) = static_cast<float>(v);
        g.istat = distribWeights(slot);
    }
}

// The two values at which a parameter's derivatives are taken: p (1 + h) and p (1 + 2h) for a value away
// from 0, p + h s and p + 2h s with the absolute scale s at 0 or where a scale is set for the parameter.
struct Steps {
    double scale, first, second;
};
Steps stepsOf(int16_t p, double p0, double e2) {
    const double set = g.derivScale(p);
    if (set > 0) return {set, p0 + set * (g.ecar - 1), p0 + set * (e2 - 1)};
    const double s = stepScale(p, p0);
    if (std::abs(p0) >= kAtZero) return {s, p0 * g.ecar, p0 * e2};
    return {s, p0 + s * (g.ecar - 1), p0 + s * (e2 - 1)};
}

void logAtZero(const char* index, int j, double p0, double step) {
    if (g.idebug <= 0) return;
    const int16_t p = g.lpa(j);
    writeLog("in pfexy, " + std::string(index) + "=" + plainText(j) + " lpa(" + plainText(j) +
             ")=" + plainText(p) + " parameter(" + plainText(p) + ")=" + plainText(roundedTo(p0, 5)) +
             "  is at 0: absolute step " + plainText(step));
}

long packed(long j, long k) {
    return j * (j - 1) / 2 + k;
}

// 0 is the khi2 of a perfect fit when enough points were used; with too few it is no khi2 at all: the
// message says so.
bool noKhi2(double f0, int m) {
    if (!(f0 == 0 && g.khi2km - m < 1)) return false;
    writeLog("in pfexy  no khi2: " + plainText(g.khi2km) + " points used, m=" + plainText(m));
    forms::MsgBox("The khi2 cannot be calculated: " + plainText(g.khi2km) + " data points are used for " +
                  plainText(m) + " free parameters." + "\n\r" +
                  "A fit needs more data points than free parameters.");
    return true;
}

// AMfull, half the curvature AM in full, and its check.
void fullCurvature(int m) {
    for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= j; ++i) g.AMfull(i, j) = g.AMfull(j, i) = 0.5 * g.AM(packed(j, i));
    checkCurvature();
}

// Where the khi2 of each derivative step stands in the batch: the two steps of each free parameter, and the
// pairs (j, k), k < j, at their first steps (packed).
struct DerivativeSteps {
    std::vector<int> first, second, pair;
};

// Adds the khi2 of every derivative step to the batch, each parameter moved to its step and back in turn.
DerivativeSteps addDerivativeSteps(Khi2Batch& batch, double e2) {
    const int m = g.m;
    DerivativeSteps d{std::vector<int>(static_cast<size_t>(m) + 1),
                      std::vector<int>(static_cast<size_t>(m) + 1),
                      std::vector<int>(static_cast<size_t>(packed(m + 1, 0)) + 1)};
    for (int j = 1; j <= m; ++j) {
        const int16_t p = g.lpa(j);
        const double p0 = g.parr(p);
        const Steps st = stepsOf(p, p0, e2);
        moveParameter(p, st.first);
        d.first[static_cast<size_t>(j)] = batch.add();
        moveParameter(p, st.second);
        d.second[static_cast<size_t>(j)] = batch.add();
        moveParameter(p, p0);
    }
    for (int j = 2; j <= m; ++j) {
        const int16_t pj = g.lpa(j);
        const double p0 = g.parr(pj);
        moveParameter(pj, stepsOf(pj, p0, e2).first);
        for (int k = 1; k < j; ++k) {
            const int16_t pk = g.lpa(k);
            const double pk0 = g.parr(pk);
            moveParameter(pk, stepsOf(pk, pk0, e2).first);
            d.pair[static_cast<size_t>(packed(j, k))] = batch.add();
            moveParameter(pk, pk0);
        }
        moveParameter(pj, p0);
    }
    return d;
}

} // namespace

double stepScale(int16_t p, double v) {
    if (std::abs(v) >= kAtZero) return v;
    if (std::abs(g.parr0(p)) >= kAtZero) return std::abs(g.parr0(p));
    const BoundInterval b = boundsOf(p);
    const double halfSpan = (b.high - b.low) / 2;
    if (std::isfinite(halfSpan) && halfSpan >= kAtZero) return halfSpan;
    return 1.0;
}

int16_t pfexy() {
    const Khi2TraceSession trace; // the khi2 and its derivatives' evaluations add to one open trace
    const int m = g.m;
    const double h = g.ecar - 1;
    const double e2 = g.ecar + h;
    // The khi2 at the parameters, then with the curvature the khi2 of every derivative step: where the batch
    // takes them down, they all run at once (it does so only where the khi2 cannot fail for too few points).
    Khi2Batch batch(g.icurv != 0 ? 1 + 2 * m + m * (m - 1) / 2 : 1);
    const int at0 = batch.add();
    DerivativeSteps steps;
    if (batch.deferred()) {
        if (g.icurv != 0) steps = addDerivativeSteps(batch, e2);
        batch.run();
    }
    const double f0 = batch.value(at0);
    g.khi2sum = f0;
    if (noKhi2(f0, m)) return 1;
    g.valKhi2 = f0;
    writeLog("in pfexy  Khi2=" + plainText(roundedTo(f0, 4)));

    if (g.icurv != 0) {
        for (int j = 1; j <= m; ++j) g.B(j) = 0;
        for (long i = 1; i <= packed(m + 1, 0); ++i) g.AM(i) = 0;
        writeLog("in pfexy, 2nd part and diagonal elements calculation     m=" + plainText(m));
        const double gg = 1 / (h * h);
        if (!batch.deferred()) steps = addDerivativeSteps(batch, e2); // one after another, here
        const std::vector<int>&first = steps.first, &second = steps.second, &pair = steps.pair;

        for (int j = 1; j <= m; ++j) {
            const int16_t p = g.lpa(j);
            const double p0 = g.parr(p);
            const Steps st = stepsOf(p, p0, e2);
            if (std::abs(p0) < kAtZero) logAtZero("j", j, p0, st.first - p0);
            const double f1 = g.khi2j = batch.value(first[static_cast<size_t>(j)]);
            const double f2 = g.khi2k = batch.value(second[static_cast<size_t>(j)]);
            g.B(j) = (3 * f0 + f2 - 4 * f1) * 0.5 / h / st.scale;
            g.der1(j) = -g.B(j);
            const long jj = packed(j + 1, 0);
            g.AM(jj) = (f2 - 2 * f1 + f0) * gg / st.scale / st.scale + g.diagadd;
            if (g.idebug > 0)
                writeLog("j=" + plainText(j) + "  khi2j=" + plainText(roundedTo(f1, 4)) + "  khi2k=" +
                         plainText(roundedTo(f2, 4)) + "  B(j)=" + plainText(roundedTo(g.B(j), 4)) +
                         "  AM(ij)=" + plainText(roundedTo(g.AM(jj), 4)));
        }

        // f(pj + h sj, pk + h sk) - f0 = h (sj fj + sk fk) + h²/2 (sj² fjj + 2 sj sk fjk + sk² fkk), B = -f'.
        writeLog("in pfexy, non diagonal elements calculation     m=" + plainText(m));
        for (int j = 2; j <= m; ++j) {
            const int16_t pj = g.lpa(j);
            const Steps sj = stepsOf(pj, g.parr(pj), e2);
            const double ajj = g.AM(packed(j + 1, 0));
            for (int k = 1; k < j; ++k) {
                const int16_t pk = g.lpa(k);
                const Steps sk = stepsOf(pk, g.parr(pk), e2);
                const double f12 = g.khi2k = batch.value(pair[static_cast<size_t>(packed(j, k))]);
                const double akk = g.AM(packed(k + 1, 0));
                g.AM(packed(j, k)) =
                    ((sk.scale * g.B(k) + sj.scale * g.B(j)) * h + (f12 - f0)) * gg / sj.scale / sk.scale -
                    (sk.scale * akk / sj.scale + sj.scale * ajj / sk.scale) * 0.5;
            }
        }
        // The khi2 is even in a size-distribution width, so at a width of 0 its slope is 0 whichever way it
        // falls: the step would never leave 0. The difference over the width's first step says which way
        // the khi2 falls, and the step takes the width that way.
        for (int j = 1; j <= m; ++j) {
            const int16_t p = g.lpa(j);
            if (g.idispar(p, 1) <= 0 || !(std::abs(g.parr(p)) < kAtZero)) continue;
            const Steps st = stepsOf(p, g.parr(p), e2);
            g.B(j) = (f0 - batch.value(first[static_cast<size_t>(j)])) / h / st.scale;
        }
    }

    g.khi2sum = g.FO = f0;
    writeLog("End of pfexy   ecar=" + plainText(g.ecar) + "  FO=" + plainText(g.FO) +
             "  valKhi2=" + plainText(g.valKhi2));
    fullCurvature(m);
    return 0;
}

namespace {

// The steps of the central differences: parameter j moved by -d and +d, d its scale times ecar - 1. A
// parameter held positive whose lower step would come nearer 0 than half its value is moved by +d and +2d
// instead (one-sided differences): a step cut short to stay above 0 would move the khi2 by less than the
// rounding of the model values where the value is small beside its error.
struct CentralStep {
    double d;
    bool forward;
};
CentralStep centralStep(int16_t p, double p0, double h) {
    const double d = stepsOf(p, p0, 1 + 2 * h).scale * h;
    if (g.ipospar(p) == 1 && p0 > 0 && std::abs(d) > 0.5 * p0) return {std::abs(d), true};
    return {d, false};
}

struct CentralSteps {
    // plus: +d; minus: -d, or +2d for a one-sided parameter; both, neither: the pairs (j, k), k < j, packed,
    // moved together by +d and by -d (-1 where one of them is one-sided)
    std::vector<int> plus, minus, both, neither;
};

CentralSteps addCentralSteps(Khi2Batch& batch, const std::vector<CentralStep>& d) {
    const int m = g.m;
    const size_t pairs = static_cast<size_t>(packed(m + 1, 0)) + 1;
    CentralSteps c{std::vector<int>(static_cast<size_t>(m) + 1), std::vector<int>(static_cast<size_t>(m) + 1),
                   std::vector<int>(pairs), std::vector<int>(pairs, -1)};
    for (int j = 1; j <= m; ++j) {
        const int16_t p = g.lpa(j);
        const double p0 = g.parr(p);
        const CentralStep& s = d[static_cast<size_t>(j)];
        moveParameter(p, p0 + s.d);
        c.plus[static_cast<size_t>(j)] = batch.add();
        moveParameter(p, s.forward ? p0 + 2 * s.d : p0 - s.d);
        c.minus[static_cast<size_t>(j)] = batch.add();
        moveParameter(p, p0);
    }
    for (int j = 2; j <= m; ++j) {
        const int16_t pj = g.lpa(j);
        const double pj0 = g.parr(pj);
        const CentralStep& sj = d[static_cast<size_t>(j)];
        for (int k = 1; k < j; ++k) {
            const int16_t pk = g.lpa(k);
            const double pk0 = g.parr(pk);
            const CentralStep& sk = d[static_cast<size_t>(k)];
            const size_t at = static_cast<size_t>(packed(j, k));
            for (const double sign : {1.0, -1.0}) {
                if (sign < 0 && (sj.forward || sk.forward)) continue;
                moveParameter(pj, pj0 + sign * sj.d);
                moveParameter(pk, pk0 + sign * sk.d);
                (sign > 0 ? c.both : c.neither)[at] = batch.add();
            }
            moveParameter(pk, pk0);
        }
        moveParameter(pj, pj0);
    }
    return c;
}

} // namespace

int16_t pfexyCentral() {
    const Khi2TraceSession trace;
    const int m = g.m;
    const double h = g.ecar - 1;
    std::vector<CentralStep> d(static_cast<size_t>(m) + 1, {0, false});
    for (int j = 1; j <= m; ++j) d[static_cast<size_t>(j)] = centralStep(g.lpa(j), g.parr(g.lpa(j)), h);
    Khi2Batch batch(1 + 2 * m + m * (m - 1));
    const int at0 = batch.add();
    CentralSteps steps;
    if (batch.deferred()) {
        steps = addCentralSteps(batch, d);
        batch.run();
    }
    const double f0 = batch.value(at0);
    g.khi2sum = f0;
    if (noKhi2(f0, m)) return 1;
    g.valKhi2 = f0;
    if (!batch.deferred()) steps = addCentralSteps(batch, d);
    for (long i = 1; i <= packed(m + 1, 0); ++i) g.AM(i) = 0;
    for (int j = 1; j <= m; ++j) {
        const size_t J = static_cast<size_t>(j);
        const double dj = d[J].d;
        const double fp = batch.value(steps.plus[J]), fm = batch.value(steps.minus[J]);
        // One-sided: fm is the khi2 at +2d, and the gradient the three-point forward difference.
        g.B(j) = d[J].forward ? -(4 * fp - fm - 3 * f0) / (2 * dj) : -(fp - fm) / (2 * dj);
        g.der1(j) = -g.B(j);
        g.AM(packed(j + 1, 0)) = (d[J].forward ? fm - 2 * fp + f0 : fp - 2 * f0 + fm) / (dj * dj) + g.diagadd;
    }
    // f(x + a) + f(x - a) = 2 f(x) + a' H a to the fourth order: with a along j and k together, less the
    // same along each alone, the cross term; with a one-sided parameter, f(x + a) less the same along each
    // alone, to the first order.
    for (int j = 2; j <= m; ++j)
        for (int k = 1; k < j; ++k) {
            const size_t J = static_cast<size_t>(j), K = static_cast<size_t>(k),
                         at = static_cast<size_t>(packed(j, k));
            const double both = batch.value(steps.both[at]);
            const double plusJ = batch.value(steps.plus[J]), plusK = batch.value(steps.plus[K]);
            if (steps.neither[at] < 0) {
                g.AM(packed(j, k)) = (both - plusJ - plusK + f0) / (d[J].d * d[K].d);
                continue;
            }
            const double along = both + batch.value(steps.neither[at]);
            const double alone = plusJ + batch.value(steps.minus[J]) + plusK + batch.value(steps.minus[K]);
            g.AM(packed(j, k)) = (along - alone + 2 * f0) / (2 * d[J].d * d[K].d);
        }
    g.khi2sum = g.FO = f0;
    writeLog("End of pfexy (central differences)   ecar=" + plainText(g.ecar) + "  FO=" + plainText(g.FO));
    fullCurvature(m);
    return 0;
}

int16_t checkCurvature() {
    const int m = g.m;
    g.curvBadPar = 0;
    auto bad = [](int16_t code, int j) {
        g.icurvCheck = code;
        g.curvBadPar = g.lpa(j);
        return code;
    };
    for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= m; ++i)
            if (!std::isfinite(g.AMfull(i, j))) return bad(2, j);
    for (int j = 1; j <= m; ++j)
        if (!(g.AMfull(j, j) > 0)) return bad(3, j);
    // Cholesky factorisation on a copy: a pivot that is not positive means no minimum along some direction.
    Array2<double> l(1, m, 1, m);
    for (int j = 1; j <= m; ++j) {
        double d = g.AMfull(j, j);
        for (int k = 1; k < j; ++k) d -= l(j, k) * l(j, k);
        if (!(d > 0)) return bad(4, j);
        l(j, j) = std::sqrt(d);
        for (int i = j + 1; i <= m; ++i) {
            double s = g.AMfull(i, j);
            for (int k = 1; k < j; ++k) s -= l(i, k) * l(j, k);
            l(i, j) = s / l(j, j);
        }
    }
    g.icurvCheck = 1;
    return 1;
}
