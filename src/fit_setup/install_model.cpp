#include "fit_setup/fit_form.h"

#include "state/program_state.h"

int16_t FFit::prpaktf() {
    const int16_t first = g.MP;
    g.MP = static_cast<int16_t>(g.MP + g.nptyp(g.ipic));
    FitLoadFunc();
    if (g.MP > first) FitLoadFuncPar(first, static_cast<int16_t>(g.MP - 1));
    return 0;
}
