#pragma once
// What the OK step of the classic input keeps: the context files of datv, which the key handlers also
// rewrite, and the "EnterData" block of the history file and of datv/FastStart.txt; and what it refuses.

#include <optional>
#include <string>

#include "app/history.h"
#include "app/value_ranges.h"
#include "formats/read_entry.h"

namespace forms {
class TextBox;
}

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

// Whether the context in force lets the data be corrected and drawn (iContextOK): a wavelength, a distance
// and a cell size, none of them 0. The classic input's validation and the batch input's record give it.
bool contextUsable();

// The EnterData block of the context as it stands (source name given, the rest from the program state):
// its header line and configuration line; no role or data file.
history::EnterDataRecord contextRecord(const std::string& source);

// ---- What the validation refuses

// The validation's refusal of an input: its status (1 a role row or a data file's centre, 2 a data file's
// monitor, 3 a beam-catcher radius), its message, the slot of the file whose row it refuses (1 to 3 a
// role, Nbc + k data file k), and the field of that file's values line it refuses, named
// ("field 8 (the beam-catcher radius) \"0\""), when one is.
struct InputRefusal {
    int16_t status = 0;
    std::string message;
    int slot = 0;
    std::string field;
};
// The refusal the validation (EnterDataOK_f) would give the input of `block` as its rows record it, by the
// same rules and in the same order (the smoothing threshold of a block is a number); for a block of the
// batch input, whose rows the validation does not read, the radii of the data files in force. Nothing when
// it would take it.
std::optional<InputRefusal> inputRefusal(const history::EnterDataRecord& block);

// Why the validation would refuse the input once a value of kind `kind`, held as `text` (as the input takes
// a box's text), stands in the slots `first` to `last` of the arrays (1 to 3 the roles, Nbc + k data file
// k): the message it gives for the first of those rows it checks and refuses, and that row's slot. Nothing
// when it would take them. The Enter key of a box refuses such a value as OK does, so that no value OK
// refuses is ever in force (a store, a curve, a replay would take it).
struct ValueRefusal {
    int slot = 0;
    std::string message;
};
std::optional<ValueRefusal> okRefusalOfValue(ReadValue kind, const std::string& text, int first, int last);
