#pragma once
// Variables of the fit form and of its dialogs.

#include <cstdint>
#include <string>

#include "state/arrays.h"

namespace history {
class ReplayReader;
}

struct FitSetupState {
    bool operator==(const FitSetupState&) const = default;
    std::string sFitOn;
    // While the engine runs a fit started by the program, the workspace window's fit button ("end fit")
    // and QUIT reach it: iendstop 1 ends the fit after its cycle in course (status 6), or in the final
    // evaluation at its next khi2 evaluation or set of derivatives; iquitfit 1 ends the program once the
    // fit is over.
    int16_t ifitrun = 0, iendstop = 0, iquitfit = 0;
    // The replay of a fit the user ended: the end command reaches the fit at the start of cycle lcendfit, or
    // in its final evaluation once that has made evendfit khi2 evaluations, as the user's reached it (0:
    // none).
    int32_t lcendfit = 0, evendfit = 0;
    int16_t nclick0 = 0;
    Array1<int16_t> LoadedFunc{0, 50};
    Array1<int16_t> LoadedPar{0, 43};
    int16_t iresloaded = 0, npicsa = 0, npicsb = 0;
    int16_t iInputPar = 0, iparUnload = 0, iparDebug = 0;
    Array1<std::string> sCofactor{0, 50};
    Array1<float> parTyped{1, 5}, parVshA{1, 5}, parVshB{1, 5};
    int16_t ifactor1 = 0, icentrefit = 0;
    std::string sCentreFit;
    int16_t nfuncmax = 0, ipass2 = 0, iFuncSel = 0;
    int32_t colLinked = 0; // back colour of linked parameters

    // The fit context as the form's option rows hold it (written to datv/FitContext.txt); the robust
    // rule sRobustFit is the engine's.
    std::string sFitType, sFitKernel, sSymmetry, sCyclesNb, sPrecision, sSampling;
    std::string skResolution, sAresolution, sBckmk, sCnotC, sSimulAnneal, sTilt, sMultipleFiles;
    std::string FitUnit;

    // Layout of the form's rows, in twips.
    int16_t hrow = 0, dyrow = 0, dxgap = 0, xleft = 0, wrank = 0, wtext = 0, wstatus = 0, wopt = 0;
    float xopt = 0, ytopnext = 0;
    double ytop = 0;

    // Size-distribution state of the rows: 1 ticked, 0 unticked, 2 after "no distribution".
    int16_t idispstate = 0;
    int16_t kdisp = 0;
    int16_t iexpwarn = 0;                  // the exponent warning was shown once
    int16_t ilayer = 0;                    // the last previous-parameter layer restored
    float bckgValue = 0;                   // background start value taken with the mouse
    int16_t iBckgMouse = 0;                // 1: the background start value was taken with the mouse
    Array1<std::string> parsaveSig{0, 10}; // the model a previous-parameter layer belongs to
    int16_t errorsUnavailable = 0;         // 1: the last fit's final evaluation failed
    // The form's rows hold the model the parameter table was built from (by the last set-up): only then
    // does the results panel give the table's end values back to them. A row added or the model deleted
    // leaves the typed start values to the next set-up.
    bool rowsOfTable = false;
    // The data (dataRead) the parameter table was last built on: the model was fitted or shown on them.
    uint64_t modelData = 0;

    // The fit block being read while a reading mode is on (replay, demonstration, last set-up).
    history::ReplayReader* fitReader = nullptr;

    // Model catalogue.

    // Launch.

    // Records and read-back.

    // Model assembly, options, value entry, tilt and centre.
    float parTypedLast = 0; // the value accepted last in a value box (0 for an empty text)

    // Links, repeated functions, size distributions.
    int16_t j1 = 0; // the parameter whose status was changed last: the one the link dialog links
    int16_t j2 = 0; // the target number typed in the link dialog

    // Start-parameter proposal.
    std::string sOffCentre; // "yes" when the last centre search found the peak away from the beam centre
    float wX = 0, wY = 0;   // widths (or radii) of the peak along X and Y, in cells
};
