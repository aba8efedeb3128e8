#pragma once
// Calibration preparation: the calibration average and error factor, the instrument geometry of data
// file 1, the beam-catcher radius with its instrument default (the defaults file's radius; the cell size
// stays the one the files were read with), then the beam-catcher mask.

#include <cstdint>

// Runs the calibration preparation on g. 0 when done; 1 when the calibration gives no average ("The
// calculated average is 0" is shown), and then nothing after the average is done.
int16_t CALIBPREP();
