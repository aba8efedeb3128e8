#include "formats/single_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/numtext.h"

std::optional<float> singleOf(double v) {
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) return std::nullopt; // NaN fails too
    return static_cast<float>(v);
}

std::optional<float> strictSingle(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // The common forms at full speed (maps hold millions of them); the program's other forms ("+5",
    // "1D3") through the general reader.
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v))
        return singleOf(v);
    const std::optional<double> d = strictNumber(text);
    return d ? singleOf(*d) : std::nullopt;
}

std::optional<float> tolerantSingle(std::string_view text) {
    return singleOf(valText(text));
}
