#pragma once
// The curve computation: the selected pixels (or one-dimensional points) into the curve-point arrays.

#include <cstdint>

struct ProgramState;

// Recomputes the curves (collecting the pixels again when ixyrgt is 0). Returns the status of the
// collector or of the calculator: 0 done.
int16_t pgrg();
// The point calculator (one-dimensional points) and the pixel regrouping; 0, or 1 after "The number of
// data points is too small".
int16_t PGRGCALC1();
int16_t PGRGCALC2();

// The running extremes of the curve ordinates (yminCur, ymaxCur, invIRun, q2IRun, qpIRun, IAtQMax) over
// points 1..11520, stored as the reference maxima and the graph's ordinate limits when those were reset
// (iylim 0); sets iylim to 1.
void ordinateRangePass();

// While a one-dimensional model lies over the regrouped curve of these selected pixels: each curve point's
// abscissa on the graph the model was first put over (index 1 .. 11520), else nothing.
const float* regroupedModelAbscissae(const ProgramState& s);

// A one-dimensional fit starts on the regrouped curve shown: while the same pixels are shown regrouped for
// another graph, the results keep the khi2 figures of the model over this curve.
void noteFittedCurve();
