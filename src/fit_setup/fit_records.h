#pragma once
// The fit's records: datv/FitContext.txt, datv/FITdat.txt, the fit block of the history file, the
// previous-parameter layers, and their replay.

#include <cstdint>
#include <optional>
#include <string>

#include "app/history.h"

// The fit block of the form's rows and the parameter table: the box texts, one part per data file when
// the model is repeated over the files.
history::FitBlock fitBlockOfForm();
// Writes the fifteen context lines to datv/FitContext.txt; false (with a message) when it could not.
bool writeFitContextFile();
// Writes datv/FITdat.txt and appends the fit block to the history file, and sets icofac from the
// cofactor texts; false (with a message) when a file could not be written.
bool writeFitRecords();
// Keeps the start values parr0 as the newest previous-parameter layer, with the model's signature.
void pushParameterLayer();
// What identifies the model's layout (fit class, background, slots, tilt and centre rows).
std::string modelSignature();

// The fit context into the fit window (the workspace's CFit_f): from the open block while a reading mode
// is on (the context and "dimension" lines), else from datv/FitContext.txt; then the fit-type codes.
// 1, with a message naming the line, when the cycle count read is one the fit window refuses: the context
// stays as it was (a block's refusal also clears the form).
int16_t readFitContext();

// The set-up of a step the program plays (FitOK_f): 0, or 1 when the fit window refuses it. With
// `refusal`, the window's message is held back and put there, for the replay to name the line with it.
int16_t playedSetUp(std::string* refusal);

// The replay of a "FIT" / "FIT_repeated" block read from `in` (positioned after the keyword): the context,
// then the model on the fit form, then its set-up; 0, or 1 when the block is refused (the form is then
// cleared): a block that does not read names its line itself, a set-up the fit window refuses gives its
// reason in `refusal`. The "FitTest" line after the block is left for the replay.
int16_t replayFitRecord(history::ReplayReader& in, bool repeated, std::string* refusal = nullptr);
// The replay of a "FitContext" record: the next previous-parameter layer, recorded as a serial-run step.
int16_t replayFitContextRecord(const std::string& layerLine);
// The replay of the "FitOK" and "FitTest" records. `stoppedAt`: the stop mark of a fit the user ended,
// where the replayed fit is ended too. 1 when the set-up is refused (its reason in `refusal`, as
// playedSetUp gives it) or the fit failed (its message shown, `refusal` left empty).
int16_t replayFitOKRecord(std::optional<history::FitStop> stoppedAt = std::nullopt,
                          std::string* refusal = nullptr);
int16_t replayFitTestRecord(std::string* refusal = nullptr);
// The serial run's "FitOK" step: as the replay's, with the message that stops the run; 0, or 1 when
// the fit failed.
int16_t playFitOKStep(std::optional<history::FitStop> stoppedAt = std::nullopt);
