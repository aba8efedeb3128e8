// The results panel.

#include "workspace/form3.h"

int16_t Form3::Fitresults() { return 0; }
