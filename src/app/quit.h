#pragma once
// The one way the program ends, and what it keeps for the next start.

#include <cstdint>

// Saves the fit set-up (when the start-up got far enough to name the fast-start file), unloads every
// window, closes every file and ends the program. Returns 0; nothing of the program runs after the
// handler that called it has returned.
int16_t quitprog();

// The program reads and writes numbers with a dot: when the user's settings print them otherwise, the
// message "The decimal separator is not a dot" (with the separator found) and the program ends. True
// when it ended.
bool quitOnDecimalComma();

// Writes datv/FITdat.txt with the fit block and cuts datv/FastStart.txt before its fit block (through the
// scratch copy datv/FastStart2.txt); the new fit block goes at its end once the treatment has reached
// the fit stage. A block the fit window would not read back is not written: datv/FITdat.txt keeps the
// last set-up, which the fast start takes in its place. A missing fast-start file counts as an empty
// one. Returns 0.
int16_t saveFitContext();
