#pragma once
// Two-dimensional models that work on the offsets of a point from the function's centre in the detector
// plane: peaks, power laws, Guinier laws, spheres and ellipsoids with their shells, Guinier-Porod laws.
//
// Every formula is a pure function of its arguments: x, y the offsets (in cells of the reference file, or
// radius and angle in polar fits), c the distribution factor that stretches the widths, p1, p2 ... the
// shape parameters in layout order. The value is the function before its intensity and weight.

#include <array>
#include <cstdint>

namespace formulas2d {

double gauss2D(double x, double y, double c, double p1, double p2);                           // 1
double lorentz2D(double x, double y, double c, double p1, double p2);                         // 2
double isoPower(double x, double y, double p1);                                               // 3
double anisoPower(double x, double y, double p1, double p2);                                  // 4; 32 turned
double sphere(double x, double y, double c, double p1);                                       // 5
double ellipsoid(double x, double y, double c, double p1, double p2);                         // 6; 33 turned
double squaredGauss(double x, double y, double p1, double p2);                                // 7
double gaussLorentz(double x, double y, double c, double p1, double p2);                      // 8
double lorentzGauss(double x, double y, double c, double p1, double p2);                      // 9
double sphericShell(double x, double y, double c, double p1, double p2, double p3);           // 10
double ellipsShell(double x, double y, double c, double p1, double p2, double p3, double p4); // 11
double anisoPower4(double x, double y, double p1, double p2);                                 // 16
double gaussLorentzExt1(double x, double y, double c, double p1, double p2, double p3);       // 31
double isoGuinier(double x, double y, double c, double p1);                                   // 34
double anisoGuinier(double x, double y, double c, double p1, double p2);                      // 35; 36 turned
double guinierPorod1(double x, double y, double c, double p1, double p2, double p3, double p4, double p5,
                     double p6);                                                                // 37
double guinierPorod2(double x, double y, double c, double p1, double p2, double p3, double p4); // 38
// gammaHalf: Gamma(p3 / 2), which sets the Porod factor of the third law.
double guinierPorod3(double x, double y, double c, double p1, double p2, double p3, double gammaHalf); // 39

// Models with a formula here.
bool isOffsetModel(int16_t model);
// Models that see the offsets turned by their own tilt p3 (32, 33, 36).
bool isTurned(int16_t model);

// The formula of `model` at offsets (x, y), turned offsets (xr, yr) for the tilted models; p[1]..p[10]
// the shape parameters; gammaHalf as for guinierPorod3. A model without a formula here gives 0.
double offsetFormula(int16_t model, double x, double y, double xr, double yr, double c,
                     const std::array<double, 11>& p, double gammaHalf);

} // namespace formulas2d
