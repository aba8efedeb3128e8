#pragma once
// PNPI files: a square detector image as a plain list of whole numbers (items ended by commas or line
// ends), row by row from the top row of the map down.

#include <cstdint>
#include <string>

#include "formats/lab_formats.h"

// The image of a PNPI file; the first row of the list is the last row of the map. Throws NotOfKind for an
// item that is not a 32-bit whole number, for no items or more than 1,000,000, and for a count that is
// not a square.
SquareImage decodePnpi(LineSource& in);

// Reads a PNPI file into the shared buffer and slot jfich (cells of 4.5 mm); the slot's monitor and
// transmission texts become "1", their values stay; the beam-catcher radius stays as it stood, value and
// text (the read entry completes a radius of 0 from the context). Returns 0 when read, 10 when the
// file is not a PNPI file (its slot's values then become 0), 11 when it is missing.
int32_t FVreadPNPI(const std::string& path, int16_t jfich);
