#pragma once
// The program's drawing surfaces: a new map and graph surface for every drawing, the colour-bar
// surface and the real-space sketch surface for the whole run.

#include <cstdint>
#include <memory>

#include "graphics/virtual_dc.h"

struct SurfacesState {
    bool operator==(const SurfacesState&) const = default;
    std::shared_ptr<dataVirtualDC> vdcMap, vdcMap0, vdcGraph, vdcRS;
    // Display held (graphics/display_hold.h): how many holds are on (of the whole display, of the list of
    // selected pixels alone), whether the last drawing of the map and of the graph was left unpainted, and
    // whether the last list of selected pixels was not written.
    int16_t displayHolds = 0, pixelListHolds = 0;
    bool mapPaintHeld = false, graphPaintHeld = false, pixelListHeld = false;
};
