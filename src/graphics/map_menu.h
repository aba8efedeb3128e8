#pragma once
// The numeric work of the map settings window: turning one data file's maps about the beam centre,
// scaling a file's intensities, and the positions of the panel's scroll bars.

#include <cstdint>
#include <span>

namespace map_menu {

// The point a file turns about, the beam centre rounded to whole cells (halves to even), and the
// radius of the largest circle about it inside the detector: the smallest of xc, nx - xc, yc, ny - yc,
// never below 0. A centre on or beyond any edge of the detector leaves a radius of 0.
struct Pivot {
    int32_t xc = 0, yc = 0, R = 0;
};
Pivot rotationPivot(float centreX, float centreY, int32_t nx, int32_t ny);

// Turns the nx x ny intensity and error maps (column-major, cell (i, j) at (i - 1) * ny + j - 1) by
// `degrees` about the pivot, each cell taking the value of the nearest source cell (halves to even,
// clamped to the detector); the cells outside the circle of radius R, and those the turn brings in from
// outside it, become 0. Single-precision sine and cosine. Nothing happens when a map is smaller than
// nx * ny.
void rotateMaps(std::span<float> intensity, std::span<float> error, int32_t nx, int32_t ny, const Pivot& p,
                float degrees);

// Multiplies the intensities by `factor` and their errors by |factor|.
void scaleMaps(std::span<float> intensity, std::span<float> error, float factor);
// Divides the intensities by `total` and their errors by |total|: undoes the factors whose product it is.
void divideMaps(std::span<float> intensity, std::span<float> error, float total);

// The panel's bars run from 0 to 200 and stand for 0.00 to 2.00.
constexpr int32_t kBarTop = 200;
// The position nearest to value x 100 (halves to even), clamped to the bar, and whether the value lies
// on the bar at all: a value off the bar must not be replaced by the bar's end.
struct BarSetting {
    int32_t position = 0;
    bool onBar = false;
};
BarSetting barSetting(float value);
// The value a position stands for, as the nearest single float to position / 100.
float barValue(int32_t position);

} // namespace map_menu
