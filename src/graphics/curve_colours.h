#pragma once
// How many curves each data file gives, and the colour each curve is drawn in.

#include <cstdint>

namespace curve_colours {

// Curves of all data files for a filter kind (imask), the files loaded (ndlu), the filter's rectangle
// count (nelem) and element 25 of the repeat table (twice the number of repeated sectors).
int16_t curveCount(int16_t imask, int32_t ndlu, int16_t nelem, float repeat25);

} // namespace curve_colours

// Sets nbCurves and the colour rows ifiledraw; returns the curves per data file (0 without a data file).
int16_t curvesPerFile();
// Makes the colour row ifiledraw(n) of curveColors the drawing colour (drawR, drawG, drawB); curve
// numbers past 16 wrap round. Returns 0.
int16_t curveColour(int16_t n);
