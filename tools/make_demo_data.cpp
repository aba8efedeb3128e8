// Writes the demonstrations into a data folder: the synthetic measurements (<data folder>/demo), the
// treatments datv/demo1.txt ... demo8.txt with their explanation files, and the help picture that the
// start panel's "?" button shows (datv/help1.png).
//
// Build with -DVRAQ_TOOLS=ON, then: make_demo_data <data folder>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>

#include "support/demo_sets.h"

namespace {

// The main steps of a treatment, as a card: a title band and one line a step.
bool writeHelpPicture(const std::string& path) {
    QImage image(793, 449, QImage::Format_RGB32); // the image box's size at 15 twips a pixel
    image.fill(QColor(250, 250, 244));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, image.width(), 64, QColor(20, 60, 110));
    QFont title("Sans", 20, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, image.width(), 64), Qt::AlignCenter, "VRAQ: the main steps");
    const char* steps[] = {"1  Input the data files (classic input)",
                           "2  Display the data as a map",
                           "3  Select the significant pixels (filter, holes)",
                           "4  Choose a model and set its start parameters",
                           "5  Launch the fit",
                           "6  Store the curves, capture the window",
                           "Quit with the red 'Quit' button"};
    p.setFont(QFont("Sans", 14));
    int y = 100;
    for (const char* s : steps) {
        p.setPen(QColor(30, 30, 30));
        p.drawText(48, y, s);
        y += 46;
    }
    p.setPen(QPen(QColor(20, 60, 110), 3));
    p.drawRect(1, 1, image.width() - 3, image.height() - 3);
    p.end();
    return image.save(QString::fromStdString(path));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_data <data folder>\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    const bool ok = demos::writeMeasurements(folder) && demos::writeTreatments(folder) &&
                    writeHelpPicture(folder + "datv/help1.png");
    if (!ok) std::fprintf(stderr, "make_demo_data: a file could not be written\n");
    return ok ? 0 : 1;
}
