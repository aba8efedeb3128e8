#include "formats/cells_without_data.h"

#include <cmath>
#include <limits>

#include "app/logs.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

// Counts the cells that are no finite number, in one pass that vectorises (a NaN fails the comparison):
// a map without them, the common case, is read once and not written.
int64_t countNonFinite(std::span<const float> v) {
    int64_t n = 0;
    for (const float x : v) n += !(std::abs(x) <= kLargest);
    return n;
}

} // namespace

NonFiniteCells clearNonFiniteCells(const std::string& reader, std::span<float> values, int64_t ny) {
    NonFiniteCells found;
    if (countNonFinite(values) == 0) return found;
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::abs(values[i]) <= kLargest) continue;
        if (found.count++ == 0) found.first = static_cast<int64_t>(i) + 1;
        values[i] = 0;
    }
    const int64_t at = found.first - 1, height = ny > 0 ? ny : 1;
    g.istat = writeLog("In " + reader + "  " + plainText(static_cast<long long>(found.count)) +
                       " cells hold no finite number: read as cells without data, the first at column " +
                       plainText(static_cast<long long>(at / height + 1)) + ", row " +
                       plainText(static_cast<long long>(at % height + 1)));
    return found;
}
