#pragma once
// Variables of the data reduction.

#include <cstdint>

#include "state/arrays.h"

struct ReductionState {
    // Instrument constants of data file 1: 1 cell size x binning, 3 wavelength, 6 distance, 28 and 29
    // the beam centre.
    Array1<float> geomPar{1, 40};
    // The data files' maps one after the other: data file k at (k - 1) * inxny + 1 ...
    Array1<float> SampleInt{1, 1600000}, SampleErr{1, 1600000};
    Array1<float> ratioEmb{1, 20};
    float calav = 0;
    int32_t nnormt = 0;
    double ratioCellDist = 0;
    // Several-files choice: 1 serial run, 2 side by side, 3 add, 4 embed, 5 embed with forced ratios.
    int16_t imult = 0;
};
