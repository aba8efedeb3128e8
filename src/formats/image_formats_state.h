#pragma once
// Variables of the TIFF, FITS and ESRF image readers.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct ImageFormatsState {
    bool operator==(const ImageFormatsState&) const = default;
};
