// Scrolling of the batch tables, and the titles of the files they name.

#include <algorithm>

#include "app/logs.h"
#include "app/utilities.h"
#include "formats/read_entry.h"
#include "formats/scratch_read.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_batch/run_table.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kLastRow = 20;
constexpr int32_t kWhite = forms::RGB(255, 255, 255);

// A move of either bar: the range again, the rows to refill, the view position, and from 19 on the refill.
template <class Refill> void barMoved(forms::ScrollBar& bar, int16_t lastRow, Refill refill) {
    bar.SmallChange(1);
    bar.LargeChange(10);
    bar.Min(1);
    bar.Max(kMaxRank);
    g.refreshFirst = 1;
    g.refreshLast = lastRow;
    g.lranklast_loc = bar.Value();
    if (g.lranklast_loc >= 19) g.istat = refill();
}

} // namespace

void FEnterdata3::VScrollData_Change() {
    barMoved(VScrollData, 21, [this] { return scrollRunTable(); });
}

void FEnterdata3::VScrollC_Change() {
    barMoved(VScrollC, 20, [this] { return scrollCorrTable(); });
}

void FEnterdata3::showRankInRow(int row, int32_t rank) {
    if (row < 0 || row > kLastRow || rank < 1 || rank > kMaxRank) return;
    for (int c = 1; c <= 5; ++c) {
        rawNameBoxes(c).Load(row).Text(lastTen(g.C_runFile(rank, c)));
        transNameBoxes(c).Load(row).Text(lastTen(g.C_transFile(rank, c)));
    }
    Ttitle.Load(row).Text(g.titleRank(rank));
    Crank.Load(row).Caption(plainText(rank));
    CrankT.Load(row).Caption(plainText(rank));
    if (!Tfilename1[row].Text().empty()) showRankValues(row, rank);
    TrCompar.Load(row).Text(transRankText(g.transRank(rank)));
}

void FEnterdata3::showRankValues(int row, int32_t rank) {
    if (row < 0 || row > kLastRow || rank < 1 || rank > kMaxRank) return;
    Ttransmission.Load(row).Text(transRankText(g.transRank(rank)));
    TthckSample.Load(row).Text(g.thickText(rank));
    TrCompar.Load(row).Text(transRankText(g.transRank(rank)));
}

int16_t FEnterdata3::scrollRunTable() {
    for (int i = g.refreshFirst; i <= g.refreshLast; ++i) {
        const int row = g.refreshLast - i;
        const int32_t rank = g.lranklast_loc + 2 - i;
        showRankInRow(row, rank);
    }
    // The rows show other ranks now: the marks of the chosen ranks follow their ranks.
    for (int row = 0; row <= kLastRow; ++row) {
        const bool chosen = rankSelected(rankOfCaption(Crank.Load(row).Caption()));
        Crank[row].BackColor(chosen ? kRankChosenColour : kWhite);
        CrankT.Load(row).BackColor(chosen ? kRankChosenColour : forms::kDefaultColor);
    }
    return 0;
}

int16_t FEnterdata3::scrollCorrTable() {
    const int32_t lastShown = Crank.exists(kLastRow) ? rankOfCaption(Crank[kLastRow].Caption()) : 0;
    for (int i = g.refreshFirst; i <= g.refreshLast; ++i) {
        const int row = g.refreshLast - i;
        const int32_t rank = g.lranklast_loc + 2 - i;
        if (rank < 1 || rank > kMaxRank || lastShown <= 20 || row < 0 || row > kLastRow) continue;
        if (g.lranklast_loc > 0) {
            TfilenameC.Load(row).Text(g.corrFileName(rank));
            TfilenameC1.Load(row).Text(g.corrFileName1(rank));
        }
        CrankC.Load(row).Caption(plainText(rank));
        CrankC[row].BackColor(rankSelected(rank) ? kRankChosenColour : forms::kDefaultColor);
    }
    return 0;
}

int16_t FEnterdata3::readtitle_in_nc_sh(int32_t rank, int16_t column, int16_t row, const std::string& kind,
                                        const std::string& show) {
    if (rank < 0 || rank > kMaxRank) return 0;
    const int16_t copy = std::clamp<int16_t>(column, 1, 5);
    std::string path;
    if (kind == "r" || kind == "t") {
        const std::string& name = kind == "r" ? g.C_runFile(rank, copy) : g.C_transFile(rank, copy);
        if (!name.empty()) path = runTablePath(name);
    } else if (kind == "c" && !g.corrFileName(rank).empty()) {
        path = correctedRunPath(g.corrFileName(rank), true);
    } else if (kind == "c1" && !g.corrFileName1(rank).empty()) {
        path = correctedRunPath(g.corrFileName1(rank), false);
    }
    if (path.empty() || !fileExists(path)) return 0;
    writeLog("In readtitle_in_nc_sh file_curr=" + path);
    if (rank <= 0) return 0;
    // The title is looked at with the batch's format, without disturbing the files loaded or the data
    // source; a file that does not read has none.
    std::string title;
    {
        ScratchRead guard;
        g.istat = FVread(path, 1);
        if (g.istat == 0 || g.istat == 1) title = g.C_Cartit(2 * 25 + 1);
    }
    g.titleRank(rank) = title;
    // The box shows it only where its row shows that rank (the corrected table scrolls by itself).
    const bool rowShowsRank =
        row >= 0 && row <= kLastRow && Crank.exists(row) && rankOfCaption(Crank[row].Caption()) == rank;
    if (show == "y" && rowShowsRank) Ttitle.Load(row).Text(title);
    writeLog("In readtitle_in_nc_sh   sty=" + kind + "  stz=" + show +
             "  Ttitle(jt2).Text=" + (Ttitle.exists(row) ? Ttitle[row].Text() : std::string()));
    return 0;
}
