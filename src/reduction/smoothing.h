#pragma once
// Smoothing of isolated low-count pixels of the data maps by a weighted 3 x 3 average.

#include <cstdint>
#include <span>

// The beam-catcher surroundings the smoothing leaves alone.
struct SmoothingExclusion {
    float xc = 0, yc = 0; // beam centre
    float radBC = 0;      // beam-catcher radius in cells
    // dx^2 < radBC^2 and dy^2 < (radBC + 1)^2 when true; dx^2 + dy^2 < (radBC + 1)^2 otherwise.
    bool rectangle = false;
};

// Smooths one map of nx columns and ny rows (column-major, as the data maps) in place: every pixel off
// the border with 0 != I <= threshold, outside the exclusion and with no zero neighbour takes the
// 4-2-1 weighted mean of the unsmoothed 3 x 3 block, and the matching propagated error. The sweep runs
// column by column; each pixel's error draws on its neighbours' errors as they stand (new ones for
// pixels already smoothed).
void smoothLowCounts(std::span<float> intensity, std::span<float> error, int32_t nx, int32_t ny,
                     float threshold, const SmoothingExclusion& exclusion);

// Smooths every data map with the threshold tsmooth around the centre of data file 1. Returns 0.
int16_t PrepCorrSmooth();
