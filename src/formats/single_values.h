#pragma once
// Numbers that detector files and context files give for single-float values (wavelengths, distances,
// monitors, centres, map values): a number beyond the single-float range is refused, never stored as an
// infinity.

#include <optional>
#include <string_view>

// The value when it is finite and a single float holds it.
std::optional<float> singleOf(double v);
// Tolerant reading (valText: the leading number, "" and other text 0), refused beyond the single range as
// the strict reading (singleOfText) refuses it.
std::optional<float> tolerantSingle(std::string_view text);
