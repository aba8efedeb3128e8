#pragma once
// Calibration preparation: the calibration average and error factor, the instrument geometry of data
// file 1, the beam-catcher radius with its instrument default (the defaults file's radius; the cell size
// stays the one the files were read with), then the beam-catcher mask.

#include <cstdint>

// The instrument geometry of data file 1, which the pixel-to-Q conversions take: its wavelength, distance
// and beam centre, the cell size and the binning (geomPar, centreXY, pil, ratioCellDist). A wavelength or
// distance of 0 leaves pil or ratioCellDist as they were.
void takeFirstFileGeometry();

// Runs the calibration preparation on g. 0 when done; 1 when the calibration gives no average ("The
// calculated average is 0" is shown), and then nothing after the average is done.
int16_t CALIBPREP();
