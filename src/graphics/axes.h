#pragma once
// Axes of the graph and of the map: the tick step, the ticks with their labels and common multiplier,
// grids, minor ticks and titles; the fonts and text placers of the axis texts; hexVal.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "state/arrays.h"

namespace forms {
class PictureBox;
}

namespace axes {

// The tick step of a range [axmin, axmax]. The nice numbers are +-{1, 2, 5} x 10^k over the normal single
// floats (k from -38 to 38).
struct TickStep {
    float step = 1;   // every candidate's step (ech)
    int32_t n1 = 0;   // index of the first candidate: axmin / step rounded, within 16 bits
    float top = 10;   // largest nice number not above axmax (10 when none)
    float bottom = 0; // smallest nice number not below axmin (0 when none)
    float ech0 = 0;   // top / 10
    float echa = 0;   // the step before the halving and doubling passes
    // The step was chosen from the width of the range, because the usual one put n1 beyond 16 bits.
    bool fromRange = false;
    // False when no tick can be placed (a limit that is not a finite number): nothing is drawn.
    bool usable = true;
};
TickStep tickStep(float axmin, float axmax);

constexpr int kCandidates = 30;

// Value of candidate i (1..30) of a step and a first index, as the program computes it (a single).
float candidate(float step, int32_t n1, int i);

// The ticks drawn for a range and its candidates ech(1..30), n1: the values from axmin (included) to
// axmax (excluded), the common multiplier and the decimals of their labels.
struct Tick {
    float value = 0;
    std::string label;
};
// Labels show the values times the multiplier in at most seven characters: the ordinary multipliers 1,
// 0.001, 1000 and 1e6 serve while that product stays from kShortestLabel up to kLongestLabel.
inline constexpr double kShortestLabel = 1e-3, kLongestLabel = 1e7;
struct AxisScale {
    double vstar = 0;      // candidate that sets the magnitude (beyond the singles where it lies there)
    double multiplier = 1; // 1, 0.001, 1000 or 1e6; beyond their reach a power of 1000
    int32_t places = 2;
    std::vector<Tick> ticks;
};
AxisScale axisScale(float axmin, float axmax, const Array1<float>& ech, int32_t n1);

// "* 1.E+3", "* 1.E-3", "* 1.E-6" for the multipliers 0.001, 1000, 1e6, "* 1.E+30" for 1e-30; empty for 1.
std::string multiplierText(double multiplier);
// Abscissa title for a filter kind and the graph's abscissa choice; ordinate title for its ordinate choice.
std::string abscissaTitle(int16_t imask, const std::string& sAbscissa);
std::string ordinateTitle(const std::string& sOrdinate, double multiplier);
// Whether the abscissa title is followed by the inverse-Angstrom unit.
bool abscissaUnit(int16_t imask, const std::string& sAbscissa);

// The graph settings' current abscissa and ordinate choices (its lists ComboScalAbs and ComboScalOrdi),
// read when titles are printed; the settings dialog connects them while it exists.
struct TitleChoices {
    std::function<std::string()> abscissa, ordinate;
};
TitleChoices& titleChoices();
// The graph settings' abscissa and ordinate choices in force: the lists' texts through titleChoices
// while the settings window is there, else the texts kept for them (menuScalAbsText, menuScalOrdiText,
// the first graph's "cell_number" and "Intensity" until the window was used). The titles, the limits
// and the read-out all follow them.
std::string abscissaChoice();
std::string ordinateChoice();

// The same rounding everywhere: nearest integer, halves to even; saturates, and 0 for a non-number.
int32_t roundInt(double x);

// The graph's surface is painted one pixel in from its picture's top left corner.
constexpr int32_t kGraphOrigin = 1;

// Where a tick's label goes on its picture: beside its tick and whole inside the picture. A horizontal
// axis's labels stand under their ticks, centred on them; a vertical axis's labels end left of their
// ticks, centred on them; each begins kLabelDistance pixels from the axis line (ticks are 6 pixels
// long). A label that would cross an edge of the picture is moved inside it.
constexpr int32_t kLabelDistance = 10;
struct LabelPlace {
    bool shown = false;                               // false when the tick lies off the picture
    int32_t x = 0, y = 0;                             // reference point, top-left text alignment
    int32_t left = 0, top = 0, width = 0, height = 0; // the text's box on the picture
};
// tickX, tickY: where the tick meets its axis line, in pixels of the picture; textW x textH: the text
// as laid out along its baseline, drawn at `escapement` tenths of a degree (900 and -900 turn it
// upright; any other value is taken as 0); pictureW x pictureH: the picture.
LabelPlace tickLabelPlace(bool horizontal, int32_t tickX, int32_t tickY, int32_t textW, int32_t textH,
                          int32_t escapement, int32_t pictureW, int32_t pictureH);
// The start of a text `extent` pixels long moved so that the text lies within 0 .. limit, at least
// kEdgeMargin pixels from either end (at 0 when it is too long for that).
constexpr int32_t kEdgeMargin = 2;
int32_t keepInside(int32_t start, int32_t extent, int32_t limit);

} // namespace axes

// Chooses the tick step of axmin..axmax: ntick, ech, n1; one debug-log line. Returns 0.
int16_t PechlmSAS();
// One axis from itymkq, the axis frame, axmin, axmax, iaxGraph and iaxMap: pass 1 draws the line, ticks,
// grid and minor ticks on the surfaces, pass 2 prints the labels on the pictures; titles on the graph
// picture in both passes. Returns 0.
int16_t PECHSAS(int16_t pass);
// Makes a font of fontName, fontStyle and fontSize at `angle` degrees into fontTable(fontIdx). Returns 0.
int16_t fontMaker(int16_t angle);
// Prints `text` on the graph picture at (x, y) rounded; p and q are not used. Returns 0.
int16_t printAtGraph(float x, float y, double p, double q, const std::string& text);
// Sets the box's current position to (x, y) and prints the text there, with the font and alignment
// selected in the box's context. Returns 0.
int16_t printAt(forms::PictureBox& box, const std::string& text, double x, double y);
// Decimal text of a hexadecimal text: "03B8" gives "952".
std::string hexVal(const std::string& text);
