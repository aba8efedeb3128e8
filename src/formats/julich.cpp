#include "formats/julich.h"

#include <algorithm>
#include <cmath>

#include "app/logs.h"
#include "formats/single_values.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

constexpr size_t kValuesPerLine = 8;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string lineNumber(size_t l) {
    return "line " + std::to_string(l);
}

// Where the first number of a line starts: a digit, or a sign or point right before one.
size_t firstNumber(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (isDigit(line[i])) return i;
        const std::string_view rest = line.substr(i);
        if ((rest[0] == '-' || rest[0] == '+') && rest.size() > 1 &&
            (isDigit(rest[1]) || (rest[1] == '.' && rest.size() > 2 && isDigit(rest[2]))))
            return i;
        if (rest[0] == '.' && rest.size() > 1 && isDigit(rest[1])) return i;
    }
    return line.size();
}

// The monitor or the counting time, the file's `kind` of value: one outside what it can mean refuses the
// file; a 0 becomes 1.
float headerNumber(const std::string& word, size_t l, const std::string& what, ContextValue kind) {
    const auto v = strictSingleNumber(word);
    const std::string gives = lineNumber(l) + " gives the " + what + " " + quotedExcerpt(word);
    if (!v) throw NotOfKind{gives + ", not a number"};
    if (const auto outside = fileValueRefusal(kind, *v)) throw NotOfKind{gives + ": " + *outside};
    return static_cast<float>(*v);
}

} // namespace

JulichContent decodeJulich(LineSource& in) {
    JulichContent c;
    size_t fieldLine = 0, monitorLine = 0, realLine = 0; // line numbers from 1; 0 for none yet
    std::string line;
    // The header pass runs over the whole file: the monitor and the counting time may follow the data.
    while (in.readLine(line)) {
        const size_t l = in.lineNumber();
        if (line.empty()) continue;
        const std::vector<std::string> w = textio::splitFields(line);
        auto word = [&w](size_t k) { return k < w.size() ? w[k] : std::string(); };
        if (word(3) == "(Data_Field") {
            fieldLine = l;
            const auto n = strictNumber(word(5));
            if (!n || *n < 1 || *n > kMaxJulichValues || *n != std::floor(*n))
                throw NotOfKind{lineNumber(l) + " gives a data field of " + quotedExcerpt(word(5)) +
                                " values"};
            c.n = static_cast<int32_t>(*n);
        }
        if (word(3) == "Monitor_3") monitorLine = l;
        if (monitorLine > 0 && l == monitorLine + 1 && l > 1 && !word(3).empty())
            c.monitor = headerNumber(word(3), l, "monitor", ContextValue::Monitor);
        if (word(1) == "Real") realLine = l;
        if (realLine > 0 && l == realLine + 1 && l > 1 && !word(0).empty())
            c.countTime = headerNumber(word(0), l, "counting time", ContextValue::CountTime);
    }
    if (fieldLine == 0) throw NotOfKind{"it has no (Data_Field line"};
    const int32_t side = exactSide(c.n);
    if (side == 0)
        throw NotOfKind{"its data field of " + std::to_string(c.n) + " values is not a square map"};

    // The data start two lines below the data field's line.
    in.rewind();
    while (in.lineNumber() < fieldLine + 1 && in.readLine(line)) {
    }
    std::vector<float> values;
    values.reserve(static_cast<size_t>(c.n));
    const auto n = static_cast<size_t>(c.n);
    bool first = true;
    while (values.size() < n && in.readLine(line)) {
        const size_t l = in.lineNumber();
        std::string_view rest = line;
        if (first) rest.remove_prefix(firstNumber(rest));
        const std::vector<std::string_view> w = blankSeparatedWords(rest);
        if (w.empty()) continue;
        first = false;
        const size_t wanted = std::min(kValuesPerLine, n - values.size());
        if (w.size() != wanted)
            throw NotOfKind{lineNumber(l) + " holds " + std::to_string(w.size()) + " values, not " +
                            std::to_string(wanted)};
        for (std::string_view word : w) {
            const auto v = singleOfText(word);
            if (!v) throw NotOfKind{lineNumber(l) + " holds " + quotedExcerpt(word) + ", not a number"};
            values.push_back(*v);
        }
    }
    if (values.size() < n)
        throw NotOfKind{"it ends after " + std::to_string(values.size()) + " of its " + std::to_string(n) +
                        " values"};
    c.image = squareMap(values, side, false);
    c.image.Imin = std::min(1e9f, c.image.Imin);
    c.image.Imax = std::max(-1e9f, c.image.Imax);
    return c;
}

int32_t FVreadJulich(const std::string& path, int16_t jfich) {
    if (!slotInRange(jfich)) return 10;
    LineSource in;
    JulichContent c;
    try {
        if (!openFormatFile(in, path, textFileLimit(kMaxJulichValues)))
            return reportMissingFile("FVreadJulich", path);
        c = decodeJulich(in);
    } catch (const NotOfKind& e) {
        return reportUnknownType("FVreadJulich", path, e.why);
    }
    const int s = jfich;
    g.Ecell = 5.0f;
    g.isamp = static_cast<int16_t>(jfich - g.Nbc);
    g.Monit(s) = c.monitor.value_or(0.0f);
    if (c.countTime) {
        g.countTime(s) = *c.countTime;
        g.C_Cartit(7 * 25 + s) = plainText(*c.countTime);
    }
    // The defaults the other readers give (a monitor, time or transmission of 0 is 1, an empty text its
    // value's), and the monitor's text that of the file's monitor: the boxes show what OK takes, where they
    // showed an empty transmission beside the value 1, or the monitor text of the file read before.
    defaultSlotValues(jfich);
    g.C_Monit(s) = plainText(g.Monit(s));
    g.nx = g.ny = c.image.side;
    g.inxny = c.n;
    g.buffer = std::move(c.image.values);
    g.Imin = c.image.Imin;
    g.Imax = c.image.Imax;
    markRawCounts();
    g.istat = writeLog("In FVreadJulich  nx=" + plainText(g.nx) + " monitor=" + plainText(g.Monit(s)));
    return 0;
}
