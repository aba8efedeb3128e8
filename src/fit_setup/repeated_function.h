#pragma once
// The repeated function over several data files: the limits a copy of the model must keep.

#include <cstdint>
#include <string>

// The model as it stands before the copy: P parameters, N functions, the tilt and centre rows after them
// (pseudo slots), and for each function whether it carries a size distribution.
struct RepeatShape {
    int16_t P = 0, N = 0;
    int16_t pseudoSlots = 0;
    int32_t files = 1;
    bool distributed[51] = {};
};

// Why the copies for `files` data files cannot be made (the message for the user), or "" when they can:
// 43 parameters at most, slots up to 50, a size distribution only in the function slots 1 to 9.
std::string repeatRefusal(const RepeatShape& shape);
