#include "formats/gkss.h"

#include <cmath>

#include "app/numeric_text.h"
#include "state/program_state.h"

namespace {

const std::string kMonitorName = "<name>Monitorcounter 1</name>";
const std::string kRealtimeName = "<name>Realtime</name>";
const std::string kSpectrumName = "<name>spectrum</name>";
const std::string kValueEnd = "</value>";

// The number of an element "<value>...</value>": the item without its first 7 and last 8 characters.
std::pair<std::string, float> elementNumber(const std::vector<std::string>& items, size_t i,
                                            const std::string& what) {
    if (i >= items.size()) throw NotOfKind{"it ends before the " + what + " value"};
    const std::string& e = items[i];
    const std::string text = e.size() >= 15 ? e.substr(7, e.size() - 15) : std::string();
    const auto v = singleItem(text);
    if (!v) throw NotOfKind{"its " + what + " element \"" + e + "\" holds no number"};
    return {text, *v};
}

} // namespace

GkssContent decodeGkss(const std::string& text) {
    const std::vector<std::string> items = listItems(text);
    GkssContent c;
    size_t spectrum = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == kMonitorName) {
            auto [t, v] = elementNumber(items, ++i, "monitor");
            c.monitorText = t;
            c.monitor = v;
        } else if (items[i] == kRealtimeName) {
            c.countTime = elementNumber(items, ++i, "real time").second;
        } else if (items[i] == kSpectrumName) {
            spectrum = i;
            break;
        }
    }
    if (spectrum == items.size()) throw NotOfKind{"it has no spectrum element"};
    const size_t from = spectrum + 2;
    size_t end = from;
    while (end < items.size() && items[end] != kValueEnd) ++end;
    if (end >= items.size()) throw NotOfKind{"its spectrum has no end (" + kValueEnd + ")"};

    std::vector<std::string> taken(items.begin() + static_cast<long>(from),
                                   items.begin() + static_cast<long>(end) + 1);
    taken.back() = "0";
    if (taken.size() > 1) taken.front() = taken[1];
    const size_t n = taken.size() - 1;
    if (n == 0) throw NotOfKind{"its spectrum holds no values"};
    if (n > kMaxListValues)
        throw NotOfKind{"its spectrum holds more than " + std::to_string(kMaxListValues) + " values"};
    std::vector<float> values;
    values.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const auto v = wholeItem(taken[k]);
        if (!v) throw NotOfKind{"its spectrum value \"" + taken[k] + "\" is not a whole number"};
        values.push_back(static_cast<float>(*v));
    }
    c.n = static_cast<int32_t>(n);
    const auto side = static_cast<int32_t>(std::nearbyint(std::sqrt(static_cast<double>(n) + 0.01)));
    c.image = squareMap(values, side, false);
    return c;
}

int32_t FVreadGKSS(const std::string& path, int16_t jfich) {
    if (!slotInRange(jfich)) return 10;
    const auto text = fileText(path);
    if (!text) return reportMissingFile("FVreadGKSS", path);
    GkssContent c;
    try {
        c = decodeGkss(*text);
    } catch (const NotOfKind& e) {
        clearSlotValues(jfich);
        return reportUnknownType("FVreadGKSS", path, e.why);
    }
    const int s = jfich;
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    g.C_Cartit(s) = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    if (c.monitorText) {
        g.C_Monit(s) = *c.monitorText;
        g.C_Cartit(8 * 25 + s) = *c.monitorText;
        g.Monit(s) = c.monitor;
    }
    if (c.countTime) {
        g.countTime(s) = *c.countTime;
        g.C_Cartit(7 * 25 + s) = FD2(*c.countTime, 8, 0);
    }
    g.nx = g.ny = c.image.side;
    g.inxny = c.image.side * c.image.side;
    g.buffer = std::move(c.image.values);
    g.Ecell = 0.4f;
    markRawCounts();
    defaultSlotValues(jfich);
    return 1;
}
