/*
 * Turns the comma- or line-separated items of a GKSS text into a square detector image and stores
 * it in the program state. Decoding fills a local result first, and the entry function copies it
 * to the slot and the shared buffer only once the whole spectrum has been accepted. A refusal
 * travels as a NotOfKind exception, which the entry function turns into cleared slot values and a
 * report.
 */
#include "formats/gkss.h"

#include <cmath>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "formats/single_values.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// An item must equal one of these texts exactly; one that differs even in case is passed over like
// any other item.
const std::string kMonitorName = "<name>Monitorcounter 1</name>";
const std::string kRealtimeName = "<name>Realtime</name>";
const std::string kSpectrumName = "<name>spectrum</name>";
const std::string kValueEnd = "</value>";

// The number of an element "<value>...</value>": the item without its first 7 and last 8 characters, the
// file's `kind` of value. One outside what it can mean refuses the file; a 0 becomes 1.
std::pair<std::string, float> elementNumber(LineSource& in, const std::string& what, ContextValue kind) {
    std::string e;
    if (!nextListItem(in, e)) throw NotOfKind{"it ends before the " + what + " value"};
    // "<value>1234</value>" has 19 characters, so 4 are kept from position 7: "1234". An item
    // shorter than 15 cannot hold both tags and gives an empty text.
    const std::string text = e.size() >= 15 ? e.substr(7, e.size() - 15) : std::string();
    const auto v = strictSingleNumber(text);
    const std::string element = "its " + what + " element " + quotedExcerpt(e);
    if (!v) throw NotOfKind{element + " holds no number"};
    if (const auto outside = fileValueRefusal(kind, *v)) throw NotOfKind{element + ": " + *outside};
    return {text, static_cast<float>(*v)};
}

} // namespace

GkssContent decodeGkss(LineSource& in) {
    GkssContent c;
    std::string item;
    bool spectrum = false;
    // The search stops at the spectrum's name, so a monitor or real time listed after it is not
    // read. If one is repeated before it, the last wins.
    while (!spectrum && nextListItem(in, item)) {
        if (item == kMonitorName) {
            auto [t, v] = elementNumber(in, "monitor", ContextValue::Monitor);
            c.monitorText = t;
            c.monitor = v;
        } else if (item == kRealtimeName) {
            c.countTime = elementNumber(in, "real time", ContextValue::CountTime).second;
        } else {
            spectrum = item == kSpectrumName;
        }
    }
    if (!spectrum) throw NotOfKind{"it has no spectrum element"};

    // The item after the element's name is skipped; the values follow up to the item "</value>", the
    // first taking the place of the second (it holds the opening tag). The count is checked as they come.
    std::vector<float> values;
    const auto noEnd = [] { return NotOfKind{"its spectrum has no end (" + kValueEnd + ")"}; };
    if (!nextListItem(in, item) || !nextListItem(in, item)) throw noEnd();
    const auto take = [&values](int32_t v) {
        if (values.size() == kMaxListValues)
            throw NotOfKind{"its spectrum holds more than " + std::to_string(kMaxListValues) + " values"};
        values.push_back(static_cast<float>(v));
    };
    // The items "<value>5", "7", "9", "</value>" give 7, 7, 9: the 5 is never parsed. When the
    // closing item comes right after the opening one, the spectrum is a single 0.
    for (bool first = true; item != kValueEnd; first = false) {
        if (!nextListItem(in, item)) throw noEnd();
        // The closing item stands for a 0.
        const auto v = item == kValueEnd ? std::optional<int32_t>(0) : wholeItem(item);
        if (!v) throw NotOfKind{"its spectrum value " + quotedExcerpt(item) + " is not a whole number"};
        if (first) take(*v);
        if (item != kValueEnd) take(*v);
    }
    if (values.empty()) throw NotOfKind{"its spectrum holds no values"};
    c.n = static_cast<int32_t>(values.size());
    // Rounding goes to the nearest side: 7 values give 3 (2.65), 6 give 2 (2.45).
    const auto side = static_cast<int32_t>(std::nearbyint(std::sqrt(static_cast<double>(c.n) + 0.01)));
    c.image = squareMap(values, side, false);
    return c;
}

int32_t FVreadGKSS(const std::string& path, int16_t jfich) {
    if (!slotInRange(jfich)) return 10;
    LineSource in;
    GkssContent c;
    try {
        if (!openFormatFile(in, path, kMaxListFileBytes)) return reportMissingFile("FVreadGKSS", path);
        c = decodeGkss(in);
    } catch (const NotOfKind& e) {
        clearSlotValues(jfich);
        return reportUnknownType("FVreadGKSS", path, e.why);
    }
    const int s = jfich;
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    // Exactly four characters are cut, whatever they are: "run12.dat" gives "run12", and a name
    // shorter than four gives an empty text.
    g.C_Cartit(s) = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    // A file without this element leaves the slot's earlier monitor in place here.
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
