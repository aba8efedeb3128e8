#pragma once
// Range of the corrected maps (colour-scale limits and the position of the maximum) and the scale of
// each data file's map panel relative to the first file.

#include <cstddef>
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

// mapRange taken a run of values at a time, the runs in any order: `total` values in all (every file's map).
class RangeScan {
public:
    explicit RangeScan(size_t total);
    // Takes the n values at v, which are the maps' values first..first + n - 1.
    void add(const float* v, size_t n, size_t first);
    // The same for a run whose largest and smallest non-zero values (not-a-number left out; -infinity and
    // +infinity when there is none) the caller has taken on its way.
    void addLimits(const float* v, size_t n, size_t first, float max, float min);
    MapRange result(int32_t nx, int32_t ny) const;

private:
    size_t total_;
    bool wide_;
    float max_, min_;
    size_t at_; // of the latest maximum; total_ while there is none
};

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
// The same, with the range of the first `files` data files' maps already known.
int16_t PrepCorrScale(const map_range::MapRange& known, long files);
