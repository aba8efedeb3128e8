#include "formats/cells_without_data.h"

#include <cmath>
#include <limits>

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

NonFiniteCells clearNonFiniteCells(std::span<float> values, std::span<float> errors) {
    const bool paired = !errors.empty() && errors.size() == values.size();
    NonFiniteCells found;
    if (countNonFinite(values) == 0 && (!paired || countNonFinite(errors) == 0)) return found;
    for (size_t i = 0; i < values.size(); ++i) {
        const bool lost =
            !(std::abs(values[i]) <= kLargest) || (paired && !(std::abs(errors[i]) <= kLargest));
        if (!lost) continue;
        if (found.count++ == 0) found.first = static_cast<int64_t>(i) + 1;
        values[i] = 0;
        if (paired) errors[i] = 0;
    }
    return found;
}
