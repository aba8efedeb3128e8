// The selected ranks of the batch into the data slots of the classic input.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

int16_t FEnterdata3::Crank_f() {
    return 0;
}
