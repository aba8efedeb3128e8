#pragma once
// Preparation of the maps before the correction: the beam-catcher mask over the data maps, and the
// calibration (water) average with, for the line/column method, the smooth pseudo-matrix that replaces
// the calibration map.

#include <cstdint>
#include <utility>
#include <vector>

#include "state/arrays.h"

// Sources whose beam catcher is a rectangle: 3 (D11_D22_(ILL)), 10 (Julich_USANS), 14 (Julich).
bool beamCatcherIsRectangle(int16_t idsource);

// Half-width of the search window around a centre: radBC + 2, rounded halves to even.
int32_t beamCatcherHalfWidth(float radBC);

// The pixels (column, row) under a beam catcher of radius radBC centred on (xc, yc), on a detector of nx
// columns and ny rows, in columns then rows. A disc includes its border; the rectangle is
// (xc - x - 1)^2 < radBC^2 and (yc - y)^2 < (radBC + 1)^2.
std::vector<std::pair<int32_t, int32_t>> beamCatcherPixels(float xc, float yc, float radBC, bool rectangle,
                                                           int32_t nx, int32_t ny);

// Calibration averages over the accepted band of the calibration map: the pixels whose count W lies in
// 0.5 m < W < 1.7 m, m being the mean of the positive counts.
struct LineColumnResult {
    int16_t status = 1; // 0 done; 1 no positive pixel, or no pixel in the band
    float calav = 0;    // mean accepted calibration count
    float bckav = 0;    // mean background count over the same pixels (0 without background)
};
// `bck`, when given, is the background map of the same size. With `replace`, every pixel of `cal`
// becomes calav * P(x) * Q(y), P and Q the column and row means of the accepted counts over calav.
LineColumnResult lineColumnCalibration(Map2<float>& cal, const Map2<float>* bck, bool replace);

// Sets to 0, and records in the removal lists, the pixels under the beam catcher of every data file
// around its own centre. Pixels beyond the sample stack are left alone.
void PrepCorrBeamCatcher();

// Calibration average calav and background average bckav; for the line/column type (nnormt 2) the
// calibration map is replaced by its pseudo-matrix. 0 when done (or nothing to do: nnormt < 1), 1 when
// the calibration map gives no average.
int16_t PrepCorrLineColumn();
