// Draws the pictures of the start panel, of the quit animation and of the input form into a data folder.
// Usage: make_pictures <data folder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Paints six pictures and saves them as JPEG files below the data folder. The detector frame, logo
// and closing picture share one route: a Pattern holds the settings, intensity is averaged over
// points inside each pixel, logScale brings it to the colour range and colourAt picks the colour.
// The flags and the instrument scheme are plain painter work. The noise depends on the pixel
// position alone, so repeated runs draw the same frame. main finds a font family once, passes it
// to the pictures with lettering, and carries on after a failed save.
constexpr double kPi = std::numbers::pi;

// One support point of a colour map. A map must list its stops in rising t from 0 to 1, with no
// two alike, because colourAt divides by the gap between neighbours.
struct Stop {
    double t;
    int r, g, b;
};

// Dark blue through magenta and orange to pale yellow.
const std::vector<Stop> kWarm = {{0.00, 4, 4, 18},     {0.18, 30, 20, 90},   {0.38, 110, 30, 130},
                                 {0.58, 200, 60, 90},  {0.78, 250, 140, 40}, {0.92, 252, 215, 100},
                                 {1.00, 255, 255, 225}};

// Night blue through teal to ice.
const std::vector<Stop> kCool = {{0.00, 6, 10, 32},
                                 {0.30, 16, 50, 110},
                                 {0.60, 20, 130, 160},
                                 {0.85, 120, 210, 220},
                                 {1.00, 235, 250, 255}};

// Takes the first stop at or above the clamped t and blends each channel with the stop before it.
// In kWarm, t = 0.48 lies halfway between 0.38 and 0.58 and gives (155, 45, 110).
QRgb colourAt(const std::vector<Stop>& map, double t) {
    t = std::clamp(t, 0.0, 1.0);
    for (size_t i = 1; i < map.size(); ++i) {
        if (t <= map[i].t) {
            const Stop& a = map[i - 1];
            const Stop& b = map[i];
            double f = (t - a.t) / (b.t - a.t);
            auto mix = [f](int u, int v) { return int(std::lround(u + f * (v - u))); };
            return qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
        }
    }
    const Stop& s = map.back();
    return qRgb(s.r, s.g, s.b);
}

// Reproducible pixel noise: a hash of the position, no generator state.
double uniformAt(int x, int y, int salt) {
    // Packs x, y and salt into one word. The salt starts at bit 48, over the upper half of x, so
    // different inputs stay apart as long as x is below 65536.
    std::uint64_t z =
        (std::uint64_t(std::uint32_t(x)) << 32) ^ std::uint32_t(y) ^ (std::uint64_t(salt) << 48);
    // The mixing steps of SplitMix64, which spread a change of one input bit over the whole word;
    // neighbouring pixels thus get unrelated values.
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Uses the upper 53 bits, as many as a double holds. The added half keeps the result above 0,
    // which the logarithm in gaussAt depends on.
    return (double(z >> 11) + 0.5) / 9007199254740992.0;
}

// Box-Muller transform: two uniform values make one normal value with mean 0 and deviation 1. The
// salts 1 and 2 keep the two independent at the same pixel.
double gaussAt(int x, int y) {
    double u = uniformAt(x, y, 1);
    double v = uniformAt(x, y, 2);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * kPi * v);
}

// Scattering from an oriented sample: a diffuse core stretched along one axis and Bragg arcs
// across it, with the higher orders weaker and broader.
struct Pattern {
    double cx = 0, cy = 0;   // beam centre (px)
    double ringR = 90;       // first order radius (px)
    double ringW = 6;        // first order width (px)
    int orders = 3;          // number of orders
    double ringHeight = 0.1; // first order height relative to the core
    // 0 gives even rings, 1 puts everything into the arcs.
    double arcs = 0.75;      // share of the ring intensity in the arcs
    double arcSharpness = 3; // the larger, the narrower the arcs
    // Measured in pixel coordinates with y downwards, so a positive angle turns clockwise on the
    // picture.
    double axis = 0;         // direction of the core's streak (rad)
    double core = 12;        // core size (px)
    // 0 leaves the core round.
    double stretch = 1.2;    // core elongation
    double background = 2e-4;
};

// Adds a core with height 1 at the beam centre, the rings weighted by direction, and a constant
// background. The coordinates are in pixels and may be fractional, which the callers use to sample
// inside a pixel.
double intensity(const Pattern& p, double x, double y) {
    double dx = x - p.cx;
    double dy = y - p.cy;
    double r = std::hypot(dx, dy);
    double phi = std::atan2(dy, dx);
    double c = std::cos(p.axis);
    double s = std::sin(p.axis);
    // Coordinates along (u) and across (v) the streak.
    double u = dx * c + dy * s;
    double v = -dx * s + dy * c;
    // Distances along the axis count less and those across it more. With a stretch of 2 the
    // factors are 1/3 and 3 on the squares, so lines of equal intensity are three times as long as
    // they are wide.
    double re = std::sqrt(u * u / (1.0 + p.stretch) + v * v * (1.0 + p.stretch));
    double q = re / p.core;
    // A squared Lorentzian: at q = 1 it has fallen to a quarter.
    double core = 1.0 / ((1.0 + q * q) * (1.0 + q * q));
    // Doubling the angle gives two opposite arcs, at right angles to the axis, where the value is
    // 1. Along the axis it drops to exp(-2 * arcSharpness), about 0.0025 for a sharpness of 3.
    double arc = std::exp(p.arcSharpness * (std::cos(2.0 * (phi - p.axis - kPi / 2)) - 1.0));
    double weight = (1.0 - p.arcs) + p.arcs * arc;
    double rings = 0;
    for (int n = 1; n <= p.orders; ++n) {
        // The width grows by 40 percent of the first order's with each order, and the height falls
        // with the cube of n: a first order 5.5 wide is followed by one 7.7 wide and an eighth as
        // high.
        double w = p.ringW * (1.0 + 0.4 * (n - 1));
        double d = (r - n * p.ringR) / w;
        rings += p.ringHeight / (n * n * n) * std::exp(-0.5 * d * d);
    }
    return core + weight * rings + p.background;
}

// Rises from 0 at a to 1 at b, level at both ends, so a blend made with it shows no kink. The two
// limits must differ.
double smoothstep(double a, double b, double x) {
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Projects the point onto the line and clamps the foot to the segment, so beyond an end the
// distance to that end counts. The ends must not coincide, as the squared length is a divisor.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double vx = bx - ax;
    double vy = by - ay;
    double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

// Log scale between lo and hi, mapped to [0, 1].
double logScale(double value, double lo, double hi) {
    // Raising the value to lo keeps the logarithm away from 0. Values above hi give more than 1,
    // which colourAt clamps. Between 1e-3 and 1, a value of 0.1 becomes 2/3.
    return (std::log10(std::max(value, lo)) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
}

// A 2-D detector frame: oriented sample, beam stop on its arm, gaps between the detector modules.
QImage detectorPicture() {
    const int w = 480;
    const int h = 360;
    QImage img(w, h, QImage::Format_RGB32);
    Pattern p;
    p.cx = 226.5;
    p.cy = 183.5;
    p.ringR = 78;
    p.ringW = 5.5;
    p.ringHeight = 0.06;
    p.arcs = 0.8;
    p.arcSharpness = 2.5;
    p.axis = 0.35;
    p.core = 14;
    p.stretch = 2.0;
    p.background = 3e-4;
    // Lies at half the background of 3e-4, so the empty field gets t of about 0.08 before noise
    // and stays distinguishable from the beam stop's shadow.
    const double lo = 1.5e-4;
    const double hi = 1.2;
    // Beam stop: a disc on an arm reaching the lower left corner.
    const double stopR = 17;
    const double armHalf = 3.5;
    // The arm ends ten pixels outside the frame, so its rounded end is not seen.
    const double armX = -10;
    const double armY = h + 10;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Rows 119 to 121 and 239 to 241, which split the frame into three bands of modules;
        // columns 319 and 320 form the upright gap.
        bool gapRow = (y >= 119 && y < 122) || (y >= 239 && y < 242);
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            // Four samples at the quarter points of the pixel, averaged below, soften the narrow
            // rings and the core.
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) sum += intensity(p, x + 0.25 + 0.5 * i, y + 0.25 + 0.5 * j);
            double value = 0.25 * sum;
            // Counting noise, larger where there are few counts.
            value *= 1.0 + 0.12 * gaussAt(x, y) / std::sqrt(1.0 + value / 2e-3);
            // Signed distance to the beam stop: negative inside the disc or the arm. Taking the
            // smaller of the two joins both shapes into one.
            double edge = std::min(std::hypot(x + 0.5 - p.cx, y + 0.5 - p.cy) - stopR,
                                   segmentDistance(x + 0.5, y + 0.5, p.cx, p.cy, armX, armY) - armHalf);
            // Goes from 0 one pixel inside the edge to 1 at 2.5 pixels outside, giving a soft
            // shadow.
            double open = smoothstep(-1.0, 2.5, edge);
            // The shadow is set below lo, so it takes the first colour of the map.
            value = open * value + (1.0 - open) * lo * 0.6;
            double t = logScale(value, lo, hi);
            // Caps the brightness and does not set it, so the shadow stays darker where it crosses
            // a gap.
            if (gapRow || (x >= 319 && x < 321)) t = std::min(t, 0.08);
            line[x] = colourAt(kWarm, t);
        }
    }
    // A slim colour bar on the right.
    QPainter painter(&img);
    const QRect bar(454, 40, 10, 280);
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        // The bottom row is 319 and gets t = 0; the top row gets 279/280, practically the last
        // colour.
        double t = double(bar.bottom() - y) / bar.height();
        painter.setPen(QColor(colourAt(kWarm, t)));
        painter.drawLine(bar.left(), y, bar.right(), y);
    }
    painter.setPen(QColor(200, 200, 210));
    // drawRect with a thin pen covers one pixel more than the rectangle's size to the right and
    // below, so moving the top left corner alone puts the frame just outside the bar.
    painter.drawRect(bar.adjusted(-1, -1, 0, 0));
    for (int k = 0; k <= 4; ++k) {
        // Five ticks 70 pixels apart, at rows 319, 249, 179, 109 and 39.
        int y = bar.bottom() - k * bar.height() / 4;
        painter.drawLine(bar.left() - 4, y, bar.left() - 1, y);
    }
    return img;
}

// Union flag on a 60 x 30 grid: blue field, counterchanged saltires, bordered cross.
QImage unionFlag(int width) {
    const int height = width / 2;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QColor blue(1, 33, 105);
    const QColor red(200, 16, 46);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the drawing uses grid units; at a width of 128 one unit is about 2.13 pixels.
    painter.scale(width / 60.0, height / 30.0);
    // The layers go from back to front: field, white diagonals, red diagonals, white cross, red
    // cross. Each one covers parts of those before it, so their order matters.
    painter.fillRect(QRectF(0, 0, 60, 30), blue);
    QPainterPath diagonals;
    diagonals.moveTo(0, 0);
    diagonals.lineTo(60, 30);
    diagonals.moveTo(60, 0);
    diagonals.lineTo(0, 30);
    painter.setClipRect(QRectF(0, 0, 60, 30));
    painter.strokePath(diagonals, QPen(Qt::white, 6, Qt::SolidLine, Qt::FlatCap));
    // The red diagonals sit on one side of each white one, turning about the centre.
    QPainterPath half;
    // Four triangles meeting at the centre, each with one side on a diagonal. Used as the clip,
    // they keep half the width of the red stroke: 2 units of red, with 1 unit of the white stroke
    // left beside it.
    half.addPolygon(QPolygonF({QPointF(30, 15), QPointF(60, 15), QPointF(60, 30)}));
    half.closeSubpath();
    half.addPolygon(QPolygonF({QPointF(30, 15), QPointF(30, 30), QPointF(0, 30)}));
    half.closeSubpath();
    half.addPolygon(QPolygonF({QPointF(30, 15), QPointF(0, 15), QPointF(0, 0)}));
    half.closeSubpath();
    half.addPolygon(QPolygonF({QPointF(30, 15), QPointF(30, 0), QPointF(60, 0)}));
    half.closeSubpath();
    painter.setClipPath(half);
    painter.strokePath(diagonals, QPen(red, 4, Qt::SolidLine, Qt::FlatCap));
    // Replaces the triangles as the clip; with them still active the upright cross would be cut to
    // pieces.
    painter.setClipRect(QRectF(0, 0, 60, 30));
    painter.fillRect(QRectF(25, 0, 10, 30), Qt::white);
    painter.fillRect(QRectF(0, 10, 60, 10), Qt::white);
    // 6 units of red on 10 of white leave a border of 2 on either side.
    painter.fillRect(QRectF(27, 0, 6, 30), red);
    painter.fillRect(QRectF(0, 12, 60, 6), red);
    return img;
}

// Blue, white and red vertical bands, 3:2.
QImage tricolour(int width) {
    // Rounded to whole pixels: a width of 128 gives a height of 85.
    const int height = int(std::lround(width * 2.0 / 3.0));
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    const double band = width / 3.0;
    painter.fillRect(QRectF(0, 0, band, height), QColor(0, 35, 149));
    painter.fillRect(QRectF(band, 0, band, height), Qt::white);
    // The last band takes the width that remains, so rounding in the thirds cannot leave a strip
    // at the edge.
    painter.fillRect(QRectF(2 * band, 0, width - 2 * band, height), QColor(237, 41, 57));
    return img;
}

// Loads the first font file that exists and can be read, and returns its family name. The
// application object must exist already. If none loads, a message goes out and a generic family
// stands in, so the pictures are still made.
QString boldFamily() {
    const std::array<const char*, 4> files = {
        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    };
    for (const char* file : files) {
        if (!QFile::exists(file)) continue;
        int id = QFontDatabase::addApplicationFont(file);
        // A file that cannot be loaded yields an empty list, and the search moves on to the next
        // path.
        QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) return families.first();
    }
    std::fprintf(stderr, "make_pictures: no Liberation Sans or DejaVu Sans bold font, using the default\n");
    return "Sans Serif";
}

// The outline of a text, scaled to fit a box and centred in it.
QPainterPath textPath(const QString& text, const QString& family, const QRectF& box) {
    QFont font(family);
    font.setBold(true);
    // Any size would do, because the outline is scaled afterwards; a large one gives fine
    // contours.
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, text);
    QRectF b = path.boundingRect();
    // The smaller ratio keeps the letters' proportions and makes them fit both ways. The text must
    // have a visible outline, since its width and height are divisors.
    double k = std::min(box.width() / b.width(), box.height() / b.height());
    QTransform t;
    // Qt applies these steps to the points in reverse: the outline is first centred on the origin,
    // then scaled, then moved to the middle of the box.
    t.translate(box.center().x(), box.center().y());
    t.scale(k, k);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(path);
}

QImage renderPattern(int w, int h, const Pattern& p, const std::vector<Stop>& map, double lo, double hi,
                     double vignette) {
    QImage img(w, h, QImage::Format_RGB32);
    // Half the diagonal, so the distance d below is 1 at the corners.
    const double reach = std::hypot(w / 2.0, h / 2.0);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) sum += intensity(p, x + (i + 0.5) / 3.0, y + (j + 0.5) / 3.0);
            double t = logScale(sum / 9.0, lo, hi);
            double d = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) / reach;
            // Darkens with the square of the distance: a vignette of 0.45 leaves 55 percent of t
            // in the corners, one of 0.9 leaves a tenth.
            t *= 1.0 - vignette * d * d;
            line[x] = colourAt(map, t);
        }
    }
    return img;
}

QImage logoPicture(const QString& family) {
    const int w = 160;
    const int h = 80;
    Pattern p;
    p.cx = w / 2.0;
    p.cy = h / 2.0;
    p.ringR = 20;
    p.ringW = 2.6;
    p.ringHeight = 0.2;
    p.arcs = 0.85;
    p.arcSharpness = 3;
    p.axis = kPi / 2 - 0.5;
    p.core = 5;
    p.stretch = 1.5;
    p.background = 1e-3;
    QImage img = renderPattern(w, h, p, kCool, 1e-3, 1.0, 0.45);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath letters = textPath("VRAQ", family, QRectF(16, 21, 128, 38));
    // The shadow is drawn two pixels down and to the right; the opposite move afterwards puts the
    // letters back in their box.
    painter.translate(2, 2);
    painter.fillPath(letters, QColor(0, 0, 0, 130));
    painter.translate(-2, -2);
    // Runs over the height of the text box, from 21 to 21 + 38 = 59.
    QLinearGradient fill(0, 21, 0, 59);
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(200, 228, 245));
    // The stroke is centred on the outline and painted first; the fill then covers its inner half
    // and leaves a rim of 0.8 pixels.
    painter.strokePath(letters, QPen(QColor(6, 18, 48), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(letters, fill);
    return img;
}

QImage endPicture(const QString& family) {
    const int w = 240;
    const int h = 160;
    Pattern p;
    p.cx = w / 2.0;
    p.cy = h / 2.0;
    p.ringR = 26;
    p.ringW = 3.2;
    // With a spacing of 26 pixels the fourth ring has a radius of 104 and the fifth one of 130,
    // already beyond the left and right edges.
    p.orders = 5;
    p.ringHeight = 0.25;
    p.arcs = 0.3;
    p.arcSharpness = 1.5;
    p.axis = 0;
    p.core = 9;
    p.stretch = 0.3;
    p.background = 5e-4;
    QImage img = renderPattern(w, h, p, kWarm, 4e-4, 1.0, 0.9);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dim the middle so the word reads well.
    QRadialGradient shade(w / 2.0, h / 2.0, 44);
    shade.setColorAt(0, QColor(0, 0, 0, 170));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    // Outside its radius the gradient continues with its last colour, which is transparent, so
    // filling the whole picture leaves the outer rings as they are.
    painter.fillRect(img.rect(), shade);
    QPainterPath word = textPath("end", family, QRectF(70, 58, 100, 44));
    painter.strokePath(word, QPen(QColor(20, 8, 30), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(word, QColor(255, 246, 220));
    return img;
}

// The set-up picture of the classic input form, 917 x 300 pixels: a small-angle instrument (source,
// selector, collimation, sample, detector tank with its beam stop) and, at the places the form's
// clicks test, a two-by-two table of the file roles: data (blue) and calibration (orange) on the left,
// reference (green) and background (yellow) on the right.
QImage setupPicture(const QString& family) {
    const int w = 917;
    const int h = 300;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(250, 251, 253));
    sky.setColorAt(1, QColor(226, 232, 240));
    painter.fillRect(img.rect(), sky);

    // Draws one label in the given box. It leaves its font and pen set in the painter, so code
    // that follows a label has to choose its own pen for outlines.
    auto text = [&](const QRectF& box, const QString& s, double px, const QColor& c, int flags) {
        QFont font(family);
        font.setBold(true);
        font.setPixelSize(int(px));
        painter.setFont(font);
        painter.setPen(c);
        painter.drawText(box, flags, s);
    };
    const QColor ink(40, 48, 64);
    // Height of the beam. The instrument and its labels are placed relative to it, the role table
    // is not.
    const double axis = 150;

    // Source: a shielded block with a glowing core.
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(QColor(120, 128, 140));
    painter.drawRoundedRect(QRectF(18, axis - 45, 62, 90), 6, 6);
    QRadialGradient glow(49, axis, 26);
    glow.setColorAt(0, QColor(255, 250, 200));
    glow.setColorAt(0.5, QColor(255, 190, 60));
    // Fully transparent at the edge, so the glow fades into the housing without a rim.
    glow.setColorAt(1, QColor(255, 120, 20, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(49, axis), 26, 26);
    text(QRectF(8, axis + 52, 84, 18), "source", 13, ink, Qt::AlignCenter);

    // Beam along the axis up to the beam stop.
    QLinearGradient beamFill(80, 0, 505, 0);
    beamFill.setColorAt(0, QColor(255, 170, 40, 210));
    beamFill.setColorAt(1, QColor(255, 120, 30, 150));
    painter.setBrush(beamFill);
    // Painted before the selector, collimation, sample and beam stop, which then cover the parts
    // of the beam they stand in front of.
    painter.drawRect(QRectF(80, axis - 3, 425, 6));

    // Velocity selector: a drum with helical blades.
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(QColor(150, 170, 190));
    painter.drawRoundedRect(QRectF(96, axis - 26, 38, 52), 8, 8);
    painter.setPen(QPen(QColor(70, 84, 104), 1.2));
    for (int i = 0; i < 5; ++i) {
        const double x = 100 + 7.5 * i;
        painter.drawLine(QPointF(x, axis - 24), QPointF(x + 7, axis + 24));
    }
    text(QRectF(78, axis + 52, 74, 18), "selector", 13, ink, Qt::AlignCenter);

    // Collimation: a tube with apertures.
    painter.setPen(QPen(ink, 1.5));
    QLinearGradient tube(0, axis - 18, 0, axis + 18);
    tube.setColorAt(0, QColor(200, 208, 218));
    tube.setColorAt(0.5, QColor(240, 243, 247));
    tube.setColorAt(1, QColor(170, 180, 194));
    painter.setBrush(tube);
    painter.drawRect(QRectF(146, axis - 18, 150, 36));
    painter.setPen(QPen(ink, 3));
    // Each aperture leaves 10 pixels open around the axis, enough for the beam, which is 6 high.
    for (double x : {152.0, 222.0, 290.0}) {
        painter.drawLine(QPointF(x, axis - 18), QPointF(x, axis - 5));
        painter.drawLine(QPointF(x, axis + 5), QPointF(x, axis + 18));
    }
    text(QRectF(146, axis + 52, 150, 18), "collimation", 13, ink, Qt::AlignCenter);

    // Sample, in the colour of the data files.
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(QColor(1, 130, 255));
    painter.drawRect(QRectF(312, axis - 16, 8, 32));
    text(QRectF(266, axis + 52, 60, 18), "sample", 13, QColor(1, 90, 200), Qt::AlignRight);

    // Detector tank, scattered rays and the scattering angle.
    painter.setPen(QPen(ink, 1.5));
    QLinearGradient tank(0, axis - 70, 0, axis + 70);
    // Partly transparent, because the tank is painted over the beam, which has to stay visible
    // inside it.
    tank.setColorAt(0, QColor(214, 220, 230, 170));
    tank.setColorAt(1, QColor(188, 198, 212, 170));
    painter.setBrush(tank);
    painter.drawRoundedRect(QRectF(330, axis - 72, 200, 144), 10, 10);
    painter.setPen(QPen(QColor(230, 120, 30), 1.4, Qt::DashLine));
    // The rays leave the back face of the sample at x = 320 and end on the detector plate at x =
    // 512.
    for (double dy : {-58.0, -34.0, 34.0, 58.0})
        painter.drawLine(QPointF(320, axis), QPointF(512, axis + dy));
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    // Arc lengths are in sixteenths of a degree: 160 is 10 degrees, the slope of the inner upper
    // ray, which rises 34 over 192 pixels.
    painter.drawArc(QRectF(320 - 60, axis - 60, 120, 120), 0, int(std::lround(16 * 10.0)));
    text(QRectF(384, axis - 30, 40, 16), QString::fromUtf8("2\u03b8"), 12, ink, Qt::AlignLeft);
    // Area detector (seen edge on) with its beam stop.
    QLinearGradient plate(512, 0, 524, 0);
    plate.setColorAt(0, QColor(60, 70, 90));
    plate.setColorAt(1, QColor(110, 120, 140));
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(plate);
    painter.drawRect(QRectF(512, axis - 64, 10, 128));
    painter.setBrush(QColor(20, 20, 24));
    // Ends at x = 509, just in front of the plate at 512, and hides the end of the beam at 505.
    painter.drawRect(QRectF(503, axis - 8, 6, 16));
    text(QRectF(330, axis + 76, 200, 18), "detector tank", 13, ink, Qt::AlignCenter);
    text(QRectF(440, axis - 100, 120, 16), "detector", 12, ink, Qt::AlignRight);
    painter.setPen(QPen(ink, 1));
    painter.drawLine(QPointF(520, axis - 84), QPointF(518, axis - 66));
    text(QRectF(452, axis + 18, 50, 16), "beam", 11, ink, Qt::AlignRight);
    text(QRectF(452, axis + 31, 50, 16), "stop", 11, ink, Qt::AlignRight);

    // The role table; its bounds are the form's click areas (7200 ... 9830 by 230 ... 1670 twips at 12
    // twips per pixel).
    const double x0 = 600, x1 = 8540 / 12.0, x2 = 9830 / 12.0;
    const double y0 = 230 / 12.0, y1 = 930 / 12.0, y2 = 1670 / 12.0;
    struct Cell {
        QRectF box;
        QColor colour;
        const char* name;
    };
    const Cell cells[] = {{QRectF(QPointF(x0, y0), QPointF(x1, y1)), QColor(1, 130, 255), "data"},
                          {QRectF(QPointF(x0, y1), QPointF(x1, y2)), QColor(250, 180, 26), "calibration"},
                          {QRectF(QPointF(x1, y0), QPointF(x2, y1)), QColor(70, 220, 60), "reference"},
                          {QRectF(QPointF(x1, y1), QPointF(x2, y2)), QColor(250, 250, 12), "background"}};
    // The bounds are fractions of a pixel; without smoothing, adjoining cells do not blend into a
    // pale seam.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Cell& c : cells) {
        painter.fillRect(c.box, c.colour);
        text(c.box, c.name, 13, QColor(20, 24, 32), Qt::AlignCenter);
    }
    // The grid comes after the fills, which would otherwise cover its lines.
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(x0, y0), QPointF(x2, y2)));
    painter.drawLine(QPointF(x1, y0), QPointF(x1, y2));
    painter.drawLine(QPointF(x0, y1), QPointF(x2, y1));
    painter.setRenderHint(QPainter::Antialiasing);
    text(QRectF(x0 - 10, y2 + 8, x2 - x0 + 20, 18), "click a colour to choose the files", 12, ink,
         Qt::AlignCenter);

    return img;
}

// Creates the target folder if needed, writes the file and reports its size as found on disk. On
// failure it prints the path and returns false.
bool save(const QImage& img, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, "JPG", 85)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s  %dx%d  %lld bytes\n", qPrintable(path), img.width(), img.height(),
                static_cast<long long>(QFileInfo(path).size()));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Must happen before the application object is made, since its constructor chooses the
    // platform. Offscreen drawing works without a display, and a value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object, which removes Qt's own options from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <data folder>\n");
        return 2;
    }
    const QDir data(QString::fromLocal8Bit(argv[1]));
    const QString family = boldFamily();
    bool ok = true;
    // The &= form evaluates every save, so a failure does not stop the later pictures, while ok
    // remembers it for the exit code.
    ok &= save(detectorPicture(), data.filePath("datv/brukvo.jpg"));
    ok &= save(unionFlag(128), data.filePath("datv/UKflag_w128.jpg"));
    ok &= save(tricolour(128), data.filePath("datv/French_flag.jpg"));
    ok &= save(logoPicture(family), data.filePath("dat_func/VRAQ_Logo.jpg"));
    ok &= save(endPicture(family), data.filePath("dat_func/The_end.jpg"));
    ok &= save(setupPicture(family), data.filePath("datv/SANS_corr3.jpg"));
    return ok ? 0 : 1;
}
