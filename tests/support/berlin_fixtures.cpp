/*
 * Builds Berlin keyword files as text in memory, with CRLF line ends: the header, "%Counts", then
 * a map's numbers eight a line or a curve's points one a line.
 */
#include "support/berlin_fixtures.h"

#include <cstdio>

namespace {
std::string headerText(const BerlinHeader& header) {
    std::string text;
    for (const auto& [key, value] : header) text += (key.empty() ? value : key + "=" + value) + "\r\n";
    return text;
}

std::string number(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string block(const std::vector<double>& v, size_t n, bool scientific) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        const double x = i < v.size() ? v[i] : 0.0;
        // A negative number such as -1.234e+01 fills all ten characters, so neighbours touch and
        // only the width separates them.
        text += scientific ? number("%10.3e", x) : number("%g", x) + " ";
        // One line end when the eighth number is also the last; n = 10 gives lines of 8 and 2.
        if ((i + 1) % 8 == 0 || i + 1 == n) text += "\r\n";
    }
    return text;
}
} // namespace

BerlinHeader berlinMapHeader(int side) {
    return {{"", "%File"},
            {"FileName", "D0012345.001"},
            {"FileDate", "2008-05-12"},
            {"FileTime", "09:07:05"},
            {"Type", "SANSDRaw"},
            {"DataSize", std::to_string(side * side)},
            {"Title", "water run"},
            {"", "%Sample"},
            {"SampleName", "H2O"},
            {"", "%Setup"},
            {"Lambda", "6.05"},
            {"SD", "4.5"},
            {"", "%Counter"},
            {"Time", "600"},
            {"Moni1", "150000"}};
}

std::string berlinMapText(const BerlinMapLayout& layout) {
    // The count follows side, not the header: side 32 with the default header writes 1024 numbers
    // under a DataSize of 4096.
    const size_t n = static_cast<size_t>(layout.side) * static_cast<size_t>(layout.side);
    std::string text = headerText(layout.header) + "%Counts\r\n" + block(layout.values, n, layout.scientific);
    if (!layout.errors.empty())
        text += layout.errorLine + "\r\n" + block(layout.errors, n, layout.scientific);
    return text;
}

std::string berlinCurveText(const BerlinHeader& header, const std::vector<double>& x,
                            const std::vector<double>& y, const std::vector<double>& e,
                            const std::string& separator) {
    std::string text = headerText(header) + "%Counts\r\n";
    // x sets the number of lines; y and e are indexed unchecked and must be at least as long.
    for (size_t i = 0; i < x.size(); ++i)
        text += number("%g", x[i]) + separator + number("%g", y[i]) + separator + number("%g", e[i]) + "\r\n";
    return text;
}
