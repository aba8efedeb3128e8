#pragma once
// Variables of the axis drawing: the axis being drawn, its tick candidates and the fonts of its texts.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct AxesState {
};
