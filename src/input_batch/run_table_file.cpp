// The run-table file ".sto": the whole batch input as text.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

int16_t FEnterdata3::trans_write(int16_t where) {
    return 0;
}

int16_t FEnterdata3::trans_read(const std::string& path) {
    return 0;
}
