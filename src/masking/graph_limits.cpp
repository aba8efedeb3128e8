#include "masking/graph_limits.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/logs.h"
#include "graphics/axes.h"
#include "graphics/fmenuscal.h"
#include "masking/q_conversions.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace graph_limits {

double radialExtent(int32_t nx, int32_t ny, double xc, double yc) {
    const double ex = std::abs(xc - 0.5 * nx) + 0.57 * nx;
    const double ey = std::abs(yc - 0.5 * ny) + 0.57 * ny;
    return std::max(ex, ey);
}

float abscissaScale(double w, double xmax, float xminR4, float step1D) {
    if (step1D != 0) return step1D;
    const auto scale = static_cast<float>(w / (xmax - static_cast<double>(xminR4)));
    // Equal limits leave no span to spread the bins over: one abscissa unit takes the graph's width.
    if (!std::isfinite(scale) || scale == 0) return static_cast<float>(w);
    return scale;
}

Range curveAbscissaLimits(double lo, double hi) {
    const double span = hi > lo ? hi - lo : std::abs(hi);
    return {lo - 0.05 * span, hi + std::max(std::min(0.1 * std::abs(hi), span), 0.05 * span)};
}

Range curveOrdinateLimits(double lo, double hi) {
    // Values all alike and not above 0 (the logarithm of a flat curve below 1) have no span to take a
    // tenth of: a tenth of their size gives the graph its height.
    const double span = hi > lo ? hi - lo : std::abs(hi);
    const double ymax = hi > 0 ? 1.1 * hi : hi + 0.1 * span;
    return {lo - 0.1 * (ymax - lo), ymax};
}

bool automaticYmax(int16_t code, const OrdinateExtremes& e, double& ymax) {
    double v = 0;
    switch (code) {
    case 1:
        v = e.ymaxS1 - e.bckGraph;
        break;
    case 2:
    case 4:
        v = qconv::ordTransform(static_cast<float>(e.ymaxS1), code, static_cast<float>(e.xmaxS1), e.ibacksub,
                                e.bckGraph);
        break;
    case 3:
    case 5:
        v = 1.2 / (e.invIMax - e.bckGraph);
        break;
    case 6:
    case 7:
        v = 1.2 * (e.q2IMax / e.IAtQMax) * (static_cast<double>(e.IAtQMax) - e.bckGraph);
        break;
    case 8:
        v = 1.2 * (static_cast<double>(e.qpIMax) / e.IAtQMax) * (static_cast<double>(e.IAtQMax) - e.bckGraph);
        break;
    default:
        return false;
    }
    // A graph of zero or infinite height cannot be drawn: the limits in force stay.
    if (!std::isfinite(v) || v == 0) return false;
    ymax = v;
    return true;
}

} // namespace graph_limits

namespace {

std::string limitsLine(const std::string& head) {
    return head + plainText(g.iregs) + "   iiq=" + plainText(g.iiq) + "   axi(1)=" + plainText(g.xminS(1)) +
           "  axa(1)=" + plainText(g.xmaxS(1)) + "   axi(2)=" + plainText(g.xminS(2)) +
           "  axa(2)=" + plainText(g.xmaxS(2)) + "   axi(3)=" + plainText(g.xminS(3)) +
           "  axa(3)=" + plainText(g.xmaxS(3));
}

// The unit of the abscissa the graph settings show: 1 cells, 2 Q (whatever its transform).
int32_t unitOfAbscissaList() {
    return axes::abscissaChoice() == "cell_number" ? 1 : 2;
}

// The points of the curves read: inxny a file, the files one after the other.
long curvePointCount() {
    return static_cast<long>(std::max(g.ndlu, 0)) * std::max(g.inxny, 0);
}

// The lowest and highest abscissa, in the abscissa transform `code`, of the points of the curves read that
// hold an intensity, wherever their file lies (the first point of file 1 and point npt1D when none does).
graph_limits::Range curvePointsAbscissae(int16_t code) {
    const auto shown = [code](double q) {
        return code == 1 ? q : absTransform(static_cast<float>(q), code, 1, 1.0f, 0);
    };
    const long last = std::min({curvePointCount(), g.absPoint.ubound(), g.amt.ubound()});
    graph_limits::Range r;
    bool found = false;
    for (long i = 1; i <= last; ++i) {
        if (g.amt(i) == 0) continue;
        const double x = shown(g.absPoint(i));
        if (!std::isfinite(x)) continue;
        r.from = found ? std::min(r.from, x) : x;
        r.to = found ? std::max(r.to, x) : x;
        found = true;
    }
    if (!found) {
        const double a = shown(g.absPoint(1)),
                     b = shown(g.absPoint(std::clamp<long>(g.npt1D, 1, g.absPoint.ubound())));
        r = {std::min(a, b), std::max(a, b)};
    }
    return r;
}

// The single float nearest to a limit; the limit itself beyond the singles. Rounded out of line: g++ 12's
// vectoriser (at -O3) packs the roundings of the two limits into vector conversions and a later pass folds
// the narrowing and the widening away as if they were none, which left the doubles.
double nearestSingleLimit(double v) {
    const std::optional<float> s = nearestSingle(v);
    return s ? static_cast<double>(*s) : v;
}

// The limits of curves read in the abscissa transform `code`: their points' own range with its margins, as
// single floats (as the Q limits of detector data are).
graph_limits::Range curveLimits(int16_t code) {
    const graph_limits::Range points = curvePointsAbscissae(code);
    const graph_limits::Range r = graph_limits::curveAbscissaLimits(points.from, points.to);
    return {nearestSingleLimit(r.from), nearestSingleLimit(r.to)};
}

// The automatic limits of curves read in the ordinate transform `code`, from the values of their points that
// hold an intensity; the limits in force when none has a value there.
graph_limits::Range curveOrdinates(int16_t code) {
    const long last = std::min({curvePointCount(), g.absPoint.ubound(), g.amt.ubound()});
    double lo = 0, hi = 0;
    bool found = false;
    for (long i = 1; i <= last; ++i) {
        if (g.amt(i) == 0) continue;
        const double v = ordTransform(g.amt(i), code, static_cast<float>(g.absPoint(i)));
        if (!std::isfinite(v)) continue;
        lo = found ? std::min(lo, v) : v;
        hi = found ? std::max(hi, v) : v;
        found = true;
    }
    if (!found) return {g.ymin, g.ymax};
    return graph_limits::curveOrdinateLimits(lo, hi);
}

void abscissaLimits() {
    const int16_t kms = g.kms;
    const long first = g.Nbc + 1; // slot of data file 1
    int32_t u = g.iiq;

    // 1. Defaults from the filter type and the detector.
    if (g.iregs == 0) {
        g.xmin = 0;
        if (g.idimf != 1) {
            switch (g.imask) {
            case 1:
            case 5:
            case 6:
                g.xmax = g.nx;
                break;
            case 2:
                g.xmax = g.ny;
                break;
            case 3:
            case 7:
                g.xmax = graph_limits::radialExtent(g.nx, g.ny, g.Centre(first), g.Centre(first + 20));
                break;
            default:
                break;
            }
        }
        if (g.imask == 4) {
            g.xmax = 360;
            if (g.IXM(0) < 0) {
                g.xmin = -180;
                g.xmax = 180;
            }
        }
        g.xminS(1) = g.xmin;
        g.xmaxS(1) = g.xmax;
        if (g.imask != 4) {
            g.xminS(2) = cellToQ(static_cast<float>(g.xmin), kms, 2);
            g.xmaxS(2) = cellToQ(static_cast<float>(g.xmax), kms, 2);
            writeLog("PGRGLIMT xx=" + plainText(g.xmaxS(1)) + " pil=" + plainText(g.pil) +
                     " ratioCellDist=" + plainText(g.ratioCellDist) + " kms=" + plainText(kms));
        }
        writeLog(limitsLine("PGRGLIMT  0   iregs="));
        g.iregs = 1;
    }

    // 2. The Q-unit limits follow the cell-unit ones; those of curves read, their points, whatever the unit
    // shown.
    if (kms <= 3 && (g.iiq == 1 || g.idimf == 1)) {
        writeLog("PGRGLIMT  idimf=" + plainText(g.idimf) + "   kms=" + plainText(kms) +
                 "   iiq=" + plainText(g.iiq));
        if (g.idimf == 1) {
            const graph_limits::Range r = curveLimits(1);
            g.xminS(2) = r.from;
            g.xmaxS(2) = r.to;
        } else {
            g.xminS(2) = cellToQ(static_cast<float>(g.xminS(1)), kms, 2);
            g.xmaxS(2) = cellToQ(static_cast<float>(g.xmaxS(1)), kms, 2);
        }
    }
    double qlo = g.xminS(2), qhi = g.xmaxS(2);
    writeLog(limitsLine("PGRGLIMT  gen iregs="));

    // 3. A scale has just been chosen: the unit follows the abscissa list.
    if (g.iregs == 2) {
        u = unitOfAbscissaList();
        g.iiq = u;
    }
    if (u != 2) u = 1;

    // 4. Plain abscissa.
    if (g.iscalAbsCur == 1) {
        g.xmin = g.xminS(u);
        g.xmax = g.xmaxS(u);
    }

    // 5, 6. Transformed abscissae, measured from an offset one cell away from the centre line; curves read
    // have no centre line: their points' own range.
    if (g.iscalAbsCur > 1 && g.idimf == 1) {
        const graph_limits::Range r = curveLimits(g.iscalAbsCur);
        g.xmin = r.from;
        g.xmax = r.to;
    } else if (g.iscalAbsCur > 1) {
        double o = 0;
        if (kms == 1)
            o = g.Centre(first);
        else if (kms == 2)
            o = g.geomPar(29);
        else if (kms == 3 || kms == 4)
            o = 1e-6;
        const int16_t code = g.iscalAbsCur;
        g.xmin = 0;
        const float oneCell = cellToQ(static_cast<float>(1 + o), kms, 2);
        if (code == 5) qhi = oneCell;
        if (code == 7) {
            qlo = oneCell;
            g.xmin = absTransform(static_cast<float>(qlo), 7, 1, 1.0f, 0);
        }
        g.xmax = absTransform(static_cast<float>(qhi), code, 1, 1.0f, 0);
        if ((code == 3 || code == 5) && kms != 3) g.xmin = -g.xmax;
    }

    // 7, 8. Ordered limits and the scale factor.
    if (g.xmax < g.xmin) std::swap(g.xmin, g.xmax);
    g.xminR4 = static_cast<float>(g.xmin);
    double w = g.nx;
    if (kms == 2) w = g.ny;
    if (kms == 4 && g.nx > 360) w = 360;
    g.xyscale(1) = graph_limits::abscissaScale(w, g.xmax, g.xminR4, g.Step1D);
    g.xminR4 = g.xyscale(1) * g.xminR4;
}

// The abscissa of an angle filter is the angle, that of the other filters Q or cells: limits of the
// other kind mean nothing on it, and of the scales only the plain one (titled "angle") fits the angle.
void abscissaKindChanged() {
    g.iregs = 0;
    if (g.kms == 4) {
        g.iscalAbs = 1;
        g.iiq = 1;
        setAbscissaChoice("cell_number");
    }
    writeLog("PGRGLIMT  the abscissa changes kind with the filter type " + plainText(g.kms) +
             ": limits computed afresh, abscissa " + axes::abscissaChoice());
}

void ordinateLimits() {
    const int16_t code = g.iscalOrdiCur;
    if (g.iylim == 3) {
        g.ymin = g.yminS(3);
        g.ymax = g.ymaxS(3);
        return;
    }
    if (g.iylim == 0 && code == 1) {
        g.yminS(1) = g.ymin;
        g.ymaxS(1) = g.ymax;
    }
    if (g.iylim == 1) {
        const long e = code == 1 ? 1 : 2;
        g.ymin = g.yminS(e);
        g.ymax = g.ymaxS(e);
    }
    if (g.iylim == 2) {
        const graph_limits::Range r = automaticOrdinateLimits(code);
        g.ymin = r.from;
        g.ymax = r.to;
        g.yminS(2) = g.ymin;
        g.ymaxS(2) = g.ymax;
    }
}

} // namespace

graph_limits::Range automaticOrdinateLimits(int16_t code) {
    // Curves read: the range of their points' values in the ordinate shown, a logarithm of intensities
    // below 1 or a tail of small ones included.
    if (g.idimf == 1) return curveOrdinates(code);
    const graph_limits::OrdinateExtremes ex{g.ymaxS(1), g.xmaxS(1), g.bckGraph, g.ibacksub,
                                            g.invIMax,  g.q2IMax,   g.qpIMax,   g.IAtQMax};
    double end = 0;
    if (!graph_limits::automaticYmax(code, ex, end)) return {g.ymin, g.ymax};
    // Limits in order, so that the settings the graph records replay. The intensity and its logarithm
    // keep every point below their end: an end below 0 (intensities below the background, or below 1 on
    // ln(I)) stays the upper limit, and the span below it is the one a positive end gets. Other ends below 0
    // (a background beyond the curve's 1/I) are the lower limit.
    if (end < 0 && (code == 1 || code == 4)) return {2.1 * end, end};
    return {std::min(end, -0.1 * end), std::max(end, -0.1 * end)};
}

void abscissaLimitsAfresh() {
    g.iregs = 0;
    // A reading may have left the cell unit behind for a scale still to be taken from the list.
    g.iiq = unitOfAbscissaList();
}

void limitsForNewCurve() {
    const long stored = g.iscalOrdi == 1 ? 1 : 2;
    if (g.ylimTyped(stored) != 0) return;
    // Detector data: the ordinate-range pass of the new curve gives them, whatever the ordinate. Curves read
    // take theirs from their points in the ordinate shown.
    g.iylim = g.idimf == 1 && g.iscalOrdi != 1 ? 2 : 0;
}

int16_t PGRGLIMT() {
    // kms still names the filter type of the limits in force.
    const bool angleBefore = g.kms == 4;
    g.kms = g.imask;
    if (g.imask == 5 || g.imask == 6) g.kms = 1;
    if (g.imask == 7) g.kms = 3;
    if ((g.kms == 4) != angleBefore) abscissaKindChanged();

    g.iscalAbsCur = g.iscalAbs;
    g.iscalOrdiCur = g.iscalOrdi;
    g.nxLim = g.imask == 2 ? g.ny - 2 : g.nx;

    if (g.iregs == 3) {
        // Limits typed or replayed stand as they are, with the scale factor of their time.
        g.xmin = g.xminS(3);
        g.xmax = g.xmaxS(3);
    } else {
        abscissaLimits();
    }
    ordinateLimits();

    g.iregs = 3;
    g.xminS(3) = g.xmin;
    g.xmaxS(3) = g.xmax;
    writeLog(limitsLine("PGRGLIMT  3   iregs="));
    if (g.iylim != 0) {
        g.iylim = 3;
        g.yminS(3) = g.ymin;
        g.ymaxS(3) = g.ymax;
    }
    g.ymaxCur = static_cast<float>(g.ymax);
    g.yminCur = g.ymin;
    return 0;
}
