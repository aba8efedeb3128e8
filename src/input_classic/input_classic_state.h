#pragma once
// Variables of the classic data input: which roles are chosen, what the user typed, correction settings.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct InputClassicState {
    bool operator==(const InputClassicState&) const = default;
    float CadAv = 0, CadMon = 0;
    int16_t iRefFile = 0, iCalFile = 0, iBckFile = 0, iCadFile = 0, iDataFile = 0;
    int16_t wavflag = 0, distflag = 0, cxflag = 0, cyflag = 0, radBCflag = 0;
    int16_t centreOff = 0;
    int16_t idelFile = 0;
    int16_t idataNext = 0;
    int16_t iContextOK = 0;
    int16_t inormMonit = 0; // 0 off, 1 norm to the first monitor, 2 divide by the monitor
    float binning = 0;

    // Context of the treatment, as the context files keep it.
    std::string LCWavDist;    // "data_file" or "stored_values"
    std::string LCCalMeth;    // "cell_by_cell" or "line_column"
    std::string LComboSource; // name of the data source
    float EWav = 0, EDist = 0, ECentreX = 0, ECentreY = 0, EradBC = 0;
    int16_t ismooth = 0;
    float tsmooth = 0;
    int16_t NbSamples = 0; // number of data files minus one
    float WF_A = 0, WF_B = 0, WF_C = 0, WaterFactor = 0;
    std::string WaterFactorOn;
    float Fw = 0;                       // water factor applied to the corrected data
    float calThresh = 0;                // calibration threshold, a fraction of the calibration average
    int32_t ndlu = 0;                   // number of data files loaded
    Array1<float> angsolr{1, 20, 1.0f}; // forced intensity ratios of the data files, 1 until one is given
    std::string sRefFile, sCalFile, sBckFile;
    // Layout of the input form, in twips: the file rows, the column labels and the role-button grid.
    int16_t ytopRows = 0, ytopSample = 0, dyRow = 0;
    int16_t ytopLabels = 0, xleftSample = 0, hSample = 0, wSample = 0;

    // Data sources: the list names (0..14 by source number, 15 a blank).
    Array1<std::string> SourceNames{0, 30};
    // The data source of the data in force: the input validated last (0 before any). The source chosen in
    // the form, and the files read with it, are not in force until their input is validated.
    int16_t idsourceInForce = 0;

    // Files of the input: every data path in the order entered (reference 1, calibration 2,
    // background 3, data file n at Nbc + n), the role being chosen, the names the last dialog
    // returned, the dialog's failures, and the wait for a click on a file to remove.
    Array1<std::string> nc{1, 1000};
    std::string roleText;
    int16_t nta = 0;
    int16_t nerrDir = 0;
    int16_t iDelete = 0;
};
