#pragma once
// The rules of the collective correction that need no window: the names it builds, the ranks it runs
// over and the sums of the detector maps.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "state/arrays.h"

namespace batchcorr {

// The name as paths and texts use it: with the Berlin source (8) a name shorter than 7 characters gets
// "0" in front up to 7 characters.
std::string filledName(const std::string& name, int16_t idsource);

// Adds the values of `values` above 0 into `sum` (the same size), the others are left out. Returns the
// total of what was added.
double addPositive(std::span<float> sum, std::span<const float> values);

// A rank the correction runs over, and the name its outputs are named after: the last non-empty copy,
// filled as filledName does.
struct RankRun {
    int32_t rank = 0;
    std::string runName;
};
struct RankList {
    std::vector<RankRun> ranks;
    bool beyondLimit = false; // the rank after `limit` holds data too
};
// From rank 1 on, up to the first rank whose copy 1 is empty, at most `limit` ranks. `runFiles` is the
// run table (rank, copy 1..5).
RankList ranksToCorrect(const Array2<std::string>& runFiles, int16_t idsource, int32_t limit);

// A part of an output name that cannot stand in a file name in the output folder (prefix and suffix may
// be empty, the run name may not), or nothing when the three parts are usable.
std::optional<std::string> refusedNamePart(const std::string& prefix, const std::string& runName,
                                           const std::string& suffix);

// The first name met twice in the list, or nothing.
std::optional<std::string> repeatedName(const std::vector<std::string>& names);

} // namespace batchcorr
