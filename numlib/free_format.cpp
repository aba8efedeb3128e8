/*
 * A line of numbers is cut into comma-ended fields, and each field is converted to a float by a
 * small state machine. RDVLINE fetches 80 characters, HENTRAA blanks out foreign characters, cuts
 * one field after another and hands it to HCONVNB, which answers with a status. The first bad
 * status ends the work on the line and prints a message; numbers converted before it stay in the
 * array.
 */
#include "free_format.h"

#include <cmath>
#include <cstdio>

namespace numlib {
namespace {

// A character outside this set becomes a blank and so separates numbers: "12abc34" at the start of
// a line gives 12 and 34.
constexpr std::string_view CharacterSet = "0123456789-.+EeDd ,;";

void say(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

// One pass from left to right, finished by the comma; `value` is written only on success.
// "-1.5E2," collects sign -1, integer part 1, fraction 0.5 and exponent 2, and gives -150. A lone
// comma gives 0.
int HCONVNB(const std::string& field, float& value) {
    int mode = 1;     // 1 integer digits, 2 fraction digits, 3 exponent digits
    int signSlot = 1; // 1 mantissa, 2 exponent, 3 no sign allowed
    double integerPart = 0.0, fractionPart = 0.0, weight = 0.1;
    long long exponent = 0;
    int signs[2] = {1, 1};
    const int n = std::min<int>(NumberField, static_cast<int>(field.size()));
    for (int k = 0; k < n; ++k) {
        const char c = field[k];
        if (c >= '0' && c <= '9') {
            const int d = c - '0';
            signSlot = 3;
            if (mode == 1) {
                integerPart = 10.0 * integerPart + d;
            } else if (mode == 2) {
                fractionPart += d * weight;
                weight *= 0.1;
            } else if (exponent < 100000) { // far beyond any float; keeps the integer from overflowing
                exponent = 10 * exponent + d;
            }
        } else if (c == '-' || c == '+') {
            // A digit or a point closes the sign slot and an exponent letter opens it again, so
            // "1-2" is refused while "1E-2" is not.
            if (signSlot == 3) return MisplacedSign;
            signs[signSlot - 1] = c == '-' ? -1 : 1;
        } else if (c == '.') {
            mode = 2;
            signSlot = 3;
        } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            mode = 3;
            signSlot = 2;
        } else if (c == ',') {
            // The mantissa is rounded to single precision before the power of ten is applied,
            // which can affect the last digits of the result.
            const float mantissa = static_cast<float>(integerPart + fractionPart);
            double v = signs[0] * static_cast<double>(mantissa);
            if (mode == 3) v *= std::pow(10.0, static_cast<double>(signs[1] * exponent));
            value = static_cast<float>(v);
            return Converted;
        } else if (c == ';') {
            return BadField;
        }
    }
    return BadField;
}

int HENTRAA(std::string& line, int length, Values& values) {
    if (static_cast<int>(line.size()) < length) line.resize(length, ' ');
    // Positions count from 1 as in the text of a line.
    auto at = [&line](int pos) -> char& { return line[pos - 1]; };
    for (int pos = 1; pos <= std::min(MaxValues, length); ++pos)
        if (CharacterSet.find(at(pos)) == std::string_view::npos) at(pos) = ' ';
    values.fill(0.0f);

    int end = length;
    while (end >= 1 && at(end) == ' ') --end;
    // A blank line is no error: all elements stay 0.0, including the count in element 40.
    if (end == 0) return Converted;
    if (end != length && at(end) != ',') at(++end) = ',';

    int n = 0;
    int status = Converted;
    int pos = 1;
    while (pos <= end) {
        std::string field(NumberField, ' ');
        while (pos <= end && at(pos) == ' ') ++pos;
        int used = 0;
        bool ended = false;
        auto put = [&](char c) {
            // The comma takes one of the 25 places, so a number has at most 24 characters.
            if (used == NumberField) return false;
            field[used++] = c;
            return true;
        };
        while (!ended && pos <= end) {
            const char c = at(pos) == ' ' ? ',' : at(pos);
            if (!put(c)) {
                status = BadField;
                break;
            }
            ended = c == ',';
            // A number that runs to the last column has no room in the line for its comma, so the
            // comma is added to the field only.
            if (!ended && pos == length) {
                if (!put(',')) {
                    status = BadField;
                    break;
                }
                ended = true;
            }
            ++pos;
        }
        if (status != Converted) break;
        // Tested before the conversion, so a 41st number never reaches values[40], past the end of
        // the array.
        if (++n > MaxValues) {
            status = TooManyValues;
            break;
        }
        status = HCONVNB(field, values[n - 1]);
        if (status != Converted) break;
    }

    switch (status) {
    case Converted:
        // The count is stored only on success, so the status must be checked before element 40 is
        // taken as one.
        if (n < MaxValues) values[MaxValues - 1] = static_cast<float>(n);
        break;
    case BadField:
        say(" PLUS DE" + formatI(NumberField, 3) + " CARACTERES DANS LE NOMBRE    " + formatI(n, 3));
        say("HENTRAA char chain : " + line.substr(0, std::min(MaxValues, length)));
        // The operator is not asked to confirm: the library runs inside programs without a console.
        break;
    case MisplacedSign:
        say(" SIGNE MAL PLACE DANS LE NOMBRE" + formatI(n, 3));
        break;
    case TooManyValues:
        say(" NOMBRE DE DONNEES SUPERIEUR A 40");
        break;
    }
    return status;
}

int RDVLINE(TextIn& file, Values& values) {
    std::string line;
    // The answer is dropped: end of file leaves a blank field, which HENTRAA converts like a blank
    // line, so the status does not tell the two apart.
    file.readField(line, 80);
    return HENTRAA(line, 80, values);
}

int RDVALS(TextIn& file, Values& values) {
    return RDVLINE(file, values);
}

} // namespace numlib
