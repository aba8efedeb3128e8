// Double clicks on the names of the batch window: run a file at once or add its rank to the selection.

#include <cstdlib>

#include "app/logs.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

void log(const std::string& text) {
    g.istat = writeLog(text);
}

constexpr int32_t kLightBlue = forms::RGB(116, 208, 241);

void chooseKind(int16_t& flag) {
    // The viewer's first load clears the kind flags: it loads before this choice.
    forms::form<Frun>();
    g.iCrawFiles = g.iCtransFiles = g.iCcorrFiles1D = g.iCcorrFiles2D = 0;
    flag = 1;
}

// One file at once: the single-file mode and its viewer state.
void singleFileMode(int16_t column) {
    g.iCrun1 = 1;
    g.iCrun11 = g.iCrun16 = 0;
    g.istat = forms::form<Frun>().Crun_f();
    g.NbSamples = 1;
    g.ndlu = 1;
    g.icolFile = column;
}

// The rank a row shows: the number on its rank button (0 when the row has none).
int32_t rankOn(forms::ControlArray<forms::CommandButton>& buttons, int row) {
    if (!buttons.exists(row)) return 0;
    return std::atoi(buttons[row].Caption().c_str());
}

// A rank joins the selection the run viewer will run; false when the selection is full.
bool addToSelection(int32_t rank) {
    if (g.nselRank >= g.selRank.ubound()) {
        forms::MsgBox("There are too many files: a selection holds at most " + plainText(g.selRank.ubound()) +
                      " ranks");
        return false;
    }
    g.selRank(++g.nselRank) = rank;
    g.ndlu = g.nselRank;
    g.NbSamples = static_cast<int16_t>(g.ndlu);
    return true;
}

} // namespace

// Raw and transmission files are read with the batch's own data source, whatever kind was shown last.
void FEnterdata3::Tfilename_DblClick(int copy, int row) {
    g.idsource = g.batchSource;
    g.iylim = 0;
    chooseKind(g.iCrawFiles);
    singleFileMode(static_cast<int16_t>(copy));
    g.istat = ViewRun(static_cast<int16_t>(row));
}

void FEnterdata3::TFilenameT_DblClick(int copy, int row) {
    g.idsource = g.batchSource;
    g.iylim = 0;
    chooseKind(g.iCtransFiles);
    singleFileMode(static_cast<int16_t>(copy));
    g.istat = ViewRun(static_cast<int16_t>(row));
}

void FEnterdata3::TfilenameC_DblClick(int row) {
    g.idsource = g.batchSource;
    g.iylim = 0;
    chooseKind(g.iCcorrFiles2D);
    if (g.iCrun16 == 1) {
        const int32_t r = rankOn(CrankC, row);
        if (r < 1) return;
        if (addToSelection(r)) CrankC[row].BackColor(kLightBlue);
        return;
    }
    singleFileMode(1);
    g.istat = ViewRun(static_cast<int16_t>(row));
}

void FEnterdata3::TfilenameC1_DblClick(int row) {
    g.iylim = 0;
    chooseKind(g.iCcorrFiles1D);
    singleFileMode(1);
    g.istat = ViewRun(static_cast<int16_t>(row));
}

void FEnterdata3::roleBox_DblClick(forms::ControlArray<forms::TextBox>& boxes, int box) {
    if (!boxes.exists(box)) return;
    g.clickedName = boxes[box].Text();
    g.icolFile = static_cast<int16_t>(box + 1);
    g.istat = ViewRun(0);
}

int16_t FEnterdata3::ViewRun(int16_t row) {
    if (!Crank.exists(row)) return 0;
    log("ViewRun   rank=" + Crank[row].Caption());
    forms::ControlArray<forms::CommandButton>* column = nullptr;
    switch (chosenRunFileKind()) {
    case RunFileKind::Raw:
        column = &Crank;
        break;
    case RunFileKind::Transmission:
        column = &CrankT;
        break;
    case RunFileKind::Corrected1D:
    case RunFileKind::Corrected2D:
        column = &CrankC;
        break;
    case RunFileKind::None:
        break;
    }
    const int32_t c = column != nullptr ? rankOn(*column, row) : 0;

    if (g.iCrun1 == 1) {
        // Only the rank being run stays marked.
        for (auto* marks : {&Crank, &CrankT, &CrankC})
            for (auto& [r, button] : *marks) button->BackColor(forms::kDefaultColor);
        if (c >= 1) (*column)[row].BackColor(kLightBlue);
        g.nselRank = 1;
        g.selRank(1) = c;
        g.ndlu = 1;
        Frun& viewer = forms::form<Frun>();
        viewer.TfromC.Text(plainText(c));
        viewer.TtoC.Text(plainText(c));
        g.istat = viewer.Rselect_f();
    } else if ((g.iCrun11 == 1 || g.iCrun16 == 1) && c >= 1) {
        if (addToSelection(c)) (*column)[row].BackColor(kLightBlue);
    }
    return 0;
}
