#pragma once
// The Newton equations of one fit cycle, AM x dpar = B.

#include <cstdint>

#include "state/arrays.h"

// Solves a x = b over the first m rows and columns by Gauss-Jordan elimination, the pivot searched along
// each row (the first of equal absolute values) and columns exchanged; x(j) for j = 1 .. m. False, with x
// unchanged, at a pivot that is 0 or not a number. Leaves a reduced and b permuted.
bool solveByColumnPivots(int m, Array2<double>& a, Array1<double>& b, Array1<double>& x);

// Unpacks AM (m free parameters) into AMwork and solves AMwork x dpar = B. 0 when solved; 2, after a
// message and with dpar unchanged, when the curvature matrix cannot be inverted.
int16_t pinvam();
