// The library's reader of laboratory raw files, on generated files.

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "library_dir.h"

using numlib::libraryState;

namespace {

// With this text the header comes to 73 characters. ornFile fills the rest of its 256-byte record
// with z, so columns 74 to 127 hold z in the files built here.
const std::string Header = ornHeader("   600", "  150000", " a known second character");

// A word that differs from record to record and from position to position, never above 32767.
uint16_t pattern(int rec, int j) {
    // Within one file no two words are equal: 131 times a difference of records can equal 7 times
    // a difference of positions only if the positions differ by a multiple of 131, and they run
    // from 1 to 128. A word put in the wrong place therefore shows. The largest, record 129 at
    // position 128, is 16899 + 896 = 17795.
    return static_cast<uint16_t>((rec * 131 + j * 7) % 30000);
}

class OrnReadTest : public LibraryDirTest {
protected:
    // Reads `bytes` as the data file with data-source `id`; the reader's answer and its message lines.
    int readFile(const std::string& bytes, int id, std::vector<std::string>& messages) {
        write("data.dat", bytes);
        return readData(id, messages);
    }
    // Reads data.dat as it stands.
    int readData(int id, std::vector<std::string>& messages) {
        // Set before each reading, because SetUp and some tests put the whole state back to its
        // initial value. The rest of the state carries over from one reading to the next within a
        // test, and several tests depend on that.
        libraryState().idsource = id;
        std::copy_n("2byteI", 6, libraryState().codent.begin());
        numlib::RecordFile data;
        int status = 0;
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning int does not allow.
        EXPECT_TRUE(data.open("data.dat", status));
        numlib::TextOut out;
        EXPECT_TRUE(out.open("messages.txt"));
        const int answer = numlib::MKQRWD2(data, out);
        EXPECT_TRUE(out.close());
        messages = lines("messages.txt");
        return answer;
    }
    static float grid(int row, int position) {
        // Rows lie one after another, nx values each, and both arguments count from 1: with nx
        // 128, grid(3, 4) is element 2 * 128 + 3 = 259. It uses the current nx, so it fits only a
        // grid stored with that width.
        return libraryState().grid[(row - 1) * libraryState().nx + position - 1];
    }
};

TEST_F(OrnReadTest, SourceOneReadsEveryRecordOfTheFullSizedFile) {
    const std::string bytes = ornFile(Header, 128, pattern);
    ASSERT_EQ(bytes.size(), 33024u);
    std::vector<std::string> msg;
    ASSERT_EQ(readFile(bytes, 1, msg), 0);

    const auto& s = libraryState();
    EXPECT_EQ(s.nx, 128);
    EXPECT_EQ(s.ny, 128);
    EXPECT_EQ(s.cellSize, 5.0f);
    EXPECT_EQ(std::string(s.fileKind.begin(), s.fileKind.end()), ".dat");
    EXPECT_EQ(std::string(s.header.begin(), s.header.begin() + Header.size()), Header);
    EXPECT_TRUE(std::all_of(s.header.begin() + 127, s.header.end(), [](char c) { return c == 0; }));
    float amax = 0;
    for (int row = 1; row <= 128; ++row) {
        for (int j = 1; j <= 128; ++j) {
            // Record 1 is the header, so row 1 comes from record 2 and row 128 from record 129.
            ASSERT_EQ(grid(row, j), pattern(row + 1, j)) << row << "," << j;
            amax = std::max(amax, grid(row, j));
        }
    }

    std::string headerLine(s.header.begin(), s.header.begin() + 127);
    char amaxText[32];
    std::snprintf(amaxText, sizeof amaxText, "%10.2f", amax);
    // The 0.00 is the cell size before this file, still zero in a fresh state, although the
    // reading then sets 5.0. The Q is the second character of the header.
    const std::vector<std::string> expected = {
        " MKQRWD2 .dat       64   0  21",
        " MKQRWD2 jfich    1",
        headerLine,
        "MKQRWD2 ientr flo car   1      0.00     Q",
        " MKQRWD2 1   codent  2byteI",
        std::string(" MKQRWD2 amax") + amaxText,
    };
    EXPECT_EQ(msg, expected);
}

// 32 records of 128 words fill 64 rows of 64: record 2 gives rows 1 and 2, record 33 gives rows 63
// and 64.
TEST_F(OrnReadTest, SourceTwoSplitsEachRecordIntoTwoRows) {
    const std::string bytes = ornFile(Header, 32, pattern);
    ASSERT_EQ(bytes.size(), 8448u);
    std::vector<std::string> msg;
    ASSERT_EQ(readFile(bytes, 2, msg), 0);

    const auto& s = libraryState();
    EXPECT_EQ(s.nx, 64);
    EXPECT_EQ(s.ny, 64);
    EXPECT_EQ(s.cellSize, 10.0f);
    for (int r = 1; r <= 32; ++r) {
        for (int j = 1; j <= 64; ++j) {
            ASSERT_EQ(grid(2 * r - 1, j), pattern(r + 1, j)) << r << "," << j;
            ASSERT_EQ(grid(2 * r, j), pattern(r + 1, 64 + j)) << r << "," << j;
        }
    }
}

// Swapped bytes would turn 0x1234 from 4660 into 13330 and exchange the values of 0x0100 and
// 0x0001. 0x7FFF is the largest word that keeps its value.
TEST_F(OrnReadTest, WordsAreBigEndianAndTopBitWordsReadAsZero) {
    const struct {
        uint16_t word;
        float value;
    } cases[] = {{0x8000, 0}, {0x7FFF, 32767}, {0x0100, 256}, {0x0001, 1}, {0xFFFF, 0}, {0x1234, 4660}};
    const std::string bytes = ornFile(
        Header, 128, [&](int rec, int j) -> uint16_t { return rec == 2 && j <= 6 ? cases[j - 1].word : 0; });
    std::vector<std::string> msg;
    ASSERT_EQ(readFile(bytes, 1, msg), 0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(grid(1, k + 1), cases[k].value) << std::hex << cases[k].word;
    EXPECT_EQ(msg.back(), " MKQRWD2 amax  32767.00");
}

TEST_F(OrnReadTest, ShortFileKeepsUnreadRowsAndReportsOnce) {
    std::vector<std::string> msg;
    ASSERT_EQ(readFile(ornFile(Header, 128, pattern), 1, msg), 0);

    // Ten data records out of 128, with other counts: the rows beyond keep the first file's counts.
    auto other = [](int rec, int j) -> uint16_t { return static_cast<uint16_t>(rec + j); };
    // The last record present, 11, fills row 10. Row 11 would need record 12, so it keeps
    // pattern(12, 5) = 1607. The 118 missing records give a single error line.
    ASSERT_EQ(readFile(ornFile(Header, 10, other), 1, msg), 1);
    EXPECT_EQ(std::count(msg.begin(), msg.end(), "MKQRWD error       0"), 1);
    EXPECT_EQ(msg[3], "MKQRWD2 ientr flo car   1      5.00     Q"); // the previous file's cell size
    EXPECT_EQ(msg.back().substr(0, 13), " MKQRWD2 amax");
    EXPECT_EQ(grid(10, 5), other(11, 5));
    EXPECT_EQ(grid(11, 5), pattern(12, 5));
    EXPECT_EQ(grid(128, 128), pattern(129, 128));
}

TEST_F(OrnReadTest, HeaderWithoutWholeCountingTimeAndMonitorIsNoOrnHeader) {
    // Columns 25-30 and 31-38: blanks around a whole number of 32 bits, which may carry a sign, a
    // fraction of zeros or an exponent (E or D).
    const struct {
        // Each text must keep its width, 6 or 8 characters, or the columns after it shift. 1.5E+05
        // passes because its value, 150000, is whole; 2.147E09 lies just under the 32-bit limit of
        // 2147483647 and 3.0E+09 above it. Zero bytes do not count as blanks.
        std::string countTime, monitor;
        int answer;
    } cases[] = {
        {"   600", "  150000", 0},
        {"+600  ", "1.5E+05 ", 0},
        {" 6.00 ", "  15D4  ", 0},
        {"     0", "2.147E09", 0},
        {std::string(6, '\0'), std::string(8, '\0'), 1},
        {"      ", "  150000", 1},
        {"   600", "        ", 1},
        {"   6.5", "  150000", 1},
        {"   600", "  15x000", 1},
        {"   600", "  1 5000", 1},
        {"   60E", "  150000", 1},
        {"   600", "3.0E+09 ", 1},
        {"   600", " -1E+10 ", 1},
    };
    std::vector<std::string> msg;
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.countTime + "\" \"" + c.monitor + "\"");
        // Without this, nx and the header of an accepted case would remain and hide whether a
        // refused file stored anything.
        libraryState() = numlib::LibraryState{};
        const std::string header = ornHeader(c.countTime, c.monitor);
        ASSERT_EQ(readFile(ornFile(header, 32, pattern), 2, msg), c.answer);
        if (c.answer == 1) {
            EXPECT_EQ(msg.size(), 4u);
            EXPECT_EQ(msg[2].substr(0, 18), " MKQRWD2 error 212");
            EXPECT_EQ(msg.back(), " MKQRWD2 amax      0.00");
            EXPECT_EQ(libraryState().nx, 0);
            EXPECT_EQ(libraryState().header[0], 0);
        } else {
            EXPECT_EQ(libraryState().nx, 64);
        }
    }
}

TEST_F(OrnReadTest, FileLargerThanAnyOrnFileIsRefusedAndLeavesTheState) {
    std::vector<std::string> msg;
    ASSERT_EQ(readFile(ornFile(Header, 32, pattern), 2, msg), 0);
    // A copy, since the next reading works on the same state. The fields are compared one by one
    // because readData itself changes idsource.
    const numlib::LibraryState before = libraryState();

    // A whole file grown (sparse) to the largest size an ORN file has is read; one byte more, not.
    const std::string other = ornFile(Header, 128, [](int rec, int j) -> uint16_t { return rec + j; });
    write("data.dat", other);
    std::filesystem::resize_file("data.dat", numlib::MaxOrnBytes + 1);
    ASSERT_EQ(readData(1, msg), 1);
    ASSERT_EQ(msg.size(), 4u);
    EXPECT_EQ(msg[2].substr(0, 18), " MKQRWD2 error 211");
    EXPECT_EQ(libraryState().nx, before.nx);
    EXPECT_EQ(libraryState().cellSize, before.cellSize);
    EXPECT_TRUE(libraryState().grid == before.grid);
    EXPECT_TRUE(libraryState().header == before.header);
    EXPECT_TRUE(libraryState().counts == before.counts);

    // Cutting off the one extra byte leaves the 128 records at the start intact; the zeros that
    // follow them do not disturb the reading. Row 3 comes from record 4, hence 4 + 4 = 8.
    std::filesystem::resize_file("data.dat", numlib::MaxOrnBytes);
    ASSERT_EQ(readData(1, msg), 0);
    EXPECT_EQ(grid(3, 4), 3 + 1 + 4);
}

TEST_F(OrnReadTest, FileShorterThanOneRecordLeavesTheGrid) {
    std::vector<std::string> msg;
    ASSERT_EQ(readFile(ornFile(Header, 32, pattern), 2, msg), 0);
    const auto before = libraryState().grid;

    // Read as source 1 after a file of source 2: a width of 128 or a cell size of 5.0 afterwards
    // would mean that the state was changed before the record was known to be complete.
    ASSERT_EQ(readFile(Header.substr(0, 100), 1, msg), 1);
    const std::vector<std::string> expected = {" MKQRWD2 .dat       64   0  21", " MKQRWD2 jfich    1",
                                               " MKQRWD2 error 210", " MKQRWD2 amax      0.00"};
    EXPECT_EQ(msg, expected);
    EXPECT_EQ(libraryState().nx, 64);
    EXPECT_EQ(libraryState().cellSize, 10.0f);
    EXPECT_TRUE(libraryState().grid == before);
}

} // namespace
