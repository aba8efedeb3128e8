/*
 * Decodes the whole list into a local map first and copies it to the shared state only afterwards,
 * so a refused file leaves the buffer and its dimensions as they were. The slot number is checked
 * before the file is opened.
 */
#include "formats/julich_usans.h"

#include <algorithm>
#include <cmath>

#include "app/logs.h"
#include "formats/single_values.h"
#include "platform/numtext.h"
#include "state/program_state.h"

SquareImage decodeJulUsans(LineSource& in) {
    const std::vector<float> list = squareListValues(
        in,
        [](const std::string& item) -> std::optional<float> {
            // The product is formed in double and narrowed once: 1E+37 is a single float, but
            // 1E+39 is not, so that item refuses the file.
            const auto v = singleOfText(item);
            return v ? singleOf(static_cast<double>(*v) * 100) : std::nullopt;
        },
        "a number");
    return squareMap(list, squareListSide(list.size()), false);
}

int32_t FVreadJul_USANS(const std::string& path, int16_t jfich) {
    g.istat = writeLog("In FVreadJul_USANS filename = " + path);
    if (!slotInRange(jfich)) return 10;
    LineSource in;
    SquareImage m;
    try {
        if (!openFormatFile(in, path, kMaxListFileBytes)) return reportMissingFile("FVreadJul_USANS", path);
        m = decodeJulUsans(in);
    } catch (const NotOfKind& e) {
        return reportUnknownType("FVreadJul_USANS", path, e.why);
    }
    g.nx = g.ny = m.side;
    g.inxny = m.side * m.side;
    g.buffer = std::move(m.values);
    // The starting bound caps the result: a map whose smallest value is 2000000 gets Imin 1000000.
    g.Imin = std::min(1000000.0f, m.Imin);
    g.Imax = std::max(-1000000.0f, m.Imax);
    markRawCounts();
    defaultSlotValues(jfich);
    return 1;
}
