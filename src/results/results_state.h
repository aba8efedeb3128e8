#pragma once
// Variables of the fit results and the real-space sketch.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct ResultsState {
    bool operator==(const ResultsState&) const = default;
    float RSscale = 0;
    int16_t iRSmode = 0; // 1 shape

    // Error estimates: the order and outcome of the last inversion (-1 failed), the copy of the curvature
    // that was inverted, the elimination's work matrix, the last successful inverse, and the standard
    // error of each parameter with whether one exists.
    int16_t nInv = 0, invFail = 0;
    Array2<double> curvCopy{1, 43, 1, 43}, covMatrix{1, 43, 1, 43}, augMatrix{1, 43, 1, 86};
    Array1<double> parError{0, 43};
    Array1<int16_t> parErrorSet{0, 43};
    // The report could not be written and the user was told: not again until it is written.
    bool finalMatrixWarned = false;

    // The results panel: the total khi2 as shown, the function names by block slot, and per parameter the
    // end value as shown (converted and scaled), its exponent text and its relative error in cells.
    std::string khi2Text;
    Array1<std::string> resFuncName{0, 50};
    Array1<float> shownEnd{0, 43};
    Array1<std::string> shownExp{0, 43};
    Array1<float> relErr{0, 43};

    // Geometry of the results table, in twips inside the panel (fontheight lives with the graphics).
    // Per row of the table, 1 when its name is not shown: a further data file's row on the line of the row
    // it repeats, whose name stands in the first column set.
    Array1<int16_t> rowNameShared{0, 43};
    int16_t iheightrow = 0, ipitchrow = 0, itopfunc = 0, iwidthpar = 0, iwidthval = 0, ileftmask = 0,
            iwidthmask = 0, ileftkhi2 = 0, ileftpar = 0, ileftstart = 0, ileftend = 0, ilefterr = 0,
            icolshift = 0, ileftpar1 = 0, ileftstart1 = 0, ileftend1 = 0, ilefterr1 = 0, ileftpar2 = 0,
            ileftstart2 = 0, ileftend2 = 0, ilefterr2 = 0, itopbck = 0, nrows1 = 0, nrows2 = 0, ilayout = 0;

    // Captures: the file the "capture" button took last (none before any), after which a serial run names
    // its table, and the serial-run table's file name (no folder).
    std::string seqFileName, seqResPath;
};
