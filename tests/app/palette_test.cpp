#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/palette.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// The numbers of line i of the test palette, all different from one entry to the next.
std::vector<int> numbersOf(int i) {
    return {i - 1, (3 * i) % 256, 256 - i};
}
int32_t colorOf(int i) {
    const std::vector<int> n = numbersOf(i);
    return (n[0] * 256 + n[1]) * 256 + n[2];
}

// A palette text of `count` colour lines, some of them replaced, with CRLF line ends.
std::string paletteText(const std::map<int, std::string>& replaced = {}, int count = 256) {
    std::string text = "test palette\r\nmade for the tests\r\n256 colours\r\n";
    for (int i = 1; i <= count; ++i) {
        const auto r = replaced.find(i);
        if (r != replaced.end()) {
            text += r->second;
        } else {
            const std::vector<int> n = numbersOf(i);
            text += std::to_string(n[0]) + " " + std::to_string(n[1]) + " " + std::to_string(n[2]);
        }
        text += "\r\n";
    }
    return text;
}

// Entries the program sets after a complete read, and their colours.
const std::map<int, int32_t> kFixed = {{1, 16777215},   {249, 255},   {250, 16777215}, {251, 255},
                                       {252, 16711680}, {253, 65280}, {254, 65535},    {255, 16777215}};

const std::vector<std::string> kShipped = {"TK_13.pal", "TK_25.pal", "grey.pal", "rainbow.pal",
                                           "thermal.pal"};

} // namespace

class PaletteTest : public ProgramDirTest {
protected:
    // Writes the text as PALETTES/test.pal and reads it as the current palette.
    int16_t readText(const std::string& text) {
        write("PALETTES/test.pal", text);
        g.PalNamefull = paletteFullName("test.pal");
        return readPalette();
    }
};

TEST_F(PaletteTest, ReadsTheLinesThenSetsTheFixedEntries) {
    const std::map<int, std::string> replaced = {
        {1, "10 20 30"}, {7, "10 20 30 99"}, {9, "256 256 256"}, {10, "0 256 1"}, {256, "1 2 3"}};
    ASSERT_EQ(readText(paletteText(replaced)), 0);
    EXPECT_EQ(g.ncol, 256);
    EXPECT_EQ(g.ncolmap, 256.0f);

    EXPECT_EQ(g.colorTable(7), 660510); // red 30, green 20, blue 10 on screen; a fourth field is ignored
    EXPECT_EQ(g.colorTable(9), 16777215);
    EXPECT_EQ(g.colorTable(10), 65281);
    EXPECT_EQ(g.colorTable(256), 66051);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(g.colorRGB(9, k), 255);
    EXPECT_EQ(g.colorRGB(10, 2), 255);
    for (int i : {2, 100, 226, 240, 248}) EXPECT_EQ(g.colorTable(i), colorOf(i)) << i;

    for (const auto& [entry, color] : kFixed) EXPECT_EQ(g.colorTable(entry), color) << entry;
    // colorRGB keeps the file's numbers, even where the table is fixed.
    EXPECT_EQ(g.colorRGB(1, 1), 10);
    EXPECT_EQ(g.colorRGB(1, 2), 20);
    EXPECT_EQ(g.colorRGB(1, 3), 30);
    for (int i = 249; i <= 255; ++i)
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(g.colorRGB(i, k), numbersOf(i)[k - 1]) << i << "," << k;
}

TEST_F(PaletteTest, AFileThatCannotBeReadStopsAtTheEntryBeingRead) {
    struct Case {
        const char* what;
        std::string text; // empty: no file at all
        int failing;      // entry being read when reading stopped; 0 when it stopped in the header
    };
    const std::vector<Case> cases = {
        {"missing file", "", 0},
        {"two header lines", "a\r\nb\r\n", 0},
        {"header only", "a\r\nb\r\nc\r\n", 1},
        {"100 lines", paletteText({{1, "10 20 30"}}, 100), 101},
        {"two numbers", paletteText({{1, "10 20 30"}, {50, "1 2"}}), 50},
        {"a word", paletteText({{1, "10 20 30"}, {50, "1 x 3"}}), 50},
        {"last line", paletteText({{1, "10 20 30"}, {256, "1 2 "}}), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g.idebug = 1;
        const int untouched = std::max(c.failing, 1);
        g.colorRGB(untouched, 1) = 77;
        if (c.text.empty()) {
            g.PalNamefull = paletteFullName("none.pal");
            EXPECT_EQ(readPalette(), 1);
        } else {
            EXPECT_EQ(readText(c.text), 1);
        }
        EXPECT_EQ(g.ncol, 256);
        for (int i = 1; i <= 256; ++i) {
            const int32_t expected = i < c.failing ? (i == 1 ? 660510 : colorOf(i)) : i == c.failing ? 0 : 1;
            ASSERT_EQ(g.colorTable(i), expected) << "entry " << i;
        }
        EXPECT_EQ(g.colorRGB(untouched, 1), 77); // the failing line stores nothing
        EXPECT_NE(read("DebugFile.txt").find(g.PalNamefull), std::string::npos);
    }
}

TEST_F(PaletteTest, OnlyTheDataViewRemembersItsPalette) {
    for (int16_t imodel : {0, 1, 3}) {
        SCOPED_TRACE(imodel);
        g.imodel = imodel;
        g.PalNameData = "TK_13.pal";
        g.PalNameshort = "TK_25.pal";
        g.PalNamefull = paletteFullName(g.PalNameshort);
        EXPECT_EQ(readPalette(), 0);
        EXPECT_EQ(g.PalNameData, imodel == 0 ? "TK_25.pal" : "TK_13.pal");
    }
}

TEST_F(PaletteTest, ShippedPalettesReadInFull) {
    for (const std::string& name : kShipped) {
        SCOPED_TRACE(name);
        textio::TextReader in;
        ASSERT_TRUE(in.open(path("PALETTES/" + name)));
        const PaletteText text = parsePalette(in);
        EXPECT_TRUE(text.headerRead);
        EXPECT_EQ(text.lines.size(), 256u);
        EXPECT_TRUE(in.eof());
        const std::string raw = read("PALETTES/" + name);
        EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 259);
        EXPECT_EQ(std::count(raw.begin(), raw.end(), '\r'), 259); // CRLF line ends

        g.PalNamefull = paletteFullName(name);
        EXPECT_EQ(readPalette(), 0);
    }
}

namespace {
// Relative luminance of an entry as shown on screen (the third number is red, the first blue).
double luminance(int i) {
    auto lin = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(g.colorRGB(i, 3)) + 0.7152 * lin(g.colorRGB(i, 2)) + 0.0722 * lin(g.colorRGB(i, 1));
}
} // namespace

TEST_F(PaletteTest, DataPaletteRisesFromDarkToBrightAndModelPaletteDiverges) {
    g.PalNamefull = paletteFullName("TK_13.pal");
    ASSERT_EQ(readPalette(), 0);
    EXPECT_LT(luminance(2), 0.02);
    EXPECT_GT(luminance(226), 0.8);
    for (int i = 3; i <= 240; ++i) EXPECT_GE(luminance(i), luminance(i - 1)) << i;

    g.PalNamefull = paletteFullName("TK_25.pal");
    ASSERT_EQ(readPalette(), 0);
    EXPECT_GT(g.colorRGB(2, 1), 2 * g.colorRGB(2, 3));           // blue below the scale
    EXPECT_GT(g.colorRGB(226, 3), 2 * g.colorRGB(226, 1));       // red at its top
    for (int i : {113, 120}) EXPECT_GT(luminance(i), 0.85) << i; // difference 0, plain and weighted
}
