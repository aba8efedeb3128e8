// The results table's geometry and its run-time rows.

#include "workspace/form3.h"

int16_t Form3::FitresultsInit() { return 0; }
int16_t Form3::LoadFitresults() { return 0; }
int16_t Form3::LoadFitresults_f(int16_t) { return 0; }
int16_t Form3::UnLoadFitresults() { return 0; }
