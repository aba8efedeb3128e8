// Draws the pictures of the size-distribution laws shown by the distribution dialog: each law's weights
// over its factors, as the program builds them, with the law's name.
// Usage: make_distribution_pictures <data folder>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <string>

#include "masking/distributions.h"

namespace {

// Draws one small JPEG per entry of the law table into the dat_func folder. main hands the entries
// one after another to draw, which gets factors and weights from distribRow, paints captions, axes
// and a filled curve, and returns false when there is nothing to plot or the file cannot be saved.
// A failed law is reported and counted while the rest still run, so the exit code is 1 after a
// failure and 2 for a wrong argument count.
struct Law {
    int16_t law;
    const char* file;
    const char* title;
    double width;
};

const Law kLaws[] = {
    {lawGauss, "dispersion_Gaussian.jpg", "Gauss distribution", 0.15},
    {lawSchultzZimm, "dispersion_Schultz-Zimm.jpg", "Schultz-Zimm distribution", 0.05},
    {lawLogNormal, "dispersion_log-normal.jpg", "log-normal distribution", 0.2},
    {lawSquare, "dispersion_square.jpg", "square distribution", 0.2},
    {lawTriangle, "dispersion_triangle.jpg", "triangular distribution", 0.2},
};

// 3735 x 2295 twips at 15 twips a pixel.
constexpr int kWidth = 249, kHeight = 153;

bool draw(const Law& l, const QString& folder) {
    const DistribRow row = distribRow(l.law, 128, l.width);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("Sans Serif");
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 40, 110));
    p.drawText(QRect(0, 2, kWidth, 16), Qt::AlignCenter, l.title);
    font.setPixelSize(10);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(0, 17, kWidth, 14), Qt::AlignCenter,
               QString("weights over the size factor r, width w = %1").arg(l.width));

    // Axes: factor r from 0.4 to 1.6, weight from 0 to the largest.
    const QRect plot(28, 36, kWidth - 40, kHeight - 60);
    const double r0 = 0.4, r1 = 1.6;
    p.setPen(QColor(60, 60, 60));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    for (double r : {0.5, 1.0, 1.5}) {
        // The plot is 209 pixels wide from x = 28, so the tick for r = 1.0 lands at 28 + int(0.5 *
        // 209) = 132.
        const int x = plot.left() + static_cast<int>((r - r0) / (r1 - r0) * plot.width());
        p.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
        p.drawText(QRect(x - 15, plot.bottom() + 4, 30, 12), Qt::AlignCenter, QString::number(r, 'f', 1));
    }
    p.drawText(QRect(plot.right() - 40, plot.bottom() - 14, 40, 12), Qt::AlignRight, "r");
    p.save();
    p.translate(10, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-30, -6, 60, 12), Qt::AlignCenter, "weight");
    p.restore();

    double bmax = 0;
    for (int i = 0; i < row.npts; ++i) bmax = std::max(bmax, static_cast<double>(row.b[i]));
    // Guards the division by bmax below. Axes and captions are already painted by now, but the
    // image is dropped because saving is the last step.
    if (row.empty || bmax <= 0) return false;
    QPainterPath path;
    bool started = false;
    for (int i = 0; i < row.npts; ++i) {
        const double r = row.c[i];
        // Points beyond the axis are left out, not moved to its ends, where they would pile up as
        // a false edge.
        if (r < r0 || r > r1) continue;
        const double x = plot.left() + (r - r0) / (r1 - r0) * plot.width();
        // With bottom at 128 and height 93, the largest weight reaches y = 128 - 89 = 39 and half
        // of it y = 83.5.
        const double y = plot.bottom() - row.b[i] / bmax * (plot.height() - 4);
        if (!started) {
            // Starting and ending on the baseline makes the curve a closed area that can be
            // filled.
            path.moveTo(x, plot.bottom());
            started = true;
        }
        path.lineTo(x, y);
    }
    path.lineTo(path.currentPosition().x(), plot.bottom());
    path.closeSubpath();
    p.fillPath(path, QColor(116, 208, 241, 150));
    p.setPen(QPen(QColor(200, 40, 40), 1.5));
    p.drawPath(path);
    // Painting has to be finished before the image is written out.
    p.end();
    return image.save(folder + "/dat_func/" + l.file, "JPG", 92);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_distribution_pictures <data folder>\n");
        return 2;
    }
    // Qt needs the application object before fonts and text can be used.
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder + "/dat_func");
    int failed = 0;
    for (const Law& l : kLaws) {
        if (!draw(l, folder)) {
            std::fprintf(stderr, "could not draw %s\n", l.file);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
