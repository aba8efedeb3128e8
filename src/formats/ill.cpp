#include "formats/ill.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/utilities.h"
#include "formats/line_source.h"
#include "formats/single_values.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

constexpr int64_t kMaxCells = 1600000; // what the sample stack holds
constexpr size_t kHeaderLines = 201;   // the header markers are looked for in lines 0 to 200
// The header values lie at most 38 lines below the last marker.
constexpr size_t kLinesUsed = kHeaderLines + 39;
// The largest ILL run: the counts and the errors of a map of kMaxCells cells beside its header.
constexpr std::uint64_t kMaxIllBytes = textFileLimit(2 * kMaxCells);
// A line of values as the instruments write it: five fields of 16 characters.
constexpr size_t kLineChars = 80;
const std::string kMarkerA(80, 'A');
const std::string kMarkerF(80, 'F');

void log(const std::string& text) {
    g.istat = writeLog(text);
}

bool isSeparator(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

std::string_view trimmedRight(std::string_view s) {
    while (!s.empty() && isSeparator(s.back())) s.remove_suffix(1);
    return s;
}

// The first `most` lines of a text.
std::vector<std::string_view> linesOf(std::string_view text, size_t most) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t lf; lines.size() + 1 < most && (lf = text.find('\n', start)) != std::string_view::npos;
         start = lf + 1)
        lines.push_back(text.substr(start, lf - start));
    lines.push_back(text.substr(start, text.find('\n', start) - start));
    return lines;
}

// The numbers of a floating-point line: item k is the k-th of them.
std::vector<std::string_view> itemsOf(std::string_view line) {
    std::vector<std::string_view> items;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isSeparator(line[i])) ++i;
        if (i > start) items.push_back(line.substr(start, i - start));
    }
    return items;
}

std::optional<double> numberOf(std::string_view text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return v;
    return strictNumber(text); // "+5" and the other forms from_chars does not take
}

// What a file gives, decoded before anything is stored.
struct IllRun {
    std::string calibrdat, calibrmark;
    std::string experiment, sample, date, time, distanceLine, cellItem;
    size_t sampleLineLength = 0;
    // Counting time in seconds, monitor in thousands, distance in mm, wavelength in Å, cell in mm.
    float countTime = 0, monitor = 0, distance = 0, wavelength = 0, cell = 0;
    int32_t side = 0;
    Array1<float> values, errors;
    float Imin = 0, Imax = 0;
    std::string header;
};

// The last text-block and floating-point-block marker lines among lines 0 to 200. Throws NotOfKind when
// either is missing.
std::pair<std::optional<size_t>, std::optional<size_t>>
headerMarkers(const std::vector<std::string_view>& lines) {
    std::optional<size_t> a, f;
    for (size_t i = 0; i < std::min(lines.size(), kHeaderLines); ++i) {
        const std::string_view line = trimmedRight(lines[i]);
        if (line == kMarkerA) a = i;
        if (line == kMarkerF) f = i;
    }
    if (!a) throw NotOfKind{"its first 201 lines hold no text block (a line of 80 \"A\")"};
    if (!f) throw NotOfKind{"its first 201 lines hold no floating-point block (a line of 80 \"F\")"};
    return {a, f};
}

// Value k of floating-point line `index`, times `times` and divided by `over`: the file's `kind` of value,
// refused outside what it can mean (a 0 too with `zeroRefused`).
float floatItem(const std::vector<std::string_view>& lines, size_t index, size_t k, size_t f,
                ContextValue kind, double times, double over = 1, bool zeroRefused = false) {
    const std::string where = "line " + std::to_string(index - f) + " of its floating-point block";
    if (index >= lines.size()) throw NotOfKind{"it ends before " + where};
    const auto items = itemsOf(lines[index]);
    if (items.size() < k) throw NotOfKind{where + " holds no value " + std::to_string(k)};
    const auto v = numberOf(items[k - 1]);
    const auto scaled = v ? singleOf(*v * times / over) : std::nullopt;
    const std::string holds =
        where + " holds " + quotedExcerpt(items[k - 1]) + " as its value " + std::to_string(k);
    if (!scaled) throw NotOfKind{holds};
    if (const auto outside = fileValueRefusal(kind, *v * times / over, zeroRefused))
        throw NotOfKind{holds + ": " + *outside};
    return *scaled;
}

// File order (row by row, x fastest) into buffer order (column by column).
Array1<float> toBufferOrder(const std::vector<float>& file, int32_t side, long size) {
    Array1<float> out(1, size);
    const size_t n = static_cast<size_t>(side) * static_cast<size_t>(side);
    for (size_t k = 0; k < n; ++k) {
        const long x = static_cast<long>(k % static_cast<size_t>(side)) + 1;
        const long y = static_cast<long>(k / static_cast<size_t>(side)) + 1;
        out((x - 1) * side + y) = file[k];
    }
    return out;
}

// `calibrdat` and `calibrmark`: the marks of the file read before; `ndlu` data files are loaded.
IllRun decodeIll(const std::string& text, const std::string& calibrdat, const std::string& calibrmark,
                 int32_t ndlu) {
    IllRun run;
    // Line 1 says raw or corrected; any other first line keeps the marks of the file before.
    const std::string_view kind = std::string_view(text).substr(0, 5);
    run.calibrdat = kind == "RRRRR" ? "R" : kind == "CCCCC" ? "C" : calibrdat;
    run.calibrmark = kind == "RRRRR" ? "RRRRRRRRRR" : kind == "CCCCC" ? "CCCCCCCCCC" : calibrmark;
    const bool corrected = run.calibrdat == "C";

    const std::vector<std::string_view> lines = linesOf(text, kLinesUsed);
    const auto [a, f] = headerMarkers(lines);
    if (*a + 3 >= lines.size()) throw NotOfKind{"it ends within its text block"};

    const std::string_view titleLine = trimmedRight(lines[*a + 2]);
    run.experiment = titleLine.size() > 10 ? std::string(titleLine.substr(10, 15)) : std::string();
    run.sample = std::string(titleLine.substr(titleLine.size() - std::min<size_t>(titleLine.size(), 20)));
    run.sampleLineLength = titleLine.size();
    const std::vector<std::string> dateTime = textio::splitFields(trimmedRight(lines[*a + 3]));
    run.date = dateTime.size() > 0 ? dateTime[0] : std::string();
    run.time = dateTime.size() > 1 ? dateTime[1] : std::string();

    // Counting time in tenths of a second and monitor; their places differ in corrected files. Each
    // value is kept in the unit the program stores it in, where a single float must hold it.
    // A monitor or counting time of 0 becomes 1, a distance or wavelength of 0 is completed by the read
    // entry; nothing replaces a cell size of 0.
    run.countTime = floatItem(lines, *f + 28, corrected ? 3 : 4, *f, ContextValue::CountTime, 1, 10);
    run.monitor = floatItem(lines, *f + 28, corrected ? 5 : 6, *f, ContextValue::Monitor, 1, 1000);
    run.distance = floatItem(lines, *f + 33, 1, *f, ContextValue::Distance, 1000);
    run.distanceLine = std::string(trimmedRight(lines[*f + 33]));
    run.wavelength = floatItem(lines, *f + 38, 3, *f, ContextValue::Wavelength, 1);
    run.cell = floatItem(lines, *f + 38, 5, *f, ContextValue::CellSize, 1, 1, true);
    run.cellItem = std::string(itemsOf(lines[*f + 38])[4]);

    // The count block: N, then N values, after the first run of "I" that follows the "S" block.
    const size_t sBlock = text.find("SSSS");
    if (sBlock == std::string::npos) throw NotOfKind{"it has no \"S\" block before its counts"};
    const size_t iBlock = text.find("IIII", sBlock);
    if (iBlock == std::string::npos) throw NotOfKind{"it has no integer block (a line of \"I\")"};
    size_t p = text.find_first_not_of('I', iBlock);
    p = p == std::string::npos ? p : text.find_first_not_of(" \n", p);
    if (p == std::string::npos) throw NotOfKind{"its integer block is empty"};
    const size_t nEnd = std::min(text.find_first_of(" \n", p), text.size());
    const std::string nText = text.substr(p, nEnd - p);
    const auto n = numberOf(nText);
    if (!n || *n != std::floor(*n) || *n < 1 || *n > static_cast<double>(kMaxCells))
        throw NotOfKind{"its integer block gives " + quotedExcerpt(nText) + " as its number of values"};
    const int64_t count = static_cast<int64_t>(*n);
    run.side = static_cast<int32_t>(std::sqrt(static_cast<double>(count) + 0.1));
    if (static_cast<int64_t>(run.side) * run.side != count)
        throw NotOfKind{"its " + excerpt(nText) + " values do not make a square map"};

    std::vector<float> file;
    std::string why;
    const size_t valuesEnd = illValues(text, nEnd, count, file, why);
    if (valuesEnd == std::string::npos) throw NotOfKind{"its integer block " + why};
    run.Imax = -1e9f;
    run.Imin = 1e9f;
    for (float v : file) {
        run.Imax = std::max(run.Imax, v);
        run.Imin = std::min(run.Imin, v);
    }
    run.values = toBufferOrder(file, run.side, static_cast<long>(count));

    if (corrected) {
        // The error block: its marker, one line skipped, then the N uncertainties in map order. Room
        // is kept for the errors of every data file loaded.
        const size_t eBlock = text.find("EEEE", valuesEnd);
        if (eBlock == std::string::npos) throw NotOfKind{"it has no error block (a line of \"E\")"};
        size_t e = text.find('\n', eBlock);
        e = e == std::string::npos ? e : text.find('\n', e + 1);
        if (e == std::string::npos) throw NotOfKind{"its error block is empty"};
        if (illValues(text, e + 1, count, file, why) == std::string::npos)
            throw NotOfKind{"its error block " + why};
        const long room = static_cast<long>(count) * std::clamp<long>(ndlu, 1, 16);
        run.errors = toBufferOrder(file, run.side, room);
    } else {
        run.errors.redim(1, static_cast<long>(count));
    }
    run.header = text.substr(0, text.rfind("IIII") + 1);
    return run;
}

void setCartit(int16_t s, int k, const std::string& text) {
    g.C_Cartit((k - 1) * 25 + s) = text;
}

} // namespace

std::string illText(LineSource& in) {
    std::string text, item;
    text.reserve(static_cast<size_t>(in.size())); // never longer than the file

    if (in.readItem(item)) text = item.substr(0, 5);
    for (size_t lines = 1; in.readItem(item); ++lines) {
        // A file whose header shows no blocks is refused before the rest of it is read.
        if (lines == kHeaderLines) headerMarkers(linesOf(text, kHeaderLines));
        text += '\n';
        text += item;
    }
    return text;
}

size_t illValues(std::string_view text, size_t pos, int64_t count, std::vector<float>& out,
                 std::string& why) {
    out.clear();
    out.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
    const size_t end = text.size();
    for (int64_t k = 0; k < count; ++k) {
        while (pos < end && isSeparator(text[pos])) ++pos;
        if (pos >= end) {
            why = "holds " + std::to_string(k) + " values for " + std::to_string(count);
            return std::string_view::npos;
        }
        size_t stop = pos;
        while (stop < end && !isSeparator(text[stop])) ++stop;
        const size_t e = text.substr(pos, stop - pos).find('E');
        if (e != std::string_view::npos) stop = std::min(stop, pos + e + 4);
        const std::string_view value = text.substr(pos, stop - pos);
        const auto v = numberOf(value);
        if (!v || !singleOf(*v)) {
            why = "holds " + quotedExcerpt(value) + " as its value " + std::to_string(k + 1);
            return std::string_view::npos;
        }
        out.push_back(static_cast<float>(*v));
        pos = stop;
    }
    return pos;
}

int32_t FVreadILL(const std::string& path, int16_t s) {
    log("In FVreadILL  filename=" + path);
    // A name ending in "." is the name without it, as the file system of the instruments' PCs has it.
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    std::string file = path;
    if (!name.empty() && name.back() == '.') {
        name.pop_back();
        if (!fileExists(file)) file.pop_back();
    }
    checkNumText(name, 10);
    if (g.badChar != "0") {
        forms::MsgBox("Are you sure this is a file with ILL format ?\n\rPlease check the data format box "
                      "(top left)");
        return 10;
    }
    if (s < 1 || s > 20) {
        forms::MsgBox("Error in the data file numbering");
        return 10;
    }

    IllRun run;
    try {
        LineSource in;
        if (!openFormatFile(in, file, kMaxIllBytes)) {
            forms::MsgBox("the following file was not found:\n\r" + path);
            return 11;
        }
        run = decodeIll(illText(in), g.calibrdat, g.calibrmark, g.ndlu);
    } catch (const NotOfKind& r) {
        log("In FVreadILL  refused " + path + ": " + r.why);
        forms::MsgBox("The file " + path + " is not a complete ILL file:\n\r" + r.why);
        return 10;
    }

    // The file is whole: it replaces the shared buffer and the slot's values.
    textio::TextWriter header;
    if (header.openOutput(g.dirNameFull + "ILLheader.txt")) {
        header.printLine(run.header);
        header.close();
    }
    g.calibrdat = run.calibrdat;
    g.calibrmark = run.calibrmark;
    setCartit(s, 1, name);
    setCartit(s, 2, run.experiment);
    setCartit(s, 3, run.sample);
    setCartit(s, 5, run.date);
    setCartit(s, 6, run.time);
    log("ILL  C_Cartit(jfich, 1)=" + name);
    log("ILL  experiment=" + run.experiment);
    log("ILL  sample=" + run.sample + " lencar=" + plainText(run.sampleLineLength));
    log("ILL  date=" + excerpt(run.date) + "  time=" + excerpt(run.time));

    g.countTime(s) = run.countTime;
    setCartit(s, 8, plainText(g.countTime(s)));
    const float monitor = run.monitor;
    setCartit(s, 9, plainText(monitor));
    log("ILL  C_Cartit(jfich, 8)=" + g.C_Cartit(7 * 25 + s));
    log("ILL  C_Cartit(jfich, 9)=" + g.C_Cartit(8 * 25 + s));
    log(excerpt(run.distanceLine, kLineChars));
    g.Dist(s) = run.distance;
    g.Wav(s) = run.wavelength;
    g.Ecell = run.cell;
    log("ILL  Ecell=" + plainText(g.Ecell) + "  tmp(5)=" + excerpt(run.cellItem));

    g.nx = g.ny = run.side;
    g.inxny = run.side * run.side;
    g.buffer = std::move(run.values);
    g.bufferu2 = std::move(run.errors);
    g.Imax = run.Imax;
    g.Imin = run.Imin;

    // Defaults: nothing the corrections divide by stays 0; each text follows its value.
    g.Monit(s) = monitor == 0 ? 1.0f : monitor;
    if (g.countTime(s) == 0) g.countTime(s) = 1.0f;
    if (g.Trans(s) == 0) g.Trans(s) = 1.0f;
    g.C_Monit(s) = plainText(g.Monit(s));
    if (g.C_Trans(s).empty()) g.C_Trans(s) = plainText(g.Trans(s));
    g.C_Dist(s) = plainText(g.Dist(s));
    g.C_Wav(s) = plainText(g.Wav(s));
    g.C_Centre(s) = plainText(g.Centre(s));
    log("In FVreadILL  end  nx=" + plainText(g.nx));
    return 1;
}
