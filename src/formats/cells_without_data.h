#pragma once
// The rule for a cell a file gives as no finite number (a NaN, an infinity): the cell holds no data. It is
// read as 0, and its error as 0, the program's mark of a cell without data: the corrections keep such a
// cell at 0, and the map range, the pixel lists, the curves and the khi2 leave it out. The read entry
// applies it to what every reader leaves, so that no reader's map holds a value that is no number.

#include <cstdint>
#include <span>

// Where a map holds cells without finite data: how many, and the first of them (its index from 1).
struct NonFiniteCells {
    int64_t count = 0, first = 0;
};

// Clears every cell of `values` that is no finite number, and, where `errors` is given (the same length:
// the file's own errors), every cell whose error is no finite number: its value and its error both become 0.
NonFiniteCells clearNonFiniteCells(std::span<float> values, std::span<float> errors = {});
