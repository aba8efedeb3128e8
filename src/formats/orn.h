#pragma once
// The laboratory's own detector files (ORN): raw files with a fixed-width header, 2- or 4-byte counts
// and a key=value trailer, and the corrected text files the program writes and reads back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/value_ranges.h"
#include "formats/formats_state.h"

// What the name of a file says about it.
struct OrnFileKind {
    bool ornPrefix = false; // KQ or KE in any letter case, MO in capitals
    bool corrected = false; // extension "000" to "099"
    int countWidth = 0;     // raw files: 4 for "32", 2 for "dat" (four spellings), 0 for any other
    int nx = 0, ny = 0;
    float cellSize = 0;
    std::string prefix, extension;
};
OrnFileKind ornFileKind(std::string_view fileName);

// The fields of the 127-character header record (a shorter record reads as padded with blanks).
FormatsState::OrnHeaderFields parseOrnHeader(std::string_view record);

// Counts in file order (x runs fastest) placed in buffer order: count n of an nx x ny file goes to
// cell ((n - 1) mod nx + 1, (n - 1) div nx + 1), at index (x - 1) * ny + y (0-based here).
enum class ByteOrder { Little, Big };
std::vector<uint32_t> decodeOrnCounts(std::string_view bytes, int nx, int ny, int width, ByteOrder order);

// Byte order of the 4-byte counts of a KQ or KE file: the order whose sum is the header's total when
// exactly one is; otherwise the order whose counts all stay below 2^31 with the smaller sum. Files
// with the prefix MO are little-endian.
ByteOrder ornByteOrder(std::string_view counts, int n, const std::string& prefix,
                       const std::string& totalSum);

// Values the trailer gives (key=value lines); nothing for a trailer of 10 characters or fewer. A value of
// a key the reader takes that is beyond the single floats is not taken: `fault` names its line. `entry`:
// DataFile for a data file's trailer, whose transmission may lie below 0.
struct OrnTrailerValues {
    std::optional<float> thickness, transmission;
    float lambda = 0;
    std::string fault;
};
OrnTrailerValues parseOrnTrailer(std::string_view trailer, ValueEntry entry = ValueEntry::Any);

// Reads an ORN file (raw or corrected) into the shared buffer and slot s. Returns 0 when read, 10 when
// the file is not an ORN file (or not a complete one), 11 when it is missing or empty.
int32_t FVreadORN(const std::string& path, int16_t s);

// What the writers of corrected files copy from the raw file behind a data file: its two header records
// (127 and 128 characters), the trailer after its counts and the sum of its counts.
struct OrnRawRecords {
    std::string rec1, rec2, trailer;
    float sumCounts = 0;
};
enum class OrnRawStatus {
    Read,
    Missing, // no such ordinary file, or an empty one
    NotRaw,  // not named as a raw ORN file, or shorter than its records and counts (`why` says which)
};
OrnRawStatus readOrnRawRecords(const std::string& path, OrnRawRecords& out, std::string& why);

// Writes the data of slot s, corrected, as a corrected ORN text file into the open file nfileStore.
int16_t FVwriteORNcorr(int16_t s);
