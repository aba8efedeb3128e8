#pragma once
// The several-files dialog: what the program does with several data files (one after the other, side
// by side, added, embedded with computed or forced ratios). The choice lives in g.imult, read later by
// the correction, the map layout, the pixel collector, the curves and the fit.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms/controls.h"

class FMult : public forms::Form {
public:
    FMult();

    forms::Label LMult{this, "LMult"};
    forms::ControlArray<forms::CommandButton> CMult{this, "CMult", {0, 1, 2, 3, 4, 5}};

    void Form_Load() override;
    // A choice: the dialog hides, imult and imultq take the index, Cmult_f runs.
    void CMult_Click(int index);
    // The choice g.imult taken (takeMultChoice). Returns 0.
    int16_t Cmult_f();
};

// A several-files choice as the dialog and the replay of a "Multiple_data_files" record take it:
// imult and imultq set, the record written (history file, and the fast-start file while no fast start
// runs; the forced ratios are angsolr 1 to 3 and that of each further data file), the choice applied (every
// mode below 2 as the serial run), the data corrected and shown (lstat takes the display's result), the
// curves of a filter applied to detector maps regrouped and drawn again, and the serial-run step "DrawMap"
// recorded once. Returns 0.
int16_t takeMultChoice(int16_t imult);

// Why data file `file` (from 1) cannot be embedded with the forced ratio `ratio`: the correction multiplies
// the file's intensities by its ratio, and one that carries every intensity of the file beyond the single
// floats, or to 0, leaves it none. Tried with the correction itself, on the file's map as read
// (correctionKeepsAnIntensity). Nothing when the ratio leaves the file an intensity, when the ratio it has
// leaves it none either, or when no map of the file is kept.
std::optional<std::string> forcedRatioLeavesNoData(int32_t file, float ratio);

// What a choice does by itself, without the history record: 1 serial run (one file at a time, the
// workspace's "serial run" button shown), 2 and 3 the repeated fit function (3 also combines the files'
// errors), 4 and 5 the single function. Any other value applies nothing. Returns 0.
int16_t applyMultChoice(int16_t imult);

// The choice the read buttons apply: side by side (2), except from the 17th data file on, which the
// data-file choice turns into a serial run (1).
int16_t readButtonsMultChoice();

// The input in force validated again and displayed, its several data files corrected in the mode in force
// as the files before them were, the question not asked again: what "next" and the workspace's edits of a
// file's values do with a set already shown. The choice is recorded after the input, so that a replay
// corrects the files the same way. The validation's status (0, or its refusal, which said why).
int16_t validateInModeInForce();
