#pragma once
// Small rules of the run table shared by the batch window's handlers.

#include <cstdint>
#include <optional>
#include <string>

#include "app/numeric_text.h"
#include "app/value_ranges.h"

class FEnterdata3;

// The typed name left-padded with "0" to the batch's run-number width (unchanged when as long or longer).
std::string padNumber(const std::string& text);
// What a name box of the sample and transmission tables shows: the last 10 characters of the name, the
// whole name when shorter. The corrected-files table shows its names whole: they are whole file names
// (prefix, run number and suffix), and their last 10 characters would name a file that is not there.
std::string lastTen(const std::string& name);
// The full path of a stored short name: batchDir + "/" + namePrefix + name + nameSuffix.
std::string runTablePath(const std::string& name);
// The batch's data source becomes the program's (name, id and dimension): the files read from here on
// are the batch's and are in force once read.
void batchSourceInForce();
// A name that may stand as one part of a path: not empty, no folder separator, not "." or "..", no
// character below the blank. Output folders and the parts of output names must pass it.
bool isPlainName(const std::string& name);

// The highest rank of the table.
constexpr int32_t kMaxRank = 1000;
// The colour that marks a chosen rank's button.
constexpr int32_t kRankChosenColour = 116 + 256 * 208 + 65536 * 241;

// The rank a row's rank button names: its caption as a whole number 1..1000, else 0.
int32_t rankOfCaption(const std::string& caption);
// The text of a transmission in the table: rounded to 3 decimals, in its shortest form.
std::string transRankText(float value);

// The transmissions and thicknesses of the batch (the boxes, the run-table file, the command files, and the
// correction before it uses one) are context values: checkContextValue (app/value_ranges.h) says what
// they may be.
//
// A rank is a data file: its transmission, wherever it is given, takes the rule of a data file's row, which
// takes 0 as the correction does (as 1) and a negative transmission, which inverts its intensities.
inline constexpr ValueEntry kRankTransmission = ValueEntry::DataFileRow;
// A rank's transmission typed in its box; nothing once the message that refuses it, naming the rank, is
// shown.
std::optional<double> rankTransmissionOfBox(const std::string& text, int32_t rank);
// Every rank of the table without names or title, of transmission 1 and thickness "1".
void emptyRanks();
// The batch input as a new batch window starts it: the ranks emptied, no corrected name, no file in a
// role list, no name waiting, no rank selected. A window opened again shows empty tables: the correction
// must find them so.
void emptyRunTable();
// True when the rank is one of the selection (selRank 1..nselRank).
bool rankSelected(int32_t rank);
// The role rows show their list entries from roleListOffset; an entry outside the lists shows empty.
void showRoleEntries(FEnterdata3& f);
