#pragma once
// Pixels removed from the data maps (beam catcher, holes) and their restore.

#include <cstdint>

// What removed a pixel: a hole, which "Restore removed pixels" undoes, or the beam catcher, whose mask
// stays until the maps are corrected again (the value it took away is the direct beam's, not data).
enum class Removal : uint8_t { Hole, BeamCatcher };

// Sets the intensity of the pixel at `index` of the sample stack to 0, recording its former intensity
// the first time it is removed; a pixel already removed is not recorded again. A pixel outside the
// stack, or one that the full list could not take, is left as it is: false.
bool removePixel(int32_t index, Removal by = Removal::Hole);

// Puts back the intensity of every pixel the holes removed (the last removal first) and clears their
// removed marks; the pixels under the beam catcher stay removed, marked and listed. Clears the hole
// table.
int16_t resetRemovedPixels();
