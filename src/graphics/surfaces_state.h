#pragma once
// The program's drawing surfaces: a new map and graph surface for every drawing, the colour-bar
// surface and the real-space sketch surface for the whole run.

#include <memory>

#include "graphics/virtual_dc.h"

struct SurfacesState {
    std::shared_ptr<dataVirtualDC> vdcMap, vdcMap0, vdcGraph, vdcRS;
};
