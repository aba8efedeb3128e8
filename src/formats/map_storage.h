#pragma once
// The storage an image reader builds its map in. A reader builds apart from the shared buffer, so that a
// read that fails leaves the map read before as it was; once the new map replaces the old one, the old
// one's storage is kept for the next read. A series of same-sized images is then written into memory
// already touched, instead of fresh pages the system must find and clear for each image.

#include "state/arrays.h"

// Bounds 1..n, the values to be written by the caller: the kept storage when it holds n values.
Array1<float> mapStorage(long n);

// `map` replaces `target`; the storage `target` held is kept for the next read.
void replaceMap(Array1<float>& target, Array1<float>&& map);
