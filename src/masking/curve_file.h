#pragma once
// The current file of the curve and map computations.

#include <cstdint>

// Makes data file n current: jfich, isamp, the beam centre in use (centreXY 1 and 2, kept when the
// file's centre has a zero coordinate), distCur (distRef for file 1) and the wavelength and distance
// ratios of file 1 to file n (1.0 when n has no wavelength or distance, and for one-dimensional data).
// Always returns 0.
int16_t setCurveFile(int16_t n);
