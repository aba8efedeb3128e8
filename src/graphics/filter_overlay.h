#pragma once
// The outline of the filter on the colour map: rectangles, sectors and the oblique rectangle in the
// colours of the curves they give, mirrored by the filter's symmetry; and the cell window, sector record
// and element count that the pixel collector reads afterwards.

#include <array>
#include <cstdint>
#include <vector>

namespace filter_overlay {

// Elements 0..23 of IXM, JXM or sectorTab.
using Coords = std::array<int32_t, 24>;

// Rectangles of an "m_rectangles" filter: 6 when the sixth has a Xmin or Xmax, otherwise those before the
// first empty one among rectangles 2 to 6 (an empty first rectangle counts: all empty gives 1).
int16_t rectangleCount(const Coords& IXM);

// What the overlay prepares from the filter coordinates.
struct Prepared {
    Coords JXM{}, sectorTab{};
    int16_t nelem = 0;
    bool badSector = false; // a sector without an outer radius along x: nothing can be drawn
};

// JXM, sectorTab and nelem of filter type imask. "2_rectangles" without a second rectangle takes the
// first one transposed; the sector types get their record (0 start, 1 end angle, 2/3 outer/inner radius
// along y, 4/5 along x) and, about the beam centre (xc, yc) of an nx x ny detector, the cell window
// JXM 0..3 (first and last + 1 column, first and last + 1 row) widened where the sector crosses an axis
// and cut to [0, nx] x [0, ny], wherever the centre lies.
Prepared prepare(int16_t imask, const Coords& IXM, int32_t nx, int32_t ny, double xc, double yc);
// The cell window of a sector record (first and last + 1 column, first and last + 1 row) about the beam
// centre (xc, yc), as prepare works it out: inside [0, nx] x [0, ny].
std::array<int32_t, 4> sectorWindow(const Coords& sectorTab, int32_t nx, int32_t ny, double xc, double yc);

struct PixRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PixRect&) const = default;
};

// Cells to pixels of a file's map surface for the rectangle types: origin (x0 the left margin, y0 the
// image bottom), pixels per cell, beam centre (cells) and the image size in pixels.
struct RectFrame {
    double x0 = 0, y0 = 0, sx = 1, sy = 1, xc = 0, yc = 0, panelW = 0, panelH = 0;
};
// Cell rectangle Xmin, Xmax, Ymin, Ymax (whole cells, both ends included).
struct CellRect {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
// The single rectangle of "rectangle_H" / "rectangle_V", mirrored about the centre by mx, my (+-1),
// pulled one pixel inside the image where it leaves it.
PixRect mirroredRectangle(const RectFrame& f, const CellRect& r, int mx, int my);
// A further rectangle: the second of a single-rectangle type (mirrored the same way), or one of
// "2_rectangles" / "m_rectangles" (not mirrored, `mirror` false); pulled inside where it lies on a border.
PixRect borderRectangle(const RectFrame& f, const CellRect& r, int mx, int my, bool mirror);

// Cells to pixels for the sector types: origin, pixels per cell, beam centre, mirror factors.
struct SectorFrame {
    double X0 = 0, Y0 = 0, sx = 1, sy = 1, xc = 0, yc = 0;
    int mx = 1, my = 1;
};
struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
// The pixel of the point at angle t (degrees) on the ellipse of radii (rx, ry) about the centre.
Point sectorPoint(const SectorFrame& f, double rx, double ry, double t);

// One line of an outline: clipped to the image, or drawn as it is (dashed when `dashed`).
struct Stroke {
    Point a, b;
    bool clipped = true, dashed = false;
};
struct SectorRadii {
    double outerX = 0, outerY = 0, innerX = 0, innerY = 0;
};
// The outline of one sector from b1 to b2 degrees (b2 above b1): the first radial edge (left out for a
// full ring), the outer arc in steps of 1 degree, the second radial edge, the dashed lines from the inner
// end points to the centre, the inner arc.
std::vector<Stroke> sectorStrokes(const SectorFrame& f, const SectorRadii& r, double b1, double b2,
                                  bool fullRing);

} // namespace filter_overlay

// Draws the outline of the current filter on vdcMap for data file jfich and paints it on the map picture;
// prepares JXM, sectorTab and nelem, sets the clip rectangle and ixyrgt = 0. Returns 0, or 1 after the
// message when a sector has no outer radius.
int16_t MKQRGM();
