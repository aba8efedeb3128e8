#include "formats/orn.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <tuple>

#include "app/history.h"
#include "app/logs.h"
#include "app/utilities.h"
#include "formats/line_source.h"
#include "formats/map_storage.h"
#include "formats/single_values.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

constexpr size_t kHeaderLength = 127;
constexpr size_t kCountsStart = 256; // two records of 127 and 128 characters and one byte
// The largest ORN file: a corrected text of 128 x 128 values and as many errors beside its records and
// trailer (a raw file of 4-byte counts is far smaller).
constexpr std::uint64_t kMaxOrnBytes = textFileLimit(2 * 128 * 128);
const std::string kLinesOfC(44, 'C');
const std::string kLinesOfE(44, 'E');

void log(const std::string& text) {
    g.istat = writeLog(text);
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string field(std::string_view record, size_t from, size_t width) {
    return from - 1 < record.size() ? std::string(record.substr(from - 1, width)) : std::string();
}

// The counting time or monitor field as a whole number, when it is one.
std::optional<long long> wholeNumber(const std::string& text) {
    auto v = strictNumber(text);
    if (!v || *v != std::floor(*v) || std::abs(*v) > 2147483647.0) return std::nullopt;
    return static_cast<long long>(*v);
}

// The first n numbers of a line of numbers separated by single blanks; empty pieces stay 0, pieces
// beyond n are not read. False, with `why` set, when a piece is not a number a single float holds.
bool readValues(std::string_view line, int32_t n, Array1<float>& out, const std::string& what,
                std::string& why) {
    out.redim(1, n, 0.0f);
    const std::vector<std::string> pieces = textio::splitFields(line);
    for (int32_t i = 1; i <= n && i <= static_cast<int32_t>(pieces.size()); ++i) {
        const std::string& p = pieces[static_cast<size_t>(i - 1)];
        if (p.empty()) continue;
        const std::optional<float> v = singleOfText(p);
        if (!v) {
            why = "its " + what + " " + plainText(i) + " " + quotedExcerpt(p) +
                  " is not a single-precision number";
            return false;
        }
        out(i) = static_cast<float>(*v);
    }
    return true;
}

void setCartit(int16_t s, int k, const std::string& text) {
    g.C_Cartit((k - 1) * 25 + s) = text;
}

void refreshText(Array1<std::string>& twin, const Array1<float>& values, int16_t s) {
    twin(s) = plainText(values(s));
}

void refreshCentreTexts(int16_t s) {
    for (int k : {0, 20, 40}) g.C_Centre(s + k) = plainText(g.Centre(s + k));
}

// What a file of either kind gives, before anything is stored.
struct OrnContent {
    std::string header;
    FormatsState::OrnHeaderFields fields;
    long long countTime = 0, monitor = 0;
    std::string trailer;
    Array1<float> values, errors;
    float sumCounts = 0;
};

bool readRaw(const std::string& bytes, const OrnFileKind& kind, OrnContent& c, bool trace = true) {
    const int32_t n = kind.nx * kind.ny;
    const size_t countBytes = static_cast<size_t>(n) * static_cast<size_t>(kind.countWidth);
    if (bytes.size() < kCountsStart + countBytes) return false;
    c.header = bytes.substr(0, kHeaderLength);
    c.fields = parseOrnHeader(c.header);
    if (trace) log("In FVreadORN   point A");
    const std::string_view counts(bytes.data() + kCountsStart, countBytes);
    const ByteOrder order =
        kind.countWidth == 2 ? ByteOrder::Big : ornByteOrder(counts, n, kind.prefix, c.fields.totalSum);
    const std::vector<uint32_t> decoded = decodeOrnCounts(counts, kind.nx, kind.ny, kind.countWidth, order);
    if (trace) log("In FVreadORN   point B");
    c.values = mapStorage(n); // every value is written below
    float* values = c.values.data();
    uint64_t total = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        values[i] = static_cast<float>(decoded[i]);
        total += decoded[i];
    }
    // The single-precision sum from the first count on. Whole counts whose total is at most 2^24 keep
    // every partial sum a whole number a float holds: the total is then that sum.
    if (total <= (uint64_t(1) << 24)) {
        c.sumCounts = static_cast<float>(total);
    } else {
        float sum = 0;
        for (size_t i = 0; i < decoded.size(); ++i) sum += values[i];
        c.sumCounts = sum;
    }
    if (trace) log("In FVreadORN   point C");
    c.trailer = bytes.substr(kCountsStart + countBytes);
    return true;
}

// The corrected text layout: header record, second record, values, one line, trailer lines up to an
// empty line or the line of 44 "E", then the uncertainties after the line "Uncertainty table".
bool readCorrected(const std::string& text, const OrnFileKind& kind, OrnContent& c, std::string& why) {
    const int32_t n = kind.nx * kind.ny;
    textio::TextReader in(text);
    std::string record2, values, unused, line;
    why = "it is too short";
    // Whole lines: a header record may hold commas.
    if (!in.readLine(c.header) || !in.readLine(record2) || !in.readLine(values) || !in.readLine(unused))
        return false;
    c.fields = parseOrnHeader(c.header);
    if (!readValues(values, n, c.values, "value", why)) return false;
    for (int k = 0; k < 50 && in.readLine(line) && !line.empty() && line != kLinesOfE; ++k)
        c.trailer += line + " \n";
    bool table = line == "Uncertainty table";
    for (int k = 0; k < 200 && !table && in.readLine(line); ++k) table = line == "Uncertainty table";
    return table && in.readLine(line) && readValues(line, n, c.errors, "uncertainty", why);
}

// Why the header's counting time and monitor or the trailer's values cannot be taken; "" when they can. A
// monitor of 0 stands as the header gives it; a negative one, or a negative counting time, means nothing
// the corrections can take.
std::string valuesFault(const FormatsState::OrnHeaderFields& f, std::optional<long long> countTime,
                        std::optional<long long> monitor, const OrnTrailerValues& t) {
    if (!countTime || !monitor) return "its counting time or monitor is not a whole number";
    for (const auto& [name, text, value, kind] :
         {std::tuple{"counting time", &f.countText, *countTime, ContextValue::CountTime},
          {"monitor", &f.monitorText, *monitor, ContextValue::Monitor}})
        if (const auto outside = fileValueRefusal(kind, static_cast<double>(value)))
            return "its header's " + std::string(name) + " field " + quotedExcerpt(history::trimmed(*text)) +
                   ": " + *outside;
    return t.fault;
}

void wrongKind() {
    if (g.FormatMsgShown != 1) {
        forms::MsgBox(
            "Are you sure this is a file with ORN format ?\n\rPlease check the data format box (top left)");
        g.FormatMsgShown = 1;
    }
}

} // namespace

OrnFileKind ornFileKind(std::string_view fileName) {
    OrnFileKind k;
    const size_t dot = fileName.rfind('.');
    k.extension = dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot + 1));
    k.prefix = std::string(fileName.substr(0, 2));
    k.corrected = k.extension.size() == 3 && k.extension[0] == '0' &&
                  std::isdigit((unsigned char)k.extension[1]) && std::isdigit((unsigned char)k.extension[2]);
    if (k.extension == "32") k.countWidth = 4;
    if (k.extension == "dat" || k.extension == "DAT" || k.extension == "Dat" || k.extension == "dAT")
        k.countWidth = 2;
    const std::string p = upper(k.prefix);
    if (p == "KQ" || k.prefix == "MO") {
        k.ornPrefix = true;
        k.nx = k.ny = 128;
        k.cellSize = 5.0f;
    } else if (p == "KE") {
        k.ornPrefix = true;
        k.nx = k.ny = 64;
        k.cellSize = 10.0f;
    }
    return k;
}

FormatsState::OrnHeaderFields parseOrnHeader(std::string_view record) {
    FormatsState::OrnHeaderFields f;
    f.head1 = field(record, 1, 6);
    f.title = field(record, 7, 6);
    f.sampleName = field(record, 13, 12);
    f.countText = field(record, 25, 6);
    f.monitorText = field(record, 31, 8);
    f.date = field(record, 39, 10);
    f.hour = field(record, 49, 8);
    f.head8 = field(record, 57, 5);
    f.head9 = field(record, 62, 5);
    f.head10 = field(record, 67, 2);
    f.head11 = field(record, 69, 5);
    f.x0 = field(record, 74, 4);
    f.y0 = field(record, 78, 4);
    f.ieee1 = field(record, 82, 5);
    f.ieee2 = field(record, 87, 5);
    f.ieee3 = field(record, 92, 5);
    f.ieee4 = field(record, 97, 5);
    f.totalSum = field(record, 102, 8);
    // Each line feed and carriage return of the comment becomes two blanks.
    std::string comment;
    for (char ch : field(record, 110, 18))
        comment += ch == '\n' || ch == '\r' ? std::string("  ") : std::string(1, ch);
    f.comment = comment;
    return f;
}

std::vector<uint32_t> decodeOrnCounts(std::string_view bytes, int nx, int ny, int width, ByteOrder order) {
    const size_t n = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    std::vector<uint32_t> out(n, 0);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto w = static_cast<size_t>(width);
    const size_t available = std::min(n, bytes.size() / w); // counts the bytes hold whole
    const auto count = [&](size_t i) -> uint32_t {
        const unsigned char* p = b + i * w;
        if (width == 2) return order == ByteOrder::Big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
        if (order == ByteOrder::Big)
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    // The file's rows into the map's columns in square tiles, so that both stay in the cache.
    constexpr size_t kTile = 32;
    const auto sx = static_cast<size_t>(nx), sy = static_cast<size_t>(ny);
    for (size_t y0 = 0; y0 < sy; y0 += kTile)
        for (size_t x0 = 0; x0 < sx; x0 += kTile)
            for (size_t x = x0; x < std::min(x0 + kTile, sx); ++x)
                for (size_t y = y0; y < std::min(y0 + kTile, sy) && y * sx + x < available; ++y)
                    out[x * sy + y] = count(y * sx + x);
    return out;
}

ByteOrder ornByteOrder(std::string_view counts, int n, const std::string& prefix,
                       const std::string& totalSum) {
    if (prefix == "MO") return ByteOrder::Little;
    const auto* b = reinterpret_cast<const unsigned char*>(counts.data());
    unsigned long long sumLittle = 0, sumBig = 0;
    bool littleFits = true, bigFits = true;
    for (int i = 0; i < n && static_cast<size_t>(i + 1) * 4 <= counts.size(); ++i) {
        const unsigned char* p = b + i * 4;
        const uint32_t little = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        const uint32_t big = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        sumLittle += little;
        sumBig += big;
        littleFits = littleFits && little < 0x80000000u;
        bigFits = bigFits && big < 0x80000000u;
    }
    if (auto total = strictNumber(totalSum); total && *total >= 0) {
        const bool little = static_cast<double>(sumLittle) == *total,
                   big = static_cast<double>(sumBig) == *total;
        if (little != big) return little ? ByteOrder::Little : ByteOrder::Big;
    }
    if (littleFits != bigFits) return littleFits ? ByteOrder::Little : ByteOrder::Big;
    return sumBig < sumLittle ? ByteOrder::Big : ByteOrder::Little;
}

namespace {
// A trailer line without its line end.
std::string_view trimmedLine(std::string_view piece) {
    while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) piece.remove_suffix(1);
    return piece;
}
} // namespace

OrnTrailerValues parseOrnTrailer(std::string_view trailer, ValueEntry entry) {
    OrnTrailerValues v;
    if (trailer.size() <= 10) return v;
    // The trailer starts after the line break that ends the count block (and any blank before it).
    size_t start = trailer.find_first_not_of(" \r\n");
    if (start == std::string_view::npos) return v;
    std::string_view rest = trailer.substr(start);
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        const std::string_view piece = rest.substr(0, lf == std::string_view::npos ? rest.size() : lf + 1);
        rest.remove_prefix(piece.size());
        const size_t eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = piece.substr(0, eq);
        if (key != "Thickness Sample " && key != "Lambda (lecture) " && key != "Lambda (Param) " &&
            key != "Transmission ")
            continue;
        // The value is a number by the rule of every value ("1,5", "1d3" or "nan" is none, not its leading
        // digits); one outside what it can mean (a transmission above 1, a negative wavelength) is no more
        // taken than one beyond the single floats. A 0, or no value, is none given (the transmission 1, the
        // wavelength left as it was, the thickness completed by the read entry).
        const std::string_view text = piece.substr(eq + 1);
        const bool none = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
        const std::optional<double> number = none ? 0.0 : recordNumber(text);
        const std::optional<float> single = number ? nearestSingle(*number) : std::nullopt;
        const ContextValue kind = key == "Thickness Sample " ? ContextValue::Thickness
                                  : key == "Transmission "   ? ContextValue::Transmission
                                                             : ContextValue::Wavelength;
        const std::optional<std::string> outside =
            single ? fileValueRefusal(kind, *number, false, entry) : std::nullopt;
        if (!single || outside) {
            if (v.fault.empty())
                v.fault = "its trailer line " + quotedExcerpt(trimmedLine(piece)) +
                          (outside ? ": " + *outside : std::string(" holds no number"));
            continue;
        }
        const float value = *single;
        if (key == "Thickness Sample ")
            v.thickness = value;
        else if (key == "Lambda (lecture) ")
            v.lambda = value;
        else if (key == "Lambda (Param) " && v.lambda == 0)
            v.lambda = value;
        else if (key == "Transmission ")
            v.transmission = value;
    }
    return v;
}

int32_t FVreadORN(const std::string& path, int16_t s) {
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    const OrnFileKind kind = ornFileKind(name);
    g.dataExt = kind.extension;
    g.calibrdat = kind.corrected ? "C" : " ";
    g.calibrmark = kind.corrected ? "CCCCCCCCCC" : " ";
    log("In FVreadORN   filename=" + path);

    std::string bytes;
    const LineSource::Open opened = readWholeFile(path, kMaxOrnBytes, bytes);
    if (opened == LineSource::Open::Missing) {
        forms::MsgBox("the following file was not found:\n\r" + path);
        return 11;
    }
    if (opened == LineSource::Open::TooLarge) {
        forms::MsgBox("The file " + path + " is not a complete ORN file:" + "\n\r" + "it is larger than " +
                      std::to_string(kMaxOrnBytes) + " bytes, more than a file of its kind holds");
        return 10;
    }
    if (bytes.empty()) {
        const std::string msg = "The filename : " + path + " cannot be found";
        log("In FVreadORN   " + msg);
        forms::MsgBox(msg);
        return 11;
    }
    if (!kind.ornPrefix || (!kind.corrected && kind.countWidth == 0)) {
        wrongKind();
        return 10;
    }
    log("In FVreadORN  prefix=" + kind.prefix + " nx=" + plainText(kind.nx) + " ny=" + plainText(kind.ny) +
        " calibrdat=" + g.calibrdat);

    OrnContent c;
    std::string why = "it is too short";
    bool complete = kind.corrected ? readCorrected(bytes, kind, c, why) : readRaw(bytes, kind, c);
    std::optional<long long> countTime = wholeNumber(c.fields.countText);
    std::optional<long long> monitor = wholeNumber(c.fields.monitorText);
    log("In FVreadORN  ST_Entete=" + excerpt(c.header, kHeaderLength) +
        " lunORN=" + plainText(textio::freeFile()));
    const OrnTrailerValues t = parseOrnTrailer(c.trailer, s > g.Nbc ? ValueEntry::DataFile : ValueEntry::Any);
    if (complete) why = valuesFault(c.fields, countTime, monitor, t);
    if (!complete || !why.empty()) {
        forms::MsgBox("The file " + path + " is not a complete ORN file:" + "\n\r" + why);
        return 10;
    }

    // The file is whole: it replaces the shared buffer and the slot's values.
    g.nx = kind.nx;
    g.ny = kind.ny;
    g.inxny = g.nx * g.ny;
    g.Ecell = kind.cellSize;
    g.geomPar(1) = kind.cellSize;
    replaceMap(g.buffer, std::move(c.values));
    if (kind.corrected)
        g.bufferu2 = std::move(c.errors);
    else
        g.sumCounts = c.sumCounts;
    g.ORNHeader = c.fields;
    g.ORNHeader.countText = plainText(*countTime);
    g.ORNHeader.monitorText = plainText(*monitor);
    g.ORNtrailer = c.trailer;
    const auto& h = g.ORNHeader;
    setCartit(s, 1, h.head1);
    setCartit(s, 2, h.title);
    setCartit(s, 3, h.sampleName);
    setCartit(s, 4, h.comment);
    setCartit(s, 5, h.date);
    setCartit(s, 6, h.hour);
    setCartit(s, 8, h.countText);
    setCartit(s, 9, h.monitorText);
    setCartit(s, 10, c.header);

    if (t.thickness) g.Thick(s) = *t.thickness;
    if (t.transmission) g.Trans(s) = *t.transmission;

    const bool freshInput = g.iOldProcess == 0 || g.iOldProcess == 4;
    g.Monit(s) = static_cast<float>(*monitor);
    g.countTime(s) = static_cast<float>(*countTime);
    if (g.Trans(s) == 0 && freshInput) g.Trans(s) = 1.0f;
    if (t.lambda > 0) {
        g.Wav(s) = t.lambda;
        refreshText(g.C_Wav, g.Wav, s);
    }
    refreshText(g.C_Thick, g.Thick, s);
    if (freshInput) {
        const double year = valText(h.date.size() >= 4 ? h.date.substr(h.date.size() - 4) : h.date);
        // Old files and files without a centre: the centre comes from the context instead.
        if (year <= 1994 || (h.x0 == "0000" && h.y0 == "0000")) {
            g.Centre(s) = 0;
            g.Centre(s + 20) = 0;
        }
    }
    g.C_Monit(s) = h.monitorText;
    refreshText(g.C_Trans, g.Trans, s);
    refreshCentreTexts(s);
    log("In FVreadORN   end");
    return 0;
}

OrnRawStatus readOrnRawRecords(const std::string& path, OrnRawRecords& out, std::string& why) {
    const OrnFileKind kind = ornFileKind(path.substr(path.find_last_of("/\\") + 1));
    std::string bytes;
    const LineSource::Open opened = readWholeFile(path, kMaxOrnBytes, bytes);
    if (opened == LineSource::Open::Missing || (opened == LineSource::Open::Ok && bytes.empty()))
        return OrnRawStatus::Missing;
    if (!kind.ornPrefix || kind.corrected || kind.countWidth == 0) {
        why = "its name is not that of a raw ORN file";
        return OrnRawStatus::NotRaw;
    }
    OrnContent c;
    if (opened == LineSource::Open::TooLarge || !readRaw(bytes, kind, c, false)) {
        why = opened == LineSource::Open::TooLarge ? "it is larger than a file of its kind"
                                                   : "it is shorter than its header and counts";
        return OrnRawStatus::NotRaw;
    }
    out.rec1 = std::move(c.header);
    out.rec2 = bytes.substr(kHeaderLength, kCountsStart - 1 - kHeaderLength);
    out.trailer = std::move(c.trailer);
    out.sumCounts = c.sumCounts;
    return OrnRawStatus::Read;
}

int16_t FVwriteORNcorr(int16_t s) {
    const int n = g.nfileStore;
    g.inxny = g.nx * g.ny;
    // The records are lines of the file: a line break inside one would shift every line after it.
    auto oneLine = [](std::string text) {
        for (char& ch : text)
            if (ch == '\r' || ch == '\n') ch = ' ';
        return text;
    };
    auto valuesLine = [](const float* v, int32_t count) {
        std::string line;
        line.reserve(static_cast<size_t>(count) * 10);
        for (int32_t i = 0; i < count; ++i) {
            line += generalSingle(v[i]);
            line += ' ';
        }
        return line;
    };
    auto transmissionLine = [](int k) {
        return "transmission " + g.C_Trans(k) + " monitor " + g.C_Monit(k) + " distance " + g.C_Dist(k) +
               " thickness " + g.C_Thick(k);
    };
    textio::printLine(n, oneLine(g.ORNrec1));
    textio::printLine(n, oneLine(g.ORNrec2));
    // Seven significant digits: what is written reads back, small corrected values included.
    textio::printLine(
        n, valuesLine(g.buffer.data(), static_cast<int32_t>(std::min<long>(g.inxny, g.buffer.size()))));
    textio::printLine(n, g.ORNtrailer);
    textio::printLine(n, kLinesOfC);
    textio::printLine(n, "reference file   " + g.sRefFile);
    textio::printLine(n, transmissionLine(1));
    textio::printLine(n, "calibration file " + g.sCalFile);
    textio::printLine(n, transmissionLine(2));
    textio::printLine(n, "background file  " + g.sBckFile);
    textio::printLine(n, transmissionLine(3));
    textio::printLine(n, "sample file     " + g.sSampleFiles);
    textio::printLine(n, transmissionLine(s));
    const std::string type = g.nnormt == 1   ? "cell_by_cell_calibration"
                             : g.nnormt == 2 ? "line_column_calibration"
                                             : "";
    textio::printLine(n, "normalisation type " + type + " factor " +
                             plainText(static_cast<float>(std::nearbyint(g.Fw * 1e4f) / 1e4f)));
    textio::printLine(n, kLinesOfE);
    textio::printLine(n, "Uncertainty table");
    // The errors of the file written; when the data files were added, their sum is data file 1's.
    const int32_t file = g.imult == 3 || s <= g.Nbc ? 1 : s - g.Nbc;
    const int64_t first = static_cast<int64_t>(file - 1) * g.inxny + 1;
    const int32_t count = first + g.inxny - 1 <= g.SampleErr.ubound() ? g.inxny : 0;
    textio::printLine(n, valuesLine(count > 0 ? &g.SampleErr(first) : nullptr, count));
    return 0;
}
