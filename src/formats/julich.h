#pragma once
// Julich data-field files: header lines of words separated by single blanks announce the monitor, the
// counting time and a data field of N values; the values follow, 8 a line, a square image row by row.

#include <cstdint>
#include <optional>
#include <string>

#include "formats/lab_formats.h"

// The most values a data field may hold: what the sample stack holds.
constexpr int32_t kMaxJulichValues = 1600000;

struct JulichContent {
    int32_t n = 0;     // values of the data field
    SquareImage image; // Imin and Imax from 1E+09 and -1E+09
    std::optional<float> monitor, countTime;
};

// What a Julich file gives. Words are the pieces between single blanks (w0, w1, ...): a line
// whose w3 is "(Data_Field" gives N in its w5, the data starting two lines below it; the line after one
// whose w3 is "Monitor_3" gives the monitor in its w3; the line after one whose w1 is "Real" gives the
// counting time in its w0. The data lines hold 8 numbers each (signs and exponents allowed), the last
// one the rest; anything before the first number of the first data line is skipped. Values are kept
// as written. Throws NotOfKind for no data field, an N that is not a square of at most
// kMaxJulichValues, a data line of another length or with a word that is not a number, a file that
// ends before N values, and a monitor or counting time that is not a number.
JulichContent decodeJulich(LineSource& in);

// Reads a Julich file into the shared buffer and slot jfich (cells of 5 mm; isamp = jfich - Nbc): the
// monitor with its text (1 when the file gives none or 0), the counting time and header text 8, and the
// defaults of the other readers (a time or transmission of 0 is 1, an empty transmission text 1). Returns 0
// when read, 10 when the file is not of that kind, 11 when it is missing.
int32_t FVreadJulich(const std::string& path, int16_t jfich);
