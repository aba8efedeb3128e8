#include "formats/instrument_defaults.h"

#include <vector>

#include "app/logs.h"
#include "platform/numtext.h"
#include "platform/text_io.h"

namespace {

// The file holds one short line; anything much larger is not this file.
constexpr std::size_t kMaxBytes = 64 * 1024;

std::optional<float> field(const std::string& text, const char* what, std::string& fault) {
    if (text.empty()) return std::nullopt;
    std::optional<float> v = singleOfText(text);
    if (!v && fault.empty())
        fault = "its " + std::string(what) + " " + quotedExcerpt(text) + " is not a number";
    return v;
}

} // namespace

InstrumentDefaults parseInstrumentDefaults(std::string_view line) {
    const std::vector<std::string> fields = textio::splitFields(line.substr(0, line.find(',')));
    InstrumentDefaults d;
    if (fields.size() < 2) {
        if (!line.empty()) d.fault = "its line " + quotedExcerpt(line) + " does not hold two values";
        return d;
    }
    d.radBC = field(fields[0], "beam-catcher radius", d.fault);
    d.cellSize = field(fields[1], "cell size", d.fault);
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
