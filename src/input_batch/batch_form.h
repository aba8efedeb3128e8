#pragma once
// Small pure rules of the batch window's set-up and settings: the summed-area line, the water factor and
// the names of the output formats.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The four fields X1, X2, Y1, Y2 of a datv/transarea.txt line, cut at single blanks (two blanks make an
// empty field between them); a field the line does not reach is empty. An empty field leaves its box
// as it is.
std::array<std::string, 4> transAreaFields(const std::string& line);

// The water factor (a - exp(-b * sqrt(wav))) * c; nothing when wav * (a * b * c) is 0 or the wavelength
// is negative (the factor then keeps its value).
std::optional<float> waterFactorFor(float wav, float a, float b, float c);

// The write format of an output-format name (the data-source numbering); nothing for another name.
std::optional<int16_t> writeFormatOf(const std::string& name);
