#pragma once
// The map display choices kept in datv: the intensity scale (datv/MapIntensityType.txt) and the palette
// (datv/MapPalName.txt). The classic input and the workspace window read them on a fresh run.

#include <string>

// The texts the intensity scale may take, as the workspace window's list offers them.
bool isIntensityType(const std::string& text);

// Reads the first item of each file into IntType, and PalNameshort with PalNamefull. A file that is
// missing (or is no ordinary file), empty, unreadable, or names no intensity type or no palette of the
// PALETTES folder gives one message naming it; its default ("I", "TK_13.pal") is then taken and written
// back, so that the next reader finds it whole.
void readDisplayChoices();
