#pragma once
// Variables of the ILL, ESRF and simple one-dimensional readers and of the run-number lists.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct TextFormatsState {
};
