#include "formats/berlin.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "app/logs.h"
#include "formats/line_source.h"
#include "formats/simple_1d.h"
#include "formats/single_values.h"
#include "formats/slot_values.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr float kNoDataError = 10000000000.0f;
constexpr double kNoDataMark = 9.999e99; // an error field of this size marks a pixel without data
constexpr int32_t kMaxPoints = 1600000;  // what the sample stack holds
// The largest Berlin file: a map of kMaxPoints cells with its errors (a curve of as many points, three
// shorter numbers a point, fits as well).
constexpr std::uint64_t kMaxBerlinBytes = textFileLimit(2 * static_cast<std::uint64_t>(kMaxPoints));

void log(const std::string& text) {
    g.istat = writeLog(text);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A line with nothing to read counts as an empty line: blanks, tabs, NULs and commas alone (a row a
// spreadsheet or a padded record left empty).
bool holdsNothing(std::string_view line) {
    return line.find_first_not_of(std::string_view(" \t\0,", 4)) == std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A field as a number a single float holds; nothing for any other text.
std::optional<double> fieldNumber(std::string_view field) {
    const std::string_view f = trimmed(field);
    if (f.empty()) return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
    if (r.ec != std::errc() || r.ptr != f.data() + f.size() || !std::isfinite(v)) {
        // The program's own number forms ("+5", "1D3") that from_chars does not take.
        const auto s = strictNumber(f);
        if (!s || !std::isfinite(*s)) return std::nullopt;
        v = *s;
    }
    return v;
}

void splitInto(std::string_view line, char separator, bool splitSigns, std::vector<std::string_view>& out) {
    out.clear();
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == separator) {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        } else if (splitSigns && c == '-' && i > start) {
            const char before = line[i - 1];
            if (before != 'e' && before != 'E' && !isBlank(before) && before != separator) {
                out.push_back(line.substr(start, i - start));
                start = i;
            }
        }
    }
    out.push_back(line.substr(start));
    if (separator == ' ') std::erase_if(out, [](std::string_view f) { return trimmed(f).empty(); });
    while (!out.empty() && trimmed(out.back()).empty()) out.pop_back();
}

// The key (before the first "=") and the value (up to a second "=") of a header line.
std::pair<std::string_view, std::string_view> keyAndValue(std::string_view line) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {line, {}};
    std::string_view value = line.substr(eq + 1);
    value = value.substr(0, value.find('='));
    return {line.substr(0, eq), value};
}

bool isSectionLine(const std::string& line) {
    return !line.empty() && line[0] == '%';
}

// The last defaults of both readers: no counting time, monitor or transmission stays 0 (a monitor of 0
// becomes the counting time or 1). The text twins follow their values.
void finalDefaults(SlotValues& v, bool monitorFromTime) {
    if (v.countTime == 0) v.countTime = 1.0f;
    if (v.monit == 0) v.monit = monitorFromTime ? v.countTime : 1.0f;
    if (v.trans == 0) {
        v.trans = 1.0f;
        v.cTrans = "1";
    } else if (v.cTrans.empty() || v.cTrans == "0" || v.cTrans == "0.") {
        v.cTrans = plainText(v.trans);
    }
    v.cMonit = plainText(v.monit);
}

// Header keys that only copy their value into a header field.
const std::unordered_map<std::string_view, std::string BerlinState::*>& fieldKeys() {
    using B = BerlinState;
    static const std::unordered_map<std::string_view, std::string B::*> keys = {
        {"FileDate", &B::FileDate},
        {"FileTime", &B::FileTime},
        {"FromDate", &B::FromDate},
        {"FromTime", &B::FromTime},
        {"ToDate", &B::ToDate},
        {"ToTime", &B::ToTime},
        {"Instrument", &B::Ber_Instrument},
        {"Type", &B::Ber_Type},
        {"User", &B::Ber_User},
        {"Position", &B::Ber_Position},
        {"VerticalPosition", &B::Ber_VerticalPosition},
        {"TimeRequested", &B::Ber_TimeRequested},
        {"Temperature", &B::Ber_Temperature},
        {"TempDev", &B::Ber_TempDev},
        {"Temp1", &B::Ber_Temp1},
        {"Temp2", &B::Ber_Temp2},
        {"TempStart", &B::Ber_TempStart},
        {"TempFinal", &B::Ber_TempFinal},
        {"IEEE1", &B::Ber_IEEE1},
        {"IEEE2", &B::Ber_IEEE2},
        {"IEEE3", &B::Ber_IEEE3},
        {"IEEE4", &B::Ber_IEEE4},
        {"IEEE5", &B::Ber_IEEE5},
        {"IEEE6", &B::Ber_IEEE6},
        {"IEEE7", &B::Ber_IEEE7},
        {"IEEE8", &B::Ber_IEEE8},
        {"HV_beg", &B::Ber_HV_beg},
        {"HV_end", &B::Ber_HV_end},
        {"Attenuator", &B::Ber_Attenuator},
        {"Sum", &B::Ber_Sum},
        {"Moni2", &B::Ber_Moni2},
        {"Sum/Time", &B::Ber_SumTime},
        {"Sum/Moni2", &B::Ber_SumMoni2},
        {"Sum/Moni3", &B::Ber_SumMoni3},
        {"Moni2/Time", &B::Ber_Moni2Time},
    };
    return keys;
}

// A number of the header, the file's `kind` of value, read the tolerant way; a value beyond the single
// floats, or outside what it can mean, refuses the file. A 0 is none given: a monitor or counting time
// of 0 is replaced, a wavelength or distance of 0 completed by the read entry.
float headerNumber(std::string_view key, std::string_view value, ContextValue kind, double scale = 1) {
    const double number = valText(value) * scale;
    const std::optional<float> v = singleOf(number);
    const std::string named = "its " + std::string(key) + " " + quotedExcerpt(value);
    if (!v) throw NotOfKind{named + " is not a number"};
    if (const auto outside = fileValueRefusal(kind, number)) throw NotOfKind{named + ": " + *outside};
    return *v;
}

// What the header pass found besides the values it stored; line numbers from 0.
struct HeaderPass {
    long countsLine = -1; // the last line "%Counts"
    bool errorSection = false;
    bool endsAfterComment = false;
    bool timeGiven = false;
    std::optional<std::string> dataSize;
    // The data section, the lines after the last "%Counts" up to the next section line: where it ends,
    // its first non-empty line (and its text) and whether its last one holds a comma.
    long sectionEnd = -1, firstData = -1;
    std::string firstDataLine;
    bool lastHasComma = false;
};

// The header pass of "QN-KWE_Berlin" files: every line of the file against every key, keeping the
// bounds of the data section that follows the last "%Counts" line.
HeaderPass berHeaderPass(LineSource& in, BerlinState& b, SlotValues& slot) {
    HeaderPass h;
    const auto& fields = fieldKeys();
    auto cartit = [&](int k) -> std::string& { return slot.cartit[static_cast<size_t>(k)]; };
    bool inSection = false;
    std::string line;
    while (in.readLine(line)) {
        const long i = static_cast<long>(in.lineNumber()) - 1;
        if (inSection && isSectionLine(line)) {
            h.sectionEnd = i;
            inSection = false;
        }
        if (inSection && !line.empty()) {
            if (h.firstData < 0) {
                h.firstData = i;
                h.firstDataLine = line;
            }
            h.lastHasComma = line.find(',') != std::string::npos;
        }
        if (line.empty()) continue; // "line=void": no key
        if (line == "%Comment") {
            std::string next; // the comment line is no key, even "%Counts"
            if (!in.readLine(next)) {
                h.endsAfterComment = true;
                break;
            }
            if (!next.empty() && next != "%Counts") b.Ber_Comment = next;
            continue;
        }
        if (line == "%Counts") {
            h.countsLine = i;
            h.sectionEnd = h.firstData = -1;
            h.firstDataLine.clear();
            h.lastHasComma = false;
            inSection = true;
            continue;
        }
        if (line == "%Errors" || line == "%Error_bars") {
            h.errorSection = true;
            continue;
        }
        const auto [key, value] = keyAndValue(line);
        if (auto f = fields.find(key); f != fields.end()) {
            b.*(f->second) = std::string(value);
        } else if (key == "DataSize") {
            h.dataSize = std::string(value);
        } else if (key == "Filename" || key == "FileName") {
            cartit(1) = value;
            b.Ber_Filename(0) = value;
        } else if (key == "Title") {
            cartit(2) = value;
            b.Ber_Title = value;
        } else if (key == "Samplename" || key == "SampleName") {
            cartit(3) = value;
            b.Ber_SampleName = value;
        } else if (key == "Lambda") {
            b.Ber_Lambda = value;
            if (!value.empty()) slot.wav = headerNumber(key, value, ContextValue::Wavelength);
        } else if (key == "LambdaC") {
            // The wavelength the instrument computed serves only when none was given before.
            b.Ber_LambdaC = value;
            if (!value.empty() && slot.wav == 0)
                slot.wav = headerNumber(key, value, ContextValue::Wavelength);
        } else if (key == "TotalTime" || key == "Time") {
            slot.countTime = headerNumber(key, value, ContextValue::CountTime);
            h.timeGiven = true;
            if (key == "Time") b.Ber_Time = value;
        } else if (key == "Moni1") {
            headerNumber(key, value, ContextValue::Monitor);
            cartit(9) = value;
            b.Ber_Moni1 = value;
        } else if (key == "SD") {
            if (!value.empty()) slot.dist = headerNumber(key, value, ContextValue::Distance, 1000.0);
        }
    }
    if (inSection) h.sectionEnd = static_cast<long>(in.lineNumber());
    return h;
}

// The header pass of "Berlin_1" files, fewer keys. Every line goes to the debug log, a run of lines that
// give the header nothing (no key of the reader: empty lines, foreign lines, the data) as one line: a log
// line each would cost far more than reading them, and make the log of a large file larger still.
long ber1DHeaderPass(LineSource& in, BerlinState& b, SlotValues& slot) {
    long countsLine = -1;
    auto cartit = [&](int k) -> std::string& { return slot.cartit[static_cast<size_t>(k)]; };
    ReadTrace lines("FVreadBer_1D", [](size_t from, size_t to, std::string_view first) {
        if (from < to)
            return "lk=" + std::to_string(from) + " to " + std::to_string(to) + "  tmp(0)=line  (" +
                   std::to_string(to - from + 1) + " lines without a key)";
        // An empty line is the line "line=void".
        if (holdsNothing(first)) return "lk=" + std::to_string(from) + "  tmp(0)=line  ";
        return "lk=" + std::to_string(from) + "  tmp(0)=" + excerpt(keyAndValue(first).first) + "  " +
               excerpt(first);
    });
    std::string line;
    while (in.readLine(line)) {
        const auto [key, value] = keyAndValue(line);
        if (line == "%Counts") {
            countsLine = static_cast<long>(in.lineNumber()) - 1;
        } else if (key == "FileName") {
            cartit(1) = value;
        } else if (key == "FromDate") {
            b.FromDate = value;
        } else if (key == "FromTime") {
            b.FromTime = value;
        } else if (key == "ToDate") {
            b.ToDate = value;
        } else if (key == "ToTime") {
            b.ToTime = value;
        } else if (key == "Title") {
            cartit(2) = value;
        } else if (key == "SampleName") {
            cartit(3) = value;
        } else if (key == "Lambda" || key == "LambdaC") {
            // The later of the two wins.
            if (!value.empty()) slot.wav = headerNumber(key, value, ContextValue::Wavelength);
        } else if (key == "Moni1") {
            headerNumber(key, value, ContextValue::Monitor);
            cartit(9) = value;
        } else if (key == "SD") {
            if (!value.empty()) slot.dist = headerNumber(key, value, ContextValue::Distance, 1000.0);
        } else {
            lines.nothing(in.lineNumber(), line);
            continue;
        }
        lines.line([&] {
            return "lk=" + std::to_string(in.lineNumber()) + "  tmp(0)=" + excerpt(key) + "  " +
                   excerpt(line);
        });
    }
    lines.close();
    return countsLine;
}

// Reads on to the line after `line` (from 0); false when the file ends first.
bool skipThrough(LineSource& in, long line) {
    std::string skipped;
    while (static_cast<long>(in.lineNumber()) <= line)
        if (!in.readLine(skipped)) return false;
    return true;
}

// The numbers of a map section, 8 a line, in file order; the last non-empty line may hold fewer. With
// `errors` an error of the no-data size is kept as an infinity. Throws NotOfKind for a line that does
// not fit, and for more values than `n` (when known) or than the sample stack holds, as they come.
class MapSection {
public:
    MapSection(char separator, int64_t n, bool errors) : separator_(separator), n_(n), errors_(errors) {
        values.reserve(static_cast<size_t>(std::max<int64_t>(n, 0)));
    }
    void add(const std::string& line, size_t lineNumber) {
        if (line.empty()) return;
        if (shortLine_ > 0)
            throw NotOfKind{"line " + std::to_string(shortLine_) + " holds fewer than 8 numbers"};
        const std::string where = "line " + std::to_string(lineNumber);
        splitInto(line, separator_, true, fields_);
        if (fields_.size() > 8) throw NotOfKind{where + " holds more than 8 numbers"};
        if (fields_.size() < 8) shortLine_ = lineNumber;
        for (std::string_view f : fields_) {
            const auto v = fieldNumber(f);
            if (!v) throw NotOfKind{where + " holds " + quotedExcerpt(f)};
            if (errors_ && *v >= kNoDataMark) {
                values.push_back(std::numeric_limits<float>::infinity());
                continue;
            }
            const auto single = singleOf(*v);
            if (!single) throw NotOfKind{where + " holds " + excerpt(trimmed(f)) + ", too large a value"};
            values.push_back(*single);
        }
        if (n_ > 0 && static_cast<int64_t>(values.size()) > n_)
            throw NotOfKind{"it holds more values than its DataSize of " + std::to_string(n_)};
        if (static_cast<int64_t>(values.size()) > kMaxPoints)
            throw NotOfKind{"it holds more than " + std::to_string(kMaxPoints) + " values"};
    }
    std::vector<float> values;

private:
    char separator_;
    int64_t n_;
    bool errors_;
    size_t shortLine_ = 0;
    std::vector<std::string_view> fields_;
};

struct MapData {
    int32_t side = 0;
    Array1<float> values, errors;
    bool withErrors = false;
    float Imin = 0, Imax = 0;
};

// Reads the map section (the reader stands at the start of the file) and, after it, the error section.
MapData readMap(LineSource& in, const HeaderPass& h, char separator) {
    int64_t n = 0;
    if (h.dataSize) {
        const auto v = strictNumber(*h.dataSize);
        if (!v || *v < 1 || *v > kMaxPoints || *v != std::floor(*v))
            throw NotOfKind{"its DataSize " + quotedExcerpt(*h.dataSize) +
                            " is not a number of cells up to " + std::to_string(kMaxPoints)};
        n = static_cast<int64_t>(*v);
    }
    std::string line;
    if (!skipThrough(in, h.countsLine)) throw NotOfKind{"it ends before its data"};
    MapSection data(separator, n, false);
    while (static_cast<long>(in.lineNumber()) < h.sectionEnd && in.readLine(line))
        data.add(line, in.lineNumber());
    const std::vector<float>& file = data.values;
    if (n == 0) n = static_cast<int64_t>(file.size());
    if (static_cast<int64_t>(file.size()) < n)
        throw NotOfKind{"it holds " + std::to_string(file.size()) + " values for a DataSize of " +
                        std::to_string(n)};
    MapData m;
    m.side = static_cast<int32_t>(std::nearbyint(std::sqrt(static_cast<double>(n))));
    if (static_cast<int64_t>(m.side) * m.side != n)
        throw NotOfKind{"its " + std::to_string(n) + " cells do not make a square map"};

    std::vector<float> errors;
    if (h.errorSection) {
        bool found = false;
        while (!found && in.readLine(line)) found = line == "%Errors" || line == "%Error_bars";
        if (!found) throw NotOfKind{"its error section does not follow the data"};
        MapSection section(separator, n, true);
        while (in.readLine(line) && !isSectionLine(line)) section.add(line, in.lineNumber());
        errors = std::move(section.values);
        if (static_cast<int64_t>(errors.size()) != n)
            throw NotOfKind{"its error section holds " + std::to_string(errors.size()) + " values for " +
                            std::to_string(n) + " cells"};
    }

    // File order is row by row, x fastest; the buffer goes column by column.
    const int32_t side = m.side;
    m.values.redim(1, static_cast<long>(n));
    m.Imin = 1000000000.0f;
    m.Imax = 0;
    for (int64_t k = 0; k < n; ++k) {
        const float v = file[static_cast<size_t>(k)];
        m.Imin = std::min(m.Imin, v);
        m.Imax = std::max(m.Imax, v);
        const long row = static_cast<long>(k / side) + 1, column = static_cast<long>(k % side) + 1;
        m.values((column - 1) * side + row) = v;
    }
    if (h.errorSection) {
        m.withErrors = true;
        m.errors.redim(1, static_cast<long>(n));
        for (int64_t k = 0; k < n; ++k) {
            const long row = static_cast<long>(k / side) + 1, column = static_cast<long>(k % side) + 1;
            const long index = (column - 1) * side + row;
            const float e = errors[static_cast<size_t>(k)];
            if (std::isinf(e)) { // a pixel without data
                m.errors(index) = kNoDataError;
                m.values(index) = 0;
            } else {
                m.errors(index) = e;
            }
        }
    }
    return m;
}

struct CurvePoints {
    std::vector<float> x, y, e;
};

// The points of the curve section after line `countsLine` (the reader stands at the start of the file),
// up to the next section line: x, intensity and error, the first three fields of each line. Lines that
// hold nothing are passed over, wherever they stand.
CurvePoints curvePoints(LineSource& in, long countsLine, char separator) {
    CurvePoints c;
    std::vector<std::string_view> fields;
    std::string line;
    if (!skipThrough(in, countsLine)) return c;
    while (in.readLine(line) && !isSectionLine(line)) {
        if (holdsNothing(line)) continue;
        const std::string where = "line " + std::to_string(in.lineNumber());
        splitInto(line, separator, false, fields);
        if (fields.size() < 3) throw NotOfKind{where + " holds fewer than 3 numbers"};
        std::array<float, 3> v{};
        for (size_t k = 0; k < 3; ++k) {
            const auto d = fieldNumber(fields[k]);
            const auto single = d ? singleOf(*d) : std::nullopt;
            if (!single) throw NotOfKind{where + " holds " + quotedExcerpt(fields[k])};
            v[k] = *single;
        }
        if (static_cast<int64_t>(c.x.size()) == kMaxPoints) throw NotOfKind{"its curve has too many points"};
        c.x.push_back(v[0]);
        c.y.push_back(v[1]);
        c.e.push_back(v[2]);
    }
    return c;
}

struct PaddedCurve {
    int32_t nx = 0, pad = 0, points = 0;
    float dxmean = 0;
    Array1<float> x, y, e;
    float Imin = 0, Imax = 0;
};

// Pads the curve with zero points from Q = 0 up to its first point, at its mean step. Data file 1
// sets the length nx1 that later data files are widened to.
PaddedCurve padCurve(const CurvePoints& c, int16_t jfich, int32_t& nx1) {
    const size_t j = c.x.size();
    if (j < 2) throw NotOfKind{"its curve has a single point: no mean step"};
    double sum = 0;
    for (size_t k = 1; k < j; ++k)
        if (c.x[k] != 0 && c.x[k - 1] != 0) sum += static_cast<double>(c.x[k]) - c.x[k - 1];
    PaddedCurve p;
    p.dxmean = static_cast<float>(sum / static_cast<double>(j - 1));
    if (p.dxmean == 0) throw NotOfKind{"its abscissae give no mean step"};
    const double pad = std::nearbyint(static_cast<double>(c.x[0]) * 1.02 / p.dxmean);
    // A decreasing or negative abscissa has nothing to pad.
    p.pad = pad > 0 ? static_cast<int32_t>(std::min<double>(pad, kMaxPoints)) : 0;
    if (static_cast<int64_t>(j) + p.pad > kMaxPoints)
        throw NotOfKind{"its curve padded down to Q = 0 would have more than " + std::to_string(kMaxPoints) +
                        " points"};
    p.points = static_cast<int32_t>(j);
    p.nx = p.points + p.pad;
    if (jfich == g.Nbc + 1)
        nx1 = p.nx;
    else if (jfich > g.Nbc + 1 && p.nx < nx1)
        p.nx = nx1;
    p.x.redim(1, p.nx);
    p.y.redim(1, p.nx);
    p.e.redim(1, p.nx);
    p.Imin = 1000000000.0f;
    p.Imax = 0;
    for (size_t k = 0; k < j; ++k) {
        const long i = p.pad + static_cast<long>(k) + 1;
        p.x(i) = c.x[k];
        p.y(i) = c.y[k];
        p.e(i) = c.e[k];
        p.Imin = std::min(p.Imin, c.y[k]);
        p.Imax = std::max(p.Imax, c.y[k]);
    }
    return p;
}

void setFilterWindow(MaskingState& b, int32_t nx) {
    b.IXM(0) = 1;
    b.IXM(1) = nx;
    b.IXM(2) = 1;
    b.IXM(3) = 1;
    b.JXM = b.IXM;
}

void wrongKind() {
    if (g.FormatMsgShown != 1) {
        forms::MsgBox("Are you sure this is a file with BERLIN format ?\n\rPlease check the data format box "
                      "(top left)");
        g.FormatMsgShown = 1;
    }
}

int32_t refuse(const std::string& path, const std::string& why) {
    log("In FVreadBer  refused " + path + ": " + why);
    forms::MsgBox("The file " + path + " is not a complete Berlin file:\n\r" + why);
    return 10;
}

int32_t missing(const std::string& path) {
    forms::MsgBox("the following file was not found:\n\r" + path);
    return 11;
}

bool validSlot(int16_t jfich) {
    if (jfich >= 1 && jfich <= 20) return true;
    forms::MsgBox("Error in the data file numbering");
    return false;
}

} // namespace

std::vector<std::string_view> berlinFields(std::string_view line, char separator, bool splitSigns) {
    std::vector<std::string_view> out;
    splitInto(line, separator, splitSigns, out);
    return out;
}

std::optional<int32_t> berCountTime(const std::string& fromDate, const std::string& fromTime,
                                    const std::string& toDate, const std::string& toTime) {
    char separator = '/';
    for (char c : fromDate)
        if (c == '/' || c == '-') separator = c;
    // Whole parts of the fields, kept as doubles: a field of any size is compared and summed safely.
    auto dayField = [separator](const std::string& date) -> double {
        if (date.empty()) return 0;
        size_t from = 0;
        for (int k = 1; k < 3; ++k) {
            from = date.find(separator, from);
            if (from == std::string::npos) return 0;
            ++from;
        }
        return std::trunc(valText(date.substr(from, date.find(separator, from) - from)));
    };
    auto hms = [](const std::string& time) {
        std::array<double, 3> t{};
        size_t from = 0;
        for (size_t k = 0; k < 3 && from <= time.size() && !time.empty(); ++k) {
            const size_t colon = time.find(':', from);
            t[k] = std::trunc(valText(time.substr(from, colon - from)));
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
        return t;
    };
    const double days = dayField(fromDate) != dayField(toDate) ? 24 : 0;
    const auto a = hms(fromTime), b = hms(toTime);
    const double seconds = ((b[0] + days - a[0]) * 60 + b[1] - a[1]) * 60 + b[2] - a[2];
    if (!(seconds >= std::numeric_limits<int32_t>::min() && seconds <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(seconds);
}

int32_t BerCountTime() {
    return berCountTime(g.FromDate, g.FromTime, g.ToDate, g.ToTime).value_or(0);
}

int32_t FVreadBer(const std::string& path, int16_t jfich) {
    log("In FVreadBer  filename=" + path);
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    if (name.empty() || name[0] != 'D') {
        wrongKind();
        return 10;
    }
    if (!validSlot(jfich)) return 10;

    // Everything is read into copies; the shared values change only once the file is whole. The file is
    // read twice, a line at a time: the header pass, then the data.
    BerlinState ber = g;
    SlotValues slot = SlotValues::of(jfich);
    LineSource in;
    HeaderPass h;
    MapData m;
    PaddedCurve c;
    bool map = false;
    try {
        if (!openFormatFile(in, path, kMaxBerlinBytes)) return missing(path);
        h = berHeaderPass(in, ber, slot);
        if (h.endsAfterComment) throw NotOfKind{"it ends right after a %Comment line"};
        if (h.countsLine < 0) throw NotOfKind{"it has no %Counts line"};
        if (h.firstData < 0) throw NotOfKind{"no data follow its %Counts line"};
        // The separator is that of the section's last line; a curve line holds x, intensity and error, a
        // map line 8 values.
        const char separator = h.lastHasComma ? ',' : ' ';
        map = berlinFields(h.firstDataLine, separator, true).size() > 3;
        in.rewind();
        if (map) {
            m = readMap(in, h, separator);
        } else {
            int32_t nx1 = ber.nx1;
            c = padCurve(curvePoints(in, h.countsLine, separator), jfich, nx1);
            ber.nx1 = nx1;
        }
    } catch (const NotOfKind& r) {
        return refuse(path, r.why);
    }

    // Slot values from the header (the monitor text was checked in the header pass).
    std::string& monitorText = slot.cartit[9];
    slot.monit = monitorText.empty() ? 1.0f : *tolerantSingle(monitorText);
    slot.cartit[5] = !ber.FileDate.empty() ? ber.FileDate : ber.ToDate;
    slot.cartit[6] = !ber.FileTime.empty() ? ber.FileTime : ber.ToTime;
    if (slot.monit == 1 && slot.countTime != 0) { // the counting time serves as monitor
        slot.monit = slot.countTime;
        monitorText = plainText(slot.countTime);
    }
    if (h.timeGiven) slot.cartit[8] = plainText(slot.countTime);
    if (slot.countTime == 0) slot.countTime = 1.0f;
    slot.cWav = plainText(slot.wav);
    slot.cDist = plainText(slot.dist);
    finalDefaults(slot, true);

    g.Ecell = 10.0f;
    g.calibrdat = h.errorSection ? "C" : " ";
    g.calibrmark = map && h.errorSection ? "CCCCCCCCCC" : "RRRRRRRRRR";
    if (map) {
        g.nx = g.ny = m.side;
        g.inxny = m.side * m.side;
        g.buffer = std::move(m.values);
        if (m.withErrors) g.bufferu2 = std::move(m.errors);
        g.Imin = m.Imin;
        g.Imax = m.Imax;
    } else {
        g.nx = c.nx;
        g.ny = 1;
        g.inxny = c.nx;
        ber.dxmean = c.dxmean;
        setFilterWindow(g, c.nx);
        ReadTrace points("FVreadBer");
        for (long i = c.pad + 1; i <= c.pad + c.points; ++i)
            points.line([&] {
                return "FVreadBer   lk=" + plainText(i) + "  bufferx=" + plainText(c.x(i)) +
                       "  buffer=" + plainText(c.y(i)) + "  bufferu=" + plainText(c.e(i));
            });
        points.close();
        g.bufferx = std::move(c.x);
        g.buffer = std::move(c.y);
        g.bufferu = std::move(c.e);
        g.curveFirstPoint = c.pad + 1;
        g.curvePoints = c.points;
        g.Imin = c.Imin;
        g.Imax = c.Imax;
    }
    g.idimf = map ? 2 : 1;
    ber.idimformat = g.idimf;
    static_cast<BerlinState&>(g) = std::move(ber);
    slot.commit();
    log("FVreadBer  jfichBer=" + plainText(jfich) + "  nx=" + plainText(g.nx));
    return 0;
}

int32_t FVreadBer_1D(const std::string& path, int16_t jfich) {
    log("In FVreadBer_1D  filename=" + path);
    if (!validSlot(jfich)) return 10;

    BerlinState ber = g;
    SlotValues slot = SlotValues::of(jfich);
    LineSource in;
    CurvePoints c;
    try {
        if (!openFormatFile(in, path, kMaxBerlinBytes)) return missing(path);
        const long countsLine = ber1DHeaderPass(in, ber, slot);
        if (countsLine < 0) throw NotOfKind{"it has no %Counts line"};
        in.rewind();
        c = curvePoints(in, countsLine, ',');
    } catch (const NotOfKind& r) {
        return refuse(path, r.why);
    }
    if (c.x.empty()) return refuse(path, "no data follow its %Counts line");
    // A whole file, but a curve longer than the curve arrays.
    if (c.x.size() > static_cast<size_t>(kSimple1DMaxCurve)) {
        log("In FVreadBer_1D  refused " + path + ": " + plainText(static_cast<long long>(c.x.size())) +
            " points");
        forms::MsgBox("The file " + path + " holds " + plainText(static_cast<long long>(c.x.size())) +
                      " points:\n\ra curve of more than " + plainText(kSimple1DMaxCurve) +
                      " points cannot be treated.");
        return 10;
    }

    const std::optional<int32_t> countTime = berCountTime(ber.FromDate, ber.FromTime, ber.ToDate, ber.ToTime);
    if (!countTime) return refuse(path, "its start and end times give no counting time in seconds");
    if (const auto outside = fileValueRefusal(ContextValue::CountTime, *countTime))
        return refuse(path, "its start and end times give the counting time " + plainText(*countTime) + ": " +
                                *outside);
    slot.cartit[8] = plainText(*countTime);
    slot.countTime = static_cast<float>(*countTime);
    slot.monit = slot.cartit[9].empty() ? 1.0f : *tolerantSingle(slot.cartit[9]);
    slot.cartit[5] = ber.ToDate;
    slot.cartit[6] = ber.ToTime;
    slot.cWav = plainText(slot.wav);
    slot.cDist = plainText(slot.dist);
    finalDefaults(slot, false);
    // A curve has no beam catcher.
    slot.radius = 1.0f;
    slot.cRadius = "1";

    const int32_t n = static_cast<int32_t>(c.x.size());
    g.Ecell = 4.5f;
    g.calibrdat = " ";
    g.calibrmark = "RRRRRRRRRR";
    g.nx = g.inxny = n;
    g.ny = 1;
    g.bufferx.redim(1, n);
    g.buffer.redim(1, n);
    g.bufferu.redim(1, n);
    g.curveFirstPoint = 1;
    g.curvePoints = n;
    g.Imin = 1000000000.0f;
    g.Imax = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        g.bufferx(k) = c.x[i];
        g.buffer(k) = c.y[i];
        g.bufferu(k) = c.e[i];
        g.Imin = std::min(g.Imin, c.y[i]);
        g.Imax = std::max(g.Imax, c.y[i]);
    }
    g.idimf = 1;
    ber.idimformat = 1;
    setFilterWindow(g, n);
    static_cast<BerlinState&>(g) = std::move(ber);
    slot.commit();
    return 1;
}
