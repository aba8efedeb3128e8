#pragma once
// The banner line and the file-information table at the top left of the workspace window.

#include <cstdint>

namespace workspace {

// The layout's rounding: x to the nearest integer, a half to the even neighbour, as a 16-bit integer.
int16_t R(float x);

// The right edge of the table's last column, in pixels of the window: the results panel starts beyond.
double fileTableRight();

} // namespace workspace

// Writes the banner and lays the table's labels out on their grid; makes the second and third row of
// centre boxes. Returns 0.
int16_t bannerForm3();

// Writes the banner again when the workspace window is made: a replay names its history from its start.
void refreshBanner();

// Fills the table from the data just read: names and header texts of the data files, wavelength,
// distance, beam centres (in their boxes), cell size, intensity range and the transmissions. Returns 0.
int16_t WC1();
