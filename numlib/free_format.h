#pragma once
// The parser of lines of numbers written by people: blanks and commas separate numbers, the exponent
// letter may be E, e, D or d. Malformed input gets a message on the standard output.

#include <array>
#include <string>

#include "fortran_io.h"

namespace numlib {

constexpr int MaxValues = 40;
constexpr int NumberField = 25;
// Elements 1 to n hold the n numbers of the line, the others 0.0; element 40 holds n when n < 40.
using Values = std::array<float, MaxValues>;

// Statuses of a conversion.
enum ParseStatus { Converted = 0, BadField = 1, MisplacedSign = 2, TooManyValues = 3 };

// One number field (the number, then the comma that ends it) into a value.
int HCONVNB(const std::string& field, float& value);
// The first `length` characters of `line` (which it may change) into `values`; the status of the first
// conversion that failed, or 0.
int HENTRAA(std::string& line, int length, Values& values);
// The next line of the file (80 characters; at end of file an empty line) into `values`.
int RDVLINE(TextIn& file, Values& values);
int RDVALS(TextIn& file, Values& values);

} // namespace numlib
