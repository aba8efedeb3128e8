#pragma once
// How intensities become colours beside the map: the palette, the intensity scale and the two limit
// boxes. The handlers are the workspace window's (Form3::CD_Palette_f, CIntType_Click, Tamax2_KeyPress,
// ...; defined in palette_choice.cpp); what they share with the model view is here.

#include <cstdint>
#include <optional>
#include <string>

#include "app/history.h"

// True when the file holds a whole palette: three header items and 256 colour lines.
bool paletteReadable(const std::string& path);
// The palette a record's field names, when it can be drawn with: a bare file name of the PALETTES folder
// whose file holds a whole palette, the field as it stands or with its "_" read as the blanks the records
// write them for. Nothing otherwise.
std::optional<std::string> recordedPalette(const std::string& field);

// The palette the program ships (PALETTES/TK_13.pal), which a record whose palette cannot be read takes.
inline constexpr const char* kShippedPalette = "TK_13.pal";
// The palette a record's field names when it can be drawn with, else the shipped one; `why` then tells the
// user which palette the map is drawn in instead (a palette is the map's colours alone: its loss stops no
// treatment).
std::string recordedPaletteOrShipped(const std::string& field, std::string& why);

// Makes `name`, a file of the PALETTES folder, the current palette: PalNameshort, the palette box of the
// workspace window, PalNamefull, the colour table and the colour bar beside the map. A file that cannot
// be read whole changes nothing and gives false (with a message when `tell`, else a log line).
bool switchPalette(const std::string& name, bool tell);

// The three figures of a chosen palette path that datv/MapPalName.txt keeps on its second line: the
// length of the path, the position of its last "/" (1-based, 0 without one) and the length of the name.
struct PaletteFigures {
    int32_t lenfull = 0, ipos = 0, lenshort = 0;
};
PaletteFigures paletteFigures(const std::string& path);
// The two lines of datv/MapPalName.txt: the name, then the figures in the line printer's form.
std::string paletteFiguresLine(const PaletteFigures& f);

// The "MAPparameters" record as the colour-scale controls fill it after a limit was typed: the data
// source, the intensity scale, the palette, the typed limit's text as typed and the other limit's
// number (maxTyped: the maximum was typed), and the three map-settings words.
history::MapParametersRecord colourScaleRecord(bool maxTyped, const std::string& typed, float otherLimit);

// While a serial run is prepared, records the step "MAPparameters" (once in a row).
void recordMapParametersStep();

// The map settings in force recorded as the map settings' OK records them: the "MAPparameters" record
// appended to the history file, so that a replay ends in them. datv/MAPparameters.txt, which the serial
// run's "MAPparameters" step applies to each file, takes them too, with the limits typed last, which it
// keeps for the run (before any limit was typed it holds no settings, and the run keeps those in force).
// A history file that does not take the record is logged.
void recordMapSettings();
