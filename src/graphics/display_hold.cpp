/*
 * Counts nested holds in g, marks drawings started under a display hold as owed, and lets
 * showHeldOutput repaint them once that count is 0.
 */
#include "graphics/display_hold.h"

#include "graphics/graph_renderer.h"
#include "graphics/map_renderer.h"
#include "masking/pixel_collector.h"
#include "state/program_state.h"

DisplayHold::DisplayHold() {
    ++g.displayHolds;
}

DisplayHold::~DisplayHold() {
    --g.displayHolds;
}

bool displayHeld() {
    return g.displayHolds > 0;
}

PixelListHold::PixelListHold() {
    ++g.pixelListHolds;
}

// With two nested holds, the first to end leaves the count at 1 and writes nothing.
PixelListHold::~PixelListHold() {
    if (--g.pixelListHolds == 0 && !displayHeld() && g.pixelListHeld) writeSelectedPixelList();
}

bool pixelListWritingHeld() {
    return displayHeld() || g.pixelListHolds > 0;
}

// Assigned either way, so a drawing begun with no hold cancels an earlier owed repaint.
void mapDrawingStarts() {
    g.mapPaintHeld = displayHeld();
}

void graphDrawingStarts() {
    g.graphPaintHeld = displayHeld();
}

void showHeldOutput() {
    if (displayHeld()) return;
    if (g.mapPaintHeld) {
        const int16_t lists = g.ixyrgt;
        if (DRAWMAP() == 0) g.ixyrgt = lists;
        g.mapPaintHeld = false;
    }
    if (g.graphPaintHeld) {
        g.lstat = DRAWGRAPH();
        g.graphPaintHeld = false;
    }
    // Left pending under a live PixelListHold, since the last one's destructor can write it.
    if (g.pixelListHeld && g.pixelListHolds == 0) writeSelectedPixelList();
}
