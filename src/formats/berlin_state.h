#pragma once
// Variables of the Berlin keyword files: the header fields of the last file read or written.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct BerlinState {
    bool operator==(const BerlinState&) const = default;
    // Header fields of the last Berlin file read (one set for the program, not per slot); a key missing
    // from a file leaves its field as it was. The corrected header writer copies them.
    std::string Ber_Instrument, Ber_Type, Ber_User, Ber_SampleName, Ber_Position, Ber_VerticalPosition,
        Ber_TimeRequested, Ber_TempDev, Ber_TempStart, Ber_TempFinal, Ber_Temp1, Ber_Temp2;
    std::string Ber_IEEE1, Ber_IEEE2, Ber_IEEE3, Ber_IEEE4, Ber_IEEE5, Ber_IEEE6, Ber_IEEE7, Ber_IEEE8;
    std::string Ber_HV_beg, Ber_HV_end, Ber_Lambda, Ber_LambdaC, Ber_Attenuator, Ber_Sum, Ber_Time, Ber_Moni1,
        Ber_Moni2, Ber_SumTime, Ber_SumMoni2, Ber_SumMoni3, Ber_Moni2Time, Ber_Temperature, Ber_Title,
        Ber_Comment;
    Array1<std::string> Ber_Filename{0, 0};
    // Start and end of the measurement and the date of the file (FileDate and FileTime also from FITS).
    std::string FromDate, FromTime, ToDate, ToTime, FileDate, FileTime;

    int16_t idimformat = 0; // 1 curve, 2 map: what the last Berlin file held
    // Curves: padded length of data file 1's curve, to which later data files are widened, and the mean
    // abscissa step of the last curve read.
    int32_t nx1 = 0;
    float dxmean = 0;

    // Writers: distance for the corrected header in mm (the header gives it in metres), the name of the raw
    // file being written.
    float BerSD = 0;
    std::string nameFileBer_s;

    // Values the Berlin files read or write that belong to a window not built yet (the batch form); they
    // go to their owner's state with it.
    std::string sCadFile; // cadmium file names of the correction record
    int16_t nfile = 0;    // shared output file number of the raw writer
};
