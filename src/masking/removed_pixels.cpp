#include "masking/removed_pixels.h"

#include "state/program_state.h"

bool removePixel(int32_t index, Removal by) {
    if (index < 1 || index > g.SampleInt.ubound() || index > g.removedMark.ubound() ||
        index > g.underBeamCatcher.ubound())
        return false;
    if (g.removedMark(index) == 0) {
        // A value that could not be kept is not wiped out.
        if (g.nremoved >= g.iremoved.ubound() || g.nremoved >= g.vremoved.ubound()) return false;
        ++g.nremoved;
        g.iremoved(g.nremoved) = index;
        g.vremoved(g.nremoved) = g.SampleInt(index);
        g.removedMark(index) = index;
    }
    if (by == Removal::BeamCatcher) g.underBeamCatcher(index) = 1;
    g.SampleInt(index) = 0;
    return true;
}

int16_t resetRemovedPixels() {
    for (int h = 1; h <= 10; ++h) g.holeTab(h - 1) = 0; // the shape codes
    for (int32_t n = g.nremoved; n >= 1; --n) {
        const int32_t index = g.iremoved(n);
        if (g.underBeamCatcher(index) != 0) continue;
        g.SampleInt(index) = g.vremoved(n);
        g.removedMark(index) = 0;
    }
    // The beam catcher's pixels stay listed, in their order, as a fresh mask leaves them.
    int32_t kept = 0;
    for (int32_t n = 1; n <= g.nremoved; ++n) {
        if (g.underBeamCatcher(g.iremoved(n)) == 0) continue;
        ++kept;
        g.iremoved(kept) = g.iremoved(n);
        g.vremoved(kept) = g.vremoved(n);
    }
    for (int h = 1; h <= 10; ++h)
        for (int v = 1; v <= 10; ++v) g.holeTab((h - 1) + (v - 1) * 10) = 0;
    g.isha = 0;
    g.nremoved = kept;
    return 0;
}
