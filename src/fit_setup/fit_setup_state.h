#pragma once
// Variables of the fit form.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct FitSetupState {
    std::string sFitOn;
    int16_t nclick0 = 0;
    Array1<int16_t> LoadedFunc{0, 5};
    Array1<int16_t> LoadedPar{0, 43};
    int16_t iresloaded = 0, npicsa = 0, npicsb = 0;
    int16_t iInputPar = 0, iparUnload = 0, iparDebug = 0;
    Array1<std::string> sCofactor{0, 5};
    Array1<float> parTyped{1, 5}, parVshA{1, 5}, parVshB{1, 5};
    int16_t ifactor1 = 0, icentrefit = 0;
    std::string sCentreFit;
    int16_t nfuncmax = 0, ipass2 = 0, iFuncSel = 0;
    int32_t colLinked = 0; // back colour of linked parameters
};
