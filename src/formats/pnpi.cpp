#include "formats/pnpi.h"

#include "state/program_state.h"

SquareImage decodePnpi(LineSource& in) {
    const std::vector<float> list = squareListValues(
        in,
        [](const std::string& item) -> std::optional<float> {
            const auto v = wholeItem(item);
            return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
        },
        "a whole number");
    return squareMap(list, squareListSide(list.size()), true);
}

int32_t FVreadPNPI(const std::string& path, int16_t jfich) {
    if (!slotInRange(jfich)) return 10;
    LineSource in;
    SquareImage m;
    try {
        if (!openFormatFile(in, path, kMaxListFileBytes)) return reportMissingFile("FVreadPNPI", path);
        m = decodePnpi(in);
    } catch (const NotOfKind& e) {
        clearSlotValues(jfich);
        return reportUnknownType("FVreadPNPI", path, e.why);
    }
    g.nx = g.ny = m.side;
    g.inxny = m.side * m.side;
    g.buffer = std::move(m.values);
    g.Ecell = 4.5f;
    markRawCounts();
    // The format gives no monitor or transmission: they are 1, text and value alike (the text alone said 1,
    // so that the box showed another value than the one in force until OK took the box). It gives no beam
    // catcher either: the radius stays as it stood, value and text, and the read entry completes a radius
    // of 0 from the context.
    g.Monit(jfich) = g.Trans(jfich) = 1.0f;
    g.C_Monit(jfich) = "1";
    g.C_Trans(jfich) = "1";
    return 0;
}
