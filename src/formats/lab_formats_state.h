#pragma once
// Variables of the PNPI, Julich_USANS, GKSS, CAEP, CAEP64 and Julich readers.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct LabFormatsState {
    bool operator==(const LabFormatsState&) const = default;
    // The data file just read (jfich - Nbc), as the CAEP, CAEP64 and Julich readers leave it.
    int16_t isamp = 0;
};
