#include "reduction/read_files.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/logs.h"
#include "app/serial_run.h"
#include "formats/read_entry.h"
#include "formats/read_entry_state.h"
#include "formats/scratch_read.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "platform/forms/held_messages.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/maps_as_read.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"

namespace {

constexpr int32_t kStackCapacity = 1600000;
constexpr int32_t kCurvePointCapacity = 11520;

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// A file read, as the read entry left it: what the reading step makes its maps of, once every file of the
// set is read.
struct FileRead {
    int32_t nx = 0, ny = 0;
    int32_t count = 0; // values taken: the cells of a map, the points of a curve (up to the first's)
    int16_t idimf = 0;
    bool ownErrors = false;             // corrected data: the errors the file gives
    int32_t firstPoint = 1, points = 0; // a curve's own points, as the reader gives them
    Array1<float> buffer, bufferu2, bufferx, bufferu;
};

// The file just read; its maps only when they are to be taken (a reading that only checks that the files
// read has no use for copies of them).
FileRead fileJustRead(bool maps) {
    FileRead f;
    f.nx = g.nx;
    f.ny = g.ny;
    f.count = g.nx * g.ny;
    f.idimf = g.idimf;
    f.ownErrors = g.calibrmark == "CCCCCCCCCC";
    if (f.idimf == 1) {
        f.firstPoint = g.curveFirstPoint;
        f.points = g.curvePoints;
    }
    if (!maps) return f;
    f.buffer = g.buffer;
    if (f.ownErrors) f.bufferu2 = g.bufferu2;
    if (f.idimf == 1) {
        f.bufferx = g.bufferx;
        f.bufferu = g.bufferu;
    }
    return f;
}

// The role files and the data files of a set, read.
struct SetRead {
    std::vector<std::pair<int16_t, FileRead>> roles; // by slot, in the reading order
    std::vector<FileRead> data;                      // data file k at k - 1
    int32_t firstCount = 0;                          // values of the first data file
    bool maps = true;                                // the files' maps kept, to be taken
    bool curves = false;
};

// Counts above 0 with their square-root error; anything else 0.
void fillRoleMaps(Map2<float>& counts, Map2<float>& errors, const FileRead& f) {
    counts.resize(f.nx, f.ny);
    errors.resize(f.nx, f.ny);
    for (int32_t i = 1; i <= f.count; ++i) {
        const float v = f.buffer(i);
        if (v > 0) {
            counts.at(i) = v;
            errors.at(i) = std::sqrt(v);
        }
    }
}

// On a fresh run a file is read with the transmission 1, value and text, so that its row shows the
// transmission it is corrected with: the file's own when it gives one, else 1 (a role's transmission was
// set to 1 after its read, while its box went on showing the file's or the file before's, which OK took).
void freshTransmission(int16_t slot) {
    if (g.iOldProcess != 0) return;
    g.Trans(slot) = 1.0f;
    g.C_Trans(slot) = "1";
    noteGiven(slot, ReadValue::Transmission);
}

// Reads one file; false when the read stopped the step (wrong kind, missing file). The input form, when
// it is open and `shown`, shows what the file gave.
bool readStops(const std::string& path, int16_t slot, bool shown) {
    g.lsuccess = FVread(path, slot);
    if (g.lsuccess == 10 || g.lsuccess == 11) {
        g.lastReadStop = {path, true};
        return true;
    }
    if (shown && forms::isLoaded<FEnterData>()) Enterdatainit();
    return false;
}

// The texts of the input form's boxes, which the reads fill from the per-file table as they go.
class InputTexts {
public:
    InputTexts() {
        if (!forms::isLoaded<FEnterData>()) return;
        form_ = &forms::form<FEnterData>();
        collect(*form_);
    }
    void putBack() const {
        if (form_ == nullptr || !forms::isLoaded<FEnterData>() || &forms::form<FEnterData>() != form_) return;
        for (const auto& [box, text] : texts_)
            if (box->Text() != text) box->Text(text);
    }

private:
    void collect(const forms::Container& c) {
        for (forms::Control* child : c.children()) {
            if (auto* box = dynamic_cast<forms::TextBox*>(child))
                texts_.emplace_back(box, box->Text());
            else if (auto* inner = dynamic_cast<forms::Container*>(child))
                collect(*inner);
        }
    }
    const FEnterData* form_ = nullptr;
    std::vector<std::pair<forms::TextBox*, std::string>> texts_;
};

// A file read that cannot be taken (`path`), or files too many together (no path).
void refuse(const std::string& message, const std::string& path = "") {
    forms::MsgBox(message);
    g.lsuccess = 10;
    g.lastReadStop = {path, false};
}

// Block of data file k (1-based) in the sample stack, from the file as read.
void stackDataFile(int k, const FileRead& f, int32_t stride) {
    const int32_t count = std::min(f.count, stride);
    const int32_t lk0 = (k - 1) * stride;
    log("In CreadFiles_f  idimf=" + plainText(f.idimf) + " lk=" + plainText(lk0));
    // The first points of a curve, and how many more: a line a point made the log of a read as long as
    // its file.
    ReadTrace points("CreadFiles_f", {}, ReadTrace::kFewLines);
    for (int32_t ll = 1; ll <= stride; ++ll) {
        const int32_t lk = lk0 + ll;
        // A shorter curve leaves the rest of its block empty.
        const float v = ll <= count ? f.buffer(ll) : 0.0f;
        float e = 0;
        if (ll <= count)
            e = f.idimf == 1 ? f.bufferu(ll) : f.ownErrors ? f.bufferu2(ll) : std::sqrt(std::abs(v));
        g.SampleInt(lk) = v;
        g.SampleErr(lk) = e;
        if (f.idimf != 1) continue;
        const float x = ll <= count ? f.bufferx(ll) : 0.0f;
        g.xPix(lk) = x;
        g.graphX(lk) = x;
        if (lk <= g.absPoint.ubound()) g.absPoint(lk) = x;
        g.absPix(lk) = lk;
        g.aPix(lk) = v;
        g.jfnt(lk) = static_cast<int16_t>(k); // the data-file number, as the curves and the khi2 read it
        g.xnt(lk) = static_cast<float>(k - 1) * g.xfileoffset + static_cast<float>(lk);
        g.amt(lk) = v;
        g.rnt(lk) = e;
        g.filePoint(lk) = ll <= count && ll >= f.firstPoint && ll - f.firstPoint < f.points;
        if (g.idebug > 0)
            points.line([&] {
                return "Creadfiles   lk=" + plainText(lk) + "  xnt=" + plainText(g.xnt(lk)) +
                       "  amt=" + plainText(g.amt(lk)) + "  rnt=" + plainText(g.rnt(lk));
            });
    }
}

// The points of curve `f` among its first `values`: the reader's empty points in front of them are not
// the file's.
int32_t pointsAmong(const FileRead& f, int32_t values) {
    return std::clamp(values - f.firstPoint + 1, 0, f.points);
}

// Curves read side by side each take the slots of the first one's: a longer one read later loses its last
// points there (neither the graph nor a fit of the files together has them), which the user is told. A
// serial run reads each file alone, whole.
void announceCutCurve(const std::string& path, const FileRead& f, int32_t kept, int32_t firstPoints) {
    const int32_t lost = f.points - pointsAmong(f, kept);
    if (lost == 0) return;
    forms::MsgBox("The curve of the data file " + path + " has " + plainText(f.points) +
                  " points, the first " + "data file's " + plainText(firstPoints) +
                  ": read side by side with it, its last " + plainText(lost) +
                  " points are left out of the graph and of a fit of the files together." + "\n\r" +
                  "A serial run reads each file whole.");
}

// The points of the curves read before, or of a curve regrouped before, from slot `first` on, all empty: a
// shorter curve read now leaves none of them for the fit to count.
void forgetCurvePoints(int32_t first = 1) {
    for (int32_t i = std::max(first, 1); i <= kCurvePointCapacity; ++i) {
        g.xnt(i) = g.amt(i) = g.rnt(i) = 0;
        g.filePoint(i) = 0;
        g.jfnt(i) = 0;
        if (i <= g.absPoint.ubound()) g.absPoint(i) = 0;
    }
}

// The range of the loaded data over the first `n` values of the sample stack: every cell of a map, the points
// of a curve.
void takeDataRange(int32_t n) {
    g.Imin = 1e10f;
    g.Imax = -1e10f;
    for (int32_t i = 1; i <= n; ++i) {
        if (g.idimf == 1 && g.filePoint(i) == 0) continue;
        g.Imin = std::min(g.Imin, g.SampleInt(i));
        g.Imax = std::max(g.Imax, g.SampleInt(i));
    }
    g.ymax = static_cast<double>(g.Imax) * 1.1;
}

// Reads the data files; false when the step stopped (a read stopped, or the files cannot be treated
// together).
bool readDataFiles(SetRead& set, bool shown) {
    const int16_t first = static_cast<int16_t>(g.Nbc + 1);
    log("In Creadfiles_f input data file  " + g.C_fn(first));
    freshTransmission(first);
    log("In CreadFIles_f   current file=" + g.C_fn(first));
    const bool stopped = readStops(g.C_fn(first), first, shown);
    log("In CreadFIles_f   after FVread of sample file");
    if (stopped) return false;
    g.inxny = set.firstCount = g.nx * g.ny;
    const int firstNx = g.nx, firstNy = g.ny;
    log("In CreadFiles_f  inxny=" + plainText(g.inxny) + "  trans(" + plainText(first) +
        ")=" + plainText(g.Trans(first)));

    const bool curves = set.curves = g.idimf == 1;
    const int32_t capacity = curves ? kCurvePointCapacity : kStackCapacity;
    // The first file alone beyond what the program holds (a curve padded down to Q = 0 from far out): fewer
    // files would not help, the file is named.
    if (set.firstCount > capacity) {
        const std::string kind = curves ? "curve" : "map", unit = curves ? " points" : " cells";
        refuse("The " + kind + " of the data file " + g.C_fn(first) + " has " + plainText(set.firstCount) +
                   unit + ":" + "\n\r" + "a " + kind + " of more than " + plainText(capacity) + unit +
                   " cannot be treated.",
               g.C_fn(first));
        return false;
    }
    const int64_t values = static_cast<int64_t>(g.ndlu) * set.firstCount;
    if (values > capacity) {
        refuse("The " + plainText(g.ndlu) + " data files hold " + plainText(values) + " values:" + "\n\r" +
               "no more than " + plainText(capacity) +
               " can be treated together. Please choose fewer files.");
        return false;
    }

    for (int k = 1; k <= g.ndlu; ++k) {
        const int16_t slot = static_cast<int16_t>(g.Nbc + k);
        if (k > 1) {
            if (readStops(g.C_fn(slot), slot, shown)) return false;
            // Data files side by side are corrected pixel by pixel: their maps must agree.
            if (!curves && (g.nx != firstNx || g.ny != firstNy)) {
                refuse("The data file " + g.C_fn(slot) + " has " + plainText(g.nx) + " x " + plainText(g.ny) +
                           " cells, the first data file " + plainText(firstNx) + " x " + plainText(firstNy) +
                           "." + "\n\r" + "Data files treated together must have the same size.",
                       g.C_fn(slot));
                return false;
            }
        }
        g.inxny = g.nx * g.ny;
        FileRead f = fileJustRead(set.maps);
        if (curves && g.inxny > set.firstCount) {
            announceCutCurve(g.C_fn(slot), f, set.firstCount, set.data.front().points);
            g.inxny = f.count = set.firstCount;
        }
        set.data.push_back(std::move(f));
    }
    g.inxny = set.firstCount;
    return true;
}

// The correction roles the reading reads, in its order. No cadmium file: the input's cadmium correction is
// a pair of constants and no correction uses a map read of one; the batch input sums its cadmium files
// itself. The path the batch leaves in the cadmium slot was read all the same, and stopped the reading of
// a set of another format.
const struct Role {
    int16_t slot;
    Map2<float> ReductionState::*counts;
    Map2<float> ReductionState::*errors;
    int16_t InputClassicState::*chosen; // the role's file chosen in the input form
    const char* name;
    const char* button; // the input form's button that chooses it
    const char* text;
} kRoles[] = {{2, &ReductionState::CalInt, &ReductionState::CalErr, &InputClassicState::iCalFile,
               "calibration", "calibration", "In Creadfiles_f input calibration file  "},
              {3, &ReductionState::BckInt, &ReductionState::BckErr, &InputClassicState::iBckFile,
               "background", "- background", "In Creadfiles_f input background file  "},
              {1, &ReductionState::RefInt, &ReductionState::RefErr, &InputClassicState::iRefFile, "reference",
               "- substract", "In Creadfiles_f input substract file  "}};

const Role& roleOf(int16_t slot) {
    return *std::find_if(std::begin(kRoles), std::end(kRoles), [&](const Role& r) { return r.slot == slot; });
}

bool hasDataFiles() {
    return !g.C_fn(g.Nbc + 1).empty() && g.ndlu > 0;
}

// Reads the file of a role; false when the read stopped the step. A role's file that the input form did not
// choose is one the batch input left there (it leaves its correction files, their roles not chosen): the
// form shows no row of it, so a read it stops names it, and the way on.
bool roleReadStops(const Role& role, bool shown) {
    const std::string& path = g.C_fn(role.slot);
    if (g.*role.chosen == 1) return readStops(path, role.slot, shown);
    forms::HeldMessages said;
    if (!readStops(path, role.slot, shown)) return false;
    const std::string why = said.takeJoined();
    forms::MsgBox((why.empty() ? std::string() : why + "\n\r") + "The " + role.name + " file " + path +
                  " is the one the batch input left, not one chosen here:" + "\n\r" + "choose the " +
                  role.name + " file of this input with \"" + role.button + "\".");
    return true;
}

// Reads every file of the input: the role files, then the data files. False when the set was not read
// whole: the maps and the stack are not touched before it is.
bool readSet(SetRead& set, bool shown) {
    for (const Role& role : kRoles) {
        if (g.C_fn(role.slot).empty()) continue;
        freshTransmission(role.slot);
        if (roleReadStops(role, shown)) return false;
        g.lsuccess = 0;
        log(role.text + g.C_fn(role.slot));
        g.inxny = g.nx * g.ny;
        set.roles.emplace_back(role.slot, fileJustRead(set.maps));
    }
    return !hasDataFiles() || readDataFiles(set, shown);
}

// The set read whole becomes the maps the corrections work on: the role maps, and the data files' blocks
// in the sample stack (with their curve points), which start the selection and the removals afresh.
void takeSet(const SetRead& set) {
    // A set without a water is not calibrated: the calibration type of a water read before would go on
    // naming one for these data (results panel, stored reports, corrected files).
    if (std::none_of(set.roles.begin(), set.roles.end(), [](const auto& role) { return role.first == 2; }))
        g.nnormt = 0;
    for (const auto& [slot, f] : set.roles) {
        const Role& role = roleOf(slot);
        fillRoleMaps(g.*role.counts, g.*role.errors, f);
        if (slot == 2) maps_as_read::keepCalibration();
    }
    if (set.data.empty()) return;
    // Other data: a model set up on the data before is none of theirs.
    ++g.dataRead;
    const bool curves = set.curves;
    const FileRead& first = set.data.front();
    g.inxny1 = set.firstCount;
    const int64_t values = static_cast<int64_t>(g.ndlu) * g.inxny1;
    // Curves read keep every point, also beyond the bins of a regrouped curve.
    g.graphX.redim(0, curves ? g.ndlu * std::max(g.npcurve, g.inxny1) : g.ndlu * g.inxny1, 0.0f);
    if (curves) forgetCurvePoints();
    maps_as_read::forgetRemovedPixels();
    for (int32_t i = 1; i <= std::min<int64_t>(values, g.removedMark.ubound()); ++i) g.removedMark(i) = 0;
    maps_as_read::beginData(first.nx, first.ny, values);
    // The selection's lists and figures (a curve's total) are those of the data read before.
    g.ixyrgt = 0;
    for (size_t i = 0; i < set.data.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        stackDataFile(k, set.data[i], g.inxny1);
        maps_as_read::keepData(static_cast<int64_t>(k - 1) * g.inxny1 + 1, g.inxny1);
    }
    g.inxny = g.inxny1;
    // The first data file's average: over its cells, or over its curve's points.
    double sum = 0;
    int32_t n = 0;
    for (int32_t i = 1; i <= g.inxny1; ++i) {
        if (curves && g.filePoint(i) == 0) continue;
        sum += g.SampleInt(i);
        ++n;
    }
    g.dataav = n > 0 ? static_cast<float>(sum / n) : 0.0f;
}

} // namespace

void CReadFiles_f() {
    // The input read is the one in force; files chosen in the input form are read by its own reading.
    const chosen_files::InForce inForce;
    log("CreadFiles_f starts");
    writeJournal("ReadFiles click");
    g.lsuccess = 0;
    g.lastReadStop = {};

    // A set that is not read whole leaves the program as it was: nothing read is taken, what the reads
    // set is put back, and the input form shows what it showed (the files chosen among them).
    SetRead set;
    bool complete = false;
    {
        ReadEntryState before;
        const InputTexts shown;
        complete = readSet(set, true);
        if (complete) {
            takeSet(set);
        } else {
            const int32_t stop = g.lsuccess;
            before.putBack();
            shown.putBack();
            g.lsuccess = stop;
        }
    }

    // OK and "+" validate what was read: a set that was not read whole offers neither.
    if (forms::isLoaded<FEnterData>()) {
        FEnterData& f = forms::form<FEnterData>();
        f.EnterDataOK.Visible(complete);
        f.EnterdataOKP.Visible(complete);
    }
    if (complete) {
        // The maps just taken are as read until the display chain corrects them.
        filesReadNotCorrected();
        // Data maps read afresh hold no scale factor of the map settings left to undo.
        if (!set.data.empty()) g.MapScaleDone.fill(1.0f);
        takeDataRange(g.ndlu * g.inxny);
        dataInputRead();
        log("In CreadFiles_f  MODEPROG=" + g.MODEPROG);
        if (g.MODEPROG == "V_QOLMIR2") g.lstat = forms::form<FEnterData>().EnterDataOK_f();
    }
    log("CreadFiles_f ends");
}

bool filesReadWhole(const ReadingSet& files) {
    // What the reading is given is a read's too: it is put back with what the reads set.
    ScratchRead scratch;
    for (int s = 1; s <= 20; ++s) g.C_fn(s) = files.paths[static_cast<size_t>(s)];
    g.ndlu = files.ndlu;
    g.idsource = files.idsource;
    g.binning = files.binning;
    g.lastReadStop = {};
    SetRead set;
    set.maps = false;
    forms::HeldMessages said;
    const bool whole = readSet(set, false);
    // The reading that follows says it again.
    if (whole) said.take();
    return whole;
}

const ReadStop& lastReadStop() {
    return g.lastReadStop;
}

void keepFirstDataFile() {
    if (g.inxny <= 0) return; // nothing read yet
    log("keepFirstDataFile: the data files after the first are left aside");
    if (g.idimf == 1) {
        // The points of curves read lie in the slots from reading on: the khi2 counts every one it finds.
        forgetCurvePoints(g.inxny + 1);
        for (long i = std::max<long>(g.inxny + 1, g.graphX.lbound()); i <= g.graphX.ubound(); ++i)
            g.graphX(i) = 0;
    }
    takeDataRange(g.inxny);
}

int16_t CreadFiles_mult() {
    log("CreadFiles_mult starts");
    if (g.imult == 3 && g.ndlu > 1 && (g.calibrmark == "RRRRRRRRRR" || g.calibrmark == "CCCCCCCCCC")) {
        const int files = std::min<int32_t>(g.ndlu, 16);
        for (int32_t ll = 1; ll <= g.inxny; ++ll) {
            double sum = 0;
            for (int k = 1; k <= files; ++k) {
                const double e = g.SampleErr((k - 1) * g.inxny + ll);
                sum += e * e;
            }
            g.SampleErr(ll) = static_cast<float>(std::sqrt(sum));
        }
    }
    log("CreadFiles_mult ends");
    return 0;
}
