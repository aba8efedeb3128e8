#include "formats/pnpi.h"

#include "state/program_state.h"

SquareImage decodePnpi(const std::string& text) {
    std::vector<float> list;
    for (const std::string& item : squareListItems(text)) {
        const auto v = wholeItem(item);
        if (!v) throw NotOfKind{"\"" + item + "\" is not a whole number"};
        list.push_back(static_cast<float>(*v));
    }
    return squareMap(list, squareListSide(list.size()), true);
}

int32_t FVreadPNPI(const std::string& path, int16_t jfich) {
    if (!slotInRange(jfich)) return 10;
    const auto text = fileText(path);
    if (!text) return reportMissingFile("FVreadPNPI", path);
    SquareImage m;
    try {
        m = decodePnpi(*text);
    } catch (const NotOfKind& e) {
        clearSlotValues(jfich);
        return reportUnknownType("FVreadPNPI", path, e.why);
    }
    g.nx = g.ny = m.side;
    g.inxny = m.side * m.side;
    g.buffer = std::move(m.values);
    g.Ecell = 4.5f;
    markRawCounts();
    defaultSlotValues(jfich);
    return 0;
}
