#pragma once
// The pixel collector: the current filter turned into the selected-pixel lists.

#include <cstdint>

// Builds ixPix, iyPix, absPix, aPix, varPix, wPix and icomax with their statistics; 0 done, 1 stopped.
int16_t MKQRGT();
