#include "formats/instrument_defaults.h"

#include <string>
#include <vector>

#include "app/context_files.h"
#include "app/logs.h"
#include "app/value_ranges.h"
#include "platform/numtext.h"
#include "platform/text_io.h"

namespace {

// The file holds one short line; anything much larger is not this file.
constexpr std::size_t kMaxBytes = 64 * 1024;

// The field as a value of its kind; nothing, with the fault set, for one that is no number or outside what
// the value can mean (a negative radius, a cell size of 0).
std::optional<float> field(const std::string& text, ContextValue kind, std::string& fault) {
    if (text.empty()) return std::nullopt;
    const CheckedValue v = contextItem(kind, text);
    if (!v.value && fault.empty())
        fault = "its " + std::string(contextValueName(kind)).substr(4) + " " + quotedExcerpt(text) + " " +
                v.refusal;
    return v.value;
}

} // namespace

InstrumentDefaults parseInstrumentDefaults(std::string_view line) {
    const std::vector<std::string> fields = contextLineItems(line);
    InstrumentDefaults d;
    d.radBC = field(fields[0], ContextValue::Radius, d.fault);
    if (fields.size() > 1) d.cellSize = field(fields[1], ContextValue::CellSize, d.fault);
    return d;
}

InstrumentDefaults readInstrumentDefaults(const std::string& path) {
    InstrumentDefaults d;
    if (!textio::isOrdinaryFile(path)) {
        writeLog(path + " cannot be read: no instrument defaults");
        return d;
    }
    textio::TextReader in;
    std::string line;
    if (in.open(path, kMaxBytes)) {
        in.readLine(line);
        d = parseInstrumentDefaults(line);
    } else {
        d.fault = "it is larger than " + std::to_string(kMaxBytes) + " bytes or cannot be read";
    }
    if (!d.fault.empty()) writeLog(path + ": " + d.fault);
    return d;
}

float defaultBeamCatcherRadius(int32_t nx) {
    return static_cast<float>(static_cast<double>(nx) * 9 / 128);
}
