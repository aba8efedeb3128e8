#pragma once
// Limits of the one-dimensional graph by filter type.

#include <cstdint>

// Sets xmin, xmax, ymin, ymax and their stored versions, kms, nxLim and the abscissa scale xyscale(1).
// Returns 0.
int16_t PGRGLIMT();
