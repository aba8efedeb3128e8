#pragma once
// Variables of the ILL, ESRF and simple one-dimensional readers and of the run-number lists.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct TextFormatsState {
    bool operator==(const TextFormatsState&) const = default;
    // The runs of the last run-number list (1..50, their count in nta).
    Array1<std::string> runList{1, 50};
    // Left end of the abscissa range of the last curve read, in points of the regrouping scale.
    float xminR4 = 0;
};
