#pragma once
// Screen metrics and the locale's number form, read from one place so that tests can fix them.

#include <string>

#include <QRect>

namespace forms {

struct ScreenMetrics {
    int twipsPerPixelX = 15, twipsPerPixelY = 15;
    int widthTwips = 1920 * 15, heightTwips = 1080 * 15;
    // The part of the screen that windows may take (the screen less its task bars), from its top left
    // corner; a width or height of 0 stands for the whole screen.
    int availableLeftTwips = 0, availableTopTwips = 0, availableWidthTwips = 0, availableHeightTwips = 0;
};

// The metrics in force: the test's, else the primary screen's, else a 96 dpi 1920x1080 screen.
ScreenMetrics Screen();
void setScreen(const ScreenMetrics& metrics);
void resetScreen();
// The area windows may take, in pixels of the screen.
QRect availableArea();

// Twips per pixel at a logical resolution: 1440 twips make an inch (15 at 96 dpi, 12 at 120 dpi).
int twipsPerPixelAt(double dotsPerInch);

// The user's locale's text for the single 2.5 ("2.5" or "2,5"): the start-up reads the decimal
// separator from its second character.
std::string decimalSeparatorSample();
void setLocaleSample(std::string sample);
void resetLocaleSample();

} // namespace forms
