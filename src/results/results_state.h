#pragma once
// Variables of the fit results and the real-space sketch.

#include <cstdint>

#include "state/arrays.h"

struct ResultsState {
    float RSscale = 0;
    int16_t iRSmode = 0; // 1 shape

    // Error estimates: the order and outcome of the last inversion (-1 failed), the copy of the curvature
    // that was inverted, the elimination's work matrix, the last successful inverse, and the standard
    // error of each parameter with whether one exists.
    int16_t nInv = 0, invFail = 0;
    Array2<double> curvCopy{1, 43, 1, 43}, covMatrix{1, 43, 1, 43}, augMatrix{1, 43, 1, 86};
    Array1<double> parError{0, 43};
    Array1<int16_t> parErrorSet{0, 43};
};
