#include "fit_setup/fit_form.h"

int16_t FitFormInit() {
    return 0;
}
