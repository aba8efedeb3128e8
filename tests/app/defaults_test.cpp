/*
 * Runs VRQinit and checks what it leaves in g: map sizes, constants, the two tables read from datv
 * and the fresh-start values. VRQinit takes no arguments, so each test prepares g and the files
 * before the call. The bad-table tests follow a fault from the file through the return code,
 * g.ierror, g.errmess and the message boxes to the installed table that stands in. They call SetUp
 * and TearDown themselves for each case and share expectInstalledTables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

#include "app/defaults.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"

class DefaultsTest : public ProgramDirTest {
protected:
    // The scale of 1 gives the full-size map unless a test sets another before calling VRQinit.
    // The tests with many cases also call this by hand, so it must stand being run repeatedly
    // within one test.
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.form3ratio = 1.0f;
        g.idebug = 1;
    }
    // The tables as installed in datv.
    static void expectInstalledTables() {
        const char* const chars[] = {"0", ".", "-", "+", "E", "e", " ", "\\", "H"};
        const int at[] = {1, 11, 12, 13, 14, 15, 16, 43, 50};
        // A sample of the 50 entries, counted from 1. The count of 9 is written out, so a
        // character added to one array needs its index in the other and a new limit here.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(g.validChars(at[i]), chars[i]) << at[i];
        const int rgb[][3] = {{220, 0, 0}, {0, 0, 220}, {100, 100, 100}, {230, 180, 0}};
        const int curve[] = {1, 2, 13, 16};
        // The table holds 16 reds, then 16 greens, then 16 blues. Curve 13 therefore has its red
        // at 13, its green at 16 + 13 = 29 and its blue at 32 + 13 = 45.
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(g.curveColors(16 * c + curve[i]), rgb[i][c]) << curve[i];
    }
};

TEST_F(DefaultsTest, MapGeometryFollowsTheWindowScale) {
    // Sizes are rounded to the nearest pixel: 630 * 0.7407407 is 466.67 and gives 467, while 570 *
    // 0.7407407 is 422.22 and gives 422. Truncation would give 466 for the first.
    for (auto [ratio, panel, size] : {std::tuple{1.0f, 630, 570}, std::tuple{0.7407407f, 467, 422}}) {
        g.form3ratio = ratio;
        ASSERT_EQ(VRQinit(), 0);
        EXPECT_EQ(g.mapPanelW, panel);
        EXPECT_EQ(g.mapSize, size);
        EXPECT_EQ(g.mapW, panel);
        EXPECT_EQ(g.mapH, size);
        EXPECT_EQ(g.mapIdx.size(), panel * size);
        // The graph buffer keeps its size at both scales; the map buffer shrinks with the window.
        EXPECT_EQ(g.graphIdx.size(), 660 * 660);
    }
}

TEST_F(DefaultsTest, ConstantsAndGammaTable) {
    ASSERT_EQ(VRQinit(), 0);
    EXPECT_EQ(g.degrad, g.degrad2);
    // 30 degrees is pi/6 in radians. The comparison is exact, so a change in the last bit of the
    // single-precision factor can fail it.
    EXPECT_EQ(30.0f * g.degrad, 0.5235988f);
    EXPECT_EQ(g.pi2, 6.2831855f);
    EXPECT_DOUBLE_EQ(g.sqr6, std::sqrt(6.0));
    // Entry k holds the gamma function of k/10: entry 5 is gamma(0.5), the square root of pi, and
    // entry 50 is gamma(5) = 4! = 24.
    const std::pair<int, double> gamma[] = {{1, 9.513507699}, {4, 2.218159544}, {5, 1.772453851},
                                            {6, 1.489192249}, {10, 1.0},        {50, 24.0}};
    for (auto [k, v] : gamma) EXPECT_DOUBLE_EQ(g.gammaTab(k), v) << k;
}

TEST_F(DefaultsTest, InstalledTablesAreRead) {
    ASSERT_EQ(VRQinit(), 0);
    EXPECT_EQ(g.ierror, 0);
    // With no error the message is a single blank, not an empty string.
    EXPECT_EQ(g.errmess, " ");
    EXPECT_EQ(g.nValidNum, 16);
    EXPECT_EQ(g.validChars(1), "0");
    EXPECT_EQ(g.validChars(10), "9");
    // Each curve's red, green and blue go in as one triple. A set drops duplicates, so a size of
    // 16 proves that no two curves share a colour.
    std::set<std::tuple<int, int, int>> colours;
    for (int k = 1; k <= 16; ++k)
        colours.insert({g.curveColors(k), g.curveColors(16 + k), g.curveColors(32 + k)});
    EXPECT_EQ(colours.size(), 16u);
    const std::string log = read("DebugFile.txt");
    size_t at = 0;
    for (const std::string& line : std::vector<std::string>{
             "Start of VRQinit", "In VRinit to read   validchar.txt   file=" + path("datv/validChar.txt"),
             "Init point 1", "In VRinit to read   colourTable.txt   file=" + path("datv/colourTable.txt"),
             "Init point 2", "Init point 3  end of VRQinit"}) {
        // Each search starts where the last match was found, so the lines must appear in this
        // order; other lines may stand between them.
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }
}

TEST_F(DefaultsTest, TableLinesAreTakenAsWritten) {
    std::string chars;
    for (int k = 1; k <= 50; ++k) chars += (k == 17 ? std::string("x ") : std::to_string(k % 10)) + "\r\n";
    write("datv/validChar.txt", chars);
    std::string colours;
    for (int k = 1; k <= 16; ++k) colours += k == 3 ? "255 0 0\n" : "1 2 3\n";
    write("datv/colourTable.txt", colours);
    ASSERT_EQ(VRQinit(), 0);
    EXPECT_EQ(g.validChars(17), "x "); // the trailing blank stays
    EXPECT_EQ(g.curveColors(3), 255);
    EXPECT_EQ(g.curveColors(19), 0);
    EXPECT_EQ(g.curveColors(35), 0);
    EXPECT_EQ(g.curveColors(4), 1);
}

// A table that cannot be read: its code and the program's message for it in ierror and errmess, one message box
// naming the file, the installed table in its place (and on disk), and the rest of the defaults.
TEST_F(DefaultsTest, ATableThatCannotBeReadIsReplacedByTheInstalledOne) {
    const std::string validMsg = "The validchar.text file was not found in the datv directory";
    const std::string colourMsg = "The colourTable.text file was not found in the datv directory";
    // Kept before any case damages the files, to compare the repaired ones with them in full.
    const std::string installedValid = read("datv/validChar.txt");
    const std::string installedColours = read("datv/colourTable.txt");
    // Added after one bad line to make 16 lines in all. A short table gives the same message as a
    // bad line, so without these the bad line itself would not be put to the test.
    std::string fifteenGoodLines;
    for (int k = 2; k <= 16; ++k) fifteenGoodLines += "1 2 3\n";
    std::string hugeNumbers;
    while (hugeNumbers.size() < (1u << 20)) hugeNumbers += "NaN 3.5e38 garbage\r\n";
    struct Case {
        std::string name;
        std::string validText, colourText; // whole files; "-" removes the file, "" keeps the installed one
        int code;
        std::string message;
        std::vector<std::string> shown; // how each message box begins
    };
    const std::string badColours = "The file   datv/colourTable.txt   holds a line that is not three whole "
                                   "numbers from 0 to 255 separated by single blanks";
    // When both tables are missing, the code and errmess are those of validChar, the first one
    // read, but each file still gets its own message box.
    const Case cases[] = {
        {"no validChar", "-", "", 1, validMsg, {"There is no file    datv/validChar.txt"}},
        {"no colourTable", "", "-", 2, colourMsg, {"There is no file    datv/colourTable.txt"}},
        {"neither",
         "-",
         "-",
         1,
         validMsg,
         {"There is no file    datv/validChar.txt", "There is no file    datv/colourTable.txt"}},
        {"short validChar",
         "0\r\n1\r\n",
         "",
         1,
         validMsg,
         {"The file   datv/validChar.txt   holds fewer than 50 lines"}},
        {"short colourTable", "", "1 2 3\n4 5 6\n", 2, colourMsg, {badColours}},
        {"two blanks in a colour line", "", "1  2 3\n" + fifteenGoodLines, 2, colourMsg, {badColours}},
        {"colour out of range", "", "1 2 300\n" + fifteenGoodLines, 2, colourMsg, {badColours}},
        {"not a number", "", "1 2 x\n" + fifteenGoodLines, 2, colourMsg, {badColours}},
        {"NaN", "", "1 2 NaN\n" + fifteenGoodLines, 2, colourMsg, {badColours}},
        {"beyond the single range", "", "1 2 3.5e38\n" + fifteenGoodLines, 2, colourMsg, {badColours}},
        {"1 MB of blanks",
         std::string(1 << 20, ' '),
         "",
         1,
         validMsg,
         {"The file   datv/validChar.txt   is too large"}},
        {"1 MB of bad numbers",
         "",
         hugeNumbers,
         2,
         colourMsg,
         {"The file   datv/colourTable.txt   is too large"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case fresh files and no messages from the case before, which the count of
        // boxes below relies on. The test framework has already run SetUp once, and runs TearDown
        // once more at the end.
        SetUp();
        for (const auto& [file, text] : {std::pair{"datv/validChar.txt", c.validText},
                                         std::pair{"datv/colourTable.txt", c.colourText}}) {
            if (text == "-")
                std::filesystem::remove(path(file));
            else if (!text.empty())
                write(file, text);
        }
        EXPECT_EQ(VRQinit(), c.code);
        EXPECT_EQ(g.ierror, c.code);
        EXPECT_EQ(g.errmess, c.message);
        const std::vector<std::string> shown = forms::shownMessages();
        ASSERT_EQ(shown.size(), c.shown.size());
        // rfind from position 0 finds the text only at the very start, so this checks how the
        // message begins and leaves the rest open.
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(c.shown[i], 0), 0u) << shown[i];
        expectInstalledTables();
        EXPECT_EQ(read("datv/validChar.txt"), installedValid);
        EXPECT_EQ(read("datv/colourTable.txt"), installedColours);
        // The rest of the fresh-start state is there all the same.
        EXPECT_EQ(g.Nbc, 4);
        EXPECT_EQ(g.greyLevel, 220);
        EXPECT_DOUBLE_EQ(g.gammaTab(50), 24.0);
        TearDown();
    }
}

// A pipe, a link to /dev/zero or a folder under a table's name is a missing file that cannot be written:
// the installed table serves, and what stands there is left alone.
TEST_F(DefaultsTest, AHostileTableIsAMissingOne) {
    for (const char* file : {"datv/validChar.txt", "datv/colourTable.txt"}) {
        for (const HostileCase& h : hostileKinds()) {
            SCOPED_TRACE(std::string(file) + " as a " + h.name);
            SetUp();
            makeHostile(path(file), h.kind);
            // The codes are the same as for a file that is not there: 1 for validChar, 2 for
            // colourTable.
            EXPECT_EQ(VRQinit(), std::string(file) == "datv/validChar.txt" ? 1 : 2);
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_EQ(forms::shownMessages()[0],
                      "The file   " + std::string(file) +
                          "   is not an ordinary file (a folder, a pipe or a device stands under its "
                          "name)\n\rIt cannot be written: the default values serve for this run only");
            expectInstalledTables();
            // is_regular_file follows links, so a link to /dev/zero is judged by its target. A
            // table written in its place would be an ordinary file and fail here.
            EXPECT_FALSE(std::filesystem::is_regular_file(path(file)));
            TearDown();
        }
    }
}

TEST_F(DefaultsTest, FreshStartValues) {
    ASSERT_EQ(VRQinit(), 0);
    EXPECT_EQ(g.MODEPROG, "0");
    EXPECT_EQ(g.sansMode, "SANS1");
    EXPECT_EQ(g.calibrmark, "RRRRRRRRRR");
    EXPECT_EQ(g.inormMonit, 1);
    EXPECT_EQ(g.imult, 2);
    EXPECT_EQ(g.inOutHole, 1);
    EXPECT_EQ(g.repeatTab(24), 2.0f);
    EXPECT_EQ(g.isubBack, -1);
    EXPECT_EQ(g.menuScalAbsText, "cell_number");
    EXPECT_EQ(g.menuScalOrdiText, "Intensity");
    EXPECT_EQ(g.colLinked, 8290038);
    // charx counts from 0, unlike ifiledraw and most tables here, which are read from 1.
    EXPECT_EQ(g.charx(0), "x");
    EXPECT_EQ(g.charx(19), "ln(Q)");
    EXPECT_EQ(g.charx(27), "ln(Qy)");
    EXPECT_EQ(g.chary(3), "ln(Int)");
    // Curve k draws file k + 1, except that the first three curves draw files 4, 2 and 3.
    EXPECT_EQ(g.ifiledraw(1), 4);
    EXPECT_EQ(g.ifiledraw(2), 2);
    EXPECT_EQ(g.ifiledraw(3), 3);
    EXPECT_EQ(g.ifiledraw(4), 5);
    // The files start over after every 16 curves: curve 20 is 16 + 4 and draws file 5 as curve 4
    // does, and curve 48 is 32 + 16 and draws file 17.
    EXPECT_EQ(g.ifiledraw(20), 5);
    EXPECT_EQ(g.ifiledraw(48), 17);
    EXPECT_EQ(g.MapScale(20), 1.0f);
    EXPECT_EQ(g.ratioEmb(1), 1.0f);
    // In each slot the first bdist value is 1 and the second 0, so both rows have to be filled.
    for (int slot = 1; slot <= 12; ++slot) {
        EXPECT_EQ(g.cdist(1, slot), 1.0f);
        EXPECT_EQ(g.bdist(1, slot), 1.0f);
        EXPECT_EQ(g.bdist(2, slot), 0.0f);
    }
    EXPECT_EQ(g.ninteg, 32);
    EXPECT_EQ(g.LoadedFunc(0), 1);
    EXPECT_EQ(g.sCofactor(5), "1");
    EXPECT_EQ(g.parTyped(1), 1.0f);
    EXPECT_EQ(g.parTyped(2), 0.0f);
    EXPECT_EQ(g.multWeight(1), 1.0);
    EXPECT_EQ(g.npicsb, 1);
    EXPECT_EQ(g.thickText(1000), "1");
    EXPECT_EQ(g.Wnorm, "on");
    EXPECT_EQ(g.SameTrans, "off");
    EXPECT_EQ(g.RSscale, 0.005f);
    EXPECT_EQ(g.graphParKey, " ");
}
