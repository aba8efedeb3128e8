#pragma once
// Variables of the fit results and the real-space sketch.

#include <cstdint>

struct ResultsState {
    float RSscale = 0;
    int16_t iRSmode = 0; // 1 shape
};
