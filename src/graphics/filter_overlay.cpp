/*
 * Turns the coordinates of the current filter into a cell window and then into lines on the colour
 * map. The functions of the namespace work only from their arguments: prepare normalises the
 * coordinates, and the rectangle and sector helpers turn cells into pixels, with cell rows counted
 * upwards from the image bottom. MKQRGM copies its input out of the shared state g, stores what
 * prepare gives back there, and only then draws, because the drawing code reads JXM, sectorTab and
 * nelem from g. The drawing runs once, or twice when the filter has a symmetry, and the picture is
 * repainted along the way.
 */
#include "graphics/filter_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "app/logs.h"
#include "graphics/axes.h"
#include "graphics/curve_colours.h"
#include "graphics/map_layout.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace filter_overlay {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// Arcs are drawn in steps of one degree; no outline needs more than a few turns.
constexpr int kMaxArcSteps = 4 * 360;

using axes::roundInt;

// origin + offset, held inside the 32-bit range: a centre far off the detector puts its pixels there.
int32_t shifted(int32_t origin, int64_t offset) {
    // The sum is formed in 64 bits and clamped before it is narrowed; narrowing first could wrap a
    // far pixel round to the opposite side.
    return static_cast<int32_t>(std::clamp<int64_t>(origin + offset, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

// While n is 0 nothing is decided, so the first non-zero assignment wins. The test for the sixth
// rectangle already acts at k = 0, which is why a filled sixth one gives 6 even after a gap. With
// only rectangles 1 and 2 filled, n becomes 2 at k = 2 and stays there.
int16_t rectangleCount(const Coords& IXM) {
    int16_t n = 0;
    for (int16_t k = 0; k <= 5; ++k) {
        if (IXM[4 * k] == 0 && IXM[4 * k + 1] == 0 && n == 0) n = k;
        if ((IXM[20] != 0 || IXM[21] != 0) && n == 0) n = 6;
    }
    return n;
}

// J and S start as copies of IXM, so a type without a case here keeps its coordinates unchanged
// and has nelem 0.
Prepared prepare(int16_t imask, const Coords& IXM, int32_t nx, int32_t ny, double xc, double yc) {
    Prepared p;
    p.JXM = IXM;
    p.sectorTab = IXM;
    Coords& J = p.JXM;
    Coords& S = p.sectorTab;
    switch (imask) {
    case 1:
    case 2:
        p.nelem = 1;
        break;
    case 5:
        p.nelem = 2;
        // No second rectangle: the first one transposed.
        if (J[4] == 0) {
            // Rectangle {10, 20, 30, 40} gives {30, 40, 10, 20} as the second one.
            J[4] = J[2];
            J[5] = J[3];
            J[6] = IXM[0];
            J[7] = IXM[1];
        }
        break;
    case 6:
        p.nelem = rectangleCount(IXM);
        break;
    case 3:
    case 4: {
        S[0] = IXM[0];
        S[1] = IXM[1];
        std::fill(J.begin() + 4, J.begin() + 8, 0);
        int16_t last = 0;
        // Finds the position of the last non-zero value, not the number of them, so a start angle
        // of 0 still counts: {0, 90, 50} gives 3.
        for (int16_t j = 1; j <= 6; ++j)
            if (IXM[j - 1] != 0) last = j;
        p.nelem = last;
        S[3] = 0;
        S[5] = 0;
        // Radii given once stand for both axes; without an inner radius the inner edge is the centre.
        if (last == 3) {
            S[4] = S[2] = IXM[2];
        } else if (last >= 4) {
            // The input lists x before y, the record y before x, so the values are read from IXM
            // and not from the copy being overwritten. Input {30, 60, 100, 80, 20, 10} becomes the
            // record {30, 60, 80, 10, 100, 20}.
            S[4] = IXM[2];
            S[2] = IXM[3];
            if (last >= 5) {
                S[5] = IXM[4];
                S[3] = IXM[5];
            }
        }
        // With fewer than three values S[4] is still the copied IXM[4], which is then 0, so a
        // missing radius ends here too. On this return J 0..3 hold the raw input, not a window.
        if (S[4] == 0) {
            p.badSector = true;
            return p;
        }
        const std::array<int32_t, 4> window = sectorWindow(S, nx, ny, xc, yc);
        std::copy(window.begin(), window.end(), J.begin());
        break;
    }
    default:
        break;
    }
    return p;
}

// Takes the box round the four corners, then widens it at the axes. For centre (64, 64), outer
// radii 40, inner radii 0 and angles 45 to 135, the corners give columns 36 to 93 and rows 64 to
// 93; passing 90 degrees raises the last value to 104.
std::array<int32_t, 4> sectorWindow(const Coords& S, int32_t nx, int32_t ny, double xc, double yc) {
    const double a1 = S[0] * kDegree, a2 = S[1] * kDegree;
    const double corners[4][2] = {
        {xc + S[5] * std::cos(a1), yc + S[3] * std::sin(a1)},
        {xc + S[4] * std::cos(a1), yc + S[2] * std::sin(a1)},
        {xc + S[4] * std::cos(a2), yc + S[2] * std::sin(a2)},
        {xc + S[5] * std::cos(a2), yc + S[3] * std::sin(a2)},
    };
    // Worked out in 64 bits: a centre far off the detector rounds to the ends of the 32-bit range, and the
    // window is then cut to the map.
    std::array<int64_t, 4> J{nx, 0, ny, 0};
    // The window starts inverted, so that corners on the detector replace its limits; the upper
    // limits are kept one past the cell.
    for (const auto& c : corners) {
        const int64_t x = roundInt(c[0]), y = roundInt(c[1]);
        if (x < J[0]) J[0] = x;
        if (x > J[1]) J[1] = x + 1;
        if (y < J[2]) J[2] = y;
        if (y > J[3]) J[3] = y + 1;
    }
    // Where the sector crosses an axis its extent is the outer radius there.
    const int32_t s1 = S[0], s2 = S[1];
    const int64_t cx = roundInt(xc), cy = roundInt(yc);
    // An end angle below the start means that the sector passes 0 degrees, as 330 to 30 does, and
    // so reaches the full radius to the right.
    if (s2 < s1 || s1 < 0) J[1] = cx + S[4];
    if (s2 > 180 && s1 < 180) J[0] = cx - S[4];
    if (s2 > 90 && s1 < 90) J[3] = cy + S[2];
    if (s2 > 270 && s1 < 270) J[2] = cy - S[2];
    // std::clamp requires its lower bound not to exceed the upper one, hence the max for a
    // negative size.
    auto inside = [](int64_t v, int32_t n) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max(n, 0)));
    };
    return {inside(J[0], nx), inside(J[1], nx), inside(J[2], ny), inside(J[3], ny)};
}

namespace {

// The rectangle's corners in pixels, mirrored about the centre by mx, my (+-1) when `mirror`.
PixRect rectanglePixels(const RectFrame& f, const CellRect& r, int mx, int my, bool mirror) {
    const int32_t x0 = roundInt(f.x0), y0 = roundInt(f.y0);
    // Mirroring is done in cells, before scaling: with xc = 64 and mx = -1, cell edge 10 goes to
    // 118.
    auto x = [&](double cell) {
        return shifted(x0, roundInt(f.sx * (mirror ? f.xc + mx * (cell - f.xc) : cell)));
    };
    // The offset is widened before the minus sign, since the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    auto y = [&](double cell) {
        return shifted(y0, -int64_t{roundInt(f.sy * (mirror ? f.yc + my * (cell - f.yc) : cell))});
    };
    // Cells count from 1 and both ends belong to the rectangle, so the lower edge is one less:
    // cells 3 to 5 span the edges 2 to 5, three cells wide.
    return {x(r.xmin - 1), y(r.ymin - 1), x(r.xmax), y(r.ymax)};
}

} // namespace

PixRect mirroredRectangle(const RectFrame& f, const CellRect& r, int mx, int my) {
    const int32_t x0 = roundInt(f.x0), y0 = roundInt(f.y0);
    PixRect p = rectanglePixels(f, r, mx, my, true);
    if (p.x1 < x0) p.x1 += 1;
    if (p.y1 < y0) p.y1 += 1;
    if (p.x2 > shifted(x0, roundInt(f.panelW))) p.x2 -= 1;
    if (p.y2 > shifted(y0, roundInt(f.panelH))) p.y2 -= 1;
    return p;
}

PixRect borderRectangle(const RectFrame& f, const CellRect& r, int mx, int my, bool mirror) {
    const int32_t x0 = roundInt(f.x0), y0 = roundInt(f.y0);
    PixRect p = rectanglePixels(f, r, mx, my, mirror);
    // Only an edge exactly on the border moves: with x0 = 60 and panelW = 512, x2 = 572 becomes
    // 571. Pixel row 0 is the top of the image, y0 its bottom.
    if (p.x1 == x0) p.x1 += 1;
    if (p.y1 == y0) p.y1 -= 1;
    if (p.x2 == shifted(x0, roundInt(f.panelW))) p.x2 -= 1;
    if (p.y2 == 0) p.y2 += 1;
    return p;
}

Point sectorPoint(const SectorFrame& f, double rx, double ry, double t) {
    // The mirror factors act on the offset from the centre, so the centre itself stays put. For Y0
    // = 512, sy = 4, yc = 64, ry = 40 and t = 90, y is 96, and 416 with my = -1.
    const double a = t * kDegree;
    return {roundInt(f.X0 + f.sx * (f.mx * rx * std::cos(a) + f.xc)),
            roundInt(f.Y0 - f.sy * (f.my * ry * std::sin(a) + f.yc))};
}

std::vector<Stroke> sectorStrokes(const SectorFrame& f, const SectorRadii& r, double b1, double b2,
                                  bool fullRing) {
    std::vector<Stroke> s;
    // An infinite or undefined angle gives no outline, and the caller then draws nothing.
    if (!std::isfinite(b1) || !std::isfinite(b2)) return s;
    auto outer = [&](double t) { return sectorPoint(f, r.outerX, r.outerY, t); };
    auto inner = [&](double t) { return sectorPoint(f, r.innerX, r.innerY, t); };
    const Point Ai = inner(b1), Ao = outer(b1), Bi = inner(b2);
    if (!fullRing) s.push_back({Ai, Ao});
    Point previous = Ao;
    // The first step repeats the start point, giving a stroke of no length. The step limit also
    // ends the loop for angles so large that adding n no longer changes them.
    for (int n = 0; n <= kMaxArcSteps && b1 + n <= b2; ++n) {
        const Point p = outer(b1 + n);
        s.push_back({previous, p});
        previous = p;
    }
    // Starts from the last arc point rather than from outer(b2), so the outline stays joined when
    // b2 is not a whole number of degrees from b1.
    s.push_back({previous, Bi});
    const Point C{roundInt(f.X0 + f.sx * f.xc), roundInt(f.Y0 - f.sy * f.yc)};
    s.push_back({Bi, C, false, true});
    s.push_back({C, Ai, false, true});
    previous = Ai;
    for (int n = 0; n <= kMaxArcSteps && b1 + n <= b2; ++n) {
        const Point p = inner(b1 + n);
        s.push_back({previous, p});
        previous = p;
    }
    return s;
}

} // namespace filter_overlay

namespace {

using namespace filter_overlay;
using axes::roundInt;

// The map surface of the file painted on the workspace window's map picture; the window brought up.
void paint(long file, bool show) {
    // Either the surface or the picture may not exist yet; then nothing is copied.
    if (g.vdcMap && g.picMap) {
        g.vdcMap->PaintMapToDC(g.picMap->hDC(), g.ixPanel1(file), g.iyPanel1(file));
        g.picMap->Refresh();
    }
    if (show && forms::isLoaded<Form3>()) forms::form<Form3>().Show();
}

int16_t coordinatesProblem() {
    forms::MsgBox("There is a problem with the filter/mask coordinates: check the coordinates table");
    return 1;
}

int16_t curveNumber(long n) {
    // Clamped first, because file number times curves per file can exceed 16 bits.
    return static_cast<int16_t>(std::clamp<long>(n, -32768, 32767));
}

// The dash flag is shared state, raised just for the one line that needs it and put back to 0, so
// that later lines are solid.
void drawStrokes(const std::vector<Stroke>& strokes, bool paintAfterFirst, long file) {
    g.idashed = 0;
    for (size_t i = 0; i < strokes.size(); ++i) {
        const Stroke& s = strokes[i];
        if (s.clipped) {
            clipLineMap(s.a.x, s.a.y, s.b.x, s.b.y);
        } else if (g.vdcMap) {
            g.idashed = s.dashed ? 1 : 0;
            g.vdcMap->DrawLinePC(s.a.x, s.a.y, s.b.x, s.b.y, "Map");
            g.idashed = 0;
        }
        if (i == 0 && paintAfterFirst) paint(file, false);
    }
}

// The sub-sectors of a sector filter for one pass, with the effective mirror factors.
int16_t drawSectors(long file, int16_t cpf, double xc, double yc, int mx, int my) {
    // Replaces the clip rectangle MKQRGM has set; the clipped strokes below depend on it.
    g.clipXmin = g.idcalxScalesMap;
    g.clipXmax = g.idcalxScalesMap + roundInt(g.dc * g.nx);
    g.clipYmin = 0;
    g.clipYmax = roundInt(g.dc * g.ny);

    const int32_t s1 = g.sectorTab(0), s2 = g.sectorTab(1);
    // Keeps the end above the start: 330 to 30 is drawn as 330 to 390, and equal angles make a
    // whole turn.
    double b1 = s1, b2 = s1 >= s2 ? s2 + 360.0 : s2;
    const bool fullRing = s1 == 0 && s2 == 360;

    SectorFrame f;
    f.sx = g.tr(2, file);
    f.sy = g.tr(6, file);
    if (g.imult < 4) {
        f.X0 = g.idcalxScalesMap;
        // The origin lies one cell below the image bottom, so row c lands at panelH - sy * (c -
        // 1), the same edge that rectanglePixels uses for a first row c.
        f.Y0 = roundInt(g.panelH + f.sy);
    } else {
        f.X0 = g.tr(1, file) - g.dc5(g.Nbc + 1);
        f.Y0 = g.ny * g.dc5(g.Nbc + 1);
    }
    f.xc = xc;
    f.yc = yc;
    f.mx = mx;
    f.my = my;

    const float repeat = g.repeatTab(24);
    for (int16_t k = 1; k <= cpf; ++k) {
        const bool ownColour = (repeat >= 2 || g.imult == 2) && cpf >= 1;
        // The colours run on from file to file: with 3 curves per file, the first curve of file 2
        // has number 4.
        curveColour(ownColour ? curveNumber((static_cast<long>(g.jfich) - 1) * cpf + k) : int16_t{1});
        // The table holds 12 repeated sectors.
        if (repeat > 2 && 2 * k - 1 <= 23) {
            // Sector k takes the pair 2k - 2, 2k - 1. Element 24 holds the repeat count itself and
            // must not be read as a limit, which the bound of 23 ensures.
            const float lo = g.repeatTab(2 * k - 2), hi = g.repeatTab(2 * k - 1);
            if (g.imask == 3) {
                b1 = lo;
                b2 = hi;
                if (b1 >= b2) b2 += 360;
            } else {
                // The first value of the pair is the outer radius and the second the inner one,
                // equal along both axes. They overwrite the shared record, which keeps the last
                // pair after the return.
                g.sectorTab(2) = g.sectorTab(4) = roundInt(lo);
                g.sectorTab(3) = g.sectorTab(5) = roundInt(hi);
            }
        }
        // Tested after the table is read, because a repeated pair can bring in a zero radius;
        // sectors already drawn stay on the map.
        if (g.sectorTab(4) == 0) return coordinatesProblem();
        // The record keeps the y radii in 2 and 3 and the x radii in 4 and 5, whereas SectorRadii
        // wants x first.
        const SectorRadii r{static_cast<double>(g.sectorTab(4)), static_cast<double>(g.sectorTab(2)),
                            static_cast<double>(g.sectorTab(5)), static_cast<double>(g.sectorTab(3))};
        drawStrokes(sectorStrokes(f, r, b1, b2, fullRing), !fullRing, file);
        paint(file, true);
    }
    return 0;
}

} // namespace

int16_t MKQRGM() {
    writeLog("MKQRGM starts");
    g.nelem = 0;
    const int16_t cpf = curvesPerFile();

    // The panel geometry exists for files 1 to 16.
    const long file = std::clamp<long>(g.jfich, 1, 16);
    for (long r = 1; r <= 10; ++r) g.TRJ(r) = g.tr(r, file);
    curveColour(g.jfich);
    g.clipXmin = roundInt(g.TRJ(1));
    g.clipXmax = g.clipXmin + roundInt(g.nx * g.TRJ(2));
    g.clipYmin = roundInt(g.TRJ(4));
    g.clipYmax = g.clipYmin + roundInt(g.ny * g.TRJ(6));

    Coords ixm{};
    for (long i = 0; i <= 23; ++i) ixm[i] = g.IXM(i);
    const double xc = g.Centre(g.Nbc + file), yc = g.Centre(g.Nbc + file + 20);
    const Prepared p = prepare(g.imask, ixm, g.nx, g.ny, xc, yc);
    // Must come before the drawing: cells reads g.JXM, and drawSectors reads and changes
    // g.sectorTab.
    for (long i = 0; i <= 23; ++i) {
        g.JXM(i) = p.JXM[i];
        g.sectorTab(i) = p.sectorTab[i];
    }
    g.nelem = p.nelem;
    const bool sector = g.imask == 3 || g.imask == 4;
    if (sector) {
        if (p.badSector) return coordinatesProblem();
        writeLog("MKQRGM   JXM(1)=" + plainText(g.JXM(0)) + "   JXM(2)=" + plainText(g.JXM(1)));
    }

    RectFrame rf;
    rf.x0 = g.idcalxScalesMap;
    rf.y0 = roundInt(g.panelH);
    rf.sx = g.tr(2, file);
    rf.sy = g.tr(6, file);
    rf.xc = xc;
    rf.yc = yc;
    rf.panelW = g.panelW;
    rf.panelH = g.panelH;
    auto cells = [](long at) { return CellRect{g.JXM(at), g.JXM(at + 1), g.JXM(at + 2), g.JXM(at + 3)}; };

    // The first pass has all factors at 1. Before the second, symmetry 1 flips my (top to bottom),
    // 2 flips mx (left to right) and 3 flips mc, which reverses both axes and so turns the shape
    // by 180 degrees about the centre.
    int mc = 1, mx = 1, my = 1;
    const int passes = g.isymfil < 1 ? 1 : 2;
    for (int pass = 1; pass <= passes; ++pass) {
        const int mX = mc * mx, mY = mc * my;
        if (g.imask == 1 || g.imask == 2) {
            curveColour(g.jfich);
            const PixRect a = mirroredRectangle(rf, cells(0), mX, mY);
            mapRectangle(a.x1, a.y1, a.x2, a.y2);
            if (g.JXM(4) >= 1) {
                const PixRect b = borderRectangle(rf, cells(4), mX, mY, true);
                mapRectangle(b.x1, b.y1, b.x2, b.y2);
            }
        }
        paint(file, true);
        if (sector && drawSectors(file, cpf, xc, yc, mX, mY) != 0) return 1;
        if (g.imask == 5 || g.imask == 6) {
            for (int16_t e = 0; e < g.nelem; ++e) {
                // With imult 3 each file starts again at colour 1; otherwise the numbers run on,
                // so with 3 rectangles file 2 begins at 4.
                const long n = g.imult == 3 ? e + 1 : (static_cast<long>(g.jfich) - 1) * g.nelem + e + 1;
                curveColour(curveNumber(n));
                const PixRect b = borderRectangle(rf, cells(4 * e), 1, 1, false);
                mapRectangle(b.x1, b.y1, b.x2, b.y2);
            }
        }
        if (g.imask == 7 && g.vdcMap) {
            curveColour(g.jfich);
            Point corner[4];
            // Elements 1 to 8 of the table are x, y pairs. Half a cell is taken off because cell 1
            // has its middle at 0.5 cells from the edge.
            for (int m = 0; m < 4; ++m)
                corner[m] = {roundInt((g.obliqueTab(1, 2 * m + 1) - 0.5) * g.dc + g.TRJ(1)),
                             roundInt(g.TRJ(4) - (g.obliqueTab(1, 2 * m + 2) - 0.5) * g.dc)};
            for (int m = 0; m < 4; ++m) {
                const Point& a = corner[m];
                // The remainder leads from the fourth corner back to the first and closes the
                // outline.
                const Point& b = corner[(m + 1) % 4];
                g.vdcMap->DrawLinePC(a.x, a.y, b.x, b.y, "Map");
            }
        }
        // The second pass draws the mirror image.
        if (g.isymfil == 1) my = -my;
        if (g.isymfil == 2) mx = -mx;
        if (g.isymfil == 3) mc = -mc;
        paint(file, true);
    }

    g.ixyrgt = 0;
    std::string line = "In MKQRGM ";
    for (long k = 0; k <= 7; ++k) line += " " + plainText(g.JXM(k));
    writeLog(line);
    writeLog("MKQRGM ends");
    return 0;
}
