#pragma once
// The texts of the results panel that depend on numbers only: the fit status, the khi2 table fields,
// the scaled start and end values of a row with their exponent, and the values sent back to the fit
// form as the next start values and limits.

#include <cstdint>
#include <string>

namespace rtext {

// The status of the last fit as shown after "eval: "; "" for 0 (no fit) and unknown codes. Status 8 (a fit
// that ended on a bound, or with a width that no longer acts) shows `note`, the final evaluation's own text;
// a fit stopped by command adds it on a line of its own (found at the minimum all the same).
std::string statusText(int16_t ifitstat, const std::string& note = "");
// The same end on one line, for a table: "ends well" for a fit that ended well, else the status's lines read
// on as one and the note after "; "; "" where the panel shows no status.
std::string statusLine(int16_t ifitstat, const std::string& note = "");

// A khi2 figure of the table, right-aligned in 10 characters, and an R% figure in 9: FD2 of the value as a
// single float, or its exponent form where a single cannot hold it or its digits would run past the column.
std::string khi2Field(double value);
std::string ratioField(double value);

// A row's start and end texts, the end value as shown (after the scaling), the exponent text appended to
// both, and the factor the scaling applied (an error is multiplied by it to be shown alike).
struct Scaled {
    std::string start, end, exponent;
    float shownEnd = 0;
    double factor = 1;
};

// The first parameter of a function (its intensity): values of 1000 and more go to thousands, millions,
// ... with an "E3", "E6", ... exponent. `places`: the unit's decimals. In every kind of row a value whose
// digits would run past the column (a magnitude of 1E+11 and more) is scaled so as well.
Scaled scaleFirst(float start, float end, int16_t places);
// The other parameters of a function: a value between 0 and 0.01 goes to thousandths, millionths, ...
// with an "E-3", "E-6", ... exponent.
Scaled scaleOther(float start, float end);
// A background row; the first background row of a block shows values below 0.1 in thousandths.
Scaled scaleBackground(float start, float end, bool first);

// The fit form's value and limit texts for an end value: the limits a factor 3 below and above it (the
// smaller one low, also for a negative value). `first`: the first parameter, shown with 7 decimals
// when it is below 1 in magnitude. Each text reads back as the same single float: more digits where the
// decimals would round it.
struct Feedback {
    std::string value, low, high;
};
Feedback feedback(double value, bool first);

} // namespace rtext
