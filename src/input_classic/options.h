#pragma once
// The correction options of the classic input form: binning, monitor normalisation and smoothing
// cycles, and the small settings files they rewrite.

#include <cstdint>
#include <string>

#include "app/numeric_text.h"

// What a fresh program starts with: the design values of the input form (the threshold box's "0.2",
// "norm to 1st monit", "no binning").
constexpr float kFreshCalThresh = 0.2f;
constexpr int16_t kFreshNormMonit = 1;
constexpr float kFreshBinning = 1.0f;

struct OptionStep {
    bool changed; // false: a value outside the cycle stays, with its caption
    float value;
    const char* caption;
};

// 1 -> 2 -> 4 -> 1, compared exactly.
OptionStep nextBinning(float binning);
// The caption of a binning factor; nothing for a value outside the cycle.
const char* binningCaption(float binning);
// 1 (norm to the first monitor) -> 0 (off) -> 2 (divide by the monitor) -> 1.
OptionStep nextNormMonit(int16_t inormMonit);
// The caption of a normalisation state; nothing for a value outside the cycle.
const char* normMonitCaption(int16_t inormMonit);

// The classic input's threshold box, when the form is loaded, shows the calibration threshold in force
// (which the batch input sets too).
void showCalThreshInInput();

// The calibration threshold a box's text gives, a finite single; or the message that refuses the text,
// naming the box. The threshold boxes of both inputs take their text through it, at Enter and again when
// their input is confirmed.
TypedNumber calThreshOfText(const std::string& text);

// The water factor (WaterFactor) or a cadmium constant (CadmiumAverage, CadmiumMonitor) as its box shows
// it: a finite single by the rule of every box, blanks no part of it, an empty water factor box or a 0 there
// giving 1; or the message that refuses the text, naming the box. Enter in the box and OK take it so.
TypedNumber correctionConstantOfBox(const forms::TextBox& box, ContextValue kind);

// The calibration type of the corrections (nnormt) from the method LCCalMeth, when the input has a
// calibration file: 1 "cell_by_cell", 2 "line_column"; any other method or no file leaves it.
void takeCalibrationMethod();

// datv/Csmooth.txt: ismooth and tsmooth, each alone on its line in print form.
void writeCsmooth();
// One line, rewritten whole: datv/CalMeth.txt, datv/CWavDist.txt.
void writeSettingLine(const std::string& relativePath, const std::string& line);
