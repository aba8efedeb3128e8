#pragma once
// Numbers that detector files and context files give for single-float values (wavelengths, distances,
// monitors, centres, map values): a number beyond the single-float range is refused, never stored as an
// infinity.

#include <optional>
#include <string>
#include <string_view>

#include "app/value_ranges.h"

// The value when it is finite and a single float holds it.
std::optional<float> singleOf(double v);
// Tolerant reading (valText: the leading number, "" and other text 0), refused beyond the single range as
// the strict reading (singleOfText) refuses it.
std::optional<float> tolerantSingle(std::string_view text);
// The number of a text read strictly (singleOfText) as a double: a number too small for a single float
// keeps its value (1E-50 is no 0), to be refused as such. Nothing when no single float holds it.
std::optional<double> strictSingleNumber(std::string_view text);

// What keeps a file's number `v` from being taken as `kind`: "the monitor must be above 0"; nothing when
// it can be taken. A 0 is taken unless `zeroRefused`: a format gives it for a value it does not give (the
// read entry completes it) or its reader replaces it (a monitor of 0 becomes 1). `entry`: DataFile for a
// data file's value (its transmission may lie below 0).
std::optional<std::string> fileValueRefusal(ContextValue kind, double v, bool zeroRefused = false,
                                            ValueEntry entry = ValueEntry::Any);
