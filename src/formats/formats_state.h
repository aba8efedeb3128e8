#pragma once
// Variables of the detector formats: the per-file context table of the 20 slots, the detector size and
// the marks the readers leave.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct FormatsState {
    // Per-file context table, slots 1..20 (1 reference, 2 calibration, 3 background, 4 cadmium,
    // Nbc + k data file k); each value has its text twin.
    int16_t Nbc = 0;
    Array1<std::string> C_fn{1, 20}, C_Monit{1, 20}, C_Trans{1, 20}, C_Wav{1, 20}, C_Dist{1, 20},
        C_Thick{1, 20};
    Array1<float> Monit{1, 20}, Trans{1, 20}, Wav{1, 20}, Dist{1, 20}, Thick{1, 20};
    // Beam-centre X of slot s at s, Y at s + 20, beam-catcher radius at s + 40.
    Array1<float> Centre{1, 60};
    Array1<std::string> C_Centre{1, 60};
    float Ecell = 0; // detector cell size, one for all files

    // Detector size of the data just read.
    int32_t nx = 0, ny = 0;

    std::string calibrmark; // "RRRRRRRRRR" raw counts, "CCCCCCCCCC" corrected data
    std::string calibrdat;
    std::string ConvBer;
    std::string ORNtrailer;
    int16_t FormatMsgShown = 0;
};
