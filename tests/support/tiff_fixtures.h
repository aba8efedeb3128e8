#pragma once
// TIFF images for the tests, as libtiff writes them.

#include <string>

// A grey 8-bit image of `width` x `height` pixels, one strip, the pixel of column c and row r (from 0)
// holding 10 r + c.
void writeGreyTiff(const std::string& path, int width, int height);
