#pragma once
// Variables of the batch input and its run viewer.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct InputBatchState {
    int16_t irankrow = 0;
    int32_t lranklast = 0;
    int16_t iCalcTrans = 0;
    int16_t iCrun1 = 0, iCrun11 = 0, iCrun16 = 0;
    int16_t nselRank = 0;
    Array1<int32_t> selRank{0, 1000};
    Array1<std::string> thickText{0, 1000};
    std::string Wnorm;
    // One-dimensional output of the batch correction: its folder below the program directory, the prefix
    // of the run names, the name of the run being corrected, and the file suffix with its dot (the text
    // of the batch form's box Tsuff1D).
    std::string Dir1DCorr, namePrefix, runName, suffix1D;
    float Step1D = 0; // fixed abscissa step of the one-dimensional output, 0 when unset
    std::string SameTrans;
    int16_t iE3first = 0, itransShown = 0, inameTyped = 0, iname0Typed = 0;
    int16_t greyLevel = 0;
    std::string sNewRun; // "new" once the batch input was opened for a new run
    // The run viewer shows raw or transmission files: they are drawn as read, uncorrected.
    int16_t iCrawFiles = 0, iCtransFiles = 0;
};
