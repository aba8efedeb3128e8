#pragma once
// Further variables of the least-squares engine and the khi2.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct EngineExtraState {
};
