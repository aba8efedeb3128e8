#pragma once
// Fresh-start values of the program-wide variables.

#include <cstdint>

// Gives every program-wide variable its start value, computes the constants and reads the two tables
// of datv (valid characters, curve colours). Returns 0, or the code of the first table that could not
// be read (1 valid characters, 2 curve colours), which then stays in ierror with its message in
// errmess; every other default is set either way.
int32_t VRQinit();

// A treatment as a fresh start has it before its first data input: no fit nor anything a fit left (its
// parameter table and previous layers, the engine's state, the verdict, errors and results), the map, font
// and graph settings of a start, no filter, hole or selected cell, several data files taken together and no
// serial run being prepared. The run itself (its mode, history and replay), the input's context and the
// windows are left as they are.
void freshTreatmentState();
