#include "fit_setup/fit_form.h"

#include "state/program_state.h"

int16_t FFit::CBackground_f(int16_t first, int16_t last) {
    FitLoadFuncPar(first, last);
    return 0;
}
