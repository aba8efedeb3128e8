/*
 * Reads square maps of numbers from text files into the shared buffer. The two decoders work on a
 * LineSource alone and throw NotOfKind with the reason when the content does not fit. The FVread
 * functions turn that exception into a reported return code and call takeSlot only after a
 * complete decode, so a refused file never reaches the buffer or the map size through it. The
 * layouts differ in order: decodeCaep stores values as they come, while decodeCaep64 takes a line
 * as a row and stores the map column by column.
 */
#include "formats/caep.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/logs.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int32_t kCaep64Side = 64;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters no CAEP file holds: letters, signs (its values have none), control characters and bytes
// outside ASCII.
bool foreignToCaep(char c) {
    // The cast keeps bytes above 0x7F from comparing as negative. Setting bit 0x20 folds upper
    // case onto lower case. Tab is the one control character let through, so a carriage return
    // left in a line would be refused.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u >= 0x7F || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '+' ||
           c == '-';
}

std::string lineNumber(size_t i) {
    return "line " + std::to_string(i);
}

// Takes over the array by move and sets the state common to both readers. isamp is the data file
// number: slot Nbc + 1 gives 1.
void takeSlot(int16_t jfich, int32_t side, int32_t count, Array1<float>&& values) {
    g.nx = g.ny = side;
    g.inxny = count;
    g.buffer = std::move(values);
    g.Ecell = 10.0f;
    g.isamp = static_cast<int16_t>(jfich - g.Nbc);
    markRawCounts();
    g.istat = writeLog("FVreadCAEP  jfich=" + plainText(jfich) + "  nx=" + plainText(g.nx));
    defaultSlotValues(jfich);
}

} // namespace

CaepContent decodeCaep(LineSource& in) {
    CaepContent c;
    std::vector<float>& values = c.values;
    // Starting values for the running range: Imin can end no higher than 1e9, Imax no lower than
    // 0.
    c.image.Imin = 1e9f;
    c.image.Imax = 0;
    std::string line;
    for (size_t l = 1; in.readLine(line); ++l) {
        size_t start = 0; // of the digits of the value under way
        auto endValue = [&](size_t end) {
            if (values.size() >= static_cast<size_t>(kMaxCaepValues))
                throw NotOfKind{"it holds more than " + std::to_string(kMaxCaepValues) + " values"};
            double v = 0;
            // An empty run of digits skips the conversion and counts as 0: "12,,7" gives 12, 0, 7.
            // The float limit is tested here because the cast below is undefined for a larger
            // double.
            const bool fits = end == start ||
                              (std::from_chars(line.data() + start, line.data() + end, v).ec == std::errc() &&
                               v <= std::numeric_limits<float>::max());
            if (!fits)
                throw NotOfKind{lineNumber(l) + " holds " +
                                excerpt(std::string_view(line).substr(start, end - start)) +
                                ", too large a value"};
            const float f = static_cast<float>(v);
            values.push_back(f);
            c.image.Imin = std::min(c.image.Imin, f);
            c.image.Imax = std::max(c.image.Imax, f);
        };
        for (size_t i = 0; i < line.size(); ++i) {
            if (isDigit(line[i])) continue;
            if (foreignToCaep(line[i]))
                throw NotOfKind{lineNumber(l) + " holds \"" + std::string(1, line[i]) +
                                "\", not a CAEP value"};
            // A single character ends a value, so "1.5" gives 1 and 5, and "3, 4" gives 3, 0, 4 as
            // the blank ends an empty value.
            endValue(i);
            start = i + 1;
        }
        // After a closing separator start equals the line size: "5,6," gives two values and an
        // empty line none.
        if (start < line.size()) endValue(line.size()); // digits at the line end
    }
    if (values.empty()) throw NotOfKind{"it holds no values"};
    const auto count = static_cast<long>(values.size());
    // Rounds to the nearest side: 8 values give 3 with one cell left zero; 10 also give 3, and the
    // tenth stays only in c.values.
    const auto side = static_cast<int32_t>(std::nearbyint(std::sqrt(static_cast<double>(count))));
    // File order is buffer order: value j at index j; a count short of the square leaves zeros.
    c.image.side = side;
    c.image.values.redim(1, static_cast<long>(side) * side, 0.0f);
    std::copy_n(values.begin(), std::min(count, c.image.values.size()), c.image.values.data());
    return c;
}

SquareImage decodeCaep64(LineSource& in) {
    SquareImage m;
    m.side = kCaep64Side;
    m.values.redim(1, kCaep64Side * kCaep64Side, 0.0f);
    std::string line;
    for (int r = 1; r <= kCaep64Side; ++r) {
        if (!in.readLine(line))
            throw NotOfKind{"it ends after " + std::to_string(r - 1) + " of its " +
                            std::to_string(kCaep64Side) + " lines"};
        // Words beyond the 64th are ignored; fewer refuse the file.
        const std::vector<std::string_view> w = blankSeparatedWords(line);
        if (w.size() < static_cast<size_t>(kCaep64Side))
            throw NotOfKind{lineNumber(static_cast<size_t>(r)) + " holds " + std::to_string(w.size()) +
                            " values, not " + std::to_string(kCaep64Side)};
        for (int c = 1; c <= kCaep64Side; ++c) {
            const std::string_view word = w[static_cast<size_t>(c - 1)];
            const auto v = singleOfText(word);
            if (!v)
                throw NotOfKind{lineNumber(static_cast<size_t>(r)) + " holds " + quotedExcerpt(word) +
                                ", not a number"};
            m.values((c - 1) * kCaep64Side + r) = *v;
        }
    }
    return m;
}

int32_t FVreadCAEP(const std::string& path, int16_t jfich) {
    if (!slotInRange(jfich)) return 10;
    LineSource in;
    CaepContent c;
    try {
        if (!openFormatFile(in, path, textFileLimit(kMaxCaepValues)))
            return reportMissingFile("FVreadCAEP", path);
        c = decodeCaep(in);
        // A map is whole: a count off the square (a file of decimals or of another kind, whose points and
        // signs end values) would leave cells empty or values outside the map.
        const auto count = static_cast<long>(c.values.size()), side = static_cast<long>(c.image.side);
        // Uses the full count of values, not the image size, which is square by construction: 10
        // values against 3 x 3 = 9 are refused.
        if (count != side * side)
            throw NotOfKind{
                "read as CAEP (whole numbers, each ended by any other character, \".\" included), "
                "its " +
                std::to_string(count) + " values do not fill a square map: " + std::to_string(side) + " x " +
                std::to_string(side) + " cells hold " + std::to_string(side * side)};
    } catch (const NotOfKind& e) {
        return reportUnknownType("FVreadCAEP", path, e.why);
    }
    g.Imin = c.image.Imin;
    g.Imax = c.image.Imax;
    // The count comes from c.values, which moving c.image.values leaves intact.
    takeSlot(jfich, c.image.side, static_cast<int32_t>(c.values.size()), std::move(c.image.values));
    return 1;
}

int32_t FVreadCAEP64(const std::string& path, int16_t jfich) {
    if (!slotInRange(jfich)) return 10;
    LineSource in;
    SquareImage m;
    try {
        // Only the first 64 lines are read: a longer file costs nothing more.
        if (!openFormatFile(in, path, UINT64_MAX)) return reportMissingFile("FVreadCAEP64", path);
        m = decodeCaep64(in);
    } catch (const NotOfKind& e) {
        return reportUnknownType("FVreadCAEP64", path, e.why);
    }
    // The range is not taken from the data.
    g.Imin = 1e9f;
    g.Imax = 0;
    takeSlot(jfich, m.side, m.side * m.side, std::move(m.values));
    return 1;
}
