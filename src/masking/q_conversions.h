#pragma once
// Positions on the detector to scattering vectors Q and back, and the transforms of the graph's abscissa,
// ordinate and error bars. The kernels (namespace qconv) take every input explicitly; the routines of the
// program's names read the current geometry (pil, ratioCellDist, centreXY, Centre) from g.
//
// Arithmetic as the program does it: formulas in double, reduced to single precision where the value is
// a single.

#include <cmath>
#include <cstdint>

namespace qconv {

struct Q3 {
    float qx = 0, qy = 0, q = 0;
};

// Scattering vector of cell (X, Y) about the centre (Xc, Yc): k = 2 pi / wavelength, ratio = angle per
// cell (ratioCellDist) and f the file's wavelength-distance factor. Every step is a single float.
Q3 pixelQ(float X, float Y, float Xc, float Yc, double k, double ratio, float f);

// The same in two steps: the part that depends on the column alone (s1, c1), so that a column serves all
// its rows, then the row.
struct Column {
    float s1 = 0, c1 = 0;
};
Column columnOf(float X, float Xc, double ratio, float f);
void cellQ(const Column& col, float Y, float Yc, double k, double ratio, float f, float& qx, float& qy,
           float& q);

// Abscissa transform of kind 1 x, 2 x², 3 x³, 4 x⁴, 5 1/x, 6 |x|^p, 7 ±ln|x| (0 otherwise); |x| below
// 1e-6 is taken as +1e-6. factor × y when sw is 1, else 0.
double absTransform(float x, int16_t kind, int16_t sw, float factor, float p);

// Ordinate transform of kind K = 1..8 (0 otherwise) of the intensity I at abscissa x; kinds above 1 remove
// bckGraph when ibacksub is 1. A template, so that a loop over many points fixes its kind once.
template <int K> inline double ordinate(float I, float x, int16_t ibacksub, float bckGraph) {
    if (I == 0) I = 1e-5f;
    double v = I;
    if (K > 1 && ibacksub == 1) v = static_cast<double>(I) - bckGraph;
    if ((K == 3 || K == 4 || K == 5) && std::abs(v) < 1e-5) v = 1e-5;
    if constexpr (K == 1 || K == 8) return v;
    if constexpr (K == 2) return v * v;
    if constexpr (K == 3 || K == 5) return 1 / v;
    if constexpr (K == 4) return v >= 0 ? std::log(std::abs(v)) : -std::log(std::abs(v));
    if constexpr (K == 6 || K == 7) return static_cast<double>(x) * x * v;
    return 0;
}

// Error-bar half-length of kind K in the units of ordinate<K>: the slope of the transform times the square
// root of the variance (sqrtVariance, 0 for a variance not above 0); 0 for I = 0. The background is always
// removed here.
template <int K> inline double errorBar(double sqrtVariance, float I, float x, float bckGraph) {
    if (I == 0) return 0;
    double v = static_cast<double>(I) - bckGraph;
    if (std::abs(v) < 1e-5) v = 1e-5;
    double factor = 0;
    if constexpr (K == 1 || K == 8) factor = 1;
    if constexpr (K == 2) factor = 2 * v;
    if constexpr (K == 3 || K == 5) factor = 1 / (v * v);
    if constexpr (K == 4) factor = 1 / v;
    if constexpr (K == 6 || K == 7) factor = static_cast<double>(x) * x;
    return sqrtVariance > 0 ? factor * sqrtVariance : 0.0;
}

// The two for a kind known only at run time.
double ordTransform(float I, int16_t kind, float x, int16_t ibacksub, float bckGraph);
double errorBarOf(double sqrtVariance, float I, int16_t kind, float x, float bckGraph);
// The error bar from the variance (a variance not above 0 gives none).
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
