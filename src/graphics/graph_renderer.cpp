#include "graphics/graph_renderer.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/logs.h"
#include "graphics/axes.h"
#include "graphics/curve_colours.h"
#include "graphics/display_hold.h"
#include "graphics/symbols.h"
#include "graphics/virtual_dc.h"
#include "masking/distributions.h"
#include "masking/q_conversions.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/clip.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

using axes::roundInt;

const char* const kLfCr = "\n\r";

// Pixel positions are kept within +-2^30: far outside any surface, and sums of them stay exact.
constexpr double kFar = 1 << 30;
// Lines reaching beyond this box are cut to it before they are drawn (see drawSegment).
constexpr double kLineBox = 1 << 14;

// A pixel of the graph surface; a value that is not a number has none.
struct Pixel {
    int32_t x = 0, y = 0;
    bool valid = false;
};

// The pixel at (x, y), already whole numbers.
Pixel pixelAt(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return {};
    return {static_cast<int32_t>(std::clamp(x, -kFar, kFar)),
            static_cast<int32_t>(std::clamp(y, -kFar, kFar)), true};
}

// The abscissa and ordinate rule of the graph: the curve arrays' values to pixels of the surface.
struct GraphScale {
    double plotLeft = 0, plotRight = 0, plotTop = 0;
    int32_t plotBottom = 0;
    float pxPerX = 0, pxPerY = 0, xyscale = 1;
    double ymin = 0;

    // u: the point's abscissa offset. An empty range or a scale of 0 gives an infinite or undefined
    // position, which lands outside the frame or has no pixel.
    Pixel at(float u, float v) const {
        const float t = u * pxPerX / xyscale;
        return pixelAt(plotLeft + std::floor(t),
                       std::nearbyint(plotBottom - (static_cast<double>(v) - ymin) * pxPerY));
    }
};

// A line on the graph's drawing plane in the current colour, width and style. A model line may start
// from a point far outside the frame: it is cut to a box around the surface first, so that the pixels
// on the surface are the same and a dashed line does not step its dashes out to the far point.
void drawSegment(dataVirtualDC& surface, const Pixel& a, const Pixel& b) {
    if (!a.valid || !b.valid) return;
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)}) > kLineBox &&
        !gdi::clipSegment(x0, y0, x1, y1, -kLineBox, -kLineBox, kLineBox, kLineBox))
        return;
    surface.DrawLinePC(roundInt(x0), roundInt(y0), roundInt(x1), roundInt(y1), "Map");
}

void paintGraph(forms::PictureBox& box) {
    if (g.vdcGraph) g.vdcGraph->PaintMapToDC(box.hDC(), axes::kGraphOrigin, axes::kGraphOrigin);
    box.Refresh();
}

// Element i of an array, 0 outside its bounds (graphX holds only the points read or regrouped).
float valueAt(const Array1<float>& a, long i) {
    return i >= a.lbound() && i <= a.ubound() ? a(i) : 0.0f;
}

// The window scale as the text positions divide by it; 1 before the start-up has set it.
double screenRatio() {
    return g.screenratio > 0 ? g.screenratio : 1.0;
}

// One curve of the graph: curve k (from 0) of all drawn curves, its points at begin ... last.
struct Curve {
    long k = 0;
    long begin = 1, last = 0; // within the curve arrays
    int16_t code = 0;         // curve number: colour and symbol
};

// The point's abscissa offset u of the rule: from the curve's own start for detector data, from xmin
// for one-dimensional data. The points of curves read keep their abscissa as read (the model is taken
// there): they are placed in the abscissa shown (Q*Q, 1/Q, ln(Q)) here.
float abscissaOffset(const Curve& c, long idx) {
    if (g.idimf == 1) {
        const float x = valueAt(g.graphX, idx);
        const double shown = g.iscalAbs > 1 ? absTransform(x, g.iscalAbs, 1, 1.0f, 0) : x;
        return static_cast<float>(shown - g.xmin);
    }
    return static_cast<float>(valueAt(g.graphX, idx) - static_cast<double>(c.k) * g.npcurve);
}

bool insideForSymbol(const GraphScale& s, const Pixel& p) {
    return p.valid && s.plotLeft < p.x && p.x < s.plotRight && s.plotTop < p.y && p.y < s.plotBottom;
}

// What the data pass found on the curves: a point in the abscissa window that holds an intensity, one
// whose intensity is positive, and (curves read) a point read with an intensity, wherever it lies.
struct CurvesFound {
    bool inWindow = false, positive = false, read = false;
};

// Why the graph shows no point of the curves regrouped from selected cells: none lies between the abscissa
// limits, or (regrouped from detector cells) in the bins the graph draws from Xmin, which end before Xmax.
std::string noPointMessage() {
    const std::string xmin = generalSingle(static_cast<float>(g.xmin));
    const std::string xmax = generalSingle(static_cast<float>(g.xmax));
    const long bins = std::min<long>(g.imask == 4 ? 360 : g.nxLim, g.npcurve);
    const double width = 1 / static_cast<double>(g.xyscale(1));
    const double end = g.xmin + bins * width;
    if (g.idimf == 1 || !(end < g.xmax))
        return "No point of the curves lies between the abscissa limits Xmin=" + xmin + " and Xmax=" + xmax;
    return "No point of the curves lies between Xmin=" + xmin + " and " +
           generalSingle(static_cast<float>(end)) + ", where the " + plainText(bins) +
           " bins the graph draws end (each " + generalSingle(static_cast<float>(width)) +
           " wide, as the abscissa was chosen): the graph holds none up to Xmax=" + xmax +
           ". Limits closer together, or the abscissa chosen again, show the curves.";
}

// Whether the intensity of point idx, whose ordinate is a, is positive. The ordinate says so, but for the
// squares and the logarithms of intensities (that of an intensity below 1 is negative): there the
// point's intensity does, less the background when the curve shown subtracts it.
bool positiveIntensity(long idx, float a) {
    if (g.iscalOrdiCur != 2 && g.iscalOrdiCur != 4) return a > 0;
    const float w = valueAt(g.wnt, idx);
    if (w == 0) return false;
    const double intensity = static_cast<double>(valueAt(g.sumnt, idx)) / w;
    return intensity - (g.ibacksub == 1 ? g.bckGraph : 0.0f) > 0;
}

// Over detector maps a filter that selects no cell (the definition of a first start among them) leaves
// curves of no point: there is no intensity to speak of, and the word that it is negative for all pixels
// waits for a graph with points.
bool selectsNoCell() {
    return g.idimf == 2 && g.icomax == 0;
}

// Symbols and error bars of one curve, and what it holds.
void dataPass(dataVirtualDC& surface, const GraphScale& s, const Curve& c, CurvesFound& found) {
    const int32_t frameTop = roundInt(s.plotTop);
    // The points near 0.076 of a dense curve are many: their first lines, and how many more.
    ReadTrace trace("DRAWGRAPH", {}, ReadTrace::kFewLines);
    for (long idx = c.begin; idx <= c.last; ++idx) {
        if (g.idimf == 1 && valueAt(g.amt, idx) != 0) found.read = true;
        const float u = abscissaOffset(c, idx);
        if (!(u > 0)) continue;
        const float a = g.ant(idx);
        if (a != 0) found.inWindow = true;
        if (a != 0 && positiveIntensity(idx, a)) found.positive = true;
        const Pixel p = s.at(u, a);
        if (u > 0.075f && u < 0.077f)
            trace.line([&] { return "DRAWGRPAH abciss=" + plainText(u) + "  int=" + plainText(a); });
        // Every point that holds data has its symbol, however small its value (intensities in absolute
        // units, Kratky ordinates): the curve computation leaves 0 where there is none.
        if (!insideForSymbol(s, p) || a == 0 || g.imodel > 0) continue;

        g.symPos(1) = p.x;
        g.symPos(2) = p.y;
        // Curves laid over each other can give more symbols than the list holds: those are not listed.
        if (g.ptCount < g.ptX.ubound()) {
            ++g.ptCount;
            g.ptX(g.ptCount) = static_cast<float>(p.x);
            g.ptY(g.ptCount) = static_cast<float>(p.y);
            g.ptIdx(g.ptCount) = static_cast<int32_t>(idx);
        }
        drawSymbol(c.code, g.symbsize);

        if (g.ierrbar == 1) {
            // A negative error (a decreasing ordinate transform) gives the same bar.
            const int32_t e =
                std::min(std::abs(roundInt(static_cast<double>(s.pxPerY) * g.errnt(idx))), 32000);
            int32_t top = p.y - e, bottom = p.y + e;
            if (top < s.plotTop) top = frameTop;
            if (bottom > s.plotBottom) bottom = s.plotBottom;
            surface.DrawLinePC(p.x, top, p.x, bottom, "Map");
        }
    }
}

// The points of a curve in the order its lines join them: the order of their abscissa for curves read,
// whose files may list them in any order (a point without an abscissa last); the bins' own order, which is
// that of the abscissa, for curves regrouped.
std::vector<long> lineOrder(const Curve& c) {
    std::vector<long> order;
    for (long idx = c.begin; idx <= c.last; ++idx) order.push_back(idx);
    if (g.idimf != 1) return order;
    std::vector<float> u(order.size());
    for (size_t k = 0; k < order.size(); ++k) u[k] = abscissaOffset(c, order[k]);
    std::vector<size_t> by(order.size());
    for (size_t k = 0; k < by.size(); ++k) by[k] = k;
    std::stable_sort(by.begin(), by.end(), [&](size_t a, size_t b) {
        return !std::isnan(u[a]) && (std::isnan(u[b]) || u[a] < u[b]);
    });
    std::vector<long> sorted(order.size());
    for (size_t k = 0; k < by.size(); ++k) sorted[k] = order[by[k]];
    return sorted;
}

// The model line and, with ifunccurves 10, one dashed line per component.
void modelPass(dataVirtualDC& surface, const GraphScale& s, const Curve& c) {
    int lines = 0;
    if (g.ifunccurves == 0) lines = 1;
    // The component table holds five components: further ones have nothing to draw.
    if (g.ifunccurves == 10) lines = 1 + std::clamp<int>(g.nfunc, 0, static_cast<int>(g.compnt.ubound(2)));
    const int zeroLimit = g.iscalAbs == 7 ? 20 : 4;
    const std::vector<long> order = lines > 0 ? lineOrder(c) : std::vector<long>{};

    for (int m = 1; m <= lines; ++m) {
        g.idashed = static_cast<int16_t>(m - 1);
        Pixel previous;
        int zeroRun = 0;
        bool gap = false;
        long start = -1; // the place in the order where the line starts; none yet
        for (long at = 0; at < static_cast<long>(order.size()); ++at) {
            const long idx = order[static_cast<size_t>(at)];
            float& v = m == 1 ? g.bnt(idx) : g.compnt(idx, m - 1);
            v = std::clamp(v, -1000000.0f, 1000000.0f);
            const Pixel p = s.at(abscissaOffset(c, idx), v);
            if (start < 0 && v > 0) {
                start = at;
                previous = p;
            }
            const bool outside =
                p.x < s.plotLeft || p.x > s.plotRight || p.y < s.plotTop || p.y >= s.plotBottom;
            const float a = g.ant(idx);
            if (a != 0) zeroRun = 0;
            if (a == 0) {
                // Short runs of empty data points are bridged; a longer one breaks the line.
                if (++zeroRun > zeroLimit) {
                    previous = p;
                    zeroRun = 4;
                    gap = true;
                }
            } else if (!p.valid || outside) {
                previous = p;
            } else if (previous.valid && (start < 0 || at > start) && !gap) {
                drawSegment(surface, previous, p);
                previous = p;
            } else {
                previous = p;
                gap = false;
            }
        }
        g.idashed = 0;
    }
}

// The sketches of the model's size distributions, in boxes down the right edge, with their legends
// once the fonts are made (legends false: boxes and curves; true: legends).
void distributionSketches(dataVirtualDC* surface, bool legends) {
    const long lastSlot = std::min<long>(g.nfunc, g.ipdistrib.ubound());
    float cmax = 0;
    int n = 0;
    for (long f = 1; f <= lastSlot; ++f) {
        if (g.ipdistrib(f) == 0) continue;
        ++n;
        const int points = distribReading(g, static_cast<int16_t>(f)).points;
        const int32_t A = g.graphW - 1, B = A - 140, C = (n - 1) * 88 + 1, D = C + 80;

        if (legends) {
            std::string name;
            const long position = g.nptyp(f);
            if (position >= g.iparcode.lbound(2) && position <= g.iparcode.ubound(2)) {
                const long code = g.iparcode(f, position);
                if (code >= g.sParName.lbound() && code <= g.sParName.ubound()) name = g.sParName(code);
            }
            // The legend stays whole inside the picture.
            const std::string legend = "func " + plainText(f) + "  " + name + " " + plainText(points);
            float x = static_cast<float>((B - 70) / screenRatio());
            gdi::SIZE size;
            if (g.picGraph && gdi::GetTextExtentPoint32(g.picGraph->hDC(), legend, &size))
                x = static_cast<float>(axes::keepInside(roundInt(x), size.cx, g.picGraph->image().width()));
            printAtGraph(x, static_cast<float>(C + 12), 0, 0, legend);
            continue;
        }
        if (!surface) continue;
        surface->DrawLinePC(B, D, A, D, "Map");
        surface->DrawLinePC(A, D, A, C, "Map");
        surface->DrawLinePC(A, C, B, C, "Map");
        surface->DrawLinePC(B, C, B, D, "Map");

        // Without a normalisation of the weights no point is known: the box stays empty.
        const float wmax = g.bdistmax(f);
        const bool weighted = wmax != 0 && std::isfinite(wmax);
        for (int j = 1; weighted && j <= points; ++j)
            if (g.bdist(j, f) / wmax > 0.001f) cmax = g.cdist(j, f);
        if (!(cmax >= 1.5f)) cmax = 1.5f;
        const float scale = static_cast<float>(A - B) / cmax;

        for (int k = 1; k <= 10; ++k) {
            const int32_t x = roundInt(B + scale * 0.5f * k);
            if (x < A) surface->DrawLinePC(x, D, x, D + 3, "Map");
        }
        for (int k = 1; k <= 10; ++k) {
            const int32_t x = roundInt(B + scale * static_cast<float>(k));
            if (x < A) surface->DrawLinePC(x, D, x, D + 6, "Map");
        }

        if (!weighted) continue;
        const bool square = g.idistrib(f) == 4;
        Pixel previous{B, D, true};
        for (int j = 1; j <= points; ++j) {
            const Pixel p = pixelAt(std::nearbyint(B + static_cast<double>(scale * g.cdist(j, f))),
                                    std::nearbyint(D - 64.0 * (g.bdist(j, f) / wmax)));
            if (g.bdist(j, f) == 1.0f) {
                drawSegment(*surface, {p.x, previous.y, previous.valid}, p);
            } else {
                if (square && j == 1) drawSegment(*surface, {p.x, D, true}, p);
                if (j > 1) drawSegment(*surface, previous, p);
                if (square && j == points) drawSegment(*surface, p, {p.x, D, true});
            }
            previous = p;
        }
    }
}

void axisPass(int16_t kind, double from, double to, int16_t pass) {
    g.itymkq = kind;
    g.axmin = static_cast<float>(from);
    g.axmax = static_cast<float>(to);
    PECHSAS(pass);
}

void guidedTour(forms::PictureBox& box, Form3& form) {
    forms::MsgBox(std::string("Draw a graph") + kLfCr +
                  " - if you chose a multiple filter the pixel colour corresponds to the sub filter colour" +
                  kLfCr + " - to modify this display click on the bottom left to access a menu" + kLfCr +
                  "Now click on the 'OK' button.");
    forms::MsgBox(std::string("The current window is the main one as it gathers everything: ") + kLfCr +
                  " - the context on the top left" + kLfCr + " - the map on the bottom right" + kLfCr +
                  " - the selected pixels graph on the bottom right" + kLfCr +
                  " - later the model and fit details on the top right" + kLfCr +
                  "Note that at any time you may capture this window, by clicking on the 'capture' button "
                  "in the menu on the left" +
                  kLfCr +
                  "You will find the resulting picture in the 'tmp' directory, a sub-directory of the "
                  "current one." +
                  kLfCr + "Click the 'Fit' button");
    const int32_t x1 = roundInt(form.Cfit.Width() / 2 + form.Cfit.Left());
    const int32_t y1 = roundInt(form.Cfit.Top());
    if (g.vdcMap) {
        g.vdcMap->DrawArrowP(x1, y1, x1 - 200, y1 - 200, 300, "Map");
        g.vdcMap->DrawArrowPcol(x1, y1, x1 - 200, y1 - 200, 300, "Map", 128, 128, 128);
    }
    box.Refresh();
}

} // namespace

int32_t DRAWGRAPH() {
    graphDrawingStarts();
    g.strlog = "DRAWGRAPH  bnt(128)=" + plainText(g.bnt(128));
    g.istat = writeLog(g.strlog);

    g.icodsave = g.icod;
    Form3& form = forms::form<Form3>();
    form.Show();
    forms::PictureBox& box = form.PGraph;
    g.picGraph = &box;
    if (g.MP > 0 && g.iscalOrdiCur > 1 && g.ibacksub == 1) form.Lbacksub.Visible(true);

    // The curve headers of this drawing only; a held drawing leaves them to the drawing that paints.
    const int debugFile = textio::freeFile();
    if (!displayHeld())
        textio::open(debugFile, g.dirNameFull + "datv/fromDRAWGRAPH.txt", textio::OpenMode::Output);

    // A white surface of the graph's size, painted at once.
    g.vdcGraph = std::make_shared<dataVirtualDC>();
    dataVirtualDC& surface = *g.vdcGraph;
    const int32_t width = std::clamp<int32_t>(g.graphW, 0, 32767);
    const int32_t height = std::clamp<int32_t>(g.graphH, 0, 32767);
    const long cells = static_cast<long>(width) * height;
    if (g.graphIdx.lbound() != 1 || g.graphIdx.size() < cells) g.graphIdx.redim(1, cells, 0);
    g.graphIdx.fill(0);
    surface.CreateMyDC(width, height);
    surface.DrawDataToVirtualDC(g.graphIdx, static_cast<int16_t>(width), static_cast<int16_t>(height));
    paintGraph(box);

    // Frame and limits.
    g.margLeft = 70;
    g.margBottom = 200;
    g.plotLeft = g.margLeft;
    g.plotRight = g.graphW - g.margLeft / 4;
    g.plotTop = g.margLeft / 4;
    g.plotBottom = static_cast<int16_t>(std::clamp<int32_t>(g.graphH - g.margBottom, -32768, 32767));
    if (g.idimf == 1) {
        g.xmin = g.xminS(3);
        g.xmax = g.xmaxS(3);
        if (g.xmax == 0) {
            g.xmin = g.xminS(2);
            g.xmax = g.xmaxS(2);
        }
        g.xyscale(1) = 1.0f;
    }
    if (g.xmax == 0) g.xmax = 1.0;
    if (g.ymax == 0) g.ymax = 1.0;
    if (g.iscalOrdi == 1) {
        g.ymin = g.yminS(1);
        g.ymax = g.ymaxS(1);
    }
    GraphScale scale;
    scale.plotLeft = g.plotLeft;
    scale.plotRight = g.plotRight;
    scale.plotTop = g.plotTop;
    scale.plotBottom = g.plotBottom;
    scale.ymin = g.ymin;
    scale.xyscale = g.xyscale(1);
    const float plotW = static_cast<float>(g.plotRight - g.plotLeft);
    const float plotH = static_cast<float>(g.plotBottom - g.plotTop);
    // Equal limits give an infinite scale: every point then falls outside the frame.
    scale.pxPerX = static_cast<float>(plotW / (g.xmax - g.xmin));
    scale.pxPerY = static_cast<float>(plotH / (g.ymax - g.ymin));

    // Curves. Without a data file there is none.
    const int16_t kman =
        g.ndlu > 0 ? static_cast<int16_t>(std::clamp(std::nearbyint(static_cast<double>(g.nbCurves) / g.ndlu),
                                                     -32768.0, 32767.0))
                   : 0;
    const int32_t files = g.imult >= 2 ? std::min<int32_t>(g.ndlu, 32766) : 1;
    const long lastPoint = std::min({g.ant.ubound(), g.errnt.ubound(), g.bnt.ubound(), g.compnt.ubound(1)});
    const long perCurve = g.idimf == 1 ? g.inxny : g.npcurve;
    g.ptCount = 0;
    CurvesFound found;
    long k = -1;
    for (g.jfich = 1; g.jfich <= files; ++g.jfich) {
        for (int16_t kk = 1; kk <= kman; ++kk) {
            ++k;
            Curve c;
            c.k = k;
            c.code = static_cast<int16_t>((g.jfich - 1) * kman + kk);
            curveColour(c.code);
            textio::printLine(debugFile, " ");
            textio::printLine(debugFile, "DRAWGRAPH   file=" + plainText(g.jfich) + "  element " +
                                             plainText(kk) + " kman=" + plainText(kman) +
                                             " kmaskf=" + plainText(c.code));
            // A curve read from files has the points of its file, however long the file read last.
            const int32_t perCurveLimit = g.idimf == 1 ? g.inxny : g.nxLim;
            g.nlim = static_cast<int16_t>(g.imask == 4 ? 360 : std::clamp<int32_t>(perCurveLimit, 0, 32767));
            writeLog("DRAWGRAPH    nx=" + plainText(g.nx) + "   nlim=" + plainText(g.nlim));
            // A curve starting beyond the arrays, or running past their end, is cut there.
            const long first = k * perCurve;
            c.begin = std::max(first + 1, 1L);
            c.last = std::min(first + g.nlim, lastPoint);

            dataPass(surface, scale, c, found);
            if (g.icodsave >= 4) modelPass(surface, scale, c);
        }
    }

    // The picture shows only what was painted when the window next repaints: the surface goes to it
    // before a message box (whose wait repaints the window) and once its lines are complete, not after
    // every curve.
    if (!found.positive && g.negMsgShown == 0 && !selectsNoCell()) {
        paintGraph(box);
        if (!found.inWindow && g.idimf == 1 && !found.read)
            forms::MsgBox("Every point of the curves holds the intensity 0: nothing can be drawn or fitted");
        // Selected cells with no point on the graph: the abscissa limits leave them all out, or the bins the
        // graph draws, which end before Xmax when the limits were typed wider than the abscissa's choice
        // set them.
        else if (!found.inWindow && g.icomax > 0)
            forms::MsgBox(noPointMessage());
        else
            forms::MsgBox("Intensity is negative for all pixels");
        g.negMsgShown = 1;
    }

    g.drawR = g.drawG = g.drawB = 0;
    distributionSketches(&surface, false);

    // Axes: lines, ticks and grid on the surface; then, over the painted surface, labels and titles.
    g.iaxGraph = 1;
    g.iaxMap = 0;
    g.ixAxis1 = roundInt(g.plotLeft);
    g.ixAxis2 = roundInt(g.plotRight);
    g.iyAxis2 = roundInt(g.plotTop);
    g.iyAxis1 = g.plotBottom;
    g.xmarg = static_cast<float>(g.plotLeft);
    g.ymarg = g.plotBottom;
    g.ittye = static_cast<int16_t>(g.iscalAbs + 10);
    g.itypax = static_cast<int16_t>((g.iiq - 1) * 5 + g.imask);
    g.drawR = g.drawG = g.drawB = 0;
    axisPass(1, g.xmin, g.xmax, 1);
    axisPass(3, g.ymin, g.ymax, 1);
    paintGraph(box);
    const int16_t angles[] = {0, -90, 90, 0};
    for (int16_t slot = 1; slot <= 4; ++slot) {
        g.fontIdx = slot;
        fontMaker(angles[slot - 1]);
    }
    axisPass(1, g.xmin, g.xmax, 2);
    {
        // The legends in font slot 1; the picture gets its own font back, so that the slot's font can
        // be released when it is made again.
        const gdi::HDC dc = box.hDC();
        const gdi::HGDIOBJ own = g.fontTable(1) ? gdi::SelectObject(dc, g.fontTable(1)) : 0;
        gdi::SetTextAlign(dc, gdi::TA_BASELINE | gdi::TA_LEFT);
        distributionSketches(nullptr, true);
        if (own) gdi::SelectObject(dc, own);
    }
    axisPass(4, g.ymin, g.ymax, 2);
    box.Refresh();

    // From the filter stage on, the results panel is refreshed with every redraw.
    if (g.icod >= 3) {
        form.Cfit.Visible(true);
        form.CFit2.Visible(true);
        form.Fitresults();
    } else if (g.idimf == 1 && g.icod == 1) {
        form.Cfit.Visible(true);
        form.CFit2.Visible(true);
    }

    textio::close(debugFile);

    if (g.iHelpBeg == 1 && g.iOldProcess == 0) guidedTour(box, form);
    return 0;
}
