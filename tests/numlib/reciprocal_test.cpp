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

TEST_F(LemvarinTest, DegenerateInputWritesNoMatrixAndKeepsTheOutput) {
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
    // What the output held stays; a missing output is there afterwards, empty.
    const std::string earlier = "     1.0000000     0.0000000     0.0000000\r\nan earlier matrix\r\n";
    for (const auto& c : cases) {
        for (const bool outputThere : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (outputThere ? ", output there" : ", no output"));
            std::filesystem::remove("frame.txt");
            if (outputThere) write("frame.txt", earlier);
            cell(c.line3, c.line4, c.line5);
            testing::internal::CaptureStdout();
            EXPECT_EQ(lemvarin(1), 1);
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(exists("frame.txt"));
            EXPECT_EQ(read("frame.txt"), outputThere ? earlier : "");
        }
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

TEST_F(LemvarinTest, NamesLongerThanTheirFieldAreRefusedAndNothingIsWritten) {
    // The files that the first 40 characters of a longer name would name are there: neither may be
    // read or written in place of the one named.
    const std::string in40 = std::string(36, 'i') + ".txt", out40 = std::string(36, 'o') + ".txt";
    cell("5 5 5 90 90 90", "1 0 0", "0 1 0");
    std::filesystem::copy_file("cell.txt", in40);
    const struct {
        const char* what;
        std::string input, output;
    } cases[] = {
        {"input of 49 characters", in40 + "_cell.txt", "frame.txt"},
        {"input with a word past column 40", in40 + "  x", "frame.txt"},
        {"output of 44 characters", in40, out40 + ".bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("frame.txt", "earlier\r\n");
        std::filesystem::remove("ifonct.txt");
        write("temp_recip_names.txt", c.input + "\r\n" + c.output + "\r\n");
        EXPECT_EQ(lemvarin(1), 2);
        EXPECT_EQ(read("frame.txt"), "earlier\r\n");
        EXPECT_FALSE(exists(out40));
        EXPECT_FALSE(exists(out40 + ".bak"));
        EXPECT_FALSE(exists("ifonct.txt"));
    }

    // Names that fill their 40 characters, blanks past them, are whole.
    write("temp_recip_names.txt", in40 + "\r\n" + out40 + "      \r\n");
    EXPECT_EQ(lemvarin(1), 1);
    EXPECT_EQ(lines(out40).size(), 3u);
}

TEST_F(LemvarinTest, InputLinesLongerThanTheCapAreRefused) {
    // The two lines before the numbers are skipped, but read: the line cap holds there too.
    const struct {
        const char* what;
        std::string text;
        int32_t answer;
    } cases[] = {
        {"a title at the cap",
         std::string(numlib::MaxLine, 't') + "\r\n\r\n5 5 5 90 90 90\r\n1 0 0\r\n0 1 0\r\n", 1},
        {"a title past the cap",
         std::string(numlib::MaxLine + 1, 't') + "\r\n\r\n5 5 5 90 90 90\r\n1 0 0\r\n0 1 0\r\n", 2},
        {"no line end at all", std::string(numlib::MaxLine + 1, '5'), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("frame.txt", "earlier\r\n");
        write("cell.txt", c.text);
        EXPECT_EQ(lemvarin(1), c.answer);
        if (c.answer == 1)
            EXPECT_EQ(lines("frame.txt").size(), 3u);
        else
            EXPECT_EQ(read("frame.txt"), "earlier\r\n");
    }
}

TEST_F(LemvarinTest, NamesFileInputAndOutputProblems) {
    // The names file is read from the current directory; no names, no input, or one file for both:
    // nothing to compute, and the output stays as it was.
    write("frame.txt", "an earlier matrix\r\n");
    std::filesystem::remove("temp_recip_names.txt");
    EXPECT_EQ(lemvarin(1), 1);

    // A missing input is known before the output is touched.
    write("temp_recip_names.txt", "absent.txt\r\nframe.txt\r\n");
    EXPECT_EQ(lemvarin(1), 1);
    EXPECT_EQ(read("frame.txt"), "an earlier matrix\r\n");
    EXPECT_FALSE(exists("absent.txt"));
    write("temp_recip_names.txt", "absent.txt\r\nnew.txt\r\n");
    EXPECT_EQ(lemvarin(1), 1);
    EXPECT_FALSE(exists("new.txt"));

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
