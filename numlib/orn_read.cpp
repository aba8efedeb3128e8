/*
 * Raw detector files are read as 256-byte records and turned into a grid of float counts in one
 * shared state object. MKQRWD2 takes a RecordFile that is already open, checks its size and header
 * record, then fills the integer count table and copies it into the grid. The caller sets idsource
 * beforehand, because it decides the grid's sides and the number of records read. Progress and
 * refusals go to the message file as the work proceeds.
 */
#include "orn_read.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace numlib {

// Built at the first call and handed out by reference, so each caller works on the same object and
// what one read leaves is seen by the next.
LibraryState& libraryState() {
    static LibraryState state;
    return state;
}

bool RecordFile::open(const std::string& path, int& status) {
    close();
    fd_ = openOrdinaryFile(path, status);
    return fd_ >= 0;
}

void RecordFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RecordFile::read(int n, unsigned char* bytes) const {
    if (fd_ < 0) return false;
    // Records count from 1: record 2 starts at byte 256.
    const off_t start = static_cast<off_t>(n - 1) * RecordBytes;
    size_t got = 0;
    while (got < RecordBytes) {
        // pread takes its own offset, so records can be read in any order without moving a file
        // position. A short read is continued from where it stopped; 0 means the file ended inside
        // the record, and the buffer may then hold part of it.
        const ssize_t r = pread(fd_, bytes + got, RecordBytes - got, start + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

long long RecordFile::size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The program's reader takes these two fields the same way: the whole field one number, whole.
bool isWholeNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // The number is copied out because from_chars knows no D exponent: "1.2D3" becomes "1.2e3",
    // which is 1200 and whole.
    std::string number;
    size_t i = 0, digits = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
    for (; i < n && isDigit(text[i]); ++i, ++digits) number += text[i];
    if (i < n && text[i] == '.')
        for (number += text[i++]; i < n && isDigit(text[i]); ++i, ++digits) number += text[i];
    // This refuses a blank field or a lone point, and also guarantees that number[0] exists below.
    if (digits == 0) return false;
    if (i < n && std::strchr("EeDd", text[i]) != nullptr) {
        number += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
        size_t exponentDigits = 0;
        for (; i < n && isDigit(text[i]); ++i, ++exponentDigits) number += text[i];
        if (exponentDigits == 0) return false;
    }
    // Leftover text refuses the field, as in "12 34", where the inner blank stops the scan.
    if (i != n) return false;
    double value = 0;
    const char* end = number.data() + number.size();
    // from_chars takes no "+": the sign of a positive number adds nothing.
    const char* start = number.data() + (number[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(start, end, value);
    // Wholeness is judged on the value, not the spelling: "1.5E1" is 15 and passes, "1.5" does
    // not.
    return ec == std::errc() && ptr == end && value == std::floor(value) && std::fabs(value) <= 2147483647.0;
}

} // namespace

bool isOrnHeader(const unsigned char* record) {
    const auto* text = reinterpret_cast<const char*>(record);
    return isWholeNumber(std::string_view(text + 24, 6)) && isWholeNumber(std::string_view(text + 30, 8));
}

int MKQRWD2(const RecordFile& data, TextOut& messages) {
    LibraryState& s = libraryState();
    std::copy_n(".dat", 4, s.fileKind.begin());
    const std::string kind(s.fileKind.begin(), s.fileKind.end());
    messages.line(" MKQRWD2 " + kind + "     " + formatI(64, 4) + formatI(0, 4) + formatI(21, 4));
    messages.line(" MKQRWD2 jfich " + formatI(1, 4));

    unsigned char record[RecordBytes];
    if (!data.read(1, record)) {
        messages.line(" MKQRWD2 error 210");
        messages.line(" MKQRWD2 amax" + formatF(0.0, 10, 2));
        return 1;
    }
    // Neither a file larger than any ORN file nor a first record without an ORN header is read as
    // counts: a file of NUL bytes would otherwise give a grid of zeros.
    const char* refusal = data.size() > MaxOrnBytes
                              ? " MKQRWD2 error 211 fichier plus grand que tout fichier ORN"
                          : !isOrnHeader(record)
                              ? " MKQRWD2 error 212 entete non ORN : temps de comptage ou moniteur non entier"
                              : nullptr;
    if (refusal) {
        messages.line(refusal);
        messages.line(" MKQRWD2 amax" + formatF(0.0, 10, 2));
        return 1;
    }
    std::copy_n(record, HeaderChars, s.header.begin());
    messages.line(std::string_view(s.header.data(), HeaderChars));

    // Kept for the message below, which reports the cell size left by the previous read, 0.00 at
    // the first.
    const float previousCell = s.cellSize;
    s.nx = s.ny = MaxSide;
    messages.line("MKQRWD2 ientr flo car" + formatI(s.idsource, 4) + formatF(previousCell, 10, 2) + "     " +
                  s.header[1]);
    int records = 0;
    if (s.idsource == 1) {
        s.cellSize = 5.0f;
        s.nx = s.ny = 128;
        records = 128;
    } else if (s.idsource == 2) {
        s.cellSize = 10.0f;
        s.nx = s.ny = 64;
        // 32 records of 128 two-byte words make 4096 counts, which is 64 x 64.
        records = 32;
    }
    messages.line(" MKQRWD2 1   codent  " + std::string(s.codent.begin(), s.codent.end()));

    bool complete = true;
    // Record 1 is the header, so record 2 fills row 0 of the table.
    for (int rec = 2; rec <= records + 1; ++rec) {
        if (!data.read(rec, record)) {
            messages.line("MKQRWD error" + formatI(0, 8));
            // The rows not reached keep their earlier counts and the grid is still rebuilt below;
            // only the answer 1 marks the result as incomplete.
            complete = false;
            break;
        }
        auto& row = s.counts[rec - 2];
        // Bytes 0x01 0x2C give 256 + 44 = 300; 0x80 0x00 gives -32768 and is stored as 0.
        for (int j = 0; j < MaxSide; ++j) {
            // Most significant byte first; a word with its top bit set is no count.
            const auto word = static_cast<int16_t>((record[2 * j] << 8) | record[2 * j + 1]);
            row[j] = word < 0 ? 0 : word;
        }
    }
    if (s.idsource == 2) {
        // Each record holds two detector rows of 64 counts: spread them, from the last row down.
        for (int r = 32; r >= 1; --r) {
            // A copy, because for r = 1 the first target is the source row itself. Going down
            // matters too: r = 32 fills rows 62 and 63, whereas going up, r = 1 would overwrite
            // row 1 before r = 2 had read it.
            const auto both = s.counts[r - 1];
            std::copy_n(both.begin(), 64, s.counts[2 * r - 2].begin());
            std::copy_n(both.begin() + 64, 64, s.counts[2 * r - 1].begin());
        }
    }
    float amax = 0.0f;
    for (int i = 1; i <= s.nx; ++i) {
        for (int j = 1; j <= s.ny; ++j) {
            const float v = static_cast<float>(s.counts[i - 1][j - 1]);
            // The stride is nx, which works as a row length because nx and ny are equal in each
            // case above. For 64 x 64 the second row starts at index 64, and the values fill the
            // first nx * ny places without gaps.
            s.grid[(i - 1) * s.nx + j - 1] = v;
            amax = std::max(amax, v);
        }
    }
    messages.line(" MKQRWD2 amax" + formatF(amax, 10, 2));
    return complete ? 0 : 1;
}

} // namespace numlib
