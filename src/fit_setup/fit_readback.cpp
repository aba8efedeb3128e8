#include "fit_setup/fit_form.h"

void FFit::Form_Load() {}
