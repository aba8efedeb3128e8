#pragma once
// Simple one-dimensional files: one point a line, the abscissa (Q), the intensity and its error
// separated by blanks. The curve is padded with empty points down towards Q = 0 at its mean step, and
// later data files are widened to the length of data file 1.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/line_source.h"
#include "state/arrays.h"

constexpr int32_t kSimple1DMaxPoints = 1000; // points a file may hold
constexpr std::uint64_t kSimple1DMaxBytes = textFileLimit(3 * kSimple1DMaxPoints);
constexpr int32_t kSimple1DMaxCurve = 11520; // a padded curve: what the curve arrays hold

struct Simple1DPoints {
    std::vector<float> x, y, e;
};

// The points of a file: every non-empty item (a line, or the part of one between commas) holds at least
// three numbers separated by blanks, the point's abscissa, intensity and error. Nothing, with `why` set,
// for an item that does not or for more than kSimple1DMaxPoints points (checked as they come).
std::optional<Simple1DPoints> simple1DPoints(LineSource& in, std::string& why);

struct Simple1DCurve {
    int32_t nx = 0;        // points of the curve, padding and widening included
    int32_t pad = 0;       // empty points in front of the file's first point
    float dxmean = 0;      // mean positive step; the one given when the curve has at most 2 such steps
    int32_t nx1 = 0;       // the length later data files are widened to
    Array1<float> x, y, e; // at least nx1 points
};

// Pads the points of data file `isamp` (0 or less: a correction file): with more than 2 positive steps,
// round(x(1) * 1.00001 / mean step) - 1 empty points go in front, so many that the curve stays within
// kSimple1DMaxCurve points. Data file 1 sets the widening length nx1; later data files are widened to it.
Simple1DCurve padSimple1D(const Simple1DPoints& points, float dxmean, int32_t nx1, int16_t isamp);

// Reads a simple one-dimensional file into the one-dimensional buffers and slot jfich and sets the graph
// ranges from the curve. Returns 1 when read, 10 when the file is not a list of points, 11 when it is
// missing.
int32_t FVreadSimple1D(const std::string& path, int16_t jfich);
