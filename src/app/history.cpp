#include "app/history.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/treatment_part.h"
#include "app/value_ranges.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "fit_setup/fit_codes.h"
#include "input_classic/display_choice.h"
#include "input_classic/options.h"
#include "masking/abscissa_choices.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace fs = std::filesystem;

namespace history {

namespace {

struct KeywordEntry {
    std::string_view text;
    Keyword keyword;
};
// The table the replay compares against; the first spelling of a keyword is the one written.
constexpr KeywordEntry kKeywords[] = {
    {"EnterData", Keyword::EnterData},
    {"Filter", Keyword::Filter},
    {"Q_extension", Keyword::QExtension},
    {"Hole", Keyword::Hole},
    {"Store QOLMIR", Keyword::StoreQolmir},
    {"FIT", Keyword::Fit},
    {"FIT_repeated", Keyword::FitRepeated},
    {"FitTest", Keyword::FitTest},
    {"FitOK", Keyword::FitOK},
    {"ProposeParam", Keyword::ProposeParam},
    {"MAPparameters", Keyword::MapParameters},
    {"GRAPHparameters", Keyword::GraphParameters},
    {"Model", Keyword::Model},
    {"FitContext", Keyword::FitContext},
    {"Multiple_data_files", Keyword::MultipleDataFiles},
    {"Multiple data files", Keyword::MultipleDataFiles},
    {"Demo", Keyword::Demo},
    {"EndSeq", Keyword::EndSeq},
    {"end", Keyword::End},
    {"END", Keyword::End},
};

std::string kw(Keyword k) {
    return std::string(keywordText(k));
}

// A text field: a blank inside it would shift the fields after it.
std::string field(std::string_view text) {
    std::string f(text);
    for (char& c : f)
        if (c == ' ') c = '_';
    return f;
}

std::string join(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& f : fields) {
        if (&f != fields.begin()) line += ' ';
        line += f;
    }
    return line;
}

// A single float with the digits it takes to read back as the same single (the replay checks some of
// them again, and the steps it replays compute with them).
std::string real(float v) {
    return exactSingle(v);
}
std::string real(double v) {
    return generalDouble(v);
}
std::string optionalReal(const std::optional<float>& v) {
    return v ? real(*v) : std::string();
}

// Numbers read back, in the form the program writes them; nothing for an empty or non-numeric text.
std::optional<double> numberOf(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return recordNumber(text);
}
// The single float a number stands for; nothing beyond the range of singles.
std::optional<float> singleOf(std::optional<double> v) {
    return v ? nearestSingle(*v) : std::nullopt;
}
std::optional<float> singleOf(std::string_view text) {
    return singleOf(numberOf(text));
}
// Nearest whole number, halves to even; nothing beyond the 16-bit range.
std::optional<int16_t> int16Of(std::string_view text) {
    const auto v = numberOf(text);
    if (!v) return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r < -32768 || r > 32767) return std::nullopt;
    return static_cast<int16_t>(r);
}

// The field at i, or "" past the end.
std::string at(const std::vector<std::string>& f, size_t i) {
    return i < f.size() ? f[i] : std::string();
}

// The text a field stands for: its "_" are the blanks the text held.
std::string textOfField(std::string text) {
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

// Appends the text to a file, whole or not at all.
bool appendWhole(int16_t& number, const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    const std::uintmax_t before = existed ? fs::file_size(path, ec) : 0;
    if (ec) return false;
    textio::close(number);
    number = static_cast<int16_t>(textio::freeFile());
    if (textio::open(number, path, textio::OpenMode::Append) != textio::OpenStatus::Ok) return false;
    textio::print(number, text);
    const bool written = textio::writer(number)->close();
    textio::close(number);
    if (written) return true;
    // A partial write (disk full, file size limit) is taken back.
    if (existed)
        fs::resize_file(path, before, ec);
    else
        fs::remove(path, ec);
    return false;
}

std::string textOf(const Lines& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

} // namespace

// ---- Keywords

std::string_view keywordText(Keyword k) {
    for (const KeywordEntry& e : kKeywords)
        if (e.keyword == k) return e.text;
    return {};
}

std::optional<Keyword> keywordOf(std::string_view item) {
    for (const KeywordEntry& e : kKeywords)
        if (e.text == item) return e.keyword;
    return std::nullopt;
}

bool isEndMark(std::string_view item) {
    return item == "end" || item == "END";
}

// ---- Reading back

std::optional<std::string> ReplayReader::item() {
    if (peeked_) return std::exchange(peeked_, std::nullopt);
    std::string s;
    if (!in_.readItem(s)) return std::nullopt;
    ++count_;
    return s;
}

std::optional<std::string> ReplayReader::line() {
    if (peeked_) return std::exchange(peeked_, std::nullopt);
    std::string s;
    if (!in_.readLine(s)) return std::nullopt;
    ++count_;
    return s;
}

std::optional<std::string> ReplayReader::peekItem() {
    if (!peeked_) peeked_ = item();
    return peeked_;
}

std::optional<std::string> ReplayReader::peekLine() {
    if (!peeked_) peeked_ = line();
    return peeked_;
}

std::optional<Keyword> ReplayReader::nextKeyword() {
    while (const auto s = item())
        if (const auto k = keywordOf(*s)) return k;
    return std::nullopt;
}

std::vector<std::string> fieldsOf(std::string_view line) {
    return textio::splitFields(line);
}

// ---- Paths

std::string shortName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string pathLine(const std::string& fullPath, const std::string& programDir) {
    const bool inside =
        !programDir.empty() && fullPath.size() > programDir.size() && fullPath.starts_with(programDir);
    const std::string recorded = inside ? fullPath.substr(programDir.size()) : fullPath;
    return recorded + " " + shortName(fullPath);
}

PathLine parsePathLine(std::string_view line, const std::string& programDir) {
    // The text after the last "/" is "name name": the path ends with the name, which holds no "/".
    const size_t slash = line.rfind('/');
    const std::string_view rest = slash == std::string_view::npos ? line : line.substr(slash + 1);
    std::string recorded, name;
    const size_t half = rest.size() / 2;
    if (rest.size() % 2 == 1 && rest[half] == ' ' && rest.substr(0, half) == rest.substr(half + 1)) {
        name = std::string(rest.substr(0, half));
        recorded = std::string(line.substr(0, line.size() - half - 1));
    } else {
        const std::vector<std::string> f = fieldsOf(line);
        recorded = at(f, 0);
        name = at(f, 1);
    }
    return {recorded.starts_with('/') ? recorded : programDir + recorded, name};
}

// ---- "EnterData"

std::string contextLine(const FileContextTexts& c) {
    return join({field(c.monitor), field(c.transmission), field(c.wavelength), field(c.distance),
                 field(c.cell), field(c.centreX), field(c.centreY), field(c.radius), field(c.thickness)});
}

namespace {

// Where a comma stands in a line of fields: why the line cannot be read, naming the field it falls in (a
// decimal comma, or a comma that would end the line's item there and give the rest to the next read).
std::optional<std::string> commaRefusal(std::string_view line) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::vector<std::string> f = fieldsOf(line);
    size_t k = 0;
    for (size_t end = 0; k < f.size(); ++k) {
        end += f[k].size();
        if (end > comma) break;
        ++end;
    }
    return " holds a comma in field " + std::to_string(k + 1) + " " + quotedExcerpt(at(f, k)) +
           ": numbers take \".\" as their decimal separator";
}

// The fields without the empty ones a blank left at the end of their line gives beyond the `kept` it takes.
std::vector<std::string> withoutEmptyEnd(std::vector<std::string> f, size_t kept = 0) {
    while (f.size() > kept && f.back().empty()) f.pop_back();
    return f;
}

constexpr size_t kContextValues = 9;
constexpr const char* kContextNames[kContextValues] = {
    "the monitor",  "the transmission", "the wavelength",          "the distance", "the cell size",
    "the centre X", "the centre Y",     "the beam-catcher radius", "the thickness"};
// The context values of the configuration line, fields 5 to 9.
constexpr ContextValue kConfigurationKinds[] = {ContextValue::Wavelength, ContextValue::Distance,
                                                ContextValue::CentreX, ContextValue::CentreY,
                                                ContextValue::Radius};
constexpr ContextValue kContextKinds[kContextValues] = {
    ContextValue::Monitor,  ContextValue::Transmission, ContextValue::Wavelength,
    ContextValue::Distance, ContextValue::CellSize,     ContextValue::CentreX,
    ContextValue::CentreY,  ContextValue::Radius,       ContextValue::Thickness};

std::string singleRange() {
    return "from " + exactSingle(-FLT_MAX) + " to " + exactSingle(FLT_MAX);
}

} // namespace

std::optional<std::string> contextLineRefusal(std::string_view line, ValueEntry entry) {
    if (auto comma = commaRefusal(line)) return comma;
    const std::vector<std::string> f = withoutEmptyEnd(fieldsOf(line), kContextValues);
    if (f.size() != kContextValues)
        return " holds " + std::to_string(f.size()) + " fields of the 9 a file's values take";
    for (size_t i = 0; i < kContextValues; ++i) {
        // A box left empty is a value never set; the validation of the input says what it needs. The blanks
        // a box takes are no part of its number, as the program reads it. The cell size is no box's: the
        // program writes it into every line.
        std::string text = textOfField(f[i]);
        std::erase(text, ' ');
        const std::string field = ": " + contextFieldNamed(i + 1, f[i]);
        if (text.empty()) {
            if (kContextKinds[i] == ContextValue::CellSize)
                return field + " is empty: every values line holds the cell size";
            continue;
        }
        // A file's transmission or thickness of 0 means what the correction makes of it, and so does a data
        // file's negative transmission.
        const CheckedValue v = contextItem(kContextKinds[i], text, entry);
        if (!v.value) return field + " " + v.refusal;
    }
    return std::nullopt;
}

std::string contextFieldNamed(size_t field, std::string_view text) {
    const char* name = field >= 1 && field <= kContextValues ? kContextNames[field - 1] : "a value";
    return "field " + std::to_string(field) + " (" + name + ") " + quotedExcerpt(text);
}

namespace {
// The texts of a line contextLineRefusal takes.
FileContextTexts contextTexts(std::string_view line) {
    std::vector<std::string> f = withoutEmptyEnd(fieldsOf(line), kContextValues);
    for (std::string& value : f) value = textOfField(value);
    return FileContextTexts{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
}
} // namespace

std::optional<FileContextTexts> parseContextLine(std::string_view line) {
    if (contextLineRefusal(line)) return std::nullopt;
    return contextTexts(line);
}

std::string configurationLine(const EnterDataConfiguration& c) {
    std::string line = join({field(c.LCWavDist), plainText(c.ismooth), real(c.tsmooth), field(c.LCCalMeth),
                             optionalReal(c.EWav), optionalReal(c.EDist), optionalReal(c.ECentreX),
                             optionalReal(c.ECentreY), optionalReal(c.EradBC), field(c.LComboSource),
                             plainText(c.NbSamples), real(c.Fw), real(c.CadAv), real(c.CadMon)});
    if (c.calThresh) {
        line += " " + real(*c.calThresh);
        if (c.inormMonit) {
            line += " " + plainText(*c.inormMonit);
            if (c.binning) line += " " + real(*c.binning);
        }
    }
    return line;
}

namespace {

// The configuration line read in one pass: each field checked, then taken, so that no field is taken
// without its check. The configuration, or why not, naming the first field that cannot be taken.
struct ConfigurationRead {
    std::optional<EnterDataConfiguration> configuration;
    std::string refusal;
};

ConfigurationRead readConfiguration(std::string_view line) {
    const std::vector<std::string> f = fieldsOf(line);
    if (f.size() < 14)
        return {std::nullopt,
                "the configuration line holds " + std::to_string(f.size()) + " fields of the 14 it needs"};
    std::string why;
    const auto refuse = [&](size_t i, const char* what, std::string_view reason) {
        why = "field " + std::to_string(i + 1) + " of the configuration line (" + what + ") " +
              quotedExcerpt(f[i]) + " " + std::string(reason);
        return false;
    };
    const auto whole = [&](size_t i, const char* what, int16_t& into) {
        const std::optional<int16_t> v = int16Of(f[i]);
        if (!v) return refuse(i, what, "is not a whole number");
        into = *v;
        return true;
    };
    const auto single = [&](size_t i, const char* what, float& into) {
        const std::optional<float> v = singleOf(f[i]);
        if (!v) return refuse(i, what, "is not a number");
        into = *v;
        return true;
    };
    // A value of a file's context or of the correction by the rule and in the words of every record.
    const auto value = [&](size_t i, ContextValue kind, float& into) {
        const CheckedValue v = contextItem(kind, f[i]);
        if (!v.value) return refuse(i, contextValueName(kind), v.refusal);
        into = *v.value;
        return true;
    };
    EnterDataConfiguration c;
    c.LCWavDist = f[0];
    c.LCCalMeth = f[3];
    c.LComboSource = f[9];
    if (!whole(1, "the smoothing switch", c.ismooth) || !single(2, "the smoothing threshold", c.tsmooth))
        return {std::nullopt, why};
    // Context values never set are empty fields.
    std::optional<float>* values[] = {&c.EWav, &c.EDist, &c.ECentreX, &c.ECentreY, &c.EradBC};
    for (size_t i = 4; i < 9; ++i)
        if (!f[i].empty() && !value(i, kConfigurationKinds[i - 4], values[i - 4]->emplace()))
            return {std::nullopt, why};
    if (!whole(10, "the number of data files less one", c.NbSamples) ||
        !value(11, ContextValue::WaterFactor, c.Fw) || !value(12, ContextValue::CadmiumAverage, c.CadAv) ||
        !value(13, ContextValue::CadmiumMonitor, c.CadMon))
        return {std::nullopt, why};
    // The settings, as far as the line holds them.
    if (f.size() > 14 && !single(14, "the calibration threshold", c.calThresh.emplace()))
        return {std::nullopt, why};
    if (f.size() > 15 && (!whole(15, "the monitor normalisation", c.inormMonit.emplace()) ||
                          normMonitCaption(*c.inormMonit) == nullptr)) {
        refuse(15, "the monitor normalisation", "is not 0, 1 or 2");
        return {std::nullopt, why};
    }
    if (f.size() > 16 &&
        (!single(16, "the binning", c.binning.emplace()) || binningCaption(*c.binning) == nullptr)) {
        refuse(16, "the binning", "is not 1, 2 or 4");
        return {std::nullopt, why};
    }
    return {c, {}};
}

} // namespace

std::optional<EnterDataConfiguration> parseConfigurationLine(std::string_view line) {
    return readConfiguration(line).configuration;
}

EnterDataLines enterDataLines(const EnterDataRecord& r, const std::string& programDir) {
    Lines l;
    auto section = [&](const RecordedFile& file) {
        l.push_back(pathLine(file.path, programDir));
        l.push_back(contextLine(file.context));
    };
    l.push_back(join({field(r.source), field(r.intType), field(r.palette)}));
    l.push_back("Files");
    l.push_back("Configuration");
    l.push_back(configurationLine(r.configuration));
    l.push_back("Reference " + plainText(r.iRefFile));
    if (!r.newRun) {
        if (r.iRefFile == 1) section(r.reference);
        l.push_back("Calibration " + plainText(r.iCalFile));
        if (r.iCalFile == 1) section(r.calibration);
        l.push_back("Background " + plainText(r.iBckFile));
        if (r.iBckFile == 1) section(r.background);
    }
    l.push_back("Samples number " + plainText(r.configuration.NbSamples + 1));

    EnterDataLines out;
    out.fastStart.push_back(kw(Keyword::EnterData));
    out.fastStart.insert(out.fastStart.end(), l.begin(), l.end());
    if (!r.newRun)
        for (const RecordedFile& file : r.dataFiles) section(file);
    out.history = std::move(l);
    return out;
}

int recordedDataFiles(int count, bool newRun) {
    constexpr int kDataRows = 16;
    if (newRun) return 0;
    return count > kDataRows ? 1 : std::max(count, 0);
}

bool moreDataSections(ReplayReader& in, int read, int count, bool newRun) {
    if (read >= recordedDataFiles(count, newRun)) return false;
    // A path line holds the path and the short name: never a keyword alone. The end of the file after the
    // first file ends the files as a keyword does: a serial run's input of the file it treats may end the
    // history (its last file's input, or an OK after the run). Cut anywhere else, the block is short.
    const std::optional<std::string> next = in.peekLine();
    if (!next) return read != 1;
    return !keywordOf(trimmed(*next));
}

bool isPathLine(std::string_view line) {
    const PathLine p = parsePathLine(line, "");
    return !p.name.empty() && shortName(p.path) == p.name;
}

std::optional<std::string> configurationRefusal(std::string_view line) {
    ConfigurationRead read = readConfiguration(line);
    if (read.configuration) return std::nullopt;
    return std::move(read.refusal);
}

std::optional<EnterDataRecord> readEnterDataBlock(ReplayReader& in, const std::string& programDir,
                                                  bool fastStart, BlockReadError* error) {
    const auto fail = [&](int32_t line, std::string why) -> std::optional<EnterDataRecord> {
        if (error) *error = {line, std::move(why)};
        return std::nullopt;
    };
    const auto failHere = [&](std::string why) { return fail(in.count(), std::move(why)); };
    // The end of the file cuts the block short.
    const auto cutShort = [&]() { return fail(in.count() + 1, ""); };
    // A line the restore reads as an item, read whole: a comma in it would end the item there and give the
    // rest of the line to the next read. Leading blanks are no part of an item. `why` holds the reason a
    // line the block stops at does not read.
    std::string why;
    const auto withoutLeadingBlanks = [](std::string& l) {
        l.erase(0, l.find_first_not_of(' ') == std::string::npos ? l.size() : l.find_first_not_of(' '));
    };
    const auto itemLine = [&](const char* what) -> std::optional<std::string> {
        std::optional<std::string> l = in.line();
        if (!l) return std::nullopt;
        if (const auto comma = commaRefusal(*l)) {
            why = what + *comma;
            return std::nullopt;
        }
        withoutLeadingBlanks(*l);
        return l;
    };
    // No line, or a line that does not read.
    const auto failed = [&]() { return why.empty() ? cutShort() : failHere(why); };
    // A file's values line, read as the restore reads it (whole, or as an item without its leading blanks),
    // the one check for the files of every role (`entry` FileRow) and every data file (DataFileRow).
    const auto valuesLine = [&](bool whole, const char* what,
                                ValueEntry entry) -> std::optional<FileContextTexts> {
        std::optional<std::string> l = in.line();
        if (!l) return std::nullopt;
        if (!whole) withoutLeadingBlanks(*l);
        if (const auto refused = contextLineRefusal(*l, entry)) {
            why = what + *refused;
            return std::nullopt;
        }
        return contextTexts(*l);
    };

    EnterDataRecord r;
    const auto first = itemLine("the source line");
    if (!first) return failed();
    if (first->empty()) return failHere("the source line is empty");
    {
        const std::vector<std::string> f = fieldsOf(*first);
        r.source = at(f, 0);
        r.intType = at(f, 1);
        r.palette = at(f, 2);
    }
    if (!itemLine("the \"Files\" line") || !itemLine("the \"Configuration\" line")) return failed();
    const auto config = itemLine("the configuration line");
    if (!config) return failed();
    ConfigurationRead c = readConfiguration(*config);
    if (!c.configuration) return failHere(std::move(c.refusal));
    r.configuration = *c.configuration;

    // A role section: path line whole, values line as an item or whole.
    auto section = [&](RecordedFile& file, bool valuesWhole, const char* what,
                       ValueEntry entry = ValueEntry::FileRow) -> bool {
        const auto path = in.line();
        const auto context = path ? valuesLine(valuesWhole, what, entry) : std::nullopt;
        if (!context) return false;
        file.path = parsePathLine(*path, programDir).path;
        file.context = *context;
        return true;
    };
    auto isSamplesLine = [](const std::string& line) {
        const std::vector<std::string> f = fieldsOf(line);
        return at(f, 0) == "Samples" && at(f, 1) == "number";
    };
    // A role line: its word, then its flag, 0 or 1. Nothing when it is not, with the reason in `why`.
    auto flagOf = [&](const std::string& line, const char* word) -> std::optional<bool> {
        const std::vector<std::string> f = fieldsOf(line);
        if (at(f, 0) != word) {
            why = quotedExcerpt(line) + " stands where \"" + word + " 0\" or \"" + word + " 1\" is expected";
            return std::nullopt;
        }
        if (at(f, 1) != "0" && at(f, 1) != "1") {
            why = "the flag of \"" + std::string(word) + "\" (field 2) is " + quotedExcerpt(at(f, 1)) +
                  ": 0 (no file) or 1";
            return std::nullopt;
        }
        return at(f, 1) == "1";
    };

    // A block written while the batch input was open has no role sections and goes from "Reference"
    // to "Samples number".
    auto reference = in.line();
    if (!reference) return cutShort();
    const std::optional<bool> referenceFlag = flagOf(*reference, "Reference");
    if (!referenceFlag) return failHere(why);
    std::optional<std::string> samples;
    if (*referenceFlag) {
        r.iRefFile = 1;
        const auto next = in.line();
        if (!next) return cutShort();
        if (isSamplesLine(*next)) {
            r.newRun = true;
            samples = next;
        } else {
            const auto context = valuesLine(false, "the reference's values line", ValueEntry::FileRow);
            if (!context) return failed();
            r.reference = {parsePathLine(*next, programDir).path, *context};
        }
    }
    if (!samples) {
        const auto calibration = itemLine("the \"Calibration\" line");
        if (!calibration) return failed();
        if (isSamplesLine(*calibration)) {
            r.newRun = true;
            samples = calibration;
        } else {
            const std::optional<bool> calibrationFlag = flagOf(*calibration, "Calibration");
            if (!calibrationFlag) return failHere(why);
            if (*calibrationFlag) {
                r.iCalFile = 1;
                if (!section(r.calibration, true, "the calibration's values line")) return failed();
            }
            const auto background = in.line();
            if (!background) return cutShort();
            const std::optional<bool> backgroundFlag = flagOf(*background, "Background");
            if (!backgroundFlag) return failHere(why);
            if (*backgroundFlag) {
                r.iBckFile = 1;
                if (!section(r.background, true, "the background's values line")) return failed();
            }
            samples = in.line();
            if (!samples) return cutShort();
        }
    }

    const int32_t samplesLine = in.count();
    const std::vector<std::string> f = fieldsOf(*samples);
    if (!isSamplesLine(*samples))
        return failHere(quotedExcerpt(*samples) + " stands where \"Samples number\" and the number of data "
                                                  "files are expected");
    const auto count = int16Of(at(f, 2));
    if (!count || *count < 1 || std::to_string(*count) != at(f, 2))
        return failHere("the number of data files (field 3 of \"Samples number\") is " +
                        quotedExcerpt(at(f, 2)) + ": a whole number of 1 or more");
    r.configuration.NbSamples = static_cast<int16_t>(*count - 1);
    if (fastStart) return r;
    for (int i = 0; moreDataSections(in, i, *count, r.newRun); ++i) {
        RecordedFile file;
        if (!section(file, false, "a data file's values line", ValueEntry::DataFileRow)) return failed();
        r.dataFiles.push_back(std::move(file));
    }
    // The recorder names every file it treats: all the files counted, or the one file a serial run treats
    // at a time. Sections beyond those are counted to be named: their files would be dropped unread.
    if (r.newRun) return r;
    size_t named = r.dataFiles.size();
    for (auto next = in.peekLine(); next && isPathLine(*next); next = in.peekLine()) {
        in.line();
        in.line();
        ++named;
    }
    if (named != r.dataFiles.size() ||
        (named != static_cast<size_t>(recordedDataFiles(*count, false)) && named != 1))
        return fail(samplesLine, "\"Samples number " + at(f, 2) + "\" counts " + at(f, 2) +
                                     " data files, and the block names " + std::to_string(named) +
                                     (named == 0 ? " (a data file's path and values follow the line)" : ""));
    return r;
}

// ---- "Filter" and "Q_extension"

std::string filterLine(const FilterRecord& r) {
    std::string line = r.type + " " + r.symmetry + " " + r.repeat;
    for (const std::string& box : r.boxes) line += " " + box;
    return line;
}

Lines filterRecord(const FilterRecord& r) {
    return {kw(Keyword::Filter), filterLine(r)};
}

namespace {
// One pass from the left over the line, whose length stays the same: where a blank is followed by a
// blank, the first goes and a blank is added at the end, and the pass goes on after the second. Built in
// one sweep (a line of a megabyte of blanks is read as fast as a short one): `from` runs over the line
// and the blanks added behind it.
std::string filterBlanksTaken(std::string_view line) {
    std::string_view s = line;
    std::string shifted;
    if (!s.empty() && s[0] == ' ') {
        shifted = std::string(s.substr(1)) + " ";
        s = shifted;
    }
    const size_t n = s.size();
    const auto at = [&](size_t k) { return k < n ? s[k] : ' '; };
    std::string out;
    out.reserve(n);
    size_t from = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const bool pair = at(from) == ' ' && at(from + 1) == ' ';
        out += pair ? ' ' : at(from);
        from += pair ? 2 : 1;
    }
    if (n > 0) out += at(from);
    return out;
}
} // namespace

FilterRecord parseFilterLine(std::string_view line) {
    const std::vector<std::string> f = fieldsOf(filterBlanksTaken(line));
    FilterRecord r;
    r.type = at(f, 0);
    r.symmetry = at(f, 1);
    r.repeat = at(f, 2);
    for (size_t i = 0; i < 24; ++i) r.boxes[i] = i + 3 < f.size() ? f[i + 3] : "0";
    return r;
}

std::optional<std::string> filterLineRefusal(std::string_view line) {
    // The blanks the reading moves to the end are no fields.
    const std::vector<std::string> f = withoutEmptyEnd(fieldsOf(filterBlanksTaken(line)));
    if (f.size() == 27) return std::nullopt;
    return "the filter line holds " + std::to_string(f.size()) +
           " fields of the 27 it takes (type, symmetry, repeat count and the 24 boxes)";
}

Lines qExtensionRecord(const QExtensionRecord& r) {
    return {kw(Keyword::QExtension), field(r.qext) + " " + field(r.subpix) + " 0 0 "};
}

QExtensionRecord parseQExtensionLine(std::string_view line) {
    const std::vector<std::string> f = fieldsOf(line);
    if (at(f, 0).empty()) return {"OFF", "OFF"};
    return {f[0], at(f, 1)};
}

std::optional<std::string> qExtensionLineRefusal(std::string_view line) {
    const std::vector<std::string> f = withoutEmptyEnd(fieldsOf(line));
    // An empty first field turns both switches off.
    if (at(f, 0).empty()) return std::nullopt;
    if (f.size() != 4)
        return "the line holds " + std::to_string(f.size()) +
               " fields of the 4 it takes (Q extension, sub-pixels, 0, 0)";
    const char* const names[] = {"the Q extension", "the sub-pixels"};
    for (size_t i = 0; i < 2; ++i)
        if (f[i] != "ON" && f[i] != "OFF")
            return std::string(names[i]) + " (field " + std::to_string(i + 1) + ") " + quotedExcerpt(f[i]) +
                   " is not ON or OFF";
    for (size_t i = 2; i < 4; ++i)
        if (!numberOf(f[i]))
            return "field " + std::to_string(i + 1) + " " + quotedExcerpt(f[i]) + " is not a number";
    return std::nullopt;
}

// ---- "Hole"

Lines holeRecord(const HoleRecord& r) {
    std::string line = field(r.shape) + " " + plainText(r.index) + " " + plainText(r.points);
    for (int16_t v : r.values) line += " " + plainText(v);
    return {kw(Keyword::Hole), line};
}

HoleRecord restoreRecord(int16_t pointsOfHole1) {
    return {"restore", 1, pointsOfHole1, {}};
}

std::optional<HoleRecord> parseHoleLine(std::string_view line) {
    const std::vector<std::string> f = fieldsOf(line);
    HoleRecord r;
    r.shape = at(f, 0);
    if (r.isRestore()) {
        r.index = int16Of(at(f, 1)).value_or(1);
        r.points = int16Of(at(f, 2)).value_or(0);
        return r;
    }
    if (f.size() < 23) return std::nullopt;
    const auto index = int16Of(f[1]), points = int16Of(f[2]);
    if (!index || !points || *index < 1 || *index > 10) return std::nullopt;
    r.index = *index;
    r.points = *points;
    for (size_t v = 0; v < 20; ++v) {
        const auto value = int16Of(f[v + 3]);
        if (!value) return std::nullopt;
        r.values[v] = *value;
    }
    return r;
}

// ---- "Store QOLMIR"

// The suffix as typed: the box takes none that its line would not give back (a blank among them).
Lines storeQolmirRecord(const std::string& suffix) {
    return {kw(Keyword::StoreQolmir), suffix};
}

// ---- "MAPparameters"

Lines mapParametersRecord(const MapParametersRecord& r) {
    return {kw(Keyword::MapParameters),
            join({field(r.source), field(r.intType), field(r.palette), field(r.maximum), field(r.minimum),
                  field(r.scales), field(r.unit), field(r.grid)})};
}

namespace {
std::vector<std::string> mapFields(std::string_view line) {
    std::vector<std::string> f = fieldsOf(line);
    // Older records hold a maximum in thousands or millions with its blanks ("12.5 * E06"): one field.
    if (f.size() >= 10 && f[4] == "*" && (f[5] == "E03" || f[5] == "E06")) {
        f[3] += " * " + f[5];
        f.erase(f.begin() + 4, f.begin() + 6);
    }
    return f;
}
} // namespace

std::optional<MapParametersRecord> parseMapParametersLine(std::string_view line) {
    const std::vector<std::string> f = mapFields(line);
    if (f.size() < 8) return std::nullopt;
    return MapParametersRecord{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

std::optional<std::string> mapParametersLineRefusal(std::string_view line) {
    const std::vector<std::string> f = withoutEmptyEnd(mapFields(line), 8);
    if (f.size() != 8) return "the line holds " + std::to_string(f.size()) + " fields of the 8 it takes";
    if (!isIntensityType(f[1]))
        return "the intensity type (field 2) " + quotedExcerpt(f[1]) + " is not one the map draws";
    // The captions the three switches have had; an empty word leaves its switch off.
    const std::pair<const char*, std::vector<std::string_view>> words[] = {
        {"the scales word", {"", "Map_scales_on", "Map_scales_off"}},
        {"the unit word", {"", "Map_Unit:_A-1", "Map_Unit:_cell", "Map_unit:_cell"}},
        {"the grid word", {"", "Map_grid_on", "grid_on", "Map_grid_off"}}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& [name, known] = words[i];
        if (std::ranges::find(known, f[5 + i]) == known.end())
            return std::string(name) + " (field " + std::to_string(6 + i) + ") " + quotedExcerpt(f[5 + i]) +
                   " is none of its captions";
    }
    return std::nullopt;
}

std::optional<float> mapLimitOf(std::string_view text) {
    // The older " * E03" and " * E06" forms; "E3" and "E6" read as exponents anyway.
    std::string_view t = text;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    double scale = 1;
    for (const auto& [suffix, factor] :
         {std::pair{"* E03", 1e3}, std::pair{"* E06", 1e6}, std::pair{"*E03", 1e3}, std::pair{"*E06", 1e6}}) {
        if (t.ends_with(suffix)) {
            t.remove_suffix(std::string_view(suffix).size());
            scale = factor;
            break;
        }
    }
    const std::optional<double> v = numberOf(t);
    return singleOf(v ? std::optional<double>(*v * scale) : std::nullopt);
}

// ---- "GRAPHparameters"

Lines graphParametersRecord(const GraphParametersRecord& r) {
    return {kw(Keyword::GraphParameters),
            join({field(r.xmin), field(r.xmax), field(r.ymin), field(r.ymax), field(r.abscissa),
                  field(r.ordinate), field(r.symbolWidth), field(r.symbolSize), field(r.fontName),
                  field(r.fontStyle), field(r.fontSize), plainText(r.ierrbar), plainText(r.ibacksub),
                  field(r.qext), field(r.subpix), "0", "0"})};
}

std::optional<GraphParametersRecord> parseGraphParametersLine(std::string_view line, std::string* why) {
    const auto refused = [why](const char* text) {
        if (why) *why = text;
        return std::nullopt;
    };
    std::vector<std::string> f = withoutEmptyEnd(fieldsOf(line), 17);
    if (f.size() < 15) return refused("has too few fields");
    // Older records hold the font name with its blanks ("MS Sans Serif"): the fields beyond the
    // seventeen belong to it, so the name is what lies between the eight fields before it and the
    // eight after it. No name of the font list has more than three words.
    const size_t extra = f.size() > 17 ? f.size() - 17 : 0;
    if (extra > 2) return refused("has more fields than its layout and a font name hold");
    std::string font = f[8];
    for (size_t i = 1; i <= extra; ++i) font += " " + f[8 + i];
    auto after = [&](size_t i) { return f[i + extra]; };
    // Fields taken into the name by mistake shift the switches: they no longer read.
    const auto onOff = [](const std::string& s) { return s == "ON" || s == "OFF"; };
    const auto zeroOne = [](const std::string& s) { return s == "0" || s == "1"; };
    const bool noSwitches = after(13).empty();
    if (!zeroOne(after(11)) || !zeroOne(after(12)) ||
        (!noSwitches && (!onOff(after(13)) || !onOff(after(14)))))
        return refused("has switches that do not read");
    return GraphParametersRecord{f[0],
                                 f[1],
                                 f[2],
                                 f[3],
                                 f[4],
                                 f[5],
                                 f[6],
                                 f[7],
                                 textOfField(font),
                                 after(9),
                                 after(10),
                                 static_cast<int16_t>(after(11) == "1"),
                                 static_cast<int16_t>(after(12) == "1"),
                                 noSwitches ? "OFF" : after(13),
                                 noSwitches ? "OFF" : after(14)};
}

// ---- "Model"

Lines modelRecord(const ModelRecord& r) {
    return {kw(Keyword::Model), plainText(r.imodel) + " " + real(r.rangeMD)};
}

namespace {
std::optional<ModelRecord> modelOf(const std::vector<std::string>& f) {
    const auto kind = int16Of(at(f, 0));
    if (!kind) return std::nullopt;
    return ModelRecord{*kind, singleOf(at(f, 1)).value_or(1.0f)};
}
} // namespace

std::optional<ModelRecord> parseModelLine(std::string_view line) {
    return modelOf(fieldsOf(line));
}

std::optional<std::string> modelLineRefusal(std::string_view line) {
    const std::vector<std::string> f = fieldsOf(line);
    const std::optional<ModelRecord> r = modelOf(f);
    if (!r || r->imodel < 0 || r->imodel > 5)
        return "the map kind (field 1) " + quotedExcerpt(at(f, 0)) + " is not one of 0 to 5";
    if (r->imodel < 4 || at(f, 1).empty()) return std::nullopt;
    const std::optional<float> range = singleOf(at(f, 1));
    if (!range || !(*range >= kMinModelRange && *range <= kMaxModelRange))
        return "the model-data range (field 2) " + quotedExcerpt(at(f, 1)) + " is not a number from " +
               generalSingle(kMinModelRange) + " to " + generalSingle(kMaxModelRange);
    return std::nullopt;
}

// ---- "Multiple_data_files"

Lines multipleDataFilesRecord(const MultipleDataFilesRecord& r) {
    std::string line = plainText(r.imult);
    for (size_t i = 0; i < r.ratios.size() && i < 20; ++i) line += " " + real(r.ratios[i]);
    return {kw(Keyword::MultipleDataFiles), line};
}

std::optional<MultipleDataFilesRecord> parseMultipleDataFilesLine(std::string_view line) {
    const std::vector<std::string> f = fieldsOf(line);
    const auto mode = int16Of(at(f, 0));
    if (!mode) return std::nullopt;
    MultipleDataFilesRecord r{*mode, {}};
    for (size_t i = 1; i < f.size() && i <= 20; ++i) {
        if (f[i].empty()) continue; // a trailing blank
        const auto v = singleOf(f[i]);
        if (!v) return std::nullopt;
        r.ratios.push_back(*v);
    }
    return r;
}

std::optional<std::string>
multipleDataFilesRefusal(std::string_view line, int32_t files,
                         const std::function<std::optional<std::string>(int32_t, float)>& leavesNoData) {
    const std::vector<std::string> f = fieldsOf(line);
    const std::optional<double> mode = numberOf(at(f, 0));
    if (!mode || *mode != std::trunc(*mode) || *mode < 0 || *mode > 5)
        return "the mode (field 1) " + quotedExcerpt(at(f, 0)) +
               " is not one of the several-files choices, a whole number from 0 to 5";
    const bool forced = *mode == 5;
    const int32_t loaded = std::clamp(files, 0, 20);
    // The ratios as the reading takes them (an empty field is passed over), one for each data file in turn.
    int32_t file = 0;
    for (size_t k = 1; k < f.size(); ++k) {
        if (f[k].empty()) continue;
        ++file;
        const std::string field = "(field " + std::to_string(k + 1) + ") " + quotedExcerpt(f[k]);
        const std::string ratio = "the forced ratio of data file " + std::to_string(file) + " " + field;
        const std::optional<float> r = singleOf(f[k]);
        if (!r || (forced && !takesForcedRatio(*r))) return ratio + " is not " + forcedRatioRange();
        if (!forced) continue;
        if (file > std::max(loaded, 3))
            return "field " + std::to_string(k + 1) + " " + quotedExcerpt(f[k]) +
                   " is a forced ratio for data file " + std::to_string(file) + ", and " +
                   std::to_string(loaded) + (loaded == 1 ? " data file is loaded" : " data files are loaded");
        if (file <= loaded && leavesNoData)
            if (const std::optional<std::string> why = leavesNoData(file, *r)) return ratio + " " + *why;
    }
    if (forced && file < loaded)
        return "the forced ratio of data file " + std::to_string(file + 1) + " (field " +
               std::to_string(f.size() + 1) + ") is missing";
    return std::nullopt;
}

bool takesForcedRatio(float ratio) {
    return ratio >= FLT_MIN && ratio <= FLT_MAX;
}

std::string forcedRatioRange() {
    return "a number from " + exactSingle(FLT_MIN) + " to " + exactSingle(FLT_MAX);
}

// ---- Small records

Lines fitContextRecord(int16_t layer) {
    return {kw(Keyword::FitContext), plainText(layer)};
}

std::optional<std::string> fitContextLineRefusal(std::string_view line) {
    const std::vector<std::string> f = withoutEmptyEnd(fieldsOf(line), 1);
    if (f.size() != 1)
        return "the line holds " + std::to_string(f.size()) + " fields of the 1 it takes (the layer)";
    const std::optional<double> layer = numberOf(f[0]);
    if (!layer || *layer != std::trunc(*layer) || *layer < INT16_MIN || *layer > INT16_MAX)
        return "the layer (field 1) " + quotedExcerpt(f[0]) + " is not a whole number";
    return std::nullopt;
}

Lines proposeParamRecord() {
    return {kw(Keyword::ProposeParam), " "};
}

Lines demoRecord(const DemoRecord& r) {
    return {kw(Keyword::Demo), field(r.a) + " " + field(r.b)};
}

std::optional<DemoRecord> parseDemoLine(std::string_view line) {
    const std::vector<std::string> f = fieldsOf(line);
    if (f.size() < 2) return std::nullopt;
    return DemoRecord{f[0], f[1]};
}

// ---- "FitOK"

Lines fitOKRecord(std::optional<FitStop> stop) {
    if (!stop) return {kw(Keyword::FitOK)};
    if (stop->evaluations > 0)
        return {kw(Keyword::FitOK), std::string(kFinalStopMark) + " " + plainText(stop->evaluations)};
    return {kw(Keyword::FitOK), std::string(kFitStopMark) + " " + plainText(stop->cycle)};
}

bool isFitStopMark(std::string_view item) {
    const std::string first = at(fieldsOf(item), 0);
    return first == kFitStopMark || first == kFinalStopMark;
}

std::optional<FitStop> parseFitStopMark(std::string_view line) {
    const std::vector<std::string> f = fieldsOf(line);
    if (f.size() != 2 || (f[0] != kFitStopMark && f[0] != kFinalStopMark) || f[1].empty() ||
        f[1].size() > 9 || f[1].find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int32_t n = std::stoi(f[1]);
    if (n < 1) return std::nullopt;
    return f[0] == kFitStopMark ? FitStop{n, 0} : FitStop{0, n};
}

// ---- The fit block

namespace {

bool isStatus(std::string_view s) {
    return s == "fitted" || s == "fixed" || s == "linked";
}

std::string parameterLine(const FitParameter& p, bool withCode) {
    std::string line = withCode ? plainText(p.code) + " " : std::string();
    line += join({trimmed(p.value), trimmed(p.low), trimmed(p.high), field(p.status), plainText(p.ipa),
                  plainText(p.lpa)});
    if (p.ipa == 2) line += " " + join({plainText(p.linkpar), real(p.alink1), real(p.alink2)});
    return line;
}

// "The value (field 2) "x"": a field of a line named for a message.
std::string namedField(std::string_view name, size_t i, std::string_view text) {
    return "The " + std::string(name) + " (field " + std::to_string(i + 1) + ") " + quotedExcerpt(text);
}

// A line of the fit block that holds a comma, read as an item, would end there: why it is refused.
std::optional<std::string> blockCommaRefusal(std::string_view line) {
    const std::optional<std::string> comma = commaRefusal(line);
    if (!comma) return std::nullopt;
    return "The line" + *comma + ".";
}

// "The line holds 5 fields of the 6 ...": a line of too few or too many fields.
std::string fieldCount(size_t fields, size_t takes, std::string_view what) {
    return "The line holds " + std::to_string(fields) + (fields == 1 ? " field" : " fields") + " of the " +
           std::to_string(takes) + " " + std::string(what);
}

// A parameter line of a background (value, bounds, status, codes) or of a function (its name code first);
// nothing, with the reason in `why`, when a field does not read.
std::optional<FitParameter> parseParameterLine(std::string_view line, bool withCode, std::string& why) {
    const std::vector<std::string> f = fieldsOf(line);
    const size_t o = withCode ? 1 : 0;
    const auto refused = [&](std::string text) -> std::optional<FitParameter> {
        why = std::move(text) + ".";
        return std::nullopt;
    };
    const auto field = [&](const char* name, size_t i) { return namedField(name, i, at(f, i)); };
    if (f.size() < o + 6)
        return refused(fieldCount(f.size(), o + 6,
                                  withCode ? "a function's parameter takes (name code, value, low_limit, "
                                             "high_limit, status, status code, fitted rank)"
                                           : "a background parameter takes (value, low_limit, high_limit, "
                                             "status, status code, fitted rank)"));
    FitParameter p;
    const auto code = withCode ? int16Of(f[0]) : std::optional<int16_t>(0);
    if (!code) return refused(field("name code", 0) + " is not a whole number");
    const char* const names[] = {"value", "low_limit", "high_limit"};
    for (size_t i = o; i < o + 3; ++i)
        if (!numberOf(f[i])) return refused(field(names[i - o], i) + " is not a number");
    if (!isStatus(f[o + 3])) return refused(field("status", o + 3) + " is none of fitted, fixed, linked");
    const auto ipa = int16Of(f[o + 4]), lpa = int16Of(f[o + 5]);
    if (!ipa || *ipa < 0 || *ipa > 2) return refused(field("status code", o + 4) + " is not 0, 1 or 2");
    if (!lpa) return refused(field("fitted rank", o + 5) + " is not a whole number");
    p.code = *code;
    p.value = f[o];
    p.low = f[o + 1];
    p.high = f[o + 2];
    p.status = f[o + 3];
    p.ipa = *ipa;
    p.lpa = *lpa;
    if (p.ipa == 2) {
        const auto linkpar = int16Of(at(f, o + 6));
        if (!linkpar) return refused(field("linked parameter", o + 6) + " is not a whole number");
        const auto a1 = numberOf(at(f, o + 7)), a2 = numberOf(at(f, o + 8));
        if (!a1) return refused(field("link factor", o + 7) + " is not a number");
        if (!a2) return refused(field("link constant", o + 8) + " is not a number");
        p.linkpar = *linkpar;
        p.alink1 = *a1;
        p.alink2 = *a2;
    }
    return p;
}

// "word n": n, when the line is the word and a count within 0..most; else nothing, with the reason in
// `why` (`counted`: what is counted).
std::optional<int16_t> countAfter(const std::string& line, std::string_view word, int16_t most,
                                  std::string_view counted, std::string& why) {
    const std::vector<std::string> f = fieldsOf(line);
    const std::string count = "the count of " + std::string(counted);
    if (f[0] != word) {
        why = "\"" + std::string(word) + "\" is due here, with " + count + ".";
        return std::nullopt;
    }
    if (f.size() != 2) {
        why = fieldCount(f.size(), 2, "it takes (\"" + std::string(word) + "\" and " + count + ")") + ".";
        return std::nullopt;
    }
    const auto n = int16Of(f[1]);
    if (!n || *n < 0 || *n > most) {
        why = namedField("count of " + std::string(counted), 1, f[1]) + " is not a number from 0 to " +
              std::to_string(most) + ".";
        return std::nullopt;
    }
    return n;
}

bool startsFileBlock(const std::optional<std::string>& item) {
    return item && at(fieldsOf(*item), 0) == "background";
}

} // namespace

// Box texts are written trimmed: a blank would shift the fields after it.
std::string trimmed(std::string_view t) {
    const size_t first = t.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = t.find_last_not_of(' ');
    return std::string(t.substr(first, last - first + 1));
}

std::string fitContextLine(const FitContextValues& c) {
    std::string line;
    for (size_t i = 0; i < c.size(); ++i) {
        if (i > 0) line += ' ';
        line += field(trimmed(c[i]));
    }
    return line;
}

std::optional<int32_t> cycleCountOf(std::string_view text) {
    const std::string t = trimmed(text);
    if (t.empty()) return 0;
    const std::optional<double> v = strictNumber(t);
    // The nearest whole number of its single float, as the window has always taken it.
    if (!v || !(*v > -1 && *v < kMaxCycles + 1)) return std::nullopt;
    const double n = std::nearbyint(static_cast<float>(*v));
    if (n < 0 || n > kMaxCycles) return std::nullopt;
    return static_cast<int32_t>(n);
}

std::string cyclesRefused(std::string_view text) {
    return "The number of cycles " + quotedExcerpt(trimmed(text)) + " is not a number from 0 to " +
           std::to_string(kMaxCycles) + ".";
}

namespace {

// Why the fit window cannot take value i (from 0) of a context line.
std::optional<std::string> contextValueRefusal(size_t i, const std::string& text) {
    const auto value = [&](const char* name) {
        return std::string("The ") + name + " (field " + std::to_string(i + 1) + ") " + quotedExcerpt(text);
    };
    const auto notSingle = [&](const char* name) {
        return value(name) + " is not a number within the single floats (" + singleRange() + ").";
    };
    // The words of the window's choices, as it shows them (the multiple-files box may show none).
    const auto choice = [&](const char* name,
                            std::initializer_list<std::string_view> words) -> std::optional<std::string> {
        if (std::ranges::find(words, text) != words.end()) return std::nullopt;
        std::string list;
        for (std::string_view w : words)
            if (!w.empty()) list += (list.empty() ? "" : ", ") + std::string(w);
        return value(name) + " is none of the window's choices (" + list + ").";
    };
    switch (i) {
    case 2:
        return choice("robust fit", {"none", "Huber", "bisquare"});
    case 3:
        return choice("centre fit", {"no", "yes"});
    case 5:
        if (!cycleCountOf(text)) return cyclesRefused(text);
        break;
    case 6:
        if (const std::optional<float> p = singleOf(text); !p || !(*p > 0))
            return value("precision") + " is not a number above 0 within the single floats.";
        break;
    case 8:
        if (!singleOf(text)) return notSingle("k resolution");
        break;
    case 9:
        if (!singleOf(text)) return notSingle("angular resolution");
        break;
    case 10:
        return choice("background input", {"keyboard", "mouse"});
    case 11:
        return choice("centring", {"centered", "not_centered"});
    // A text the window may hold empty. (The sampling and the annealing change nothing: any text plays.)
    case 13:
        if (!text.empty() && !singleOf(text)) return notSingle("tilt");
        break;
    case 14:
        return choice("multiple files", {"", "single_function", "repeated_function", "straight"});
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> fitContextRefusal(const std::vector<std::string>& f) {
    for (size_t i = 0; i < f.size(); ++i)
        if (auto why = contextValueRefusal(i, f[i])) return why;
    return std::nullopt;
}

std::vector<std::string> fitContextFields(std::string_view line) {
    std::vector<std::string> f = fieldsOf(line);
    // The fields kept move down over the dropped ones in one sweep: `kept` of them so far, `next` the first
    // field not yet looked at.
    size_t kept = 0, next = 0;
    const auto keep = [&] {
        if (kept != next) f[kept] = std::move(f[next]);
        ++kept;
    };
    for (; kept + (f.size() - next) > 15 && next + 1 < f.size(); ++next)
        if (!f[next].empty() || f[next + 1].empty()) keep();
    for (; next < f.size(); ++next) keep();
    f.resize(kept);
    return f;
}

std::string fitFunctionLine(const FitFunction& fn) {
    return join({field(fn.name), plainText(fn.icetyp), plainText(fn.ityp), plainText(fn.parameters.size()),
                 plainText(fn.idisp), field(fn.cofactor)});
}

Lines fitBlockLines(const FitBlock& b) {
    Lines l;
    l.push_back(kw(b.repeated ? Keyword::FitRepeated : Keyword::Fit));
    l.push_back(fitContextLine(b.context));
    l.push_back("dimension " + plainText(b.idimfunc) + (b.abscissa.empty() ? "" : " " + b.abscissa));
    size_t parameters = 0;
    for (const FileBlock& file : b.files) {
        l.push_back("background " + plainText(file.background.size()));
        for (const FitParameter& p : file.background) l.push_back(parameterLine(p, false));
        if (file.tilt) l.push_back("tilt " + real(*file.tilt));
        l.push_back("functions " + plainText(file.functions.size()));
        for (const FitFunction& fn : file.functions) {
            l.push_back(fitFunctionLine(fn));
            for (const FitParameter& p : fn.parameters) l.push_back(parameterLine(p, true));
            parameters += fn.parameters.size();
        }
        parameters += file.background.size();
    }
    if (parameters > 0) l.push_back(kw(Keyword::FitTest));
    return l;
}

std::optional<std::vector<FileBlock>> readFileBlocks(ReplayReader& in, FitReadError* error) {
    std::optional<std::string> line;
    std::string why;
    // A line read whole, without the blanks around it as an item is read: a comma in it would end the item
    // there and give the rest of the line to the next read.
    auto next = [&] {
        line = in.line();
        if (!line) return false;
        *line = trimmed(*line);
        if (const auto comma = blockCommaRefusal(*line)) {
            why = *comma;
            return false;
        }
        return true;
    };
    auto fail = [&]() -> std::optional<std::vector<FileBlock>> {
        if (error) *error = {in.count() + (line ? 0 : 1), line.value_or("(end of file)"), why};
        return std::nullopt;
    };
    // A linked parameter names one before it. Values and bounds stay where the fit's single-float
    // arithmetic on them cannot overflow, a linked value as its link computes it too.
    std::vector<double> values;
    auto takes = [&](bool withCode) {
        const std::optional<FitParameter> p = parseParameterLine(*line, withCode, why);
        if (!p) return p;
        if (p->ipa == 2 && (p->linkpar < 1 || p->linkpar > static_cast<int>(values.size()))) {
            why = namedField("linked parameter", withCode ? 7 : 6, plainText(p->linkpar)) +
                  " is not a parameter before this one (1 to " + std::to_string(values.size()) + ").";
            return std::optional<FitParameter>();
        }
        for (const std::string* t : {&p->value, &p->low, &p->high})
            if (!(std::fabs(*numberOf(*t)) <= kMaxFitValue)) {
                why = "The value " + *t + " " + kTooLargeForFit + ".";
                return std::optional<FitParameter>();
            }
        const double linked =
            p->ipa == 2 ? p->alink1 * values[static_cast<size_t>(p->linkpar - 1)] + p->alink2 : 0.0;
        if (!(std::fabs(linked) <= kMaxFitValue)) {
            why = "Its linked value " + real(linked) + " " + kTooLargeForFit + ".";
            return std::optional<FitParameter>();
        }
        values.push_back(*numberOf(p->value));
        return p;
    };
    std::vector<FileBlock> files;
    do {
        FileBlock file;
        if (!next()) return fail();
        file.line = in.count();
        const auto npbck = countAfter(*line, "background", 3, "background parameters", why);
        if (!npbck) return fail();
        for (int i = 0; i < *npbck; ++i) {
            if (!next()) return fail();
            const auto p = takes(false);
            if (!p) return fail();
            file.background.push_back(*p);
        }
        if (!next()) return fail();
        if (const std::vector<std::string> f = fieldsOf(*line); f[0] == "tilt") {
            // The fit takes the tilt as a single float.
            if (!singleOf(numberOf(at(f, 1)))) {
                why = namedField("tilt", 1, at(f, 1)) + " is not a number within the single floats (" +
                      singleRange() + ").";
                return fail();
            }
            file.tilt = *numberOf(f[1]);
            if (!next()) return fail();
        }
        const auto nfunc = countAfter(*line, "functions", 50, "functions", why);
        if (!nfunc) return fail();
        for (int k = 0; k < *nfunc; ++k) {
            if (!next()) return fail();
            std::vector<std::string> ff = fieldsOf(*line);
            // An empty name: the line starts with the blank before the centring code, which the reading
            // drops. The fields are named as the line numbers them.
            const size_t named = ff.size() == 5 ? 0 : 1;
            if (!named) ff.insert(ff.begin(), std::string());
            if (ff.size() != 6) {
                why = fieldCount(ff.size(), 6,
                                 "a function takes (name, centring code, model number, parameter count, "
                                 "distribution flag, cofactor)") +
                      ".";
                return fail();
            }
            const auto field = [&](const char* name, size_t i) {
                return namedField(name, i - 1 + named, ff[i]);
            };
            const auto icetyp = int16Of(ff[1]), ityp = int16Of(ff[2]), nptyp = int16Of(ff[3]),
                       idisp = int16Of(ff[4]);
            if (!icetyp || *icetyp < 0 || *icetyp > 1)
                why = field("centring code", 1) + " is not 0 or 1.";
            else if (!ityp)
                why = field("model number", 2) + " is not a whole number.";
            else if (!nptyp || *nptyp < 0 || *nptyp > 30)
                why = field("parameter count", 3) + " is not a number from 0 to 30.";
            else if (!idisp || *idisp < 0 || *idisp > 1)
                why = field("distribution flag", 4) + " is not 0 or 1.";
            if (!why.empty()) return fail();
            FitFunction fn{ff[0], *icetyp, *ityp, *idisp, ff[5], {}, in.count()};
            for (int j = 0; j < *nptyp; ++j) {
                if (!next()) return fail();
                const auto p = takes(true);
                if (!p) return fail();
                fn.parameters.push_back(*p);
            }
            file.functions.push_back(std::move(fn));
        }
        files.push_back(std::move(file));
    } while (startsFileBlock(in.peekItem()));
    // The counts end the block: a line they leave (a parameter line once more, a function after "functions
    // 0") would be skipped, and the fit would run on the lines they took.
    const bool parameters = std::ranges::any_of(files, [](const FileBlock& f) {
        return !f.background.empty() ||
               std::ranges::any_of(f.functions, [](const FitFunction& fn) { return !fn.parameters.empty(); });
    });
    const std::optional<std::string> after = in.peekItem();
    const std::optional<Keyword> keyword = after ? keywordOf(*after) : std::nullopt;
    if (parameters ? keyword != Keyword::FitTest : after && !keyword) {
        line = in.item();
        why = parameters ? "The block's counts end it here, where \"FitTest\" is due."
                         : "The block's counts end it here, where the next record is due.";
        return fail();
    }
    return files;
}

std::string modelAbscissaRefused(std::string_view name) {
    return "The abscissa of the model (field 3) " + quotedExcerpt(name) +
           " is not one of the graph's abscissae, or the model is not one-dimensional.";
}

std::optional<DimensionLine> parseDimensionLine(std::string_view line, std::string_view fitType,
                                                std::string* why) {
    const auto refused = [why](std::string text) -> std::optional<DimensionLine> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    const std::vector<std::string> f = fieldsOf(line);
    if (f.empty() || f[0] != "dimension" || f.size() > 3) return refused("");
    const std::optional<double> n = numberOf(at(f, 1));
    const std::optional<int16_t> typeDimension = fitTypeDimension(trimmed(fitType));
    const std::string field = "The dimension of the model (field 2) " + quotedExcerpt(at(f, 1));
    if (!n || (*n != 1 && *n != 2)) return refused(field + " is not 1 or 2.");
    DimensionLine d{static_cast<int16_t>(*n), at(f, 2)};
    if (typeDimension && d.idimfunc != *typeDimension)
        return refused(field + " is not " + plainText(*typeDimension) + ", that of the fit type " +
                       quotedExcerpt(trimmed(fitType)) + ".");
    if (!d.abscissa.empty() && (d.idimfunc != 1 || !abscissaChoiceNamed(d.abscissa)))
        return refused(modelAbscissaRefused(d.abscissa));
    return d;
}

std::optional<FitBlock> readFitBlock(ReplayReader& in, bool repeated, FitReadError* error) {
    FitBlock b;
    b.repeated = repeated;
    auto fail = [&](const std::optional<std::string>& line, std::string why = {}) -> std::optional<FitBlock> {
        if (error) *error = {in.count() + (line ? 0 : 1), line.value_or("(end of file)"), std::move(why)};
        return std::nullopt;
    };
    // Both lines are read whole, as the fit window reads them: a comma would end an item there.
    const auto context = in.line();
    if (!context) return fail(context);
    if (const auto comma = blockCommaRefusal(*context)) return fail(context, *comma);
    const std::vector<std::string> f = fitContextFields(*context);
    if (f.size() < 14 || f.size() > 15)
        return fail(context,
                    fieldCount(f.size(), 15, "a fit context takes (14 without the multiple-files choice)") +
                        ".");
    if (const auto why = fitContextRefusal(f)) return fail(context, *why);
    for (size_t i = 0; i < f.size(); ++i) b.context[i] = f[i];
    const auto dimension = in.line();
    if (!dimension) return fail(dimension);
    if (const auto comma = blockCommaRefusal(*dimension)) return fail(dimension, *comma);
    std::string why;
    const std::optional<DimensionLine> d = parseDimensionLine(*dimension, b.context[0], &why);
    if (!d) return fail(dimension, why);
    b.idimfunc = d->idimfunc;
    b.abscissa = d->abscissa;
    auto files = readFileBlocks(in, error);
    if (!files) return std::nullopt;
    b.files = std::move(*files);
    return b;
}

// ---- Writing

bool keptInFastStart(Keyword k) {
    return k == Keyword::Filter || k == Keyword::GraphParameters || k == Keyword::MultipleDataFiles;
}

PlayedRecord::PlayedRecord(Keyword played) : before_(g.playedRecord) {
    g.playedRecord = kw(played);
}

PlayedRecord::~PlayedRecord() {
    g.playedRecord = before_;
}

namespace {

bool isFitBlock(std::optional<Keyword> k) {
    return k == Keyword::Fit || k == Keyword::FitRepeated;
}

// What a played step writes of its record: a fit block without the "FitTest" that closes it, which the
// replay plays, and writes, as a step of its own.
Lines playedPart(const Lines& lines) {
    if (!g.playedRecord.empty() && isFitBlock(keywordOf(g.playedRecord)) && lines.size() > 1 &&
        lines.back() == kw(Keyword::FitTest))
        return Lines(lines.begin(), lines.end() - 1);
    return lines;
}

} // namespace

bool recordedNow(const Lines& lines) {
    if (g.playedRecord.empty() || lines.empty()) return true;
    const std::optional<Keyword> played = keywordOf(g.playedRecord);
    const std::optional<Keyword> written = keywordOf(lines[0]);
    // A data-input block under the keyword the start-up wrote comes without one of its own.
    return written == played || (isFitBlock(played) && isFitBlock(written)) ||
           (played == Keyword::Filter && written == Keyword::QExtension) ||
           (played == Keyword::EnterData && !written);
}

bool appendRecord(const Lines& lines, bool alsoFastStart) {
    if (!recordedNow(lines) || demonstrationInForce()) return true;
    const std::string text = textOf(playedPart(lines));
    bool ok = appendWhole(g.nfHisto, g.histoPath, text);
    if (alsoFastStart) {
        int16_t number = 0;
        ok = appendWhole(number, g.fastPath, text) && ok;
    }
    return ok;
}

bool appendFastStart(const Lines& lines) {
    if (!recordedNow(lines) || demonstrationInForce()) return true;
    int16_t number = 0;
    return appendWhole(number, g.fastPath, textOf(lines));
}

bool rewriteFastStart(const Lines& lines) {
    if (demonstrationInForce()) return true;
    return rewriteWhole(g.fastPath, lines);
}

bool rewriteWhole(const std::string& path, const Lines& lines) {
    return rewriteWholeText(path, textOf(lines));
}

bool rewriteWholeText(const std::string& path, std::string_view text) {
    if (path.empty() || !textio::isWritablePath(path)) return false;
    const std::string scratch = path + ".new";
    textio::TextWriter w;
    if (!w.openOutput(scratch)) return false;
    w.print(text);
    std::error_code ec;
    if (!w.close()) {
        fs::remove(scratch, ec);
        return false;
    }
    fs::rename(scratch, path, ec);
    if (!ec) return true;
    fs::remove(scratch, ec);
    return false;
}

} // namespace history
