/*
 * Builds the start panel and runs the program's start-up when that panel loads. The constructor
 * sets captions, sizes and click handlers. Form_Load then fixes the program directory, creates
 * working folders, resets small state files, calls the initialisers, starts the history file and
 * finally places and shows the buttons. The steps share their results through the global state g,
 * so their order matters: paths come first, the history name before the history file. The click
 * handlers later read and change the same state to choose how data input opens.
 */
#include "app/form1.h"

#include <cmath>
#include <filesystem>

#include "app/context_files.h"
#include "app/defaults.h"
#include "app/input_in_force.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/quit.h"
#include "app/serial_run.h"
#include "app/startup.h"
#include "fit_setup/fit_form.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace fs = std::filesystem;

namespace {
const char* const kNewLine = "\n\r";

// Each call overwrites g.istat, so it holds the result of the latest message only.
void log(const std::string& text) {
    g.istat = writeLog(text);
}

// Writes a file anew with the given lines; a debug line says so when it cannot be written.
void writeFile(const std::string& path, std::initializer_list<std::string> lines) {
    // A failed write is logged and start-up goes on; callers get no result to test.
    if (!textio::writeLines(path, lines)) log("Cannot write " + path);
}

// A missing picture leaves its control empty.
template <class C> void loadPicture(C& control, const std::string& path) {
    // A template because both image boxes and picture buttons are passed in.
    if (!control.Picture(path)) log("Picture not found: " + path);
}
} // namespace

Form1::Form1() : forms::Form("Form1") {
    Caption("VRAQ");
    setScaleMode(forms::ScaleMode::Pixels);
    setFixedBorder(true);
    setCentred(true);
    // The form sees keys before the focused control does; without this Form_KeyPress would miss
    // Escape while a button has the focus.
    KeyPreview(true);
    // Its Load is the start-up: the panel stays loaded for the whole run and never loads again.
    setLoadsOnce(true);
    // The same size as frame1 below, in other units: at 15 twips per pixel, 1394 x 15 = 20910 and
    // 738 x 15 = 11070. Change the two together, or the frame no longer fills the panel.
    setGeometryTwips(0, 0, 20910, 11070);

    ReadLog.Caption("ReadLog");
    ReadLog.Move(20, 20, 80, 25);
    BPrint.Caption("Print");
    BPrint.Move(110, 20, 80, 25);
    TestTxt.Move(20, 50, 170, 21);
    LTest.Move(20, 80, 170, 17);
    ActionChoice.Visible(false);

    frame1.Caption("VRAQ");
    frame1.Move(0, 0, 1394, 738);

    // Buttons: places and heights are set at load; widths and the hidden ones as designed.
    Cfastst.Caption("fast start");
    Cfastst.Visible(false);
    FullSoft.Caption("Full run    new");
    FullSoft.Width(2400);
    FullSoft.ToolTipText(
        "Emphasis on massive data input with collective corrections. Then similar to the classic mode.");
    const std::string classicTip = "Full process through which you determine all context items, which file "
                                   "type, which correction files... which mask (filter), which model...";
    Fullsoft_void.Caption("Full run");
    Fullsoft_void.Width(1350); // leaves the "new" of FullSoft visible
    Fullsoft_void.ToolTipText(classicTip);
    FullSoft0.Caption("classic");
    FullSoft0.Width(1500);
    FullSoft0.Visible(false);
    FullSoft0.ToolTipText(classicTip);
    // The handlers capture this, which is sound because the controls are members of the form and
    // go with it.
    FullSoft0.onClick = [this] { FullSoft0_Click(); };
    CfullRun_b.Caption("   Help for     beginners off");
    CfullRun_b.Width(2400);
    CfullRun_b.ToolTipText("When this switch is on users a help box will open before every major step.");
    CfullRun_b.onClick = [this] { CfullRun_b_Click(); };
    TimerCapture.onTimer = [this] { TimerCapture_Timer(); };
    ExecOldProcess.onClick = [this] { ExecOldProcess_Click(); };
    FullSoft.onClick = [this] { FullSoft_Click(); };
    Cfastst.onClick = [this] { Cfastst_Click(); };
    ExecDemo.onClick = [this] { ExecDemo_Click(); };
    CHelp1.onClick = [this] { CHelp1_Click(); };
    ExecOldProcess.Caption("Replay process");
    ExecOldProcess.Width(2400);
    ExecOldProcess.ToolTipText(
        "Runs a history file of an earlier treatment, to get the data, mask and model ready for a new fit.");
    QOLMIR.Caption("Run QOLMIR");
    QOLMIR.Width(2400);
    QOLMIR.Visible(false);
    QOLMIR2.Visible(false);
    ExecDemo.Caption("Run demo");
    ExecDemo.Visible(false);
    CHelp1.Caption("?");
    CHelp1.Visible(false);
    CUKflag.Move(3000, 300, 1920, 960);
    CUKflag.Visible(false);
    CFrflag.Move(5000, 300, 1920, 1275);
    CFrflag.Visible(false);
    BFilter.Caption("Filter");
    Display.Caption("Display");
    BFilter.Move(3000, 4400, 1500, 400);
    Display.Move(3000, 4900, 1500, 400);
    Text1.Move(3000, 5400, 1500, 300);

    Label1.FontName("Arial");
    Label1.FontSize(14);
    Label1.FontBold(true);
    Label2.FontName("Arial");
    Label2.FontSize(9);
    LVersion.FontName("Arial");
    LVersion.FontSize(9);
    LVersion.Move(100, 8600, 5200, 300);

    Image1.Stretch(true);
    // Positions inside the frame are on the twips scale: the right edge is 7000 + 12800 = 19800,
    // within 20910, and the bottom 1300 + 9600 = 10900, within 11070.
    Image1.Move(7000, 1300, 12800, 9600);
    Imagend.Move(7000, 1300, 3600, 2400);
    Imagend.Visible(false);
    PictureCapt.Visible(false);
    TimerCapture.Interval(500);
}

// The start-up of the program, step by step.
void Form1::Form_Load() {
    g.iOldProcess = 0;
    g.iDemo = 0;
    // FullSoft0_Click sets this to 1 once the classic input is chosen.
    g.inoirez = 0;
    FullSoft0.Visible(true);
    FullSoft.Caption("Full run new");

    g.dirNameFull = programDirectory();
    // Later paths are made by plain concatenation, so the directory must end in a slash:
    // "/opt/vraq" becomes "/opt/vraq/" and then "/opt/vraq/datv/log.txt". Testing for empty first
    // keeps back() off an empty string.
    if (g.dirNameFull.empty() || g.dirNameFull.back() != '/') g.dirNameFull += '/';
    g.idebug = 1;

    // Must be set before the next two uses: versionCaption and the executable name both read it.
    g.versionSuffix = "_July_29";
    LVersion.Caption(versionCaption());
    g.exeName = "VRAQ" + g.versionSuffix + ".exe";
    // The folders the program writes into; an incomplete installation gets them back.
    std::error_code ec;
    // Folders that already exist are no error. With ec the call does not throw on a file system
    // error; a folder that cannot be made shows up later, when a file in it cannot be written.
    for (const char* folder : {"datv", "tmp", "dat_func"}) fs::create_directories(g.dirNameFull + folder, ec);
    writeFile(g.dirNameFull + "DebugFile.txt", {"run " + g.exeName});
    writeFile(g.dirNameFull + "datv/DebugKhi2.txt", {"datv/DebugKhi2.txt"});

    g.ireplaylog = 0;
    TimerCapture.Enabled(false);
    PictureCapt.Visible(false);

    g.CurrentDir = g.dirNameFull;
    log("Form1 1 CurrentDir = " + g.CurrentDir);

    Label1.Caption(std::string(kNewLine) + "Small Angle Scattering" + kNewLine +
                   "data view and data treatment");
    Label2.Caption(std::string("Corrections, maps, masks, regrouping and model fits") + kNewLine +
                   "for small-angle neutron and X-ray scattering.");

    loadPicture(Image1, g.CurrentDir + "datv/brukvo.jpg");
    loadPicture(CUKflag, g.CurrentDir + "datv/UKflag_w128.jpg");
    loadPicture(CFrflag, g.CurrentDir + "datv/French_flag.jpg");
    Image2.Top(300);
    Image2.Left(300);
    loadPicture(Image2, g.CurrentDir + "dat_func/VRAQ_Logo.jpg");
    g.processName = "";

    Label1.Move(100, 6100, 5200, 1100);
    Label2.Move(100, 7200, 5200, 1200);
    // Copies the place of Label1, so it has to follow the move of that label.
    Image0.Move(Label1.Left(), Label1.Top());

    takeWindowScale();
    const forms::ScreenMetrics screen = forms::Screen();
    log(" ");
    log("Screen :");
    log("screenTwipsppX = " + plainText(screen.twipsPerPixelX));
    log("screenTwipsppY = " + plainText(screen.twipsPerPixelY));
    log("screenratio=" + plainText(g.screenratio));
    log("Screen.Width = " + plainText(screen.widthTwips));
    log("Screen.height = " + plainText(screen.heightTwips));
    log("form3ratio = " + FD2(g.form3ratio, 10, 2));
    log(" ");

    Text1.Visible(false);
    log("Form1 2 CurrentDir = " + g.CurrentDir);
    log("Form1 point 1");
    log("TIFF images are read through libtiff, FITS images through cfitsio");

    g.logFile = g.CurrentDir + "datv/log.txt";
    writeFile(g.logFile, {"Application starts"});

    // The second line names the last data directory; it is taken whole, commas included.
    const std::string dirFile = g.dirNameFull + "datv/DIR_Filename.txt";
    textio::TextReader dirs;
    std::string previousProgramDir;
    // The conditions run in order: open, pass over the first line, take the second. If one fails,
    // the data directory is emptied below, so no partial value stays.
    if (!dirs.open(dirFile, kMaxContextBytes) || !dirs.readLine(previousProgramDir) ||
        !dirs.readLine(g.Dir_data)) {
        log("datv/DIR_Filename.txt missing or short (or too large): the last data directory is not known");
        g.Dir_data = "";
    }
    log("Form1 3 CurrentDir = " + g.CurrentDir);
    log("Form1 3 Dir_data = " + g.Dir_data);
    log("Form1 point 2");
    log("Form1 point 2  dirNameFull=" + g.dirNameFull);
    log("Form1 point 2  dirNameFull_&_datv/DIR_Filename.txt=" + dirFile);
    log("Form1 point 3");
    // Written only after the old content was read, otherwise the remembered data directory would
    // be lost. The first line now names the present program directory.
    writeFile(dirFile, {g.CurrentDir, g.Dir_data});
    log("Form1 4 CurrentDir = " + g.CurrentDir);
    log("Form1 4 Dir_data = " + g.Dir_data);
    log("Form1 point 3.1");

    writeFile(g.CurrentDir + "datv/NbSamples.txt", {linePrinterText(0)});
    log("Form1 point 4");

    BFilter.Visible(false);
    Display.Visible(false);
    log("Form1 point 5");

    // A result above 0 means failure, which is logged without stopping start-up. FitFormInit below
    // reuses g.lsuccess, so this result does not outlast that call.
    g.lsuccess = VRQinit();
    if (g.lsuccess > 0) log("Error in VRQInit");

    // Leaving here skips the history file and Show, which must not run on a panel already
    // unloaded.
    if (quitOnDecimalComma()) return; // unloads this panel too

    log("Form1 point 6");
    g.lsuccess = FitFormInit();
    if (g.lsuccess > 0) log("Error in FitFormInit");
    log("Form1 point 7");

    nameRunHistory();

    const std::string lastExecW = g.CurrentDir + "datv/lastExecW.txt";
    // Without overwrite_existing the copy would fail whenever lastExec.txt is already there. If
    // the source is missing, ec is set and the existing lastExec.txt stays as it was.
    fs::copy_file(lastExecW, g.CurrentDir + "datv/lastExec.txt", fs::copy_options::overwrite_existing, ec);
    if (ec) log("Cannot copy " + lastExecW + " to datv/lastExec.txt");

    g.nfHisto = static_cast<int16_t>(textio::freeFile());
    if (textio::open(g.nfHisto, g.histoPath, textio::OpenMode::Output) == textio::OpenStatus::Ok) {
        // The history's first data-input block is recorded without a keyword of its own and relies
        // on this line. Without it a replay, which looks for keywords, would not recognise that
        // block.
        textio::printLine(g.nfHisto, "EnterData");
        // Closed at once, because each later record opens the file again to append.
        textio::close(g.nfHisto);
    } else {
        log("Cannot create the history file " + g.histoPath);
    }

    writeFile(g.CurrentDir + "datv/MAPparameters.txt", {"MAPparameters"});
    writeFile(g.CurrentDir + "datv/GRAPHparameters.txt", {"GRAPHparameters"});

    for (forms::CommandButton* b : {&Cfastst, &FullSoft, &CfullRun_b, &ExecOldProcess}) b->Left(300);
    // Starts where FullSoft ends: 300 + 2400 = 2700.
    FullSoft0.Left(FullSoft.Left() + FullSoft.Width());
    for (forms::CommandButton* b : {&Cfastst, &FullSoft, &CfullRun_b, &ExecOldProcess, &QOLMIR})
        b->Height(600);
    Fullsoft_void.Height(FullSoft.Height());
    FullSoft0.Height(FullSoft.Height());
    // Each top is derived from the one before, so moving this button moves the column: 900, 1600,
    // 2300, 3000, 3700. With heights of 600, steps of 700 leave gaps of 100. Cfastst keeps its
    // slot even while hidden.
    Cfastst.Top(900);
    FullSoft.Top(Cfastst.Top() + 700);
    Fullsoft_void.Top(FullSoft.Top());
    Fullsoft_void.Left(FullSoft.Left());
    FullSoft0.Top(FullSoft.Top());
    CfullRun_b.Top(FullSoft.Top() + 700);
    ExecOldProcess.Top(CfullRun_b.Top() + 700);
    QOLMIR.Top(ExecOldProcess.Top() + 700);

    log("Ends loading form1");
    // Shown once all is placed, so the user does not see the buttons move.
    Show();

    clearSeqSteps();
    log("Form1 5 CurrentDir = " + g.CurrentDir + "  end of Form1");
}

void Form1::Form_KeyPress(int& key) {
    // 27 is the character code of Escape.
    if (key == 27) quitprog();
}

// The close box quits as Escape does.
void Form1::Form_QueryUnload(int& cancel, int unloadMode) {
    // Only the close box asks to quit here; an unload made by the program itself passes through
    // without calling quitprog.
    if (unloadMode == forms::vbFormControlMenu) quitprog();
}

void Form1::CfullRun_b_Click() {
    writeJournal("DataInput click");
    g.iOldProcess = 0;
    g.MODEPROG = "0";
    // The flag and the caption must change together, since the caption is the only sign of the
    // switch on the button. The guide appears only when help is turned on.
    if (g.iHelpBeg == 0) {
        g.iHelpBeg = 1;
        CfullRun_b.Caption("   Help for     beginners on");
        const std::string nl = kNewLine;
        forms::MsgBox("VRAQ will guide you" + nl + "The main steps are:" + nl + " - input the data files" +
                      nl + " - display the data as a map" + nl + " - select significant pixels" + nl +
                      " - choose a model and initialize its parameters" + nl + " - launch a fit" + nl +
                      " At any time you may stop VRAQ in a clean way:" + nl +
                      " click on the red 'Quit' button");
    } else {
        g.iHelpBeg = 0;
        CfullRun_b.Caption("   Help for     beginners off");
    }
}

void Form1::FullSoft0_Click() {
    writeJournal("DataInput click");
    g.inoirez = 1; // "Full run new" no longer opens the batch input
    g.MODEPROG = "0";
    // The input is the user's own from now on, whatever a batch did before: its OK reads and records the
    // rows it shows.
    const bool afterBatch = classicInputTakesOver();
    // Rounded down to a whole position: a ratio of 1.25 gives 2250, and 1.001 gives 1801 from
    // 1801.8. The result has to fit 16 bits, which holds for ratios up to about 18.2.
    g.ytopSample = static_cast<int16_t>(std::floor(g.screenratio * 1800.0f));
    // Touching the classic input form loads it, and its load shows it; a batch or the run viewer may have
    // loaded it hidden.
    const bool loaded = forms::isLoaded<FEnterData>();
    FEnterData& input = forms::form<FEnterData>();
    input.CInSample.Top(g.ytopSample);
    // A form loaded earlier does not run its load again, so it is switched to the user's own input
    // here; afterBatch tells it whether a batch came before.
    if (loaded) input.showOwnInput(afterBatch);
    input.Show();
}

std::string versionCaption() {
    // Reads the suffix at the time of the call, so it is complete only once Form_Load has set it.
    return "version: " + g.versionSuffix + ", 2022";
}
