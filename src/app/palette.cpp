/*
 * Turns a palette text into the colour table kept in g. Parsing goes from text to line to
 * component, and a refused component or line comes back as an empty optional that ends the reading
 * with the earlier lines kept. readPalette then copies those lines into g, counting entries from
 * 1, and lays the fixed entries over them only when all 256 were read.
 */
#include "app/palette.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "app/logs.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

constexpr int32_t kEntries = 256;

// A colour component: a whole number 0..256, 256 standing for 255.
std::optional<int16_t> component(std::string_view text) {
    const std::optional<double> v = strictNumber(text);
    if (!v) return std::nullopt;
    // Rounding comes before the range test: 256.4 passes as 256 and is stored as 255, while 256.6
    // becomes 257 and is refused.
    const double r = std::nearbyint(*v);
    // The negated form also refuses a NaN, for which both comparisons are false.
    if (!(r >= 0 && r <= 256)) return std::nullopt;
    return static_cast<int16_t>(r == 256 ? 255 : r);
}

std::optional<PaletteLine> lineOf(std::string_view text) {
    const std::vector<std::string> fields = textio::splitFields(text);
    if (fields.size() < 3) return std::nullopt;
    PaletteLine line{};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::optional<int16_t> c = component(fields[k]);
        if (!c) return std::nullopt;
        line[k] = *c;
    }
    return line;
}

// Entries the map drawing keeps for its frames, marks and backgrounds, whatever the file says.
struct FixedEntry {
    int32_t entry, color;
};
constexpr FixedEntry kFixed[] = {{1, 16777215},   {249, 255},   {250, 16777215}, {251, 255},
                                 {252, 16711680}, {253, 65280}, {254, 65535},    {255, 16777215}};

} // namespace

PaletteText parsePalette(textio::TextReader& in) {
    PaletteText text;
    std::string item;
    for (int k = 0; k < 3; ++k)
        if (!in.readItem(item)) return text;
    text.headerRead = true;
    text.lines.reserve(kEntries);
    std::string raw;
    while (static_cast<int32_t>(text.lines.size()) < kEntries && in.readLine(raw)) {
        const std::optional<PaletteLine> line = lineOf(raw);
        if (!line) break;
        text.lines.push_back(*line);
    }
    return text;
}

int32_t paletteColor(const PaletteLine& line) {
    return (int32_t{line[0]} * 256 + line[1]) * 256 + line[2];
}

std::string paletteFullName(const std::string& name) {
    return g.CurrentDir + "PALETTES/" + name;
}

int16_t readPalette() {
    if (g.imodel == 0) g.PalNameData = g.PalNameshort;
    g.ncol = kEntries;
    g.ncolmap = static_cast<float>(kEntries);
    g.colorTable.fill(1);

    textio::TextReader in;
    const PaletteText text = in.open(g.PalNamefull) ? parsePalette(in) : PaletteText{};
    int32_t i = 0;
    for (const PaletteLine& line : text.lines) {
        ++i;
        for (int k = 1; k <= 3; ++k) g.colorRGB(i, k) = line[k - 1];
        g.colorTable(i) = paletteColor(line);
    }
    if (!text.complete()) {
        // After 10 good lines this is entry 11; an incomplete text has at most 255 lines, so the
        // index never passes 256.
        if (text.headerRead) g.colorTable(i + 1) = 0; // the entry that could not be read
        g.istat = writeLog("readPalette: cannot read " + g.PalNamefull +
                           (text.headerRead ? " at colour line " + std::to_string(i + 1) : std::string()));
        return 1;
    }
    // Done after the copy, so these win over the file's colours; colorRGB keeps the file's
    // numbers.
    for (const FixedEntry& f : kFixed) g.colorTable(f.entry) = f.color;
    return 0;
}
