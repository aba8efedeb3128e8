#include "fit_setup/flinked_form.h"

FlinkedForm::FlinkedForm() : forms::Form("FlinkedForm") {}
