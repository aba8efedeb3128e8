#pragma once
// Variables of the data reduction.

#include <cstdint>

#include "state/arrays.h"

struct ReductionState {
    Array1<float> ratioEmb{1, 20};
    float calav = 0;
    int32_t nnormt = 0;
    double ratioCellDist = 0;
    // Several-files choice: 1 serial run, 2 side by side, 3 add, 4 embed, 5 embed with forced ratios.
    int16_t imult = 0;
};
