// The entry lemvarin in a temporary current directory: the function code, the names file, the matrix of
// the reciprocal basis in the frame of two reflections, and no matrix for degenerate input.

#include <array>
#include <cmath>

#include "lemvarin.h"
#include "library_dir.h"

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

class LemvarinTest : public LibraryDirTest {
protected:
    void SetUp() override {
        LibraryDirTest::SetUp();
        write("temp_recip_names.txt", "cell.txt\r\nframe.txt\r\n");
    }
    static void cell(const std::string& line3, const std::string& line4, const std::string& line5) {
        write("cell.txt", "title\r\nsecond line\r\n" + line3 + "\r\n" + line4 + "\r\n" + line5 + "\r\n");
    }
    // The three lines of the output, each three numbers in 12 characters with 7 decimals.
    static Matrix matrix() {
        const auto rows = lines("frame.txt");
        EXPECT_EQ(rows.size(), 3u);
        Matrix m{};
        for (size_t i = 0; i < std::min<size_t>(3, rows.size()); ++i) {
            EXPECT_EQ(rows[i].size(), 36u) << rows[i];
            for (int j = 0; j < 3; ++j) {
                const std::string field = rows[i].substr(12 * j, 12);
                EXPECT_EQ(field.size() - field.find('.'), 8u) << field;
                m[i][j] = std::stod(field);
            }
        }
        return m;
    }
};

TEST_F(LemvarinTest, CellsGiveTheBasisInTheFrameOfTheReflections) {
    const struct {
        const char* what;
        std::string line3, line4, line5;
        Matrix expected;
    } cases[] = {
        {"cubic",
         "5 5 5 90 90 90",
         "1 0 0",
         "0 1 0",
         {{{1.2566371, 0, 0}, {0, 1.2566371, 0}, {0, 0, 1.2566371}}}},
        {"hexagonal",
         "4,5,6,90,90,120",
         "1,0,0",
         "0,1,0",
         {{{1.8137995, 0.7255198, 0}, {0, 1.2566371, 0}, {0, 0, 1.0471976}}}},
        // The second reflection on the other side: the frame's second and third axes turn over.
        {"cubic, other side",
         "5.0 5.0 5.0 90.0 90.0 90.0 extra",
         "1 0 0 9",
         "0 -1 0",
         {{{1.2566371, 0, 0}, {0, -1.2566371, 0}, {0, 0, -1.2566371}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cell(c.line3, c.line4, c.line5);
        ASSERT_EQ(lemvarin(1), 1);
        const Matrix m = matrix();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(m[i][j], c.expected[i][j], 1.01e-7) << i + 1 << "," << j + 1;
        EXPECT_EQ(lines("ifonct.txt"), (std::vector<std::string>{" 1"}));
    }
}

TEST_F(LemvarinTest, DegenerateInputLeavesNoMatrix) {
    const struct {
        const char* what;
        std::string line3, line4, line5;
    } cases[] = {
        {"parallel reflections", "5 5 5 90 90 90", "1 0 0", "2 0 0"},
        {"zero constant", "5 0 5 90 90 90", "1 0 0", "0 1 0"},
        {"five numbers", "5 5 5 90 90", "1 0 0", "0 1 0"},
        {"zero reflection", "5 5 5 90 90 90", "0 0 0", "0 1 0"},
        {"angles that close no cell", "5 5 5 10 10 170", "1 0 0", "0 1 0"},
        {"misplaced sign", "5 5 5 90 90 90-1", "1 0 0", "0 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("frame.txt", "     1.0000000     0.0000000     0.0000000\r\nan earlier matrix\r\n");
        cell(c.line3, c.line4, c.line5);
        testing::internal::CaptureStdout();
        EXPECT_EQ(lemvarin(1), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(exists("frame.txt"));
        EXPECT_EQ(read("frame.txt"), "");
    }
}

TEST_F(LemvarinTest, OtherCodesOnlyWriteTheCode) {
    write("frame.txt", "kept");
    cell("5 5 5 90 90 90", "1 0 0", "0 1 0");
    for (int code : {2, 0, -3}) {
        EXPECT_EQ(lemvarin(code), 1);
        EXPECT_EQ(lines("ifonct.txt"), (std::vector<std::string>{code == 2   ? " 2"
                                                                 : code == 0 ? " 0"
                                                                             : "-3"}));
    }
    EXPECT_EQ(read("frame.txt"), "kept");
}

TEST_F(LemvarinTest, NamesFileInputAndOutputProblems) {
    // The names file is read from the current directory; no names, no input, or one file for both:
    // nothing to compute, and no earlier matrix survives where an output is named.
    write("frame.txt", "an earlier matrix\r\n");
    std::filesystem::remove("temp_recip_names.txt");
    EXPECT_EQ(lemvarin(1), 1);

    write("temp_recip_names.txt", "absent.txt\r\nframe.txt\r\n");
    EXPECT_EQ(lemvarin(1), 1);
    EXPECT_EQ(read("frame.txt"), "");
    EXPECT_FALSE(exists("absent.txt"));

    cell("5 5 5 90 90 90", "1 0 0", "0 1 0");
    const std::string input = read("cell.txt");
    write("temp_recip_names.txt", "cell.txt\r\ncell.txt\r\n");
    EXPECT_EQ(lemvarin(1), 1);
    EXPECT_EQ(read("cell.txt"), input);

    // An output that cannot be written is reported.
    write("temp_recip_names.txt", "cell.txt\r\nfolder\r\n");
    std::filesystem::create_directory("folder");
    EXPECT_EQ(lemvarin(1), 2);
    std::filesystem::remove("ifonct.txt");
    std::filesystem::create_directory("ifonct.txt");
    EXPECT_EQ(lemvarin(2), 2);
}

} // namespace
