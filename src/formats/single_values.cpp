/*
 * Checks numbers from files against the single-float range and turns an unusable one into an empty
 * result or a worded reason, so that a caller can refuse it instead of storing it.
 */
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

std::optional<double> strictSingleNumber(std::string_view text) {
    const std::optional<float> single = singleOfText(text);
    if (!single) return std::nullopt;
    // singleOfText alone decides whether the text is accepted; strictNumber only supplies the
    // double, and the single is used when it gives nothing.
    const std::optional<double> number = strictNumber(text);
    return number ? *number : static_cast<double>(*single);
}

std::optional<std::string> fileValueRefusal(ContextValue kind, double v, bool zeroRefused, ValueEntry entry) {
    if (v == 0 && !zeroRefused) return std::nullopt;
    const std::optional<std::string> why = contextValueRefusal(kind, v, entry);
    if (!why) return std::nullopt;
    return std::string(contextValueName(kind)) + " " + *why;
}
