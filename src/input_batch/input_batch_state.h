#pragma once
// Variables of the batch input, its run table and its run viewer.

#include <cstdint>
#include <string>

#include "state/arrays.h"

// The classic input's, which is the user's own, or the batch input's: its window's and its correction's, or
// the run viewer's run of its files (app/input_in_force.h).
enum class InputOwner { Classic, Batch, Viewer };

struct InputBatchState {
    bool operator==(const InputBatchState&) const = default;
    int16_t irankrow = 0;
    int32_t lranklast = 0;     // the last rank in use
    int32_t lranklast_loc = 0; // the rank after the last one edited; the view position of a scroll
    int16_t iCalcTrans = 0;    // scope of the transmission calculation (list index of ComboCalcTrans)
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
    // Whose input is in force; app/input_in_force.h says when each takes over, and the program asks it there.
    InputOwner inputOwner = InputOwner::Classic;
    // The run viewer shows raw or transmission files: they are drawn as read, uncorrected.
    int16_t iCrawFiles = 0, iCtransFiles = 0;
    int16_t iCcorrFiles1D = 0, iCcorrFiles2D = 0;

    // The batch's own data, as its window shows them: the data format of its list "Data format" (its name and
    // source id) with the width of its run numbers, the distance unit of its unit button, and the folder of
    // its names, which its path box shows. The batch names, reads and converts with these: the classic
    // input's choice of a format or of files changes the program's (LComboSource, idsource, Dir_data ...),
    // not these. The batch's reads put its source in force where they put its files in force.
    std::string batchSourceName;
    int16_t batchSource = 0;
    int16_t batchDigits = 0;
    std::string batchUnit; // "mm" or "m"
    std::string batchDir;

    // The run table: ranks 1..1000 (element 0 belongs to no rank), five raw copies and five
    // transmission names per rank, stored short (the run number, padded): a file's path is
    // batchDir + "/" + namePrefix + name + nameSuffix. An empty copy 1 marks a rank without data.
    Array2<std::string> C_runFile{0, 1000, 1, 5};
    Array2<std::string> C_transFile{0, 1000, 1, 5};
    Array1<float> transRank{0, 1000, 1.0f};
    Array1<std::string> titleRank{0, 1000};
    Array1<std::string> corrFileName{0, 1000};  // corrected 2-D file of the rank
    Array1<std::string> corrFileName1{0, 1000}; // corrected 1-D file of the rank
    std::string nameSuffix;                     // with its dot
    // The role lists (entries 0..14 used): Sample background, Water, Water background EC, Cadmium.
    Array1<std::string> substractFiles{0, 15}, calibrateFiles{0, 15}, backgroundFiles{0, 15},
        cadmiumFiles{0, 15};
    // Names waiting to be placed (1..nta; nta is -1 once placed) and where they go.
    Array1<std::string> pendingNames{1, 1000};
    std::string sWhere;   // a kind of the run table ("raw_data" ...) or a role word ("substract" ...)
    int16_t rankcur = 0;  // first rank that receives a name
    std::string extInput; // last four characters of the name the dialog returned (".sto", ".sca" ...)
    int16_t firstInputPlaced = 0;
    // Role-list scrolling: box k of a role row shows entry roleListOffset + k.
    int16_t roleListBase = 0, roleScrollPos = 0, roleListOffset = 0;
    int16_t refreshFirst = 0, refreshLast = 0; // row range of a table refill
    int16_t focusDown = 0;                     // Enter in the first name column moves down instead of right
    // Last double-click in the run table: the column (copy 1..5, or role box + 1) and a role box's text.
    int16_t icolFile = 0;
    std::string clickedName;
    std::string Dir2DCorr; // folder of the corrected 2-D files below the program directory
    int16_t idwrite = 0;   // write format of the batch output
    int32_t nRankCorr = 0; // last corrected rank + 1, left by the collective correction
    float distSD = 0;      // distance (mm) the batch correction left for the run viewer
    // Transmission calculation: the names of the list being summed, and its count rate per monitor.
    Array1<std::string> transNames{0, 15};
    float areaRate = 0;
    // Pixel-to-Q centre of the batch context (X, Y).
    Array1<double> qCentre{1, 2};
};
