#pragma once
// ILL runs for the tests, laid out as the instruments write them.

#include <string>
#include <vector>

// An ILL run as the instruments write it: blocks under marker lines of 80 letters, floating-point
// values in 16-character fields, counts 10 a line in 8-character fields.
struct IllLayout {
    char kind = 'R';
    std::string title = "D11       exp_5-12-345       sample water 1mm";
    std::string dateLine = "12-Jan-06 11:32:52";
    // Line f + 28 of the floating-point block: a raw file takes the counting time (tenths of a
    // second) from value 4 and the monitor from value 6, a corrected file from values 3 and 5.
    std::vector<double> countLine = {1, 2, 3000, 6000, 100000, 250000};
    double distance = 2.5, wavelength = 6.0, cell = 7.5;
    std::string count; // the number of values; empty: the number of `values`
    std::vector<std::string> values;
    std::string countBlock;          // replaces the count and the values when not empty
    std::vector<std::string> errors; // corrected files
};

// The marker line of a block: 80 times its letter.
std::string marker(char c);
// The run as its file holds it.
std::string illFile(const IllLayout& s);
