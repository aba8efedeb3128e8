#pragma once
// Oriented particles of the two-dimensional fit (cylinders, ellipsoids, strings of spheres): the point is
// turned into the scattering vector of its ray, split along and across the particle's axis, and the
// squared amplitude is averaged over the angular-resolution kernel.
//
// The set-up (kernel placement, orientation, sizes) is built once per function; the value at a point is a
// pure function of it, safe to call from several threads.

#include <array>
#include <cmath>
#include <cstdint>

namespace oriented {

// Models 12 to 15 and 20 to 27.
bool isOrientedModel(int16_t model);

// sin(t/2) / (t/2), 1 at t = 0. Inline: the oriented models call it at every point.
inline double sinc2(double t) {
    if (t == 0) return 1;
    const double h = t / 2;
    return std::sin(h) / h;
}

// The angular-resolution kernel as its points are placed about a ray: the kept points (weight 0.01 or
// more) in summing order, the horizontal index j outer, the vertical index i inner.
struct Kernel {
    struct Point {
        double w = 0;                // weight
        double dy = 0;               // vertical angle offset, radians
        double sinDy = 0, cosDy = 1; // its sine and cosine, to turn the ray by it
    };
    struct Column {
        double dx = 0; // horizontal angle offset, radians
        int16_t first = 0, count = 0;
    };
    std::array<Point, 49> points{};
    std::array<Column, 7> columns{};
    int16_t nColumns = 0, nPoints = 0;
    double centre1 = 1, centre2 = 1; // index the ray sits at, along the vertical and horizontal index
    double step1 = 0, step2 = 0;     // angle between neighbouring points, radians
};

// Kernel of n1 x n2 weights w[(j - 1) * 7 + i - 1], i vertical and j horizontal (at most 7 x 7), mean
// offsets mean1, mean2 (in index steps), for an angular resolution of aresol degrees (0 none) on a file
// whose distance is 1 / ratioDist of the reference distance. The points are placed about the weights'
// own centre, so that the smearing is not shifted.
Kernel makeKernel(int n1, int n2, const std::array<double, 49>& w, double mean1, double mean2, double aresol,
                  double ratioDist);

// Scattering geometry of the file being evaluated.
struct Geometry {
    double cell = 0;    // binned cell size, in the unit of the distances
    double D = 0;       // sample-detector distance of the file
    double distRef = 0; // reference distance in binned cells
    Kernel kernel;
};

// One function: its orientation, sizes and model constants, the distribution factor not yet applied.
struct Particle {
    int16_t model = 0;
    double sin1 = 0, cos1 = 1, sin2 = 0, cos2 = 1; // theta1, theta2 (27: the orientation +alpha)
    double V = 1, U = 1, V2 = 1;                   // cross size, axial size, second cross size (13, 25)
    std::array<double, 11> p{};
    // Shells of models 24 and 27 with a cross size: weight z_k and p1 / s_k.
    int16_t nShells = 0;
    std::array<double, 4> shellWeight{}, shellRatio{};
    std::array<double, 6> mult{}; // model 23: weights of the multiples 1 .. 5
    int16_t nspheres = 0;         // model 15
};

// p[1] .. p[10] the shape parameters in layout order (angles in degrees); multWeight[1] .. [5] the weights
// of the multiples of model 23.
Particle makeParticle(int16_t model, const std::array<double, 11>& p,
                      const std::array<double, 6>& multWeight);

// The ray of one kernel point at a cell, as the vector (a, b, -d) of the scattering vector over the wave
// number; and the ray through one column of the kernel: sine and cosine of its horizontal angle, and of its
// vertical angle before the column's points are turned by their own offsets. They depend on the geometry
// alone, so that the rays of every cell can be worked out once and kept.
struct Ray {
    double a, b, d;
};
struct ColumnRay {
    double sx, cx, s0, c0;
};

// The rays of the kernel's columns (geo.kernel.nColumns of them, into `out`) for the point at (Xw, Yw)
// seen from the function's centre (X0, Y0), with the wavelength factor resfac.
void columnRays(const Geometry& geo, double Xw, double Yw, double X0, double Y0, double resfac,
                ColumnRay* out);
// The rays of the kernel's points (kernel.nPoints of them, in summing order) from its columns' rays.
void pointRays(const Kernel& kernel, const ColumnRay* columns, Ray* out);

// Reciprocal sizes of one function at one distribution point: arguments per unit of the scattering
// vector divided by the wave number. They do not depend on the point, so that they are worked out once.
struct Scales {
    double kV = 0, kU = 0, kV2 = 0;
};
Scales scales(const Particle& part, const Geometry& geo, double c);

// pfe of the particle at the working point (Xw, Yw), for the function centred at (X0, Y0), with the
// distribution factor c and the wavelength factor resfac.
double orientedValue(const Particle& part, const Geometry& geo, double Xw, double Yw, double X0, double Y0,
                     double c, double resfac);

// The same from the point's rays (of its kernel points or of its kernel's columns) and the scales of the
// distribution point.
double orientedValue(const Particle& part, const Kernel& kernel, const Ray* rays, const Scales& k);
double orientedValue(const Particle& part, const Kernel& kernel, const ColumnRay* columns, const Scales& k);

} // namespace oriented
