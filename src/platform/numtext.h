#pragma once
// Numbers as text, exactly as the program writes and reads them: "." as decimal separator whatever
// the locale, no grouping.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

// General form of a single float: 7 significant digits, no trailing zeros or point, a 0 before the
// point below 1, exponent form (1E+07, 1.5E-05) from 1E+07 up and below 1E-04.
std::string generalSingle(float v);
// General form of a double: the same with 15 significant digits (or `digits`, 1 to 17), exponent form from
// 1E+15 up (1E+<digits>).
std::string generalDouble(double v, int digits = 15);
// The general form of a single with as many significant digits (7, 8 or 9) as it takes to read back
// as the same single float.
std::string exactSingle(float v);

// Plain decimal text of a value: integers as their digits, singles and doubles in their general form;
// no blank before or after.
std::string plainText(long long v);
template <std::integral T> std::string plainText(T v) {
    return plainText(static_cast<long long>(v));
}
inline std::string plainText(float v) {
    return generalSingle(v);
}
inline std::string plainText(double v) {
    return generalDouble(v);
}

// Fixed form with exactly `places` decimals, at least one digit before the point, "-" in front of
// negatives; with places 0 the text ends with the point ("4.").
std::string fixedText(double v, int places);

// The line printer's form of a number: a blank (a "-" when negative), the number without the 0 before
// the point of a fraction, then a blank: " 5 ", "-2.5 ", " .5 ".
std::string linePrinterText(long long v);
template <std::integral T> std::string linePrinterText(T v) {
    return linePrinterText(static_cast<long long>(v));
}
std::string linePrinterText(float v);
std::string linePrinterText(double v);

// Tolerant reading of a number typed in a box: the longest leading numeric prefix (blanks anywhere are
// skipped), "." as separator, an optional exponent with E or D; an empty or non-numeric text gives 0,
// and so does a value beyond the range of a double.
double valText(std::string_view text);
// Strict reading: the whole text (blanks around it allowed) must be one number; nothing otherwise.
std::optional<double> strictNumber(std::string_view text);
// The same reading for a number beyond the doubles: a text that is one number in form whose value lies
// above the largest double gives an infinity of its sign, one below the smallest a zero.
std::optional<double> strictNumberUnbounded(std::string_view text);
// The strict reading of a number in the form the program writes and its boxes take, the exponent after an
// E or an e: a record, a context file, a file's trailer. The D of a Fortran exponent ("1D3"), which some
// detector formats write (a FITS card), makes no number there, as no box takes it.
std::optional<double> recordNumber(std::string_view text);

// The single float a number stands for; nothing beyond the single floats. The text that gives back the
// largest single (3.4028235E+38) reads a little beyond it, within half a step of it: it stands for it.
std::optional<float> nearestSingle(double v);
// The single float of a text read strictly (strictNumber); nothing for a text that is no number (an empty
// one included) or beyond the single floats. Fast on the common forms: maps hold millions of them.
std::optional<float> singleOfText(std::string_view text);
