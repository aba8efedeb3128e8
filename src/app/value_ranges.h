#pragma once
// What a file's context value can mean, one rule wherever it enters: a detector file's header, a values
// line of a history, a context file of datv, a box of the classic or the batch input, a run-table or an
// acquisition command file. A value outside its range would be taken without a word and give a wrong
// result later (a negative monitor turns half the cells negative, a transmission of 1e30 drops most of the
// selected cells), so each entry refuses it where it enters, naming the card, the line and field, or the box.
// The rule knows values alone: how a text becomes a number is the business of the entry that reads it.

#include <optional>
#include <string>
#include <string_view>

enum class ContextValue {
    Monitor,      // above 0
    CountTime,    // not below 0
    Transmission, // above 0 and at most 1 (0 too in a file's row, and below 0 a data file's: see ValueEntry)
    Wavelength,   // above 0
    Distance,     // above 0, at most kDistanceReach
    CellSize,     // above 0
    Thickness,    // above 0 (0 too in a file's row: see ValueEntry)
    Radius,       // beam-catcher radius, not below 0
    CentreX,      // finite, at most kCentreReach from 0
    CentreY,
    // The correction's constants of the classic input, which its boxes and its record hold.
    WaterFactor,    // not below 0 (0 is taken as 1)
    CadmiumAverage, // any single: the cadmium correction runs only when both constants are above 0
    CadmiumMonitor,
};

// Where a value enters. In a file's row of the classic input and in a history's values line a transmission
// or a thickness of 0 means something: the correction takes a data file's 0 as 1 and leaves out a role
// whose transmission is 0; so does a batch rank's transmission of 0. Elsewhere (the batch's roles, the
// readers, where 0 stands for "not given", the context files) it is refused.
// A data file's transmission may also lie below 0, down to -1: the correction takes its size in every
// factor and inverts the file's intensities (a batch rank is corrected as a data file). A role's may not.
enum class ValueEntry {
    Any,        // a role's value, or one of no file in particular
    FileRow,    // a role's row of the classic input, or its values line
    DataFile,   // a data file's value where 0 stands for "not given": its header
    DataFileRow // a data file's row of the classic input, its values line, or a batch rank
};

// A beam centre may lie off the detector (the beam was moved, a part of the detector is read), but each
// coordinate at most this many cells from 0: the filter's radii and corners (whole numbers up to 32767)
// then still reach every cell of the largest map from it, and the pixel windows built around a centre stay
// far inside the integers.
inline constexpr double kCentreReach = 20000;

// The longest sample-detector distance, in mm, the program takes: a kilometre, far beyond any instrument;
// 1e30 is a typing error, not a set-up.
inline constexpr double kDistanceReach = 1000000;

// Why a number that no normal single float holds (0 aside) is refused wherever it enters, a value or a typed
// number: a value the corrections divide by would overflow, and one below the smallest single would be taken
// as the 0 it silently becomes. The smallest normal single and the one after it are refused too: written with
// seven digits, as every single is, they read 1.175494E-38, below the smallest.
inline constexpr const char* kTooSmallForSingle = "is too small for a single float (below 1.175495E-38)";

// "the monitor", "the beam-catcher radius" ...
const char* contextValueName(ContextValue kind);

// What the value must be ("must be above 0", "must lie above 0 and at most 1" ...), or nothing when `v`
// can be such a value where it enters. Not a finite number, and a number too small for a normal single
// float (a value the corrections divide by would overflow) or whose seven-digit text reads below the smallest
// one (the value written in a file could not be read back), are refused for every kind.
std::optional<std::string> contextValueRefusal(ContextValue kind, double v,
                                               ValueEntry entry = ValueEntry::Any);

// An item of a context file or a record (plain decimal text, "." separator) as a value of its kind.
struct CheckedValue {
    std::optional<float> value;
    // Why not, when there is no value: "is not a number", or the rule's "must not be below 0".
    std::string refusal;
};
CheckedValue contextItem(ContextValue kind, std::string_view text, ValueEntry entry = ValueEntry::Any);
