#pragma once
// Texts, fonts and colours of the program as Qt wants them.

#include <cstdint>
#include <string>

#include <QColor>
#include <QFont>
#include <QString>

// The installed face that stands in for a face the windows name ("MS Sans Serif", "Arial", "Symbol").
QString installedFace(const std::string& face);
QFont makeFont(const std::string& face, double points, bool bold, bool italic);
// 0x00BBGGRR as the program stores colours.
QColor toQColor(int32_t bgr);
// A caption or message as the program writes it (lines joined by "\n\r") as Qt shows it.
QString toDisplayText(const std::string& text);
