#pragma once
// The start-parameter proposal: start values for the common two-dimensional model families worked out
// from the intensity map of the first data file (its border, two profiles through the peak and a
// straight-line fit of each), written into the value boxes of the fit window's rows.

#include <cstdint>
#include <string_view>
#include <utility>

class FFit;

// The replay of a "ProposeParam" record: the proposal alone, without the centre search and without a new
// history record. Returns CproposeStPar_f's status.
int16_t replayProposeParamRecord();
// The serial run's "ProposeParam" step: the proposal for the current data file.
int16_t serialProposeParamStep();

namespace proposal {

// Whether the proposal knows how to start the model of that catalogue name (its family along X and Y).
bool knows(std::string_view modelName);

// Nearest whole number, halves to even; a value beyond +-1E9 (or not a number) gives +-1E9, far off any map.
int64_t cint(double v);
// Cell (x, y) of the first data file's map; 0 outside the map.
double mapCell(int64_t x, int64_t y);
// The beam centre of the first data file, in cells.
std::pair<double, double> beamCentre();

// The strongest peak of the first data file's map away from the beam centre.
struct Peak {
    bool found = false;
    double xc = 0, yc = 0; // its centroid in cells, or the start centre when none was found
    double wX = 0, wY = 0; // its widths in cells (only with `widths`; 0 when they have no value)
};
// Looks for a cell that beats the largest value around (xc0, yc0) (a window widened by the beam-catcher
// radius) by more than 0.1; the centroid of the 7 x 7 cells about it with `widths` (and the widths along
// its row and its column), of the 3 x 3 cells otherwise.
Peak searchPeak(double xc0, double yc0, bool widths);

// A centre in cells as the fit class's centre parameters hold it: the cells themselves in the X-Y class,
// radius (cells) and angle (degrees, 0 to 360) about the beam centre of the first data file in the polar
// class; and back.
std::pair<double, double> centreParameters(double xc, double yc);
std::pair<double, double> cellCentre(double first, double second);

} // namespace proposal
