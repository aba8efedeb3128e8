#pragma once
// FITS images for the tests, as cfitsio writes them, with the instrument's keywords.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fitsio.h>

struct FitsFixture {
    int bitpix = SHORT_IMG;
    std::vector<long> axes{100, 90};
    double bscale = 1, bzero = 0; // written as keywords and applied when the values are stored
    bool inExtension = false;     // an empty primary array, the image in the first extension
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, double>> numbers;
    bool comments = true;
};

// An image of `bitpix` and `axes`; a 16-bit one declares -32768 its BLANK value (undefined pixels).
FitsFixture imageOf(int bitpix, std::vector<long> axes = {100, 90});

// Value of pixel (c, r) (from 1): file order is c fastest.
using Pixels = std::function<double(long c, long r)>;

// Writes the image at `path`, replacing any file there.
void writeFits(const std::string& path, const FitsFixture& f, const Pixels& value);

// Whether cell (c, r) of an nx x ny map lies in one of the four corner triangles the reader blanks.
bool inCorner(long c, long r, long nx, long ny);
