#pragma once
// Distribution tables: the factors c_i and normalised weights b_i over which the models average a size
// (rows 1..9, one per function slot), the wavelength (row 10) or the angle (row 11).

#include <array>
#include <cstdint>

// Laws of a distribution row (the distribution dialog's list); 0 none.
enum DistribLaw : int16_t {
    lawNone = 0,
    lawGauss = 1,
    lawSchultzZimm = 2,
    lawLogNormal = 3,
    lawSquare = 4,
    lawTriangle = 5,
    lawLifshitzSlyozov = 6,
    lawExpPower = 7,
    lawInversePower = 8,
};

// One row as the law builds it. Points 1..npts sit at [0..npts-1]. With no positive weight (law 0, or
// every raw weight 0) `empty` is set and the weights are 0; the caller then stores the one-point row.
struct DistribRow {
    int npts = 0;
    std::array<float, 256> c{}, b{};
    float bmax = 0;         // largest normalised weight
    bool factorsSet = true; // false for law 0, which leaves the stored factors as they are
    bool empty = false;
};

// The row of law `law` over `npts` points (at most 256) with width w (its absolute value is the
// caller's business).
DistribRow distribRow(int16_t law, int npts, double w);

// Rebuilds row n (1..12) of cdist, bdist and bdistmax from idistrib, ipdistrib, ninteg, and for rows 10
// and 11 from the k and angular resolutions; writes the row to testPinteg.txt in the program directory.
// Always returns 0.
int16_t distribWeights(int16_t n);
