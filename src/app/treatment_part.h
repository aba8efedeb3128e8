#pragma once
// A data input of another data source than the data in force begins a new part of the treatment (the
// user's next work in the same run, two histories joined in an editor, the user's work before a replay),
// which goes on as it does in a fresh program: what the part before set up on its data goes with them. A
// data input of the same source goes on from the treatment in force: the input validated again (a centre, a
// ratio or a transmission typed) and the next file keep the filter, the settings and the fit set-up; a model
// fitted to the data before is shown and stored again once it is set up on the new data. The input form and
// the replay begin a part by this one rule.

#include <cstdint>
#include <memory>

#include "formats/read_entry_state.h"
#include "input_classic/chosen_files.h"

// Whether a data input of `source` (a data-source id) begins a new part: the data validated last, which are
// in force, are of another source. Before any data are validated, none does.
bool beginsPart(int16_t source);

// The source of the data in force while they are a demonstration's, from its start until the next data input
// outside it: no source of the user's, so that the demonstration's input begins a part of its own, and so
// does the first input after it (which also opens the filter window afresh from its file, which keeps the
// user's filter).
constexpr int16_t kDemonstrationData = -1;
// Whether the treatment in force is a demonstration's: while it is, nothing is recorded (the history and the
// fast-start file take none of its steps, nor the steps done on its data after it), and a QUIT saves no fit
// context of its.
bool demonstrationInForce();

// Begins a treatment as a fresh start has it, on the input in force, whatever the work before set up: the
// model and all the fit left, the model view, filter and holes, the map and graph settings, the several-files
// mode and serial run go, with the windows that show them but the filter window, which keeps the filter last
// applied as its file does. The input's values and the files read stay. A part begins so, and so do the
// batch's ranks, which take nothing of the treatment before them.
void beginFreshTreatment();

// Begins the part, before its files are read (the replay reads them after): the model and all the fit left
// (the results panel, and final_matrix.txt rewritten with it), the model view, filter and holes, the map and
// graph settings (the abscissa the curves were stored over), the several-files mode and serial run, the
// wavelength a map gave the Q of curves read after it, and what the reads of the data before left in the
// slots (the header texts of their files, and their values but for the beam centres, which the input gives
// every slot from its context as a fresh start does). The windows that show them (the fit window's catalogue
// of models too) are closed, and open as a fresh start opens them; the filter window, which keeps the filter
// last applied as its file does, stays. No data are in force until the new input is validated.
void beginPart();

// The input form's reading of its files, while it lives: the files chosen in the form are the ones read
// (chosen_files::Reading). Files that would begin a new part are read as a fresh program reads them: on no
// graph limits or filter window (a curve's reader sets its own, a map's reading its intensity maximum
// only), without the
// header texts the reads of the data before left and, when the form chose them in place of files of another
// source, without the values those reads left in their rows (a value typed for the new files stays). A
// reading that does not go through (lsuccess 10 or 11 when it ends) changes nothing: what was set aside for
// it comes back, and the files stay the form's choice.
class InputReading {
public:
    InputReading();
    ~InputReading();
    InputReading(const InputReading&) = delete;
    InputReading& operator=(const InputReading&) = delete;

private:
    const chosen_files::HeldInput held_; // the input the program held before the choice was taken
    chosen_files::Reading chosen_;
    std::unique_ptr<ReadEntryState> setAside_; // what a read sets, for a reading that does not go through
};

// Begins the part once the new input's files are read, as the input form reads them before its OK: what the
// choice of the files and their reading set for them stays (what a read sets, ReadEntryState, and the input
// the program holds, chosen_files::HeldInput: the graph limits they were read on, the serial run that more
// than 16 files make, the slots' values and header texts).
void beginPartOverFilesRead();
