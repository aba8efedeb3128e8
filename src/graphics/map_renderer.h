#pragma once
// The colour map of the workspace window: one image per data file in its panel, showing the data, the
// model, or the plain or weighted difference between them, with the colour-scale boxes, the map scales,
// the file labels and the colour bar.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "graphics/colour_index.h"

namespace map_renderer {

constexpr float kNoData = colour_index::kNoData;

// Texts of the colour-scale boxes: the data limits, or the difference limits for kind 3, each the
// shortest decimal that gives the limit back; the maximum in millions followed by "E6" when the data
// maximum is above 1e6.
struct BoxTexts {
    std::string max, min;
};
BoxTexts scaleBoxTexts(int16_t imodel, float Imax, float Imin, float ImodMax, float ImodMin);

// Map value of a measured intensity: i / factor; no data for a zero intensity, or for a factor that
// cannot divide.
float dataValue(float i, float factor);
// Difference data - model, signed by diffSign.
float differenceValue(double acon, double model, float diffSign);
// Weighted difference as an index around ncolMid; no data when rangeMD x err is 0.
float weightedValue(float difference, float rangeMD, float err, float ncolMid);

// Lowest and highest of the weighted values of one drawing.
struct RunningLimits {
    float lo = 1e9f, hi = -1e9f;
    void take(float v) {
        if (v == kNoData) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool any() const { return lo <= hi; }
};

// The part of a path after its last separator ("/" or "\").
std::string shortName(const std::string& path);
// First label under a file's image: its short name, and its scale when one was applied.
std::string fileLabel(const std::string& name, float scaleTotal);
// Caption of the model mark beside the map for kinds 1 to 5 (empty for the data map).
std::string modelCaption(int16_t imodel, const std::string& diffName, float rangeMD);

// Embedding modes: whether cell (i, j) of an nx x ny image lies in a corner, where a later file's
// empty cells take the earlier file's intensity.
bool inCorner(int32_t i, int32_t j, int32_t nx, int32_t ny);
// The earlier file's cell under the lower-left corner of cell (i, j) of the current file: the current
// image's left and bottom (xCur, yCur) and pixels per cell w, the earlier image's (xPrev, yPrev, wPrev).
// Its index (c - 1) x ny + r, or 0 when that point is off the earlier image.
int32_t previousFileCell(int32_t i, int32_t j, int32_t nx, int32_t ny, float xCur, float yCur, float w,
                         float xPrev, float yPrev, float wPrev);

// Intensity divisor of data file f in the comparison modes (1 otherwise).
float fileFactor(int32_t f);

} // namespace map_renderer

// Draws the colour map of every loaded data file into the workspace window's map picture, from the map
// kind imodel, the colour-scale limits, the panel layout and the palette; then the colour bar. Creates
// datv/fromMKQRGM.txt empty. Returns 0 (1 when the filter overlay fails).
int16_t DRAWMAP();

// Embedding modes: fills the empty corner cell (i, j) of file jf (index ll in buffer) from file jf - 1.
// Returns 0 when the cell is not in a corner, else 1.
int32_t mapPixelValue(int16_t jf, int32_t ll, int16_t i, int16_t j, float xCur, float yCur, float xPrev,
                      float yPrev, double factorPrev);
