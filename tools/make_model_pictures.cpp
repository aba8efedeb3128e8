// Draws the description pictures of the model catalogue into <data folder>/dat_func: each model's map as
// the two-dimensional model itself computes it, with its parameter names, and the sketches of the
// parameters that some entries show beside it. Only the pictures the catalogue names are drawn.
// Usage: make_model_pictures <data folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "fit/model_2d.h"
#include "fit/model_layouts.h"
#include "state/program_state.h"

namespace {

// Paints a log-intensity map for each model picture the catalogue names, plus hand-drawn sketches
// of the parameters. main goes through fit classes 2 (X-Y) and 3 (polar), centred and not centred,
// and asks picturesOf for the file names of each entry. computeMap rebuilds the global state g for
// one model and evaluates model2DValue cell by cell; modelPicture frames the result with marks and
// the parameter list. The sketches need no model and are chosen by words in the file name. Names
// already handled are remembered, so a picture shared by several entries is drawn once.
constexpr int kCells = 128;
// Middle of cells numbered 1 to 128: (1 + 128) / 2 = 64.5, the corner shared by the four central
// cells.
constexpr double kCentre = 64.5;

// Night blue through teal and orange to pale yellow, for log intensities.
QRgb colourAt(double t) {
    // Positions must rise from 0 to 1: the search takes the first stop at or above t and divides
    // by the distance to the one before.
    struct Stop {
        double t;
        int r, g, b;
    };
    static const Stop stops[] = {{0.00, 8, 8, 40},
                                 {0.25, 20, 60, 140},
                                 {0.50, 30, 150, 150},
                                 {0.75, 240, 150, 40},
                                 {1.00, 255, 250, 210}};
    // Intensities more than four decades under the maximum arrive here as negative t and take the
    // darkest colour.
    t = std::clamp(t, 0.0, 1.0);
    for (size_t i = 1; i < std::size(stops); ++i)
        if (t <= stops[i].t) {
            const Stop &a = stops[i - 1], &b = stops[i];
            // For t = 0.625 the neighbours are 0.50 and 0.75, so f = 0.5 and the colour is (135,
            // 150, 95).
            const double f = (t - a.t) / (b.t - a.t);
            return qRgb(int(a.r + f * (b.r - a.r)), int(a.g + f * (b.g - a.g)), int(a.b + f * (b.b - a.b)));
        }
    return qRgb(255, 250, 210);
}

// A start value for each name code; `nth` counts the earlier positions with the same code.
double valueFor(int16_t model, int16_t code, int nth, bool polar) {
    switch (code) {
    case 10:
        return nth == 0 ? 1000 : 0.002; // the intensity, then the power-law amplitudes of a model
    case 1:
        return kCentre + 22;
    case 2:
        return kCentre + 14;
    case 3:
        // Repeated parameters of model 11 get different values: 9, 13, 17 and so on.
        return model == 11 ? 9 + 4 * nth : 30;
    case 4:
        // In polar layouts the first parameter with this code is 45 and later ones 30; models 32,
        // 33 and 36 use 30 from the start.
        return polar && nth == 0 && model != 32 && model != 33 && model != 36 ? 45 : 30;
    case 5:
        // Models 5, 6 and 33 count 7, 10, 13; the others 9, 13, 17.
        return model == 5 || model == 6 || model == 33 ? 7 + 3 * nth : 9 + 4 * nth;
    case 6:
        return 25;
    case 7:
        return 3;
    case 11:
        return 2.5;
    case 41:
        return 8;
    case 42:
        return 11;
    case 37:
        return 0.7;
    case 28:
        return 30;
    case 29:
        return 20;
    case 33:
        return 14; // the particle's widths are in cells of the scattering pattern
    case 34:
        return 4;
    case 31:
        return 8 + 2 * nth;
    case 32:
        return 5 + 2 * nth;
    default:
        // A code without a case of its own starts at 0, except in model 11, where the first is 1.6
        // and the following ones 0.7.
        return model == 11 ? (nth == 0 ? 1.6 : 0.7) : 0;
    }
}

// What computeMap hands to modelPicture: one pixel per cell, and the list lines already numbered
// in parameter order.
struct ModelMap {
    QImage image;
    std::vector<std::string> names;
    double x0 = 0, y0 = 0; // centre of a not-centred function, cells (X-Y only)
};

// Sets up g with a single function, evaluates it over all cells and colours the result. Slot 1 of
// the parameters is filled here directly and the model's own parameters start at slot 2, which
// explains the k + 1 offsets. Whatever g held before the call is lost.
ModelMap computeMap(int16_t fitClass, int16_t model, bool notCentred) {
    // Has to come before the other assignments: it clears the parameters and settings left by the
    // previous model.
    g = ProgramState{};
    // Entry k holds the gamma function of k / 10, so entry 5 is about 1.772 and entry 50 is 24.
    for (int k = 1; k <= 50; ++k) g.gammaTab(k) = std::tgamma(k / 10.0);
    g.Nbc = 4;
    g.ifonc = fitClass == 2 ? 210 : 330;
    g.idimfunc = 2;
    g.ninteg = 32;
    for (int r = 1; r <= 12; ++r) g.cdist(1, r) = g.bdist(1, r) = 1;
    g.multWeight(1) = 1;
    g.nwidc(1) = g.nwidc(2) = 1;
    g.widc(1, 1) = 1;
    g.geomPar(1) = 0.5f;
    // Gives 4000. The same 2000 and 0.5 are stored in Dist(5) and geomPar(1), so the three must be
    // changed together.
    g.distRef = 2000 / 0.5; // the distance in cells
    g.Wav(5) = 6;
    g.Dist(5) = 2000;
    // The same point that modelPicture marks with the white cross.
    g.Centre(5) = float(kCentre);
    g.Centre(25) = float(kCentre);
    g.npbck = 1;
    g.parr(1) = 1e-3;
    g.nfunc = 1;
    g.ityp(1) = model;
    g.icetyp(1) = notCentred ? 1 : 0;
    const auto layout = layouts::layoutOf(fitClass, model, notCentred, 2, false, 0).layout;
    g.nptyp(1) = layout.count;
    // Total number of parameters, counting slot 1: a layout of 6 gives 7.
    g.MP = int16_t(1 + layout.count);
    ModelMap out;
    const auto names = layouts::parameterNames();
    out.names.push_back("1  " + std::string(names[9]));
    // Indexed directly by name code, so the codes of a layout must stay within 0 to 63.
    std::vector<int> seen(64, 0);
    for (int k = 1; k <= layout.count; ++k) {
        const int16_t code = layout.code[k];
        // The counter is passed before it is raised: the first parameter with a code sees 0, the
        // second 1. In model 5 two parameters with code 5 therefore become 7 and 10.
        const double v = valueFor(model, code, seen[code]++, fitClass == 3);
        g.parr(1 + k) = v;
        // A code without a name is listed by its place in the layout while the number in front
        // counts slot 1 too, so the third one reads "4  (p3)".
        std::string name = names[code].empty() ? "(p" + std::to_string(k) + ")" : std::string(names[code]);
        out.names.push_back(std::to_string(k + 1) + "  " + name);
        // Kept for the arrow in modelPicture; a layout without these codes leaves both at 0.
        if (code == 1) out.x0 = v;
        if (code == 2) out.y0 = v;
    }
    std::vector<double> values(kCells * kCells);
    double top = -1e300;
    for (int y = 1; y <= kCells; ++y)
        for (int x = 1; x <= kCells; ++x) {
            const double v = model2d::model2DValue(g, x, y, 1, 1.0);
            // Cells count from 1 and the vector from 0: cell (1, 1) is element 0, cell (128, 128)
            // element 16383.
            values[(y - 1) * kCells + x - 1] = v;
            // The maximum sets the colour scale, so a single infinity or NaN must not enter it.
            if (std::isfinite(v)) top = std::max(top, v);
        }
    // The floor of 1e-12 keeps the logarithm defined when no cell is positive. With a maximum of
    // 1000, hi is 3 and lo is -1, so an intensity of 10 gets t = 0.5.
    const double hi = std::log10(std::max(top, 1e-12)), lo = hi - 4;
    out.image = QImage(kCells, kCells, QImage::Format_RGB32);
    for (int y = 1; y <= kCells; ++y)
        for (int x = 1; x <= kCells; ++x) {
            const double v = values[(y - 1) * kCells + x - 1];
            // Zero, negative and non-finite values have no usable logarithm and take the darkest
            // colour.
            const double t = v > 0 && std::isfinite(v) ? (std::log10(v) - lo) / (hi - lo) : 0;
            // Rows go up the detector: the first row at the bottom.
            out.image.setPixel(x - 1, kCells - y, colourAt(t));
        }
    return out;
}

// Draws with the painter's current pen. The head is two strokes of length 10 running back from b,
// 0.4 radians (about 23 degrees) to either side of the shaft.
void arrow(QPainter& p, QPointF a, QPointF b) {
    p.drawLine(a, b);
    const double ang = std::atan2(b.y() - a.y(), b.x() - a.x());
    for (double s : {-0.4, 0.4}) p.drawLine(b, b - QPointF(10 * std::cos(ang + s), 10 * std::sin(ang + s)));
}

bool save(const QImage& img, const QString& dir, std::string_view name) {
    // A string_view need not end in a zero byte, so its length is passed along.
    const QString path = dir + "/" + QString::fromUtf8(name.data(), int(name.size()));
    if (!img.save(path, "JPG", 92)) {
        std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    return true;
}

// The model's map with its beam centre, the centre of a not-centred function and its parameter list.
QImage modelPicture(int16_t fitClass, int16_t model, bool notCentred) {
    const ModelMap m = computeMap(fitClass, model, notCentred);
    QImage img(600, 450, QImage::Format_RGB32);
    img.fill(qRgb(250, 250, 245));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // 384 is three times 128, so each cell covers 3 x 3 pixels without uneven scaling.
    const QRectF area(15, 40, 384, 384);
    p.drawImage(area, m.image);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(area);
    // Turns cell coordinates into picture coordinates. Cell centres lie on whole numbers, hence
    // the half cell, and y is flipped because pictures count downwards. The beam centre (64.5,
    // 64.5) comes out at (207, 232).
    auto toPixel = [&](double x, double y) {
        return QPointF(area.left() + (x - 0.5) * area.width() / kCells,
                       area.bottom() - (y - 0.5) * area.height() / kCells);
    };
    const QPointF c = toPixel(kCentre, kCentre);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(c - QPointF(8, 0), c + QPointF(8, 0));
    p.drawLine(c - QPointF(0, 8), c + QPointF(0, 8));
    // Just the X-Y class gives the centre in cells, and x0 stays 0 when the layout has no such
    // parameter. With the start values 86.5 and 78.5 the arrow ends at (273, 190).
    if (notCentred && fitClass == 2 && m.x0 > 0) {
        p.setPen(QPen(QColor(255, 80, 80), 2));
        arrow(p, c, toPixel(m.x0, m.y0));
        p.drawText(toPixel(m.x0, m.y0) + QPointF(6, -6), "X0, Y0");
    }
    QFont title("DejaVu Sans", 15, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QPointF(15, 28), QString::fromUtf8(layouts::modelName(fitClass, model).data()));
    QFont small("DejaVu Sans", 10);
    p.setFont(small);
    // Baseline of the text column, moved down before each further line. The parameter list begins
    // at 124 in steps of 18, so the seventeenth name sits at 412, just above the footer at 420.
    double y = 60;
    p.drawText(QPointF(415, y), fitClass == 2 ? "X-Y plane" : "polar coordinates");
    y += 18;
    p.drawText(QPointF(415, y), notCentred ? "not centred" : "centred");
    y += 28;
    p.setFont(QFont("DejaVu Sans", 10, QFont::Bold));
    p.drawText(QPointF(415, y), "parameters");
    p.setFont(small);
    for (const std::string& n : m.names) {
        y += 18;
        p.drawText(QPointF(415, y), QString::fromStdString(n));
    }
    p.setFont(QFont("DejaVu Sans", 8));
    p.setPen(QColor(90, 90, 90));
    // Must agree with the distance between hi and lo in computeMap.
    p.drawText(QPointF(415, 420), "log intensity, 4 decades");
    p.drawText(QPointF(415, 434), "+ beam centre");
    return img;
}

// The sketches of the parameters: a pale page, smooth lines, a plain font.
QImage blankSketch() {
    QImage img(562, 290, QImage::Format_RGB32);
    img.fill(qRgb(250, 250, 245));
    return img;
}
// These settings belong to the painter and not to the image, so each sketch applies them after
// creating its own painter.
void startSketch(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont("DejaVu Sans", 12));
}

// The widths of a peak in the X-Y plane, about the beam centre or about its own centre.
QImage xyParameters(bool notCentred) {
    QImage img = blankSketch();
    QPainter p(&img);
    startSketch(p);
    // Without centring, the beam moves to the lower left to make room for a peak away from it.
    const QPointF beam = notCentred ? QPointF(90, 230) : QPointF(281, 145);
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    p.drawLine(QPointF(20, beam.y()), QPointF(545, beam.y()));
    p.drawLine(QPointF(beam.x(), 285), QPointF(beam.x(), 8));
    p.setPen(Qt::black);
    p.drawText(QPointF(530, beam.y() - 8), "X");
    p.drawText(QPointF(beam.x() + 8, 22), "Y");
    p.drawText(beam + (notCentred ? QPointF(6, 22) : QPointF(-110, 22)), "beam centre");
    const QPointF c = notCentred ? QPointF(330, 130) : beam;
    p.setPen(QPen(QColor(40, 90, 200), 2));
    // The half axes 150 and 70 return in the two arrows below, whose tips therefore touch the
    // outline.
    p.drawEllipse(c, 150, 70);
    p.setPen(QPen(QColor(200, 50, 50), 2));
    arrow(p, c, c + QPointF(150, 0));
    // Subtracting points the arrow up, since y grows downwards in the picture.
    arrow(p, c, c - QPointF(0, 70));
    p.setPen(Qt::black);
    p.drawText(c + QPointF(40, 18), "width 1 (along X)");
    p.drawText(c + QPointF(8, -40), "width 2 (along Y)");
    if (notCentred) {
        p.setPen(QPen(QColor(200, 50, 50), 1.5, Qt::DotLine));
        p.drawLine(beam, c);
        p.setPen(Qt::black);
        p.drawText(QPointF(170, 150), "X0, Y0");
    }
    return img;
}

// The widths of a peak in polar coordinates: along the radius and along the angle.
QImage polarParameters(bool notCentred) {
    QImage img = blankSketch();
    QPainter p(&img);
    startSketch(p);
    const QPointF beam = notCentred ? QPointF(60, 250) : QPointF(60, 150);
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    p.drawLine(beam, beam + QPointF(480, 0));
    p.setPen(Qt::black);
    p.drawText(beam + QPointF(-30, 25), "beam centre");
    const double ro = notCentred ? 260 : 0, theta = notCentred ? 30 : 0;
    const double rad = theta * std::numbers::pi / 180;
    // The minus sign turns the angle counterclockwise on the page: ro = 260 at 30 degrees puts the
    // peak about 225 right of the beam and 130 above it.
    const QPointF c = beam + QPointF(ro * std::cos(rad), -ro * std::sin(rad));
    // The region the widths span: a ring sector.
    QPainterPath sector;
    // A peak away from the beam spans radii 190 to 330; a centred one has no inner radius and
    // becomes a wedge of radius 220.
    const double r1 = notCentred ? ro - 70 : 0, r2 = notCentred ? ro + 70 : 220;
    const double a1 = theta - (notCentred ? 18 : 25), a2 = theta + (notCentred ? 18 : 25);
    const QRectF outer(beam.x() - r2, beam.y() - r2, 2 * r2, 2 * r2);
    if (r1 > 0) {
        // The outer arc runs from a1 to a2 and the inner one back with a negative sweep, here 12
        // to 48 degrees and then -36. arcTo adds the straight side between them and closeSubpath
        // the other.
        sector.arcMoveTo(outer, a1);
        sector.arcTo(outer, a1, a2 - a1);
        sector.arcTo(QRectF(beam.x() - r1, beam.y() - r1, 2 * r1, 2 * r1), a2, a1 - a2);
    } else {
        // Starting at the beam lets arcTo draw the first straight side of the wedge.
        sector.moveTo(beam);
        sector.arcTo(outer, a1, a2 - a1);
    }
    sector.closeSubpath();
    p.setPen(QPen(QColor(40, 90, 200), 2));
    p.setBrush(QColor(170, 200, 245));
    p.drawPath(sector);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 50, 50), 2));
    // Distance from the peak centre to the outer edge, so the arrow ends on the sector's rim in
    // both cases.
    const double along = notCentred ? 70 : 220;
    arrow(p, c, c + QPointF(along * std::cos(rad), -along * std::sin(rad)));
    p.setPen(Qt::black);
    p.drawText(c + (notCentred ? QPointF(20, 30) : QPointF(60, 18)), "width (along ro)");
    // Sits at the outer radius, four degrees beyond the sector's upper side, clear of the filled
    // area.
    p.drawText(beam + QPointF(r2 * std::cos((a2 + 4) * std::numbers::pi / 180),
                              -r2 * std::sin((a2 + 4) * std::numbers::pi / 180)),
               "width (along theta)");
    if (notCentred) {
        p.setPen(QPen(QColor(200, 50, 50), 1.5, Qt::DotLine));
        p.drawLine(beam, c);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from the right: 30
        // degrees become 480, ending on the dotted line.
        p.drawArc(QRectF(beam.x() - 80, beam.y() - 80, 160, 160), 0, int(theta * 16));
        p.setPen(Qt::black);
        p.drawText(beam + QPointF(120, -50), "ro");
        p.drawText(beam + QPointF(85, -12), "theta");
    }
    return img;
}

// An elongated particle and its orientation: the angles in the detector plane (H) and out of it (V).
QImage particleSketch(bool cylinder) {
    QImage img = blankSketch();
    QPainter p(&img);
    startSketch(p);
    const QPointF o(200, 160);
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    p.drawLine(QPointF(20, 160), QPointF(400, 160));
    p.drawLine(QPointF(200, 280), QPointF(200, 20));
    p.setPen(Qt::black);
    p.drawText(QPointF(380, 152), "X");
    p.drawText(QPointF(208, 30), "Y");
    p.save();
    p.translate(o);
    // A negative angle turns counterclockwise on the page. The particle, its arrows and the width
    // labels are then drawn along its own axes, until restore brings back the upright page for the
    // angle labels.
    p.rotate(-30);
    p.setPen(QPen(QColor(40, 90, 200), 2));
    p.setBrush(QColor(170, 200, 245));
    if (cylinder) {
        p.drawRect(QRectF(-130, -35, 260, 70));
        // The end cap is centred at x = 130, the right end of the body.
        p.drawEllipse(QRectF(118, -35, 24, 70));
    } else {
        p.drawEllipse(QRectF(-140, -45, 280, 90));
    }
    p.setPen(QPen(QColor(200, 50, 50), 2));
    arrow(p, QPointF(0, 0), QPointF(140, 0));
    arrow(p, QPointF(0, 0), QPointF(0, -45));
    p.setPen(Qt::black);
    p.drawText(QPointF(60, 20), "width_L");
    p.drawText(QPointF(6, -22), "width_R");
    p.restore();
    p.setPen(QPen(QColor(200, 50, 50), 1.5));
    // 30 degrees again, in sixteenths; it has to follow the rotation used for the particle.
    p.drawArc(QRectF(o.x() - 70, o.y() - 70, 140, 140), 0, 30 * 16);
    p.setPen(Qt::black);
    p.drawText(o + QPointF(75, -12), "angle_H");
    p.setFont(QFont("DejaVu Sans", 10));
    p.drawText(QPointF(400, 60), "angle_V: tilt of the");
    p.drawText(QPointF(400, 78), "axis out of the");
    p.drawText(QPointF(400, 96), "detector plane,");
    p.drawText(QPointF(400, 114), "towards the beam");
    p.drawText(QPointF(400, 250), cylinder ? "cylinder" : "ellipsoid");
    return img;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_model_pictures <data folder>\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir + "/dat_func");
    // A name is entered before its picture is drawn, so one that failed is not tried again for a
    // later entry.
    std::set<std::string> done;
    int failures = 0;
    for (int16_t fitClass : {int16_t(2), int16_t(3)})
        for (bool nc : {false, true})
            for (int entry = 0; entry < layouts::entryCount(fitClass); ++entry) {
                const layouts::Pictures pics = layouts::picturesOf(fitClass, nc, entry);
                // Entries count from 0 and models from 1, so entry 4 shows model 5.
                if (!pics.image2.empty() && done.insert(std::string(pics.image2)).second)
                    failures += !save(modelPicture(fitClass, int16_t(entry + 1), nc), dir, pics.image2);
                if (pics.image3.empty() || !done.insert(std::string(pics.image3)).second) continue;
                const std::string n(pics.image3);
                QImage sketch;
                // The words in the file name select the drawing. For the last two sketches, the
                // first entry that names a file also decides whether it is drawn centred.
                if (n.find("cylinder") != std::string::npos)
                    sketch = particleSketch(true);
                else if (n.find("ellipsoid") != std::string::npos)
                    sketch = particleSketch(false);
                else if (n.find("2DRT") != std::string::npos)
                    sketch = polarParameters(nc);
                else
                    sketch = xyParameters(nc);
                failures += !save(sketch, dir, pics.image3);
            }
    std::printf("%zu pictures\n", done.size());
    return failures == 0 ? 0 : 1;
}
