#include "app/context_files.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/logs.h"
#include "app/value_ranges.h"
#include "formats/read_entry.h"
#include "input_classic/source_table.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";

void log(const std::string& text) {
    logLine(text);
}

// Bad: a value that cannot be taken (not a number, beyond the single range, not one of the choices, too
// few values). NoWaterFactor: the file is sound but the water factor cannot be computed from it.
enum class Outcome { Read, Empty, Bad, NoWaterFactor };

// A whole number: rounded halves to even, nothing when it does not fit 16 bits.
std::optional<int16_t> wholeOf(std::string_view text) {
    std::optional<double> v = recordNumber(text);
    if (!v) return std::nullopt;
    const double r = std::nearbyint(*v);
    if (!(r >= INT16_MIN && r <= INT16_MAX)) return std::nullopt;
    return static_cast<int16_t>(r);
}

// ---- One reader per file. A file's values are all checked before any is stored, so that the defaults
// of a faulty file replace its values whole.

// A choice file: its first item, one of the choices the form offers.
Outcome readChoice(textio::TextReader& in, std::string& target,
                   std::initializer_list<std::string_view> choices) {
    std::string item;
    in.readItem(item);
    log("infos_input check 1 strtmp_in=" + excerpt(item));
    if (item.empty()) return Outcome::Empty;
    if (std::find(choices.begin(), choices.end(), item) == choices.end()) return Outcome::Bad;
    target = item;
    log("infos_input point 2");
    return Outcome::Read;
}

Outcome readWavDist(textio::TextReader& in) {
    return readChoice(in, g.LCWavDist, {"data_file", "stored_values"});
}

Outcome readCalMeth(textio::TextReader& in) {
    return readChoice(in, g.LCCalMeth, {"cell_by_cell", "line_column"});
}

Outcome readSmooth(textio::TextReader& in) {
    std::string item;
    in.readItem(item);
    log("infos_input check 1 strtmp_in=" + excerpt(item));
    if (item.empty()) return Outcome::Empty;
    std::optional<int16_t> v = wholeOf(item);
    if (!v) return Outcome::Bad;
    g.ismooth = *v;
    log("infos_input point 2");
    return Outcome::Read;
}

Outcome readSource(textio::TextReader& in) {
    std::string name, id;
    in.readItem(name);
    log("infos_input check 1 strtmp_in=" + excerpt(name));
    if (name.empty()) return Outcome::Empty;
    if (findSource(name) == nullptr) return Outcome::Bad; // the input form could not show it
    in.readItem(id);
    std::optional<int16_t> v;
    if (!id.empty() && !(v = wholeOf(id))) return Outcome::Bad;
    g.LComboSource = name;
    if (v) g.idsource = *v;
    log("infos_input point 2");
    return Outcome::Read;
}

// Why the last value a reader refused cannot be taken ("its value 2 \"-1\" (the distance) must be above
// 0"), for the file's message; empty when the file's form was wrong.
std::string refusedValue;

// Item `position` (from 1) of a context file as a value of its kind, by the rule every entry of such a
// value follows: a value refused is never taken, the file's defaults stand in for it.
std::optional<float> checkedItem(const std::string& text, ContextValue kind, std::size_t position) {
    const CheckedValue v = contextItem(kind, text);
    if (!v.value)
        refusedValue = "its value " + std::to_string(position) + " " + quotedExcerpt(text) + " (" +
                       contextValueName(kind) + ") " + v.refusal;
    return v.value;
}

Outcome readWavelengthDistance(textio::TextReader& in) {
    std::string wav, dist;
    in.readItem(wav);
    if (wav.empty()) return Outcome::Empty;
    in.readItem(dist);
    std::optional<float> w = checkedItem(wav, ContextValue::Wavelength, 1), d;
    if (!w || (!dist.empty() && !(d = checkedItem(dist, ContextValue::Distance, 2)))) return Outcome::Bad;
    g.EWav = *w;
    if (d) g.EDist = *d;
    log("infos_input point 3");
    return Outcome::Read;
}

// A line read whole: blanks alone are an empty file.
bool blankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

Outcome readCentres(textio::TextReader& in) {
    std::string line;
    in.readLine(line);
    if (blankLine(line)) return Outcome::Empty;
    const std::vector<std::string> fields = contextLineItems(line);
    if (fields.size() < 40) return Outcome::Bad;
    std::array<std::optional<float>, 40> values{};
    for (std::size_t i = 0; i < 40; ++i) {
        if (fields[i].empty()) continue;
        values[i] = checkedItem(fields[i], i % 2 == 0 ? ContextValue::CentreX : ContextValue::CentreY, i + 1);
        if (!values[i]) return Outcome::Bad;
    }
    // X of slot k at k, Y at k + 20. An empty item leaves the slot without that coordinate: its text is
    // empty (a box left empty, which the input refuses), and its 0 is no centre the file gives.
    for (int k = 1; k <= 20; ++k)
        for (const auto& [item, at, kind] : {std::tuple{2 * k - 2, k, ReadValue::CentreX},
                                             std::tuple{2 * k - 1, k + 20, ReadValue::CentreY}}) {
            const std::optional<float>& v = values[static_cast<std::size_t>(item)];
            g.C_Centre(at) = v ? fields[static_cast<std::size_t>(item)] : std::string();
            g.Centre(at) = v.value_or(0.0f);
            // The context's centre stands for the slot's next read.
            if (v) noteGiven(static_cast<int16_t>(k), kind);
        }
    g.ECentreX = g.Centre(g.Nbc + 1);
    g.ECentreY = g.Centre(g.Nbc + 21);
    log("infos_input point 4");
    return Outcome::Read;
}

Outcome readBeamCatcher(textio::TextReader& in) {
    std::string line;
    in.readLine(line);
    if (blankLine(line)) return Outcome::Empty;
    // " 5": a radius of 5, the cell size staying as it is.
    const std::vector<std::string> fields = contextLineItems(line);
    std::optional<float> radius, cell;
    if (!fields[0].empty() && !(radius = checkedItem(fields[0], ContextValue::Radius, 1)))
        return Outcome::Bad;
    if (fields.size() > 1 && !fields[1].empty() &&
        !(cell = checkedItem(fields[1], ContextValue::CellSize, 2)))
        return Outcome::Bad;
    if (radius) g.EradBC = *radius;
    if (cell) g.Ecell = *cell;
    log("infos_input point 5");
    return Outcome::Read;
}

Outcome readWaterFactor(textio::TextReader& in) {
    std::string heading;
    in.readItem(heading);
    if (heading.empty()) return Outcome::Empty;
    // Lines "B=...", "A=...", "C=..." in this order; the names are not checked. An empty value is 0.
    std::array<float, 3> factor{};
    for (float& f : factor) {
        std::string item;
        if (!in.readItem(item)) return Outcome::Bad;
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) return Outcome::Bad;
        const std::string value = item.substr(eq + 1);
        if (value.empty()) continue;
        const std::optional<double> number = recordNumber(value);
        const std::optional<float> v = number ? nearestSingle(*number) : std::nullopt;
        if (!v) return Outcome::Bad;
        f = *v;
    }
    const auto [b, a, c] = factor;
    const bool on = static_cast<double>(g.EWav) * a * b * c != 0;
    float waterFactor = 1.0f;
    if (on && g.EWav >= 0) {
        waterFactor = static_cast<float>(
            (a - std::exp(-static_cast<double>(b) * std::sqrt(static_cast<double>(g.EWav)))) * c);
        if (!std::isfinite(waterFactor)) return Outcome::Bad;
    }
    g.WF_B = b;
    g.WF_A = a;
    g.WF_C = c;
    // A negative wavelength has no square root: the factor stays off.
    const bool computed = on && g.EWav >= 0;
    g.WaterFactor = waterFactor;
    g.WaterFactorOn = computed ? "on" : "off";
    return on && !computed ? Outcome::NoWaterFactor : Outcome::Read;
}

Outcome readSampleCount(textio::TextReader& in) {
    std::string line;
    in.readLine(line);
    if (line.empty()) return Outcome::Empty;
    const std::optional<int16_t> n = sampleCountOf(line);
    if (!n) return Outcome::Bad;
    g.NbSamples = *n;
    log("infos_input point 6");
    return Outcome::Read;
}

struct ContextFile {
    const char* name;  // in datv
    const char* label; // the setting a choice file holds, named in its messages; null for the others
    int16_t missingCode;
    int16_t emptyCode;
    Outcome (*read)(textio::TextReader&);
    std::vector<std::string> defaults; // taken, and written line by line, when the file cannot be read
};

// Beam centre (64.5, 64.5) for all 20 slots, each value followed by a blank as the writers leave it.
std::string neutralCentreLine() {
    std::string line;
    for (int i = 0; i < 40; ++i) line += "64.5 ";
    return line;
}

// No comma: the heading is read as one item.
const char* const kWaterFactorHeading = "Water factor (A - exp(-B * sqrt(wavelength))) * C";

// The same contents as the files installed in datv. The default factors leave the water factor off. A
// number alone on its line is in the line printer's form, as the input forms write those files.
const std::array<ContextFile, 9>& contextFiles() {
    static const std::array<ContextFile, 9> files{{
        {"CWavDist.txt", "Data format", 1, 11, readWavDist, {"stored_values"}},
        {"Csmooth.txt", "Smoothing", 2, 12, readSmooth, {" 0 ", " 0 "}},
        {"CalMeth.txt", "Calibration_method", 3, 13, readCalMeth, {"cell_by_cell"}},
        {"IDSource.txt", "Data_format", 7, 17, readSource, {"MOKQ_MO20_(ORN)", "1"}},
        {"MKQWavDist.txt", nullptr, 4, 14, readWavelengthDistance, {" 6 ", " 2000 "}},
        {"MKQcentre.txt", nullptr, 5, 15, readCentres, {neutralCentreLine()}},
        {"MKQradBC.txt", nullptr, 6, 16, readBeamCatcher, {"4 5"}},
        {"WaterFactor.txt", nullptr, 7, 16, readWaterFactor, {kWaterFactorHeading, "B=0", "A=0", "C=1"}},
        {"NbSamples.txt", nullptr, 8, 18, readSampleCount, {" 0 "}},
    }};
    return files;
}

std::string relativePath(const ContextFile& file) {
    return std::string("datv/") + file.name;
}

// The default content of a file, taken into its variables as if read from the file.
void takeDefaults(const ContextFile& file) {
    std::string text;
    for (const std::string& line : file.defaults) text += line + "\r\n";
    textio::TextReader in(std::move(text));
    file.read(in);
}

// Reads one file into its variables; the fault that kept it from being read, if any.
std::optional<ContextFault> readContextFile(const ContextFile& file, const std::string& relative) {
    const bool choice = file.label != nullptr;
    textio::TextReader in;
    if (std::optional<ContextFault> fault = loadContextFile(relative, in, file.missingCode, choice))
        return fault;
    refusedValue.clear();
    switch (file.read(in)) {
    case Outcome::Read:
        return std::nullopt;
    case Outcome::Empty:
        if (choice) return ContextFault{file.emptyCode, "no parameters in  " + relative, " Some will be set"};
        return ContextFault{file.emptyCode, "no parameters in    " + relative,
                            "It will be written with the default values"};
    case Outcome::Bad:
        return ContextFault{kContextDamaged,
                            "The file   " + relative + "   holds a value that cannot be taken " +
                                (refusedValue.empty()
                                     ? "(not a number, out of range, not one of the choices, "
                                       "or too few values)"
                                     : "(" + refusedValue + ")")};
    case Outcome::NoWaterFactor:
        return ContextFault{kContextDamaged,
                            "The wavelength in   datv/MKQWavDist.txt   is negative: the water factor cannot "
                            "be computed",
                            "The water factor is off", false};
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> contextFileNames() {
    std::vector<std::string> names;
    for (const ContextFile& file : contextFiles()) names.push_back(relativePath(file));
    return names;
}

std::optional<ContextFault> loadContextFile(const std::string& relative, textio::TextReader& in,
                                            int16_t missingCode, bool choice) {
    const std::string path = g.CurrentDir + relative;
    // A pipe, a device or a folder under the name is no file: reading it could wait or never end.
    if (!textio::isOrdinaryFile(path)) {
        if (!textio::isWritablePath(path))
            return ContextFault{missingCode, "The file   " + relative +
                                                 "   is not an ordinary file (a folder, a pipe or a device "
                                                 "stands under its name)"};
        if (choice) return ContextFault{missingCode, "There is no file   " + relative, "It will be created "};
        return ContextFault{missingCode, "There is no file    " + relative,
                            "It will be created with the default values"};
    }
    if (!in.open(path, kMaxContextBytes)) {
        std::error_code ec;
        const bool tooLarge = std::filesystem::file_size(path, ec) > kMaxContextBytes && !ec;
        return ContextFault{kContextDamaged, "The file   " + relative +
                                                 (tooLarge ? "   is too large" : "   could not be read")};
    }
    return std::nullopt;
}

std::string settleContextFault(ContextFault fault, const std::string& relative,
                               const std::vector<std::string>& defaults, const std::string& lastLine) {
    if (fault.rewrite) {
        textio::TextWriter out;
        bool written = out.openOutput(g.CurrentDir + relative);
        for (const std::string& line : defaults) out.printLine(line);
        written = out.close() && written;
        if (!written) {
            log("Cannot write " + g.CurrentDir + relative);
            fault.remedy = "It cannot be written: the default values serve for this run only";
        }
    }
    std::string message = fault.what + kNewLine + fault.remedy;
    if (!lastLine.empty()) message += kNewLine + lastLine;
    log("Context file " + relative + ": " + message);
    forms::MsgBox(message);
    return message;
}

int16_t infos_input() {
    log("start of infos_input ");
    g.ierror = 0;
    g.errmess = " ";
    int ifpar = 0;
    for (const ContextFile& file : contextFiles()) {
        ++ifpar;
        const std::string relative = relativePath(file);
        if (file.label != nullptr) {
            log("infos_input ifpar=" + std::to_string(ifpar));
            log("infos_input point 1 file=" + g.CurrentDir + relative);
        }
        const std::optional<ContextFault> fault = readContextFile(file, relative);
        if (!fault) continue;

        // The defaults stand in for the file, which is written again with them; then the next file.
        if (fault->rewrite) takeDefaults(file);
        const std::string message = settleContextFault(
            *fault, relative, file.defaults, file.label != nullptr ? std::string("Check ") + file.label : "");
        if (g.ierror == 0) { // the first file reported gives the result
            g.ierror = fault->code;
            g.errmess = message;
        }
    }
    return g.ierror;
}

bool writeContextFile(const std::string& relativePath, std::initializer_list<std::string> lines) {
    const std::string path = g.CurrentDir + relativePath;
    const bool ok = textio::writeLines(path, lines);
    if (!ok) log("Cannot write " + path);
    return ok;
}

std::vector<std::string> contextLineItems(std::string_view line) {
    // Blanks before the first value are no part of it, and the blank the writers leave after the last one
    // ends the line: no item follows it.
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return textio::splitFields(line);
}

std::optional<int16_t> sampleCountOf(const std::string& line) {
    // The line printer writes " 3 ": a leading blank puts the number in the second field.
    const std::vector<std::string> fields = textio::splitFields(line);
    std::string number = fields[0];
    if (number.empty() && fields.size() > 1) number = fields[1];
    if (number.empty()) return int16_t{0};
    return wholeOf(number);
}
