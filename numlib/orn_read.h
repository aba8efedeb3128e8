#pragma once
// The library's state and its reader of laboratory (ORN) raw detector files.

#include <array>
#include <cstdint>
#include <string>

#include "fortran_io.h"

namespace numlib {

constexpr int RecordBytes = 256;
constexpr int HeaderChars = 127;
constexpr int MaxSide = 128;

// Static for the life of the process, zero at load; FVreaddata and MKQRWD2 share it.
struct LibraryState {
    int32_t idsource = 0;
    std::array<char, 80> fileName{};
    std::array<char, 6> codent{};
    std::array<char, 4> fileKind{};
    int32_t nx = 0, ny = 0;
    float cellSize = 0.0f;
    // nx x ny values, the position within a detector row varying fastest.
    std::array<float, MaxSide * MaxSide> grid{};
    // 127 characters of the file's header; the last five stay zero bytes.
    std::array<char, 132> header{};
    // The reader's count table, [row - 1][position - 1]: a row a read does not reach keeps its content.
    std::array<std::array<int32_t, MaxSide>, MaxSide> counts{};
};
LibraryState& libraryState();

// A file of fixed 256-byte records, opened read-only (an ordinary file only).
class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { close(); }
    // False when it cannot be opened; `status` is then the system's error number.
    bool open(const std::string& path, int& status);
    void close();
    // Record n (from 1) whole; false when the file ends before the record does or the read fails.
    bool read(int n, unsigned char* bytes) const;

private:
    int fd_ = -1;
};

// Reads the header and the counts of the open file into the library state for the data source id 1
// (128 x 128, cell 5.0) or 2 (64 x 64, cell 10.0), writing its progress lines to `messages`. Answers
// 0 when every record was read, 1 when the header record or a data record could not be read.
int MKQRWD2(const RecordFile& data, TextOut& messages);

} // namespace numlib
