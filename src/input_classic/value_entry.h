#pragma once
// What a box of a file's row gives, whichever way it is taken: its Enter key, the input's OK, a replayed
// values line. The Enter keys of the rows (value_entry.cpp) and the validation of OK (enter_data_ok.cpp)
// both take a box's text and its refusal from here.

#include <optional>
#include <string>

#include "app/value_ranges.h"
#include "platform/forms/forms.h"

// The blanks a box takes (a card's text padded with them, "1 000") are no part of its number, as the
// program reads it.
std::string withoutBlanks(std::string text);

// The text of a file row's box as the input takes it, one value whichever way it is taken (its Enter key,
// OK, a replayed values line): without the blanks a box takes, an exponent the user typed worked out by its
// steps of ten, a text the program put there as it stands (checkNumText, which sets g.badChar).
std::string takenText(const forms::TextBox& box);

// Why the input cannot take the text of `box`, the box of `row` holding a value of `kind` (a transmission
// of 5, a negative monitor, a centre of 1e30), as a replayed values line refuses it: the message, the row
// named. Nothing for a box left empty, a value not set, which the checks of OK say when it is needed.
// `entry`: a role's row (FileRow) or a data file's (DataFileRow).
std::optional<std::string> rowValueRefusal(const std::string& row, const forms::TextBox& box,
                                           ContextValue kind, ValueEntry entry = ValueEntry::FileRow);

// An empty centre box of `row` ("Data file 1", "The reference"): no centre the input can take (a 0 would be
// the detector's corner).
std::string emptyCentreRefusal(const std::string& row, bool x);
