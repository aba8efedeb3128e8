#pragma once
// The two-dimensional model: a background plane plus the model functions of the fit at one detector cell
// of one data file, in the X-Y plane of the detector (turned by the global tilt) or in polar coordinates
// about the beam centre. Each function is averaged over its size distribution and repeated for the
// symmetry option; a point of another file than the first is rescaled by its distance and wavelength
// ratios, so that every width is in cells of the first file.
//
// The set-up reads the program state once per file; the value at a point is a pure function of the
// set-up, so that many points can be evaluated on several threads.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fit/oriented_models.h"

struct ProgramState;

namespace model2d {

// One function slot as the evaluation sees it.
struct Function {
    int16_t model = 0;
    bool centred = true;
    double intensity = 0;
    double X0 = 0, Y0 = 0;      // centre of a function that is not centred
    std::array<double, 11> p{}; // p[1] .. p[10]
    double sinA = 0, cosA = 1;  // its own tilt p3 (models 32, 33, 36)
    double gammaHalf = 0;       // Gamma(p3 / 2) (model 39)
    bool oriented = false;
    oriented::Particle particle;
    int32_t firstPoint = 0, nPoints = 0; // its distribution points in Setup::points
};

// A distribution point the average takes (distribReading): factor c and weight b.
struct DistPoint {
    double c = 1;
    float b = 1;
    oriented::Scales scales; // of an oriented function at this point
};

// What the angular-resolution kernel is placed from.
struct KernelSource {
    int n1 = 0, n2 = 0;
    std::array<double, 49> w{};
    double mean1 = 0, mean2 = 0, aresol = 0, ratioDist = 0;
    bool operator==(const KernelSource&) const = default;
};

// The rays of the oriented functions' kernel at every cell 1..nx x 1..ny of a file, for the functions
// centred on the beam and the wavelength factor 1: they depend on the geometry alone. Built once, then
// only read, so that one table serves every thread. The rays of every kernel point are kept where they
// fit in memory, else the rays of the kernel's columns, a quarter of the size for the standard kernel.
struct CellRays {
    // Everything the rays are worked out from; the numbers by their bits, so that -0 is not taken for 0.
    struct Key {
        int nx = 0, ny = 0;
        bool polar = false;
        uint64_t Xc = 0, Yc = 0, sinT = 0, cosT = 0;
        uint64_t cell = 0, D = 0;
        KernelSource kernel;
        int16_t nPoints = 0, nColumns = 0; // of the kernel
        bool operator==(const Key&) const = default;
    };
    Key key;
    // One of the two: nPoints or nColumns per cell, the cells column by column.
    std::vector<oriented::Ray> points;
    std::vector<oriented::ColumnRay> columns;
};

struct Setup {
    int16_t jfich = 0, ifitclass = 0, ifitsub = 0;
    double ratioWavel = 1, ratioDist = 1, ratioWD = 1;
    double tilt = 0, sinT = 0, cosT = 1; // global tilt, degrees
    double Xc = 0, Yc = 0;               // beam centre, cells
    bool polar = false;
    int16_t npbck = 1;
    double bck1 = 0, bck2 = 0, bck3 = 0;
    int16_t isym = 0;
    double distRef = 0;
    oriented::Geometry geometry;
    bool usesKernel = false; // an oriented function is in the model
    // What the kernel was placed from: an unchanged kernel is not placed again.
    KernelSource kernelSource;
    bool kernelPlaced = false;
    std::vector<Function> functions;
    std::vector<DistPoint> points;
    // Where the walk over the slots stopped: slot and model number of the last slot, index one past its
    // parameters; spheres of the last spheres_string.
    int16_t nupic = 0, IFF3 = 0, mpic = 0, nspheres = 0;
    bool walked = false, modelSeen = false, hasSpheres = false;
    // Kept by buildSetup while the geometry it was worked out from holds.
    std::shared_ptr<const CellRays> cells;
};

// Fills `out` (its storage is reused) for data file jfich (1 = first) from the program state.
void buildSetup(Setup& out, const ProgramState& s, int16_t jfich);

// Works out the rays of every cell 1..nx x 1..ny for the file of `setup`, unless they are kept from the
// same geometry already; nothing when no centred oriented function is in the model or when the table would
// be too large. The values stay exactly those worked out without it.
void prepareCells(Setup& setup, int nx, int ny);

// buildSetup, then the rays of every cell 1..nx x 1..ny kept with the set-up (prepareCells) where they
// hold from call to call: not while the centre or the tilt is fitted, which moves them at every call, nor
// without `keep`. Otherwise the set-up keeps no rays.
void buildSetupWithCells(Setup& out, const ProgramState& s, int16_t jfich, int nx, int ny, bool keep = true);

// Model value at cell (A1, A2) for the wavelength factor resfac. lastPfe, when given, receives the value of
// the last function point computed (left as it is when none was).
double evaluate(const Setup& setup, double A1, double A2, double resfac, double* lastPfe = nullptr);

// The same, read from s alone: safe to call from several threads at once.
double model2DValue(const ProgramState& s, double A1, double A2, int16_t jfich, double resfac);

} // namespace model2d

// The program's routine: the value at (g.A1, g.A2) for data file g.jfcur with the factor g.resfac. Leaves
// jfich, the file ratios, the fit class, tilt, mpic, nupic, IFF3, pfe and the kernel placement in g.
double pmodel2D();
