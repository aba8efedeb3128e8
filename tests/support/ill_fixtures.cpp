/*
 * Assembles the text of an ILL run block by block, from the run marker through title,
 * floating-point values and counts to the optional errors. Test data goes to fixed lines and
 * fields, and the rest is filler.
 */
#include "support/ill_fixtures.h"

#include <cstdio>

namespace {

std::string floatLine(const std::vector<double>& v) {
    std::string line;
    char field[32];
    for (double x : v) {
        // Right-aligned in 16 characters: 6 becomes two blanks and 6.00000000E+00.
        std::snprintf(field, sizeof field, "%16.8E", x);
        line += field;
    }
    return line + "\n";
}

} // namespace

std::string marker(char c) {
    return std::string(80, c) + "\n";
}

std::string illFile(const IllLayout& s) {
    std::string t = std::string(80, s.kind) + "\n";
    t += "   12345       1       0\n";
    t += marker('A') + "      80       0\nD11 instrument record\n";
    t += marker('A') + "      80       1\n" + s.title + "\n" + s.dateLine + "\n";
    t += marker('F') + "     128      40\n"; // f + 1
    // k counts from the line just written as 1, so k = 28 is line f + 28. The filler lines begin
    // with their own k.
    for (int k = 2; k <= 40; ++k) {
        if (k == 28)
            t += floatLine(s.countLine);
        else if (k == 33)
            t += floatLine({s.distance, 0, 0, 0, 0});
        else if (k == 38)
            t += floatLine({0, 0, s.wavelength, 0, s.cell});
        else
            t += floatLine({static_cast<double>(k), 0, -1.5, 0, 0});
    }
    t += marker('S') + "       1       0       0\n" + marker('I');
    if (!s.countBlock.empty()) {
        t += s.countBlock;
    } else {
        char field[32];
        // The count may be set apart from the number of values, so that a file can announce more
        // or fewer than it holds.
        std::snprintf(field, sizeof field, "%8s",
                      s.count.empty() ? std::to_string(s.values.size()).c_str() : s.count.c_str());
        t += std::string(field) + "\n";
        for (size_t i = 0; i < s.values.size(); ++i) {
            std::snprintf(field, sizeof field, "%8s", s.values[i].c_str());
            t += field;
            // Ends a line after ten values and after the last: 23 values give lines of 10, 10 and
            // 3, while 20 give two lines with no empty one after them.
            if (i % 10 == 9 || i + 1 == s.values.size()) t += "\n";
        }
    }
    if (!s.errors.empty()) {
        t += marker('E') + "     16384       0\n";
        for (size_t i = 0; i < s.errors.size(); ++i) {
            t += s.errors[i];
            // Errors are parted by single blanks and not padded to a width, unlike the counts.
            t += i % 10 == 9 || i + 1 == s.errors.size() ? "\n" : " ";
        }
    }
    return t;
}
