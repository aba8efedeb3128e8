#pragma once
// Whether the map kernels of the correction may use 8-lane vectors (AVX2, checked on the running CPU).
// Either way they compute the same IEEE operations in the same order for every value, and their sums
// keep their order, so the results are the same bit for bit; the switch lets tests run both paths.

namespace wide_vectors {

// True when the CPU has AVX2 and the wide kernels are allowed.
bool active();

// Allows (the default) or forbids the wide kernels; forbidding them runs the 4-lane code everywhere.
void allow(bool allowed);

} // namespace wide_vectors
