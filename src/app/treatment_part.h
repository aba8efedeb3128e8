#pragma once
// A data input of another data source than the data in force begins a new part of the treatment (the
// user's next work in the same run, two histories joined in an editor, the user's work before a replay),
// which goes on as it does in a fresh program: what the part before set up on its data goes with them. A
// data input of the same source goes on from the treatment in force: the input validated again (a centre, a
// ratio or a transmission typed) and the next file keep the filter, the settings and the fit, which a stored
// group and the model view then take. The input form and the replay begin a part by this one rule.

#include <cstdint>

// Whether a data input of `source` (a data-source id) begins a new part: the data validated last, which are
// in force, are of another source. Before any data are validated, none does.
bool beginsPart(int16_t source);

// Begins the part, before its files are read (the replay reads them after): the model and all the fit left
// (the results panel, and final_matrix.txt rewritten with it), the model view, filter and holes, the map and
// graph settings (the abscissa the curves were stored over), the several-files mode and serial run, and the
// wavelength a map gave the Q of curves read after it. The windows that show them (the fit window's
// catalogue of models too) are closed, and open as a fresh start opens them. No data are in force until the
// new input is validated.
void beginPart();

// The input form's reading, before its files are read: files that would begin a new part are read as a
// fresh program reads them, on no graph limits (a curve's reader sets its own, a map's reading its intensity
// maximum only). A reading that does not go through puts the limits back.
void beforeReadingOfInput();

// Begins the part once the new input's files are read, as the input form reads them before its OK: what the
// choice of the files and their reading set for them stays (the graph limits they were read on, the serial
// run that more than 16 files make).
void beginPartOverFilesRead();
