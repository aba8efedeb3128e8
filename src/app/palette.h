#pragma once
// Palette files of PALETTES: the colour table of the data map.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace textio {
class TextReader;
}

// The three numbers of a palette line in file order; the first is blue on screen, the third red.
using PaletteLine = std::array<int16_t, 3>;

// What a palette text holds, as far as it could be read.
struct PaletteText {
    bool headerRead = false;        // the three header items were there
    std::vector<PaletteLine> lines; // the colour lines read in full, in file order, at most 256
    bool complete() const { return lines.size() == 256; }
};

// Skips three header items, then reads up to 256 lines of three whole numbers 0..256 separated by single
// blanks (256 taken as 255; fields after the third ignored). Stops at the first line that is missing or
// lacks one of the three numbers.
PaletteText parsePalette(textio::TextReader& in);

// Colour value of a line, (first * 256 + second) * 256 + third: a Windows colour, whose red is the third.
int32_t paletteColor(const PaletteLine& line);

// Full path of a palette file of the program directory.
std::string paletteFullName(const std::string& name);

// Loads colorTable and colorRGB from the palette file PalNamefull (remembering PalNameshort as the data
// view's palette when the data view is shown) and sets the fixed entries 1 and 249..255 of colorTable.
// Returns 0, or 1 when the file is missing or short or holds a bad line: entries read before keep their
// values, the entry being read is 0, the later ones 1, and the fixed entries are not set.
int16_t readPalette();
