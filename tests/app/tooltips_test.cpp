// Every tooltip the windows carry by design reads as written, control by control: a missing one leaves the
// user without the hint, a retyped one says something else.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/forms.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

using Tooltips = WindowsTest;

// One expected tooltip. Rows for controls of different classes in different windows fit in one
// array because the window and control types are hidden inside the function.
struct Tip {
    // Printed when the comparison fails, and used for nothing else: it does not choose the
    // control, so a wrong name here would only mislead the report. It need not match the member's
    // spelling; the row "CBackground" reads FFit::Cbackground.
    const char* control;
    // Fetches the control when called, not when the table is built. It returns a reference to the
    // common base class, so the tooltip is read from the window's own control and not from a copy.
    std::function<const forms::Control&()> of;
    // Not owned. Literals last for the whole program, but a pointer taken from a std::string is
    // good only while that string lives unchanged.
    const char* text;
};

// Turns a pointer to member into a function that finds the control in its window. Both types are
// deduced: &FFit::Cbckgm gives F = FFit and C = the control's class, which has to derive from
// forms::Control. A control that a window inherits would give the base class as F, and forms::form
// would then be asked for that base.
template <class F, class C> std::function<const forms::Control&()> on(C F::*control) {
    // The member pointer is captured by value, since the parameter is gone by the time the
    // function runs. The return type must be spelled out: a deduced one would drop the reference
    // and return the control by value.
    return [control]() -> const forms::Control& { return forms::form<F>().*control; };
}

} // namespace

// The comparison is exact, so odd spellings such as "flilter", double blanks and the blank at the
// end of the Tsmooth text are all part of what is expected. A text changed in a window has to be
// changed here too, and a control without a row is not checked.
TEST_F(Tooltips, EveryQuotedTooltipIsSet) {
    // Comes before any row is read, so the other windows are fetched in a program that has already
    // started. The returned reference can be dropped because on() asks for Form1 again.
    forms::form<Form1>(); // the start-up
    // Two rows, Fullsoft_void and FullSoft0, share this text. They hold pointers into it, so it
    // has to be declared before the table and stay unmodified until the loop has ended.
    const std::string fullProcess = "Full process through which you determine all context items, which file "
                                    "type, which correction files... which mask (filter), which model...";
    // Neighbouring literals are joined with nothing between them, so the blank that closes a piece
    // matters: "read the ", "data " and "files" become "read the data files". Wrapping a long text
    // differently must keep those blanks. The rows are grouped by window, and the first row of a
    // group is the first in this test to ask for that window, except for the start panel.
    const Tip tips[] = {
        // The start panel.
        {"FullSoft", on(&Form1::FullSoft),
         "Emphasis on massive data input with collective corrections. Then similar to the classic mode."},
        {"Fullsoft_void", on(&Form1::Fullsoft_void), fullProcess.c_str()},
        {"FullSoft0", on(&Form1::FullSoft0), fullProcess.c_str()},
        {"CfullRun_b", on(&Form1::CfullRun_b),
         "When this switch is on users a help box will open before every major step."},
        // The classic input.
        {"CReadFiles", on(&FEnterData::CReadFiles),
         "After selecting the data files, clicking this button will input the context infos and read the "
         "data "
         "files"},
        {"CreadFilesOK", on(&FEnterData::CreadFilesOK),
         "If you are sure about the context infos and there is no error in the data files clicking this "
         "button "
         "will draw a data picture map"},
        {"CreadFilesOKDraw", on(&FEnterData::CreadFilesOKDraw),
         "Thanks to a single button click you will input the context infos, read the data files, draw the "
         "data "
         "map, draw a flilter on it and select the pixels inside the filter !"},
        {"CDeleteFile", on(&FEnterData::CDeleteFile),
         "To delete a file click this button and then click on the filename"},
        {"Csmooth", on(&FEnterData::Csmooth), "Do you allow smoothing of low counting pixels ?"},
        {"Tsmooth", on(&FEnterData::Tsmooth),
         "Smoothing takes place for pixel intensity below this threshold "},
        {"PctSANS1", on(&FEnterData::PctSANS1),
         "blue: data    green: reference    orange: calibration    yellow: background"},
        // The workspace.
        {"Cfit", on(&Form3::Cfit), "Model preparation, before a fit."},
        {"CIntType", on(&Form3::CIntType), "Scale type associated to the palette: linear, log, sqrt..."},
        {"TStorgSuffixa", on(&Form3::TStorgSuffixa), "Suffix for the grouped data files"},
        {"Cxystorg", on(&Form3::Cxystorg), "Record the grouped data in files in the  tmp  directory"},
        {"Bimage", on(&Form3::Bimage),
         "Capture of themain window; the jpg image will be found in  tmp  directory."},
        {"CHole", on(&Form3::CHole), "Make a hole in the corrected data file."},
        {"CMenuMap", on(&Form3::CMenuMap), "Menu for Map display"},
        {"CmodDat", on(&Form3::CmodDat), "Model display"},
        {"Cstorefile", on(&Form3::Cstorefile), "Store a (corrected) data file in some format."},
        {"Cnext", on(&Form3::Cnext), "Move to another file; filename partly numeric, current number + 1"},
        {"Cprevious", on(&Form3::Cprevious),
         "Move to another file; filename partly numeric, current number - 1"},
        {"Cseq", on(&Form3::Cseq),
         "When several data files have been input, once a fit has been performed on the 1st file, performs a "
         "similar one on the others."},
        // The fit window.
        {"LFitType", on(&FFit::LFitType), "1D, 2D cartesian, 2D polar coordinates "},
        {"ComboFitType", on(&FFit::ComboFitType), "Fit type: 1D, 2D cartesian axis, 2D polar axis"},
        {"ComboFitKernel", on(&FFit::ComboFitKernel), "Fit kernel; only ORN type available here."},
        {"LCentreFit", on(&FFit::LCentreFit),
         "When the model includes several not centred functions which share the same centre, it isaves "
         "parameters to use centred functions and to fit the centre coordinates."},
        {"ComboCentreFit", on(&FFit::ComboCentreFit),
         "Fit the given centre coordinates, while the model functions have no centre parameters. Not "
         "efficient."},
        {"LRobustFit", on(&FFit::LRobustFit), "Allows to take care of outliers"},
        {"ComboRobustFit", on(&FFit::ComboRobustFit), "Robust fit: none, Huber, bisquare"},
        {"LSymmetry", on(&FFit::LSymmetry), "When the model is symmetric, avoids to duplicate the function"},
        {"ComboSymmetry", on(&FFit::ComboSymmetry), "Symmetry of the input functions"},
        {"ComboCyclesNb", on(&FFit::ComboCyclesNb), "Number of cycles of the khi2 minimisation process"},
        {"LPrecision", on(&FFit::LPrecision),
         "Determines how to calculate derivatives and when to stop the fitting"},
        {"ComboPrecision", on(&FFit::ComboPrecision),
         "Parameters increment for derivatives calculation + check for khi2 shift"},
        {"LSampling", on(&FFit::LSampling),
         "Allows to take in account a subset of the selected pixels, to  accelerate the fit process"},
        // The sampling is recorded with the fit and changes nothing: its quoted hint ("allows to take into
        // account only a fraction of them") would say otherwise.
        {"ComboSampling", on(&FFit::ComboSampling),
         "Recorded with the fit, but it has no effect on the fit or on the model"},
        {"ComboSimAnneal", on(&FFit::ComboSimAnneal), "Simulated annealing. Not yet working."},
        {"TkResolution", on(&FFit::TkResolution), "Dispersion over the incoming wave vector modulus"},
        {"TAresolution", on(&FFit::TAresolution),
         "Angular dispersion over the incoming wave vector, in degrees"},
        {"CBackground", on(&FFit::Cbackground), "Your first input is the background"},
        {"Cbckgm", on(&FFit::Cbckgm),
         "Instead of a flat horizpntal background, you may input the equation of an inclined plane"},
        {"CCnotC", on(&FFit::CCnotC),
         "The model function may be centred on the beam-catcher or on any position. In this later case the "
         "centre coordinates may be fitted."},
        {"CInputFunc", on(&FFit::CInputFunc), "A model function"},
        {"CRestPrevPar", on(&FFit::CRestPrevPar), "Goes back to a previous parameters set. Up to 10 layers."},
        {"CgoonPar", on(&FFit::CgoonPar), "Start a new fit with the current parameters"},
        {"CproposeStPar", on(&FFit::CproposeStPar),
         "For some 2D functions, self evaluation of initial parameters"},
        {"Cproposeandrun", on(&FFit::Cproposeandrun),
         "For some 2D functions, self evaluation of initial parameters and fit starts at once"},
        // The batch input.
        {"T1step", on(&FEnterdata3::T1step),
         "Step for 1D grouoping. Nothing or 0 lets the softwre choose the step."},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong tooltip, each with its control's name. The call t.of() is what reaches the window and
    // its control.
    for (const Tip& t : tips) EXPECT_EQ(t.of().ToolTipText(), t.text) << t.control;
}
