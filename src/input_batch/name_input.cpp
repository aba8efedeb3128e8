// Names of the batch: by the open-file dialog, by first and last run number, from acquisition command
// files.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

int16_t FEnterdata3::inputDB() {
    return 0;
}

int16_t FEnterdata3::inputFirstLast() {
    return 0;
}
