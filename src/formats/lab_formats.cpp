/*
 * Helpers between a format's decoder and the shared state. Parsing and map building work on their
 * arguments alone and signal a bad file by an empty result, a 0 or NotOfKind; the reporting and
 * slot functions write to g or show a message box. A slot number has to pass the range check
 * before it indexes the slot arrays.
 */
#include "formats/lab_formats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/logs.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

bool nextListItem(LineSource& in, std::string& item) {
    while (in.readItem(item))
        if (!item.empty()) return true;
    return false;
}

// The views point into the caller's line, which must stay unchanged while they are used.
std::vector<std::string_view> blankSeparatedWords(std::string_view line) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        // Blanks at the line end leave start at the end of the line, which is no word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

int32_t squareListSide(size_t n) {
    const int32_t side = exactSide(static_cast<int64_t>(n));
    if (side == 0) throw NotOfKind{"its " + std::to_string(n) + " values do not make a square map"};
    return side;
}

std::optional<int32_t> wholeItem(std::string_view item) {
    const auto v = strictNumber(item);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    const double r = std::nearbyint(*v);
    // The range is tested after rounding: 2147483647.4 is accepted, 2147483647.5 rounds up to
    // 2147483648 and is refused.
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

int32_t exactSide(int64_t n) {
    if (n <= 0) return 0;
    const auto s = static_cast<int64_t>(std::nearbyint(std::sqrt(static_cast<double>(n))));
    // The root is only a candidate, and the integer product decides: 1000 gives 32, but 32 * 32 is
    // 1024, so the result is 0.
    return s * s == n && s <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(s) : 0;
}

SquareImage squareMap(const std::vector<float>& list, int32_t side, bool bottomUp) {
    SquareImage m;
    m.side = side;
    m.values.redim(1, static_cast<long>(side) * side, 0.0f);
    const int64_t cells = std::min<int64_t>(static_cast<int64_t>(list.size()), int64_t{side} * side);
    for (int64_t k = 0; k < cells; ++k) {
        const long r = static_cast<long>(k / side) + 1, c = static_cast<long>(k % side) + 1;
        const long row = bottomUp ? side + 1 - r : r;
        // Converts row-by-row input to 1-based column order. With side 3, k = 1 is row 1, column 2
        // and goes to cell 4, or with bottomUp to row 3, cell 6.
        m.values((c - 1) * side + row) = list[static_cast<size_t>(k)];
    }
    // A side of 0 gives no cells, and then there is no smallest or largest element to dereference.
    // Cells left at 0 by a short list count in both limits.
    if (m.values.size() > 0) {
        const auto [lo, hi] = std::minmax_element(m.values.data(), m.values.data() + m.values.size());
        m.Imin = *lo;
        m.Imax = *hi;
    }
    return m;
}

int32_t reportMissingFile(const std::string& reader, const std::string& path) {
    g.istat = writeLog("In " + reader + "  file not found: " + path);
    forms::MsgBox("the following file was not found:\n\r" + path);
    return 11;
}

int32_t reportUnknownType(const std::string& reader, const std::string& path, const std::string& why) {
    g.istat = writeLog("In " + reader + "  refused " + path + ": " + why);
    forms::MsgBox("Type of file : " + path + " is unknown\n\r" + why);
    return 10;
}

bool slotInRange(int16_t s) {
    if (s >= 1 && s <= 20) return true;
    forms::MsgBox("Error in the data file numbering");
    return false;
}

void markRawCounts() {
    g.calibrdat = "R";
    g.calibrmark = "RRRRRRRRRR";
}

void defaultSlotValues(int16_t s) {
    auto isZeroText = [](const std::string& t) { return t.empty() || t == "0" || t == "0."; };
    if (g.Monit(s) == 0) g.Monit(s) = 1.0f;
    if (g.countTime(s) == 0) g.countTime(s) = 1.0f;
    if (g.Trans(s) == 0) g.Trans(s) = 1.0f;
    // The texts come after the numbers so that they show the replaced value. They are tested on
    // their own: a monitor of 500 with the text "0" gets the text of 500.
    if (isZeroText(g.C_Monit(s))) g.C_Monit(s) = plainText(g.Monit(s));
    if (isZeroText(g.C_Trans(s))) g.C_Trans(s) = plainText(g.Trans(s));
}

void clearSlotValues(int16_t s) {
    for (Array1<float>* v : {&g.Monit, &g.Trans, &g.Wav, &g.Dist, &g.Thick}) (*v)(s) = 0;
    for (Array1<std::string>* t : {&g.C_Monit, &g.C_Trans, &g.C_Wav, &g.C_Dist, &g.C_Thick}) (*t)(s) = "0";
    // Centre holds three values per slot, 20 apart: slot 3 clears elements 3, 23 and 43.
    for (int k : {0, 20, 40}) {
        g.Centre(s + k) = 0;
        g.C_Centre(s + k) = "0";
    }
}
