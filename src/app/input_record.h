#pragma once
// The record of a data input stands only for an input the correction takes. The input's OK writes it (the
// "EnterData" block into the history, the fast-start file and, on a fresh run, the context files of datv)
// before the correction has run: the files are kept as they were until the correction gives its verdict.
// Refused by the correction (a value it cannot take), the input is not recorded: the files are put back as
// its OK found them, so that the session's history replays without it. Corrected, or left waiting for a
// value the user gives in another input (a wavelength, distance or cell size, a calibration with an
// average), the record stays. Until the data are corrected (the several-files question of a fresh input
// open) it waits. Every change of the state of the data in force (reduction/uncorrected_data) is told here,
// so that a state added there must be given its verdict here.

#include <string>
#include <vector>

#include "reduction/uncorrected_data.h"

class InputRecord {
public:
    // The OK of an input is about to write its record into the files of these full paths.
    static void awaitCorrection(const std::vector<std::string>& files);
    // The data in force are now in `state`: the verdict on the record that waits, when the state gives one.
    static void dataNow(Uncorrected state);
    // Whether a record waits for its verdict; the start of a run keeps none (registered with
    // resetProgramState).
    static bool awaiting();
    static void reset();
};
