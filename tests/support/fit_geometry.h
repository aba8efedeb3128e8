#pragma once
// The geometry the synthetic fits are made in: one data file at 6 A, 2000 mm from the sample, cells of
// 0.5 mm, fitted by a two-dimensional model.

#include "state/program_state.h"

inline void oneTwoDimensionalFile(float centreX, float centreY) {
    g.ifonc = 210;
    g.ifitclass = 2;
    g.idimfunc = 2;
    g.ndlu = 1;
    g.Wav(g.Nbc + 1) = 6;
    g.Dist(g.Nbc + 1) = 2000;
    g.Centre(g.Nbc + 1) = centreX;
    g.Centre(g.Nbc + 1 + 20) = centreY;
    g.geomPar(1) = 0.5f;
    g.distRef = 2000 / 0.5;
}
