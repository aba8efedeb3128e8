#pragma once
// The one way the program ends.

#include <cstdint>

// Unloads every window, closes every file and ends the program. Returns 0; nothing of the program runs
// after the handler that called it has returned.
int16_t quitprog();
