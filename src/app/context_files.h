#pragma once
// Reader of the context files of datv: the treatment context (wavelength and distance, smoothing,
// calibration method, data source, beam centres, beam catcher, water factor, number of data files) that
// the input forms saved last, read back when an input form loads.

#include <cstdint>
#include <initializer_list>
#include <string>

// Reads, in this order, datv/CWavDist.txt, Csmooth.txt, CalMeth.txt, IDSource.txt, MKQWavDist.txt,
// MKQcentre.txt, MKQradBC.txt, WaterFactor.txt and NbSamples.txt into the context variables, and returns
// ierror (cleared on entry):
//   0      every file was read.
//   1..19  the first missing file (1 CWavDist, 2 Csmooth, 3 CalMeth, 7 IDSource, 4 MKQWavDist,
//          5 MKQcentre, 6 MKQradBC, 7 WaterFactor, 8 NbSamples) or empty file (11, 12, 13, 17, 14, 15,
//          16, 16, 18); errmess says which. Only a missing choice file (the first four) shows its message
//          here. The file has already been written with its default content, so the next call gets
//          past it: callers repeat the call while the code is 1..19.
//   20     a file could not be read (or its default could not be written), or holds a value that cannot
//          be taken (not a number, too few values, a factor line without "="); errmess names the file.
//          Values of the files read before it stay, the faulty file changes nothing and no file is
//          written, so calling again gives 20 again: callers must not repeat the call on it.
int16_t infos_input();

// Writes a context file of the program directory (a path relative to it) anew with the given lines; a
// debug line says so when it cannot be written.
bool writeContextFile(const std::string& relativePath, std::initializer_list<std::string> lines);
