// Transmissions of the batch roles and ranks from the empty beam, and the beam centre.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

void FEnterdata3::CcalcTrans_Click() {}

int16_t FEnterdata3::sumTransArea(int16_t slot, int16_t last) {
    return 0;
}

int16_t FEnterdata3::showCorrControls() {
    return 0;
}
