#pragma once
// Writers of Berlin keyword files: the raw form (converted laboratory files, counts with two decimals)
// and the corrected form (full header, map and errors in the fixed-width scientific form, correction
// record). Both write the map row by row, x fastest, and leave the shared buffer as it is.

#include <cstdint>
#include <string>

// The corrected form of a number: a sign character ("-" or a blank), a mantissa d.ddd and an exponent
// e+0d, e-0d, e-dd, or e+0dd from 1e10 up: " 1.234e+02", "-5.000e-01", " 1.000e+010". 0, a NaN and an
// infinite value give " 0.000e+00".
std::string SciFormat(float v);

// Writes the raw form of data file jfcur (buffer) into the file open for output under the number nfile;
// the header comes from the file's own laboratory header record when its slot keeps one. Returns 0,
// or 1 when nothing could be written (no such file number, a buffer shorter than the map).
int16_t FVwriteBerRaw();

// Writes the corrected-form header, up to the line "%Counts", into a new file at path, for the data of
// slot s (0: data file 1, slot Nbc + 1). Returns 0, or 1 when the file cannot be created.
int16_t FVwriteBerHead(const std::string& path, int16_t s = 0);

// Writes a whole corrected file: the header, the map of buffer divided by calav when Wnorm is "on", and,
// when calibrdat is "C", the errors of slot s (data file 1's when the files were added, imult 3) and
// the correction record. A pixel whose value is not a number is written as 0 with the no-data error.
// Returns 0, or 1 when nothing could be written.
int16_t FVwriteBer3(const std::string& path, int16_t s = 0);
