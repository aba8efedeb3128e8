#include "app/numeric_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "app/logs.h"
#include "platform/forms/controls.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// Length of the character starting at byte i: texts come from the boxes as UTF-8, and an accented
// letter must be reported whole, not as half a character.
size_t charLength(std::string_view s, size_t i) {
    auto lead = static_cast<unsigned char>(s[i]);
    size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    size_t k = 1;
    while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
    return k;
}

struct CharCheck {
    std::string bad = "0";             // offending character, "0" when the text is valid
    size_t firstE = std::string::npos; // byte position of the first capital E
};

// Every character must match exactly one of the first n table entries; a second capital "E" spoils the
// text (mantissa E exponent has only one). The last bad character is the one reported.
CharCheck checkChars(std::string_view text, int16_t n) {
    CharCheck c;
    const long entries = std::clamp<long>(n, 0, g.validChars.ubound());
    for (size_t i = 0; i < text.size();) {
        size_t len = charLength(text, i);
        std::string_view ch = text.substr(i, len);
        bool bad = false;
        if (ch == "E") {
            if (c.firstE == std::string::npos)
                c.firstE = i;
            else
                bad = true;
        }
        int matches = 0;
        for (long k = 1; k <= entries; ++k)
            if (g.validChars(k) == ch) ++matches;
        if (matches != 1) bad = true;
        if (bad) c.bad = std::string(ch);
        i += len;
    }
    return c;
}

// Exponent: a whole number within the 16-bit range the program counts it in.
std::optional<int> readExponent(std::string_view s) {
    auto v = strictNumber(s);
    if (!v || *v != std::trunc(*v) || *v < INT16_MIN || *v > INT16_MAX) return std::nullopt;
    if (s.find_first_of(".eEdD") != std::string_view::npos) return std::nullopt; // digits only
    return static_cast<int>(*v);
}

// Mantissa times ten to the exponent, one single-precision product per step as the program has always
// computed it. The loop stops once the value has left the single range (infinite or zero), which happens
// within a few dozen steps; such a value is no number the user can have meant.
std::optional<std::string> rebuildExponent(std::string_view mantissaText, std::string_view exponentText) {
    auto mantissa = strictNumber(mantissaText);
    auto exponent = readExponent(exponentText);
    if (!mantissa || !exponent || std::abs(*mantissa) > std::numeric_limits<float>::max())
        return std::nullopt;
    float v = static_cast<float>(*mantissa);
    for (int i = 0; i < *exponent && std::isfinite(v) && v != 0; ++i) v = v * 10.0f;
    for (int i = 0; i < -*exponent && v != 0; ++i) v = static_cast<float>(v * 0.1);
    if (!std::isfinite(v) || (v == 0 && *mantissa != 0)) return std::nullopt;
    return generalSingle(v);
}

// The text itself when it reads as a number that a single float holds (a 0 only for a 0).
std::optional<std::string> asItStands(std::string_view text) {
    const std::optional<double> v = strictNumber(text);
    const std::optional<float> single = v ? nearestSingle(*v) : std::nullopt;
    if (!single || (*single == 0 && *v != 0)) return std::nullopt;
    return std::string(text);
}

// Whether the text is the general form (7 digits, or as many as reading it back takes) of the single it
// stands for.
bool ownSingleForm(std::string_view text) {
    const std::optional<double> v = strictNumber(text);
    if (!v) return false;
    const std::optional<float> single = nearestSingle(*v);
    return single && (text == generalSingle(*single) || text == exactSingle(*single));
}

// A decimal number as digits and the count of them before the point: 0.d1d2... x 10^point.
struct Decimal {
    bool negative = false;
    std::string digits; // empty for zero
    int point = 0;
};

// The seven significant digits of the general form of a single float.
Decimal sevenDigits(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf)); // [-]d.dddddde±XX
    Decimal d;
    if (s.front() == '-') {
        d.negative = true;
        s.remove_prefix(1);
    }
    size_t e = s.find('e');
    for (char ch : s.substr(0, e))
        if (ch != '.') d.digits += ch;
    int exponent = 0;
    std::string_view ex = s.substr(e + 1);
    if (ex.front() == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.negative = false;
    return d;
}

// Rounds to `places` decimals, ties to even.
void roundDecimal(Decimal& d, int places) {
    long keep = static_cast<long>(d.point) + places;
    if (keep >= static_cast<long>(d.digits.size())) return;
    if (keep < 0) {
        d = Decimal{};
        return;
    }
    std::string rest = d.digits.substr(static_cast<size_t>(keep));
    d.digits.resize(static_cast<size_t>(keep));
    bool lastOdd = !d.digits.empty() && (d.digits.back() - '0') % 2 == 1;
    bool above = rest.find_first_not_of('0', 1) != std::string::npos;
    bool up = rest[0] > '5' || (rest[0] == '5' && (above || lastOdd));
    if (up) {
        int i = static_cast<int>(d.digits.size()) - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++d.digits[static_cast<size_t>(i)];
        else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d = Decimal{};
}

std::optional<std::string> fd2Text(float value, int16_t digits, int32_t places) {
    if (digits < 0 || places < 0 || !std::isfinite(value)) return std::nullopt;

    // Rounding to `places` decimals, decided on the exact value of the single float (2.5 -> 2,
    // -1.25 -> -1.2). No single float has more than 149 decimals, so larger counts change nothing.
    char buf[256];
    auto w = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed,
                           std::min(places, 149));
    if (w.ec != std::errc()) return std::nullopt;
    float rounded = 0;
    auto r = std::from_chars(buf, w.ptr, rounded, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::nullopt;

    // Its seven significant digits written with exactly `places` decimals. Only the decimals that
    // can survive the cut are written out.
    Decimal d = sevenDigits(rounded);
    roundDecimal(d, places);
    const size_t cut = static_cast<size_t>(digits) + 1;
    const size_t shown = std::min(static_cast<size_t>(places), cut);
    std::string integer = d.negative ? "-" : "";
    std::string fraction;
    if (d.point > 0) {
        integer += d.digits.substr(0, std::min(d.digits.size(), static_cast<size_t>(d.point)));
        integer.append(static_cast<size_t>(d.point) - std::min(d.digits.size(), static_cast<size_t>(d.point)),
                       '0');
        if (d.digits.size() > static_cast<size_t>(d.point))
            fraction = d.digits.substr(static_cast<size_t>(d.point));
    } else {
        integer += '0';
        if (!d.digits.empty()) fraction = std::string(static_cast<size_t>(-d.point), '0') + d.digits;
    }
    fraction.resize(shown, '0');

    // The cut keeps the first digits + 1 characters. It never reaches into the integer part: a
    // longer integer part is returned whole, so that a narrow column widens instead of losing digits.
    if (integer.size() > cut) return integer;
    std::string text = integer + "." + fraction;
    text.resize(std::min(text.size(), cut));
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string fd2Diagnostic(float value, int16_t digits, int32_t places) {
    return "FD2 value=" + plainText(value) + " digits=" + plainText(digits) + " places=" + plainText(places);
}

// A value beyond the single range comes from arithmetic that overflowed before it was shown: it is
// written as what it is, and only the debug log hears of it. A bad width or decimal count is the
// caller's fault and is shown.
std::optional<std::string> fd2Failed(float value, int16_t digits, int32_t places) {
    if (digits >= 0 && places >= 0 && !std::isfinite(value)) {
        writeLog(fd2Diagnostic(value, digits, places));
        return plainText(value);
    }
    forms::MsgBox(fd2Diagnostic(value, digits, places));
    return std::nullopt;
}

} // namespace

TextSource sourceOf(const forms::TextBox& box) {
    return box.Typed() ? TextSource::Typed : TextSource::Written;
}

std::string checkNumText(std::string text, int16_t n, TextSource source) {
    g.badChar = "0";
    std::string_view body = text;
    // Boxes often keep a blank after the number; it ends the text without being checked.
    if (!body.empty() && body.back() == ' ') body.remove_suffix(1);
    CharCheck c = checkChars(body, n);
    g.badChar = c.bad;
    if (c.firstE == std::string::npos) return text;
    // A text the program wrote stands for the single it was written from: rebuilt again by repeated
    // products it would drift by a step at each reading. What the user types is worked out once.
    const bool written =
        source == TextSource::Written || (source == TextSource::Unknown && ownSingleForm(body));
    // The rebuild runs on a refused text too: the caller shows what comes back beside the bad character.
    // After a second "E" nothing more is read.
    std::string_view exponent = body.substr(c.firstE + 1);
    const std::optional<std::string> value =
        written ? asItStands(body)
                : rebuildExponent(body.substr(0, c.firstE), exponent.substr(0, exponent.find('E')));
    if (!value) {
        if (g.badChar == "0") g.badChar = "E";
        return text;
    }
    return *value;
}

std::string numTextE(std::string text, int16_t n) {
    return checkChars(text, n).bad;
}

std::optional<float> typedSingle(const std::string& text) {
    const std::optional<double> v = shownIfRefused(checkTypedSingle(text));
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

std::string FD2(float value, int16_t digits, int32_t places) {
    auto text = fd2Text(value, digits, places);
    if (!text) text = fd2Failed(value, digits, places);
    return text.value_or("");
}

std::string FD2exact(float value, int16_t digits, int32_t places) {
    const std::optional<std::string> text = fd2Text(value, digits, places);
    if (text && static_cast<float>(valText(*text)) == value) return *text;
    return exactSingle(value);
}

std::string FD2pad(float value, int16_t digits, int32_t places) {
    auto text = fd2Text(value, digits, places);
    if (!text) text = fd2Failed(value, digits, places);
    if (!text) return "";
    if (text->size() < static_cast<size_t>(digits))
        text->insert(0, static_cast<size_t>(digits) - text->size(), ' ');
    return *text;
}

bool beyondSingleRange(const std::string& text) {
    const std::optional<double> v = strictNumberUnbounded(text);
    return v && !nearestSingle(*v);
}

bool badCharacter(const std::string& text) {
    return g.badChar != "0" && !(g.badChar == "E" && beyondSingleRange(text));
}

TypedNumber checkTypedNumber(const std::string& text, bool whole, double lo, double hi, TextSource source) {
    const std::string checked = checkNumText(text, g.nValidNum, source);
    if (badCharacter(checked))
        return {std::nullopt, "There is an invalid character:  " + g.badChar + "\n\r" + text};
    if (beyondSingleRange(checked)) return {std::nullopt, std::string(kBeyondSingleRange) + ":  " + text};
    std::optional<double> v = strictNumber(checked);
    if (!v) return {std::nullopt, "This is not a number:  " + text};
    if (std::fabs(*v) > FLT_MAX) v = *nearestSingle(*v);
    if ((whole && *v != std::trunc(*v)) || *v < lo || *v > hi)
        return {std::nullopt, "The value " + text + " is not " + (whole ? "a whole number" : "a number") +
                                  " from " + plainText(lo) + " to " + plainText(hi)};
    return {v, {}};
}

std::optional<double> shownIfRefused(const TypedNumber& n, const std::string& naming) {
    if (!n.value) forms::MsgBox(naming + n.refusal);
    return n.value;
}

std::optional<double> typedNumber(const std::string& text, bool whole, double lo, double hi,
                                  TextSource source) {
    return shownIfRefused(checkTypedNumber(text, whole, lo, hi, source));
}

TypedNumber checkTypedSingle(const std::string& text, TextSource source) {
    TypedNumber n = checkTypedNumber(text, false, -FLT_MAX, FLT_MAX, source);
    if (!n.value) return n;
    // What the user typed is the number the check worked out by its steps of ten, as the Enter key of a
    // file row's box stores it, so that one text gives one value whichever way it is taken; any other text
    // the single it stands for.
    const std::optional<float> v =
        nearestSingle(source == TextSource::Typed ? *n.value : strictNumber(text).value_or(*n.value));
    if (!v) return {std::nullopt, std::string(kBeyondSingleRange) + ":  " + text};
    // A number no single holds but as 0 (4.9e-324) is not the 0 it would silently become.
    if (*v == 0 && *n.value != 0)
        return {std::nullopt, std::string("This number ") + kTooSmallForSingle + ":  " + text};
    return {*v, {}};
}

TypedNumber checkContextValue(ContextValue kind, const std::string& text, ValueEntry entry,
                              TextSource source) {
    TypedNumber n = checkTypedSingle(text, source);
    if (!n.value) return n;
    if (const auto why = contextValueRefusal(kind, *n.value, entry)) {
        std::string name = contextValueName(kind);
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return {std::nullopt, name + " " + *why + ":  " + text};
    }
    return n;
}

std::string exponentText(double value, size_t width) {
    if (!std::isfinite(value) || value == 0) return plainText(value);
    std::string text;
    for (int digits = 7; digits >= 1; --digits) {
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
        const std::string_view s(buf, static_cast<size_t>(r.ptr - buf)); // [-]d.ddde±XX
        const size_t e = s.find('e');
        std::string mantissa(s.substr(0, e));
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0') mantissa.pop_back();
            if (mantissa.back() == '.') mantissa.pop_back();
        }
        text = mantissa + "E" + std::string(s.substr(e + 1));
        if (text.size() <= width) break;
    }
    return text;
}

std::string FD2column(double value, int16_t digits, int32_t places) {
    const auto single = static_cast<float>(value);
    std::string text;
    if (std::isfinite(single)) text = FD2(single, digits, places);
    if (!std::isfinite(single) || text.size() > static_cast<size_t>(std::max<int16_t>(digits, 0)) + 1)
        text = exponentText(value, static_cast<size_t>(std::max<int16_t>(digits, 1)));
    if (text.size() < static_cast<size_t>(std::max<int16_t>(digits, 0)))
        text.insert(0, static_cast<size_t>(digits) - text.size(), ' ');
    return text;
}
