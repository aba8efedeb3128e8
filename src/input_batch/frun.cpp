// The run viewer.

#include "input_batch/frun.h"

#include <algorithm>

#include "app/form1.h"
#include "app/input_in_force.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/quit.h"
#include "app/treatment_part.h"
#include "formats/read_entry_state.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/run_table.h"
#include "input_classic/fenterdata.h"
#include "input_classic/source_table.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/display_chain.h"
#include "reduction/fmult.h"
#include "reduction/read_files.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/banner.h"
#include "workspace/form3.h"

namespace {

void log(const std::string& text) {
    g.istat = writeLog(text);
}

constexpr int32_t kGreen = forms::RGB(56, 255, 181);

} // namespace

RunFileKind chosenRunFileKind() {
    if (g.iCrawFiles == 1) return RunFileKind::Raw;
    if (g.iCtransFiles == 1) return RunFileKind::Transmission;
    if (g.iCcorrFiles1D == 1) return RunFileKind::Corrected1D;
    if (g.iCcorrFiles2D == 1) return RunFileKind::Corrected2D;
    return RunFileKind::None;
}

std::string correctedRunPath(const std::string& name, bool twoD) {
    const std::string& folder = twoD ? g.Dir2DCorr : g.Dir1DCorr;
    if (g.extInput == ".sca") return g.batchDir + "/" + name;
    if (g.sWhere == (twoD ? "corr_data_2D" : "corr_data_1D"))
        return g.dirNameFull + folder + "/" + g.namePrefix + name + g.nameSuffix;
    return g.dirNameFull + folder + "/" + name;
}

std::string runFilePath(RunFileKind kind, int32_t rank, int16_t column) {
    if (rank < 1 || rank > kMaxRank) return {};
    const int16_t copy = column >= 1 && column <= 5 ? column : 1;
    switch (kind) {
    case RunFileKind::Raw:
        return runTablePath(g.C_runFile(rank, copy));
    case RunFileKind::Transmission:
        return runTablePath(g.C_transFile(rank, copy));
    case RunFileKind::Corrected1D:
        return correctedRunPath(g.corrFileName1(rank), false);
    case RunFileKind::Corrected2D:
        return correctedRunPath(g.corrFileName(rank), true);
    case RunFileKind::None:
        break;
    }
    return {};
}

bool berlinCurveSource() {
    return g.batchSource == 12;
}

Frun::Frun() : forms::Form("Frun") {
    Caption("Frun");
    Width(6690);
    Height(5310);
    Lrun.Caption("Choose how you will display and run which files");
    Lrun.Alignment(forms::Label::Center);
    Lrun.Move(720, 240, 5295, 255);
    CrawFiles.Caption("raw files");
    CrawFiles.Move(120, 840, 1500, 375);
    CtransFiles.Caption("transmission files");
    CtransFiles.Move(1800, 840, 2000, 375);
    CcorrFiles1D.Caption("1D corrected files");
    CcorrFiles1D.Move(4080, 600, 2000, 375);
    CcorrFiles2D.Caption("2D corrected files");
    CcorrFiles2D.Move(4080, 1080, 2000, 375);
    Crun1.Move(480, 1800, 4095, 520);
    Crun11.Move(480, 2400, 4095, 520);
    Crun16.Move(480, 3120, 4095, 520);
    Lfrom.Caption("from");
    Lfrom.Move(4920, 2400, 495, 255);
    TfromC.Text("1");
    TfromC.Move(5760, 2400, 615, 285);
    Lto.Caption("to");
    Lto.Move(4920, 2760, 495, 255);
    TtoC.Text("1");
    TtoC.Move(5760, 2760, 615, 285);
    LmanInput.Caption("or manual input");
    LmanInput.Move(4800, 3240, 1695, 255);
    Rselect.Caption("Run selection");
    Rselect.Move(600, 4200, 2055, 435);
    Cselect.Caption("Clear selection");
    Cselect.Move(600, 4800, 2055, 435);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Lrun, &CrawFiles, &CtransFiles, &CcorrFiles1D, &CcorrFiles2D, &Crun1, &Crun11, &Crun16, &Lfrom,
             &TfromC, &Lto, &TtoC, &LmanInput, &Rselect, &Cselect}) {
        c->FontName("MS Sans Serif");
        c->FontSize(9.75);
        c->FontBold(true);
        if (c != &Lrun) c->Visible(false);
    }

    CrawFiles.onClick = [this] { CrawFiles_Click(); };
    CtransFiles.onClick = [this] { CtransFiles_Click(); };
    CcorrFiles1D.onClick = [this] { CcorrFiles1D_Click(); };
    CcorrFiles2D.onClick = [this] { CcorrFiles2D_Click(); };
    Crun1.onClick = [this] { Crun1_Click(); };
    Crun11.onClick = [this] { Crun11_Click(); };
    Crun16.onClick = [this] { Crun16_Click(); };
    Cselect.onClick = [this] { Cselect_Click(); };
    Rselect.onClick = [this] { Rselect_Click(); };
}

void Frun::Form_Load() {
    const std::string lines = std::string(1, '\n') + '\r';
    Crun1.Caption("To display and run a single file" + lines + "click on its name");
    Crun11.Caption("Display and run several files" + lines + "one after the other");
    Crun16.Caption("Display up to 16 files" + lines + "or run up to 3 files simultaneously");
    for (forms::CommandButton* b : {&CrawFiles, &CtransFiles, &CcorrFiles1D, &CcorrFiles2D, &Crun1, &Crun11,
                                    &Crun16, &Rselect, &Cselect})
        b->BackColor(kGreen);
    if (g.extInput == ".sca") {
        g.nnormt = 0;
        CcorrFiles2D.Visible(true);
    }
    g.iylim = 0;
    g.iCrawFiles = g.iCtransFiles = g.iCcorrFiles1D = g.iCcorrFiles2D = 0;
    g.idsource = g.batchSource;
}

void Frun::Form_KeyPress(int& key) {
    if (key == 27) g.istat = quitprog();
}

void Frun::showSelectionControls(bool show) {
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&Lfrom, &TfromC, &Lto, &TtoC, &LmanInput, &Rselect, &Cselect})
        c->Visible(show);
}

void Frun::chooseKind(forms::CommandButton& button, int16_t& flag) {
    if (&button == &CcorrFiles2D) g.greyLevel = 220;
    g.iCrawFiles = g.iCtransFiles = g.iCcorrFiles1D = g.iCcorrFiles2D = 0;
    flag = 1;
    const int32_t grey = forms::RGB(g.greyLevel, g.greyLevel, g.greyLevel);
    for (forms::CommandButton* b : {&CrawFiles, &CtransFiles, &CcorrFiles1D, &CcorrFiles2D})
        b->BackColor(b == &button ? kGreen : grey);
    for (forms::CommandButton* b : {&Crun1, &Crun11, &Crun16}) b->Visible(true);
    showSelectionControls(false);
}

namespace {

// Raw and transmission files are shown as read: no correction slot counts, each data slot has its
// rank's transmission put in by the run.
void rawFileSettings() {
    g.idimf = 2;
    g.idsource = g.batchSource;
    g.nnormt = 0;
    g.icolFile = 1;
    for (int s = 1; s <= g.Trans.ubound(); ++s) {
        g.Trans(s) = s <= g.Nbc ? 0.0f : 1.0f;
        g.C_Trans(s) = plainText(g.Trans(s));
    }
}

} // namespace

void Frun::CrawFiles_Click() {
    chooseKind(CrawFiles, g.iCrawFiles);
    rawFileSettings();
}

void Frun::CtransFiles_Click() {
    chooseKind(CtransFiles, g.iCtransFiles);
    rawFileSettings();
}

void Frun::CcorrFiles1D_Click() {
    chooseKind(CcorrFiles1D, g.iCcorrFiles1D);
    if (!berlinCurveSource()) {
        g.idimf = 1;
        g.idsource = 7;
    }
}

void Frun::CcorrFiles2D_Click() {
    chooseKind(CcorrFiles2D, g.iCcorrFiles2D);
    g.idimf = 2;
    g.idsource = g.batchSource;
}

namespace {

// The several-files mode of the run mode chosen: several files one after the other are a serial run, up to
// 16 together a calculation over several data files. A single file takes the mode in force.
void takeRunModeMult() {
    if (g.iCrun11 == 1) g.imult = 1;
    if (g.iCrun16 == 1) g.imult = 2;
}

} // namespace

void Frun::chooseMode(int16_t run1, int16_t run11, int16_t run16, const std::string& word) {
    g.iCrun1 = run1;
    g.iCrun11 = run11;
    g.iCrun16 = run16;
    takeRunModeMult();
    log(" ");
    log(word);
    g.istat = Crun_f();
}

void Frun::Crun1_Click() {
    chooseMode(1, 0, 0, "Crun1_click");
    g.NbSamples = 1;
    g.ndlu = 1;
}

void Frun::Crun11_Click() {
    chooseMode(0, 1, 0, "Crun11_click");
}

void Frun::Crun16_Click() {
    chooseMode(0, 0, 1, "Crun16_click");
}

int16_t Frun::Crun_f() {
    g.nselRank = 0;
    g.selRank.fill(0);
    FEnterdata3& batch = forms::form<FEnterdata3>();
    // Only a plain folder name may lead below the program directory.
    for (auto [box, folder] :
         {std::pair{&batch.Tdir1DCorr, &g.Dir1DCorr}, std::pair{&batch.Tdir2DCorr, &g.Dir2DCorr}}) {
        if (isPlainName(box->Text()))
            *folder = box->Text();
        else
            log("Crun_f: the output folder \"" + box->Text() + "\" is not a plain name: " + *folder +
                " kept");
    }
    if (g.iCrun11 == 1 || g.iCrun16 == 1) {
        showSelectionControls(true);
        const bool corrected = g.sWhere == "corr_data_2D" || g.sWhere == "corr_data_1D";
        TtoC.Text(plainText(corrected ? g.lranklast - 1 : g.lranklast));
    }
    return 0;
}

void Frun::Cselect_Click() {
    // Every row's selection mark goes, whatever the correction left in nRankCorr.
    FEnterdata3& batch = forms::form<FEnterdata3>();
    for (auto* column : {&batch.Crank, &batch.CrankT, &batch.CrankC})
        for (auto& [row, button] : *column) button->BackColor(forms::kDefaultColor);
    g.NbSamples = 0;
    g.ndlu = 0;
    g.nselRank = 0;
    g.selRank.fill(0);
    showSelectionControls(false);
}

bool Frun::selectBoxRange() {
    const std::optional<double> from = typedNumber(TfromC.Text(), true);
    if (!from) return false;
    const std::optional<double> to = typedNumber(TtoC.Text(), true);
    if (!to) return false;
    // 0 (or less) counts as rank 1; nothing beyond the last rank of the table.
    const auto first = static_cast<int32_t>(std::clamp(*from, 1.0, double(kMaxRank)));
    const auto last = static_cast<int32_t>(std::clamp(*to, 0.0, double(kMaxRank)));
    for (int32_t r = first; r <= last; ++r) g.selRank(++g.nselRank) = r;
    return true;
}

int16_t Frun::Rselect_f() {
    log(" ");
    log("RSelect_click    run selection  from " + TfromC.Text() + "  to " + TtoC.Text());
    const RunFileKind kind = chosenRunFileKind();
    bool ran = false;
    if (g.iCrun1 + g.iCrun11 + g.iCrun16 == 0) {
        forms::MsgBox("You must click first on one of the left buttons");
    } else if (kind == RunFileKind::None) {
        forms::MsgBox("You must click first on one of the file buttons:" + std::string("\n\r") +
                      "raw files, transmission files, 1D or 2D corrected files");
    } else {
        // A double-click selection wins over the two boxes. A refused box, or a range with no rank,
        // leaves the viewer open for mending.
        if (g.nselRank == 0 && !selectBoxRange()) return 0;
        if (g.nselRank == 0) {
            forms::MsgBox("No rank is selected from " + TfromC.Text() + " to " + TtoC.Text());
            return 0;
        }
        // The selection is what runs, however many double-clicks counted before. The files it puts in force
        // are the batch input's, read with its format, whatever input was in force before; corrected curves
        // of any source but the Berlin curves are simple one-dimensional files.
        const bool runGoesOn = viewerRunInForce();
        batchInputTakesOver();
        batchSourceInForce();
        if (!berlinCurveSource() && g.iCcorrFiles1D == 1) {
            g.idimf = 1;
            g.idimformat = 1;
            g.idsource = 7;
            g.iylim = 0;
        } else {
            g.idimf = 2;
        }
        g.ndlu = g.NbSamples = g.nselRank;
        for (int s = 1; s <= g.Nbc; ++s) g.C_fn(s) = ""; // the run reads no correction file

        FEnterdata3& batch = forms::form<FEnterdata3>();
        // A file that cannot be read ends the run at the reader's message: there is nothing to show, and
        // the viewer stays as it was for another choice.
        auto unreadable = [] {
            g.nselRank = 0;
            if (forms::isLoaded<FEnterData>()) forms::form<FEnterData>().Hide();
            log("Rselect_f stops: a file of the selection cannot be read");
            return 0;
        };
        if (batch.Crank_f() != 0) return unreadable();

        // Crank_f gave each slot its path and its own distance (the batch distance for raw and
        // transmission files; a corrected file's header gives its own when it is read).
        for (int k = 1; k <= g.ndlu; ++k) {
            const int32_t r = g.selRank(k);
            const int s = g.Nbc + k;
            log("In Rselect_f   nc(NbCorrFiles + icr)=" + g.nc(s));
            g.Trans(s) = r >= 1 && r <= kMaxRank ? g.transRank(r) : 1.0f;
            g.C_Trans(s) = plainText(g.Trans(s));
            g.Centre(s + 40) = g.EradBC;
            g.C_Centre(s + 40) = plainText(g.EradBC);
        }
        if (g.sWhere == "corr_data_2D" || g.sWhere == "corr_data_1D") {
            g.nnormt = 0;
            for (int k = 1; k <= g.ndlu; ++k) g.C_fn(g.Nbc + k) = g.nc(g.Nbc + k);
        }
        CReadFiles_f();
        if (g.lsuccess == 10 || g.lsuccess == 11) return unreadable();
        // A run after other work (a classic input, a serial run, a replay, the batch's ranks) begins a
        // treatment of its own on the files it read, as the batch's ranks do: nothing that work set up stays
        // (the fit, the map and graph settings, the several-files mode and a serial run, the workspace's
        // controls), as in a fresh program. The viewer's next run goes on from its treatment, as the next
        // file of an input does, unless its files are of another source.
        if (!runGoesOn || beginsPart(g.idsource)) {
            // What the reading set for the files stays; the several-files mode is the run mode's.
            ReadEntryState read;
            beginFreshTreatment();
            read.putBack();
            takeRunModeMult();
        }
        viewerRunTakesOver();
        // The files run are the data files of the input, counted from 0 as the rest of the program counts
        // them, also in the data input it records: no count of the files held before stays.
        g.NbSamples = static_cast<int16_t>(std::max<int32_t>(g.ndlu - 1, 0));
        g.istat = batch.EnterData3OK_f();
        g.istat = forms::form<FMult>().Cmult_f();
        // The viewer shows its files as they are: raw and transmission files as measured, corrected files as
        // the collective correction wrote them. The display draws them as read, and the workspace works on
        // them as they are, also when the batch's context left the display nothing to draw them with.
        dataCorrected();

        const bool lastPath = kind == RunFileKind::Corrected2D && g.extInput != ".sca";
        g.istat = filesinDir(lastPath ? g.nc(g.Nbc + g.ndlu) : std::string());
        if (g.lstat == 1) forms::form<FEnterData>().EnterDataOK.Cancel(true);
        if (g.iOldProcess == 4) g.istat = forms::form<Form1>().startafile();
        log("CreadFilesOK_Click ends");
        ran = true;
    }

    // The current filter again on what is loaded, and the workspace to the front.
    FFilter& filter = forms::form<FFilter>();
    g.istat = filter.FCOK_f();
    g.istat = filter.FCOK2_f();
    // The file table describes what ran, with the range of the map just drawn, also when the batch's context
    // stopped the display step before its table.
    if (ran) g.lsuccess = WC1();
    g.nselRank = 0;
    if (forms::isLoaded<FEnterData>()) forms::form<FEnterData>().Hide();
    Hide();
    if (forms::isLoaded<FMult>()) forms::form<FMult>().Hide();
    filter.Hide();
    forms::form<Form3>().Show();
    return 0;
}
