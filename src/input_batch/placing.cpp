// The pending names into the run table or a correction role.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

int16_t FEnterdata3::inputdataE3() {
    return 0;
}

int16_t FEnterdata3::rankClick(int16_t row) {
    return 0;
}
