// The batch window's design, its load and layout, and the Escape key.

#include "input_batch/fenterdata3.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/context_files.h"
#include "app/logs.h"
#include "app/quit.h"
#include "app/utilities.h"
#include "input_batch/batch_form.h"
#include "input_batch/run_table.h"
#include "input_classic/display_choice.h"
#include "input_classic/options.h"
#include "input_classic/source_table.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";
// Light blue marks the correction role buttons, green the actions that start something, and yellow
// the advice line. Form_Load and Enterdata3init set them, so a colour changed here changes the
// whole window.
constexpr int32_t kLightBlue = forms::RGB(116, 208, 241);
constexpr int32_t kGreen = forms::RGB(56, 255, 181);
constexpr int32_t kYellow = forms::RGB(255, 255, 0);

// Geometry of the window, in twips.
constexpr double kFrameTop = 1600;
// Wide enough for row 0 as the layout chains it: five name boxes of 1300 from 3110 end at 9610,
// transmission and thickness end at 10920, and the scroll bar runs from 10980 to 11235. Widening a
// column means checking this sum again.
constexpr double kDataFrameWidth = 11500;
// Tall enough for row 20 to stand under row 19 inside the frame: the row rule of the layout places the
// rows whose top is less than the height minus 300, that is rows 0 to 20.
constexpr double kDataFrameHeight = 11200;
// The role rows of this frame need 60 + 1850 + 100 + 5 * 800 = 6010 of it. The corrected-files
// frame takes its own width from this one less 200, that is 6000, and its scroll bar ends at 5965.
constexpr double kTransFrameWidth = 6200;
// Tops of the settings rows, 340 apart. The last row ends at 1580 + 285 = 1865, above the role
// scroll bar at 2220.
constexpr double kSettingsTop[5] = {220, 560, 900, 1240, 1580};
constexpr double kRolePitch = 380;
// With the pitch of 380 the four role rows start at 2580, 2960, 3340 and 3720, and the last button
// ends at 4080, which must stay above the table header.
constexpr double kRoleTop = 2580; // Sample background; then water, water background, cadmium
constexpr double kHeaderTop = 4320;
constexpr double kFirstRowTop = 4770;
constexpr double kRowPitch = 300;
constexpr double kRowHeight = 280;
// Width of the role name boxes in the transmission frame, and also of the cadmium names in the
// data frame, which the layout narrows to it.
constexpr double kTransNameWidth = 800;
constexpr double kRoleButtonWidth = 1850;

void log(const std::string& text) {
    logLine(text);
}

// Right edge of a control.
double rightOf(const forms::Control& c) {
    return c.Left() + c.Width();
}

} // namespace

// Gives each control its captions, design texts, tool tips and first visibility. Positions inside
// the frames are mostly left to Enterdata3init, and values taken from the program state to
// Form_Load. Handlers are attached at the very end, so they do not react to the design texts set
// here.
FEnterdata3::FEnterdata3() : forms::Form("FEnterdata3") {
    Caption("Batch data input");
    // Lets the form see a key before the control that has the focus, which Form_KeyPress needs to
    // catch Escape wherever the user is typing.
    KeyPreview(true);
    // The height comes to 1600 + 11200 + 700 = 13500 twips. The width is the one Form_Load works
    // out again from the frames.
    setGeometryTwips(0, 0, 24400, kFrameTop + kDataFrameHeight + 700);

    // ---- Above the frames.
    Csaveinput.Caption("Save input");
    Csaveinput.Move(200, 120, 1400, 400);
    Csaveinput.ToolTipText("Save the whole input in the data directory (a \".sto\" file)");
    Cwhere.Move(1700, 150, 1800, 315);
    Cwhere.ToolTipText("Kind of the file names to input next");
    LDatatype.Caption("Data format");
    LDatatype.Move(3650, 190, 1100, 255);
    Datatype.Move(4750, 150, 2500, 315);
    Datatype.ToolTipText("Data format");
    Lpath.Caption("path :");
    Lpath.Move(7450, 190, 600, 255);
    Tpath.Move(8050, 150, 9000, 315);
    Tpath.Locked(true);
    Ladvise.Move(200, 580, 16850, 480);
    Ladvise.WordWrap(true);
    Ladvise.FontBold(true);
    CdialogboxData.Caption("input with dialog box");
    CdialogboxData.Move(200, 1120, 2300, 400);
    CdialogboxData.FontBold(true);
    Lor.Caption("or");
    Lor.Move(2600, 1190, 300, 255);
    Cinput.Caption("input with  first file:");
    Cinput.Move(2950, 1120, 2200, 400);
    Tfirstfile.Move(5200, 1150, 1200, 315);
    Llastfile.Caption("last file:");
    Llastfile.Move(6500, 1190, 800, 255);
    Tlastfile.Move(7300, 1150, 1200, 315);
    Lprefix.Caption("prefix:");
    Lprefix.Move(8600, 1190, 650, 255);
    Tprefix.Move(9250, 1150, 1200, 315);
    Lsuffix.Caption("suffix:");
    Lsuffix.Move(10550, 1190, 650, 255);
    Tsuffix.Move(11200, 1150, 1000, 315);
    Cmorebuttons.Caption("MoreButtons");
    Cmorebuttons.Move(12400, 1120, 1600, 400);
    Cmorebuttons.ToolTipText("Show the settings of the corrections");
    Cmorebuttons.Visible(false);
    CShowRun.Caption("Show and run");
    CShowRun.Move(14100, 1120, 1800, 400);
    CShowRun.FontBold(true);
    CShowRun.Visible(false);

    // ---- The frames (placed by the load).
    FDatFiles.Caption("Data files");
    FTransFiles.Caption("Transmission files");
    FcorrectedFiles.Caption("Corrected files");
    for (forms::Frame* f : {&FDatFiles, &FTransFiles, &FcorrectedFiles}) f->FontBold(true);
    FTransFiles.Visible(false);
    FcorrectedFiles.Visible(false);

    // ---- Settings area of "Data files" (rows placed by the layout; hidden until asked for).
    LThresholds.Caption("thresholds:  calibration");
    // This design text is more than a display: Form_Load parses the box into g.calThresh.
    Tcalibr.Text("0.2");
    Tcalibr.ToolTipText("Calibration threshold: a fraction of the calibration average");
    Lsmooth.Caption("smoothing");
    Tsmooth.Text("0");
    Tsmooth.ToolTipText("Smoothing takes place for pixel intensity below this threshold ");
    L1Dfiles.Caption("1D files in:");
    Tdir1DCorr.Text("data_corr_1D");
    Tdir1DCorr.ToolTipText("Folder of the corrected 1D files, in the program directory");
    LcalibrCorr.Caption("calibration correction:");
    // Form_Load compares g.LCCalMeth with these two texts, letter for letter, to choose g.nnormt.
    // Renaming an entry here alone would break that link.
    CCalMethod.AddItem("cell_by_cell");
    CCalMethod.AddItem("line_column");
    CCalMethod.Text("cell_by_cell");
    L1DSuff.Caption("  with suffix:");
    Tsuff1D.Text(".003");
    LBC.Caption("beam catcher:");
    LXc.Caption("Xc=");
    TXc.Text("0.");
    LYc.Caption("Yc=");
    TYc.Text("0.");
    LBCr.Caption("r=");
    TBCr.Text("0.");
    LoutFormat.Caption("Output format");
    L1step.Caption("step:");
    T1step.ToolTipText("Step for 1D grouoping. Nothing or 0 lets the softwre choose the step.");
    LWave.Caption("wavelength=");
    Ldist.Caption("distance=");
    BLunit.Caption("mm");
    BLunit.ToolTipText("Unit of the distance");
    CWnorm.Caption("H2O normalisation on");
    L2Dfiles.Caption("2D files in:");
    Tdir2DCorr.Text("data_corr_2D");
    Tdir2DCorr.ToolTipText("Folder of the corrected 2D files, in the program directory");
    CwaterFactor.Caption("Water factor");
    L2Dsuff.Caption("  with suffix:");
    Tsuff2D.Text(".002");
    CcalcCorr.Caption("Calculate corrected files with");
    CcalcCorr.FontBold(true);
    // Placed here and not in the layout. It covers settings rows 3 and 4: 1240 + 625 = 1865 is
    // also the bottom of the boxes in row 4, and its right edge at 3570 stays left of the
    // wavelength label at 3720.
    CcalcCorr.Move(120, kSettingsTop[3], 3450, 625);
    for (forms::Label* l : {&LThresholds, &Lsmooth, &L1Dfiles, &LcalibrCorr, &L1DSuff, &LBC, &LXc, &LYc,
                            &LBCr, &LoutFormat, &L1step, &LWave, &Ldist, &L2Dfiles, &L2Dsuff})
        l->Alignment(forms::Label::RightJustify);
    // A control added to the settings area must be entered here too, or it would show before the
    // settings are asked for.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &LThresholds, &Tcalibr,      &Lsmooth, &Tsmooth,    &L1Dfiles,   &Tdir1DCorr, &LcalibrCorr,
             &CCalMethod,  &L1DSuff,      &Tsuff1D, &LBC,        &LXc,        &TXc,        &LYc,
             &TYc,         &LBCr,         &TBCr,    &LoutFormat, &CoutFormat, &L1step,     &T1step,
             &LWave,       &Twave,        &Ldist,   &Tdist,      &BLunit,     &CWnorm,     &L2Dfiles,
             &Tdir2DCorr,  &CwaterFactor, &L2Dsuff, &Tsuff2D,    &CcalcCorr})
        c->Visible(false);

    // ---- Correction roles of "Data files".
    L1transmission.Caption("trans");
    L1thickness.Caption("thick");
    HScroll1.Min(0);
    HScroll1.Max(10);
    HScroll1.SmallChange(1);
    HScroll1.LargeChange(5);
    HScroll1.ToolTipText("Scroll the lists of correction files");
    Tscroll.Visible(false);
    // One correction role with its button and name boxes. The two pointers are set together or are
    // both null, so the loop below tests only the first before using both.
    struct Role {
        forms::CommandButton& button;
        const char* caption;
        forms::ControlArray<forms::TextBox>& names;
        forms::TextBox *trans, *thick;
    };
    // Cadmium has neither transmission nor thickness, hence its null pointers. The references bind
    // to members of the form, so the table copies no control.
    const Role roles[] = {
        {Csubstract, "Sample background", Tsubstract, &TtransSubstract, &TthckSubstract},
        {Ccalibrate, "Calibration (water)", Tcalibrate, &TtransCalibrate, &TthckCalibrate},
        {Cbackground, "Water background EC", Tbackground, &TtransBackground, &TthckBackground},
        {Ccadmium, "Cadmium", Tcadmium, nullptr, nullptr},
    };
    for (const Role& r : roles) {
        r.button.Caption(r.caption);
        r.button.FontBold(true);
        r.button.Visible(false);
        for (int k = 0; k <= 4; ++k) {
            r.names[k].Visible(false);
            r.names[k].ToolTipText("Double-click to see the file");
        }
        if (r.trans) {
            r.trans->Text("1.");
            r.trans->ToolTipText("Transmission");
            r.thick->Text("1.");
            r.thick->ToolTipText("Thickness");
            r.trans->Visible(false);
            r.thick->Visible(false);
        }
    }
    for (forms::Control* c : std::initializer_list<forms::Control*>{&L1transmission, &L1thickness, &HScroll1})
        c->Visible(false);

    // ---- "Transmission files".
    CcalcTrans.Caption("Calculate transmissions of");
    CcalcTrans.FontBold(true);
    for (const char* item : {"all files", "correction files", "data files", "Sample background",
                             "Calibration (water)", "Water background EC"})
        ComboCalcTrans.AddItem(item);
    ComboCalcTrans.Text("all files");
    LcalcTrf.Caption("from");
    TcalcTrf.Text("1");
    LcalcTrt.Caption("to");
    TcalcTrt.Text("1");
    LsumArea.Caption("summed area");
    Lx1.Caption("X1=");
    LX2.Caption("X2=");
    LY1.Caption("Y1=");
    LY2.Caption("Y2=");
    for (forms::TextBox* b : {&TX1, &TX2, &TY1, &TY2}) b->Text("0.");
    for (forms::Label* l : {&LcalcTrf, &LcalcTrt}) l->Alignment(forms::Label::Center);
    for (forms::Label* l : {&Lx1, &LX2, &LY1, &LY2}) l->Alignment(forms::Label::RightJustify);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&CcalcTrans, &ComboCalcTrans, &LcalcTrf,
                                                                    &TcalcTrf, &LcalcTrt, &TcalcTrt})
        c->Visible(false);
    C1transFile.Caption("same trans files");
    C1transFile.ToolTipText("The first transmission file of rank 1 serves every rank");
    L1transFile.Caption(g.SameTrans.empty() ? "off" : g.SameTrans);
    // The order must match transCaptions below, since one index reads both: entry 1 is calibration
    // in each.
    const std::pair<forms::CommandButton*, forms::ControlArray<forms::TextBox>*> transRoles[] = {
        {&CTsubstract, &TTsubstract}, {&CTcalibrate, &TTcalibrate}, {&CTbackground, &TTbackground}};
    const char* transCaptions[] = {"Sample background", "Calibration (water)", "Water background EC"};
    for (int i = 0; i < 3; ++i) {
        transRoles[i].first->Caption(transCaptions[i]);
        transRoles[i].first->FontBold(true);
        transRoles[i].first->Visible(false);
        for (int k = 0; k <= 4; ++k) (*transRoles[i].second)[k].Visible(false);
    }
    CemptyBeam.Caption("Empty beam EB");
    CemptyBeam.FontBold(true);
    CemptyBeam.Visible(false);
    // The empty beam has ten name boxes, against five for the other roles, and the layout puts the
    // last five in a second row.
    for (int k = 0; k <= 9; ++k) Temptybeam[k].Visible(false);

    // ---- Table headers.
    Drank.Caption("data rank");
    Drank.ToolTipText("Input the file names from rank 1");
    Ltitle.Caption("title");
    Ltitle.Alignment(forms::Label::Center);
    Lfilename.Caption("filenames");
    L2transmission.Caption("trans");
    L2thickness.Caption("thick");
    LrankT.Caption("rank");
    LfilenameT.Caption("filenames");
    LrankC.Caption("rank");
    LfilenameC.Caption("Filename 2D");
    LfilenameC1.Caption("Filename 1D");
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Drank, &Ltitle, &Lfilename, &L2transmission, &L2thickness, &LrankT, &LfilenameT})
        c->Visible(false);

    // ---- Row 0 of the tables (the layout places it and makes the other rows from it).
    Crank[0].Caption("1");
    CrankT[0].Caption("1");
    CrankC[0].Caption("1");
    Ttitle[0].Locked(true);
    Ttitle[0].ToolTipText("Title of the first raw file");
    TrCompar[0].Visible(false);
    VScrollData.Visible(false);
    VScrollC.Visible(false);
    VScrollData.ToolTipText("Scroll the ranks");
    VScrollC.ToolTipText("Scroll the corrected files");

    // ---- Kind list.
    for (const char* item :
         {"raw_data", "trans_data", "corr_data_1D", "corr_data_2D", "other_1D", "other_2D"})
        Cwhere.AddItem(item);
    Cwhere.Text("raw_data");

    // Comes after the design texts and list entries, so whatever it attaches meets a window that
    // is already filled in.
    wireHandlers();
    // The 1-D writer of the correction reads the suffix from the program state: keep it with the box.
    Tsuff1D.onChange = [this] { g.suffix1D = Tsuff1D.Text(); };
}

// Brings the window from its design state to the state of the program. The order matters: the run
// table is emptied, the frames are placed, the layout builds the rows, the context is read by
// infos_input, and only then are the boxes and the geometry values filled from it. A refused
// decimal separator ends the load early.
void FEnterdata3::Form_Load() {
    log(" ");
    log("Start of Fenterdata3 load");
    // A new window holds no batch yet, whatever one before it held: its tables are empty, so are the names
    // the correction reads.
    emptyRunTable();
    // Of these, the dialog-box button and the data frame stay visible. The first/last-number
    // controls are hidden again by Enterdata3init, called further down.
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&CdialogboxData, &Lor, &Cinput, &Tfirstfile, &Llastfile,
                                                &Tlastfile, &Lsuffix, &Tsuffix, &Tprefix, &FDatFiles})
        c->Visible(true);

    FDatFiles.Move(200, kFrameTop, kDataFrameWidth, kDataFrameHeight);
    FTransFiles.Visible(false);
    // Each frame is placed from the right edge of the one before, so the data frame must be moved
    // first: it ends at 11700, this one starts at 11800, and the third starts at 18100.
    FTransFiles.Move(rightOf(FDatFiles) + 100, FDatFiles.Top(), kTransFrameWidth, FDatFiles.Height());
    FcorrectedFiles.Visible(false);
    FcorrectedFiles.Move(rightOf(FTransFiles) + 100, FDatFiles.Top(), FTransFiles.Width() - 200,
                         FDatFiles.Height());
    // Comes to 11800 + 6200 + 6000 + 400 = 24400, the design width, which leaves 300 at the right
    // of the third frame. The hidden frames are counted too, so showing them later needs no
    // resizing.
    Width(FTransFiles.Left() + FTransFiles.Width() + FcorrectedFiles.Width() + 400);

    Cwhere.Text("raw_data");
    g.sWhere = Cwhere.Text();

    // The load stops right after the unload. The steps below would otherwise go on filling a
    // window that has just been closed.
    if (quitOnDecimalComma()) {
        forms::unload<FEnterdata3>();
        return;
    }

    log("Before Enterdata3init0");
    g.lstat = Enterdata3init0(Datatype);
    log("Before Enterdata3init");
    // Must run before any table row beyond row 0 is used, as it creates them. It also resets the
    // name, transmission and thickness boxes, so values meant to stay in them have to be set after
    // it.
    g.lstat = Enterdata3init();
    log("After Enterdata3init");

    writeContextFile("datv/DIR_Filename.txt", {g.CurrentDir, g.Dir_data});
    // A new batch takes its names from the last data folder, until its own choice of names.
    g.batchDir = g.Dir_data;
    Tpath.Text(g.batchDir);
    // A factor of 1 leaves intensities unchanged. EnterData3OK_f likewise records 1 in the
    // history.
    g.Fw = 1.0f;
    // A missing or faulty choice file gets its message and its default, written back.
    readDisplayChoices();

    // The summed area of the transmission calculation.
    {
        const std::string areaPath = g.CurrentDir + "datv/transarea.txt";
        // Two separate decisions: "defaults" fills the boxes with 30, 32, 30, 32, and "rewrite"
        // writes the same numbers to the file. A file that is missing, cannot be opened or is
        // empty sets both. A file whose first item is blank sets only "defaults", so its content
        // is left as found.
        bool defaults = false, rewrite = false;
        textio::TextReader in;
        if (!fileExists(areaPath) || !in.open(areaPath, kMaxContextBytes)) {
            forms::MsgBox(std::string("the following file was not found:") + kNewLine + areaPath);
            defaults = rewrite = true;
        } else if (in.eof()) {
            defaults = rewrite = true;
        } else {
            std::string item;
            in.readItem(item);
            if (item.empty()) {
                defaults = true;
                forms::MsgBox("Warning: strange summation limits");
            } else {
                // The four limits stand in one item, in the order X1, X2, Y1, Y2. An empty field
                // leaves its box with the text it had: "30 32 30" fills three boxes and does not
                // touch TY2.
                const auto fields = transAreaFields(item);
                forms::TextBox* boxes[] = {&TX1, &TX2, &TY1, &TY2};
                for (size_t i = 0; i < 4; ++i)
                    if (!fields[i].empty()) boxes[i]->Text(fields[i]);
            }
        }
        if (defaults) {
            TX1.Text("30");
            TX2.Text("32");
            TY1.Text("30");
            TY2.Text("32");
        }
        // These must stay the same numbers as the default texts above, so that the next load shows
        // what this one shows.
        if (rewrite) writeContextFile("datv/transarea.txt", {"30 32 30 32"});
    }

    log("before infos_input ");
    // An error is logged and shown but does not stop the load: the steps below go on with the
    // values the program state holds.
    g.ierror = infos_input();
    if (g.ierror > 0) {
        const std::string text =
            "There is an error in infos_input  ierror=" + plainText(g.ierror) + "  " + g.errmess;
        log(text);
        forms::MsgBox(text);
    }
    log("After infos_input");
    Datatype.Text(g.LComboSource);

    showWaterFactor();

    // The box has to hold the format name before takeShownFormat runs, since that method reads the
    // format from the box and not from g.LComboSource.
    Datatype.Text(g.LComboSource);
    g.lstat = sourceIdOf();
    takeShownFormat();

    Tsmooth.Text(plainText(g.tsmooth));
    CCalMethod.Text(g.LCCalMeth);
    // The method name becomes the number kept in g.nnormt, 1 for cell by cell and 2 for line and
    // column. Any other text leaves the number as it was.
    if (g.LCCalMeth == "cell_by_cell") g.nnormt = 1;
    if (g.LCCalMeth == "line_column") g.nnormt = 2;
    // A text that calThreshOfText does not accept yields no value, and the threshold in force is
    // then kept.
    if (const std::optional<double> t = calThreshOfText(Tcalibr.Text()).value)
        g.calThresh = static_cast<float>(*t);
    // A centre the context files leave empty is shown empty, a box the correction refuses, not as 0.
    const int d1 = g.Nbc + 1;
    // The text in C_Centre, not the number, tells a centre that was left empty from one that is
    // really 0. Slot d1 is the first after the correction slots, and the Y centre of a slot lies
    // 20 places after its X centre.
    TXc.Text(g.C_Centre(d1).empty() ? std::string() : plainText(g.ECentreX));
    TYc.Text(g.C_Centre(d1 + 20).empty() ? std::string() : plainText(g.ECentreY));
    TBCr.Text(plainText(g.EradBC));
    Twave.Text(plainText(g.EWav));
    Tdist.Text(plainText(g.EDist));
    // The classic input, when open, shows the calibration threshold taken from this window's box.
    showCalThreshInInput();

    // Output starts in the same format as the input.
    g.idwrite = g.idsource;
    // The list is emptied first so that filling it here cannot add to entries already there.
    CoutFormat.Clear();
    for (const char* item : {"MOKQ_MO20_(ORN)", "MOKQ_(ORN)", "MOKE_(ORN)", "QN-KWE_Berlin"})
        CoutFormat.AddItem(item);
    CoutFormat.Text(g.LComboSource);

    // Each value with its text: a later read of the slot takes both as they stand.
    for (int s = 1; s <= 20; ++s) {
        // All twenty slots start from the same wavelength and distance. Crank_f later gives the
        // slots of the selected ranks their own values, and the geometry block just below reads
        // slot Nbc + 1 as set here.
        g.Wav(s) = g.EWav;
        g.Dist(s) = g.EDist;
        g.C_Wav(s) = plainText(g.Wav(s));
        g.C_Dist(s) = plainText(g.Dist(s));
    }
    const int k = g.Nbc + 1;
    // The geometry values are taken from the first data slot, so this block has to follow the loop
    // that fills the slots. The centre is stored twice, in geomPar 28 and 29 and in qCentre.
    g.geomPar(3) = g.Wav(k);
    g.geomPar(6) = g.Dist(k);
    g.geomPar(1) = g.binning * g.Ecell;
    g.geomPar(28) = g.Centre(k);
    g.geomPar(29) = g.Centre(k + 20);
    g.qCentre(1) = g.Centre(k);
    g.qCentre(2) = g.Centre(k + 20);
    // A zero wavelength or distance would be a division by zero. In that case pil or ratioCellDist
    // keeps its earlier value.
    if (g.geomPar(3) != 0) g.pil = g.pi4 / g.geomPar(3) * 0.5;
    // Size of a binned cell over the distance, both in the same unit: a binning of 2 with cells of
    // 5 at a distance of 1000 gives 0.01.
    if (g.Dist(k) != 0) g.ratioCellDist = g.binning * g.Ecell / g.Dist(k);

    g.rankcur = 1;
    log("Enterdata3 point 1");
    Ladvise.BackColor(kYellow);
    Ladvise.Caption("Check the data format");
    CrankT[0].Caption("1");

    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Csubstract, &Ccalibrate, &Cbackground, &Ccadmium, &CTsubstract, &CTcalibrate, &CTbackground,
             &CemptyBeam, &LcalcTrf, &LcalcTrt})
        c->BackColor(kLightBlue);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&CcalcCorr, &CcalcTrans, &CShowRun})
        c->BackColor(kGreen);

    // The output folders: the design names unless refused (then the names the program held stay).
    takeOutputFolder(Tdir1DCorr, g.Dir1DCorr);
    takeOutputFolder(Tdir2DCorr, g.Dir2DCorr);
    // The constructor fills this box before it attaches the onChange that copies the suffix, so
    // the design suffix has to be copied once here. Later changes reach the state through that
    // handler.
    g.suffix1D = Tsuff1D.Text();

    log("End of Fenterdata3 load");
    // The offset of the role lists is the base less the bar position. With both at 10 it is 0, so
    // the lists start unshifted; a bar at 7 would give 3 by the same formula. The base has to be
    // set before the offset is worked out.
    g.roleListBase = 10;
    HScroll1.Value(10);
    g.roleScrollPos = static_cast<int16_t>(HScroll1.Value());
    g.roleListOffset = static_cast<int16_t>(g.roleListBase - g.roleScrollPos);
}

// Accepts the format shown in the box if findSource knows it, and otherwise puts the last accepted
// name back. After the call the box and g.batchSourceName agree in either case, and an unknown
// name changes neither the source, the digits nor the unit.
void FEnterdata3::takeShownFormat() {
    if (const DataSource* s = findSource(Datatype.Text())) {
        g.batchSourceName = Datatype.Text();
        g.batchSource = s->id;
        // A format without a digit count of its own leaves the count in force.
        if (s->digitsRun > 0) g.batchDigits = s->digitsRun;
        // Each accepted format sets the distance unit back to millimetres. Crank_f multiplies the
        // distance by 1000 when the unit is "m", so this choice decides how the distance box is
        // read.
        g.batchUnit = "mm";
    }
    Datatype.Text(g.batchSourceName);
    BLunit.Caption(g.batchUnit);
}

// Lays out the three frames, then builds and clears the table rows. Row 0 must be complete before
// the other rows are loaded, because those get only a top of their own below and take left and
// width from it. The result is always 0.
int16_t FEnterdata3::Enterdata3init() {
    // Settings area: five rows.
    const double* top = kSettingsTop;
    LThresholds.Move(120, top[0] + 30, 2050, 255);
    Tcalibr.Move(2200, top[0], 700, 285);
    Lsmooth.Move(2950, top[0] + 30, 900, 255);
    Tsmooth.Move(3900, top[0], 700, 285);
    L1Dfiles.Move(9150, top[0] + 30, 950, 255);
    Tdir1DCorr.Move(10150, top[0], 1250, 285);
    LcalibrCorr.Move(120, top[1] + 30, 2050, 255);
    CCalMethod.Move(2200, top[1], 1800, 315);
    L1DSuff.Move(9150, top[1] + 30, 950, 255);
    Tsuff1D.Move(10150, top[1], 700, 285);
    LBC.Move(120, top[2] + 30, 1250, 255);
    LXc.Move(1400, top[2] + 30, 400, 255);
    TXc.Move(1820, top[2], 650, 285);
    LYc.Move(2500, top[2] + 30, 400, 255);
    TYc.Move(2920, top[2], 650, 285);
    LBCr.Move(3600, top[2] + 30, 300, 255);
    TBCr.Move(3920, top[2], 650, 285);
    LoutFormat.Move(4650, top[2] + 30, 1200, 255);
    CoutFormat.Move(5900, top[2], 2250, 315);
    L1step.Move(8170, top[2] + 30, 450, 255);
    T1step.Move(8640, top[2], 500, 285);
    LWave.Move(3720, top[3] + 30, 1000, 255);
    Twave.Move(4740, top[3], 600, 285);
    Ldist.Move(5360, top[3] + 30, 750, 255);
    Tdist.Move(6130, top[3], 650, 285);
    BLunit.Move(6800, top[3], 400, 285);
    CWnorm.Move(7230, top[3], 2000, 285);
    L2Dfiles.Move(9250, top[3] + 30, 870, 255);
    Tdir2DCorr.Move(10150, top[3], 1250, 285);
    // 1240 + 340 = 1580, the top of settings row 4, so this box stands under the wavelength row
    // and beside the calculate button.
    CwaterFactor.Move(3720, top[3] + 340, 1800, 285);
    L2Dsuff.Move(9150, top[4] + 30, 950, 255);
    Tsuff2D.Move(10150, top[4], 700, 285);

    // The first/last-number input waits for the names of a run-table file: a window loaded again in the run
    // shows what the first shows, as in a fresh program.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Lor, &Cinput, &Tfirstfile, &Llastfile, &Tlastfile, &Lsuffix, &Tsuffix, &Lprefix, &Tprefix})
        c->Visible(false);

    // The role scroll bar and "same trans files".
    L1transmission.Move(9620, 2230, 700, 255);
    L1thickness.Move(10330, 2230, 600, 255);
    // Spans exactly the five role name boxes it scrolls: 5 * 1300 = 6500, from 3110 to 9610.
    HScroll1.Move(3110, 2220, 6500, 255);
    Tscroll.Move(rightOf(HScroll1) - 500, 1900, 500, 285);
    C1transFile.Move(60, 2200, kRoleButtonWidth, 340);
    C1transFile.BackColor(kLightBlue);
    L1transFile.Move(rightOf(C1transFile) + 100, 2240, 600, 255);
    L1transFile.Caption(g.SameTrans.empty() ? "off" : g.SameTrans);

    // Correction-role rows in both frames: button at left 60, names 60 lower.
    struct RoleRow {
        forms::CommandButton* button;
        forms::ControlArray<forms::TextBox>* names;
        forms::TextBox *trans, *thick;
        forms::CommandButton* transButton;
        forms::ControlArray<forms::TextBox>* transNames;
    };
    // The last row pairs two different things, cadmium in the data frame and the empty beam in the
    // transmission frame, only because they share a height.
    const RoleRow rows[] = {
        {&Csubstract, &Tsubstract, &TtransSubstract, &TthckSubstract, &CTsubstract, &TTsubstract},
        {&Ccalibrate, &Tcalibrate, &TtransCalibrate, &TthckCalibrate, &CTcalibrate, &TTcalibrate},
        {&Cbackground, &Tbackground, &TtransBackground, &TthckBackground, &CTbackground, &TTbackground},
        {&Ccadmium, &Tcadmium, nullptr, nullptr, &CemptyBeam, &Temptybeam},
    };
    for (int i = 0; i < 4; ++i) {
        const RoleRow& r = rows[i];
        const double buttonTop = kRoleTop + kRolePitch * i;
        const double namesTop = buttonTop + 60;
        r.button->Move(60, buttonTop, 2900, 360);
        for (int k = 0; k <= 4; ++k) (*r.names)[k].Move(3110 + 1300 * k, namesTop, 1300, kRowHeight);
        // Cadmium has no transmission or thickness boxes to place. Its name boxes are narrowed to
        // 800 but keep their left edges 1300 apart, in line with the columns above.
        if (r.trans) {
            r.trans->Move(9610, buttonTop, 700, 360);
            r.thick->Move(rightOf(*r.trans) + 10, buttonTop, 600, 360);
        } else {
            for (int k = 0; k <= 4; ++k) (*r.names)[k].Width(kTransNameWidth);
        }
        r.transButton->Move(60, buttonTop, kRoleButtonWidth, 360);
        for (int k = 0; k <= 4; ++k) {
            forms::TextBox& box = (*r.transNames)[k];
            // Each box starts at the right edge of the one before, so the loop must run upwards:
            // 2010 for box 0, 2810 for box 1, up to 5210 for box 4, which ends at 6010.
            box.Move(k == 0 ? rightOf(*r.transButton) + 100 : rightOf((*r.transNames)[k - 1]), namesTop,
                     kTransNameWidth, kRowHeight);
        }
    }
    // The empty beam shares the cadmium row's tops; its button sits at the left of the water background
    // button; boxes 5 to 9 (names from a command file or a saved input) make a second row under 0 to 4,
    // above the table header.
    CemptyBeam.Move(CTbackground.Left(), Temptybeam[0].Top(), kRoleButtonWidth, 360);
    // Names of the last role row start at 3720 + 60 = 3780, so this second row starts at 4070 and
    // ends at 4310, just above the header at 4320. That is why these boxes are 240 high and not
    // 280.
    for (int k = 5; k <= 9; ++k)
        Temptybeam[k].Move(Temptybeam[k - 5].Left(), Temptybeam[0].Top() + 290, kTransNameWidth, 240);

    // Header of the tables.
    Drank.Move(60, kHeaderTop, 900, kRowHeight);
    Ltitle.Move(1000, kHeaderTop, 2100, kRowHeight);
    Lfilename.Move(3110, kHeaderTop, 2000, kRowHeight);
    LrankT.Move(200, kHeaderTop, 700, kRowHeight);
    LfilenameT.Move(1000, kHeaderTop, 2000, kRowHeight);
    LrankC.Move(60, kHeaderTop, 700, kRowHeight);
    LfilenameC.Move(800, kHeaderTop, 2400, kRowHeight);
    LfilenameC1.Move(3250, kHeaderTop, 2400, kRowHeight);

    // Row 0.
    Crank[0].Move(60, kFirstRowTop, 600, kRowHeight);
    Ttitle[0].Move(700, kFirstRowTop, 2400, kRowHeight);
    // The columns are chained from left to right, so a changed width shifts those after it.
    // Transmission and thickness follow the fifth column, and their headers and the scroll bar are
    // placed from them in turn.
    for (int c = 1; c <= 5; ++c) {
        forms::TextBox& box = rawNameBoxes(c)[0];
        box.Move(c == 1 ? rightOf(Ttitle[0]) + 10 : rightOf(rawNameBoxes(c - 1)[0]), kFirstRowTop, 1300,
                 kRowHeight);
    }
    Ttransmission[0].Move(rightOf(Tfilename5[0]), kFirstRowTop, 700, kRowHeight);
    TthckSample[0].Move(rightOf(Ttransmission[0]) + 10, kFirstRowTop, 600, kRowHeight);
    TrCompar[0].Move(rightOf(TthckSample[0]), kFirstRowTop, 100, kRowHeight);
    L2transmission.Move(Ttransmission[0].Left(), kHeaderTop, Ttransmission[0].Width(), kRowHeight);
    L2thickness.Move(rightOf(L2transmission) + 10, kHeaderTop, TthckSample[0].Width(), kRowHeight);
    // As tall as the 21 rows, 0 to 20, that get a place in the frame: 21 * 300 = 6300.
    VScrollData.Move(rightOf(TthckSample[0]) + 60, kFirstRowTop, 255, kRowPitch * 21);
    CrankT[0].Move(200, kFirstRowTop, 700, kRowHeight);
    for (int c = 1; c <= 5; ++c) {
        forms::TextBox& box = transNameBoxes(c)[0];
        box.Move(c == 1 ? 1000 : rightOf(transNameBoxes(c - 1)[0]), kFirstRowTop, 950, kRowHeight);
    }
    CrankC[0].Move(60, kFirstRowTop, 700, kRowHeight);
    TfilenameC[0].Move(800, kFirstRowTop, 2400, kRowHeight);
    TfilenameC1[0].Move(3250, kFirstRowTop, 2400, kRowHeight);
    VScrollC.Move(rightOf(TfilenameC1[0]) + 60, kFirstRowTop, 255, kRowPitch * 21);

    // Transmission calculation controls.
    CcalcTrans.Move(60, kSettingsTop[0], 2700, 340);
    ComboCalcTrans.Move(CcalcTrans.Left(), CcalcTrans.Top() + CcalcTrans.Height() + 20, 2700, 315);
    // The from/to row hangs under the list, which hangs under the button: 220 + 340 + 20 = 580 for
    // the list, then 580 + 315 + 20 = 915 here. Moving the button moves all three.
    const double rangeTop = ComboCalcTrans.Top() + ComboCalcTrans.Height() + 20;
    LcalcTrf.Move(ComboCalcTrans.Left(), rangeTop, 500, 255);
    TcalcTrf.Move(rightOf(LcalcTrf) + 20, rangeTop, 600, 255);
    LcalcTrt.Move(rightOf(TcalcTrf) + 60, rangeTop, 300, 255);
    TcalcTrt.Move(rightOf(LcalcTrt) + 20, rangeTop, 600, 255);
    LsumArea.Move(3200, kSettingsTop[0] + 30, 2000, 255);
    Lx1.Move(3000, kSettingsTop[1] + 30, 400, 255);
    TX1.Move(3420, kSettingsTop[1], 800, 285);
    LX2.Move(4300, kSettingsTop[1] + 30, 400, 255);
    TX2.Move(4720, kSettingsTop[1], 800, 285);
    LY1.Move(3000, kSettingsTop[2] + 30, 400, 255);
    TY1.Move(3420, kSettingsTop[2], 800, 285);
    LY2.Move(4300, kSettingsTop[2] + 30, 400, 255);
    TY2.Move(4720, kSettingsTop[2], 800, 285);
    LfilenameT.Visible(false);

    // Rows 1 to 25 of every table, from row 0.
    for (int k = 1; k < kRows; ++k) {
        Crank.Load(k);
        Ttitle.Load(k);
        for (int c = 1; c <= 5; ++c) {
            rawNameBoxes(c).Load(k);
            transNameBoxes(c).Load(k);
        }
        Ttransmission.Load(k);
        TthckSample.Load(k);
        TrCompar.Load(k);
        CrankT.Load(k);
        CrankC.Load(k);
        TfilenameC.Load(k);
        TfilenameC1.Load(k);
    }

    for (int k = 0; k < kRows; ++k) {
        // Gathers whatever belongs to one rank across the three tables, so that hiding and placing
        // treat the row as one. A new column has to be added here as well as to the loading loop
        // above.
        std::vector<forms::Control*> row = {&Crank[k],       &Ttitle[k],     &Ttransmission[k],
                                            &TthckSample[k], &TrCompar[k],   &CrankT[k],
                                            &CrankC[k],      &TfilenameC[k], &TfilenameC1[k]};
        for (int c = 1; c <= 5; ++c) {
            row.push_back(&rawNameBoxes(c)[k]);
            row.push_back(&transNameBoxes(c)[k]);
        }
        for (forms::Control* c : row) c->Visible(false);
        for (int c = 1; c <= 5; ++c) {
            rawNameBoxes(c)[k].Text("");
            transNameBoxes(c)[k].Text("");
            transNameBoxes(c)[k].Height(kRowHeight);
        }
        TfilenameC[k].Text("");
        TfilenameC1[k].Text("");
        // A transmission and a thickness of 1 are neutral, so a rank that is given no values of
        // its own is not rescaled by them.
        Ttransmission[k].Text("1.");
        TthckSample[k].Text("1.");
        Ttransmission[k].Height(Tfilename1[k].Height());
        TthckSample[k].Height(Tfilename1[k].Height());
        const std::string caption = plainText(k + 1);
        Crank[k].Caption(caption);
        CrankT[k].Caption(caption);
        CrankC[k].Caption(caption);
        CrankT[k].Height(kRowHeight);
        TfilenameC1[k].Width(TfilenameC[k].Width());
        const double rowTop = kFirstRowTop + kRowPitch * k;
        // Row 20 has its top at 4770 + 6000 = 10770, below the limit of 10900, and is still
        // placed. Row 21 would be at 11070, so rows 21 to 25 get no top here; like the others they
        // have just been hidden.
        if (rowTop < FDatFiles.Height() - 300)
            for (forms::Control* c : row) c->Top(rowTop);
    }

    CdialogboxData.BackColor(kGreen);
    Cinput.BackColor(kLightBlue);

    return 0;
}

// 27 is the code of Escape. The key comes by reference, and setting it to 0 swallows it before the
// quit routine runs, so the control with the focus does not get it as well.
void FEnterdata3::Form_KeyPress(int& key) {
    if (key != 27) return;
    key = 0;
    g.istat = quitprog();
}

void FEnterdata3::showWaterFactor() {
    // The caption starts as "off" and changes only once a factor has really been worked out, so
    // "in" is never shown without one.
    CwaterFactor.Caption("water factor off");
    if (g.WaterFactorOn != "on") {
        g.WaterFactor = 1.0f;
        return;
    }
    if (const auto wf = waterFactorFor(g.EWav, g.WF_A, g.WF_B, g.WF_C)) {
        g.WaterFactor = *wf;
        CwaterFactor.Caption("water factor in");
    }
}

// Takes the folder name from the box into the given state variable, creating the folder in the
// program directory if needed. On a refusal the variable is untouched and its value goes back into
// the box, so the two agree after either result. Returns whether the name was taken.
bool FEnterdata3::takeOutputFolder(forms::TextBox& box, std::string& folder) {
    const std::string name = box.Text();
    // Returns false itself so that each refusal below can be a single return statement.
    auto refuse = [&](const std::string& why) {
        forms::MsgBox(why);
        log("output folder refused: " + name);
        box.Text(folder);
        return false;
    };
    // Checked before the name is joined to the program directory, so that the folder made below
    // lies directly in it.
    if (!isPlainName(name))
        return refuse("The output folder must be one folder name of the program directory, without \"/\" "
                      "and other than \".\" or \"..\":" +
                      std::string(kNewLine) + name);
    // Joined without a separator, so g.dirNameFull has to end with one.
    const std::string path = g.dirNameFull + name;
    if (!dirExists(path)) {
        // With an error code the call does not throw. The code itself is not looked at: the second
        // dirExists decides, so a folder that appeared in the meantime counts as success.
        std::error_code ec;
        std::filesystem::create_directory(path, ec);
        if (!dirExists(path))
            return refuse(std::string("The output folder could not be created:") + kNewLine + path);
    }
    folder = name;
    return true;
}

// ---- Pure rules.

std::array<std::string, 4> transAreaFields(const std::string& line) {
    // Cuts at each single blank, so two blanks in a row give an empty field: "30 32  40" becomes
    // "30", "32", "" and "40". Fields the line does not reach stay empty, and text after the
    // fourth is ignored. Form_Load reads an empty field as "leave the box alone".
    std::array<std::string, 4> fields;
    size_t start = 0;
    for (size_t i = 0; i < fields.size() && start <= line.size(); ++i) {
        const size_t blank = line.find(' ', start);
        fields[i] = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return fields;
}

// Computes (a - exp(-b * sqrt(wav))) * c. With a = 1, b = 0.5, c = 2 and a wavelength of 4, the
// exponential is exp(-1) = 0.368 and the factor about 1.264.
std::optional<float> waterFactorFor(float wav, float a, float b, float c) {
    // One product tests the wavelength and the three coefficients for zero at once. Writing !(wav
    // > 0) instead of wav <= 0 also turns away a wavelength that is not a number.
    if (wav * (a * b * c) == 0 || !(wav > 0)) return std::nullopt;
    return static_cast<float>((a - std::exp(-b * std::sqrt(static_cast<double>(wav)))) * c);
}

// The number is the position in the list, except that the first two names share 1:
// "MOKQ_MO20_(ORN)" and "MOKQ_(ORN)" both give 1, "MOKE_(ORN)" gives 2 and "CAEP64" gives 15.
// Inserting or reordering names would therefore renumber the formats. The match is exact,
// including case, and an unknown name yields no value.
std::optional<int16_t> writeFormatOf(const std::string& name) {
    static const char* const kNames[] = {"MOKQ_MO20_(ORN)",  "MOKQ_(ORN)", "MOKE_(ORN)",   "D11_D22_(ILL)",
                                         "ID01_ID02_(ESRF)", "TIFF",       "FIT",          "simple_1D",
                                         "QN-KWE_Berlin",    "PNPI",       "Julich_USANS", "GKSS",
                                         "Berlin_1",         "CAEP",       "Julich",       "CAEP64"};
    // The bound must equal the number of names in the list.
    for (int i = 0; i < 16; ++i)
        if (name == kNames[i]) return static_cast<int16_t>(i == 0 ? 1 : i);
    return std::nullopt;
}
