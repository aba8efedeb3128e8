#pragma once
// Berlin keyword files for the tests and benchmarks, laid out as the instruments write them.

#include <string>
#include <utility>
#include <vector>

using BerlinHeader = std::vector<std::pair<std::string, std::string>>; // key=value lines, in order

// A usual header for a side x side map: DataSize, file name and date, title, sample, wavelength,
// distance, counting time and monitor.
BerlinHeader berlinMapHeader(int side);

struct BerlinMapLayout {
    int side = 64;
    BerlinHeader header = berlinMapHeader(64); // lines before "%Counts"; a key "" writes the value alone
    std::vector<double> values;                // file order: row by row, x fastest; missing ones are 0
    std::vector<double> errors;                // empty: no error section
    bool scientific = true; // "%10.3e" fields back to back; else "%g" fields each followed by a blank
    std::string errorLine = "%Errors";
};
std::string berlinMapText(const BerlinMapLayout& layout);

// A curve after "%Counts": x, intensity and error a line, joined by `separator` (", " or " ").
std::string berlinCurveText(const BerlinHeader& header, const std::vector<double>& x,
                            const std::vector<double>& y, const std::vector<double>& e,
                            const std::string& separator);
