#pragma once
// Variables of the model evaluation: resolution kernels and the one-dimensional models.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct ModelState {
    bool operator==(const ModelState&) const = default;
    // k resolution: factor of the smearing point being evaluated (1.0 outside pmodel's loop) and the
    // number of points of row 10 (15 while the resolution is on).
    double resfac = 1.0;
    int16_t npresol = 0;

    // Angular-resolution kernel: weights (i, j), used size along each index, mean absolute offsets.
    Array2<double> widc{1, 7, 1, 7};
    Array1<int16_t> nwidc{1, 2};
    Array1<double> widcmean{1, 2};

    // Slot and model number of the function last walked by the models.
    int16_t nupic = 0, IFF3 = 0;
};
