#pragma once
// The data in force not corrected yet. A reading replaces the data maps with the files' values as read;
// the display chain corrects them. In between the workspace still shows the data corrected before, and
// none of its commands may regroup, fit, cut, draw, store or record anything from the maps as read. What
// holds the correction back: the data input's OK (files read and not confirmed, or an input the
// validation refused), the several-files question of a fresh input, which the OK opens, and an input that
// the OK could not correct (a wavelength, distance or cell size of 0, a calibration without average, a
// value the correction cannot take), which the user must change in the input first.

#include <cstdint>

enum class Uncorrected : int16_t {
    no,                   // the maps in force are those the display chain made
    awaitingInputOK,      // files read, waiting for the data input's OK
    awaitingMultChoice,   // several data files confirmed, waiting for the several-files answer
    contextUnusable,      // confirmed with a wavelength, distance or cell size of 0
    noCalibrationAverage, // confirmed with a calibration file that gives no average
    correctionRefused,    // confirmed with a value the correction cannot take (correctionRefusal names it)
};

// A reading took the files' maps as read.
void filesReadNotCorrected();
// The several-files question opens for the files confirmed.
void severalFilesChoiceAwaited();
// The display chain could not correct the maps as read, for `why` (contextUnusable, noCalibrationAverage
// or correctionRefused).
void correctionImpossible(Uncorrected why);
// The display chain runs: an answer given or an input confirmed no longer waits for anything but the
// correction, which dataCorrected() then marks.
void correctionStarts();
// The display chain corrected the maps (or shows them as read on purpose, as the run viewer's raw files):
// they are the maps in force from now on, which nothing regrouped or removed from the maps before is of.
void dataCorrected();
// Whether the maps in force wait for their correction.
bool dataUncorrected();
// Whether the last correction refused the input confirmed (a value it cannot take, a calibration without
// average): nothing was drawn, and the user is to change the input.
bool correctionRefusedInput();

// The guard of every command that works on the data in force: false when they are corrected; otherwise
// the user is told once what the data wait for (what is missing) and what to do, the window that asks it
// is shown again, and the command changes, records and answers nothing.
bool stopForUncorrectedData();
