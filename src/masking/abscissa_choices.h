#pragma once
// The abscissae the curves are regrouped over, by the names the graph settings list and the fit block
// records: a plain table, which the graph and the model's own abscissa both read.

#include <array>
#include <cstdint>
#include <string>

// The graph's abscissa choices, in the order the graph settings list them, each with what it sets: the
// abscissa's kind iiq (1 cells, 2 Q) and its transform iscalAbs (1 linear, 2 Q*Q, 5 1/Q, 7 ln(Q)).
struct AbscissaChoice {
    const char* name;
    int16_t iiq, iscalAbs;
};
inline constexpr std::array<AbscissaChoice, 5> kAbscissaChoices{
    {{"cell_number", 1, 1}, {"Q", 2, 1}, {"Q*Q", 2, 2}, {"1/Q", 2, 5}, {"ln(Q)", 2, 7}}};
// The choice of that name; nothing for a name the settings do not list.
const AbscissaChoice* abscissaChoiceNamed(const std::string& name);
// The name of the choice that shows the abscissa kind `iiq` through the transform `iscalAbs`; empty when
// no choice does.
std::string abscissaName(int32_t iiq, int16_t iscalAbs);
