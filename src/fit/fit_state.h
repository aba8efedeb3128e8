#pragma once
// Variables of the fit engine and the models: the parameter table and the distribution tables.

#include <cstdint>

#include "state/arrays.h"

struct FitState {
    int16_t MP = 0; // number of parameters, 0 no model
    Array1<double> parr{1, 43};
    Array2<double> parsave{1, 43, 0, 10}; // previous parameter sets, layers 0..10
    Array1<int16_t> ipospar{1, 43};
    Array2<int16_t> idispar{1, 43, 1, 2};
    Array1<int16_t> nptyp{0, 50};
    Array1<int16_t> idisp{0, 12};
    Array1<int16_t> icofac{0, 5};
    Array1<int16_t> idistrib{1, 12};
    Array1<float> ipdistrib{1, 12};
    int16_t iparm = 0; // 1 repeated function, -1 single function, 0 not chosen
    int16_t itilt = 0, ikresol = 0, iaresol = 0;
    float kresol = 0, aresol = 0;
    // Size distributions: point p of row r; rows 1..9 the function slots, 10 k resolution,
    // 11 angular resolution.
    int16_t ninteg = 0;
    Array2<float> cdist{1, 256, 1, 12}, bdist{1, 256, 1, 12};
    Array1<double> multWeight{0, 10};
};
