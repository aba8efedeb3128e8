/*
 * Builds an ORN detector file in memory as one string, with fixed-width text fields first, then
 * the binary counts and a text trailer, and writes such strings to disk unchanged.
 */
#include "support/orn_fixtures.h"

#include <fstream>

namespace {
std::string fit(const std::string& text, size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}
} // namespace

std::string ornHeaderRecord(const OrnHeaderFields& h) {
    return fit(h.head1, 6) + fit(h.title, 6) + fit(h.sampleName, 12) + fit(h.countText, 6) +
           fit(h.monitorText, 8) + fit(h.date, 10) + fit(h.hour, 8) + fit("", 5) + fit("", 5) + fit("", 2) +
           fit("", 5) + fit(h.x0, 4) + fit(h.y0, 4) + fit("", 20) + fit(h.totalSum, 8) + fit(h.comment, 18);
}

std::string ornRawBytes(const OrnRawFile& fixture) {
    // The 127 header characters, 128 filler bytes and one zero byte put the first count at offset
    // 256.
    std::string bytes = ornHeaderRecord(fixture.header) + std::string(128, 'R') + std::string(1, '\0');
    const size_t n = static_cast<size_t>(fixture.nx) * static_cast<size_t>(fixture.ny);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = i < fixture.counts.size() ? fixture.counts[i] : 0;
        for (int b = 0; b < fixture.width; ++b) {
            // With width 2, 0x1234 takes shifts 8 then 0 (bytes 12 34) when bigEndian, otherwise 0
            // then 8 (34 12).
            const int shift = fixture.bigEndian ? 8 * (fixture.width - 1 - b) : 8 * b;
            bytes += static_cast<char>((v >> shift) & 0xFF);
        }
    }
    return bytes + fixture.trailer;
}

void writeBinaryFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
