#pragma once
// Variables of the axis drawing: the axis being drawn, its tick candidates and the fonts of its texts;
// the plot symbol's point count and the curve count.

#include <cstdint>
#include <string>

#include "platform/gdi/gdi.h"
#include "state/arrays.h"

namespace forms {
class PictureBox;
}

struct AxesState {
    bool operator==(const AxesState&) const = default;
    // The axis to draw, set by the renderers before each PECHSAS: kind (1, 2 abscissa; 3, 4 ordinate,
    // 4 with its title), frame in pixels of the surface (left, right, bottom, top), value range, targets.
    int16_t itymkq = 0;
    int32_t ixAxis1 = 0, ixAxis2 = 0, iyAxis1 = 0, iyAxis2 = 0;
    float axmin = 0, axmax = 0;
    int16_t iaxGraph = 0, iaxMap = 0;
    int16_t itypax = 0, ittye = 0; // axis type codes the graph renderer keeps beside them

    // Tick candidates of the last PechlmSAS: candidate i has the value ech(i) * (n1 + i - 1).
    int16_t ntick = 0;
    Array1<float> ech{1, 30};
    int16_t n1 = 0;

    // Fonts of the axis texts (slots 1..4, made by fontMaker) and the description they are made from.
    Array1<gdi::HFONT> fontTable{1, 4};
    // The angle in degrees each slot's font was made at, so that its texts can be laid out.
    Array1<int16_t> fontAngle{1, 4};
    // The row of the map picture just below the labels of the last map abscissa (0 when it printed none):
    // the file labels go under them.
    int32_t mapLabelsBottom = 0;
    gdi::LOGFONT fontDesc;
    // The graph settings' abscissa and ordinate choices, as the titles last read them.
    std::string sAbscissa, sOrdinate;
    // The graph picture of the workspace window, once it is loaded (not owned).
    forms::PictureBox* picGraph = nullptr;

    // Outline points of the current plot symbol in symPts.
    int16_t symNpt = 0;

    // Curves of all data files, and the filter's element count (set by the map's filter overlay).
    int16_t nbCurves = 0;
    int16_t nelem = 0;
};
