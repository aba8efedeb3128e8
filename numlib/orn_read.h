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
// The largest ORN file there is (the program's corrected text form of 128 x 128 values and their
// errors; a raw file is far smaller): a larger file is none, whatever its first record holds.
constexpr long long MaxOrnBytes = (1LL << 20) + 32LL * 2 * MaxSide * MaxSide;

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
    // Bytes in the file; -1 when it cannot be told.
    long long size() const;

private:
    int fd_ = -1;
};

// The counting time (columns 25-30) and the monitor (columns 31-38) of an ORN header record are whole
// numbers: blanks around one number, [sign] digits [. digits] [E or D [sign] digits], of at most
// 2147483647. A record without them is no ORN header.
bool isOrnHeader(const unsigned char* record);

// Reads the header and the counts of the open file into the library state for the data source id 1
// (128 x 128, cell 5.0) or 2 (64 x 64, cell 10.0), writing its progress lines to `messages`. Answers
// 0 when every record was read, 1 when the header record or a data record could not be read, or the
// file is none of the ORN files (larger than any, or without an ORN header): the state is then left as
// it was.
int MKQRWD2(const RecordFile& data, TextOut& messages);

} // namespace numlib
