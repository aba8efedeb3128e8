// Scrolling of the batch tables, and the titles of the files they name.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

void FEnterdata3::VScrollData_Change() {}
void FEnterdata3::VScrollC_Change() {}

int16_t FEnterdata3::scrollRunTable() {
    return 0;
}

int16_t FEnterdata3::scrollCorrTable() {
    return 0;
}

int16_t FEnterdata3::readtitle_in_nc_sh(int32_t rank, int16_t column, int16_t row, const std::string& kind,
                                        const std::string& show) {
    return 0;
}
