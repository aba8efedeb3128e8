#pragma once
// Positions on the detector to scattering vectors Q and back, and the transforms of the graph's abscissa,
// ordinate and error bars. The kernels (namespace qconv) take every input explicitly; the routines of the
// program's names read the current geometry (pil, ratioCellDist, centreXY, Centre) from g.
//
// Arithmetic as the program does it: formulas in double, reduced to single precision where the value is
// a single.

#include <cstdint>

namespace qconv {

struct Q3 {
    float qx = 0, qy = 0, q = 0;
};

// Scattering vector of cell (X, Y) about the centre (Xc, Yc): k = 2 pi / wavelength, ratio = angle per
// cell (ratioCellDist) and f the file's wavelength-distance factor. Every step is a single float.
Q3 pixelQ(float X, float Y, float Xc, float Yc, double k, double ratio, float f);

// Abscissa transform of kind 1 x, 2 x², 3 x³, 4 x⁴, 5 1/x, 6 |x|^p, 7 ±ln|x| (0 otherwise); |x| below
// 1e-6 is taken as +1e-6. factor × y when sw is 1, else 0.
double absTransform(float x, int16_t kind, int16_t sw, float factor, float p);

// Ordinate transform of kind 1..8 (0 otherwise) of the intensity I at abscissa x; kinds above 1 remove
// bckGraph when ibacksub is 1.
double ordTransform(float I, int16_t kind, float x, int16_t ibacksub, float bckGraph);

// Error-bar half-length in the units of ordTransform: the slope of the transform times sqrt(variance);
// 0 for I = 0. The background is always removed here.
double errTransform(float variance, float I, int16_t kind, float x, float bckGraph);

} // namespace qconv

// The program's routines (g.pil, g.ratioCellDist, g.centreXY, g.Centre, g.Nbc, g.idimf, g.idimformat,
// g.imultq, g.absPoint, g.ibacksub, g.bckGraph). Axis n: 1 measures from the centre X, 2 from the centre
// Y, 4 is an angle (unchanged), anything else from 0. Mode 1 leaves positions in cells.
float cellToQ(float x, int16_t n, int16_t mode);
float qToCell(float Q, int16_t n, int16_t mode);
float cellToQlin(float x);
float qToCellLin(float Q);
float cellToUnit(float x, int16_t n, int16_t mode, int16_t unused, float f, int16_t file);
// Component c of the scattering vector of cell (X, Y) of data file `file`: 1 Qx, 2 Qy, 3 |Q|, 4 v; v
// itself when mode is 1 or for one-dimensional data.
float pixToQxy(float v, float X, float Y, int16_t c, int16_t mode, float f, int16_t file);
double absTransform(float x, int16_t kind, int16_t sw, float factor, float p);
double ordTransform(float I, int16_t kind, float x);
double errTransform(float variance, float I, int16_t kind, float x);
