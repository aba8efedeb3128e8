#include "formats/julich_usans.h"

#include <algorithm>
#include <cmath>

#include "app/logs.h"
#include "state/program_state.h"

SquareImage decodeJulUsans(const std::string& text) {
    std::vector<float> list;
    for (const std::string& item : squareListItems(text)) {
        const auto v = singleItem(item);
        const float scaled = v ? *v * 100.0f : 0.0f;
        if (!v || !std::isfinite(scaled)) throw NotOfKind{"\"" + item + "\" is not a number"};
        list.push_back(scaled);
    }
    return squareMap(list, squareListSide(list.size()), false);
}

int32_t FVreadJul_USANS(const std::string& path, int16_t jfich) {
    g.istat = writeLog("In FVreadJul_USANS filename = " + path);
    if (!slotInRange(jfich)) return 10;
    const auto text = fileText(path);
    if (!text) return reportMissingFile("FVreadJul_USANS", path);
    SquareImage m;
    try {
        m = decodeJulUsans(*text);
    } catch (const NotOfKind& e) {
        return reportUnknownType("FVreadJul_USANS", path, e.why);
    }
    g.nx = g.ny = m.side;
    g.inxny = m.side * m.side;
    g.buffer = std::move(m.values);
    g.Imin = std::min(1000000.0f, m.Imin);
    g.Imax = std::max(-1000000.0f, m.Imax);
    markRawCounts();
    defaultSlotValues(jfich);
    return 1;
}
