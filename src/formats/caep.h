#pragma once
// CAEP files: lines of whole numbers, each ended by any character that is not a digit, making a square
// map in file order; CAEP64 files: a 64 x 64 image, one line a row, numbers separated by blanks.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/lab_formats.h"

// The most values a CAEP file holds (a 256 x 256 map).
constexpr int32_t kMaxCaepValues = 65536;

struct CaepContent {
    std::vector<float> values; // every value of the file, in file order
    // Side sqrt(values) rounded, value j at buffer index j; Imin and Imax over every value of the file,
    // from 1E+09 and 0.
    SquareImage image;
};

// The values of a CAEP file. Each character that is not a digit ends one value, the digits since the
// previous one (0 when there are none); a line end ends a value only when digits precede it. Throws
// NotOfKind for a letter, a sign, a control character or a byte outside ASCII, for no values, more than
// kMaxCaepValues (checked as they come) and a value beyond the single-float range.
CaepContent decodeCaep(LineSource& in);

// The 64 x 64 image of a CAEP64 file: word c of line r is column c, row r; lines after the 64th and words
// after the 64th are not read. Throws NotOfKind for fewer than 64 lines or 64 words and for a word that
// is not a number a single float holds.
SquareImage decodeCaep64(LineSource& in);

// Read a CAEP or CAEP64 file into the shared buffer and slot jfich (cells of 10 mm; isamp = jfich - Nbc);
// a CAEP file's values fill its square map, inxny = nx * ny: a count that is no square is refused.
// Return 1 when read, 10 when the file is not of that kind, 11 when it is missing.
int32_t FVreadCAEP(const std::string& path, int16_t jfich);
int32_t FVreadCAEP64(const std::string& path, int16_t jfich);
