#pragma once
// What a file's context value can mean, one rule wherever it enters: a detector file's header, a values
// line of a history, a context file of datv, a box of the classic or the batch input, a run-table or an
// acquisition command file. A value outside its range would be taken without a word and give a wrong
// result later (a negative monitor turns half the cells negative, a transmission of 1e30 drops most of the
// selected cells), so each entry refuses it where it enters, naming the card, the line and field, or the box.

#include <optional>
#include <string>

#include "app/numeric_text.h"

enum class ContextValue {
    Monitor,      // above 0
    CountTime,    // not below 0
    Transmission, // above 0 and at most 1
    Wavelength,   // above 0
    Distance,     // above 0, at most kDistanceReach
    CellSize,     // above 0
    Thickness,    // above 0
    Radius,       // beam-catcher radius, not below 0
    CentreX,      // finite and within reach of the detector
    CentreY,
};

// A beam centre may lie off the detector (the beam was moved, a part of the detector is read), but not
// further from its corner than this many cells: no detector comes near it, and the pixel windows built
// around a centre stay far inside the integers.
inline constexpr double kCentreReach = 100000;

// The longest sample-detector distance, in mm, the program takes: a kilometre, far beyond any instrument;
// 1e30 is a typing error, not a set-up.
inline constexpr double kDistanceReach = 1000000;

// "the monitor", "the beam-catcher radius" ...
const char* contextValueName(ContextValue kind);

// What the value must be ("must be above 0", "must lie above 0 and at most 1" ...), or nothing when `v`
// can be such a value. Not a finite number, and a number too small for a normal single float (a value the
// corrections divide by would overflow), are refused for every kind.
std::optional<std::string> contextValueRefusal(ContextValue kind, double v);

// A text typed or read as such a value: checkTypedSingle's checks (characters, a number, within the
// single floats, not a number that only a 0 stands for), then the range. The refusal reads
// "The transmission must lie above 0 and at most 1:  5".
TypedNumber checkContextValue(ContextValue kind, const std::string& text);
