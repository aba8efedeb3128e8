#pragma once
// The one-dimensional models: a flat background plus functions, each a small pure kernel P0 x F(x, c)
// averaged over its size distribution by one generic loop.

#include <array>
#include <cstdint>
#include <span>

struct ProgramState;

// Model numbers of the one-dimensional catalogue.
enum Model1D : int16_t {
    model1DGauss = 1,
    model1DLorentz = 2,
    model1DPowerLaw = 3,
    model1DSphere = 4,
    model1DRevolutionEllipsoid = 5,
    model1DCylinder = 6,
    model1DHollowSphere = 7,
    model1DShellCore = 8,
    model1DBeaucage1 = 9,
    model1DBeaucage2 = 10,
    model1DLorentzExt1 = 11,
};

// Parameters of one function: [0] its intensity P0, [k] its shape parameter Pk.
using Params1D = std::array<double, 11>;

// Number of shape parameters model `model` reads (its layout's); 0 for a number outside 1..11.
int shapeCount1D(int16_t model);

// P0 x F of model `model` at offset x from the function's centre, every size scaled by the factor c.
// Finite wherever the form has a limit (x = 0, a zero width); 0 for a model number outside 1..11.
double function1D(int16_t model, double x, double c, const Params1D& p);

// The distribution average: value + sum over the points i of b_i x P0 F(x, c_i), in point order,
// leaving out the points of weight below `cut` (0.001, or 0 for the rows whose every point counts).
double addDistributed1D(double value, int16_t model, double x, const Params1D& p, std::span<const float> c,
                        std::span<const float> b, float cut = 0.001f);

// Where the walk over the functions stopped: one past the last slot, one past its parameters, and the
// model number of the last slot walked (when any was).
struct Walk1D {
    int16_t nupic = 0, mpic = 0, IFF3 = 0;
    bool walked = false;
};

// Value of the one-dimensional model at abscissa a1 for data file jf (1 = first), read from s alone:
// safe to call from several threads at once.
double model1DValue(const ProgramState& s, double a1, int16_t jf, Walk1D* walk = nullptr);

// The program's routine: the value at g.A1 for file g.jfich; leaves mpic, nupic and IFF3 where the walk
// stopped.
double pmodel1D();
