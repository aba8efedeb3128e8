// The collective correction of every rank with one set of correction files.

#include "input_batch/batch_correction.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "app/input_in_force.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/treatment_part.h"
#include "app/utilities.h"
#include "app/value_ranges.h"
#include "formats/berlin_writer.h"
#include "formats/read_entry.h"
#include "graphics/display_hold.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_batch/run_table.h"
#include "input_classic/fenterdata.h"
#include "input_classic/options.h"
#include "masking/curve_store.h"
#include "masking/ffilter.h"
#include "masking/filter.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/beam_catcher.h"
#include "reduction/calibration.h"
#include "reduction/correction.h"
#include "reduction/maps_as_read.h"
#include "reduction/store_file.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace batchcorr {

std::string filledName(const std::string& name, int16_t idsource) {
    if (idsource != 8 || name.size() >= 7) return name;
    return std::string(7 - name.size(), '0') + name;
}

double addPositive(std::span<float> sum, std::span<const float> values) {
    const size_t n = std::min(sum.size(), values.size());
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        const float v = values[i];
        if (v > 0) {
            sum[i] += v;
            total += v;
        }
    }
    return total;
}

RankList ranksToCorrect(const Array2<std::string>& runFiles, int16_t idsource, int32_t limit) {
    RankList list;
    const long last = runFiles.ubound(1);
    for (long r = 1; r <= last && !runFiles(r, 1).empty(); ++r) {
        if (r > limit) {
            list.beyondLimit = true;
            break;
        }
        RankRun run{static_cast<int32_t>(r), {}};
        for (long c = 1; c <= 5; ++c)
            if (!runFiles(r, c).empty()) run.runName = filledName(runFiles(r, c), idsource);
        list.ranks.push_back(std::move(run));
    }
    return list;
}

std::optional<std::string> refusedNamePart(const std::string& prefix, const std::string& runName,
                                           const std::string& suffix) {
    if (!prefix.empty() && !isPlainName(prefix)) return prefix;
    if (!isPlainName(runName)) return runName;
    if (!suffix.empty() && !isPlainName(suffix)) return suffix;
    return std::nullopt;
}

std::optional<std::string> repeatedName(const std::vector<std::string>& names) {
    std::set<std::string> seen;
    for (const std::string& n : names)
        if (!seen.insert(n).second) return n;
    return std::nullopt;
}

} // namespace batchcorr

namespace {

using namespace batchcorr;

const char* const kNewLine = "\n\r";

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// While it lives, the history and fast-start files receive nothing: the filter and store records of the
// batch are written by its first rank only.
class HistoryMute {
public:
    HistoryMute() : histo_(std::move(g.histoPath)), fast_(std::move(g.fastPath)) {
        g.histoPath.clear();
        g.fastPath.clear();
    }
    ~HistoryMute() {
        g.histoPath = std::move(histo_);
        g.fastPath = std::move(fast_);
    }
    HistoryMute(const HistoryMute&) = delete;
    HistoryMute& operator=(const HistoryMute&) = delete;

private:
    std::string histo_, fast_;
};

// Every end of the calculation leaves the program mode and the sub-pixel switch as the other paths
// expect them.
struct ModeReset {
    ~ModeReset() {
        g.subpix = "OFF";
        g.MODEPROG = "0";
    }
};

// The ranks are corrected and regrouped as in a fresh program, whatever ran before in the run: they begin a
// treatment of their own (no filter, hole, fit, map or graph setting of the work before, the limits worked
// out afresh for the batch's detector), and take the classic input's binning and monitor normalisation, which
// the batch window does not show, as a start has them. The classic input's own come back once the ranks are
// done.
class RankTreatment {
public:
    RankTreatment() {
        beginFreshTreatment();
        exchange();
    }
    ~RankTreatment() { exchange(); }
    RankTreatment(const RankTreatment&) = delete;
    RankTreatment& operator=(const RankTreatment&) = delete;

private:
    void exchange() {
        std::swap(g.binning, binning_);
        std::swap(g.inormMonit, inormMonit_);
    }
    float binning_ = kFreshBinning; // a start's, then the input's while the ranks run
    int16_t inormMonit_ = kFreshNormMonit;
};

// Where the calculation stops, for a message about a file of a rank (0: a correction file).
std::string stopsAt(int32_t rank) {
    return rank > 0 ? " at rank " + plainText(rank) : std::string();
}
// The line that ends such a message: the ranks done stay.
std::string ranksKept(int32_t rank) {
    return rank > 1 ? kNewLine + std::string("The ranks before it keep their files") : std::string();
}

bool missing(const std::string& path, int32_t rank = 0) {
    if (fileExists(path)) return false;
    forms::MsgBox(unreadableFileText(path) +
                  (rank > 0 ? kNewLine + ("The correction stops" + stopsAt(rank)) + ranksKept(rank) : ""));
    return true;
}

// Reads a file of the batch into the slot. A file that cannot be read, or whose map is not of the
// batch's size, stops the calculation: summing the buffer anyway would add the former file again. `rank`
// is the rank the file is a copy of, 0 for a correction file.
bool readBatchFile(const std::string& path, int16_t slot, int32_t nx, int32_t ny, int32_t rank = 0) {
    log("In CcalcCorr  file_curr=" + path);
    const int16_t status = g.istat = FVread(path, slot);
    if (status == 10 || status == 11) {
        forms::MsgBox("The correction stops" + stopsAt(rank) +
                      ": the following file could not be read:" + kNewLine + path + ranksKept(rank));
        return false;
    }
    if (g.nx != nx || g.ny != ny || g.buffer.size() < static_cast<long>(nx) * ny) {
        forms::MsgBox("The correction stops" + stopsAt(rank) +
                      ": the following file is not of the size of the first file (" + plainText(nx) + " x " +
                      plainText(ny) + "):" + kNewLine + path + ranksKept(rank));
        return false;
    }
    return true;
}

std::span<const float> bufferSpan(long n) {
    return {g.buffer.data(), static_cast<size_t>(n)};
}

void setTwins(int16_t slot, float monitor) {
    g.C_Trans(slot) = plainText(g.Trans(slot));
    g.C_Monit(slot) = plainText(monitor);
    g.C_Wav(slot) = plainText(g.Wav(slot));
    g.C_Dist(slot) = plainText(g.Dist(slot));
}

void errorsOf(const Map2<float>& counts, Map2<float>& errors) {
    errors.resize(counts.width(), counts.height());
    for (long i = 1; i <= counts.size(); ++i) errors.at(i) = std::sqrt(counts.at(i));
}

// One correction role: its names, read-entry slot, summed maps, flag and name text.
struct Role {
    Array1<std::string>& names;
    int16_t slot;
    Map2<float>& counts;
    Map2<float>& errors;
    int16_t& flag;
    std::string& text;
};

struct RoleSum {
    bool ok = true;
    float monitor = 0;
    double positive = 0;  // total of the counts added
    std::string lastName; // the last name read, filled
};

RoleSum sumRole(const Role& role) {
    RoleSum sum;
    role.text.clear();
    role.flag = 0;
    // The classic rules look for a role's file in its slot's path (the background average needs it).
    g.C_fn(role.slot).clear();
    for (long k = role.names.lbound(); k <= std::min<long>(role.names.ubound(), 14); ++k) {
        if (role.names(k).empty()) continue;
        const std::string name = filledName(role.names(k), g.batchSource);
        role.text += " " + g.namePrefix + name + g.nameSuffix;
        const std::string path = runTablePath(name);
        if (missing(path) || !readBatchFile(path, role.slot, g.nx, g.ny)) {
            sum.ok = false;
            return sum;
        }
        sum.monitor += g.Monit(role.slot);
        role.flag = 1;
        g.C_fn(role.slot) = path;
        sum.lastName = name;
        sum.positive += addPositive({role.counts.data(), static_cast<size_t>(role.counts.size())},
                                    bufferSpan(role.counts.size()));
    }
    return sum;
}

std::string textOfBox(forms::TextBox& box) {
    return box.Text();
}

bool hasNames(const Array1<std::string>& names) {
    for (long k = names.lbound(); k <= std::min<long>(names.ubound(), 14); ++k)
        if (!names(k).empty()) return true;
    return false;
}

// What the correction reads from the window and the run table, checked before anything is written: the
// settings boxes and the calibration threshold, the transmission and thickness of every role it has files
// for, and the transmission and thickness of every rank. Boxes need no Enter: what they show is read, and
// what differs from the value in force is taken. A row of the table shows its rank's values: what the user
// typed in it is taken, even as the very text the row showed (a transmission shows three decimals of its
// value), and what the program wrote there stands for the rank's own value. Nothing is taken when one of
// them is refused.
bool correctionInputChecked(FEnterdata3& w, const RankList& list) {
    const std::optional<FEnterdata3::TypedSettings> settings = w.typedSettings();
    if (!settings) return false;
    const std::optional<double> threshold = shownIfRefused(calThreshOfText(w.Tcalibr.Text()));
    if (!threshold) return false;
    const struct {
        const Array1<std::string>& names;
        forms::TextBox& trans;
        forms::TextBox& thick;
        int16_t slot;
        const char* role;
    } roles[] = {{g.substractFiles, w.TtransSubstract, w.TthckSubstract, 1, "the sample background"},
                 {g.calibrateFiles, w.TtransCalibrate, w.TthckCalibrate, 2, "the water"},
                 {g.backgroundFiles, w.TtransBackground, w.TthckBackground, 3, "the water background"}};
    std::vector<std::pair<int16_t, std::string>> roleThicknesses;
    for (const auto& r : roles) {
        if (!hasNames(r.names)) continue;
        if (!shownIfRefused(checkContextValue(ContextValue::Transmission, r.trans.Text()),
                            "The transmission of " + std::string(r.role) + ": "))
            return false;
        const std::optional<double> t =
            shownIfRefused(checkContextValue(ContextValue::Thickness, r.thick.Text()),
                           "The thickness of " + std::string(r.role) + ": ");
        if (!t) return false;
        if (static_cast<float>(*t) != g.Thick(r.slot)) roleThicknesses.emplace_back(r.slot, r.thick.Text());
    }

    const auto corrected = [&list](int32_t rank) {
        return rank >= 1 && static_cast<std::size_t>(rank) <= list.ranks.size();
    };
    std::vector<std::pair<int32_t, float>> transmissions;
    std::vector<std::pair<int32_t, std::string>> thicknesses;
    for (const FEnterdata3::TypedRankValues& typed : w.typedRankValues()) {
        if (!corrected(typed.rank)) continue;
        if (typed.transmission) {
            const std::optional<double> t = rankTransmissionOfBox(*typed.transmission, typed.rank);
            if (!t) return false;
            transmissions.emplace_back(typed.rank, static_cast<float>(*t));
        }
        if (typed.thickness) thicknesses.emplace_back(typed.rank, *typed.thickness);
    }
    auto typedOr = [](const auto& typed, int32_t rank, auto held) {
        for (const auto& [r, v] : typed)
            if (r == rank) return v;
        return held;
    };
    for (const RankRun& run : list.ranks) {
        const int32_t r = run.rank;
        const std::string rank = plainText(r);
        const float t = typedOr(transmissions, r, g.transRank(r));
        if (const auto why = contextValueRefusal(ContextValue::Transmission, t, kRankTransmission)) {
            forms::MsgBox("The transmission of rank " + rank + ": The transmission " + *why + ":  " +
                          plainText(t));
            return false;
        }
        const std::string thickness = typedOr(thicknesses, r, g.thickText(r));
        // The texts the batch has always called void or 0 keep their own words.
        if (thickness == "0" || thickness.empty() || thickness == "0.") {
            forms::MsgBox("The thickness in rank " + rank + "  is void or 0");
            return false;
        }
        if (!shownIfRefused(checkContextValue(ContextValue::Thickness, thickness),
                            "The thickness of rank " + rank + ": "))
            return false;
    }

    for (const auto& [box, v] : *settings) w.takeSetting(*box, v);
    g.calThresh = static_cast<float>(*threshold);
    showCalThreshInInput();
    for (const auto& [slot, text] : roleThicknesses) {
        g.C_Thick(slot) = text;
        g.Thick(slot) = static_cast<float>(*checkContextValue(ContextValue::Thickness, text).value);
    }
    for (const auto& [r, t] : transmissions) g.transRank(r) = t;
    for (const auto& [r, text] : thicknesses) g.thickText(r) = text;
    return true;
}

// The header of a rank's 2-D file names the filter its 1-D file is regrouped with: the full ring that the
// regrouping mode applies, taken before the file is written, as the filter step takes it.
void takeRegroupingRing(int32_t nx) {
    const filter::Definition ring = filter::fullRing(g.EradBC, nx);
    g.filterText = ring.type;
    g.symText = ring.symmetry;
    for (int i = 0; i < filter::kBoxes; ++i)
        g.coordText(i) = checkNumText(ring.boxes[static_cast<std::size_t>(i)], g.nValidNum);
}

} // namespace

void FEnterdata3::CcalcCorr_Click() {
    log(" ");
    log("CcalcCorr starts");
    ModeReset modeReset;

    g.LCCalMeth = CCalMethod.Text();
    if (g.LCCalMeth == "cell_by_cell") g.nnormt = 1;
    if (g.LCCalMeth == "line_column") g.nnormt = 2;
    if (g.nta == 0) {
        forms::MsgBox("Please, input filenames !");
        return;
    }
    // The ranks, each with its outputs. The data-path list holds the data files after the correction
    // slots: ranks beyond it cannot be corrected in one run.
    const int32_t limit = static_cast<int32_t>(g.nc.ubound()) - g.Nbc;
    const RankList list = ranksToCorrect(g.C_runFile, g.batchSource, limit);
    if (list.ranks.empty()) {
        forms::MsgBox("Please, input filenames !");
        return;
    }
    if (!correctionInputChecked(*this, list)) return;
    g.istat = trans_write(0);

    // A corrected ORN file is written from the records of the raw ORN file of its rank: runs of any other
    // format have none, and no rank could be written.
    if (g.idwrite == 1 && g.batchSource != 1 && g.batchSource != 2) {
        forms::MsgBox("The output format " + CoutFormat.Text() + " cannot hold the corrected maps of " +
                      g.batchSourceName + " runs:" + kNewLine +
                      "a corrected ORN file keeps the header of a raw ORN file." + kNewLine +
                      "Choose QN-KWE_Berlin as output format");
        return;
    }

    // Output folders: one folder name each, below the program directory.
    const std::string dir1D = textOfBox(Tdir1DCorr), dir2D = textOfBox(Tdir2DCorr);
    for (const std::string* d : {&dir1D, &dir2D}) {
        if (isPlainName(*d)) continue;
        forms::MsgBox("The output folder \"" + *d + "\" cannot be used:" + kNewLine +
                      "give one folder name, without \"/\", \"\\\" or \"..\"");
        return;
    }
    g.Dir1DCorr = dir1D;
    g.Dir2DCorr = g.dirNameFull + dir2D;
    const std::string suffix2D = Tsuff2D.Text();
    g.suffix1D = Tsuff1D.Text();

    // The outputs of the ranks, checked before anything is read or written.
    const bool writes2D = g.idwrite == 1 || g.idwrite == 8;
    std::vector<std::string> outputs, names2D, names1D;
    for (const RankRun& run : list.ranks) {
        for (const std::string* suffix : std::initializer_list<const std::string*>{&suffix2D, &g.suffix1D}) {
            if (const auto bad = refusedNamePart(g.namePrefix, run.runName, *suffix)) {
                forms::MsgBox("The output files of rank " + plainText(run.rank) + " cannot be named with \"" +
                              *bad + "\":" + kNewLine +
                              "a name may hold no \"/\" or \"\\\" and may not be \".\" or \"..\"");
                return;
            }
        }
        names2D.push_back(g.namePrefix + run.runName + suffix2D);
        names1D.push_back(g.namePrefix + run.runName + g.suffix1D);
        if (writes2D) outputs.push_back(g.Dir2DCorr + "/" + names2D.back());
        outputs.push_back(g.dirNameFull + g.Dir1DCorr + "/" + names1D.back());
    }
    if (const auto twice = repeatedName(outputs)) {
        forms::MsgBox("Two ranks would write the same output file:" + std::string(kNewLine) + *twice +
                      kNewLine + "Nothing is calculated");
        return;
    }
    std::vector<std::string> existing;
    for (const std::string& p : outputs) {
        if (!textio::isWritablePath(p)) {
            forms::MsgBox("The file " + p + " cannot be written");
            return;
        }
        if (textio::isOrdinaryFile(p)) existing.push_back(p);
    }
    if (!existing.empty()) {
        std::string question =
            plainText(static_cast<long long>(existing.size())) + " output files already exist, among them:";
        for (size_t i = 0; i < existing.size() && i < 5; ++i) question += kNewLine + existing[i];
        question += std::string(kNewLine) + "Do you want to replace them?";
        if (forms::MsgBox(question, forms::vbYesNo) != forms::vbYes) {
            log("In CcalcCorr  the output files already there are kept");
            return;
        }
    }
    if (list.beyondLimit)
        forms::MsgBox("At most " + plainText(limit) + " ranks are corrected in one run:" + kNewLine +
                      "the ranks after rank " + plainText(limit) + " are left out");

    for (const std::string& d : {g.dirNameFull + dir1D, g.Dir2DCorr}) {
        std::error_code ec;
        if (!dirExists(d)) std::filesystem::create_directories(d, ec);
        if (!dirExists(d)) {
            forms::MsgBox("The folder " + d + " cannot be created");
            return;
        }
    }

    // The files read from here on are the batch input's, read with its format from its folder whatever
    // input was in force before, and they are corrected and regrouped with what the window shows, or as a
    // program starts.
    batchInputTakesOver();
    batchSourceInForce();
    // The ranks are read here, not by the reading step: no average of the files it read before stands for
    // them.
    g.dataav = 0;
    const RankTreatment rankTreatment;
    // Map size from the first rank's first file.
    {
        const std::string path = runTablePath(filledName(g.C_runFile(1, 1), g.batchSource));
        if (missing(path)) return;
        log("In CcalcCorr  file_curr=" + path);
        const int16_t status = g.istat = FVread(path, 1);
        if (status == 10 || status == 11 || g.nx < 1 || g.ny < 1) {
            forms::MsgBox(
                "The correction stops: the following file could not be read:" + std::string(kNewLine) + path);
            return;
        }
    }
    const int32_t nx = g.nx, ny = g.ny;
    g.inxny = nx * ny;
    const long n = g.inxny;
    if (n > g.SampleInt.size()) {
        forms::MsgBox("The maps of " + plainText(nx) + " x " + plainText(ny) + " cells are too large");
        return;
    }
    for (Map2<float>* m :
         {&g.RefInt, &g.CalInt, &g.BckInt, &g.CadInt, &g.RefErr, &g.CalErr, &g.BckErr, &g.CadErr})
        m->resize(nx, ny);
    g.graphX.redim(0, n);
    for (int16_t s = 1; s <= 20; ++s) {
        g.Monit(s) = 0;
        g.countTime(s) = 0;
        g.Wav(s) = g.EWav;
        g.Dist(s) = g.EDist;
    }

    // The correction files, each read once for every rank.
    const Role roles[] = {
        {g.substractFiles, 1, g.RefInt, g.RefErr, g.iRefFile, g.sRefFile},
        {g.calibrateFiles, 2, g.CalInt, g.CalErr, g.iCalFile, g.sCalFile},
        {g.backgroundFiles, 3, g.BckInt, g.BckErr, g.iBckFile, g.sBckFile},
        {g.cadmiumFiles, 4, g.CadInt, g.CadErr, g.iCadFile, g.sCadFile},
    };
    forms::TextBox* transBoxes[] = {&TtransSubstract, &TtransCalibrate, &TtransBackground};
    Map2<float> calibrationAsSummed;
    for (int i = 0; i < 4; ++i) {
        const Role& role = roles[i];
        if (i == 3) g.CadAv = 0;
        const RoleSum sum = sumRole(role);
        if (!sum.ok) return;
        const int16_t s = role.slot;
        if (i < 3) {
            if (role.flag == 1) {
                errorsOf(role.counts, role.errors);
                g.Trans(s) = static_cast<float>(
                    checkContextValue(ContextValue::Transmission, transBoxes[i]->Text()).value.value_or(0));
                g.Monit(s) = sum.monitor;
                setTwins(s, sum.monitor);
            } else {
                g.Trans(s) = 0;
                if (i == 0) g.C_Trans(1) = g.C_Monit(1) = g.C_Wav(1) = g.C_Dist(1) = "";
                if (i == 1) g.nnormt = 0;
            }
            if (i == 1 && role.flag == 1) {
                if (PrepCorrLineColumn() > 0) {
                    forms::MsgBox("The calculated average of file " + sum.lastName + " is 0");
                    if (forms::isLoaded<FEnterData>()) forms::form<FEnterData>().Hide();
                    g.istat = Crank_f();
                    return;
                }
                // Each rank starts from this calibration map: the preparation of a rank may replace it.
                calibrationAsSummed = g.CalInt;
            }
        } else {
            g.CadAv = static_cast<float>(sum.positive / n);
            if (role.flag == 1) {
                errorsOf(role.counts, role.errors);
                setTwins(s, sum.monitor);
                g.Monit(s) = sum.monitor;
                g.CadMon = sum.monitor;
            }
        }
    }

    g.istat = EnterData3OK_f();
    const int16_t d1 = static_cast<int16_t>(g.Nbc + 1);
    g.geomPar(3) = g.Wav(d1);
    g.geomPar(6) = g.Dist(d1);
    g.geomPar(1) = g.binning * g.Ecell;
    g.geomPar(28) = g.Centre(d1);
    g.geomPar(29) = g.Centre(d1 + 20);
    g.EradBC = g.Centre(d1 + 40);
    g.sSampleFiles.clear();
    g.imult = 1;
    FcorrectedFiles.Left(FTransFiles.Left() + FTransFiles.Width() + 100);
    FcorrectedFiles.Visible(true);
    LfilenameC.Caption("Filename 2D");
    LfilenameC.Visible(true);
    LfilenameC1.Caption("Filename 1D");
    LfilenameC1.Visible(true);

    int32_t done = 0;
    auto showCorrRow = [this](int row, int32_t rank) {
        showRankRowC(static_cast<int16_t>(row));
        CrankC[row].Caption(plainText(rank));
        TfilenameC[row].Text(rank <= g.corrFileName.ubound() ? g.corrFileName(rank) : std::string());
        TfilenameC1[row].Text(rank <= g.corrFileName1.ubound() ? g.corrFileName1(rank) : std::string());
    };
    // The ranks corrected so far stay on disk whatever stops the calculation; what they leave is shown.
    auto endOfRanks = [&] {
        if (done > 21) VScrollC.Visible(true);
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        g.iCrun1 = 1;
        if (done > 0) forms::form<Frun>().CcorrFiles2D.Visible(true);
    };

    // Each rank's regrouping collects its pixels again, and only the last rank's list stays in
    // tmp/F_MKQRGT.txt: the list is written once, when the calculation ends.
    const PixelListHold listOnce;
    for (size_t i = 0; i < list.ranks.size(); ++i) {
        const int32_t r = list.ranks[i].rank;
        g.runName = list.ranks[i].runName;
        const long sampleSlot = g.Nbc + 1;
        std::fill_n(g.SampleInt.data(), n, 0.0f);
        // The removal lists describe this rank's maps only.
        maps_as_read::forgetRemovedPixels();
        g.sSampleFiles.clear();
        float monitor = 0, time = 0, sumTotal = 0;
        std::string path;
        for (int c = 1; c <= 5; ++c) {
            if (g.C_runFile(r, c).empty()) continue;
            const std::string name = filledName(g.C_runFile(r, c), g.batchSource);
            g.sSampleFiles += " " + g.namePrefix + name + g.nameSuffix;
            path = runTablePath(name);
            if (missing(path, r)) return endOfRanks();
            if (g.Nbc + r <= g.nc.ubound()) g.nc(g.Nbc + r) = path;
            g.Ber_Sum.clear(); // a reader that gives no total leaves none of the former file
            if (!readBatchFile(path, static_cast<int16_t>(sampleSlot), nx, ny, r)) return endOfRanks();
            monitor += g.Monit(sampleSlot);
            time += g.countTime(sampleSlot);
            sumTotal += static_cast<float>(valText(g.Ber_Sum.empty() ? "0." : g.Ber_Sum));
            log("End of  " + g.namePrefix + name + g.nameSuffix + "  input");
            addPositive({g.SampleInt.data(), static_cast<size_t>(n)}, bufferSpan(n));
        }
        // The counting errors of the summed counts, for a source whose errors are kept as read.
        for (long k = 1; k <= n; ++k) g.SampleErr(k) = std::sqrt(g.SampleInt(k));
        g.C_fn(sampleSlot) = path;

        g.Wav(sampleSlot) = g.EWav;
        g.Dist(sampleSlot) = g.EDist;
        g.geomPar(3) = g.EWav;
        g.Trans(sampleSlot) = g.transRank(r);
        g.Monit(sampleSlot) = monitor;
        setTwins(static_cast<int16_t>(sampleSlot), monitor);
        // The 2-D header names the beam centre the rank is corrected with. The window's centre boxes set the
        // values alone, so the texts still held what the window had loaded, until something read them again.
        for (int k : {0, 20, 40}) g.C_Centre(sampleSlot + k) = plainText(g.Centre(sampleSlot + k));
        g.C_Thick(sampleSlot) = g.thickText(r);
        g.Ber_Type = "SANSDani";
        g.Ber_Lambda = plainText(g.Wav(sampleSlot));
        g.BerSD = g.Dist(sampleSlot); // in mm, as the rank holds it whatever unit its box shows
        // Checked with the other values before the first rank.
        g.Thick(sampleSlot) =
            static_cast<float>(checkContextValue(ContextValue::Thickness, g.thickText(r)).value.value_or(1));

        g.Ber_Sum = plainText(sumTotal);
        g.Ber_Time = plainText(time);
        g.Ber_Moni1 = g.Ber_Moni2 = plainText(monitor);
        g.Ber_SumTime = time != 0 ? plainText(sumTotal / time) : std::string();
        g.Ber_Moni2Time = time != 0 ? plainText(monitor / time) : std::string();
        g.Ber_SumMoni2 = monitor != 0 ? plainText(sumTotal / monitor) : std::string();

        // The correction of the rank. The calibration preparation also lays the beam-catcher mask, with or
        // without water (without water it only sets the geometry and the mask).
        g.ndlu = 1;
        if (calibrationAsSummed.size() > 0) g.CalInt = calibrationAsSummed;
        g.istat = CALIBPREP();
        g.Fw = g.WaterFactor;
        g.lsuccess = DVRRECA();
        if (forms::isLoaded<FFilter>()) forms::form<FFilter>().Hide();
        // Values the correction cannot work with (its message names them): the rank's maps are no corrected
        // data, and the ranks after it are corrected with the same roles.
        if (g.lsuccess != 0 && !g.correctionRefusal.empty()) {
            forms::MsgBox("Rank " + plainText(r) + ": " + g.correctionRefusal + kNewLine +
                          "No corrected file is written for it or the ranks after it.");
            g.nRankCorr = r;
            return endOfRanks();
        }
        // Every rank shares the water: a threshold above all its cells would write every rank's files empty.
        if (g.calibrationBelowThreshold) {
            forms::MsgBox(calibrationBelowThresholdText() + kNewLine + "No corrected file is written.");
            g.nRankCorr = r;
            return endOfRanks();
        }

        // The maps in force are the rank's, corrected: nothing the input in force waited for holds them back.
        dataCorrected();

        g.corrFileName(r) = names2D[i];
        g.corrFileName1(r) = names1D[i];
        g.nRankCorr = r + 1;
        if (r <= 21) {
            showCorrRow(r - 1, r);
        } else {
            for (int row = 0; row <= 20; ++row) showCorrRow(row, r - 19 + row);
        }

        g.buffer.redim(1, n);
        std::copy_n(g.SampleInt.data(), n, g.buffer.data());

        takeRegroupingRing(nx);
        const std::string out2D = g.Dir2DCorr + "/" + names2D[i];
        log("InCcalcCorr  store corr file " + plainText(r) + " in:  " + out2D);
        g.calibrdat = "C";
        g.ConvBer = "yes";
        int16_t written = 0;
        if (g.idwrite == 8) {
            g.Ber_Lambda = plainText(g.Wav(sampleSlot));
            g.lstat = FVwriteBer3(out2D);
            if (g.lstat != 0) {
                forms::MsgBox("The file " + out2D + " cannot be written");
                written = 1;
            }
        } else if (g.idwrite == 1) {
            g.storeName(1) = dir2D + "/" + names2D[i];
            written = g.istat = forms::form<fStoreFile>().StoreFileORN_f(); // it tells its own failures
        }
        g.calibrdat = "0";
        if (written != 0) {
            // The rank has no corrected file: the table does not name one, and the same failure would
            // come back for every further rank.
            g.corrFileName(r).clear();
            g.corrFileName1(r).clear();
            g.nRankCorr = r;
            showCorrRow(r <= 21 ? r - 1 : 19, r);
            return endOfRanks();
        }
        ++done;

        g.inxny = nx * ny;
        g.ndlu = 1;
        g.subpix = "Off";
        g.MODEPROG = "V_QOLMIR3";
        {
            std::optional<HistoryMute> mute;
            if (i > 0) mute.emplace();
            g.istat = forms::form<FFilter>().FCOK_f();
        }
        // The suffix of the stored curves is offered on the row of "store group", in the button's place.
        forms::form<Form3>().showStoreSuffix();
    }

    endOfRanks();
    if (forms::isLoaded<FEnterData>()) forms::form<FEnterData>().Hide();
    if (done <= 1) g.istat = Crank_f();
}
