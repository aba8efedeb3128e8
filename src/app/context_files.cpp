#include "app/context_files.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logs.h"
#include "app/utilities.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";
constexpr int16_t kUnreadable = 20;

void log(const std::string& text) { logLine(text); }

enum class Outcome { Read, Empty, Bad, NegativeWavelength };

// A value of a context file; nothing when the text is not a number or does not fit a single.
std::optional<float> singleOf(std::string_view text) {
    std::optional<double> v = strictNumber(text);
    if (!v || !(std::fabs(*v) <= FLT_MAX)) return std::nullopt;
    return static_cast<float>(*v);
}

// A whole number: rounded halves to even, nothing when it does not fit 16 bits.
std::optional<int16_t> wholeOf(std::string_view text) {
    std::optional<double> v = strictNumber(text);
    if (!v) return std::nullopt;
    const double r = std::nearbyint(*v);
    if (!(r >= INT16_MIN && r <= INT16_MAX)) return std::nullopt;
    return static_cast<int16_t>(r);
}

// ---- One reader per file. A file's values are all checked before any is stored, so a faulty file
// leaves its variables as they were.

Outcome readChoice(textio::TextReader& in, std::string& target) {
    std::string item;
    in.readItem(item);
    log("infos_input check 1 strtmp_in=" + item);
    if (item.empty()) return Outcome::Empty;
    target = item;
    log("infos_input point 2");
    return Outcome::Read;
}

Outcome readWavDist(textio::TextReader& in) {
    return readChoice(in, g.LCWavDist);
}

Outcome readCalMeth(textio::TextReader& in) {
    return readChoice(in, g.LCCalMeth);
}

Outcome readSmooth(textio::TextReader& in) {
    std::string item;
    in.readItem(item);
    log("infos_input check 1 strtmp_in=" + item);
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
    log("infos_input check 1 strtmp_in=" + name);
    if (name.empty()) return Outcome::Empty;
    in.readItem(id);
    std::optional<int16_t> v;
    if (!id.empty() && !(v = wholeOf(id))) return Outcome::Bad;
    g.LComboSource = name;
    if (v) g.idsource = *v;
    log("infos_input point 2");
    return Outcome::Read;
}

Outcome readWavelengthDistance(textio::TextReader& in) {
    std::string wav, dist;
    in.readItem(wav);
    if (wav.empty()) return Outcome::Empty;
    in.readItem(dist);
    std::optional<float> w = singleOf(wav), d;
    if (!w || (!dist.empty() && !(d = singleOf(dist)))) return Outcome::Bad;
    g.EWav = *w;
    if (d) g.EDist = *d;
    log("infos_input point 3");
    return Outcome::Read;
}

Outcome readCentres(textio::TextReader& in) {
    std::string line;
    in.readItem(line);
    if (line.empty()) return Outcome::Empty;
    const std::vector<std::string> fields = textio::splitFields(line);
    if (fields.size() < 40) return Outcome::Bad;
    std::array<float, 40> values{};
    for (std::size_t i = 0; i < 40; ++i) {
        if (fields[i].empty()) continue; // an empty text stands for 0
        std::optional<float> v = singleOf(fields[i]);
        if (!v) return Outcome::Bad;
        values[i] = *v;
    }
    // X of slot k at k, Y at k + 20.
    for (int k = 1; k <= 20; ++k) {
        g.C_Centre(k) = fields[2 * k - 2];
        g.C_Centre(k + 20) = fields[2 * k - 1];
        g.Centre(k) = values[2 * k - 2];
        g.Centre(k + 20) = values[2 * k - 1];
    }
    g.ECentreX = g.Centre(g.Nbc + 1);
    g.ECentreY = g.Centre(g.Nbc + 21);
    log("infos_input point 4");
    return Outcome::Read;
}

Outcome readBeamCatcher(textio::TextReader& in) {
    std::string line;
    in.readItem(line);
    if (line.empty()) return Outcome::Empty;
    const std::vector<std::string> fields = textio::splitFields(line);
    if (fields.size() < 2) return Outcome::Bad;
    std::optional<float> radius, cell;
    if (!fields[0].empty() && !(radius = singleOf(fields[0]))) return Outcome::Bad;
    if (!fields[1].empty() && !(cell = singleOf(fields[1]))) return Outcome::Bad;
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
        std::optional<float> v = singleOf(value);
        if (!v) return Outcome::Bad;
        f = *v;
    }
    const auto [b, a, c] = factor;
    float waterFactor = 1.0f;
    std::string on = "off";
    if (static_cast<double>(g.EWav) * a * b * c != 0) {
        if (g.EWav < 0) return Outcome::NegativeWavelength;
        waterFactor = static_cast<float>(
            (a - std::exp(-static_cast<double>(b) * std::sqrt(static_cast<double>(g.EWav)))) * c);
        on = "on";
    }
    g.WF_B = b;
    g.WF_A = a;
    g.WF_C = c;
    g.WaterFactor = waterFactor;
    g.WaterFactorOn = on;
    return Outcome::Read;
}

Outcome readSampleCount(textio::TextReader& in) {
    std::string line;
    in.readLine(line);
    if (line.empty()) return Outcome::Empty;
    // The line printer writes " 3 ": a leading blank puts the number in the second field.
    const std::vector<std::string> fields = textio::splitFields(line);
    std::string number = fields[0];
    if (number.empty() && fields.size() > 1) number = fields[1];
    int16_t n = 0;
    if (!number.empty()) {
        std::optional<int16_t> v = wholeOf(number);
        if (!v) return Outcome::Bad;
        n = *v;
    }
    g.NbSamples = n;
    log("infos_input point 6");
    return Outcome::Read;
}

struct ContextFile {
    const char* name;  // in datv
    const char* label; // the setting a choice file holds, named in its messages; null for the others
    int16_t missingCode;
    int16_t emptyCode;
    Outcome (*read)(textio::TextReader&);
    std::vector<std::string> defaults; // written, line by line, when the file is missing or empty
};

// Beam centre (64.5, 64.5) for all 20 slots, each value followed by a blank as the writers leave it.
std::string neutralCentreLine() {
    std::string line;
    for (int i = 0; i < 40; ++i) line += "64.5 ";
    return line;
}

// No comma: the heading is read as one item.
const char* const kWaterFactorHeading = "Water factor (A - exp(-B * sqrt(wavelength))) * C";

// The same contents as the files installed in datv. The default factors leave the water factor off.
const std::array<ContextFile, 9>& contextFiles() {
    static const std::array<ContextFile, 9> files{{
        {"CWavDist.txt", "Data format", 1, 11, readWavDist, {"stored_values"}},
        {"Csmooth.txt", "Smoothing", 2, 12, readSmooth, {"0", "0"}},
        {"CalMeth.txt", "Calibration_method", 3, 13, readCalMeth, {"cell_by_cell"}},
        {"IDSource.txt", "Data_format", 7, 17, readSource, {"MOKQ_MO20_(ORN)", "1"}},
        {"MKQWavDist.txt", nullptr, 4, 14, readWavelengthDistance, {"6,2000"}},
        {"MKQcentre.txt", nullptr, 5, 15, readCentres, {neutralCentreLine()}},
        {"MKQradBC.txt", nullptr, 6, 16, readBeamCatcher, {"4 5"}},
        {"WaterFactor.txt", nullptr, 7, 16, readWaterFactor, {kWaterFactorHeading, "B=0", "A=0", "C=1"}},
        {"NbSamples.txt", nullptr, 8, 18, readSampleCount, {" 0 "}},
    }};
    return files;
}

bool writeDefaults(const std::string& path, const std::vector<std::string>& lines) {
    textio::TextWriter out;
    if (!out.openOutput(path)) return false;
    for (const std::string& line : lines) out.printLine(line);
    return out.close();
}

int16_t fail(const std::string& message) {
    g.ierror = kUnreadable;
    g.errmess = message;
    return g.ierror;
}

} // namespace

int16_t infos_input() {
    log("start of infos_input ");
    // A code left by an earlier call must not pass for this call's result.
    g.ierror = 0;
    int ifpar = 0;
    for (const ContextFile& file : contextFiles()) {
        ++ifpar;
        const bool choice = file.label != nullptr;
        const std::string relative = std::string("datv/") + file.name;
        const std::string path = g.CurrentDir + relative;
        if (choice) {
            log("infos_input ifpar=" + std::to_string(ifpar));
            log("infos_input point 1 file=" + path);
        }

        if (fileExists(path)) {
            textio::TextReader in;
            if (!in.open(path)) return fail("The file   " + relative + "   could not be read");
            const Outcome outcome = file.read(in);
            if (outcome == Outcome::Read) continue;
            if (outcome == Outcome::Bad) return fail("The file   " + relative + "   could not be read");
            if (outcome == Outcome::NegativeWavelength)
                return fail("The wavelength in   datv/MKQWavDist.txt   is negative: the water factor cannot "
                            "be computed");
            g.ierror = file.emptyCode;
            g.errmess = choice ? "no parameters in  " + relative + kNewLine + " Some will be set" + kNewLine +
                                     "Check " + file.label
                               : "no parameters in    " + relative;
        } else {
            g.ierror = file.missingCode;
            if (choice) {
                g.errmess = "There is no file   " + relative + kNewLine + "It will be created " + kNewLine +
                            "Check " + file.label;
                forms::MsgBox(g.errmess);
            } else {
                g.errmess = "There is no file    " + relative;
            }
        }
        // The caller calls again until the code is 0: the default content lets the next call go on.
        if (!writeDefaults(path, file.defaults))
            return fail("The file   " + relative + "   could not be written");
        return g.ierror;
    }
    return g.ierror;
}

bool writeContextFile(const std::string& relativePath, std::initializer_list<std::string> lines) {
    const std::string path = g.CurrentDir + relativePath;
    const bool ok = textio::writeLines(path, lines);
    if (!ok) log("Cannot write " + path);
    return ok;
}
