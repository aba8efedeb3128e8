#pragma once
// Distribution tables: the factors c_i and normalised weights b_i over which the models average a size
// (rows 1..9, one per function slot), the wavelength (row 10) or the angle (row 11).

#include <array>
#include <cstdint>

struct ProgramState;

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

// One row as the law builds it. Points 1..npts sit at [0..npts-1]. With no positive weight (law 0, every
// raw weight 0, a Schultz-Zimm or log-normal law of zero width) `empty` is set and the weights are 0; the
// caller then stores the one-point row.
struct DistribRow {
    int npts = 0;
    std::array<float, 256> c{}, b{};
    float bmax = 0;         // largest normalised weight
    bool factorsSet = true; // false for law 0, which leaves the stored factors as they are
    bool empty = false;
};

// The row of law `law` over `npts` points (at most 256) with width w (its absolute value is the
// caller's business). The Schultz-Zimm and log-normal rows take as many points as their width needs (at
// most 256), whatever npts says; a zero width gives them the one-point row.
DistribRow distribRow(int16_t law, int npts, double w);

// How the models read row n (1..12) of a law: points 1..points, leaving out those of weight below `cut`.
// The other laws' rows are `ninteg` points long and their points below 0.001 are left out. A Schultz-Zimm
// or log-normal row is `npdist` points long, and every point counts: its small weights are the tails the
// average needs, and they fade to 0 at the row's ends as the width moves.
struct DistribReading {
    int points = 1;
    float cut = 0.001f;
};
DistribReading distribReading(const ProgramState& s, int16_t n);

// Rebuilds row n (1..12) of cdist, bdist, bdistmax and npdist from idistrib, ipdistrib, ninteg, and for
// rows 10 and 11 from the k and angular resolutions; writes the row to testPinteg.txt in the program
// directory. Always returns 0.
int16_t distribWeights(int16_t n);
