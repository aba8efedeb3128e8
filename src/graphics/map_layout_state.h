#pragma once
// Variables of the map layout and colour indexing: panel geometry, colour counts, the colour bar.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct MapLayoutState {
};
