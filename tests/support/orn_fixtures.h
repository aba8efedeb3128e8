#pragma once
// Laboratory (ORN) detector files for the tests and benchmarks, built byte by byte.

#include <cstdint>
#include <string>
#include <vector>

struct OrnHeaderFields {
    std::string head1 = "KQ1234", title = "TITLE ", sampleName = "sample water";
    std::string countText = "   600", monitorText = "  150000", date = "12/05/2008", hour = "09:07:05";
    std::string x0 = "0064", y0 = "0063", totalSum, comment = "comment";
};
// The 127-character header record, every field padded or cut to its width.
std::string ornHeaderRecord(const OrnHeaderFields& h);

struct OrnRawFile {
    OrnHeaderFields header;
    int nx = 128, ny = 128;
    int width = 2;                // bytes per count
    bool bigEndian = true;        // 2-byte counts are always written high byte first
    std::vector<uint32_t> counts; // file order (x runs fastest); missing ones are 0
    std::string trailer = "\r\nThickness Sample =0.1\r\nTransmission =0.85\r\nLambda (lecture) =6.05\r\n";
};
std::string ornRawBytes(const OrnRawFile& fixture);
void writeBinaryFile(const std::string& path, const std::string& bytes);
