/*
 * Exact-match linear searches of the one choice table in both directions, from name to settings
 * and from settings to name.
 */
#include "masking/abscissa_choices.h"

const AbscissaChoice* abscissaChoiceNamed(const std::string& name) {
    for (const AbscissaChoice& c : kAbscissaChoices)
        if (name == c.name) return &c;
    return nullptr;
}

std::string abscissaName(int32_t iiq, int16_t iscalAbs) {
    for (const AbscissaChoice& c : kAbscissaChoices)
        if (c.iiq == iiq && c.iscalAbs == iscalAbs) return c.name;
    return "";
}
