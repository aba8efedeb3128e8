#include "fit_setup/fit_form.h"

#include "state/program_state.h"

int16_t FFit::FitLoadFunc() {
    if (g.ipic > 0 && !CFuncName.exists(g.ipic)) {
        CFuncName.Load(g.ipic);
        CheckDisp.Load(g.ipic);
        Ccofactor.Load(g.ipic);
    }
    return 0;
}

int16_t FFit::FitLoadFuncPar(int16_t mp1, int16_t mp2) {
    for (int16_t r = mp1; r <= mp2; ++r) {
        if (r == 0 || LRankPar.exists(r)) continue;
        LRankPar.Load(r);
        CParStatus.Load(r);
        CparstatusP.Load(r);
        LPar.Load(r);
        TParValue.Load(r);
        TParLL.Load(r);
        TParHL.Load(r);
    }
    return 0;
}

int16_t FFit::FFitWindows_f(int16_t, int16_t) {
    return 0;
}

int16_t FFit::FitUnLoadAll() {
    g.nfunc = 0;
    g.MP = 0;
    return 0;
}

int16_t FFit::FitUnLoadFuncPar(int16_t, int16_t) {
    return 0;
}

int16_t FFit::changeUnloadFuncPar(int16_t, int16_t) {
    return 0;
}

void FFit::colourRow(int16_t) {}
