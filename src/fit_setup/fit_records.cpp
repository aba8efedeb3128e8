#include "fit_setup/fit_records.h"

bool writeFitContextFile() {
    return true;
}

bool writeFitRecords() {
    return true;
}

void pushParameterLayer() {}

std::string modelSignature() {
    return {};
}
