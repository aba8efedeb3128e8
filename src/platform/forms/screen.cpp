/*
 * Measures the primary screen in twips and turns its usable part back into pixels for placing
 * windows. Values set by a test replace the real ones completely until they are reset. Both
 * directions use the same whole number of twips per pixel, so a measured size comes back
 * unchanged: 1920 pixels at 15 are 28800 twips and 1920 pixels again.
 */
#include "platform/forms/screen.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QGuiApplication>
#include <QLocale>
#include <QRect>
#include <QScreen>

namespace forms {
namespace {
std::optional<ScreenMetrics> testScreen;
std::optional<std::string> testLocaleSample;
} // namespace

int twipsPerPixelAt(double dotsPerInch) {
    // Written as a negation so that NaN takes the default too. An inch has 1440 twips: 96 dots per
    // inch give 15, 120 give 12, and the lower bound of 1 keeps very dense screens from rounding
    // to 0.
    if (!(dotsPerInch > 0)) return 15;
    return std::max(1, static_cast<int>(std::lround(1440.0 / dotsPerInch)));
}

ScreenMetrics Screen() {
    if (testScreen) return *testScreen;
    ScreenMetrics m;
    // Only a GUI application knows its screens; a bare core application or none gets the default.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return m;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return m;
    m.twipsPerPixelX = twipsPerPixelAt(screen->logicalDotsPerInchX());
    m.twipsPerPixelY = twipsPerPixelAt(screen->logicalDotsPerInchY());
    const QRect r = screen->geometry();
    m.widthTwips = r.width() * m.twipsPerPixelX;
    m.heightTwips = r.height() * m.twipsPerPixelY;
    const QRect a = screen->availableGeometry();
    // Relative to the screen's own corner, so a screen that does not start at 0 still gives just
    // the offset of its usable part.
    m.availableLeftTwips = (a.left() - r.left()) * m.twipsPerPixelX;
    m.availableTopTwips = (a.top() - r.top()) * m.twipsPerPixelY;
    m.availableWidthTwips = a.width() * m.twipsPerPixelX;
    m.availableHeightTwips = a.height() * m.twipsPerPixelY;
    return m;
}

QRect availableArea() {
    const ScreenMetrics m = Screen();
    // Metrics set by a test may hold 0 here, which must not become a divisor.
    const int tx = std::max(1, m.twipsPerPixelX), ty = std::max(1, m.twipsPerPixelY);
    const int width = m.availableWidthTwips > 0 ? m.availableWidthTwips : m.widthTwips;
    const int height = m.availableHeightTwips > 0 ? m.availableHeightTwips : m.heightTwips;
    return QRect(m.availableLeftTwips / tx, m.availableTopTwips / ty, width / tx, height / ty);
}

void setScreen(const ScreenMetrics& metrics) {
    testScreen = metrics;
}
void resetScreen() {
    testScreen.reset();
}

std::string decimalSeparatorSample() {
    if (testLocaleSample) return *testLocaleSample;
    return QLocale::system().toString(2.5f).toStdString();
}
void setLocaleSample(std::string sample) {
    testLocaleSample = std::move(sample);
}
void resetLocaleSample() {
    testLocaleSample.reset();
}

} // namespace forms
