#pragma once
// Julich_USANS files: a square detector image as a plain list of numbers (items ended by commas or line
// ends), row by row from the top, each value a hundredth of the intensity stored.

#include <cstdint>
#include <string>

#include "formats/lab_formats.h"

// The image of a Julich_USANS file, each value x 100 as a single float. Throws NotOfKind for an item
// that is not a number (or gives no single float x 100), for no items or more than 1,000,000, and for a
// count that is not a square.
SquareImage decodeJulUsans(LineSource& in);

// Reads a Julich_USANS file into the shared buffer and slot jfich; Imin and Imax take the smallest and
// the largest value (from 1E+06 and -1E+06). Returns 1 when read, 10 when the file is not of that kind,
// 11 when it is missing.
int32_t FVreadJul_USANS(const std::string& path, int16_t jfich);
