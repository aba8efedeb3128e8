#pragma once
// The rule for a cell a file gives as no finite number (a NaN, an infinity): the cell holds no data. It is
// read as 0, the program's mark of a cell without data: the corrections keep such a cell at 0, and the map
// range, the pixel lists, the curves and the khi2 leave it out. The readers of floating samples apply it
// (the text readers refuse a value that is no finite single, with its line).

#include <cstdint>
#include <span>
#include <string>

// Where a map held cells without finite data: how many, and the first of them (its index from 1).
struct NonFiniteCells {
    int64_t count = 0, first = 0;
};

// Clears every cell of `values` (a map of `ny` rows, column by column) that is no finite number, and tells
// the debug log how many there were and where the first was, for the reader named.
NonFiniteCells clearNonFiniteCells(const std::string& reader, std::span<float> values, int64_t ny);
