#pragma once
// Fresh-start values of the program-wide variables.

#include <cstdint>

// Gives every program-wide variable its start value, computes the constants and reads the two tables
// of datv (valid characters, curve colours). Returns 0, or the code of the first table that could not
// be read (1 valid characters, 2 curve colours), which then stays in ierror with its message in
// errmess; every other default is set either way.
int32_t VRQinit();
