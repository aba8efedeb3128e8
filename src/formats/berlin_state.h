#pragma once
// Variables of the Berlin keyword files: the header fields of the last file read or written.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct BerlinState {
};
