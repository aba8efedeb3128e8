#pragma once
// Variables of the application core: start-up, run mode, logs, numeric-text checks, constants.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct AppState {
    bool operator==(const AppState&) const = default;
    // Program directory (always ends with '/'); both names hold the same value.
    std::string CurrentDir;
    std::string dirNameFull;
    std::string exeName;
    std::string versionSuffix;
    std::string processName;
    std::string Dir_data;  // last data directory
    std::string logFile;   // user journal datv/log.txt
    std::string fastPath;  // datv/FastStart.txt
    std::string histoName; // history-file name of the minute of the latest time stamp
    std::string histoPath; // history file of this start
    // Name of the history file of this start. timeStamp() renames histoName every minute; readers that
    // need the name of the run's own history file (the batch run-table save) take this one.
    std::string histoRunName;
    int16_t nfHisto = 0;

    // Error state of the context-file and table readers.
    int16_t ierror = 0;
    std::string errmess;

    // Run mode, replay and serial run.
    std::string MODEPROG;
    int16_t iOldProcess = 0;
    int16_t iDemo = 0;
    int16_t inoirez = 0;
    int16_t iHelpBeg = 0;
    int16_t ifitReplayed = 0;
    int16_t ireplaylog = 0;
    int16_t nseqrank = 0;
    // The serial run prepared last played to its end: its rank stays past its last file until the next data
    // input is read, and nothing more is recorded for it.
    bool seqRunOver = false;
    int16_t istepSeq = 0;
    std::string lastSeqStep;
    int16_t nSeqSteps = 0;
    Array1<std::string> SeqSteps{1, 50}; // the recorded step names of a serial run
    // The serial run's player: the step played last for the current file and its name, the ticks of the
    // step timer since the run (re)started and at the last step, the short name of the current file, and
    // whether a step is being played (a tick then does nothing).
    int16_t iSeqStep = 0;
    std::string curSeqStep;
    int32_t nSeqTicks = 0, nSeqTickLast = 0;
    std::string CseqCaption;
    bool seqBusy = false;
    // File stepping: 1 next, -1 previous, 2 the typed name, 3 a file chosen in the dialog.
    int16_t inextfile = 0;
    // The replay: the file replayed, the lines consumed from it, the demonstration file.
    std::string oldPath;
    int32_t nlOld = 0;
    // The keyword of the record the replay plays, while it plays it ("" otherwise): the history of the
    // replay takes that record again and no other (history::PlayedRecord).
    std::string playedRecord;
    std::string demoFile;
    std::string sansMode;

    // Debug log and statuses.
    int32_t idebug = 0;
    std::string strlog;
    int16_t istat = 0;
    int32_t lstat = 0;
    int32_t lsuccess = 0;

    // Date parts of the latest time stamp.
    std::string cYear, cMonth, cDay, cHour, cMinute, cSecond;

    // Screen metrics and font heights.
    float form3ratio = 0;
    float screenratio = 0;
    int16_t fonth_small = 0, fonth_normal = 0, fonth_large = 0;

    // Numeric-text check.
    Array1<std::string> validChars{1, 50};
    int16_t nValidNum = 0;
    std::string badChar;

    // Constants.
    float pi2 = 0, pi4 = 0, degrad = 0, degrad2 = 0;
    double pi2d = 0, pi4d = 0, sqr3 = 0, sqr6 = 0;
    Array1<double> gammaTab{1, 50}; // Gamma(k / 10)
};
