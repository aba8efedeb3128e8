#pragma once
// Variables of the workspace window: its read-outs and the real-space sketch of the results panel.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct WorkspaceState {
    bool operator==(const WorkspaceState&) const = default;
    double distRef = 0; // distance of the first data file in binned-cell units
    float Iclick = 0;   // measured intensity of the last clicked map cell
    int32_t ipix = 0;   // index in SampleInt of the cell read last

    // Palette indexes of the real-space sketch, column by column; the first 200 x 200 are drawn.
    Array1<int16_t> RSbuf{1, 360000};
    int32_t nRSbuf = 0;
};
