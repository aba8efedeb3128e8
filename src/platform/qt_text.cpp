/*
 * Turns font faces, packed colours and message texts into Qt values through independent functions
 * that share no state.
 */
#include "platform/qt_text.h"

#include <algorithm>
#include <cctype>

QString installedFace(const std::string& face) {
    // Matching uses a lowercased copy; a face outside the list passes through in its original
    // case.
    std::string f = face;
    std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return std::tolower(c); });
    if (f == "arial" || f == "ms sans serif" || f == "microsoft sans serif" || f == "helvetica")
        return "Liberation Sans";
    if (f == "times new roman" || f == "times") return "Liberation Serif";
    if (f == "courier new" || f == "courier") return "Liberation Mono";
    if (f == "arial narrow") return "Liberation Sans Narrow";
    if (f == "symbol") return "DejaVu Sans"; // holds the Greek letters the axis texts use
    return QString::fromStdString(face);
}

QFont makeFont(const std::string& face, double points, bool bold, bool italic) {
    QFont font(installedFace(face));
    if (points > 0) font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QColor toQColor(int32_t bgr) {
    // The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QString toDisplayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // Pairs go before the lone "\r", or each "\n\r" would become two line breaks.
    s.replace("\n\r", "\n").replace("\r\n", "\n").replace('\r', '\n');
    return s;
}
