// The pending names into the run table or a correction role.

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "app/logs.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/run_table.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

void log(const std::string& text) {
    logLine(text);
}

bool isCorr2D(const std::string& w) {
    return w == "corr_data_2D" || w == "other_2D";
}
bool isCorr1D(const std::string& w) {
    return w == "corr_data_1D" || w == "other_1D";
}
bool isTableKind(const std::string& w) {
    return w == "raw_data" || w == "trans_data" || isCorr2D(w) || isCorr1D(w);
}

void raiseLast(int32_t rank) {
    g.lranklast_loc = rank;
    g.lranklast = std::max(g.lranklast, rank);
}

// The names into the ranks from rankcur on: the first free copy of each rank, or the corrected name
// where a rank has none yet. Names of a command file are in place already; they are only shown.
void placeInTable(FEnterdata3& f) {
    const std::string& kind = g.sWhere;
    const int32_t first = g.rankcur, n = g.nta;
    if (first < 1) {
        log("In inputdataE3 no rank to place names from: rankcur=" + plainText(first));
        return;
    }
    const int32_t end = first + n;
    if (g.extInput != ".sct" && g.extInput != ".sca") {
        // The table ends at rank 1000: a list that would run past it is refused whole.
        if (end - 1 > kMaxRank) {
            forms::MsgBox("There are too many files");
            return;
        }
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t j = first + k - 1;
            const std::string& name = g.pendingNames(k);
            if (kind == "raw_data" || kind == "trans_data") {
                auto& copies = kind == "raw_data" ? g.C_runFile : g.C_transFile;
                int c = 1;
                while (c <= 5 && !copies(j, c).empty()) ++c;
                if (c <= 5)
                    copies(j, c) = name;
                else
                    log("Too many copies for this sample");
            } else {
                std::string& corr = isCorr2D(kind) ? g.corrFileName(j) : g.corrFileName1(j);
                if (corr.empty()) corr = name;
            }
            raiseLast(j);
        }
        if (kind == "raw_data") {
            f.VScrollData.Value(g.lranklast);
            f.VScrollC.Value(g.lranklast);
        }
    }
    // The rank after the last name counts as in use, within the table.
    const int32_t endRank = std::min(end, kMaxRank);
    raiseLast(endRank);
    f.VScrollData.Value(g.lranklast);
    f.VScrollC.Value(g.lranklast);

    // The bottom row used shows the end rank; a short list placed low in a longer table shows the
    // table from rank 1 instead, so that every row keeps its own rank.
    const int shown = static_cast<int>(std::min<int32_t>(g.lranklast, 20));
    const int32_t bottom = std::max<int32_t>(endRank, shown);
    for (int i = 1; i <= shown; ++i) {
        const int row = shown - i;
        const int32_t rank = bottom - i + 1;
        f.showRankRow(static_cast<int16_t>(row));
        f.showRankRowC(static_cast<int16_t>(row));
        // The whole row follows its rank: names of both tables, transmission and thickness.
        f.showRankInRow(row, rank);
        if (kind == "raw_data" || kind == "trans_data") {
            const bool raw = kind == "raw_data";
            for (int16_t c = 1; c <= 5; ++c) {
                const std::string& name = raw ? g.C_runFile(rank, c) : g.C_transFile(rank, c);
                forms::TextBox& box = raw ? f.rawNameBoxes(c)[row] : f.transNameBoxes(c)[row];
                if (name.empty()) continue;
                if (raw) log("In inputdataE3  raw_data  jt=" + plainText(row) + " str1=" + box.Text());
                f.readtitle_in_nc_sh(rank, c, static_cast<int16_t>(row), raw ? "r" : "t", "y");
            }
        } else {
            const bool twoD = isCorr2D(kind);
            const std::string& name = twoD ? g.corrFileName(rank) : g.corrFileName1(rank);
            forms::TextBox& box = twoD ? f.TfilenameC[row] : f.TfilenameC1[row];
            box.Text(name);
            box.Visible(true);
            if (!name.empty())
                f.readtitle_in_nc_sh(rank, 1, static_cast<int16_t>(row), twoD ? "c" : "c1", "y");
        }
    }
}

// Where a role's names go: its list (when it has one), its boxes, and the last index they may take.
struct RoleTarget {
    forms::ControlArray<forms::TextBox>* boxes;
    Array1<std::string>* list;
    int maxIndex;
};

std::optional<RoleTarget> roleTarget(FEnterdata3& f, const std::string& w) {
    if (w == "substract" || w == "SampleBackground") return RoleTarget{&f.Tsubstract, &g.substractFiles, 14};
    if (w == "calibrate" || w == "Water") return RoleTarget{&f.Tcalibrate, &g.calibrateFiles, 14};
    if (w == "background" || w == "WaterBackground")
        return RoleTarget{&f.Tbackground, &g.backgroundFiles, 14};
    if (w == "cadmium" || w == "Cadmium") return RoleTarget{&f.Tcadmium, &g.cadmiumFiles, 14};
    // The transmission files of a role live in its five boxes only: a name without a box would be lost.
    if (w == "Tsubstract") return RoleTarget{&f.TTsubstract, nullptr, 4};
    if (w == "Tcalibrate") return RoleTarget{&f.TTcalibrate, nullptr, 4};
    if (w == "Tbackground") return RoleTarget{&f.TTbackground, nullptr, 4};
    if (w == "emptybeam" || w == "EmptyHole") return RoleTarget{&f.Temptybeam, nullptr, 9};
    return std::nullopt;
}

// The names after the last one a role holds. A role with a list counts its list, which its boxes only
// show in part; the others count their boxes.
void placeInRole(const RoleTarget& t, bool logPaths) {
    int a = 0;
    if (t.list != nullptr) {
        for (int i = 0; i <= t.maxIndex; ++i)
            if (!(*t.list)(i).empty()) a = i + 1;
    } else {
        for (int i = 0; i <= t.maxIndex; ++i)
            if (t.boxes->exists(i) && !(*t.boxes)[i].Text().empty()) a = i + 1;
    }
    if (a + g.nta - 1 > t.maxIndex) {
        forms::MsgBox("There are too many files");
        return;
    }
    // A list's box k shows entry roleListOffset + k.
    const int offset = t.list != nullptr ? g.roleListOffset : 0;
    for (int k = 1; k <= g.nta; ++k) {
        const int index = a + k - 1;
        const std::string& name = g.pendingNames(k);
        if (t.list != nullptr) (*t.list)(index) = name;
        const int box = index - offset;
        if (box >= 0 && box <= (t.list != nullptr ? 4 : t.maxIndex) && t.boxes->exists(box)) {
            (*t.boxes)[box].Text(lastTen(name));
            (*t.boxes)[box].Visible(true);
        }
        if (logPaths) log(runTablePath(name));
    }
}

} // namespace

int16_t FEnterdata3::inputdataE3() {
    g.lranklast_loc = 0;
    if (g.rankcur > 20 || g.nta > 20) VScrollData.Visible(true);
    if (g.nta > 0) {
        if (isTableKind(g.sWhere)) {
            placeInTable(*this);
        } else if (const std::optional<RoleTarget> t = roleTarget(*this, g.sWhere)) {
            placeInRole(*t, g.sWhere == "cadmium" || g.sWhere == "Cadmium");
        }
    }

    g.nta = -1;
    Ladvise.Caption("Input more data file names, or transmission file names, or calculate transmission");
    Ladvise.BackColor(forms::RGB(255, 255, 0));
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Lsuffix, &Tsuffix, &Lprefix, &Tprefix})
        c->Visible(true);
    TcalcTrt.Text(plainText(g.lranklast));
    log("In inputdataE3 end  lranklast_loc=" + plainText(g.lranklast_loc));
    log("In inputdataE3 end  lranklast=" + plainText(g.lranklast));
    if (g.lranklast > 20) {
        VScrollData.Visible(true);
        VScrollC.Visible(true);
    }
    return 0;
}

int16_t FEnterdata3::rankClick(int16_t row) {
    auto& buttons = (g.sWhere == "corr_data_2D" || g.sWhere == "corr_data_1D") ? CrankC : Crank;
    const std::optional<double> rank =
        buttons.exists(row) ? strictNumber(buttons[row].Caption()) : std::nullopt;
    if (!rank || *rank < 1 || *rank > kMaxRank || *rank != static_cast<int>(*rank)) {
        log("In rankClick row " + plainText(row) + " shows no rank");
    } else {
        g.rankcur = static_cast<int16_t>(*rank);
        if (g.nta <= 0)
            Ladvise.Caption("You should input file names");
        else
            inputdataE3();
    }
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Ltitle, &Lfilename, &L2transmission, &LfilenameT, &LrankT, &LfilenameC, &LrankC})
        c->Top(Drank.Top());
    return 0;
}
