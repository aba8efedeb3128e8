#include "formats/single_values.h"

#include <cmath>
#include <limits>

#include "platform/numtext.h"

std::optional<float> singleOf(double v) {
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) return std::nullopt; // NaN fails too
    return static_cast<float>(v);
}

std::optional<float> tolerantSingle(std::string_view text) {
    return nearestSingle(valText(text));
}
