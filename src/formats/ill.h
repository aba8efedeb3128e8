#pragma once
// ILL detector runs (D11, D22): text files made of blocks, each under a marker line of 80 equal
// letters: text blocks ("A"), floating-point blocks ("F"), the integer block of the counts ("I", after
// the "S" block) and, in corrected files, the error block ("E"). The counts make a square map written
// row by row.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_source.h"

// The text the reader works on: the file's items (a line, or the part of one between commas, without
// its leading blanks) joined by line feeds, the first one cut to its first five characters. Throws
// NotOfKind, before reading further, when its first 201 lines hold no text-block or floating-point-block
// marker line.
std::string illText(LineSource& in);

// Reads `count` values of a block from `pos` on. Runs of blanks and line feeds separate them; a value
// in exponent form ends with the two digits after its "E" and its sign, so that such values may touch
// ("1.234E+05-2.345E+03" is two values). Returns the position after the last value, or npos with `why`
// set when a value is not a number a single float holds or the text ends first.
size_t illValues(std::string_view text, size_t pos, int64_t count, std::vector<float>& out, std::string& why);

// Reads an ILL run, raw or corrected, into the shared buffer and slot s, and leaves the header part of
// the file in ILLheader.txt of the program directory. Returns 1 when read, 10 when the file name is not a
// run number or the file is not a complete ILL run, 11 when it is missing.
int32_t FVreadILL(const std::string& path, int16_t s);
