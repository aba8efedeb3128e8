// The batch context into the context files, and the "EnterData" block of the history.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

int16_t FEnterdata3::EnterData3OK_f() {
    return 0;
}
