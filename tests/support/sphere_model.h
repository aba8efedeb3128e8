#pragma once
// A model of the two-dimensional catalogue set up for data file 1 (6 Å, 2000 mm): spheres of radius 8 cells
// and intensity 1000 on a flat background of 1, with no size distribution and no angular resolution.

#include <numbers>

#include "fit/model_entry.h"
#include "state/program_state.h"

inline void sphereOnFlatBackground() {
    g.ifonc = 210;
    g.idimfunc = 2;
    g.ninteg = 32;
    for (int r = 1; r <= 12; ++r) g.cdist(1, r) = g.bdist(1, r) = 1;
    g.multWeight(1) = 1;
    g.nwidc(1) = g.nwidc(2) = 1;
    g.widc(1, 1) = 1;
    g.geomPar(1) = 0.5f;
    g.distRef = 1e9;
    g.Wav(5) = 6;
    g.Dist(5) = 2000;
    g.npbck = 1;
    g.nfunc = 1;
    g.ityp(1) = 5;
    g.nptyp(1) = 2;
    g.MP = g.m = 3;
    g.parr(1) = 1;
    g.parr(2) = 1000;
    g.parr(3) = 8;
}

// In place of the spheres: gen_cylinder at angles (25, 50), radius 6 and length 20 cells, intensity 100,
// averaged over 5 degrees of angular resolution (the model whose kernel rays are kept per cell).
inline void orientedCylinderWithResolution(double background) {
    g.distRef = 4000;
    g.aresol = 5;
    g.iaresol = 1;
    pwidc();
    g.ityp(1) = 12;
    g.icetyp(1) = 0;
    g.nptyp(1) = 5;
    const double values[] = {background, 100, 25, 50, 6, 20};
    g.MP = g.m = 0;
    for (double v : values) g.parr(++g.MP) = v;
    g.m = g.MP;
}

// The results panel's sphere: a background of 1 and spheres of intensity 1000 and width 2 cells, on a
// detector whose cell spans 0.01 of 2 pi / 6.
inline void sphereInTheResultsPanel() {
    g.pil = 2 * std::numbers::pi / 6;
    g.ratioCellDist = 0.01 / g.pil;
    g.iRSmode = 1;
    g.npbck = g.nptyp(0) = 1;
    g.nfunc = 1;
    g.nptyp(1) = 2;
    g.iparcode(1, 1) = 10;
    g.iparcode(1, 2) = 5;
    g.MP = 3;
    g.parr(1) = 1;
    g.parr(2) = 1000;
    g.parr(3) = 2;
}
