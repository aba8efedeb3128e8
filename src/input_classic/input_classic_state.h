#pragma once
// Variables of the classic data input: which roles are chosen, what the user typed, correction settings.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct InputClassicState {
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
    float Fw = 0;       // water factor applied to the corrected data
    float calThresh = 0; // calibration threshold, a fraction of the calibration average
    int32_t ndlu = 0;    // number of data files loaded
    Array1<float> angsolr{1, 20}; // forced intensity ratios of the data files
    std::string sRefFile, sCalFile, sBckFile;
    // Layout of the file rows of the input form, in twips.
    int16_t ytopRows = 0, ytopSample = 0, dyRow = 0;
};
