/*
 * Builds the window of the classic input and fills it from the program state. The constructor sets
 * captions, places and event handlers. Form_Load then runs loadSteps, which places the role
 * buttons and resets part of the state, and goes on either with a replay or with the context files
 * and the files still held. Both ways end in showContext, which copies the state g into the boxes
 * and shows the form. The order matters, since later steps overwrite the places, colours and
 * visibility that earlier ones set. When a step throws, Form_Load goes once through the shorter
 * way of reading the context and showing it.
 */
#include "input_classic/fenterdata.h"

#include <cmath>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/context_files.h"
#include "app/logs.h"
#include "app/quit.h"
#include "input_classic/chosen_files.h"
#include "input_classic/display_choice.h"
#include "input_classic/file_choice.h"
#include "input_classic/layout.h"
#include "input_classic/options.h"
#include "input_classic/source_table.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// Line feed first, then carriage return: the reverse of the usual Windows pair. Only the opening
// help text of showContext uses it.
const char* const kNewLine = "\n\r";
constexpr int32_t kDarkRed = forms::RGB(192, 0, 0);

void log(const std::string& text) {
    logLine(text);
}

// Rounds to the nearest integer, a half going to the even neighbour in the default rounding mode
// (2.5 gives 2, 3.5 gives 4). The result has to fit 16 bits: for the 14500 of loadSteps the screen
// ratio must stay below about 2.26.
int16_t I(float v) {
    return static_cast<int16_t>(std::nearbyint(v));
}

// The repair after a report of the context reader: its message, then the files the load rewrites.
} // namespace

// Sets the design state only: no file is read and nothing in g is changed. The event lambdas bound
// at the end keep the address of this form, so the object must stay where it was built for as long
// as its controls can fire.
FEnterData::FEnterData() : forms::Form("FEnterData") {
    Caption("Enter_data");
    KeyPreview(true);
    setGeometryTwips(0, 0, 18700, 15300);

    Datatype.Move(120, 120, 2520, 315);
    Datatype.ToolTipText("Data format");
    EnterData.Caption("Enter data");
    EnterData.Move(2800, 120, 9500, 450);
    EnterData.FontSize(12);
    EnterData.FontBold(true);

    FSANS.Caption("SANS");
    PctSANS1.BorderStyle(0);

    // Holds a reference, not a copy, so that the loop below acts on the form's own buttons.
    struct RoleButton {
        forms::CommandButton& button;
        const char* caption;
    };
    // All five buttons get the same place here. loadSteps later spreads four of them into a two by
    // two block; CInCadmium is not moved there and is hidden just below.
    for (const RoleButton& r :
         {RoleButton{CInSample, "sample"}, RoleButton{CInSubstract, "- substract"},
          RoleButton{CInCalibrate, "calibration"}, RoleButton{CInBackground, "- background"},
          RoleButton{CInCadmium, "cadmium"}}) {
        r.button.Caption(r.caption);
        r.button.FontBold(true);
        r.button.Move(14500, 1800, 2500, 1200);
    }
    CInCadmium.Visible(false);

    // Options on the left.
    FContext.Caption("Context source");
    FContext.Move(120, 700, 2520, 720);
    // Places inside a frame count from the frame's corner: this box starts at 280 and is 315 high,
    // so it ends at 595, within the 720 of FContext.
    CWDC.Move(120, 280, 2280, 315);
    CWDC.ToolTipText("How to input the context infos: centre, beam catcher size...");
    FCalMethod.Caption("Calibration method");
    FCalMethod.Move(120, 1500, 2520, 1150);
    CCalMethod.Move(120, 280, 2280, 315);
    CCalMethod.ToolTipText("Cell by cell  or  lines*columns pseudo-matrix");
    // Stays hidden until there is a calibration file to apply the method to; showContext shows it
    // again when one is held or restored.
    CCalMethod.Visible(false);
    Lthreshold.Caption("Threshold");
    Lthreshold.Move(120, 740, 1000, 255);
    TCalThresh.Move(1200, 700, 900, 315);
    TCalThresh.Text(plainText(kFreshCalThresh));
    Smoothing.Caption("Smoothing");
    Smoothing.Move(120, 2750, 2520, 1050);
    Csmooth.Caption("Smoothing ?");
    Csmooth.ToolTipText("Do you allow smoothing of low counting pixels ?");
    Csmooth.Move(120, 260, 2280, 375);
    Tsmooth.ToolTipText("Smoothing takes place for pixel intensity below this threshold ");
    Tsmooth.Move(120, 680, 1200, 315);
    CnormMonit.Caption("norm to 1st monit");
    CnormMonit.Visible(false);
    FCadmium.Caption("cadmium correction");
    FCadmium.Move(120, 4350, 2520, 1000);
    LCadAV.Caption("average");
    LCadAV.Move(120, 300, 900, 255);
    TCadAv.Move(1100, 260, 1200, 315);
    TCadAv.Text("0.");
    LCadMon.Caption("monitor");
    LCadMon.Move(120, 640, 900, 255);
    TCadMon.Move(1100, 600, 1200, 315);
    TCadMon.Text("0.");
    LFW.Caption("Fw =");
    LFW.Move(240, 5460, 600, 255);
    FW.Move(1220, 5420, 1200, 315);
    FW.Text("1.");
    Cbinning.Caption("no binning");
    Cbinning.Move(17100, 700, 1400, 375);
    Cbinning.Visible(false);
    CmdQE.Caption("Quit");
    CmdQE.Move(17100, 120, 1400, 400);
    CmdQE.BackColor(kDarkRed);
    CmdQE.ForeColor(forms::RGB(255, 255, 255));
    CmdQE.FontBold(true);

    // Column labels, with their captions before the first layout.
    struct Column {
        forms::Label& label;
        const char* caption;
    };
    // The labels start hidden because they head rows that do not exist yet. showContext decides on
    // them after the layout, according to whether a file of any role is present.
    for (const Column& c :
         {Column{LFileName, "Filename"}, Column{LMonitor, "monitor"}, Column{LTrans, "transmission"},
          Column{LWav, "wavelength A"}, Column{Ldist, "SD_Distance mm"}, Column{LCell, "cell size mm"},
          Column{CentrX, "centre_X"}, Column{CentrY, "centre_Y"}, Column{CentrS, "beam catcher radius"},
          Column{Lthick, "sample thickness"}}) {
        c.label.Caption(c.caption);
        c.label.WordWrap(true);
        c.label.Visible(false);
    }

    // Row buttons; the rows themselves are sized by the layout.
    EmptyBNa.Caption("Empty Beam name");
    RefFNa.Caption("reference file");
    CalFNa.Caption("calibration file");
    EmptyCNa.Caption("background file");
    // The top of 0 is provisional: only the left edge and the size are meant to count here.
    for (forms::CommandButton* b : {&EmptyBNa, &RefFNa, &CalFNa, &EmptyCNa}) b->Move(200, 0, 2300, 400);
    EmptyCNa.Left(240);
    DataFileName.Caption("data file");
    DataFileName.Move(200, 0, 1600, 400);

    CDeleteFile.Caption("Delete a file");
    CDeleteFile.ToolTipText("To delete a file click this button and then click on the filename");
    CreadFilesOKDraw.Caption("Read files OK draw");
    CreadFilesOKDraw.ToolTipText("Thanks to a single button click you will input the context infos, read the "
                                 "data files, draw the data "
                                 "map, draw a flilter on it and select the pixels inside the filter !");
    CreadFilesOK.Caption("Read files + OK");
    CreadFilesOK.ToolTipText(
        "If you are sure about the context infos and there is no error in the data files "
        "clicking this button will draw a data picture map");
    CReadFiles.Caption("Read the files");
    CReadFiles.ToolTipText("After selecting the data files, clicking this button will input the context "
                           "infos and read the data files");
    EnterDataOK.Caption("OK");
    EnterdataOKP.Caption("+");
    // These five share one provisional place. The "+" button gets its own just below, at 1800,
    // which is the right edge of the OK button (200 + 1600).
    for (forms::CommandButton* b :
         {&CDeleteFile, &CreadFilesOKDraw, &CreadFilesOK, &CReadFiles, &EnterDataOK})
        b->Move(200, 0, 1600, 375);
    EnterdataOKP.Move(1800, 0, 400, 375);
    CDeleteFile.Visible(false);

    // Events (after the design texts, which fire no Change).
    Datatype.onClick = [this] { Datatype_Click(); };
    Cbinning.onClick = [this] { Cbinning_Click(); };
    CCalMethod.onClick = [this] { CCalMethod_Click(); };
    TCalThresh.onChange = [this] { TCalThresh_Change(); };
    TCalThresh.onKeyPress = [this](int& key) { TCalThresh_KeyPress(key); };
    CnormMonit.onClick = [this] { CnormMonit_Click(); };
    Csmooth.onClick = [this] { Csmooth_Click(); };
    CWDC.onClick = [this] { CWDC_Click(); };
    TCadAv.onKeyPress = [this](int& key) { TCadAv_KeyPress(key); };
    TCadMon.onKeyPress = [this](int& key) { TCadMon_KeyPress(key); };
    CmdQE.onClick = [this] { CmdQE_Click(); };

    EnterDataOK.onClick = [this] { EnterDataOK_Click(); };
    CReadFiles.onClick = [this] { CReadFiles_Click(); };
    CreadFilesOK.onClick = [this] { CreadFilesOK_Click(); };
    CreadFilesOKDraw.onClick = [this] { CreadFilesOKDraw_Click(); };
    EnterdataOKP.onClick = [this] { EnterdataOKP_Click(); };

    using Handler = void (FEnterData::*)(int&);
    // One row per single box with the method that takes its keys. A new box of this kind needs its
    // line here, or its keys reach no handler of the form.
    const std::pair<forms::TextBox*, Handler> keys[] = {
        {&CentrXEmptyBeam, &FEnterData::CentrXEmptyBeam_KeyPress},
        {&CentrYEmptyBeam, &FEnterData::CentrYEmptyBeam_KeyPress},
        {&CentrSEmptyBeam, &FEnterData::CentrSEmptyBeam_KeyPress},
        {&ThEmptybeam, &FEnterData::ThEmptybeam_KeyPress},
        {&MReference, &FEnterData::MReference_KeyPress},
        {&TReference, &FEnterData::TReference_KeyPress},
        {&Wreference, &FEnterData::Wreference_KeyPress},
        {&DReference, &FEnterData::DReference_KeyPress},
        {&Creference, &FEnterData::Creference_KeyPress},
        {&CentrXReference, &FEnterData::CentrXReference_KeyPress},
        {&CentrYReference, &FEnterData::CentrYReference_KeyPress},
        {&CentrSReference, &FEnterData::CentrSReference_KeyPress},
        {&ThReference, &FEnterData::ThReference_KeyPress},
        {&MCalibration, &FEnterData::MCalibration_KeyPress},
        {&TCalibration, &FEnterData::TCalibration_KeyPress},
        {&WCalibration, &FEnterData::WCalibration_KeyPress},
        {&DCalibration, &FEnterData::DCalibration_KeyPress},
        {&CCalibration, &FEnterData::CCalibration_KeyPress},
        {&CentrXCalibration, &FEnterData::CentrXCalibration_KeyPress},
        {&CentrYCalibration, &FEnterData::CentrYCalibration_KeyPress},
        {&CentrSCalibration, &FEnterData::CentrSCalibration_KeyPress},
        {&ThCalibration, &FEnterData::ThCalibration_KeyPress},
        {&MBackground, &FEnterData::MBackground_KeyPress},
        {&TBackground, &FEnterData::TBackground_KeyPress},
        {&WBackground, &FEnterData::WBackground_KeyPress},
        {&DBackground, &FEnterData::DBackground_KeyPress},
        {&CBackground, &FEnterData::CBackground_KeyPress},
        {&CentrXBackground, &FEnterData::CentrXBackground_KeyPress},
        {&CentrYBackground, &FEnterData::CentrYBackground_KeyPress},
        {&CentrSBackground, &FEnterData::CentrSBackground_KeyPress},
        {&ThBackground, &FEnterData::ThBackground_KeyPress},
        {&FW, &FEnterData::FW_KeyPress},
    };
    // The handler is copied into the lambda as h, since the table is gone once the constructor
    // returns. The key goes by reference, so a handler can change it or set it to 0, as
    // Form_KeyPress does for Esc.
    for (const auto& [box, handler] : keys)
        box->onKeyPress = [this, h = handler](int& key) { (this->*h)(key); };

    using RowHandler = void (FEnterData::*)(int, int&);
    // The same for the boxes that exist once per data file: the control array adds the index of
    // the box, so one method serves a whole column.
    const std::pair<forms::ControlArray<forms::TextBox>*, RowHandler> rowKeys[] = {
        {&Mdata1, &FEnterData::Mdata1_KeyPress},         {&TData1, &FEnterData::TData1_KeyPress},
        {&WData1, &FEnterData::WData1_KeyPress},         {&DData1, &FEnterData::DData1_KeyPress},
        {&CData1, &FEnterData::CData1_KeyPress},         {&CentrXData, &FEnterData::CentrXData_KeyPress},
        {&CentrYData, &FEnterData::CentrYData_KeyPress}, {&CentrSData, &FEnterData::CentrSData_KeyPress},
        {&ThData1, &FEnterData::ThData1_KeyPress},
    };
    for (const auto& [boxes, handler] : rowKeys)
        boxes->onKeyPress = [this, h = handler](int index, int& key) { (this->*h)(index, key); };

    CInSample.onClick = [this] { CInSample_Click(); };
    CInSubstract.onClick = [this] { CInSubstract_Click(); };
    CInCalibrate.onClick = [this] { CInCalibrate_Click(); };
    CInBackground.onClick = [this] { CInBackground_Click(); };
    CalFNa.onClick = [this] { CalFNa_Click(); };
    DataFileName.onClick = [this] { DataFileName_Click(); };
    PctSANS1.onMouseDown = [this](int button, int shift, double x, double y) {
        PctSANS1_MouseDown(button, shift, x, y);
    };

    CDeleteFile.onClick = [this] { CDeleteFile_Click(); };
    NReference.onClick = [this] { NReference_Click(); };
    NCalibration.onClick = [this] { NCalibration_Click(); };
    NBackground.onClick = [this] { NBackground_Click(); };
    // NData is an array too: the click brings the index of the name clicked, where the three role
    // names above need none.
    NData.onClick = [this](int index) { NData_Click(index); };
}

// Never lets a std::exception out: a first failure leads to the second attempt below, and a
// failure of that one is only logged. The closing log line is therefore written in both cases and
// does not prove that the load succeeded.
void FEnterData::Form_Load() {
    log("Enterdata starts");
    chosen_files::forget();
    // The count of data files the program holds: the form may be loaded again (after its close box)
    // while the files of the input are still held.
    const int16_t heldSamples = g.NbSamples;
    // One failure of the load is caught: the context files are read again and the load goes on.
    try {
        // The count is passed along because the steps may change g.NbSamples before showHeldInput
        // needs the old value.
        loadSteps(heldSamples);
    } catch (const std::exception& e) {
        log(std::string("Enterdata load failed: ") + e.what());
        try {
            // The second attempt leaves out the placing of the buttons, the resets and the replay.
            // It starts from the context files even if the failed load was that of a replay.
            readContextFiles();
            showHeldInput(heldSamples);
            showContext();
        } catch (const std::exception& again) {
            log(std::string("Enterdata load failed again: ") + again.what());
        }
    }
    log("Enterdata ends");
}

// Two early returns leave before showContext, and so before its Show: the decimal comma check and
// a replay that reports a failure. In both cases the role buttons keep their provisional colours
// and places.
void FEnterData::loadSteps(int16_t heldSamples) {
    const float sr = g.screenratio;
    // The scaled values are kept in g because showContext needs them again to put the buttons
    // back. With a ratio of 1.25 the top is 2250, the left 18125, the height 1500 and the width
    // 3125.
    g.ytopSample = I(sr * 1800);
    g.xleftSample = I(sr * 14500);
    g.hSample = I(sr * 1200);
    g.wSample = I(sr * 2500);
    // Sizes come before places: the positions below are computed from the width and height read
    // back from CInSample.
    for (forms::CommandButton* b : {&CInSample, &CInSubstract, &CInCalibrate, &CInBackground}) {
        b->Height(g.hSample);
        b->Width(g.wSample);
    }
    CInSample.Move(g.xleftSample, g.ytopSample);
    CInSubstract.Move(g.xleftSample + CInSample.Width(), g.ytopSample);
    CInCalibrate.Move(g.xleftSample, g.hSample + g.ytopSample);
    CInBackground.Move(g.xleftSample + CInSample.Width(), g.ytopSample + CInSample.Height());
    // Provisional colours for the time of the load. They do not match the colour key in the
    // tooltip of PctSANS1; the ones showContext sets at its end do.
    CInSample.BackColor(forms::RGB(0, 150, 255));
    CInSubstract.BackColor(forms::RGB(0, 255, 255));
    CInCalibrate.BackColor(forms::RGB(0, 0, 255));
    CInBackground.BackColor(forms::RGB(255, 0, 255));

    // Fits the gap between two frames: Smoothing ends at 2750 + 1050 = 3800, so this button starts
    // at 3850 and, being 375 high, ends at 4225, above the cadmium frame at 4350.
    CnormMonit.Move(Smoothing.Left(), Smoothing.Top() + Smoothing.Height() + 50, Smoothing.Width(),
                    CDeleteFile.Height());

    g.errmess = " ";
    PctSANS1.ToolTipText(std::string("blue: data") + "    green: reference" + "    orange: calibration" +
                         "    yellow: background");
    // Only for the duration of the load; showContext sets the top back to g.ytopSample. At a ratio
    // of 1 the button meanwhile covers CInCalibrate, whose top is 1800 + 1200 = 3000.
    CInSample.Top(sr * 3000);

    if (quitOnDecimalComma()) return;

    g.lsuccess = EnterDataInit0();
    // The buttons that act on the files: the choice of data files, the reading and the input held show
    // them again. A replay's load over the user's own input in the same program run leaves none of them.
    for (forms::CommandButton* b :
         {&CDeleteFile, &CReadFiles, &CreadFilesOK, &CreadFilesOKDraw, &EnterDataOK, &EnterdataOKP})
        b->Visible(false);
    g.lstat = PosiWindows0();

    // A slot without a file must not keep the transmission of an earlier input. A replay is
    // exempt, and slots above 20 are not touched.
    for (int s = 1; s <= 20; ++s)
        if (g.C_fn(s).empty() && g.iOldProcess == 0) g.Trans(s) = 0;
    // Agrees with the "1." the constructor writes in the FW box. These resets come before the
    // replay and the context reading, so that whatever those steps store is not overwritten.
    g.Fw = 1.0f;
    for (int i = 1; i <= 3; ++i) g.angsolr(i) = 1.0f;

    if (g.iOldProcess == 0 && g.iDemo == 0) readDisplayChoices();
    log("Enterdata load   ioldprocess=" + plainText(g.iOldProcess) + "   iDemo=" + plainText(g.iDemo));

    // A replay or a demo takes its input from restoreEnterData_f in place of the context files.
    // Any result other than 0 ends the load here.
    if (g.iOldProcess > 0 || g.iDemo > 0) {
        if (restoreEnterData_f() != 0) return;
    } else {
        readContextFiles();
        showHeldInput(heldSamples);
    }
    showContext();
}

// With afterBatch set and no choice of files held, empties the input first: state, count file,
// rows and buttons together. In every case it then compares the source shown in the list with the
// one in force.
void FEnterData::showOwnInput(bool afterBatch) {
    if (afterBatch && !chosen_files::holdsChoice()) {
        // The flag and the count file are cleared along with the rows; otherwise showHeldInput
        // could take the input for one still held at the next load.
        g.iDataFile = 0;
        writeSampleCount(0);
        for (forms::TextBox* box : fileRowBoxes(*this)) {
            box->Text("");
            box->Visible(false);
        }
        // The list type is written out because buttons and labels are different classes: a bare
        // braced list of their pointers would have no common type to deduce.
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &RefFNa, &CalFNa, &EmptyCNa, &DataFileName, &CDeleteFile, &CnormMonit, &CReadFiles,
                 &CreadFilesOK, &CreadFilesOKDraw, &EnterDataOK, &EnterdataOKP, &LFileName, &LMonitor, &LTrans,
                 &LWav, &Ldist, &LCell, &CentrX, &CentrY, &CentrS, &Lthick})
            c->Visible(false);
    }
    // A text that is no known source changes nothing. Otherwise a difference in either the name or
    // the id is enough to run the click handler, as if the user had just picked the source shown.
    const DataSource* shown = findSource(Datatype.Text());
    if (shown != nullptr && (Datatype.Text() != g.LComboSource || shown->id != g.idsource)) Datatype_Click();
}

// The files of the input outlive the form: a form loaded again shows them in its rows, with the
// buttons that act on them, as the file choice left them.
void FEnterData::showHeldInput(int16_t heldSamples) {
    // All three must agree: the data file flag, at least one file read into the count, and a name
    // in the first data slot, which is Nbc + 1 since the roles come before it.
    const bool held = g.iDataFile == 1 && g.ndlu > 0 && !g.C_fn(g.Nbc + 1).empty();
    // The count file holds the number of files, not the index of the last one the rows show.
    if (held) g.NbSamples = heldSamples;
    // Runs after the count has been put back, so that it starts from the number of files held.
    g.lsuccess = Enterdatainit();
    if (held) {
        for (forms::CommandButton* b :
             {&CReadFiles, &CreadFilesOK, &CreadFilesOKDraw, &DataFileName, &CDeleteFile})
            b->Visible(true);
        // Normalising to the first monitor only has a meaning with a second file to compare, so a
        // single file leaves the button hidden.
        if (g.ndlu > 1) CnormMonit.Visible(true);
    }
    // A value of 0 is not written: the box then keeps its text, "0." from the constructor on a
    // fresh form.
    if (g.CadAv != 0) TCadAv.Text(plainText(g.CadAv));
    if (g.CadMon != 0) TCadMon.Text(plainText(g.CadMon));
}

// A positive result of the reader is logged but does not stop the load, since the defaults are in
// place. Both lists then show what the state holds.
void FEnterData::readContextFiles() {
    // The reader shows the message of each faulty file and leaves its default in place: one call does.
    g.istat = infos_input();
    if (g.istat > 0) log("Enterdata load   " + g.errmess);
    CCalMethod.Text(g.LCCalMeth);
    Datatype.Text(g.LComboSource);
}

// Expects the state to be filled already, by the context files or by a replay, and brings the
// boxes into line with it. It also fixes the source id and dimension and gives the role buttons
// their final look.
void FEnterData::showContext() {
    log("Enterdata load   LCWavDist=" + g.LCWavDist);
    // Any other word leaves the list as it was, and the log line above keeps a trace of it.
    if (g.LCWavDist == "data_file" || g.LCWavDist == "stored_values") CWDC.Text(g.LCWavDist);
    CWDC.Visible(true);

    log("Enterdata load   ismooth=" + plainText(g.ismooth));
    // A value other than 0 or 1 keeps the caption already there and, by the test below, hides the
    // threshold box.
    if (g.ismooth == 0) {
        Csmooth.Caption("no smoothing");
    } else if (g.ismooth == 1) {
        Csmooth.Caption("smooth data below : ");
        Tsmooth.Text(plainText(g.tsmooth));
    }
    Tsmooth.Visible(g.ismooth == 1);

    log("Enterdata load   LCCalMeth=" + g.LCCalMeth);
    if (g.LCCalMeth == "cell_by_cell" || g.LCCalMeth == "line_column") CCalMethod.Text(g.LCCalMeth);
    // Read back from the list, so that state and screen agree even when the word in the state was
    // neither of the two methods.
    g.LCCalMeth = CCalMethod.Text();
    // The input held, or restored by a replay, shows its calibration file's method as the choice of the
    // file does.
    if (g.iCalFile == 1 && !g.C_fn(2).empty()) CCalMethod.Visible(true);

    // The dimension used when the source is not found. An unknown name keeps this 2 and the former
    // id without a message; only an empty name is reported to the user.
    g.idimformat = 2;
    log("Enterdata load   LComboSource=" + g.LComboSource);
    if (const DataSource* s = findSource(g.LComboSource)) {
        g.idsource = s->id;
        g.idimformat = s->dimension;
    } else if (g.LComboSource.empty()) {
        forms::MsgBox("no source selected: id=" + plainText(g.idsource) +
                      "  LComboSource = " + g.LComboSource);
    }

    Datatype.Text(g.LComboSource);
    EnterData.Caption("Enter data   " + Datatype.Text() + "  format");
    Show();

    // The layout shows the column labels; without a file of any role they stay hidden.
    g.lstat = PosiWindows1();
    // The sum is taken before the comparison, so one flag set is enough: 0 + 1 + 0 + 0 gives true.
    // This has to follow PosiWindows1, which would otherwise show the labels again.
    const bool anyRole = g.iCalFile + g.iRefFile + g.iBckFile + g.iDataFile != 0;
    for (forms::Label* l :
         {&LFileName, &LMonitor, &LTrans, &LWav, &Ldist, &LCell, &CentrX, &CentrY, &CentrS, &Lthick})
        l->Visible(anyRole);

    // Shown on request only and not during a replay. A demo alone does not suppress it, as iDemo
    // is not tested here.
    if (g.iHelpBeg == 1 && g.iOldProcess == 0) {
        Show();
        const std::string nl = kNewLine;
        forms::MsgBox(
            "Enter the data " + nl + " - check that the data format shown on the top left button is correct" +
            nl + " - input data and correction files after clicking on colored areas" + nl +
            " - you may input up to 200 data files, however only the first 16 may be displayed" + nl +
            " - when the counting rate is very small we advise to smooth the data below some threshold" + nl +
            " - if the calibration file is flat it might be a good idea to use the line/column pseudo-matrix "
            "calibration in order to decrease the corrected data error bars" +
            nl + " - once all data files are input, click on the 'read the files' button");
    }
    log("Enterdata load  ierror=" + plainText(g.ierror));
    // The final colours, in the order of the tooltip's key: blue for data, green for reference,
    // orange for calibration, yellow for background.
    CInSample.BackColor(forms::RGB(1, 130, 255));
    CInSubstract.BackColor(forms::RGB(70, 220, 60));
    CInCalibrate.BackColor(forms::RGB(250, 180, 26));
    CInBackground.BackColor(forms::RGB(250, 250, 12));
    // Undoes the shift loadSteps gave CInSample and sets the two rows again from the values kept
    // in g. The left edges were not changed since and need no repair.
    CInSample.Top(g.ytopSample);
    CInSubstract.Top(g.ytopSample);
    CInCalibrate.Top(g.hSample + g.ytopSample);
    CInBackground.Top(g.ytopSample + CInSample.Height());
}

// Esc (27) quits from anywhere in the form, which relies on the KeyPreview set in the constructor.
// Other keys pass unchanged to the box that has the focus.
void FEnterData::Form_KeyPress(int& key) {
    if (key != 27) return;
    // Cleared before the call, so that the key is already spent if quitprog returns and the form
    // stays open.
    key = 0;
    g.istat = quitprog();
}
