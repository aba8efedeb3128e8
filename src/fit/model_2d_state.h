#pragma once
// Variables of the two-dimensional models.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct Model2DState {
};
