#pragma once
// The cell tests of the pixel collector: is a detector cell inside the sector being collected (with its
// mean radius, mean angle, covered fraction and Q-extension flag), the edge-safe intensity lookup, and
// the conversion of a cell between the map panels of the first and the second data file.
//
// The kernels (namespace sector) take every input explicitly; pixInSector, AXYCOT and cellMapConv read
// and write g as the collector expects.

#include <cstdint>

namespace sector {

// The sector record: angles in degrees, semi-axes in cells (0 inner semi-axes: no inner limit).
struct Record {
    int32_t angStart = 0, angEnd = 0;
    int32_t outerY = 0, innerY = 0, outerX = 0, innerX = 0;
};

struct Switches {
    bool subpix = false;        // 5 x 5 sampled points per cell instead of 1
    bool qext = false;          // Q extension: 1.2 times the outer limit, no inner limit
    bool angleAbscissa = false; // "sector_Angle": radav is the mean angle, angav the mean radius
    // The angles of the points are worked out only when they matter: the caller may pass false when no
    // angle test can fail (anglesAlwaysPass) and the mean angle is not its abscissa; angav is then 0.
    bool computeAngle = true;
};

struct CellResult {
    int16_t code = 0;    // 0 inside (or the centre cell), 1..5 the reason it is outside
    bool inside = false; // every sampled point inside; false for the centre cell
    bool centre = false; // the cell holds the beam centre: nothing else was computed
    float radav = 0, angav = 0;
    double cellFrac = 0; // points inside times 1/n² (single), summed in double
    int16_t pixExt = 0;  // 1 for a cell of the Q-extension zone
};

// Cell at (dx, dy) cells from the beam centre, against angles angleStart..angleEnd and the radii of
// `rec`. degrad2 is pi/180 as a single.
CellResult testCell(float dx, float dy, int32_t angleStart, int32_t angleEnd, const Record& rec,
                    const Switches& sw, float degrad2);

// True when no angle in 0..360 can fail the angle test of angleStart..angleEnd.
bool anglesAlwaysPass(int32_t angleStart, int32_t angleEnd);

// Intensity of cell (x, y) of sample file `file` in `map` (1-based, column-major, files one after the
// other), a column or row 0 read as 1 and xmax + 1 (ymax + 1) read as xmax (ymax).
float cellValue(const float* map1, int32_t xmax, int32_t ymax, int32_t x, int32_t y, int32_t file);

// Map-panel geometry: pixels per cell of the first panel (dc) and of the second file's panel (dc5),
// horizontal (tr1) and vertical (tr4) origins of panels 1 and 2.
struct Panels {
    float dc = 0, dc5 = 0;
    float tr1First = 0, tr1Second = 0, tr4First = 0, tr4Second = 0;
};
struct Cell {
    int16_t x = 0, y = 0;
};
// Mode 1: a cell (a, b) of the second panel to the first one's; mode 2 the other way; any other mode
// gives (c, d). A panel without a size (a zero divisor) leaves (a, b) unchanged.
Cell convertCell(int16_t a, int16_t b, int16_t c, int16_t d, int16_t mode, const Panels& p);

} // namespace sector

// The program's routines (g.sectorTab, g.Centre, g.Nbc, g.subpix, g.qext, g.imask, g.degrad2; results
// in g.radav, g.angav, g.cellFrac, g.pixExt, g.jfich).
int16_t pixInSector(int16_t x, int16_t y, int16_t angleStart, int16_t angleEnd, int16_t file);
float AXYCOT(int16_t xmax, int16_t ymax, int16_t x, int16_t y, int16_t file);
// Result in g.ixconv, g.iyconv (panels g.dc, g.dc5, g.tr); returns 0.
int16_t cellMapConv(int16_t a, int16_t b, int16_t c, int16_t d, int16_t mode);
