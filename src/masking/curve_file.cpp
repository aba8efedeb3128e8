/*
 * Sets the shared state for file n from its slot, Nbc + n, taking file 1 as the reference of the
 * ratios.
 */
#include "masking/curve_file.h"

#include "state/program_state.h"

int16_t setCurveFile(int16_t n) {
    g.jfich = n;
    g.isamp = static_cast<int16_t>(g.Nbc + n);
    const long s = g.Nbc + n, first = g.Nbc + 1;
    // A slot outside 1..20 has already changed jfich and isamp here, but leaves the rest as it
    // was.
    if (s < 1 || s > 20) return 0;
    const float cx = g.Centre(s), cy = g.Centre(s + 20);
    if (cx != 0 && cy != 0) {
        g.centreXY(1) = cx;
        g.centreXY(2) = cy;
    }
    if (g.Wav(s) * g.Dist(s) == 0.0f) {
        g.ratioWavel = g.ratioDist = g.ratioWD = 1.0;
    } else {
        const double cell = static_cast<double>(g.binning) * g.Ecell;
        // A zero cell size never comes from the readers; it leaves the distances as they were.
        if (cell != 0) {
            g.distCur = g.Dist(s) / cell;
            if (n == 1) g.distRef = g.distCur;
        }
        g.ratioWavel = static_cast<double>(g.Wav(first)) / g.Wav(s);
        g.ratioDist = static_cast<double>(g.Dist(first)) / g.Dist(s);
        g.ratioWD = g.ratioDist * g.ratioWavel;
    }
    // Overrides the ratios only; distCur and distRef keep the values set above.
    if (g.idimformat == 1) g.ratioWavel = g.ratioDist = g.ratioWD = 1.0;
    return 0;
}
