#pragma once
// Small utilities: guarded mathematics that never stops a computation on an argument outside its
// domain, the index of a pixel in the per-file maps, the unpacking of packed image samples and two
// file-system tests.

#include <cstdint>
#include <string>

// Arc sine in single precision; 0 outside [-1, 1].
float safeAsin(float x);

// Angle of the point (x, y) from the positive x axis, in radians: the negative x axis gives -pi, the
// upper-left sector takes pi as a single float. (0, 0) gives NaN.
double angleOf(double y, double x);

// exp(x), 0 from -200 down, 1E75 from 200 up.
double safeExp(double x);

// 1-based index of pixel (x, y) of data file k in the concatenated per-file maps of nx columns and ny
// rows (column-major): (k - 1) * nx * ny + (x - 1) * ny + y. An index beyond the 32-bit range gives 0,
// an index no 1-based array has, so a caller's bound check catches it.
int32_t pixelIndex(int16_t x, int16_t y, int16_t k, int32_t nx, int32_t ny);
// The same with the detector size of the current data, g.nx and g.ny.
int32_t pixelIndex(int16_t x, int16_t y, int16_t k);

// Field `part` (1 = least significant) of a word packing `count` fields (1, 2 or 4), as an unsigned value.
int32_t signedSubword(int32_t word, int16_t count, int16_t part);

// True for an existing ordinary file (or a link to one); false on any failure to read its attributes.
bool fileExists(const std::string& path);
// True for an existing directory; false on any failure to read its attributes.
bool dirExists(const std::string& path);
// Why a file that is not an ordinary one cannot be read, for a message: "the following file was not
// found:" when nothing stands under its name, else that a pipe, a device or a folder stands there; the
// path on the next line.
std::string unreadableFileText(const std::string& path);

// Does nothing; the map-overlay drawing calls it.
int16_t stubZero(int16_t a, int16_t b);
