#include "fit_setup/fit_form.h"

#include <array>
#include <exception>
#include <string_view>

#include "app/logs.h"
#include "fit/model_layouts.h"
#include "fit_setup/fit_codes.h"
#include "platform/forms/forms.h"
#include "results/result_units.h"
#include "state/program_state.h"

namespace {

constexpr int32_t kActionColour = forms::RGB(136, 228, 255);
constexpr int32_t kFunctionColour = forms::RGB(116, 208, 241);

// Puts `items` at the list's first places, replacing what stands there and keeping what follows.
void setItems(forms::ComboBox& combo, std::initializer_list<std::string_view> items) {
    int at = 0;
    for (std::string_view item : items) {
        if (at < combo.ListCount()) combo.RemoveItem(at);
        combo.AddItem(std::string(item), at);
        ++at;
    }
}

} // namespace

// The window is laid out for a 1920 x 1080 screen: the options and the previous-parameter buttons on
// the left, the model table in the middle (wide enough for the cofactor column, tall enough for the
// colour legend at 10000), the actions on the right.
FFit::FFit() : forms::Form("FFit") {
    Caption("Fit");
    setGeometryTwips(0, 0, 23600, 15000);

    Fit_context.Caption("Context");
    Fit_context.Move(120, 120, 3800, 5300);
    // The option rows are placed by the initialisation; their heights stay within the row pitch.
    for (forms::ComboBox* c :
         {&ComboFitType, &ComboFitKernel, &ComboCentreFit, &ComboRobustFit, &ComboSymmetry, &ComboCyclesNb,
          &ComboPrecision, &ComboSampling, &CMultipleFiles})
        c->Height(315);
    LFitKernel.Height(255);
    LCentreFit.Height(255);
    LFitType.Caption("Fit type");
    LFitType.ToolTipText("1D, 2D cartesian, 2D polar coordinates ");
    ComboFitType.ToolTipText("Fit type: 1D, 2D cartesian axis, 2D polar axis");
    LFitKernel.Caption("Fit kernel");
    ComboFitKernel.ToolTipText("Fit kernel; only ORN type available here.");
    LCentreFit.Caption("centre fit");
    LCentreFit.ToolTipText("When the model includes several not centred functions which share the same "
                           "centre, it isaves parameters to use centred functions and to fit the centre "
                           "coordinates.");
    ComboCentreFit.ToolTipText(
        "Fit the given centre coordinates, while the model functions have no centre parameters. Not "
        "efficient.");
    LRobustFit.Caption("robust fit");
    LRobustFit.ToolTipText("Allows to take care of outliers");
    ComboRobustFit.ToolTipText("Robust fit: none, Huber, bisquare");
    LSymmetry.Caption("symmetry");
    LSymmetry.ToolTipText("When the model is symmetric, avoids to duplicate the function");
    ComboSymmetry.ToolTipText("Symmetry of the input functions");
    LCyclesNb.Caption("cycles number");
    ComboCyclesNb.ToolTipText("Number of cycles of the khi2 minimisation process");
    LPrecision.Caption("precision");
    LPrecision.ToolTipText("Determines how to calculate derivatives and when to stop the fitting");
    ComboPrecision.ToolTipText("Parameters increment for derivatives calculation + check for khi2 shift");
    LSampling.Caption("sampling");
    LSampling.ToolTipText(
        "Allows to take in account a subset of the selected pixels, to  accelerate the fit process");
    ComboSampling.ToolTipText(
        "For a preliminary fit with many data pixels, allows to take into account only a fraction of them");
    LsimulAnneal.Caption("simulated annealing");
    // The annealing list does nothing yet: it stays hidden.
    ComboSimAnneal.AddItem("none");
    ComboSimAnneal.ToolTipText("Simulated annealing. Not yet working.");
    ComboSimAnneal.Move(1600, 4850, 1950, 315);
    ComboSimAnneal.Visible(false);
    Lresolution.Caption("k resolution  %");
    TkResolution.ToolTipText("Dispersion over the incoming wave vector modulus");
    LAResol.Caption("ang resol (degrees)");
    TAresolution.ToolTipText("Angular dispersion over the incoming wave vector, in degrees");
    Ltilt.Caption("global tilt (degrees)");
    Ltilt.ToolTipText("Useful when the whole picture is itilted");
    TTilt.ToolTipText("Angle (in degrees) to rotate the full model. May be fitted.");
    LMultipleFiles.Caption("multiple files");
    CMultipleFiles.AddItem("single_function");
    CMultipleFiles.AddItem("repeated_function");
    CMultipleFiles.ToolTipText(
        "When several data files have been introduced, there is a single model for all "
        "together, or the model is repated for each file with some parameters linked "
        "and the other fitted.");

    FParamProc.Caption("Parameters processing");
    FParamProc.Move(120, 5580, 3800, 2000);
    CInputPar.Caption("Input last functions + parameters");
    CInputPar.Move(120, 300, 3560, 450);
    CRestPrevPar.Caption("Restore previous parameters");
    CRestPrevPar.ToolTipText("Goes back to a previous parameters set. Up to 10 layers.");
    CRestPrevPar.Move(120, 850, 3560, 450);
    CgoonPar.Caption("Go on with current parameters");
    CgoonPar.ToolTipText("Start a new fit with the current parameters");
    CgoonPar.Move(120, 1400, 3560, 450);

    // The table: the design row 0 stands where the first layout puts it; the name label of row 0 stands
    // where the headings, placed from it, line up with the value, bound and cofactor columns.
    Fit_functions.Caption("Functions");
    Fit_functions.Move(4080, 120, 11500, 14700);
    for (forms::Label* heading : {&LParValue, &LParLL, &LParHL, &LDispersion, &Lcofactor})
        heading->Move(0, 500, 1500, 250);
    LParValue.Caption("value");
    LParLL.Caption("low_limit");
    LParHL.Caption("high_limit");
    LDispersion.Caption("Dispersion");
    LDispersion.Alignment(forms::Label::RightJustify);
    Lcofactor.Caption("cofactor");
    CFuncName[0].Caption("background");
    CFuncName[0].Move(90, 850, 1950, 250);
    CheckDisp[0].Move(9390, 850, 400, 250);
    Ccofactor[0].Move(9890, 850, 1500, 315);
    for (const char* cofactor : {"1", "sin", "cos", "corr_hole"}) Ccofactor[0].AddItem(cofactor);
    Ccofactor[0].Text("1");
    Cbckgm.Caption("more bckg");
    Cbckgm.ToolTipText(
        "Instead of a flat horizpntal background, you may input the equation of an inclined plane");
    Cbckgm.Move(2130, 850, 1950, 250);
    LRankPar[0].Move(90, 1200, 400, 250);
    CParStatus[0].Move(640, 1200, 900, 250);
    for (const char* status : {"fitted", "fixed", "linked"}) CParStatus[0].AddItem(status);
    CparstatusP[0].Caption(">0");
    CparstatusP[0].Move(1590, 1200, 300, 250);
    LPar[0].Caption("par");
    LPar[0].Move(2515, 1200, 1500, 250);
    TParValue[0].Move(3490, 1200, 1500, 250);
    TParLL[0].Move(5040, 1200, 1500, 250);
    TParHL[0].Move(6590, 1200, 1500, 250);
    Lcolor_meaning.Alignment(forms::Label::Center);
    Lcolor_meaning.FontBold(true);
    Lcolor_meaning.Move(90, 10000, 8000, 300);
    Lcolor_meaning.Visible(false);

    // Building the model. The proposal hint is placed by the catalogue from the frame's size, at its
    // bottom. The actions (test calculation, RUN FIT) have their own frame below, hidden until a model
    // exists.
    FModelBuild.Caption("Model");
    FModelBuild.Move(15780, 120, 7600, 5700);
    Cbackground.Caption("Background");
    Cbackground.ToolTipText("Your first input is the background");
    Cbackground.Move(240, 360, 1950, 450);
    LBack.Caption("with");
    LBack.Move(2340, 460, 600, 255);
    CBckmk.Caption("keyboard");
    CBckmk.Move(3000, 360, 1950, 450);
    CInputFunc.Caption("Function");
    CInputFunc.ToolTipText("A model function");
    CInputFunc.Move(240, 960, 1950, 450);
    Lfunc.Caption("function");
    Lfunc.Move(2340, 1060, 660, 255);
    Lfunc.Visible(false);
    CCnotC.Caption("centered");
    CCnotC.ToolTipText("The model function may be centred on the beam-catcher or on any position. In this "
                       "later case the centre coordinates may be fitted.");
    CCnotC.Move(3000, 960, 1950, 450);
    CFfitsUnit.Caption("cell unit");
    CFfitsUnit.Move(240, 1560, 1950, 450);
    Cdelete.Caption("DELETE");
    Cdelete.Move(240, 2160, 1950, 450);
    CproposeStPar.Caption("Propose start parameters");
    CproposeStPar.ToolTipText("For some 2D functions, self evaluation of initial parameters");
    CproposeStPar.Move(240, 2760, 3000, 450);
    CproposeStPar.Visible(false);
    Cproposeandrun.Caption("and run");
    Cproposeandrun.ToolTipText(
        "For some 2D functions, self evaluation of initial parameters and fit starts at once");
    Cproposeandrun.Move(3480, 2760, 1500, 450);
    Cproposeandrun.Visible(false);
    LpropPar.FontBold(true);
    LpropPar.WordWrap(true);
    LpropPar.Move(600, 4000, 6500, 1200);
    LpropPar.Visible(false);

    FAction.Caption("Action");
    FAction.Move(15780, 5940, 7600, 1000);
    CTestF.Caption("test calculation");
    CTestF.Move(240, 360, 3000, 450);
    FitOK.Caption("RUN FIT");
    FitOK.FontBold(true);
    FitOK.Move(3480, 360, 3000, 450);

    connectAssemblyHandlers();
    FitOK.onClick = [this] { FitOK_Click(); };
    CTestF.onClick = [this] { CTestF_Click(); };
    CInputPar.onClick = [this] { CInputPar_Click(); };
    CRestPrevPar.onClick = [this] { CRestPrevPar_Click(); };
    CgoonPar.onClick = [this] { CgoonPar_Click(); };
    CMultipleFiles.onClick = [this] { CMultipleFiles_Click(); };
    CproposeStPar.onClick = [this] { CproposeStPar_Click(); };
    Cproposeandrun.onClick = [this] { Cproposeandrun_Click(); };
}

int16_t FFit::FitFormInit() {
    try {
        g.hrow = 250;
        g.dyrow = static_cast<int16_t>(100 + g.hrow);
        g.dxgap = 50;
        g.xleft = 90;
        g.xopt = 1600;
        g.wrank = 400;
        g.wtext = 1500;
        g.wstatus = 900;
        g.wopt = 1950;
        g.ytop = 300;

        struct OptionRow {
            forms::Label& label;
            forms::Control& control;
            bool textBox;
        };
        const OptionRow rows[] = {
            {LFitType, ComboFitType, false},         {LFitKernel, ComboFitKernel, false},
            {LCentreFit, ComboCentreFit, false},     {LRobustFit, ComboRobustFit, false},
            {LSymmetry, ComboSymmetry, false},       {LCyclesNb, ComboCyclesNb, false},
            {LPrecision, ComboPrecision, false},     {LSampling, ComboSampling, false},
            {LsimulAnneal, TsimulAnneal, true},      {Lresolution, TkResolution, true},
            {LAResol, TAresolution, true},           {Ltilt, TTilt, true},
            {LMultipleFiles, CMultipleFiles, false},
        };
        for (const OptionRow& row : rows) {
            row.label.Top(g.ytop);
            row.label.Width(g.wtext);
            row.label.Left(g.xleft);
            if (&row.label != &LFitKernel && &row.label != &LCentreFit) row.label.Height(g.hrow);
            row.control.Top(g.ytop);
            row.control.Width(g.wopt);
            row.control.Left(g.xopt);
            if (row.textBox) row.control.Height(g.hrow);
            g.ytop += g.dyrow;
        }

        followDataDimension();
        // Only the one kernel there is; the robust rules are all the engine's, so the user may choose.
        setItems(ComboFitKernel, {"ORN"});
        while (ComboFitKernel.ListCount() > 1) ComboFitKernel.RemoveItem(1);
        ComboFitKernel.Text("ORN");
        ComboFitKernel.Enabled(false);
        setItems(ComboCentreFit, {"no", "yes"});
        // No centre fit until it is asked for: the context files then record "no", not an empty field.
        ComboCentreFit.Text("no");
        ComboCentreFit.Enabled(false);
        setItems(ComboRobustFit, {"none", "Huber", "bisquare"});
        ComboRobustFit.Text("none");
        ComboRobustFit.Enabled(true);
        setItems(ComboCyclesNb, {"0", "1", "2", "5", "10", "20", "50", "100"});
        ComboCyclesNb.Text("0");
        setItems(ComboPrecision, {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "0.5"});
        ComboPrecision.Text("0.01");
        setItems(ComboSampling, {"none", "1/5", "1/20", "1/100"});
        ComboSampling.Text("none");
        TsimulAnneal.Text("0.");
        TkResolution.Text("0.");
        TAresolution.Text("0.");
        TTilt.Text("0.");
        // Repeating the model needs at least two files.
        LMultipleFiles.Visible(g.ndlu > 1);
        CMultipleFiles.Visible(g.ndlu > 1);

        CInputPar.Visible(true);
        CRestPrevPar.Visible(true);
        CgoonPar.Visible(true);

        g.sBckmk = "keyboard";
        g.sCnotC = "centered";
        g.iBckgMouse = 0;

        g.ytop = 500;
        g.ytopnext = 500;
        double left = LPar[0].Left() + g.wopt / 2;
        for (forms::Label* heading : {&LParValue, &LParLL, &LParHL, &LDispersion, &Lcofactor}) {
            if (heading == &LDispersion) left += 200;
            heading->Move(left, 500, 1500, 250);
            left += heading->Width() + 50;
        }

        g.iparcode(0, 1) = 9;
        CheckDisp[0].Visible(false);
        Ccofactor[0].Visible(false);

        const auto names = layouts::parameterNames();
        for (int code = 0; code <= g.sParName.ubound() && code < static_cast<int>(names.size()); ++code)
            g.sParName(code) = std::string(names[static_cast<size_t>(code)]);

        CFuncName[0].Caption(g.sParName(9));
        CFuncName[0].BackColor(kFunctionColour);
        LPar[0].Caption(g.sParName(9));

        g.istat = writeLog("Fitforminit loaded");

        for (forms::CommandButton* b : {&Cbackground, &CInputFunc, &CTestF, &FitOK, &Cdelete})
            b->BackColor(kActionColour);
        Lcolor_meaning.Left(CFuncName[0].Left());
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

void FFit::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != forms::vbFormControlMenu) return;
    cancel = 1;
    Hide();
}

void FFit::followDataDimension() {
    const bool curves = g.idimf == 1;
    // Only the entries that change, the text shown kept: the list is made again on every opening.
    const std::array<std::string, 4> types = {"1_dimension", curves ? "" : "2_dim._XY",
                                              curves ? "" : "2_dim._polar", "delete all"};
    for (int i = 0; i < static_cast<int>(types.size()); ++i)
        setListEntry(ComboFitType, i, types[static_cast<size_t>(i)]);
    if (curves) {
        ComboFitType.Text("1_dimension");
        g.sFitType = "1_dimension";
        setFitTypeCodes(g.sFitType);
    }
    TTilt.Visible(g.idimfunc != 1 && g.idimf != 1);
    showFitUnit();
}

void FFit::showFitUnit() {
    g.FitUnit = units::modelUnit(g.nfunc == 0);
    CFfitsUnit.Caption(g.FitUnit);
}

int16_t FitFormInit() {
    return forms::form<FFit>().FitFormInit();
}
