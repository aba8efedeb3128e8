/*
 * Builds the workspace window and lays it out: the constructor gives the controls their captions,
 * colours and event handlers, and Form_Load sizes them from g.form3ratio and g.screenratio.
 * Form_Load then fills the file table through bannerForm3 and WC1, creates off-screen surfaces and
 * paints the colour bar. The window shares its two pictures and those surfaces through the global
 * state g; Form_Unload withdraws the pictures and releases the surfaces except the real-space one.
 * The short handlers at the end open other windows or store the grouped data, noting a successful
 * store as a serial-run step.
 */
#include "workspace/form3.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/logs.h"
#include "app/palette.h"
#include "app/seq_steps.h"
#include "app/serial_run.h"
#include "graphics/colour_index.h"
#include "graphics/fmenumap.h"
#include "graphics/fmodeldat.h"
#include "graphics/virtual_dc.h"
#include "input_classic/display_choice.h"
#include "masking/curve_store.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "masking/graph_limits.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/store_file.h"
#include "state/program_state.h"
#include "workspace/banner.h"

namespace {

using workspace::R;

const char* const kNewLine = "\n\r";

// Each call overwrites g.istat, so a status returned by an earlier step has to be tested before
// the next log line.
void log(const std::string& text) {
    g.istat = writeLog(text);
}

// The same rounding as R, a half to the even neighbour (2.5 gives 2, 3.5 gives 4), but with a
// 32-bit result for sums that may pass the 16-bit range.
int32_t L(float x) {
    return static_cast<int32_t>(std::nearbyint(x));
}

// The sources whose files are numbered in sequence, so that "next" and "previous" make sense.
bool browsesFiles(int16_t idsource) {
    // The first test also takes 0 and negative values; 4, 5 and 7, for example, give false and
    // hide both buttons.
    return idsource <= 3 || idsource == 6 || idsource == 8 || idsource == 15;
}

constexpr int kColorHighlight = 13;  // system colour of selected items
constexpr int kColorButtonFace = 15; // system colour of buttons and labels
constexpr int32_t kDarkRed = forms::RGB(192, 0, 0);

} // namespace

// Sizes given here last only where Form_Load does not set them again. The window measures its own
// children in pixels, while setGeometryTwips takes twips: at 96 dpi, with 15 twips to the pixel, a
// width of 23750 is about 1583 pixels.
Form3::Form3() : forms::Form("Form3") {
    Caption("Form3");
    setScaleMode(forms::ScaleMode::Pixels);
    KeyPreview(true);
    setGeometryTwips(0, 0, 23750, 13500);
    pct.setScaleMode(forms::ScaleMode::Pixels);
    PGraph.setScaleMode(forms::ScaleMode::Pixels);

    Lbanner.FontName("Arial");
    for (auto& [i, label] : Lwc1) label->FontName("Arial");
    // Only element 0 of these arrays is touched here: bannerForm3 makes the second and third rows
    // later, with Load.
    for (auto* boxes : {&TWC1_12, &TWC1_13, &TWC1_14}) (*boxes)[0].FontName("Arial");

    ModelDescriptor.Caption("model descriptor");
    ModelDescriptor.FontName("MS Sans Serif");
    ModelDescriptor.FontSize(8.25);
    ModelDescriptor.FontBold(true);
    Real_space.Caption("real space");
    // Of these four numbers only the left edge lasts; Form_Load sets the top, height and width
    // again from the window scale.
    Real_space.Move(11000, 120, 3000, 3000);
    Real_space.Visible(false);
    Pct_RS.Move(50, 200, 2800, 2700);
    Pct_RS.setScaleMode(forms::ScaleMode::Pixels);
    CRS.Caption("scale");
    CResultsUnit.Caption("cell unit");
    // Shown above the context list once a filter gives results to show.
    CResultsUnit.Visible(false);
    for (int i : {0, 1}) {
        LRstartVal[i].Caption("start value");
        LRendVal[i].Caption("end value");
        LRerrVal[i].Caption("error");
    }
    LRFuncname[0].Caption("function");
    // The table shows from the first results display on (FitresultsInit).
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &LRFuncname[0], &LRFuncCofactor[0], &LRpar[0], &TRvaluei[0], &LRvaluef[0], &LRvaluer[0],
             &LRstartVal[0], &LRendVal[0], &LRerrVal[0], &LRstartVal[1], &LRendVal[1], &LRerrVal[1]})
        c->Visible(false);
    for (auto& [i, label] : LMasktype) label->Visible(false);
    for (auto& [i, label] : Lkhi2) label->Visible(false);
    // The fit progress: yellow and framed, two lines high (the fit driver sets its width and text). The
    // load puts it under the graph, where it covers nothing (pixels, as the window).
    LFitTimer.BackColor(forms::RGB(255, 255, 0));
    LFitTimer.BorderStyle(1);
    // Form_Load moves the label but reads its width and height back, so 467 by 32 stays its size
    // until the fit driver changes it.
    LFitTimer.Move(600, 40, 467, 32);
    LFitTimer.Visible(false);

    Graph.Caption("Graph");
    Graph.FontName("Arial");
    Graph.FontSize(7.5);
    PGraph.BackColor(forms::RGB(255, 255, 255));
    PGraph.Cls(); // the kept image takes the new colour
    Lbacksub.Caption("background subtracted");
    Lbacksub.Move(440, 4, 200, 20);
    Lbacksub.Visible(false);
    DrawText.Move(10, 10, 200, 20);
    DrawText.Visible(false);

    FramePct[3].Caption("data map");
    CMenuMap.Caption("Menu");
    CMenuMap.ToolTipText("Menu for Map display");
    CMenuMap.Move(10000, 0, 1000, 255);
    pct.BackColor(forms::RGB(255, 255, 255));
    pct.Cls();
    CIntType.Height(21);
    CD_Palette.Caption("Pal");
    Fmax.Caption("maximum");
    LXmax.Caption("x=");
    LYMax.Caption("y=");
    LabelColScale.Move(640, 586, 140, 14);
    // Opaque, as a label is by default: its value stays readable over a dark map.
    LabelColScale.BackColor(static_cast<int32_t>(gdi::GetSysColor(kColorButtonFace)));
    LabelColScale.Visible(false);
    LModelData.Move(10, 576, 200, 20);
    LModelData.Visible(false);

    Frame2.Caption("Actions");
    // Holds a reference, not a copy, so that the loop below works on the window's own buttons.
    struct Action {
        forms::CommandButton& button;
        const char* caption;
    };
    const Action actions[] = {{Bfilter, "mask/filter"},
                              {Cxystorg, "store group"},
                              {Cstorefile, "store_file"},
                              {Cfit, "Fit"},
                              {CFit2, "Run"},
                              {CHole, "hole"},
                              {Chole2, "Go"},
                              {Cnext, "next"},
                              {Cprevious, "previous"},
                              {CotherFile, "other_file"},
                              {CmodDat, "model"},
                              {Bimage, "capture"},
                              {Cclear, "clear"},
                              {Cseq, "serial run"},
                              {CmdQuit, "QUIT"},
                              {CmdQuit_end, ""}};
    for (const Action& a : actions) {
        a.button.Caption(a.caption);
        a.button.FontName("Arial");
        a.button.FontBold(true);
        a.button.BackColor(static_cast<int32_t>(gdi::GetSysColor(kColorHighlight)));
        // The common left margin inside the frame. Form_Load's `action` helper never sets a left
        // edge, so this one stays, except for CFit2, Chole2 and CmdQuit_end, which are placed
        // against other buttons.
        a.button.Left(50);
    }
    // Inside the frame's border, as the other buttons.
    CmdQuit.BackColor(kDarkRed);
    // The quit colours must come after the loop, which gives all the buttons the highlight colour.
    CmdQuit_end.BackColor(kDarkRed);
    // Form_Load uses this width to set the strip flush with the right end of QUIT, so it must be
    // known before the layout.
    CmdQuit_end.Width(255);
    Cfit.Visible(false);
    CFit2.Visible(false);
    Cseq.Visible(false);
    TotherFile.Left(50);
    TotherFile.FontName("Arial");
    TotherFile.FontBold(true);
    TotherFile.Visible(false);
    Bimage.ToolTipText("Capture of themain window; the jpg image will be found in  tmp  directory.");
    Cfit.ToolTipText("Model preparation, before a fit.");
    CIntType.ToolTipText("Scale type associated to the palette: linear, log, sqrt...");
    CHole.ToolTipText("Make a hole in the corrected data file.");
    CmodDat.ToolTipText("Model display");
    Cstorefile.ToolTipText("Store a (corrected) data file in some format.");
    Cnext.ToolTipText("Move to another file; filename partly numeric, current number + 1");
    Cprevious.ToolTipText("Move to another file; filename partly numeric, current number - 1");
    CotherFile.ToolTipText("Move to another file in the same directory.");
    CmdQuit.ToolTipText("Quit !");
    Cxystorg.ToolTipText("Record the grouped data in files in the  tmp  directory");
    Cseq.ToolTipText(
        "When several data files have been input, once a fit has been performed on the 1st file, "
        "performs a similar one on the others.");
    LStorgSuffixa.Caption("Suffix");
    LStorgSuffixa.Visible(false);
    TStorgSuffixa.Text("000");
    TStorgSuffixa.ToolTipText("Suffix for the grouped data files");
    TStorgSuffixa.Visible(false);

    TimerSeq.Interval(200);
    TimerSeq.Enabled(false);
    TimerFit.Enabled(false);
    PictureCapture.Visible(false);

    // The handlers keep `this`: they are valid only while this window object lives at the same
    // address. Key handlers receive the key by reference, so a method can change it for the
    // caller, and handlers of control arrays also receive the element's index.
    Bfilter.onClick = [this] { Bfilter_Click(); };
    Cstorefile.onClick = [this] { Cstorefile_Click(); };
    Cxystorg.onClick = [this] { Cxystorg_Click(); };
    LStorgSuffixa.onClick = [this] { LStorgSuffixa_Click(); };
    TStorgSuffixa.onKeyPress = [this](int& key) { TStorgSuffixa_KeyPress(key); };
    CHole.onClick = [this] { CHole_Click(); };
    Chole2.onClick = [this] { Chole2_Click(); };
    // The form library reports int and double; the mouse methods take 16-bit integers and floats,
    // hence the narrowing here and for the graph below.
    pct.onMouseDown = [this](int button, int shift, double x, double y) {
        pct_MouseDown(static_cast<int16_t>(button), static_cast<int16_t>(shift), static_cast<float>(x),
                      static_cast<float>(y));
    };
    PGraph.onMouseDown = [this](int button, int shift, double x, double y) {
        PGraph_MouseDown(static_cast<int16_t>(button), static_cast<int16_t>(shift), static_cast<float>(x),
                         static_cast<float>(y));
    };
    CMenuMap.onClick = [this] { CMenuMap_Click(); };
    CmodDat.onClick = [this] { CmodDat_Click(); };
    CD_Palette.onClick = [this] { CD_Palette_Click(); };
    CIntType.onClick = [this] { CIntType_Click(); };
    Tamax2.onKeyPress = [this](int& key) { Tamax2_KeyPress(key); };
    Tamax2.onDblClick = [this] { Tamax2_DblClick(); };
    Tamax2.onClick = [this] { Tamax2_Click(); };
    Tamin.onKeyPress = [this](int& key) { Tamin_KeyPress(key); };
    Tamin.onDblClick = [this] { Tamin_DblClick(); };
    Tamin.onClick = [this] { Tamin_Click(); };
    Cclear.onClick = [this] { Cclear_Click(); };
    Cfit.onClick = [this] { Cfit_Click(); };
    CFit2.onClick = [this] { CFit2_Click(); };
    TimerFit.onTimer = [this] { TimerFit_Timer(); };
    LRFuncname.onClick = [this](int index) { LRFuncname_Click(index); };
    CResultsUnit.onClick = [this] { CResultsUnit_Click(); };
    TRvaluei.onKeyPress = [this](int index, int& key) { TRvaluei_KeyPress(index, key); };
    CRS.onClick = [this] { CRS_Click(); };
    TscaleRS.onKeyPress = [this](int& key) { TscaleRS_KeyPress(key); };
    Bimage.onClick = [this] { Bimage_Click(); };
    Cseq.onClick = [this] { Cseq_Click(); };
    TimerSeq.onTimer = [this] { TimerSeq_Timer(); };
    Cnext.onClick = [this] { Cnext_Click(); };
    Cprevious.onClick = [this] { Cprevious_Click(); };
    CotherFile.onClick = [this] { CotherFile_Click(); };
    TWC1_12.onKeyPress = [this](int index, int& key) { TWC1_12_KeyPress(index, key); };
    TWC1_13.onKeyPress = [this](int index, int& key) { TWC1_13_KeyPress(index, key); };
    TWC1_14.onKeyPress = [this](int index, int& key) { TWC1_14_KeyPress(index, key); };
    CmdQuit.onClick = [this] { CmdQuit_Click(); };
    CmdQuit_end.onClick = [this] { CmdQuit_end_Click(); };
}

void Form3::Form_Load() {
    const float f = g.form3ratio, s = g.screenratio;

    // The main areas, scaled to the screen.
    const int16_t r24 = R(24 * f), r107 = R(107 * f), r140 = R(140 * f), r30 = R(30 * f);
    // R returns a 16-bit integer, so a scaled size must stay within 32767. This is the largest one
    // passed to it, and it allows f / s up to about 1.72.
    Width(R(19000 * f / s));
    Height(R(10800 * f / s));
    // The anchor of the layout: the fit progress, the map frame and the model descriptor take
    // their places from it. With f = 1 it spans 10 to 700 across and 220 to 850 down, so the
    // progress label stands at 854 and the map frame starts at 710.
    Graph.Move(R(10 * f), R(220 * f), R(690 * f), R(630 * f));
    LFitTimer.Move(Graph.Left(), Graph.Top() + Graph.Height() + 4, LFitTimer.Width(), LFitTimer.Height());
    forms::Frame& framePct = FramePct[3];
    framePct.Move(Graph.Left() + Graph.Width() + 10, Graph.Top(), R(810 * f), Graph.Height());
    // g.mapPanelW must be set before the window loads, since the column of buttons stands to the
    // right of that width.
    Frame2.Move(g.mapPanelW + L(40 * f), R(130 * f), r107, R(420 * f));
    Fmax.Width(r140);
    Fmax.Height(R(60 * f));
    // Aligned on the right edges: with f = 1 Fmax is 140 wide and Frame2 107, so Fmax starts 33
    // pixels left of Frame2.
    Fmax.Left(Frame2.Left() + Frame2.Width() - Fmax.Width());
    // Two steps of 30 above the buttons match the height of 60: with f = 1 Fmax runs from 70 to
    // 130, where Frame2 begins.
    Fmax.Top(Frame2.Top() - 2 * r30);
    // Clear of the file table's last column, whose transmission lines end with the files' names.
    ModelDescriptor.Left(std::max<double>(R(560 * f), std::ceil(workspace::fileTableRight()) + 3));
    ModelDescriptor.Top(3);
    // Wider than the window: the results panel's columns run on beyond its right edge.
    ModelDescriptor.Width(framePct.Left() + framePct.Width() - ModelDescriptor.Left() + 3000);
    // With its top at 3, this height ends the panel exactly at the graph's top edge.
    ModelDescriptor.Height(Graph.Top() - 3);
    Tamax2.Move(R(120 * f), R(200 * f), R(1000 * f), R(200 * f));
    Tamax2.FontName("MS Sans Serif");
    LXmax.Move(R(120 * f), R(480 * f), R(700 * f), R(200 * f));
    LXmax.FontName("Arial");
    LYMax.Move(R(840 * f), R(480 * f), R(700 * f), R(200 * f));
    LYMax.FontName("Arial");
    Tamin.Move(Fmax.Left(), Frame2.Top() + Frame2.Height() + R(10 * f), r140, r24);
    Tamin.FontName("Arial");

    Show();

    pct.Move(R(190 * f / s), R(200 * f / s), R(9400 * f / s), R(7200 * f / s));
    PGraph.Move(pct.Left(), pct.Top(), R(8070 * f / s), pct.Height());
    Real_space.Top(120 * f);
    Real_space.Height(3000 * f);
    Real_space.Width(Real_space.Height());
    Pct_RS.Left(50 * f);
    Pct_RS.Top(200 * f);
    Pct_RS.Height(0.9 * Real_space.Height());
    // Wide enough for the sketch (200 pixels, painted from 1, 1) and its scale caption; the frame holds
    // it with the same margin on both sides.
    Pct_RS.Width(std::max(Pct_RS.Height() + 100, 202.0 * forms::twipsPerPixelX()));
    // Read after the picture has its final width. With f = 1 at 96 dpi the picture is 2700 high
    // and max(2800, 202 * 15) = 3030 wide, so the frame grows from 3000 to 2 * 50 + 3030 = 3130.
    Real_space.Width(std::max(Real_space.Width(), 2 * Pct_RS.Left() + Pct_RS.Width()));

    log(" ");
    log("Form3");
    log("pct.height=" + fixedText(pct.Height(), 2));
    log("pct.Width=" + plainText(static_cast<float>(pct.Width())));
    log("PGraph.Width=" + plainText(static_cast<float>(PGraph.Width())));

    // The "Actions" column (twips inside its frame).
    const int16_t H = R(290 * f / s), W = R(1150 * f / s), W2 = R(862.5f * f / s), Y0 = R(1200 * f / s),
                  P = R(330 * f / s), F = R(8.5f * f / s);
    // Places one control in the column, leaving its left edge alone. The font size F has been
    // through R, so with f / s = 1 the 8.5 becomes 8, the even neighbour.
    auto action = [&](forms::Control& c, double top, double width) {
        c.Top(top);
        c.Width(width);
        c.Height(H);
        c.FontSize(F);
    };
    // With f / s = 1 the tops are 360, 720 and 1200, then one row each 330 twips. A height of 290
    // leaves a gap of 40, and QUIT, ten rows below 1200, stands at 4500.
    action(Bfilter, R(360 * f / s), W);
    action(Cxystorg, R(720 * f / s), W);
    action(Cstorefile, Y0, W);
    action(Cfit, Y0 + P, W2);
    // "Run" shares the row of "Fit" and is sized from it, so "Fit" must be placed first. With f /
    // s = 1, "Fit" is 862 wide from 50; "Run" starts at 812, overlapping it by 100, and is about
    // 339 wide. "hole" and "Go" form the same pair two rows further down.
    action(CFit2, Cfit.Top(), Cfit.Width() / 2.7 + 20);
    CFit2.Left(Cfit.Left() + Cfit.Width() - 100);
    CFit2.BackColor(Cfit.BackColor());
    action(CHole, Y0 + 2 * P, W2);
    CHole.BackColor(Cfit.BackColor());
    Chole2.Move(CFit2.Left(), CHole.Top(), CFit2.Width(), CHole.Height());
    Chole2.FontSize(CHole.FontSize());
    Chole2.BackColor(CHole.BackColor());
    action(Cnext, Y0 + 3 * P, W);
    action(Cprevious, Y0 + 4 * P, W);
    action(CotherFile, Y0 + 5 * P, W);
    // The box lies exactly on the row of the "other_file" button, so only one of the two can be
    // usable at a time; the box starts hidden.
    action(TotherFile, CotherFile.Top(), W);
    action(CmodDat, Y0 + 6 * P, W);
    action(Bimage, Y0 + 7 * P, W);
    action(Cclear, Y0 + 8 * P, W);
    action(Cseq, Y0 + 9 * P, W);
    action(CmdQuit, Y0 + 10 * P, W);
    CmdQuit_end.Top(CmdQuit.Top());
    CmdQuit_end.Height(CmdQuit.Height());
    // Needs QUIT's final place and width: with f / s = 1 this gives 50 + 1150 - 255 = 945, so that
    // both buttons end at 1200.
    CmdQuit_end.Left(CmdQuit.Left() + CmdQuit.Width() - CmdQuit_end.Width());
    CmdQuit_end.BackColor(CmdQuit.BackColor());
    CHole.Visible(true);
    Chole2.Visible(true);
    TotherFile.Visible(false);
    Cseq.Visible(false);
    Cnext.Visible(browsesFiles(g.idsource));
    Cprevious.Visible(browsesFiles(g.idsource));

    log("Form3 point 1");
    for (const char* type : {"I", "ln(I)", "sqrt(I)", "ln(ln((I))", "sqrt(sqrt((I))"}) CIntType.AddItem(type);
    LStorgSuffixa.Visible(false);
    TStorgSuffixa.Visible(false);
    // The label and the box take the row of "store group", which hides while they show (below it they
    // would lie under "store_file"); the box reaches to the frame's border, room for a suffix.
    LStorgSuffixa.Move(Cxystorg.Left(), Cxystorg.Top(), R(550 * f / s), H);
    // Frame2 is measured in pixels and its contents in twips, hence the conversion, less 3 pixels
    // for the border. With f = s = 1 at 96 dpi it gives 104 * 15 = 1560; the box then starts at
    // 600 and is 960 wide, more than its minimum of 400.
    const double frameInside = (Frame2.Width() - 3) * forms::twipsPerPixelX();
    TStorgSuffixa.Move(
        Cxystorg.Left() + LStorgSuffixa.Width(), LStorgSuffixa.Top(),
        std::max<double>(R(400 * f / s), frameInside - Cxystorg.Left() - LStorgSuffixa.Width()), H);

    // A borrowed pointer to a member of this window: Form_Unload has to clear it before the
    // picture goes.
    g.picGraph = &PGraph;
    Lbacksub.Visible(false);
    if (g.ibacksub != 0 && g.MP > 0) Lbacksub.Visible(true);

    log("Form3 point 2");
    // Must run before WC1, which writes to the second row of centre boxes when two files are
    // shown; that row exists only once bannerForm3 has loaded it.
    g.istat = bannerForm3();
    log("Form3 point 3");
    g.istat = WC1();
    log("Form3 point 4");

    // The colour-scale column beside the map.
    Fmax.Top(Frame2.Top() - 2 * r30);
    // Counts up from Fmax in steps of 30: with f = 1 Fmax is at 70 and M at -20, which puts the
    // intensity type at 10 and the palette row at 40.
    const int16_t M = R(static_cast<float>(Fmax.Top()) - 3 * r30);
    // The place it has at 96 dpi, in the same pixels at any resolution, like its neighbours.
    CMenuMap.Left(R(8000 * f / s));
    CMenuMap.Top(M);
    CIntType.Move(Fmax.Left(), r30 + M);
    CIntType.Width(r140);
    // The button takes a third of the column's width and the palette's name about two thirds, with
    // 2 pixels between them.
    CD_Palette.Move(Fmax.Left(), r30 + CIntType.Top(), r140 / 3.0, r24);
    TPalName.Move(CD_Palette.Left() + CD_Palette.Width() + 2, CD_Palette.Top(), R(0.6666f * r140), r24);
    Tamin.Move(Fmax.Left(), Frame2.Top() + Frame2.Height() + R(10 * f), r140, r24);

    log("Form3 point 5");
    g.picMap = &pct;
    g.vdcMap0 = std::make_shared<dataVirtualDC>();
    // The surface takes the size of the map area at this moment, so g.mapAreaW and g.mapAreaH must
    // be set before the window loads.
    g.vdcMap0->CreateMyDC(g.mapAreaW, g.mapAreaH);
    g.vdcMap0->PenColor(255);
    g.vdcMap0->PenStyle(0);
    g.vdcMap0->BackMode(1);
    g.vdcMap0->BrushColor(255);
    log("Form3 point 6");

    // Intensity type and palette: a fresh run takes the last choice (a faulty file is reported and
    // mended); a replay or a demonstration keeps what it set.
    const bool fresh = g.iOldProcess == 0 && g.iDemo == 0;
    if (fresh) readDisplayChoices();
    // Shows what the state holds now, so the last choices must have been read before this line and
    // before the palette's name is shown.
    CIntType.Text(g.IntType);
    if (fresh) log("Form3 point 7");
    TPalName.Text(g.PalNameshort);

    log("Form3 PalNameshort=" + g.PalNameshort);
    log("Form3 point 8");
    // The order matters from here to the colour bar: the short name gives the full name, the
    // palette is read, and the limits below are worked out from its number of colours.
    g.PalNamefull = paletteFullName(g.PalNameshort);
    g.istat = readPalette();
    // These four values are worked out once from g.ncol and do not follow a later change of it.
    // With 256 colours, for example, ncolbar and ncolmap are 226, maxIndex is 240 and ncolMid is
    // half of that, 120.
    g.ncolbar = g.ncol - 30;
    g.ncolmap = static_cast<float>(g.ncol - 30);
    g.ncolMid = static_cast<float>(g.ncol - 16) * 0.5f;
    g.maxIndex = static_cast<float>(g.ncol - 16);
    log("Form3 point 9");
    // Takes its vertical limits from Fmax and Tamin, so both must be in their final places: with f
    // = 1 it receives 70, 60 and 560.
    g.istat = colourBar(Fmax.Top(), Fmax.Height(), Tamin.Top());
    log("Form3 point 10");

    // The colour bar; the map area stays empty until a map is drawn.
    g.vdcMap0->DrawDataToVirtualDC(g.barIndex, g.wbar, g.hbar);
    // The bar is first drawn on the off-screen surface and then copied to the picture at g.xbar,
    // g.ybar; the Refresh that follows brings it on show.
    g.vdcMap0->PaintMapToDC(pct.hDC(), g.xbar, g.ybar);
    pct.Refresh();

    Show();
    log("Form3 point 11");

    g.vdcRS = std::make_shared<dataVirtualDC>();
    g.nRSbuf = 360000;
    g.RSbuf.redim(1, g.nRSbuf, 0);
    // The side of 200 pixels is the one the width of Pct_RS was reckoned for above (202 with the
    // margins), so the two must change together.
    g.vdcRS->CreateMyDC(200, 200);
    g.vdcRS->DrawGraphRSToVirtualDC(g.RSbuf, 200, 200);
    Pct_RS.Refresh();

    // Stays hidden until there is a group to store; offerStoreGroup or showStoreGroup brings it
    // back.
    Cxystorg.Visible(false);
    log("End loading Form3");
}

// The real-space surface stays for the next load or the end of the run.
void Form3::Form_Unload() {
    // A reset drops only this reference: a surface still held by another shared pointer lives on
    // until that one goes too.
    g.vdcMap.reset();
    g.vdcMap0.reset();
    g.vdcGraph.reset();
    // Cleared only if it still points to this window's picture, so that a target set to another
    // picture meanwhile is kept.
    if (g.picMap == &pct) g.picMap = nullptr;
    if (g.picGraph == &PGraph) g.picGraph = nullptr;
}

void Form3::CmodDat_Click() {
    forms::form<FModelDat>().Show();
}

void Form3::Bfilter_Click() {
    // Done before the filter window shows, so that work begun there does not start from the
    // earlier abscissa limits.
    abscissaLimitsAfresh();
    forms::form<FFilter>().Show();
    log(" ");
    log("In BFilter_Click   MP=" + plainText(g.MP) + "  iOldProcess=" + plainText(g.iOldProcess));
}

void Form3::Cstorefile_Click() {
    forms::form<fStoreFile>().Show();
}

namespace {
// The serial-run step of a store, recorded once in a row while a serial run is prepared.
void recordStoreStep(const std::string& step) {
    // Nothing is recorded unless g.nseqrank is positive. Only an immediate repeat is dropped:
    // storing the group twice running gives one step, while group, file, group gives three.
    if (g.nseqrank <= 0 || g.lastSeqStep == step) return;
    // Noted before the step is written, so a repeat is dropped even if the writing reports a
    // failure in g.istat.
    g.lastSeqStep = step;
    g.istat = storeSeqStep(step);
}
} // namespace

void Form3::Cxystorg_Click() {
    if (g.idebug > 0) log("click on Cxystorg");
    showStoreSuffix();
}

// Swaps the button for the suffix label and box, which occupy the same row. showStoreGroup makes
// the opposite swap, and the two must stay mirror images or the controls would cover each other.
void Form3::showStoreSuffix() {
    Cxystorg.Visible(false);
    LStorgSuffixa.Visible(true);
    TStorgSuffixa.Visible(true);
}

void Form3::showStoreGroup() {
    LStorgSuffixa.Visible(false);
    TStorgSuffixa.Visible(false);
    Cxystorg.Visible(true);
}

// Unlike showStoreGroup, this leaves an open suffix box alone, so a suffix being typed is not
// taken away and the button does not appear on top of it.
void Form3::offerStoreGroup() {
    if (!TStorgSuffixa.Visible()) Cxystorg.Visible(true);
}

// A click on the label stores with the suffix in the box; the step is recorded only if
// TStorgSuffixa_f returns 0, so a failed store is not repeated by a serial run.
void Form3::LStorgSuffixa_Click() {
    if (g.idebug > 0) log("Click on  suffix  button. Suffix is : " + TStorgSuffixa.Text());
    g.lstat = TStorgSuffixa_f();
    if (g.lstat == 0) recordStoreStep(std::string(seqstep::StoreGroup));
}

// Enter (13) stores as a click on the label does, with two differences: g.MODEPROG is set to "0"
// before the store, and the step recorded is StoreFile instead of StoreGroup. Other keys are left
// to the box.
void Form3::TStorgSuffixa_KeyPress(int& key) {
    if (key != 13) return;
    if (g.idebug > 0) log("Enter suffix change : " + TStorgSuffixa.Text());
    g.MODEPROG = "0";
    g.lstat = TStorgSuffixa_f();
    if (g.lstat == 0) recordStoreStep(std::string(seqstep::StoreFile));
}

void Form3::CHole_Click() {
    openHoleWindow();
}

// The "Go" button beside "hole": it does its work without opening the hole window, and the outcome
// is left in g.istat.
void Form3::Chole2_Click() {
    g.istat = holeGo();
}

void Form3::CMenuMap_Click() {
    showMapMenu();
}
