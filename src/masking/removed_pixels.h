#pragma once
// Pixels removed from the data maps (beam catcher, holes) and their restore.

#include <cstdint>

// Sets the intensity of the pixel at `index` of the sample stack to 0, recording its former intensity
// the first time it is removed; a pixel already removed is not recorded again. A pixel outside the
// stack, or one that the full list could not take, is left as it is: false.
bool removePixel(int32_t index);

// Puts back the intensity of every removed pixel (the last removal first), clears their removed marks
// and the hole table.
int16_t resetRemovedPixels();
