#pragma once
// The fit parameter table and the working state of the least-squares engine.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct FitState {
    bool operator==(const FitState&) const = default;
    // Counts and indices.
    int16_t MP = 0; // number of parameters, 0 no model
    int16_t m = 0;  // number of free parameters
    int16_t npbck = 0, nfunc = 0, nfuncx = 0, ipic = 0, mpic = 0;
    int16_t iparm = 0; // 1 repeated function, -1 single function, 0 not chosen

    // Per parameter (1..43).
    Array1<double> parr{1, 43}, parr0{1, 43};
    Array1<int16_t> ipa{1, 43};          // 0 fixed, 1 fitted, 2 linked
    Array1<std::string> sParStatus{0, 43}; // "fitted", "fixed", "linked"
    Array1<int16_t> lpa{1, 43};          // numbers of the free parameters
    Array1<int16_t> linkpar{1, 43};      // target of a linked parameter (a lower number)
    Array2<double> alink{1, 43, 1, 2};   // value = alink(i,1) * value(linkpar(i)) + alink(i,2)
    Array2<double> parlim{1, 43, 1, 2};  // low and high limits
    Array1<int16_t> ipospar{1, 43};      // 1: kept above 0
    Array2<int16_t> idispar{1, 43, 1, 2}; // size-distribution parameter: function slot, law
    Array2<double> parsave{1, 43, 0, 10}; // previous parameter sets, layers 0..10

    // Per function slot.
    Array1<int16_t> ityp{1, 50};
    Array1<int16_t> nptyp{0, 50};
    Array2<int16_t> iparcode{0, 50, 1, 30};
    Array1<int16_t> icetyp{1, 50};
    Array1<int16_t> idisp{0, 12};
    Array1<int16_t> icofac{0, 50};
    Array1<std::string> sFuncName{0, 50};
    Array1<int16_t> idistrib{1, 12};
    Array1<float> ipdistrib{1, 12};
    Array1<float> bdistmax{1, 12};

    // Fit type.
    int32_t ifonc = 0; // 100 * ifitclass + 10 * ifitsub
    int16_t ifitclass = 0, ifitsub = 0, idimfunc = 0, isym = 0;

    // Resolution and size distributions: point p of row r; rows 1..9 the function slots, 10 the k
    // resolution, 11 the angular resolution.
    int16_t itilt = 0, ikresol = 0, iaresol = 0;
    float kresol = 0, aresol = 0;
    int16_t ninteg = 0;
    Array2<float> cdist{1, 256, 1, 12}, bdist{1, 256, 1, 12};
    Array1<int16_t> npdist{1, 12}; // points of each row as distribWeights built it
    Array1<double> multWeight{0, 10};

    // Engine. The packed curvature matrix holds every free parameter the table allows (43 x 44 / 2).
    double pre = 0, ecar = 0, diagadd = 0;
    int16_t icurv = 0;
    Array1<double> B{1, 43}, der1{1, 43}, dpar{1, 43};
    Array1<double> AM{1, 946};
    Array2<double> AMwork{1, 43, 1, 43}, AMfull{1, 43, 1, 43};
    double valKhi2 = 0, FO = 0, khi2sum = 0, khi2j = 0, khi2k = 0;
    double aphi = 0, bphi = 0, cphi = 0, dphi = 0, den = 0;
    int32_t ld = 0, lc = 0, lclast = 0, ncycl = 0;
    int16_t ifitstat = 0;
    Array1<std::string> sFitStatus{1, 7};
    Array1<std::string> sStatCyc{1, 100};
    Array1<double> khi2cyc{1, 100}, ecarcyc{1, 100}, precyc{1, 100}, curvcyc{1, 100};
    Array1<float> tfit{1, 2};

    // The point being evaluated.
    double A1 = 0, A2 = 0, acon = 0, acop = 0, arg = 0, arg2 = 0;
    int16_t jfich = 0, jfcur = 0;
};
