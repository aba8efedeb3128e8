#pragma once
// The reciprocal-lattice basis (with the factor 2 pi) in the frame of two reflections.

#include <array>

namespace numlib {

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<Vec3, 3>; // [row][column]

// w = u x v.
void CROSSP(const Vec3& u, const Vec3& v, Vec3& w);

// Lattice constants a, b, c and angles alpha, beta, gamma in degrees; reflections (h1, k1, l1) and
// (h2, k2, l2). False, and U untouched, for a degenerate input: a zero constant, a zero or impossible
// cell volume, a zero reflection, two parallel reflections.
bool reciprocalFrame(const std::array<float, 6>& cell, const Vec3& hkl1, const Vec3& hkl2, Mat3& U);

} // namespace numlib
