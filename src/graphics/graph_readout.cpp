/*
 * Turns a mouse press on the drawn graph into either a read-out or a settings choice. The press is
 * shifted to surface coordinates and sorted into a zone. Inside the plot, the nearest listed
 * symbol leads to an index into the curve arrays, from which the file, curve, place and values are
 * gathered and formatted into one message. It relies on the margins and symbol list that DRAWGRAPH
 * leaves in the shared state g, so it describes the last drawing.
 */
#include "graphics/graph_readout.h"

#include <algorithm>
#include <cmath>

#include "app/numeric_text.h"
#include "app/utilities.h"
#include "graphics/axes.h"
#include "graphics/fmenuscal.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace graph_readout {

std::string zoneAt(float x, float y, float xmarg, float ymarg, const std::string& previous) {
    std::string zone = previous;
    if (x < xmarg) zone = "ordinate";
    if (y > ymarg) zone = "abscissa";
    // A corner click passes both tests above, so this test must follow them to replace "abscissa".
    if (x < xmarg && y > ymarg) zone = "coordinates";
    if (x > xmarg && y < ymarg) zone = "Graph";
    return zone;
}

int32_t nearestPoint(float x, float y, const Array1<float>& ptX, const Array1<float>& ptY, int32_t count) {
    float best = 1.0E7f;
    int32_t n = 0;
    // The count is cut to both position arrays, so a larger one cannot read past their ends.
    const long last = std::min<long>({count, ptX.ubound(), ptY.ubound()});
    for (long p = 1; p <= last; ++p) {
        const float dx = x - ptX(p), dy = y - ptY(p);
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            n = static_cast<int32_t>(p);
        }
    }
    return n;
}

PointPlace placeOf(int32_t u, int32_t stride, int32_t perFile) {
    // Curve c (from 0) holds the points c x stride + 1 ... c x stride + stride.
    const int32_t c = stride >= 1 && u >= 1 ? (u - 1) / stride : 0;
    // With stride 100 and 3 curves per file, point 450 has c = 4, which gives file 2, curve 2,
    // place 50. Point 0 gives file 1, curve 1, place 0.
    const int32_t nb = std::max(perFile, 1);
    PointPlace p;
    p.file = c / nb + 1;
    p.curve = c + 1 - (p.file - 1) * nb;
    p.place = u - c * std::max(stride, 0);
    return p;
}

int32_t curvesPerFileOf(int32_t nbCurves, int32_t ndlu) {
    if (ndlu <= 0) return 1;
    // Halves round to the even number: 5 curves over 2 files give 2.
    const double nb = std::nearbyint(static_cast<double>(nbCurves) / ndlu);
    return nb >= 1 ? static_cast<int32_t>(std::min(nb, 32767.0)) : 1;
}

float plainIntensity(float S, int16_t code) {
    double P = 0;
    switch (code) {
    case 1:
        P = S;
        break;
    case 2:
        // The square root drops the sign: S = -9 gives 3.
        P = std::sqrt(std::fabs(S));
        break;
    case 3:
    case 5:
        P = 1.0 / S;
        break;
    case 4:
        P = safeExp(S);
        break;
    default:
        break;
    }
    const auto v = static_cast<float>(P);
    // A zero S makes the reciprocal infinite; it is returned as 0.
    return std::isfinite(v) ? v : 0.0f;
}

std::string filterWord(int16_t imask) {
    switch (imask) {
    case 1:
        return " rectangleH=";
    case 2:
        return " rectangleV=";
    case 3:
        return " sector=";
    case 4:
        return " shell=";
    case 5:
    case 6:
        return " rectangle=";
    default:
        return " filter=";
    }
}

std::string pointMessage(const PointValues& p) {
    // FD2 refuses a value that is not a number: such a value shows as 0.
    auto fd2 = [](float v, int32_t places) { return FD2(std::isfinite(v) ? v : 0.0f, 10, places); };
    const std::string NL = "\n\r";
    return "abscissa=" + plainText(p.place.place) + " scaled(int)=" + fd2(p.scaled, 2) +
           " intensity=" + fd2(p.intensity, 2) + NL + " calc_scaled(int)=" + fd2(p.calcScaled, 2) +
           " calc_intensity=" + fd2(p.calcIntensity, 2) + NL + " qx=" + fd2(p.qx, 5) + " qy=" + fd2(p.qy, 5) +
           " q=" + fd2(p.q, 5) + NL + " file=" + plainText(p.place.file) + filterWord(p.imask) +
           plainText(p.place.curve);
}

} // namespace graph_readout

namespace {

using namespace graph_readout;

float at(const Array1<float>& a, long i) {
    return i >= a.lbound() && i <= a.ubound() ? a(i) : 0.0f;
}

// The plotting area: the message on the plotted point nearest to the click.
void showNearestPoint(float x, float y) {
    const int32_t n = nearestPoint(x, y, g.ptX, g.ptY, g.ptCount);
    // The symbol list skips points drawn without a symbol, so its entry number must be translated
    // into a curve-array index before any value is read.
    const int32_t u = g.ptIdx(n);
    // The curves lie in the arrays as the renderer reads them: one-dimensional data file by file.
    const int32_t stride = g.idimf == 1 ? g.inxny : g.npcurve;
    PointValues p;
    p.place = placeOf(u, stride, curvesPerFileOf(g.nbCurves, g.ndlu));
    p.scaled = at(g.ant, u);
    p.intensity = plainIntensity(p.scaled, g.iscalOrdiCur);
    // Without a positive calculated value, both calculated fields stay 0 in the message.
    if (at(g.bnt, u) > 0) {
        p.calcScaled = at(g.bnt, u);
        p.calcIntensity = at(g.modnt, u);
    }
    p.qx = at(g.qxnt, u);
    p.qy = at(g.qynt, u);
    p.q = at(g.qnt, u);
    p.imask = g.imask;
    forms::MsgBox(pointMessage(p));
}

} // namespace

void Form3::PGraph_MouseDown(int16_t, int16_t, float x, float y) {
    // Compared on the graph's surface, which is painted kGraphOrigin pixels in from the picture's corner.
    const float sx = x - static_cast<float>(axes::kGraphOrigin),
                sy = y - static_cast<float>(axes::kGraphOrigin);
    // The stored zone is passed in as the previous one, so a click that matches no test leaves it
    // unchanged.
    g.graphZone = zoneAt(sx, sy, g.xmarg, g.ymarg, g.graphZone);
    if (g.graphZone == "Graph")
        showNearestPoint(sx, sy);
    else
        openGraphSettings(g.graphZone);
}
