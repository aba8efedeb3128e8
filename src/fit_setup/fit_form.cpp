#include "fit_setup/fit_form.h"

#include "platform/forms/forms.h"

FFit::FFit() : forms::Form("FFit") {}

int16_t FFit::FitFormInit() {
    return 0;
}

int16_t FitFormInit() {
    return forms::form<FFit>().FitFormInit();
}
