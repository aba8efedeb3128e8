// Transmissions of the batch roles and ranks from the empty beam, and the beam centre.

#include "input_batch/batch_transmission.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/context_files.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/program_reset.h"
#include "app/utilities.h"
#include "app/value_ranges.h"
#include "formats/read_entry.h"
#include "formats/scratch_read.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_batch/run_table.h"
#include "input_classic/enter_data_ok.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace transmission {

// Clips the area to the map first, since `at` checks no bounds; an area wholly off the map leaves
// a loop with nothing to run and the sums at 0. sx and sy weight each value by its 1-based column
// and row, so dividing by counts gives the centre: 2 counts at x = 3 and 6 at x = 4 give sx = 30
// and 30 / 8 = 3.75.
AreaSum sumArea(const MapView& map, const Area& area) {
    AreaSum s;
    if (map.values == nullptr) return s;
    const int x1 = std::max(area.x1, 1), x2 = std::min(area.x2, map.nx);
    const int y1 = std::max(area.y1, 1), y2 = std::min(area.y2, map.ny);
    for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) {
            const double v = map.at(x, y);
            s.counts += v;
            s.sx += v * x;
            s.sy += v * y;
        }
    }
    return s;
}

// The search starts from value 0 and takes only a strictly greater value, so the first of equal
// pixels wins and a map without positive values leaves x at 0, which no real pixel has.
std::optional<Pixel> brightestPixel(const MapView& map) {
    Pixel top;
    if (map.values == nullptr) return std::nullopt;
    for (int x = 1; x <= map.nx; ++x) {
        for (int y = 1; y <= map.ny; ++y) {
            const float v = map.at(x, y);
            if (v > top.value) top = {x, y, v};
        }
    }
    if (top.x == 0) return std::nullopt;
    return top;
}

bool contains(const Area& area, int x, int y) {
    return x >= area.x1 && x <= area.x2 && y >= area.y1 && y <= area.y2;
}

// Old columns 60..69 and rows 60..64 give w = 10, h = 5, s = 10; moved to (50, 40) they become
// columns 44..56 and rows 34..46. The extra pixel on each side makes every move widen the area a
// little. At a map edge the area is cut, not pushed back inside. A pixel of the map used as the
// centre is always inside the result.
Area recentredArea(const Area& old, int xm, int ym, int nx, int ny) {
    const double w = old.x2 - old.x1 + 1, h = old.y2 - old.y1 + 1, s = std::max(w, h);
    auto whole = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    Area a;
    a.x1 = std::max(whole(xm - w / 2 - 1), 1);
    a.x2 = std::min(whole(w / 2 + xm + 1), nx);
    a.y1 = std::max(whole(ym - s / 2 - 1), 1);
    a.y2 = std::min(whole(s / 2 + ym + 1), ny);
    return a;
}

std::string areaLine(const std::string& x1, const std::string& x2, const std::string& y1,
                     const std::string& y2) {
    return x1 + " " + x2 + " " + y1 + " " + y2;
}

// The means must be complete before the second loop, which measures from them. The 5 % is relative
// to the mean coordinate, not to the map size: around 64 it allows 3.2 pixels. A centre off on
// both axes counts once in `far`.
std::optional<CentreStats> centreStats(const std::vector<Centre>& centres) {
    if (centres.empty()) return std::nullopt;
    CentreStats st;
    for (const Centre& c : centres) {
        st.xm += c.x;
        st.ym += c.y;
    }
    const double n = static_cast<double>(centres.size());
    st.xm /= n;
    st.ym /= n;
    double dx2 = 0, dy2 = 0;
    for (const Centre& c : centres) {
        dx2 += (c.x - st.xm) * (c.x - st.xm);
        dy2 += (c.y - st.ym) * (c.y - st.ym);
        const float fx = static_cast<float>(std::fabs(c.x - st.xm) / st.xm);
        const float fy = static_cast<float>(std::fabs(c.y - st.ym) / st.ym);
        if (fx > 0.05f || fy > 0.05f) ++st.far;
    }
    st.mscX = std::sqrt(dx2 / n);
    st.mscY = std::sqrt(dy2 / n);
    return st;
}

std::string decimalsText(double value, int places) {
    const double scale = std::pow(10.0, places);
    return plainText(static_cast<float>(std::nearbyint(value * scale) / scale));
}

} // namespace transmission

namespace {

using namespace transmission;

// What the last summing left beside areaRate: how many files of the list were named and read, the
// brightest pixel of the last file read, and the centres of the empty-beam files of this pass.
struct SumState {
    int named = 0, read = 0;
    std::optional<Pixel> top;
    std::vector<Centre> centres;
    Area area;
    int nx = 0, ny = 0; // size of the last map read
};
// Shared by the click handler, listTransmission and sumTransArea. The handler sets the area and
// clears the centres before summing; sumTransArea fills in the rest. It outlives the click, until
// resetTransmissionState.
SumState sums;

// The area can be moved four times at most: a fifth pass that still finds the peak outside gives
// up with a message.
constexpr int kMaxPasses = 5;

// A whole number typed in a box from lo to hi; nothing (the program's message shown, naming the box)
// otherwise.
std::optional<int> boxNumber(const forms::TextBox& box, const char* name, double lo, double hi) {
    const std::optional<double> v =
        shownIfRefused(checkTypedNumber(box.Text(), true, lo, hi), name + std::string(": "));
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

// Saves the box texts, not sums.area, so after a move the boxes have to be filled first.
void writeTransArea(const FEnterdata3& w) {
    writeContextFile("datv/transarea.txt",
                     {areaLine(w.TX1.Text(), w.TX2.Text(), w.TY1.Text(), w.TY2.Text())});
}

// The rate of a list of names copied into transNames 0..last divided by the empty-beam rate, or 1 when
// the first name is empty or no file of the list could be read (said once, naming the list).
float listTransmission(FEnterdata3& w, int last, float emptyBeam, const std::string& what) {
    // Only the first name decides: names in later boxes are not looked at when it is empty.
    if (g.transNames(0).empty()) return 1.0f;
    w.sumTransArea(1, static_cast<int16_t>(last));
    if (sums.read == 0) {
        forms::MsgBox("No file of the transmission list of " + what +
                      " could be read:\n\rits transmission stays 1");
        return 1.0f;
    }
    // The caller has already ruled out an empty-beam rate of 0. A list with 80 counts per monitor
    // against 100 for the empty beam gives 0.8.
    return g.areaRate / emptyBeam;
}

// One role: its transmission names, its slot, its boxes.
struct Role {
    forms::ControlArray<forms::TextBox>& names;
    forms::TextBox& trans;
    forms::TextBox& thick;
    int slot;
    const char* what;
};

} // namespace

// Works in passes: the area is read from the boxes and the empty beam summed over it; if the
// brightest pixel lies outside, the area is moved and the pass starts again. Once it lies inside,
// the roles and ranks are divided by the empty-beam rate. A `break` anywhere in the loop leads to
// the end steps, which therefore must cope with a calculation that stopped early.
void FEnterdata3::CcalcTrans_Click() {
    writeLog(" ");
    writeLog("CcalcTrans starts");
    trans_write(0);

    bool summed = false; // the empty beam was summed: the centre is looked for
    float emptyBeam = 0;
    // Transmissions calculated outside (0, 1] (counting noise on a sample that hardly absorbs, a list
    // without counts): said once at the end, as the correction will refuse them.
    std::vector<std::string> outside;
    // Each as the correction checks it: a rank's as a data file's.
    auto noteOutside = [&outside](const std::string& what, float t, ValueEntry entry = ValueEntry::Any) {
        if (const auto why = contextValueRefusal(ContextValue::Transmission, t, entry))
            outside.push_back(what + ": " + plainText(t) + " (a transmission " + *why + ")");
    };
    for (int pass = 1;; ++pass) {
        // Cleared in each pass, or the centres found with the area before the move would enter the
        // mean too.
        sums.centres.clear();
        summed = false;
        // Each box is checked only when the one before was accepted, so a bad entry brings one
        // message, not four. Zero and negative numbers pass here and get their own message below.
        const auto x1 = boxNumber(TX1, "The summed area X1", -32768, 32767);
        const auto x2 = x1 ? boxNumber(TX2, "The summed area X2", -32768, 32767) : std::nullopt;
        const auto y1 = x2 ? boxNumber(TY1, "The summed area Y1", -32768, 32767) : std::nullopt;
        const auto y2 = y1 ? boxNumber(TY2, "The summed area Y2", -32768, 32767) : std::nullopt;
        if (!x1 || !x2 || !y1 || !y2) break;
        if (*x1 <= 0 || *x2 <= 0 || *y1 <= 0 || *y2 <= 0) {
            forms::MsgBox("All summing area coordinates should be positive");
            break;
        }
        // Equal limits are allowed: X1 = X2 is an area one column wide.
        if (*x2 < *x1 || *y2 < *y1) {
            forms::MsgBox("The summing area is empty: X2 should not be below X1, nor Y2 below Y1");
            break;
        }
        sums.area = {*x1, *x2, *y1, *y2};
        if (Temptybeam[0].Text().empty()) {
            forms::MsgBox("You should input some empty beam name files");
            break;
        }
        bool badName = false;
        for (int i = 0; i <= 9; ++i) {
            g.transNames(i) = Temptybeam[i].Text();
            if (g.transNames(i) == "0000000") {
                forms::MsgBox("0000000  is not a valide file name");
                badName = true;
                break;
            }
        }
        if (badName) break;

        // A `last` of 9 marks the empty-beam sum: only then does sumTransArea record the brightest
        // pixel, the map size and the centres.
        sumTransArea(1, 9);
        summed = true;
        // Copied now, because each later sum over a role or rank overwrites g.areaRate.
        emptyBeam = g.areaRate;
        // The rate cannot tell this case: with nothing read it is 1, like a real rate.
        if (sums.read == 0) {
            forms::MsgBox("No empty beam file could be read: the transmissions cannot be calculated");
            break;
        }
        if (!sums.top) {
            forms::MsgBox(
                "No pixel of the empty beam file holds counts above 0: the direct beam cannot be found");
            break;
        }
        const Pixel top = *sums.top;
        if (!contains(sums.area, top.x, top.y)) {
            if (pass == kMaxPasses) {
                forms::MsgBox("The summing area could not be brought onto the direct beam in " +
                              std::to_string(kMaxPasses) + " passes: check the empty beam files");
                break;
            }
            const int answer = forms::MsgBox(
                "The highest intensity pixel is out of the summing area\nXc=" + plainText(top.x) +
                    "  Yc=" + plainText(top.y) + "\r\n\rWe shift the sum area",
                forms::vbYesNoCancel, "Top position");
            if (answer == forms::vbCancel) break;
            const Area moved = recentredArea(sums.area, top.x, top.y, sums.nx, sums.ny);
            // The moved area goes through the boxes, which the next pass reads again, so they show
            // the area in use.
            TX1.Text(plainText(moved.x1));
            TX2.Text(plainText(moved.x2));
            TY1.Text(plainText(moved.y1));
            TY2.Text(plainText(moved.y2));
            writeTransArea(*this);
            continue;
        }
        if (emptyBeam == 0) { // every transmission would divide by it
            forms::MsgBox("In the summing area the intensity is 0");
            break;
        }
        // Only a warning: the calculation goes on.
        if (top.value < 100) forms::MsgBox("It seems the   empty beam   file is not a transmission file");

        // Scope 0 calculates roles and ranks, 1 the three roles, 2 the ranks, and 3 to 5 a single
        // role: 4 matches k = 1, the water.
        const int16_t scope = g.iCalcTrans;
        const bool roles = scope == 0 || scope == 1;
        const Role list[] = {{TTsubstract, TtransSubstract, TthckSubstract, 1, "the sample background"},
                             {TTcalibrate, TtransCalibrate, TthckCalibrate, 2, "the water"},
                             {TTbackground, TtransBackground, TthckBackground, 3, "the water background"}};
        for (int k = 0; k < 3; ++k) {
            if (!(roles || scope == 3 + k)) continue;
            const Role& r = list[k];
            g.Trans(r.slot) = 1.0f;
            r.trans.Text("0.");
            // Names 5 to 9 still hold empty-beam files, which is why the sum below is told to stop
            // at 4.
            for (int i = 0; i <= 4; ++i) g.transNames(i) = r.names[i].Text();
            const float t = listTransmission(*this, 4, emptyBeam, r.what);
            noteOutside(r.what, t);
            // The slot is read back from the rounded text, so the value used is the one shown:
            // 0.87264 shows as 0.873 and is stored as 0.873. The range check above sees the
            // unrounded value.
            r.trans.Text(decimalsText(t, 3));
            r.trans.Visible(true);
            r.thick.Visible(true);
            g.Trans(r.slot) = static_cast<float>(valText(r.trans.Text()));
        }
        if (scope != 2) g.Trans(4) = 1.0f;

        if (scope == 0 || scope == 2) {
            const auto from = boxNumber(TcalcTrf, "The first rank (from)", 1, 1000);
            const auto to = from ? boxNumber(TcalcTrt, "The last rank (to)", 1, 1000) : std::nullopt;
            // value_or only lets the loop start be evaluated when the first box was refused; the
            // condition then stops it before any rank.
            for (int r = from.value_or(1); from && to && r <= *to; ++r) {
                // The first rank without a transmission name ends the run, even when ranks up to
                // `to` have one.
                if (g.C_transFile(r, 1).empty()) break;
                for (int c = 1; c <= 5; ++c) g.transNames(c - 1) = g.C_transFile(r, c);
                // The rank keeps the unrounded ratio; only the boxes get the text form.
                g.transRank(r) = listTransmission(*this, 4, emptyBeam, "rank " + plainText(r));
                noteOutside("rank " + plainText(r), g.transRank(r), ValueEntry::DataFile);
                // Shown in each row that shows the rank, wherever the table stands: the rows keep their
                // ranks, and the correction reads a row's box as its rank's transmission.
                bool logged = false;
                for (int row = 0; row <= 20; ++row) {
                    if (!Crank.exists(row) || rankOfCaption(Crank[row].Caption()) != r) continue;
                    Ttransmission.Load(row).Text(transRankText(g.transRank(r)));
                    TrCompar.Load(row).Text(Ttransmission[row].Text());
                    // One log line per rank, however many rows show it; a rank shown in no row is
                    // not logged.
                    if (!logged)
                        writeLog("transmissions  " + plainText(r) + "  " + Ttransmission[row].Text() + "  " +
                                 plainText(g.transRank(r)));
                    logged = true;
                }
            }
        }
        break;
    }

    // End steps, whatever ended the calculation.
    // A box that holds no number leaves its slot as it was.
    const forms::TextBox* shown[] = {&TtransSubstract, &TtransCalibrate, &TtransBackground};
    // The order of `shown` must follow slots 1 to 3. This also runs after an early stop, so
    // numbers typed in these boxes are taken over then too.
    for (int s = 1; s <= 3; ++s)
        if (const std::optional<double> t = strictNumber(shown[s - 1]->Text()))
            g.Trans(s) = static_cast<float>(*t);
    const std::optional<CentreStats> st = centreStats(sums.centres);
    // When the calculation stopped before the empty beam was summed, there are no centres and
    // `summed` is false: neither branch runs and the centre boxes stay as they are.
    if (summed && (!st || st->xm == 0 || st->ym == 0)) {
        forms::MsgBox(
            "It is not possible to find the beam centre, input it and the summation area coordinates "
            "manually");
    } else if (st) {
        if (st->far > 0)
            writeLog("The centre position of " + plainText(st->far) +
                     " transmission files is farther than 5% of the average");
        writeLog("Mean square deviation of the centre   mscX=" + decimalsText(st->mscX, 2) +
                 "  mscY=" + decimalsText(st->mscY, 2));
        TXc.Text(decimalsText(st->xm, 2));
        TYc.Text(decimalsText(st->ym, 2));
        // Slots 1 to 20 take the x centre and 21 to 40 the y centre, as numbers read back from the
        // two-decimal texts so that both forms agree.
        for (int s = 1; s <= 20; ++s) {
            g.Centre(s) = static_cast<float>(valText(TXc.Text()));
            g.Centre(s + 20) = static_cast<float>(valText(TYc.Text()));
            g.C_Centre(s) = TXc.Text();
            g.C_Centre(s + 20) = TYc.Text();
        }
        writeMKQcentre();
        writeTransArea(*this);
    }
    if (!outside.empty()) {
        std::string text = "These transmissions lie outside the range of a transmission:";
        // At most ten are listed, to keep the message box readable; the total follows when there
        // are more.
        for (std::size_t k = 0; k < outside.size() && k < 10; ++k) text += "\n\r" + outside[k];
        if (outside.size() > 10)
            text += "\n\r... (" + plainText(static_cast<long long>(outside.size())) + " in all)";
        forms::MsgBox(text +
                      "\n\rThe correction does not take them (a rank's 0 it takes as 1): check their files, "
                      "or type a transmission in the box");
    }
    forms::form<Frun>().CtransFiles.Visible(true);
    showCorrControls();
    Cmorebuttons.Visible(false);
}

// Leaves in g.areaRate the total counts over the total monitors, not the mean of the files' rates:
// 100 counts for 10 monitors and 900 for 30 give 1000 / 40 = 25, not 20. Files that cannot be used
// are skipped and the sum goes on, so callers look at sums.read; the return value is always 0.
int16_t FEnterdata3::sumTransArea(int16_t slot, int16_t last) {
    double counts = 0, monitors = 0;
    sums.named = sums.read = 0;
    // Sums over roles and ranks keep the empty beam's peak.
    if (last == 9) sums.top.reset();
    for (int i = 0; i <= last; ++i) {
        std::string name = g.transNames(i);
        if (name.empty()) continue;
        ++sums.named;
        // "1234" becomes "0001234".
        if (g.batchSource == 8 && name.size() < 7) name.insert(0, 7 - name.size(), '0');
        const std::string path = runTablePath(name);
        if (!fileExists(path)) {
            forms::MsgBox(unreadableFileText(path));
            continue;
        }
        writeLog("In Ccacltrans  file_curr=" + path);
        // Read aside, with the batch's format: the loaded data, the reference slot and the data source stay
        // as they were.
        ScratchRead guard;
        // Set after the guard exists, so that the guard can put the former source back.
        g.idsource = g.batchSource;
        const int16_t status = FVread(path, slot);
        if (status != 0 && status != 1) continue;
        // The map is read without bounds checks further on, so the buffer must hold at least nx *
        // ny values.
        if (g.idimf != 2 || g.nx < 1 || g.ny < 1 || g.buffer.size() < static_cast<long>(g.nx) * g.ny) {
            forms::MsgBox("the following file holds no detector map:\n\r" + path);
            continue;
        }
        ++sums.read;
        monitors += g.Monit(slot);
        const MapView map{g.buffer.data(), g.nx, g.ny};
        const AreaSum s = sumArea(map, sums.area);
        counts += s.counts;
        if (last == 9) {
            // Each file replaces the peak of the one before; a last file without positive pixels
            // leaves none, whatever the earlier files held.
            sums.top = brightestPixel(map);
            sums.nx = g.nx;
            sums.ny = g.ny;
            // Without counts there is nothing to divide by, and the file gives no centre.
            if (s.counts > 0) {
                const Centre c{s.sx / s.counts, s.sy / s.counts};
                if (sums.centres.size() < 1000) sums.centres.push_back(c);
                writeLog("In file " + name + "  centre: " + plainText(c.x) + "  " + plainText(c.y) +
                         "  sumT=" + plainText(counts) + "  sums=" + plainText(s.counts));
            }
        }
    }
    // Also covers a list of which no file was read, and avoids a division by 0.
    g.areaRate = monitors <= 0 ? 1.0f : static_cast<float>(counts / monitors);
    return 0;
}

int16_t FEnterdata3::showCorrControls() {
    CcalcCorr.Caption("calculate corrected files with:");
    forms::Control* shown[] = {
        &CcalcCorr, &LoutFormat, &CoutFormat,  &CWnorm,     &CwaterFactor, &LThresholds, &Tcalibr,
        &Lsmooth,   &Tsmooth,    &LcalibrCorr, &CCalMethod, &LBC,          &LXc,         &TXc,
        &LYc,       &TYc,        &LBCr,        &TBCr,       &L1step,       &T1step,      &L1Dfiles,
        &L2Dfiles,  &Tdir1DCorr, &Tdir2DCorr,  &L1DSuff,    &L2Dsuff,      &Tsuff1D,     &Tsuff2D,
        &LWave,     &Twave,      &Ldist,       &Tdist,      &BLunit};
    for (forms::Control* c : shown) c->Visible(true);
    Cmorebuttons.Visible(false);
    return 0;
}

// Assigning a fresh object also resets fields added later; transmissionStateKept compares field by
// field and needs each new one added by hand.
void resetTransmissionState() {
    sums = SumState{};
}

bool transmissionStateKept() {
    return sums.named != 0 || sums.read != 0 || sums.top.has_value() || !sums.centres.empty() ||
           sums.area != Area{} || sums.nx != 0 || sums.ny != 0;
}
