#pragma once
// GKSS files: an XML-like text whose items (ended by commas or line ends) hold the monitor, the real
// time and the spectrum element, a square detector image listed row by row.

#include <cstdint>
#include <optional>
#include <string>

#include "formats/lab_formats.h"

struct GkssContent {
    std::optional<std::string> monitorText; // the monitor element without its value tags
    float monitor = 0;
    std::optional<float> countTime;
    int32_t n = 0; // values of the spectrum
    SquareImage image;
};

// What a GKSS file gives. The spectrum is every item after the one that follows the item
// "<name>spectrum</name>", up to the item "</value>"; its first value is replaced by the second (the
// first holds the opening tag). The map's side is sqrt(n + 0.01) rounded: the cells beyond the n values
// are 0, values beyond the square are not used. Throws NotOfKind when there is no spectrum element or
// no end to it, when a value, the monitor or the real time is not a number, and for more than
// 1,000,000 values.
GkssContent decodeGkss(LineSource& in);

// Reads a GKSS file into the shared buffer and slot jfich (cells of 0.4 mm): monitor, counting time,
// header texts 1 (the file name without extension), 8 and 9. Returns 1 when read, 10 when the file is
// not a GKSS file (its slot's values then become 0), 11 when it is missing.
int32_t FVreadGKSS(const std::string& path, int16_t jfich);
