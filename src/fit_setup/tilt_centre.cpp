#include "fit_setup/fit_form.h"

int16_t FFit::TTiltCe_f() {
    return 0;
}
