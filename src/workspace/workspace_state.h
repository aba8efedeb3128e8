#pragma once
// Variables of the workspace window's read-outs.

#include <cstdint>

struct WorkspaceState {
    double distRef = 0;        // distance of the first data file in binned-cell units
    float clickIntensity = 0;  // measured intensity of the last clicked map cell
};
