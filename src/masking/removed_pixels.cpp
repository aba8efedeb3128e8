#include "masking/removed_pixels.h"

#include "state/program_state.h"

bool removePixel(int32_t index) {
    if (index < 1 || index > g.SampleInt.ubound() || index > g.removedMark.ubound()) return false;
    if (g.removedMark(index) == 0) {
        // A value that could not be kept is not wiped out.
        if (g.nremoved >= g.iremoved.ubound() || g.nremoved >= g.vremoved.ubound()) return false;
        ++g.nremoved;
        g.iremoved(g.nremoved) = index;
        g.vremoved(g.nremoved) = g.SampleInt(index);
        g.removedMark(index) = index;
    }
    g.SampleInt(index) = 0;
    return true;
}

int16_t resetRemovedPixels() {
    for (int h = 1; h <= 10; ++h) g.holeTab(h - 1) = 0; // the shape codes
    for (int32_t n = g.nremoved; n >= 1; --n) {
        g.SampleInt(g.iremoved(n)) = g.vremoved(n);
        g.removedMark(g.iremoved(n)) = 0;
    }
    for (int h = 1; h <= 10; ++h)
        for (int v = 1; v <= 10; ++v) g.holeTab((h - 1) + (v - 1) * 10) = 0;
    g.isha = 0;
    g.nremoved = 0;
    return 0;
}
