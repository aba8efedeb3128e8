// Rows of the batch tables and the rules of stored names.

#include "input_batch/run_table.h"

#include "input_batch/fenterdata3.h"
#include "state/program_state.h"

std::string padNumber(const std::string& text) {
    return text;
}

std::string lastTen(const std::string& name) {
    return name;
}

std::string runTablePath(const std::string& name) {
    return g.Dir_data + "/" + g.namePrefix + name + g.nameSuffix;
}

int16_t FEnterdata3::showRankRow(int16_t row) {
    return 0;
}

int16_t FEnterdata3::showRankRowC(int16_t row) {
    return 0;
}
