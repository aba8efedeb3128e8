#pragma once
// Reading every file of a treatment into the maps the corrections work on.

#include <array>
#include <cstdint>
#include <string>

#include "reduction/reduction_state.h"

// Reads the role files (calibration, background, reference; no cadmium file, whose path is left unread)
// into their maps and the data files into the sample stack, sets the range of the loaded data. lsuccess is 10
// or 11 when a read (or a refused set of data files) stopped it, 0 otherwise; the program is then left as
// before the step (the input form shows what it showed), with the reader's message.
void CReadFiles_f();

// The files a reading step reads: the path of each slot (1 reference, 2 calibration, 3 background,
// 4 cadmium, which is not read, Nbc + k data file k; empty for none), the number of data files, and the data
// source and binning they are read with.
struct ReadingSet {
    std::array<std::string, 21> paths; // slots 1..20
    int32_t ndlu = 0;
    int16_t idsource = 0;
    float binning = 0;
};
// Reads the files of `files` as the reading step reads them (with its refusals) and leaves no trace of
// them: whether they were read whole. A file that stops them has said why, and lastReadStop() names it;
// the messages of a reading that went through are left to the reading that follows.
bool filesReadWhole(const ReadingSet& files);

// The file at which the last reading step stopped (ReadStop).
const ReadStop& lastReadStop();

// The first data file alone goes on, as if it had been read alone: the points that the further data files
// left in the curve slots are dropped, and the range of the loaded data (its maximum named in the
// workspace, the graph's ordinate) is that of the first file. The several-files choice "Serial run" takes
// the files one at a time.
void keepFirstDataFile();

// "Add the files": the errors of all data files combine, in quadrature, into the first file's errors.
int16_t CreadFiles_mult();
