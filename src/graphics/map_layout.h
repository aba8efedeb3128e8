#pragma once
// Layout of the colour map: the grid of file panels, the pixels per detector cell, each file's placement
// in its panel; and the outlines drawn on the map (clipped segments, rectangles).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace map_layout {

// Grid of panels for a number of data files and a several-files mode. Row gaps are counted below every
// row except the last one when lastRowFlag is 1.
struct Grid {
    int32_t columns = 1, rows = 1, colGap = 20, rowGap = 50, lastRowFlag = 1;
    int32_t rowGaps() const { return rows - lastRowFlag; }
};
Grid panelGrid(int32_t nFiles, int32_t imult);

struct Slot {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // left, top, right, bottom
    bool operator==(const Slot&) const = default;
};

// What the layout needs of a data file: wavelength, distance, beam centre (cells).
struct FileGeometry {
    float wav = 0, dist = 0, xc = 0, yc = 0;
};

struct LayoutInput {
    int32_t ndlu = 1;  // data files (1..16; more are not placed)
    int32_t imult = 0; // 3, 4, 5: comparison modes, every file in one panel
    int32_t mapAreaW = 0, mapAreaH = 0;
    int32_t nx = 0, ny = 0;
    int32_t iscalesMap = 0;
    std::span<const FileGeometry> files; // data files 1..ndlu (read only in the comparison modes)
};

// Placement of one file: tr(1..10, f) and its pixels per cell dc5.
struct Placement {
    std::array<float, 10> tr{};
    float dc5 = 0;
};

struct Layout {
    Grid grid;
    float dc = 0; // pixels per detector cell (0 without a detector size)
    float panelW = 0, panelH = 0;
    int32_t idcalxScalesMap = 0;
    std::vector<Slot> panels;     // grid slots 1..columns * rows, row by row from the top left
    std::vector<Placement> files; // data files 1..min(ndlu, 16)
    bool comparison = false;      // files after the first share slot 1's corner
};
Layout panelLayout(const LayoutInput& in);

// The clip rectangle; a point is inside when strictly between the limits on all four sides.
struct ClipRect {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
struct Segment {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Segment&) const = default;
};
// The part of a segment drawn inside the clip rectangle: the segment is sampled at 200 points (the start
// point excluded, the end point the last sample), each rounded, and the stretch from one sample after
// the first inside sample to one before the last is kept. Nothing when no such stretch exists.
std::optional<Segment> clippedSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ClipRect& clip);

} // namespace map_layout

// Lays the map panels out from ndlu, imult, the map area, the detector size and the scales switch: dc,
// cellScale, panelW, panelH, the slot corners, idcalxScalesMap, and tr and dc5 of every data file.
// Returns 0.
int16_t MAPPOSI();

// The segment on vdcMap's map surface ("Map"), clipped to clipXmin..clipYmax, in the drawing colour,
// width and style in force. Returns 0.
int16_t clipLineMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The rectangle's outline on vdcMap's map surface, then the surface painted on the map picture at
// (ipc1x, ipc1y). Returns 0.
int16_t mapRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
