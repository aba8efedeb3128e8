#pragma once
// The read-out of the colour map (Form3::pct_MouseDown): the detector cell under a click on a map
// panel with its intensity, variance and, once a fit is set up, the model; the same point read in up
// to three files embedded in one panel; and, on the colour bar, the intensity that the colour under the
// mouse stands for (the label LabelColScale).

#include <cstdint>
#include <optional>
#include <string>

#include "graphics/colour_index.h"

namespace map_readout {

// Where a file's image lies on the map picture: its top left corner and pixels per cell along x and y
// (the placement the map renderer paints with), nx columns and ny rows, row ny at the top.
struct Image {
    double x0 = 0, y0 = 0, sx = 0, sy = 0;
    int32_t nx = 0, ny = 0;
};

// The cell painted at the picture pixel under the mouse position (x, y): column i and row j, counted
// from 1 (j from the bottom), before any clamping; u and v are the position in cells from the image's
// left and bottom edges.
struct CellHit {
    int32_t i = 0, j = 0;
    double u = 0, v = 0;
    bool onImage = false;               // the pixel belongs to the painted image
    int16_t clampedI = 1, clampedJ = 1; // the cell clamped to 1..nx and 1..ny
};
CellHit cellAt(const Image& image, double x, double y);

// R2: a value rounded to 2 decimals, as a single in plain text.
std::string R2(double v);

// The panel read-out's message: the model text comes in once a fit is set up.
std::string panelMessage(int32_t jf, int32_t i, int32_t j, float I, float V, std::optional<float> model);

// One embedded file's text (f = 1, 2 or 3) and its Q line.
std::string embeddedText(int32_t f, int32_t i, int32_t j, float I, float ratio, float V,
                         std::optional<float> model);
std::string qLine(float qx, float qy);

// The value that colour level `level` of the bar stands for in a map drawn with scale s: the value
// whose index the map renderer computes as that level, the exact inverse of its intensity transform
// and scale. Kinds 4 and 5 give the weighted difference (data - model) / error that the level stands
// for, from ncolMid and rangeMD. Nothing for a scale without levels. A level that no value reaches (below
// the smallest positive value of a logarithm or root scale) gives the nearest value, 0.
std::optional<float> levelValue(int32_t level, const colour_index::ColourScale& s, float ncolMid,
                                float rangeMD);

} // namespace map_readout
