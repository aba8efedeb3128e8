#include "masking/curve_store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "app/history.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/serial_run.h"
#include "formats/berlin_writer.h"
#include "masking/pixel_collector.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/file_factor.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {
const char* const kNewLine = "\n\r";
} // namespace

namespace curvestore {

namespace {

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string number(float v) {
    return plainText(v);
}

// j right-aligned in 4 characters; a longer number is not cut.
std::string rank(int32_t j) {
    std::string s = plainText(j);
    if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
    return s;
}

} // namespace

std::optional<std::string> suffixRefusal(std::string_view suffix) {
    const std::string refused = "The suffix \"" + std::string(suffix) + "\" cannot be used:" + kNewLine;
    if (suffix.find_first_of("/\\:") != std::string_view::npos || suffix.find("..") != std::string_view::npos)
        return refused + "the grouped data files are named after it in the tmp directory," + kNewLine +
               "so it may hold no \"/\", \"\\\", \":\" or \"..\"";
    // The history gives the suffix back to the replay, which stores under it what the user stored: its
    // record is one field of a line, and it is read whole where the suffix is due, but the replay looks
    // ahead through the file item by item (an item ends at a comma; blanks and quotes around it go).
    if (suffix.find(' ') != std::string_view::npos)
        return refused + "the history file records it as one field of a line," + kNewLine +
               "so it may hold no blank";
    textio::TextReader items{std::string(suffix)};
    for (std::string item; items.readItem(item);) {
        if (!history::keywordOf(item)) continue;
        if (history::isEndMark(item))
            return refused + "\"" + item + "\" is an end mark of the history file," + kNewLine +
                   "whose replay would end there";
        return refused + "\"" + item + "\" is a keyword of the history file," + kNewLine +
               "whose replay would read it as a step";
    }
    return std::nullopt;
}

std::string baseName(std::string_view path, bool wholeName) {
    const size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!wholeName) {
        const size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    }
    return std::string(name);
}

std::vector<std::string> uniqueNames(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::set<std::string> taken;
    for (const std::string& name : names) taken.insert(lowerCase(name));
    std::set<std::string> used;
    for (const std::string& name : names) {
        std::string unique = name;
        if (used.count(lowerCase(name)) != 0) {
            // A new name must not be one that a later file of the list holds as its own either.
            for (int n = 2;; ++n) {
                unique = name + "_" + std::to_string(n);
                const std::string key = lowerCase(unique);
                if (used.count(key) == 0 && taken.count(key) == 0) break;
            }
        }
        used.insert(lowerCase(unique));
        out.push_back(unique);
    }
    return out;
}

Normalisation normalisation(const NormalisationInput& in) {
    Normalisation n;
    if (in.distCal != 0) {
        // A data file's negative transmission has inverted its intensities, which the normalisation keeps:
        // its factor takes the transmission's size, as the correction's factors do.
        const float below = in.distCal * in.distCal * std::abs(in.trans) * in.monit * in.thick;
        if (below == 0) {
            // A data file without a thickness (or transmission, or monitor) cannot be normalised: its
            // curves are stored as they are, G = 1.
            n.missingDataFactor = true;
        } else {
            n.geomMonTrans = in.dist * in.dist * in.transCal * in.monitCal * in.thickCal / below;
        }
    }
    if (in.calav * n.geomMonTrans != 0) {
        const double cell = static_cast<double>(in.binning) * in.Ecell;
        const double dist = in.dist;
        n.solidAngle = in.icomax * cell * cell / (16 * std::atan(1.0) * dist * dist);
        n.G = n.geomMonTrans / in.calav;
    } else {
        n.G = 0;
    }
    if (n.G == 0) n.G = 1;
    return n;
}

std::vector<std::string> reportHeader(const ReportHeader& h) {
    std::string method;
    if (h.nnormt != 0) {
        method = "     ";
        if (h.nnormt == 1) method += " Cell by cell calibration     ";
        if (h.nnormt == 2) method += " Line-column averaging calibr.";
    }
    std::string mask = "mask type " + plainText(h.imask) + "   coordinates ";
    for (int32_t v : h.IXM) mask += plainText(v) + " ";
    const std::string angle = h.imask == 4 ? "angle" : "index";
    return {
        "data files                                                         transmissions",
        "sample file        " + h.dataPath + "     " + number(h.transData),
        "correction files ",
        "buffer     file    " + h.bufferPath + "     " + number(h.transBuffer),
        "nnormt =  " + plainText(h.nnormt),
        "calibration file   " + h.calibrationPath + "     " + number(h.transCalibration) + method,
        "background file    " + h.backgroundPath + "     " + number(h.transBackground),
        " ",
        mask,
        "center coordinates  " + number(h.centreX) + " " + number(h.centreY),
        "beam catcher size   " + number(h.radBC),
        "wave-length         " + number(h.wavelength),
        "S-D distance in mm  " + number(h.distance),
        "detector cell in mm " + number(h.cell),
        "Abs units factor    " + number(h.absFactor),
        "geometry_mon_trans  " + number(h.norm.geomMonTrans),
        "calibration average " + number(h.calav),
        "full solid angle    " +
            (h.norm.solidAngle ? number(static_cast<float>(*h.norm.solidAngle)) : std::string()),
        "G_mon_trans/cal_av  " + number(h.norm.G),
        " ",
        "In the filter : ",
        "pixel number                   : " + FD2(static_cast<float>(h.icomax), 20, 3),
        "average intensity <I>          : " + FD2(h.meanMask, 20, 3),
        "Variance  <(I-<I>)^2>           : " + FD2(h.variance, 20, 3),
        "Mean Square Deviation sqrt(Var): " + FD2(h.MSD, 20, 3),
        "MSD/sqrt(<I>)                  : " + FD2(h.msdRatio, 20, 3),
        " ",
        " rank    " + angle +
            "  data/monit        error    data/norm    data/norm       error      Icalc       raw data       "
            "error        Icalc     qx       qy        q ",
        "                  QOLMIR         QOLMIR   scaled TAVLOK    TAVLOK      TAVLOK                   "
        "scaled                    scaled",
    };
}

namespace {

// The numbers of a row that the report and the curve file work out from the point, in single precision.
struct RowNumbers {
    float perMonitor, errPerMonitor, normalised, sumNormalised, errNormalised, scaled;
};

RowNumbers rowNumbers(const Point& p, const RowScale& s) {
    const float M = s.monitor;
    return {p.I / M,     p.err / M,   s.G * p.I,
            s.G * p.sum, s.G * p.err, s.absFactor != 0 ? s.absFactor * p.I : p.I};
}

bool allFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

} // namespace

Beyond headerBeyond(const ReportHeader& h) {
    if (!allFinite({h.norm.geomMonTrans, h.norm.G})) return Beyond::normalisation;
    if (h.norm.solidAngle && !std::isfinite(static_cast<float>(*h.norm.solidAngle)))
        return Beyond::solidAngle;
    if (!allFinite({h.meanMask, h.variance, h.MSD, h.msdRatio})) return Beyond::filterStatistics;
    return Beyond::none;
}

Beyond rowBeyond(const Point& p, const RowScale& s) {
    if (!allFinite({p.x, p.I, p.err, p.sum, p.calc, p.qx, p.qy, p.q})) return Beyond::curve;
    const RowNumbers r = rowNumbers(p, s);
    if (!allFinite({r.perMonitor, r.errPerMonitor})) return Beyond::monitor;
    if (!allFinite({s.G, r.normalised, r.sumNormalised, r.errNormalised})) return Beyond::normalisation;
    if (!allFinite({r.scaled})) return Beyond::waterFactor;
    return Beyond::none;
}

std::string reportRow(const Point& p, const RowScale& s) {
    const RowNumbers r = rowNumbers(p, s);
    std::string row = rank(p.j);
    row += " " + (s.angle ? FD2pad(p.x, 8, 2) : FD2pad(std::nearbyint(p.x), 8, 0));
    row += " " + FD2pad(r.perMonitor, 12, 7);
    row += " " + FD2pad(r.errPerMonitor, 12, 7);
    row += " " + FD2pad(r.normalised, 12, 7);
    row += " " + FD2pad(r.sumNormalised, 12, 3);
    row += " " + FD2pad(r.errNormalised, 12, 7);
    row += " " + FD2pad(p.calc, 12, 3);
    row += " " + FD2pad(p.I, 12, 3);
    row += " " + FD2pad(p.err, 12, 3);
    row += " " + FD2pad(p.calc, 12, 3);
    row += " " + FD2pad(p.qx, 8, 4);
    row += " " + FD2pad(p.qy, 8, 4);
    row += " " + FD2pad(p.q, 8, 4);
    row += " " + FD2pad(r.scaled, 12, 3);
    return row;
}

std::string qLine(const Point& p) {
    return plainText(p.i) + " " + FD2(p.q, 20, 7);
}

std::string intensityLine(const Point& p) {
    return FD2(p.I, 20, 3);
}

std::string curveLine(const Point& p, const RowScale& s) {
    const RowNumbers r = rowNumbers(p, s);
    const std::string first = s.angle ? FD2(p.x, 20, 2) : FD2(p.q, 20, 7);
    return first + "  " + FD2(r.normalised, 20, 7) + "  " + FD2(r.errNormalised, 20, 7);
}

std::optional<std::string> oneDimensionalLine(int16_t idsource, float q, float I, float e, int32_t j) {
    if (idsource == 8) return SciFormat(q) + ", " + SciFormat(I) + ", " + SciFormat(e) + ",  0.000e+00";
    if (idsource == 1 || idsource == 2)
        return SciFormat(q) + " " + SciFormat(I) + " " + SciFormat(e) + "  0.000e+00 " + plainText(j);
    return std::nullopt;
}

} // namespace curvestore

namespace {

using namespace curvestore;

constexpr long kPoints = 11520;

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// Slot (1..20) of data file f.
long dataSlot(int32_t f) {
    return std::clamp<long>(g.Nbc + f, 1, 20);
}

// The plain mean intensity of curve point i, nothing when the point holds no data (no pixel, or a sum of
// 0). Both calculators leave each point's weight and weighted sum of untransformed intensities.
std::optional<float> meanIntensity(long i) {
    if (i < 1 || i > kPoints) return std::nullopt;
    const float w = g.wnt(i), s = g.sumnt(i);
    if (w == 0 || s == 0) return std::nullopt;
    return s / w;
}

float graphXAt(long i) {
    return i >= g.graphX.lbound() && i <= g.graphX.ubound() ? g.graphX(i) : 0.0f;
}

// The abscissa of point i of curve k of data file f as the report shows it: Q for one-dimensional data,
// the angle for the sector_Angle filter (the mean key less the offsets of the file and of the sector
// that the pixel collector put in front of it), else the point's index.
float abscissa(long i, int32_t f, int32_t k) {
    if (g.idimf == 1) return g.qnt(i);
    if (g.imask == 4)
        return static_cast<float>(static_cast<double>(g.xnt(i)) - static_cast<double>(f - 1) * g.npixfile -
                                  static_cast<double>(k - 1) * g.npcurve);
    return graphXAt(i);
}

bool refusedSuffix(const std::string& suffix) {
    const auto refusal = suffixRefusal(suffix);
    if (!refusal) return false;
    log("Suffix refused: " + suffix);
    forms::MsgBox(*refusal);
    return true;
}

// The four files of one data file, created in the order the report comes first.
struct StoreFiles {
    textio::TextWriter report, q, intensity, curve;
    bool open(const std::string& P) {
        return report.openOutput(P + "F.txt") && q.openOutput(P + "q.txt") &&
               intensity.openOutput(P + "I.txt") && curve.openOutput(P + ".txt");
    }
    bool close() {
        bool ok = report.close();
        ok = q.close() && ok;
        ok = intensity.close() && ok;
        return curve.close() && ok;
    }
};

// The path of role file k (1 reference, 2 calibration, 3 background): the file read for the role. A
// restored input also keeps it in the list of paths, which a role chosen again does not change.
std::string rolePath(long k, int16_t chosen) {
    return chosen == 1 ? g.C_fn(k) : std::string();
}

ReportHeader headerOf(int32_t f, const Normalisation& norm) {
    ReportHeader h;
    h.dataPath = dataFilePath(f);
    h.bufferPath = rolePath(1, g.iRefFile);
    h.calibrationPath = rolePath(2, g.iCalFile);
    h.backgroundPath = rolePath(3, g.iBckFile);
    h.transData = g.Trans(dataSlot(f));
    h.transBuffer = g.Trans(1);
    h.transCalibration = g.Trans(2);
    h.transBackground = g.Trans(3);
    h.nnormt = g.nnormt;
    h.imask = g.imask;
    for (int v = 0; v < 8; ++v) h.IXM[v] = g.IXM(v);
    h.centreX = g.geomPar(28);
    h.centreY = g.geomPar(29);
    h.radBC = g.radBC;
    h.wavelength = g.geomPar(3);
    h.distance = g.geomPar(6);
    h.cell = g.geomPar(1);
    h.absFactor = g.Fw; // the absolute-units factor of this store
    h.calav = g.calav;
    h.norm = norm;
    h.icomax = g.icomax;
    h.meanMask = g.meanMask;
    h.variance = g.variance;
    h.MSD = g.MSD;
    h.msdRatio = g.msdRatio;
    return h;
}

// The curve-array index of point j of curve k of data file f, with m curves per file.
long pointIndex(int32_t f, int32_t k, int32_t m, int32_t j) {
    return (static_cast<long>(f - 1) * m + k - 1) * g.npcurve + j;
}

// The points of data file f that hold data, in curve order.
std::vector<Point> pointsOf(int32_t f, int32_t m) {
    std::vector<Point> points;
    for (int32_t k = 1; k <= m; ++k) {
        log("In MKQstorg number of grouped data : " + plainText(g.nlim));
        for (int32_t j = 1; j <= g.nlim; ++j) {
            const long i = pointIndex(f, k, m, j);
            if (i > kPoints) break;
            const auto I = meanIntensity(i);
            if (!I) continue;
            Point p;
            p.i = static_cast<int32_t>(i);
            p.j = j;
            p.x = abscissa(i, f, k);
            p.I = *I;
            p.err = g.rnt(i);
            p.sum = g.sumnt(i);
            p.calc = g.modnt(i);
            p.qx = g.qxnt(i);
            p.qy = g.qynt(i);
            p.q = g.qnt(i);
            points.push_back(p);
        }
    }
    return points;
}

} // namespace

namespace {

// What a store writes for one data file: the stem of its four files and their lines.
struct StoredFile {
    std::string P;
    std::vector<std::string> report, q, intensity, curve;
};

// A store of the curves in tmp/, every line made before anything is written or recorded: a store that
// cannot be done leaves no file and no record, and a data file without data no file (an empty curve file
// reads back as a curve of nothing).
struct StorePlan {
    std::vector<StoredFile> files;
    std::vector<std::string> warnings; // told once the files are written
    float geomMonTrans = 0;            // of the last data file
};

const char* const kNothingStored = "None of the grouped data files of this store is written.";
const char* const kRegroupAgain =
    "The grouped data were regrouped before the data input was confirmed again: "
    "apply the filter again (\"OK\" in the 'mask/filter' window), then store them.";

// What took numbers of data file f's files beyond the single floats, in the user's words.
std::string beyondText(Beyond why, int32_t f, const Normalisation& norm) {
    const long s = dataSlot(f);
    const std::string file = "data file " + plainText(f);
    switch (why) {
    case Beyond::none:
        break;
    case Beyond::curve:
        return "the regrouped curve of " + file + " holds them.";
    case Beyond::monitor:
        return "their columns per monitor divide the intensities by the monitor of " + file + ", " +
               plainText(g.Monit(s)) + ".";
    case Beyond::normalisation: {
        std::string text =
            "their normalised columns multiply the intensities by G_mon_trans/cal_av, the ratio of "
            "the factors " +
            std::string(correction::kFactorText) + " of the calibration (water) and of " + file +
            " over the calibration average " + plainText(g.calav) + ".";
        // The values of the two files, where their ratio rather than a small average took G there.
        if (!std::isfinite(norm.geomMonTrans) || std::abs(norm.geomMonTrans) * std::abs(g.calav) >= 1)
            text +=
                kNewLine + correction::furthestApart(
                               {{g.Monit(2), g.Trans(2), g.Thick(2), g.Dist(2)}, "the calibration (water)"},
                               {{g.Monit(s), g.Trans(s), g.Thick(s), g.Dist(s)}, file}, true);
        return text;
    }
    case Beyond::solidAngle:
        return "the full solid angle of the selected cells divides by the square of the sample-detector "
               "distance of " +
               file + ", " + plainText(g.Dist(s)) + ".";
    case Beyond::waterFactor:
        return "their scaled column multiplies the intensities by the water factor " + plainText(g.Fw) + ".";
    case Beyond::filterStatistics:
        return filterStatisticsBeyond().value_or("the intensities the filter selects") +
               ": too large for their average and variance.";
    }
    return "";
}

// The store of every data file's curves under `suffix`, those without any point of data left out (told);
// nothing, with why in `why`, when no data file has a point of data or a file would hold a number beyond
// the single floats.
std::optional<StorePlan> planStore(const std::string& suffix, std::string& why) {
    const int32_t m =
        g.ndlu > 0 ? static_cast<int32_t>(std::nearbyint(static_cast<float>(g.nbCurves) / g.ndlu)) : 0;
    std::vector<std::string> bases;
    for (int32_t f = 1; f <= g.ndlu; ++f) bases.push_back(baseName(dataFilePath(f), g.idsource == 3));
    bases = uniqueNames(bases);

    StorePlan plan;
    std::string withoutData; // the curve files of the data files without any point of data
    for (int32_t f = 1; f <= g.ndlu; ++f) {
        const std::string& base = bases[static_cast<size_t>(f - 1)];
        log("In MKQstorg   filename=" + base);
        StoredFile file;
        file.P = g.dirNameFull + "tmp/" + base + "_" + suffix;

        const long s = dataSlot(f);
        NormalisationInput in;
        in.distCal = g.Dist(2);
        in.transCal = g.Trans(2);
        in.monitCal = g.Monit(2);
        in.thickCal = g.Thick(2);
        in.dist = g.Dist(s);
        in.trans = g.Trans(s);
        in.monit = g.Monit(s);
        in.thick = g.Thick(s);
        in.calav = g.calav;
        in.icomax = g.icomax;
        in.binning = g.binning;
        in.Ecell = g.Ecell;
        const Normalisation norm = normalisation(in);
        plan.geomMonTrans = norm.geomMonTrans;
        if (norm.missingDataFactor) {
            log("In MKQstorg   thickness, transmission or monitor of data file " + plainText(f) + " is 0");
            plan.warnings.push_back("The thickness, transmission or monitor of data file " + plainText(f) +
                                    " is 0:" + kNewLine +
                                    "its grouped data are stored without normalisation (G = 1)");
        }
        const ReportHeader header = headerOf(f, norm);
        Beyond beyond = headerBeyond(header);
        // A header beyond the single floats is not written, not even to the debug log.
        if (beyond == Beyond::none) file.report = reportHeader(header);

        const std::vector<Point> points = pointsOf(f, m);
        if (points.empty()) {
            log("In MKQstorg   no intensity in data file " + plainText(f));
            withoutData += "No intensity in file   " + file.P + ".txt" + kNewLine;
            continue;
        }
        RowScale scale;
        // The readers never leave a monitor of 0; should one come, the columns per monitor stay defined.
        scale.monitor = g.Monit(s) != 0 ? g.Monit(s) : 1.0f;
        scale.G = norm.G;
        scale.absFactor = g.Fw;
        scale.angle = g.imask == 4;
        for (auto p = points.begin(); p != points.end() && beyond == Beyond::none; ++p)
            beyond = rowBeyond(*p, scale);
        if (beyond != Beyond::none) {
            log("In MKQstorg   numbers beyond the single floats in data file " + plainText(f));
            why = "The grouped data files " + file.P +
                  "*.txt would hold numbers beyond the single floats: " + beyondText(beyond, f, norm) +
                  kNewLine + kNothingStored;
            return std::nullopt;
        }
        for (const Point& p : points) {
            file.report.push_back(reportRow(p, scale));
            file.q.push_back(qLine(p));
            file.intensity.push_back(intensityLine(p));
            file.curve.push_back(curveLine(p, scale));
        }
        plan.files.push_back(std::move(file));
    }
    if (plan.files.empty()) {
        why = withoutData + kNothingStored;
        return std::nullopt;
    }
    if (!withoutData.empty())
        plan.warnings.insert(plan.warnings.begin(),
                             withoutData +
                                 "Their grouped data files are not written; those of the other data "
                                 "files are.");
    return plan;
}

// Writes the files of the plan; 1 when one could not be written whole (told), else 0.
int16_t writeStore(const StorePlan& plan) {
    g.absFactor = g.Fw;
    g.imultq = 3;
    g.geomMonTrans = plan.geomMonTrans;
    int16_t status = 0;
    for (const StoredFile& file : plan.files) {
        StoreFiles files;
        if (!files.open(file.P)) {
            files.close();
            log("In MKQstorg   cannot write " + file.P);
            forms::MsgBox("The grouped data files " + file.P + "*.txt" + kNewLine + "cannot be written");
            status = 1;
            continue;
        }
        for (const std::string& line : file.report) files.report.printLine(line);
        for (const std::string& line : file.q) files.q.printLine(line);
        for (const std::string& line : file.intensity) files.intensity.printLine(line);
        for (const std::string& line : file.curve) files.curve.printLine(line);
        if (!files.close()) {
            log("In MKQstorg   writing " + file.P + " failed");
            forms::MsgBox("The grouped data files " + file.P + "*.txt" + kNewLine +
                          "could not be written whole");
            status = 1;
        }
    }
    for (const std::string& warning : plan.warnings) forms::MsgBox(warning);
    return status;
}

// The store of the curves in tmp/ under the suffix of the workspace window's box: planned, then, when it
// can be done, recorded (with `record`) and written. Returns 0 when stored, else 1 after the message.
int16_t storeInTmp(bool record) {
    log("MKQstorg begins");
    Form3& w = forms::form<Form3>();
    const std::string suffix = w.TStorgSuffixa.Text();
    if (refusedSuffix(suffix)) return 1;
    std::string why;
    // The curves regrouped from the maps before the input in force, which the map shows, would go under its
    // name and context.
    if (g.idimf == 2 && g.curvesMaps != 0 && g.curvesMaps != g.mapsCorrected)
        why = std::string(kRegroupAgain) + kNewLine + kNothingStored;
    const std::optional<StorePlan> plan = why.empty() ? planStore(suffix, why) : std::nullopt;
    if (!plan) {
        forms::MsgBox(why);
        // Another suffix would not help: the button comes back.
        w.showStoreGroup();
        return 1;
    }
    if (record) {
        history::appendRecord(history::storeQolmirRecord(suffix));
        w.showStoreGroup();
    }
    return writeStore(*plan);
}

} // namespace

int16_t MKQstorg() {
    return storeInTmp(false);
}

int16_t MKQstorg3(const std::string& path) {
    log("MKQstorg3 begins");
    const bool formatted = oneDimensionalLine(g.idsource, 0, 0, 0, 0).has_value();
    if (!formatted) {
        const long n = g.idsource - 1;
        const std::string name =
            n >= g.SourceNames.lbound() && n <= g.SourceNames.ubound() && !g.SourceNames(n).empty()
                ? g.SourceNames(n)
                : plainText(g.idsource);
        log("In MKQstorg3  no one-dimensional format for the data source " + name);
        forms::MsgBox("There is no one-dimensional file format for the data source " + name + ":" + kNewLine +
                      path + " is not written");
        return 1;
    }
    g.inxny = g.nx * g.ny;
    g.nlim = static_cast<int16_t>(std::clamp<int32_t>(g.nxLim, 0, 32767));
    if (g.nfile4 <= 0 || textio::isOpen(g.nfile4)) g.nfile4 = textio::freeFile();
    if (g.nfile4 <= 0 || textio::open(g.nfile4, path, textio::OpenMode::Output) != textio::OpenStatus::Ok) {
        log("In MKQstorg3  cannot write " + path);
        forms::MsgBox("The file " + path + kNewLine + "cannot be written");
        return 1;
    }
    // A curve without a point of data would be a file of zeros that reads back as a curve: the file is
    // left empty and the run told, as the report store does.
    bool anyPoint = false;
    for (int32_t j = 1; j <= g.nlim && j <= kPoints && !anyPoint; ++j)
        anyPoint = meanIntensity(j).has_value();
    if (!anyPoint) {
        textio::close(g.nfile4);
        log("In MKQstorg3  no intensity in " + path);
        forms::MsgBox("No intensity in file   " + path);
        return 1;
    }
    std::vector<std::string> lines;
    for (int32_t j = 1; j <= g.nlim && j <= kPoints; ++j) {
        float q = 0, I = 0, e = 0;
        if (const auto mean = meanIntensity(j)) {
            q = g.qnt(j);
            I = *mean;
            e = g.rnt(j);
            if (g.calavnet == 0) g.calavnet = 1.0f;
            const bool curve = std::isfinite(q) && std::isfinite(I) && std::isfinite(e);
            if (g.Wnorm == "on") {
                I /= g.calavnet;
                e /= g.calavnet;
            }
            // The format would write such a number as 0: the run is told, and its file left empty as one
            // without data.
            if (!curve || !std::isfinite(I) || !std::isfinite(e)) {
                textio::close(g.nfile4);
                log("In MKQstorg3  numbers beyond the single floats in " + path);
                forms::MsgBox("The file " + path + " would hold numbers beyond the single floats: " +
                              (curve ? "its intensities are divided by the net calibration average " +
                                           plainText(g.calavnet) + "."
                                     : std::string("its regrouped curve holds them.")));
                return 1;
            }
        }
        lines.push_back(*oneDimensionalLine(g.idsource, q, I, e, j));
    }
    for (const std::string& line : lines) textio::printLine(g.nfile4, line);
    textio::close(g.nfile4);
    return 0;
}

std::string batchOneDimensionalPath() {
    return g.dirNameFull + g.Dir1DCorr + "/" + g.namePrefix + g.runName + g.suffix1D;
}

int16_t TStorgSuffixa_f() {
    // The curves in force were regrouped from the data before the files read: they are not stored under
    // the new files' name.
    if (stopForUncorrectedData()) return 1;
    Form3& w = forms::form<Form3>();
    const std::string suffix = w.TStorgSuffixa.Text();
    if (refusedSuffix(suffix)) return 1;
    int16_t status = 0;
    if (g.MODEPROG == "0" || g.MODEPROG == "V_QOLMIR1" || g.MODEPROG == "V_QOLMIR2") {
        // Recorded only once the curves can be stored: a replay of the record would stop there.
        log("In TStorgSuffixa_f start of MKQstorg");
        status = g.istat = storeInTmp(true);
        log("In TStorgSuffixa_f end of MKQstorg");
        return status;
    }
    history::appendRecord(history::storeQolmirRecord(suffix));
    w.showStoreGroup();
    if (g.MODEPROG == "V_QOLMIR3") {
        log("In TStorgSuffixa_f start of MKQstorg3");
        g.nfile4 = static_cast<int32_t>(textio::freeFile());
        g.ConvBer = "yes";
        status = g.istat = MKQstorg3(batchOneDimensionalPath());
        log("In TStorgSuffixa_f end of MKQstorg3");
    }
    return status;
}

int16_t replayStoreRecord(const std::string& argumentLine) {
    // As the user stored: the suffix typed, then Enter (the record, the curves, the serial-run step). The
    // line is the suffix, a comma in it included: an item would end there and name other files.
    Form3& w = forms::form<Form3>();
    w.TStorgSuffixa.Text(argumentLine);
    int key = 13;
    w.TStorgSuffixa_KeyPress(key);
    return static_cast<int16_t>(g.lstat);
}
