#pragma once
// Numbers typed by the user and numbers shown in columns: the check of a typed text against the table of
// valid characters, and the fixed-decimals formatter with its width cut.

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/value_ranges.h"

namespace forms {
class TextBox;
}

// Who wrote a number text, which decides how an exponent in it is taken.
enum class TextSource {
    // Not told: a text in the general form of the single it stands for ("9.23E+10", "3.730316E-30", as
    // the program writes them) is taken as it stands, any other exponent text is worked out.
    Unknown,
    // The user's typing: every exponent text is worked out, whatever its form.
    Typed,
    // The program's own text (a box it filled, a record, a file it wrote): taken as it stands, so that
    // reading it again never moves it.
    Written,
};
// A box's text: typed when the user edited it since the program last set it, else written.
TextSource sourceOf(const forms::TextBox& box);

// Checks `text` against the first n entries of g.validChars. Sets g.badChar to "0" when the text is
// valid, else to the offending character (the last one when there are several). A single blank at the end
// is allowed whatever the table holds. A valid text holding a capital "E" (mantissa E exponent) comes back
// as the plain decimal text of its single-float value, worked out by repeated single products, or as it
// stands (without the blank at its end), as `source` says. An "E" text that does not read as a number, or
// whose value leaves the single-float range, is refused with g.badChar "E". Any refused text, and any text
// without "E", is returned unchanged.
std::string checkNumText(std::string text, int16_t n, TextSource source = TextSource::Unknown);

// The same character check, without the trailing-blank allowance and without touching g: "0" when every
// character is valid, else the offending character.
std::string numTextE(std::string text, int16_t n);

// `value` rounded to `places` decimals (ties to even), written with exactly that many decimals from its
// seven significant digits, then cut to `digits` + 1 characters (a point left at the end is dropped). An
// integer part longer than the cut is returned whole: a column widens rather than show a wrong number.
// Negative digits or places show a message and give "". A value that is not finite (an overflow on the
// way) is written as such ("Infinity", "NaN"), the diagnostic going to the debug log alone.
std::string FD2(float value, int16_t digits, int32_t places);

// Whether the text is one number (as strictNumber reads it) beyond the single-float range: one that stands
// for no single, the largest (3.4028235E+38, however it is written) taken; and what the message that
// refuses it says.
bool beyondSingleRange(const std::string& text);
inline constexpr const char* kBeyondSingleRange =
    "This number is beyond the single-precision range (the largest magnitude a single takes is "
    "3.4028235E+38)";
// After checkNumText(text, n): whether g.badChar refuses the text for a character. The "E" of a value
// beyond the single floats is no bad character: the number check names that value as what it is.
bool badCharacter(const std::string& text);

// A number typed in a box: every character from the first g.nValidNum entries of the valid characters
// (else the message "There is an invalid character:  " with the character), the whole text one number
// (else "This is not a number:  " with the text) within the single-float range (else kBeyondSingleRange
// with the text), whole when `whole` and within lo .. hi (else a message giving what is allowed). A number
// that stands for the largest single gives that single. Nothing when refused.
// `source` says how an exponent in the text is taken (checkNumText).
std::optional<double> typedNumber(const std::string& text, bool whole = false, double lo = -FLT_MAX,
                                  double hi = FLT_MAX, TextSource source = TextSource::Unknown);

// typedNumber's checks without the message box: the number, or the message that refuses the text.
struct TypedNumber {
    std::optional<double> value;
    std::string refusal;
};
TypedNumber checkTypedNumber(const std::string& text, bool whole = false, double lo = -FLT_MAX,
                             double hi = FLT_MAX, TextSource source = TextSource::Unknown);
// The number of a check; nothing once the message that refuses its text is shown, `naming` put in front
// of it ("The transmission of rank 3: ").
std::optional<double> shownIfRefused(const TypedNumber& n, const std::string& naming = {});

// A number typed in a box as the single its text stands for: typedNumber's checks and messages, then the
// number of the text as it stands; for a text the user typed (`source`), the single of the number the
// check worked out by steps of ten, as a file row's box stores it.
std::optional<float> typedSingle(const std::string& text);
// The same without the message box: the single (as a double), or the message that refuses the text.
TypedNumber checkTypedSingle(const std::string& text, TextSource source = TextSource::Unknown);

// A text typed or read as a context value (app/value_ranges.h): checkTypedSingle's checks, then the rule of
// the value where it enters. The refusal reads "The transmission must lie above 0 and at most 1:  5".
TypedNumber checkContextValue(ContextValue kind, const std::string& text, ValueEntry entry = ValueEntry::Any,
                              TextSource source = TextSource::Unknown);

// FD2's text when it reads back as the same single float; otherwise the single's general form with the
// digits it takes to read back so (a value put into a box the program reads again).
std::string FD2exact(float value, int16_t digits, int32_t places);

// FD2's text, right-aligned with blanks in a field of `digits` characters.
std::string FD2pad(float value, int16_t digits, int32_t places);

// The exponent form of a double ("1.82591E+58", "-2E+11"), with the most significant digits, seven at most,
// that keep it within `width` characters (one at least): a number that no single float holds, or whose
// fixed decimals would run past its column. "NaN" and "Infinity" for what is no finite number.
std::string exponentText(double value, size_t width);

// FD2 of the value as a single float, right-aligned in a column of `digits` characters; a value beyond the
// singles, or whose integer digits run past the column, in its exponent form within the column.
std::string FD2column(double value, int16_t digits, int32_t places);
