#pragma once
// Variables of the map layout and colour indexing: panel geometry, colour counts, the colour bar.

#include <cstdint>
#include <string>

#include "graphics/colour_index.h"
#include "state/arrays.h"

namespace forms {
class PictureBox;
}

struct MapLayoutState {
    bool operator==(const MapLayoutState&) const = default;
    // Panel geometry (MAPPOSI): size in pixels of one file's image, the corners of grid slots 1..16.
    float panelW = 0, panelH = 0;
    Array1<int32_t> ixPanel1{1, 16}, iyPanel1{1, 16}, ixPanel2{1, 16}, iyPanel2{1, 16};
    // Placement of data file f's image in its slot, tr(r, f): 1 x offset, 2 pixels per cell along x,
    // 4 y offset, 6 pixels per cell along y (3 and 5 stay 0); TRJ is the copy for the file being drawn.
    Array2<float> tr{1, 10, 1, 50};
    Array1<float> TRJ{1, 10};
    // Clip rectangle of the clipped map lines (set by the filter overlay).
    int32_t clipXmin = 0, clipXmax = 0, clipYmin = 0, clipYmax = 0;
    // Where the map renderer paints the current file's map surface on the map picture.
    int32_t ipc1x = 0, ipc1y = 0;
    // The map picture of the workspace window, once it is loaded (not owned).
    forms::PictureBox* picMap = nullptr;

    // Colour counts: levels of the scale (ncol - 30), largest map index (ncol - 16), middle of the
    // weighted scales ((ncol - 16) / 2).
    int32_t ncolbar = 0;
    float maxIndex = 0, ncolMid = 0;
    // Colour bar: wbar x hbar palette indexes, column by column, placed at (xbar, ybar) on the map picture.
    Array1<int16_t> barIndex;
    int16_t wbar = 0, hbar = 0;
    int32_t xbar = 0, ybar = 0;
    float pixPerLevel = 0;

    // Palette indexes of the current file's map surface: pixel (x, y) at (x - 1) * mapSurfH + y.
    Array1<int16_t> mapPixIdx;
    int32_t mapPixIdxN = 0;
    int16_t mapSurfH = 0;
    // Intensity type (the caption chosen in CIntType) and the difference limits after its transform.
    std::string IntType;
    float ImodMinT = 0, ImodMaxT = 0;
    // The colour scale the map was last drawn with, and the middle and range of the weighted scales then:
    // what the colour bar beside it stands for, also while files read wait for their correction.
    colour_index::ScaleInput barScale;
    float barNcolMid = 0, barRangeMD = 0;

    // Left by the map renderer: where the current file's cells start in SampleInt and SampleErr
    // ((jfich - 1) x inxny), the data limits of the last data map, the short names of the files drawn.
    int32_t fileOffset = 0;
    float IminSaved = 0, ImaxSaved = 0;
    Array1<std::string> mapFileNames{1, 50};
};
