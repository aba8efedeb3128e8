#pragma once
// What the OK step of the classic input keeps: the context files of datv, which the key handlers also
// rewrite, and the "EnterData" block of the history file and of datv/FastStart.txt.

#include <optional>
#include <string>

#include "app/history.h"

// datv/MKQWavDist.txt: EWav and EDist, each alone on its line in print form.
void writeMKQWavDist();
// The same with the values given; a value not given keeps the file's (no file, no write).
void writeMKQWavDist(std::optional<float> wav, std::optional<float> dist);
// datv/MKQcentre.txt: one line of the centre X and Y of the 20 slots, each value followed by a blank.
void writeMKQcentre();
// datv/MKQradBC.txt: EradBC, a blank, Ecell.
void writeMKQradBC();
// datv/IDSource.txt: LComboSource, then idsource.
void writeIDSource();

// True when the last line of the file is the keyword "EnterData" alone: the history file as the
// start-up creates it, waiting for its first block.
bool endsWithEnterDataKeyword(const std::string& path);

// Appends the block to the history file of this start and rewrites datv/FastStart.txt with it. The
// history file receives the keyword line first unless it already ends with it, so that the replay finds
// every block, not only the first. False when a file did not take it (each file takes all or nothing).
bool writeEnterDataBlock(const history::EnterDataRecord& record);

// The EnterData block of the context as it stands (source name given, the rest from the program state):
// its header line and configuration line; no role or data file.
history::EnterDataRecord contextRecord(const std::string& source);
