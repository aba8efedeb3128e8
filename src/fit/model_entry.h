#pragma once
// The one entry through which every model value is asked for, with the k-resolution smearing, and the
// angular-resolution kernel of the two-dimensional models.

#include <array>
#include <cstdint>

struct ProgramState;
namespace model2d {
struct Setup;
}

// The two-dimensional model at (g.A1, g.A2) for data file g.jfcur (model_2d).
double pmodel2D();

// Model value at the current point (g.A1, g.A2) of the model family g.idimfunc (1 or 2; any other
// gives 0), averaged over the k-resolution row 10 while g.ikresol is 1. Sets g.npresol to 1 while the
// k resolution is off; g.resfac takes the factors of row 10 during the call and is 1.0 after it.
// Every value is a double: a two-dimensional value rounded to a single float would make the khi2 jitter
// by 1E-4 under tiny moves, whose second differences then swamp the curvature of a near-degenerate valley
// (errors several times too small, Newton steps too short).
double pmodel();

// The model value the maps show at the current point: pmodel with each two-dimensional value rounded to a
// single float before it is weighted, as the maps have always been drawn.
double pmodelMapValue();

// Number of k-resolution points pmodel sums: 1 while the resolution is off, and while a component
// curve is drawn with it on; npresol otherwise (at most the 256 points of a row).
int kResolutionPoints(int16_t ikresol, int16_t npresol, int16_t icompmod);

// The one-dimensional value pmodel gives at abscissa a1 for data file jf, read from s alone (safe on
// several threads; equal to pmodel bit for bit). The one-dimensional models do not depend on the k
// factor, so the smeared value is the plain value times the weights of row 10.
double pmodel1DAt(const ProgramState& s, double a1, int16_t jf);

// The two-dimensional value pmodel gives at (a1, a2) over the set-up of the point's file, summed over n
// k-resolution points (kResolutionPoints), read from s alone: safe on several threads. In double precision,
// as pmodel.
double pmodel2DAt(const model2d::Setup& setup, const ProgramState& s, int n, double a1, double a2);

// The 7 x 7 angular-resolution kernel: weights w[i - 1][j - 1], used size n1 x n2 (7 x 7, or 1 x 1
// without angular resolution), and the weighted mean absolute offsets along each index (set only with
// a resolution).
struct AngularKernel {
    std::array<std::array<double, 7>, 7> w{};
    int16_t n1 = 1, n2 = 1;
    double mean1 = 0, mean2 = 0;
    bool hasMeans = false;
};
AngularKernel angularKernel(float aresol, int16_t iaresol);

// Rebuilds g.widc, g.nwidc and g.widcmean from g.aresol and g.iaresol (widcmean keeps its values
// without a resolution). Returns 0.
int16_t pwidc();
