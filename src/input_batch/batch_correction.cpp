// The collective correction of every rank with one set of correction files.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

void FEnterdata3::CcalcCorr_Click() {}
