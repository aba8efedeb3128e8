#pragma once
// The fit's records: datv/FitContext.txt, datv/FITdat.txt, the fit block of the history file, the
// previous-parameter layers, and their replay.

#include <cstdint>
#include <string>

namespace history {
class ReplayReader;
}

// Writes the fifteen context lines to datv/FitContext.txt; false (with a message) when it could not.
bool writeFitContextFile();
// Writes datv/FITdat.txt and appends the fit block to the history file, and sets icofac from the
// cofactor texts; false (with a message) when a file could not be written.
bool writeFitRecords();
// Keeps the present parameter values as the newest previous-parameter layer.
void pushParameterLayer();
// What identifies the model's layout (fit class, background, slots, tilt and centre rows).
std::string modelSignature();

// The replay of a "FIT" / "FIT_repeated" block read from `in`; 0, or 1 when the block is refused.
int16_t replayFitRecord(history::ReplayReader& in, bool repeated);
// The replay of a "FitContext" record (the next previous-parameter layer).
int16_t replayFitContextRecord(const std::string& layerLine);
// The replay of the "FitOK" and "FitTest" serial-run steps.
int16_t replayFitOKRecord();
int16_t replayFitTestRecord();
