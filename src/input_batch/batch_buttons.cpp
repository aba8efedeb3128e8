// Role, rank and option buttons, the lists and the action buttons of the batch window.

#include <algorithm>

#include "app/logs.h"
#include "input_batch/batch_form.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_classic/options.h"
#include "input_classic/source_table.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// Turns clicks in the batch window into shared state in g and into calls that place file names.
// The role and transmission paths first store the destination word in g.sWhere, and where needed
// the rank in g.rankcur, then call inputdataE3, which takes no arguments, so those values must be
// set before it. g.nta holds the count of names waiting to be placed and is tested before names
// are handed on. The other handlers flip two-state settings, copy list choices into g, or show and
// hide controls. Results of the called steps are kept in g.lstat.
const char* const kNewLine = "\n\r";
constexpr int32_t kWhite = forms::RGB(255, 255, 255);
constexpr int32_t kLightBlue = forms::RGB(116, 208, 241);
const char* const kNoNames = "You should input file names";
const char* const kTooBig5 = "Sorry the number of files is too big > 5";
const char* const kToBig5 = "Sorry the number of files is to big > 5";

// The rank a rank button's caption names; 0 for a caption that is no rank.
int16_t rankOfCaption(const std::string& caption) {
    // Whole numbers from 1 to 1000 pass: "12" gives 12, while "0", "2.5" and "1001" give 0. The
    // range test comes first, so both casts work on a value that fits.
    const auto v = strictNumber(caption);
    if (!v || *v < 1 || *v > 1000 || *v != static_cast<int>(*v)) return 0;
    return static_cast<int16_t>(*v);
}

// A two-state switch: the other state, or nothing for a value that is neither.
const char* toggled(const std::string& value, const char* first, const char* second) {
    // Callers test for the null result and then leave the setting as it is, so an unexpected value
    // is kept, not forced to one of the two states.
    if (value == first) return second;
    if (value == second) return first;
    return nullptr;
}

} // namespace

void FEnterdata3::roleButton(const char* word, int16_t limit, const char* message) {
    g.sWhere = word;
    Ladvise.Caption("");
    Ladvise.BackColor(kWhite);
    if (g.nta <= limit) {
        g.lstat = inputdataE3();
    } else {
        forms::MsgBox(message);
    }
}

void FEnterdata3::Csubstract_Click() {
    roleButton("substract", 5, kTooBig5);
}
void FEnterdata3::Ccalibrate_Click() {
    roleButton("calibrate", 5, kTooBig5);
}
void FEnterdata3::Cbackground_Click() {
    roleButton("background", 5, kToBig5);
}
void FEnterdata3::Ccadmium_Click() {
    roleButton("cadmium", 5, kToBig5);
    // Runs whether or not the names were accepted, so a refused cadmium click hides these controls
    // too.
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&Crank[0], &Csubstract, &Ccalibrate, &Cbackground})
        c->Visible(false);
}
void FEnterdata3::CTsubstract_Click() {
    roleButton("Tsubstract", 5, kTooBig5);
}
void FEnterdata3::CTcalibrate_Click() {
    roleButton("Tcalibrate", 5, kTooBig5);
}
void FEnterdata3::CTbackground_Click() {
    roleButton("Tbackground", 5, kToBig5);
}
void FEnterdata3::CemptyBeam_Click() {
    roleButton("emptybeam", 4, "Sorry the number of files is too big > 4");
}

void FEnterdata3::Crank_Click(int row) {
    g.lstat = rankClick(static_cast<int16_t>(row));
}

void FEnterdata3::CrankC_Click(int row) {
    g.lstat = rankClick(static_cast<int16_t>(row));
}

void FEnterdata3::CrankT_Click(int row) {
    if (!CrankT.exists(row)) return;
    g.sWhere = "trans_data";
    // The rank comes from the caption and not from the row index, because a scrolled table shows
    // other ranks in the same rows.
    g.rankcur = rankOfCaption(CrankT[row].Caption());
    // Copied before inputdataE3 runs, so the row emptied below depends on the count at the click,
    // whatever that call does to g.nta.
    const int n = g.nta;
    if (n <= 0) {
        Ladvise.Caption(kNoNames);
    } else {
        g.lstat = inputdataE3();
    }
    // The row after the last name placed (while the table is not scrolled) starts empty.
    const int next = n + g.rankcur - 1;
    // With 3 names from rank 1, next is 3 + 1 - 1 = 3: zero-based rows 0 to 2 take the names and
    // row 3 is emptied. The bounds test drops a row outside the table.
    if (next >= 0 && next < kRows && TFilename1T.exists(next))
        for (int c = 1; c <= 5; ++c) transNameBoxes(c)[next].Text("");
}

void FEnterdata3::Drank_Click() {
    g.sWhere = "raw_data";
    g.rankcur = 1;
    // The headings are lined up with this button's own top edge, so moving the button moves them
    // at the next click.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Ltitle, &Lfilename, &L2transmission, &LfilenameT, &LrankT, &LfilenameC, &LrankC})
        c->Top(Drank.Top());
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Ltitle, &Lfilename, &L2transmission})
        c->Visible(true);
    std::vector<forms::Control*> row0 = {&Crank[0], &Ttitle[0], &Ttransmission[0], &TthckSample[0]};
    for (int c = 1; c <= 5; ++c) row0.push_back(&rawNameBoxes(c)[0]);
    for (forms::Control* c : row0) c->Visible(true);
    logLine("In Drank_Click  nta=" + plainText(g.nta));
    if (g.nta <= 0) {
        Ladvise.Caption(kNoNames);
    } else {
        g.lstat = inputdataE3();
    }
}

void FEnterdata3::CwaterFactor_Click() {
    if (const char* next = toggled(g.WaterFactorOn, "on", "off")) {
        g.WaterFactorOn = next;
        CwaterFactor.Caption(g.WaterFactorOn == "on" ? "water factor in" : "water factor off");
    }
}

void FEnterdata3::CWnorm_Click() {
    if (const char* next = toggled(g.Wnorm, "on", "off")) {
        g.Wnorm = next;
        CWnorm.Caption(g.Wnorm == "on" ? "water normalisation on" : "water normalisation off");
    }
}

void FEnterdata3::C1transFile_Click() {
    // The label is rewritten even when the switch held neither word, and the copying below runs
    // only if it now reads "on".
    if (const char* next = toggled(g.SameTrans, "on", "off")) g.SameTrans = next;
    L1transFile.Caption(g.SameTrans);
    if (L1transFile.Caption() != "on") return;

    // The first transmission file of rank 1 serves the following ranks.
    const std::string name = g.C_transFile(1, 1);
    g.sWhere = "trans_data";
    g.rankcur = 2;
    // An lranklast of 6 gives 4 copies, placed from rank 2 on. The cap of 999 keeps the count
    // within int16_t for g.nta.
    const int copies = std::min<int32_t>(g.lranklast - 2, 999);
    // Tested before the name, so with no further rank to fill an empty name brings no message.
    if (copies <= 0) return;
    if (name.empty()) {
        forms::MsgBox("Rank 1 has no transmission file to give to the other ranks");
        return;
    }
    g.nta = static_cast<int16_t>(copies);
    // g.pendingNames is filled from index 1, and g.nta must match the number of entries, as it
    // replaces any earlier count.
    for (int i = 1; i <= copies; ++i) g.pendingNames(i) = name;
    g.lstat = inputdataE3();
}

void FEnterdata3::BLunit_Click() {
    // The caption itself is the state that is flipped; g.batchUnit follows it.
    if (const char* next = toggled(BLunit.Caption(), "mm", "m")) {
        BLunit.Caption(next);
        g.batchUnit = next;
    }
}

void FEnterdata3::CoutFormat_Click() {
    const std::string name = CoutFormat.Text();
    if (const auto id = writeFormatOf(name)) {
        g.idwrite = *id;
    } else if (!name.empty()) {
        // g.idwrite is left alone for an unknown name, so the id shown is the one still in force.
        forms::MsgBox("no write format selected: id=" + plainText(g.idwrite));
    } else {
        forms::MsgBox("void output format selected");
    }
}

void FEnterdata3::Cwhere_Click() {
    g.sWhere = Cwhere.Text();
    if (g.sWhere == "corr_data_2D" || g.sWhere == "corr_data_1D" || g.sWhere == "other_1D" ||
        g.sWhere == "other_2D") {
        FcorrectedFiles.Left(FTransFiles.Left() + FTransFiles.Width() + 100);
        FcorrectedFiles.Visible(true);
        for (forms::Control* c : std::initializer_list<forms::Control*>{&LrankC, &LfilenameC, &LfilenameC1})
            c->Visible(true);
        CcalcCorr.Visible(false);
        // Reset only for the four corrected-data and other-data choices; any other choice changes
        // g.sWhere alone.
        g.firstInputPlaced = 0;
    }
}

void FEnterdata3::Datatype_Click() {
    g.LComboSource = Datatype.Text();
    g.lstat = sourceIdOf();
    takeShownFormat();
    g.imask = 0;
}

void FEnterdata3::ComboCalcTrans_Click() {
    g.iCalcTrans = static_cast<int16_t>(ComboCalcTrans.ListIndex());
    // List entries count from 0, so the third one shows the two range boxes and their labels.
    const bool range = g.iCalcTrans == 2;
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&LcalcTrf, &LcalcTrt, &TcalcTrf, &TcalcTrt})
        c->Visible(range);
}

void FEnterdata3::CCalMethod_Click() {
    g.LCCalMeth = CCalMethod.Text();
    // Any other text leaves g.nnormt unchanged, yet is still written to the settings file.
    // CcalcCorr_Click reads the same box with the same two words, so a renamed method must be
    // changed in both places.
    if (g.LCCalMeth == "cell_by_cell") g.nnormt = 1;
    if (g.LCCalMeth == "line_column") g.nnormt = 2;
    writeSettingLine("datv/CalMeth.txt", g.LCCalMeth);
}

void FEnterdata3::CdialogboxData_Click() {
    g.lstat = inputDB();
    Ladvise.Caption(
        std::string("Click on one of the blue buttons to select where correction file names will be "
                    "written") +
        kNewLine + "or click on the line rank, where to input file names");
}

void FEnterdata3::Cinput_Click() {
    g.lstat = inputFirstLast();
    Ladvise.Caption("Click on one of the blue button to select where the file names will go");
}

void FEnterdata3::Cmorebuttons_Click() {
    g.lstat = showCorrControls();
}

void FEnterdata3::Csaveinput_Click() {
    g.lstat = trans_write(1);
}

void FEnterdata3::CShowRun_Click() {
    Frun& run = forms::form<Frun>();
    // Rank 1 stands for the whole list: a filled first entry reveals the matching button. Nothing
    // here hides a button again when its entry is empty.
    if (!g.C_runFile(1, 1).empty()) run.CrawFiles.Visible(true);
    if (!g.C_transFile(1, 1).empty()) run.CtransFiles.Visible(true);
    if (!g.corrFileName(1).empty()) run.CcorrFiles2D.Visible(true);
    if (!g.corrFileName1(1).empty()) run.CcorrFiles1D.Visible(true);
    run.Show();
    run.TtoC.Text(plainText(g.lranklast));
    // The run window works with the batch's source from here on, replacing the one set before.
    g.idsource = g.batchSource;
    g.iylim = 0;
    g.iCrawFiles = g.iCtransFiles = g.iCcorrFiles1D = g.iCcorrFiles2D = 0;
}

int16_t FEnterdata3::whiteRankButtons() {
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&Crank[0], &Csubstract, &Ccalibrate, &Cbackground, &Ccadmium})
        c->BackColor(kWhite);
    return 0;
}

int16_t FEnterdata3::showInputControls() {
    Ladvise.Caption("Input the file names through the dialog box");
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&CdialogboxData, &Lor, &Cinput, &Tfirstfile, &Llastfile,
                                                &Tlastfile, &Tprefix, &Tsuffix, &Lsuffix})
        c->Visible(true);
    CdialogboxData.BackColor(kLightBlue);
    Cinput.BackColor(kLightBlue);
    return 0;
}
