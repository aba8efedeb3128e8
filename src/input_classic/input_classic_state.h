#pragma once
// Variables of the classic data input: which roles are chosen, what the user typed, correction settings.

#include <cstdint>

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
};
