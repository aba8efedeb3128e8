#pragma once
// Variables of the filter, the holes and the regrouping.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct MaskingState {
    int16_t imask = 0;
    Array1<float> repeatTab{0, 25};
    std::string qext, subpix; // "ON" or "OFF"
    int32_t icomax = 0;       // number of selected pixels
    int16_t idebugSector = 0;
    int16_t ismoothRep = 0;
    int16_t imultq = 0;
    // Hole h (1..10), value v (1..20) at (h - 1) + (v - 1) * 10; value 1 is the shape code.
    Array1<int16_t> holeTab{0, 199};
    int16_t isha = 0, holeMouse = 0, itmhole = 0;
    int16_t inOutHole = 0; // 1: remove the cells inside the holes
    int16_t iholeDone = 0;
    int16_t bHoleGo = 0;

    // Pixels removed by the beam-catcher mask and the holes, with the intensity each had, in removal
    // order; pixRemoved(index) is the pixel's own index once removed, 0 otherwise. Sized to the sample
    // stack: a pixel is recorded once.
    int32_t nremoved = 0;
    Array1<int32_t> iremoved{1, 1600000}, pixRemoved{1, 1600000};
    Array1<float> vremoved{1, 1600000};
    // Selected pixels (and the points of one-dimensional data): abscissa, running number, value.
    Array1<double> xPix{1, 1000001}, absPix{1, 1000001}, aPix{1, 1000001}, varPix{1, 1000001};
    Array1<int32_t> ixPix{1, 1000001}, iyPix{1, 1000001}; // cell column and row
    int32_t npixfile = 0; // list keys per data file
    int16_t nint16 = 0;   // points of the weighted integration of the drawn curves
};
