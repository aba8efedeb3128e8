/*
 * These tests feed small generated texts to the CAEP and CAEP64 readers and compare the resulting
 * map and program state. The helpers build texts whose values tell their own position, so a
 * misplaced cell shows up as a wrong number. One test decodes text directly through a LineSource;
 * the others write files under tmp and check the return code, the shared state in g and the
 * messages the readers show. Messages pile up in the forms layer, so the loops clear them before a
 * read whose messages they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/caep.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

class CaepTest : public ReaderTest {};

// n values 1, 2, 3 ... each followed by a comma, `perLine` a line.
std::string numberedCaep(int n, int perLine) {
    std::string t;
    // The comma stands before the line end, so the line end finds no pending digits and adds no
    // value: n = 3 gives "1,2,3," and a line end.
    for (int k = 1; k <= n; ++k) t += std::to_string(k) + (k % perLine == 0 || k == n ? ",\r\n" : ",");
    return t;
}

// 64 lines of `words` numbers: word c of line r is 1000 r + c.
std::string caep64Text(int lines, int words, const std::string& gap = " ") {
    std::string t;
    for (int r = 1; r <= lines; ++r) {
        for (int c = 1; c <= words; ++c) t += (c > 1 ? gap : "") + std::to_string(1000 * r + c);
        t += "\r\n";
    }
    return t;
}

CaepContent decode(const std::string& text) {
    LineSource in(text);
    return decodeCaep(in);
}

} // namespace

TEST(CaepDecode, EveryNonDigitEndsAValueAndSoDoesALineEndAfterDigits) {
    struct Case {
        const char* text;
        std::vector<float> values;
    };
    // In "1,,2," the second comma ends a value with no digits, which counts as 0, hence 1, 0, 2.
    // In "1.5" the point is a separator like any other, hence 1 and 5.
    const Case cases[] = {
        {"12,34,56,", {12, 34, 56}},
        {"12,34,56", {12, 34, 56}}, // the digits at the line end are a value too
        {"1,,2,", {1, 0, 2}},
        {"1.5", {1, 5}},
        {"7 8\r\n\r\n9\n10;", {7, 8, 9, 10}}, // an empty line ends no value
        {"3, 4", {3, 0, 4}},                  // a blank after a comma is one more separator
    };
    for (const Case& c : cases) {
        const CaepContent d = decode(c.text);
        EXPECT_EQ(d.values, c.values) << c.text;
    }
    // The value without digits takes part in the range too: 5, 0, 9 has its minimum at 0, not 5.
    const CaepContent d = decode("5,,9");
    EXPECT_EQ(d.image.Imin, 0.0f);
    EXPECT_EQ(d.image.Imax, 9.0f);
}

TEST_F(CaepTest, ValuesStayInFileOrderInASquareMap) {
    struct Case {
        int n, side;
    };
    // inxny is the number of values, which fill the square map.
    for (const Case c : {Case{16384, 128}, Case{4, 2}, Case{1, 1}}) {
        write("tmp/c.txt", numberedCaep(c.n, 100) + "\r\n");
        // The monitor and transmission start at values other than those expected below, so the
        // checks pass only if the reader sets them; nta gets a marker that must survive.
        g.Monit(6) = 0;
        g.C_Trans(6) = "0.";
        g.Trans(6) = 0;
        g.nta = 7;
        forms::clearMessages();
        ASSERT_EQ(FVreadCAEP(path("tmp/c.txt"), 6), 1) << c.n;
        EXPECT_EQ(g.nx, c.side) << c.n;
        EXPECT_EQ(g.ny, c.side) << c.n;
        EXPECT_EQ(g.inxny, c.n) << c.n;
        ASSERT_EQ(g.buffer.size(), c.side * c.side) << c.n;
        // Value j in the file equals j, so this proves that file order is buffer order, counted
        // from 1.
        for (int j = 1; j <= c.side * c.side; ++j) ASSERT_EQ(g.buffer(j), static_cast<float>(j)) << c.n;
        EXPECT_EQ(g.Imin, 1.0f);
        EXPECT_EQ(g.Imax, static_cast<float>(c.n));
        EXPECT_EQ(g.Ecell, 10.0f);
        EXPECT_EQ(g.isamp, 2);
        EXPECT_EQ(g.Monit(6), 1.0f);
        EXPECT_EQ(g.C_Trans(6), "1");
        // The lines are no run-number list: nothing said, the batch count untouched.
        EXPECT_TRUE(forms::shownMessages().empty());
        EXPECT_EQ(g.nta, 7);
    }
}

TEST_F(CaepTest, Caep64ReadsSixtyFourRowsOfSixtyFourWords) {
    write("tmp/c64.txt", caep64Text(65, 65, "  ")); // a 65th line and word are not read
    ASSERT_EQ(FVreadCAEP64(path("tmp/c64.txt"), 5), 1);
    EXPECT_EQ(g.nx, 64);
    EXPECT_EQ(g.ny, 64);
    EXPECT_EQ(g.inxny, 4096);
    ASSERT_EQ(g.buffer.size(), 4096);
    for (int c : {1, 2, 64})
        for (int r : {1, 2, 64}) EXPECT_EQ(g.buffer((c - 1) * 64 + r), 1000.0f * r + c) << c << "," << r;
    // The range is not taken from the cells, which run from 1001 to 64064.
    EXPECT_EQ(g.Imin, 1e9f);
    EXPECT_EQ(g.Imax, 0.0f);
    EXPECT_EQ(g.Ecell, 10.0f);
    EXPECT_EQ(g.isamp, 1);
}

TEST_F(CaepTest, RefusedAndMissingFilesChangeNothing) {
    write("tmp/good.txt", "1,2,3,4,");
    // A good read comes first, so that there is a 2 x 2 map which a refused file could spoil.
    ASSERT_EQ(FVreadCAEP(path("tmp/good.txt"), 5), 1);
    const Array1<float> before = g.buffer;
    std::string tooMany;
    // 65537 values, one more than the limit.
    for (int k = 0; k < 65537; ++k) tooMany += "1,";
    std::string badWord = caep64Text(64, 64);
    std::string decimalCurve;
    // The line "0.11 4999 1" decodes as 0, 11, 4999, 1, so 98 lines give 392 values, against the
    // 400 cells of a 20 x 20 map.
    for (int k = 1; k <= 98; ++k)
        decimalCurve +=
            "0." + std::to_string(10 + k) + " " + std::to_string(5000 - k) + " " + std::to_string(k) + "\r\n";
    const auto notSquare = [](int n, int side) {
        return "read as CAEP (whole numbers, each ended by any other character, \".\" included), its " +
               std::to_string(n) + " values do not fill a square map: " + std::to_string(side) + " x " +
               std::to_string(side) + " cells hold " + std::to_string(side * side);
    };
    badWord.replace(badWord.find(" 50033 "), 7, " 50x33 ");
    struct Case {
        int32_t (*reader)(const std::string&, int16_t);
        std::string name, content, why;
    };
    // The binary case passes its length of 5 explicitly, since a plain literal would end at the
    // zero byte. Forty nines exceed the largest float, about 3.4e38.
    const Case cases[] = {
        {FVreadCAEP, "header.txt", "%Counts\r\n1,2,", "line 1 holds \"C\", not a CAEP value"},
        {FVreadCAEP, "letters.txt", "1,2\r\nab,3", "line 2 holds \"a\", not a CAEP value"},
        {FVreadCAEP, "signed.txt", "1,-2,", "line 1 holds \"-\", not a CAEP value"},
        {FVreadCAEP, "binary.txt", std::string("1,\0,2", 5),
         "line 1 holds \"" + std::string(1, '\0') + "\", not a CAEP value"},
        {FVreadCAEP, "empty.txt", "\r\n\r\n", "it holds no values"},
        {FVreadCAEP, "many.txt", tooMany, "it holds more than 65536 values"},
        // A count off the square: values outside the map, or cells without a value.
        {FVreadCAEP, "beyond.txt", numberedCaep(16385, 100), notSquare(16385, 128)},
        {FVreadCAEP, "fewer.txt", numberedCaep(16383, 100), notSquare(16383, 128)},
        {FVreadCAEP, "three.txt", numberedCaep(3, 100), notSquare(3, 2)},
        // A curve of decimals in three columns: each point ends a value, 4 values a line.
        {FVreadCAEP, "curve.txt", decimalCurve, notSquare(392, 20)},
        {FVreadCAEP, "long.txt", "1," + std::string(40, '9') + ",",
         "line 1 holds " + std::string(40, '9') + ", too large a value"},
        {FVreadCAEP64, "short.txt", caep64Text(63, 64), "it ends after 63 of its 64 lines"},
        {FVreadCAEP64, "narrow.txt", caep64Text(64, 63), "line 1 holds 63 values, not 64"},
        {FVreadCAEP64, "word.txt", badWord, "line 50 holds \"50x33\", not a number"},
    };
    for (const Case& c : cases) {
        write("tmp/" + c.name, c.content);
        forms::clearMessages();
        const std::string p = path("tmp/" + c.name);
        EXPECT_EQ(c.reader(p, 5), 10) << c.name;
        // This must stop the test on failure, because the next check indexes the first message.
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.name;
        EXPECT_EQ(forms::shownMessages()[0], "Type of file : " + p + " is unknown\n\r" + c.why) << c.name;
        EXPECT_EQ(g.buffer, before) << c.name;
    }
    // A missing file returns 11, where a refused one returns 10, and the map stays as well.
    for (auto reader : {FVreadCAEP, FVreadCAEP64}) {
        forms::clearMessages();
        EXPECT_EQ(reader(path("tmp/none.txt"), 5), 11);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0], "the following file was not found:\n\r" + path("tmp/none.txt"));
        EXPECT_EQ(g.buffer, before);
    }
}
