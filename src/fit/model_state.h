#pragma once
// Variables of the model evaluation: resolution kernels and the one-dimensional models.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct ModelState {
};
