#pragma once
// Plot symbols of the graph: sixteen marks, one per curve number, drawn on the graph's surface.

#include <array>
#include <cstdint>

namespace symbols {

// Sizes derived from a symbol size: n (squares, inner crescent disc), d = n x 1.414 (diamonds, outer
// crescent disc), r = n x 1.316 (circles, triangles), t = 2r / 3 (triangle base from the centre).
struct Sizes {
    int16_t n = 0;
    int32_t d = 0, r = 0, t = 0;
};
// False when the size is not a number or rounds beyond 16 bits: such a symbol is not drawn.
bool symbolSizes(float size, Sizes& sizes);

enum class Shape { None, Circle, Polygon, Rays, Crescent };

struct Outline {
    Shape shape = Shape::None;
    int16_t fill = 0; // ifill: 1 filled, 0 outline
    int16_t npt = 0;  // symNpt: polygon points (3 or 4), 10 for the rays
    // Offsets from the centre: polygon points 1..npt, or the ray ends (6 or 5 of them).
    std::array<std::array<int32_t, 2>, 10> pts{};
    int rays = 0;
    int32_t radius = 0;  // circle: r; crescent: d
    int32_t inner = 0;   // crescent: the white disc's radius n
    int32_t innerDx = 0; // crescent: the white disc's shift, -5 (open to the left) or 5
};
// The outline of symbol `code` (1..16; any other code: Shape::None). The rays follow `symbsize`, every
// other shape `size`.
Outline symbolOutline(int16_t code, float size, float symbsize, float degrad2);

} // namespace symbols

// Draws symbol `code` of `size` at symPos on vdcGraph's map surface in the drawing colour; sets ifill,
// and symNpt and symPts as the shape needs. Returns 0.
int32_t drawSymbol(int16_t code, float size);
