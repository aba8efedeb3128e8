#pragma once

#include <cmath>
// Palette indexes of the colour map and of the colour bar. Levels 1..ncolbar span the colour scale,
// values above it get levels up to maxIndex, values below it index 2, cells without data (the mark
// 1000001) index 0, which is painted white like palette entry 1.

#include <cstdint>
#include <span>
#include <string_view>

namespace colour_index {

// Logarithm of a difference, keeping its sign: sign(u) ln(1 + |u|). Odd and increasing through 0.
inline double signedLog(double u) {
    return u < 0 ? -std::log1p(-u) : std::log1p(u);
}

constexpr float kNoData = 1000001.0f;

// Intensity transforms, by the captions of the intensity-type list; Other transforms nothing.
enum class IntensityType { I, LnI, SqrtI, LnLnI, SqrtSqrtI, Other };
IntensityType intensityType(std::string_view caption);

// The colour scale of one map drawing, after the intensity transform.
struct ColourScale {
    int32_t imodel = 0; // 0 data, 1-2 model, 3 difference, 4-5 weighted difference (already indexes)
    IntensityType type = IntensityType::I;
    double lo = 0, hi = 0;            // data and model maps
    float ImodMinT = 0, ImodMaxT = 0; // difference map: transformed |minimum| and maximum
    float ncolmap = 226;              // levels of the scale
    float maxIndex = 240;             // largest index
    int32_t topIndex = 240;           // maxIndex rounded
};

struct ScaleInput {
    bool operator==(const ScaleInput&) const = default;
    int32_t imodel = 0;
    IntensityType type = IntensityType::I;
    float Imin = 0, Imax = 0;
    float ImodMin = 0, ImodMax = 0;
    float ImodMinT = 0,
          ImodMaxT = 0; // previous values: a limit without the sign its transform needs keeps it
    int32_t ncol = 256;
    float maxIndex = 240;
};
ColourScale colourScale(const ScaleInput& in);

// Palette index of one map value. A valid value never gets the white of index 0 or 1: the bottom of
// the scale gets index 2, the colour of the values below it.
int16_t cellIndex(float value, const ColourScale& s);

// Placement of the file's image on the map surface (tr 1, 2, 4, 6): offsets and pixels per cell.
struct Placement {
    float x0 = 0, sx = 0, y0 = 0, sy = 0;
};

// Indexes of a width x height map surface (pixel (x, y), 0-based, at x * height + y of idx) from the
// detector map `buffer` (nx columns of ny rows, row ny at the top of the image). A pixel whose centre
// falls on the image takes its cell's index; the others keep what idx held. Writes nothing when the
// placement has no pixel size, buffer is smaller than nx * ny or idx smaller than width * height.
void indexMap(std::span<const float> buffer, int32_t nx, int32_t ny, const Placement& p, const ColourScale& s,
              int32_t width, int32_t height, std::span<int16_t> idx);

// Final clamps over a whole index array: data and model maps (kinds 0-2) 0 below 1 and 1 above 255;
// difference maps (kinds 3-5) 2 below 0 and 252 above 240.
void clampIndexes(std::span<int16_t> idx, int32_t imodel);

// Colour bar: its place and the level of every pixel.
struct BarLayout {
    int32_t ncolbar = 0;
    int32_t xbar = 0, ybar = 0;
    float pixPerLevel = 0;
    int16_t wbar = 10, hbar = 0;
};
// The bar stands right of the map panel, from 10 pixels below the maximum frame (bottom fmaxBottom) to
// 10 pixels above the minimum box (top taminTop).
BarLayout colourBarLayout(int32_t ncol, float screenratio, int32_t mapPanelW, double fmaxBottom,
                          double taminTop);
// Level of bar row `row` (1 at the top): ncolbar at the top down to 1 at the bottom.
int16_t barLevel(const BarLayout& bar, int32_t row);
// Fills idx (wbar * hbar entries, column by column) with the bar's levels.
void fillBar(const BarLayout& bar, std::span<int16_t> idx);
// Colour level (1..256) under vertical position y of the map picture.
int16_t levelAt(int32_t y, int32_t ybar, int32_t hbar, float pixPerLevel);

} // namespace colour_index

// Lays the colour bar out beside the map and fills barIndex, from ncol, screenratio, mapPanelW and the
// positions (pixels of the map picture) of the maximum frame (top, height) and the minimum box (top).
// Returns 0.
int16_t colourBar(double fmaxTop, double fmaxHeight, double taminTop);

// Indexes of the current file's map surface in mapPixIdx (mapSize x mapSurfH pixels), from buffer, TRJ,
// the map kind, IntType and the colour-scale limits; sets ncolbar, ncolmap, ImodMinT, ImodMaxT. A zero
// pixel size in TRJ is replaced by dc (in TRJ and tr(., jfich)) after a message; with dc 0 as well,
// a second message and nothing is indexed. Returns 0.
int16_t mapColourIndex();

// The colour level under position y of the map picture. Returns 0.
int16_t colourLevelAt(int16_t y, int16_t& level);
