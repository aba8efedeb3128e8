#pragma once
// Range of the corrected maps (colour-scale limits and the position of the maximum) and the scale of
// each data file's map panel relative to the first file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace map_range {

// Largest and smallest non-zero value of the data maps (nx * ny values per file, one file after the
// other), with the column and row of the largest; on equal values the later pixel wins. Without any
// non-zero value the limits stay -1e10 and 1e11 and `found` is false.
struct MapRange {
    float Imax = -1e10f, Imin = 1e11f;
    bool found = false;
    int16_t ixMax = 0, iyMax = 0;
};
MapRange mapRange(std::span<const float> sampleInt, int32_t nx, int32_t ny);

// dc * wav1 * dist1 / (dist * wav): the panel of a file at another wavelength or distance drawn at the
// same scale in Q. Nothing when a wavelength or distance is 0.
std::optional<float> panelScale(float dc, float wav1, float dist1, float wav, float dist);

// What the workspace window shows of the range: the position labels and the colour-scale boxes (the
// model's limits for the difference map, imodel 3).
struct RangeTexts {
    std::string LXmax, LYMax, Tamax2, Tamin;
};
RangeTexts rangeTexts(int16_t ixMax, int16_t iyMax, float Imax, float Imin, int16_t imodel, float ImodMax,
                      float ImodMin);

} // namespace map_range

// dc5 of the data slots, Imax, Imin, ixMax and iyMax from the corrected maps. The arguments are not
// used. Returns 0.
int16_t PrepCorrScale(int16_t a, int16_t b);
