#include "platform/numtext.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

template <class F> std::string general(F v, int digits) {
    if (v == 0) return "0"; // also -0
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

// Removes the 0 in front of the point of a fraction: "0.5" -> ".5", "-0.5" -> "-.5".
std::string dropLeadingZero(std::string s) {
    if (s.rfind("0.", 0) == 0) return s.substr(1);
    if (s.rfind("-0.", 0) == 0) return "-" + s.substr(2);
    return s;
}

std::string signedField(const std::string& s) {
    return (s[0] == '-' ? s : " " + s) + " ";
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Parses [sign] digits [. digits] [E|D [sign] digits] from the start of s; returns the count of
// characters that form the number (0 when there is no digit in the mantissa).
size_t numberPrefix(std::string_view s, std::string& normalised) {
    size_t i = 0;
    normalised.clear();
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') normalised += '-';
        ++i;
    }
    size_t mantissaDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        normalised += s[i++];
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        normalised += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            normalised += s[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        size_t expDigits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            exp += s[j++];
            ++expDigits;
        }
        if (expDigits > 0) {
            normalised += exp;
            i = j;
        }
    }
    return i;
}

std::optional<double> convert(const std::string& normalised) {
    double v = 0;
    auto r = std::from_chars(normalised.data(), normalised.data() + normalised.size(), v);
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

// Whether a normalised number ([-] digits [. digits] [e [sign] digits]) that the doubles cannot hold lies
// above them rather than below: the decimal exponent of its first significant digit is not negative.
bool aboveTheDoubles(const std::string& normalised) {
    const size_t e = normalised.find('e');
    const std::string_view mantissa = std::string_view(normalised).substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        size_t i = e + 1;
        const bool negative = i < normalised.size() && normalised[i] == '-';
        if (i < normalised.size() && (normalised[i] == '-' || normalised[i] == '+')) ++i;
        for (; i < normalised.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (normalised[i] - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return false; // a zero is held
    // The place of the first significant digit: 0 for the units, 1 for the tens, -1 for the tenths.
    const long long place =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    return place + exponent >= 0;
}

} // namespace

std::string generalSingle(float v) {
    return general(v, 7);
}
std::string generalDouble(double v, int digits) {
    return general(v, digits);
}
std::string exactSingle(float v) {
    std::string s = general(v, 7);
    for (int digits = 8; digits <= 9 && std::isfinite(v); ++digits) {
        // Read as the program reads a box: a double, then the single it holds.
        double back = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), back);
        if (r.ec == std::errc() && static_cast<float>(back) == v) break;
        s = general(v, digits);
    }
    return s;
}

std::string plainText(long long v) {
    return std::to_string(v);
}

std::string fixedText(double v, int places) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
    if (r.ec != std::errc()) return generalDouble(v);
    std::string s(buf, r.ptr);
    if (places == 0) s += '.';
    // A negative value that rounds to zero keeps no sign ("-0.00" reads as 0.00).
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string linePrinterText(long long v) {
    return signedField(std::to_string(v));
}
std::string linePrinterText(float v) {
    return signedField(dropLeadingZero(generalSingle(v)));
}
std::string linePrinterText(double v) {
    return signedField(dropLeadingZero(generalDouble(v)));
}

double valText(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!isBlank(c)) compact += c;
    std::string normalised;
    if (numberPrefix(compact, normalised) == 0) return 0;
    return convert(normalised).value_or(0);
}

namespace {

// The normalised form of a text that is one number whole (blanks around it allowed); nothing otherwise:
// "1E", "1E5x", "1.2.3" stop short.
std::optional<std::string> wholeNumber(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && isBlank(text[a])) ++a;
    while (b > a && isBlank(text[b - 1])) --b;
    std::string_view core = text.substr(a, b - a);
    std::string normalised;
    size_t n = numberPrefix(core, normalised);
    if (n == 0 || n != core.size()) return std::nullopt;
    return normalised;
}

} // namespace

std::optional<double> strictNumber(std::string_view text) {
    const std::optional<std::string> normalised = wholeNumber(text);
    if (!normalised) return std::nullopt;
    return convert(*normalised);
}

std::optional<double> strictNumberUnbounded(std::string_view text) {
    const std::optional<std::string> normalised = wholeNumber(text);
    if (!normalised) return std::nullopt;
    if (const std::optional<double> v = convert(*normalised)) return v;
    const double sign = (*normalised)[0] == '-' ? -1.0 : 1.0;
    return aboveTheDoubles(*normalised) ? sign * HUGE_VAL : sign * 0.0;
}

std::optional<double> recordNumber(std::string_view text) {
    // strictNumber takes a D only as the exponent letter.
    if (text.find_first_of("dD") != std::string_view::npos) return std::nullopt;
    return strictNumber(text);
}

std::optional<float> nearestSingle(double v) {
    constexpr double kEnd = static_cast<double>(FLT_MAX) + 0x1p103;
    if (!(std::fabs(v) < kEnd)) return std::nullopt;
    if (std::fabs(v) > FLT_MAX) return v < 0 ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(v);
}

std::optional<float> singleOfText(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // The common forms at full speed; the program's other forms ("+5", "1D3") through the general reader.
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v))
        return nearestSingle(v);
    const std::optional<double> d = strictNumber(text);
    return d ? nearestSingle(*d) : std::nullopt;
}
