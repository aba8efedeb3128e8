#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/numeric_text.h"
#include "input_batch/run_table_file.h"
#include "input_batch/table_fixture.h"
#include "state/program_state.h"

namespace {

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}
std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

class StoFileTest : public BatchTableTest {
protected:
    std::string autoCopy() const { return path("tmp/st20180315_0907.sto"); }
    // Ranks 1..count with names in copies 1 and 3, a transmission name in copy 2, a transmission and a
    // thickness of their own.
    static void fillRanks(int count) {
        for (int r = 1; r <= count; ++r) {
            g.C_runFile(r, 1) = "1" + std::to_string(1000 + r);
            g.C_runFile(r, 3) = "2" + std::to_string(1000 + r);
            g.C_transFile(r, 2) = "3" + std::to_string(1000 + r);
            g.transRank(r) = transmission(r);
            g.thickText(r) = std::to_string(r) + ".5";
        }
        g.lranklast = count;
    }
    // Seven significant digits at most, as the file writes them.
    static float transmission(int r) { return std::stof("0." + std::to_string(50 + r)); }
    static void forgetTable() {
        for (int r = 0; r <= 1000; ++r) {
            for (int c = 1; c <= 5; ++c) g.C_runFile(r, c) = g.C_transFile(r, c) = "stale";
            g.transRank(r) = 7;
            g.thickText(r) = "7";
            g.titleRank(r) = "stale title";
        }
        for (auto* list : {&g.cadmiumFiles, &g.calibrateFiles, &g.backgroundFiles, &g.substractFiles})
            list->fill("stale");
        g.namePrefix = g.nameSuffix = "stale";
    }
};

// Three ranks in use: every line of the file, the fourth rank's empty block and "End" included.
TEST_F(StoFileTest, WriterThreeRanksByteExact) {
    g.lranklast = 3;
    f->Tpath.Text("D:/data, 2018");
    g.namePrefix = "KQ";
    g.nameSuffix = ".001";
    for (auto [box, text] : {std::pair{&f->TX1, "30"}, {&f->TX2, "32"}, {&f->TY1, "30"}, {&f->TY2, "32"}})
        box->Text(text);
    g.cadmiumFiles(0) = "0101";
    g.calibrateFiles(0) = "0102";
    g.calibrateFiles(1) = "0103";
    f->TtransCalibrate.Text("0.5");
    f->TTcalibrate[0].Text("0104");
    f->TthckCalibrate.Text("0.1");
    g.backgroundFiles(11) = "0105"; // beyond the five boxes
    for (auto* box : {&f->TtransBackground, &f->TthckBackground, &f->TtransSubstract, &f->TthckSubstract})
        box->Text("1.");
    f->Temptybeam[0].Text("0100");
    f->Temptybeam[2].Text("0099");
    g.C_runFile(1, 1) = "0001";
    g.C_runFile(1, 2) = "0002";
    g.C_transFile(1, 1) = "0010";
    g.transRank(1) = 0.85f;
    g.thickText(1) = "0.2";
    g.C_runFile(2, 1) = "0003";
    g.C_runFile(2, 3) = "0004";
    g.C_transFile(2, 2) = "0011";
    g.C_runFile(3, 1) = "0005";
    g.transRank(3) = 0.123456f;
    g.thickText(3) = "1.5";
    g.C_runFile(5, 1) = "0009"; // after the first rank without data: not written

    EXPECT_EQ(f->trans_write(0), 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(readTextFile(autoCopy()),
              crlf({" 3 ", "Path", "D:/data, 2018", "KQ .001", " ", "Transmission_area", "30 32 30 32",
                    // roles
                    " ", "$DATASET", "Datatype=Cadmium", "0101 " + blanks(14), " ", "$DATASET",
                    "DataType=Water", "Transmission=0.5", "0102 0103 " + blanks(13), "0104 " + blanks(4),
                    "Thickness=0.1", " ", "$DATASET", "DataType=WaterBackground", "Transmission=1.",
                    blanks(11) + "0105 " + blanks(3), blanks(5), "Thickness=1.", " ", "$DATASET",
                    "DataType=SampleBackground", "Transmission=1.", blanks(15), blanks(5), "Thickness=1.",
                    " ", "$DATASET", "DataType=EmptyBeam", "0100  0099 " + blanks(7),
                    // ranks
                    " ", "$DATASET", "DataType=Sample", "Transmission=0.85", "0001 0002    ", "0010     ",
                    "Thickness=0.2", " ", "$DATASET", "DataType=Sample", "Transmission=1", "0003  0004   ",
                    " 0011    ", "Thickness=1", " ", "$DATASET", "DataType=Sample", "Transmission=0.123456",
                    "0005     ", blanks(5), "Thickness=1.5", " ", "$DATASET", "DataType=Sample",
                    "Transmission=1", blanks(5), blanks(5), "Thickness=1", "End"}));

    // "Save input" writes into the data folder and says where.
    EXPECT_EQ(f->trans_write(1), 0);
    EXPECT_EQ(readTextFile(g.batchDir + "/st20180315_0907.sto"), readTextFile(autoCopy()));
    EXPECT_EQ(messages(), std::vector<std::string>{"The input has been copied in directory " + g.batchDir +
                                                   " in file: st20180315_0907.sto"});

    // A folder that cannot be written: said, and nothing claims success.
    forms::clearMessages();
    g.batchDir = dir + "no such folder";
    EXPECT_EQ(f->trans_write(1), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "The input could not be written in file: " + g.batchDir + "/st20180315_0907.sto");
}

// 24 ranks (25 blocks): all read back with their empty copies, transmission names and thicknesses; the
// last 20 blocks are shown, the empty rank 25 in row 19, ready for typing.
TEST_F(StoFileTest, ReaderRoundTripOf25Blocks) {
    fillRanks(24);
    f->Tpath.Text(g.batchDir);
    g.namePrefix = "KQ";
    g.nameSuffix = ".001";
    for (int e : {0, 1, 12, 14}) g.calibrateFiles(e) = "05" + std::to_string(10 + e);
    g.cadmiumFiles(2) = "0601"; // after two empty entries
    f->TtransCalibrate.Text("0.45");
    f->TthckCalibrate.Text("0.2");
    f->TTcalibrate[1].Text("0701");
    f->Temptybeam[3].Text("0801");
    ASSERT_EQ(f->trans_write(0), 0);

    forgetTable();
    f->TthckCalibrate.Text("1.");
    f->TTcalibrate[1].Text("");
    f->Temptybeam[3].Text("");
    g.batchDigits = 4;
    EXPECT_EQ(f->trans_read(autoCopy()), 0);
    EXPECT_TRUE(messages().empty());

    for (int r = 1; r <= 24; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(g.C_runFile(r, 1), "1" + std::to_string(1000 + r));
        EXPECT_EQ(g.C_runFile(r, 2), "");
        EXPECT_EQ(g.C_runFile(r, 3), "2" + std::to_string(1000 + r));
        EXPECT_EQ(g.C_transFile(r, 1), "");
        EXPECT_EQ(g.C_transFile(r, 2), "3" + std::to_string(1000 + r));
        EXPECT_EQ(g.transRank(r), transmission(r));
        EXPECT_EQ(g.thickText(r), std::to_string(r) + ".5");
        EXPECT_EQ(g.titleRank(r), ""); // the titles of the former names are gone
    }
    // Ranks after the file's table hold nothing of the former one.
    EXPECT_EQ(g.C_runFile(25, 1), "");
    EXPECT_EQ(g.C_runFile(26, 3), "");
    EXPECT_EQ(g.transRank(30), 1.0f);
    EXPECT_EQ(g.lranklast, 25);
    EXPECT_EQ(g.lranklast_loc, 25);
    EXPECT_EQ(g.namePrefix, "KQ");
    EXPECT_EQ(g.nameSuffix, ".001");
    EXPECT_EQ(f->Tprefix.Text(), "KQ");

    // Roles: every entry at its place, the boxes showing entries 0..4.
    for (int e = 0; e <= 15; ++e) {
        const bool named = e == 0 || e == 1 || e == 12 || e == 14;
        EXPECT_EQ(g.calibrateFiles(e), named ? "05" + std::to_string(10 + e) : "") << e;
        EXPECT_EQ(g.cadmiumFiles(e), e == 2 ? "0601" : "") << e;
        EXPECT_EQ(g.substractFiles(e), "") << e;
    }
    EXPECT_EQ(f->Tcadmium[2].Text(), "0601");
    EXPECT_TRUE(f->Tcadmium[2].Visible());
    EXPECT_EQ(f->Tcalibrate[1].Text(), "0511");
    EXPECT_TRUE(f->HScroll1.Visible());
    EXPECT_EQ(f->TtransCalibrate.Text(), "0.45");
    EXPECT_EQ(g.Trans(2), 0.45f);
    EXPECT_EQ(f->TthckCalibrate.Text(), "0.2");
    EXPECT_EQ(g.Thick(2), 0.2f);
    EXPECT_EQ(f->TTcalibrate[1].Text(), "0701");
    EXPECT_EQ(f->TTcalibrate[0].Text(), "");
    EXPECT_EQ(f->Temptybeam[3].Text(), "0801");

    // Rows: ranks 6..24 in rows 0..18, the empty rank 25 in row 19, row 20 hidden.
    EXPECT_EQ(f->Crank[0].Caption(), "6");
    EXPECT_EQ(f->Tfilename1[0].Text(), "11006");
    EXPECT_EQ(f->Tfilename3[18].Text(), "21024");
    EXPECT_EQ(f->TFilename2T[18].Text(), "31024");
    EXPECT_EQ(f->TthckSample[18].Text(), "24.5");
    EXPECT_EQ(f->Ttransmission[18].Text(), "0.74");
    EXPECT_EQ(f->Crank[19].Caption(), "25");
    EXPECT_EQ(f->CrankT[19].Caption(), "25");
    EXPECT_TRUE(f->Crank[19].Visible() && f->Tfilename1[19].Visible() && f->TFilename5T[19].Visible());
    EXPECT_EQ(f->Tfilename1[19].Text(), "");
    EXPECT_EQ(f->Ttransmission[19].Text(), "");
    EXPECT_FALSE(f->Crank[20].Visible());
    EXPECT_TRUE(f->VScrollData.Visible());
    EXPECT_EQ(f->VScrollData.Value(), 25); // the bar stands where this view is
}

// A full table: 1000 blocks, no rank left for an empty row; the last rank stays the last in use.
TEST_F(StoFileTest, AFullTableOf1000Ranks) {
    fillRanks(1000);
    ASSERT_EQ(f->trans_write(0), 0);
    const std::string text = readTextFile(autoCopy());
    std::size_t blocks = 0;
    for (std::size_t at = text.find("DataType=Sample\r\n"); at != std::string::npos;
         at = text.find("DataType=Sample\r\n", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 1000u);
    forgetTable();
    f->trans_read(autoCopy());
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.C_runFile(1000, 3), "22000");
    EXPECT_EQ(g.lranklast, 1000);
    EXPECT_EQ(f->Crank[0].Caption(), "981");
    EXPECT_EQ(f->Crank[19].Caption(), "1000");
    EXPECT_EQ(f->Tfilename1[19].Text(), "12000");
    EXPECT_TRUE(f->Tfilename1[19].Visible());
    EXPECT_FALSE(f->Tfilename1[20].Visible());
}

// Lines the reader passes over, whatever they hold, are one log line a run, and an item is logged short:
// a file of such lines logged three lines for each.
TEST_F(StoFileTest, LinesPassedOverAreOneLogLineARun) {
    fillRanks(3);
    ASSERT_EQ(f->trans_write(0), 0);
    const std::string good = readTextFile(autoCopy());
    const std::size_t afterCount = good.find("\r\n") + 2;
    const struct {
        const char* what;
        std::string line;
        int lines;
        std::string logged;
    } cases[] = {
        {"x", "x", 20000, "In trans_read itread=2 to 20001   20000 items passed over\r\n"},
        {"form feed", "\f", 20000, "In trans_read itread=2 to 20001   20000 items passed over\r\n"},
        {"semicolon", ";", 20000, "In trans_read itread=2 to 20001   20000 items passed over\r\n"},
        // An empty item and "$DATASET" each take the next line with them.
        {"blanks", "  ", 20000, "In trans_read itread=2 to 10001   10000 items passed over\r\n"},
        {"$DATASET", "$DATASET", 20000, "In trans_read itread=2 to 10001   10000 items passed over\r\n"},
        {"one long line", std::string(100000, 'x'), 1,
         "In trans_read loop 2 itread=2   strtmp_loc=" + std::string(40, 'x') + "…\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = good.substr(0, afterCount);
        for (int k = 0; k < c.lines; ++k) text += c.line + "\r\n";
        writeTextFile(path("tmp/long.sto"), text + good.substr(afterCount));
        forgetTable();
        const std::size_t before = read("DebugFile.txt").size();
        EXPECT_EQ(f->trans_read(path("tmp/long.sto")), 0);
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(g.C_runFile(3, 3), "21003");
        EXPECT_EQ(g.lranklast, 4);
        const std::string log = read("DebugFile.txt").substr(before);
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged;
        EXPECT_LT(log.size(), 10000u);
    }
}

// The prefix/suffix line keeps an empty prefix or suffix in its place, and a comma is part of a path.
TEST_F(StoFileTest, EmptyPrefixOrSuffixAndCommasRoundTrip) {
    const std::string folder = dir + "runs, day 2";
    std::filesystem::create_directories(folder);
    fillRanks(2);
    for (auto [prefix, suffix] : {std::pair{"", ".001"}, {"KQ", ""}, {"", ""}}) {
        SCOPED_TRACE(std::string(prefix) + "|" + suffix);
        g.namePrefix = prefix;
        g.nameSuffix = suffix;
        f->Tpath.Text(folder);
        ASSERT_EQ(f->trans_write(0), 0);
        g.namePrefix = g.nameSuffix = "stale";
        f->Tpath.Text("");
        g.batchDir = dir + "tmp";
        f->trans_read(autoCopy());
        EXPECT_EQ(g.namePrefix, prefix);
        EXPECT_EQ(g.nameSuffix, suffix);
        EXPECT_EQ(f->Tpath.Text(), folder);
        EXPECT_EQ(g.batchDir, folder); // the names are looked for where the file says they are
        EXPECT_EQ(g.C_runFile(2, 3), "21002");
    }
    EXPECT_TRUE(messages().empty());
}

// A file written before the lists were saved whole and the thicknesses kept: five role names, no
// thickness lines. It reads, the rank thicknesses are the default "1", and the other positions hold.
TEST_F(StoFileTest, OlderFilesStillRead) {
    forgetTable();
    g.batchDigits = 4;
    const std::string old = path("tmp/old.sto");
    writeTextFile(old, crlf({" 2 ",
                             "Path",
                             g.batchDir,
                             "KQ .001",
                             " ",
                             "Transmission_area",
                             "30 32 31 33",
                             " ",
                             "$DATASET",
                             "Datatype=Cadmium",
                             "  12 13 ",
                             " ",
                             "$DATASET",
                             "DataType=Water",
                             "Transmission=0.5",
                             "0102     ",
                             "     ",
                             " ",
                             "$DATASET",
                             "DataType=WaterBackground",
                             "Transmission=1.",
                             "     ",
                             "     ",
                             " ",
                             "$DATASET",
                             "DataType=SampleBackground",
                             "Transmission=1.",
                             "     ",
                             "     ",
                             " ",
                             "$DATASET",
                             "DataType=EmptyBeam",
                             "0100          ",
                             " ",
                             "$DATASET",
                             "DataType=Sample",
                             "Transmission=0.9",
                             "0001  0003   ",
                             "0010     ",
                             " ",
                             "$DATASET",
                             "DataType=Sample",
                             "Transmission=1",
                             "0002     ",
                             "     ",
                             " ",
                             "$DATASET",
                             "DataType=Sample",
                             "Transmission=1",
                             "     ",
                             "     ",
                             "End"}));
    EXPECT_EQ(f->trans_read(old), 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.cadmiumFiles(0), "");
    EXPECT_EQ(g.cadmiumFiles(2), "0012"); // padded, at the place the file gives
    EXPECT_EQ(g.cadmiumFiles(3), "0013");
    EXPECT_EQ(g.cadmiumFiles(5), "");
    EXPECT_EQ(g.calibrateFiles(0), "0102");
    EXPECT_EQ(f->TY2.Text(), "33");
    EXPECT_EQ(f->Temptybeam[0].Text(), "0100");
    EXPECT_EQ(g.C_runFile(1, 2), "");
    EXPECT_EQ(g.C_runFile(1, 3), "0003");
    EXPECT_EQ(g.C_runFile(1, 4), ""); // no former copy left over
    EXPECT_EQ(g.transRank(1), 0.9f);
    EXPECT_EQ(g.C_runFile(2, 1), "0002");
    EXPECT_EQ(g.thickText(1), "1");
    EXPECT_EQ(g.lranklast, 3);
    EXPECT_EQ(f->Crank[2].Caption(), "3");
    EXPECT_TRUE(f->Tfilename1[2].Visible());
    EXPECT_FALSE(f->Tfilename1[3].Visible());
    EXPECT_FALSE(f->VScrollData.Visible());
}

// A damaged or missing file is said and changes nothing.
TEST_F(StoFileTest, DamagedFilesChangeNothing) {
    fillRanks(3);
    ASSERT_EQ(f->trans_write(0), 0);
    const std::string good = readTextFile(autoCopy());
    struct Case {
        const char* what;
        std::string text;
        std::string says = ""; // the line named, when the case checks it
    };
    // The rank count of the first line, beyond the whole numbers the reader converts it to.
    const auto count = [&](const std::string& first) { return first + good.substr(good.find("\r\n")); };
    // The file cut short after its first `lines` lines: the last line is named.
    const auto cut = [&](size_t lines) {
        size_t at = 0;
        for (size_t k = 0; k < lines; ++k) at = good.find("\r\n", at) + 2;
        return Case{"cut short", good.substr(0, at),
                    "line " + std::to_string(lines) + ": the file ends here, before its last line \"End\""};
    };
    const Case cases[] = {
        {"no End", good.substr(0, good.find("End")),
         "line " + std::to_string(std::count(good.begin(), good.end(), '\n') - 1) + ": the file ends here"},
        cut(45),
        cut(20),
        {"a rank count beyond the whole numbers", count("2147483648"),
         "line 1: the rank count 2147483648 is beyond the range of a whole number"},
        {"a rank count of 1E10", count(" 1E10 "), "line 1: the rank count 1E10 is beyond the range"},
        {"a rank count of 300 digits", count(std::string(300, '9')),
         "line 1: the rank count " + std::string(40, '9') + "… is beyond the range"},
        {"a transmission that is no number",
         [&] {
             std::string t = good;
             t.replace(t.find("Transmission=0.52"), 17, "Transmission=abc");
             return t;
         }()},
        {"a thickness that is no number",
         [&] {
             std::string t = good;
             t.replace(t.find("Thickness=2.5"), 13, "Thickness=x");
             return t;
         }()},
        {"a short area line", crlf({"Path", "x", "KQ .001", "Transmission_area", "30 32", "End"})},
        {"a block cut short", crlf({"Path"})},
    };
    g.C_runFile(1, 1) = "kept";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forms::clearMessages();
        writeTextFile(path("tmp/bad.sto"), c.text);
        EXPECT_EQ(f->trans_read(path("tmp/bad.sto")), 0);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind("This run-table file cannot be used:\n\r" + path("tmp/bad.sto"), 0), 0u)
            << messages()[0];
        EXPECT_NE(messages()[0].find(c.says), std::string::npos) << messages()[0];
        EXPECT_EQ(g.C_runFile(1, 1), "kept");
    }
    forms::clearMessages();
    f->trans_read(path("tmp/missing.sto"));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"This run-table file cannot be read:\n\r" + path("tmp/missing.sto")});
    EXPECT_EQ(g.C_runFile(1, 1), "kept");
}

// A transmission (of a rank or a role) or a thickness the table cannot take refuses the file at its line,
// with the reason, and changes nothing: a role's transmission lies above 0 and at most 1, a rank's from 0
// (which the correction takes as 1) to 1, a thickness above 0, and none is beyond the single floats.
TEST_F(StoFileTest, AValueTheTableCannotTakeRefusesTheFileAtItsLine) {
    fillRanks(3);
    ASSERT_EQ(f->trans_write(0), 0);
    const std::string good = readTextFile(autoCopy());
    const struct {
        const char* block; // the line of the block the value belongs to
        const char* line;  // what replaces the block's first line of the same kind ("Transmission=", ...)
        std::string reason;
    } cases[] = {
        {"Transmission=0.51", "Transmission=1e39", kBeyondSingleRange},
        // A rank's transmission is a data file's: from -1 to 1, 0 taken as 1 (a rank is corrected as a data
        // file); a role's may not lie below 0.
        {"Transmission=0.51", "Transmission=-1.5", "The transmission must lie from -1 to 1"},
        {"Transmission=0.51", "Transmission=1.5", "The transmission must lie from -1 to 1"},
        {"DataType=Water\r", "Transmission=-0.5", "The transmission must lie above 0 and at most 1:  -0.5"},
        {"Transmission=0.51", "Transmission=0,5", "There is an invalid character:  ,"},
        {"Transmission=0.51", "Transmission=NaN", "There is an invalid character:  N"},
        {"DataType=Water\r", "Transmission=1e39", kBeyondSingleRange},
        {"DataType=SampleBackground", "Transmission=0",
         "The transmission must lie above 0 and at most 1:  0"},
        {"Transmission=0.52", "Thickness=1e39", kBeyondSingleRange},
        {"Transmission=0.52", "Thickness=0", "The thickness must be above 0:  0"},
        {"Transmission=0.52", "Thickness=1e-40", "is too small for a single float"},
        // An empty value is refused: it became 1 without a word.
        {"Transmission=0.51", "Transmission=", "the transmission of rank 2 is empty"},
        {"DataType=Water\r", "Transmission=", "the transmission of the water is empty"},
        {"Transmission=0.52", "Thickness=", "is empty"},
    };
    g.C_runFile(1, 1) = "kept";
    g.transRank(1) = 0.25f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string kind = std::string(c.line).substr(0, std::string(c.line).find('=') + 1);
        std::string text = good;
        const size_t at = text.find("\n" + kind, text.find(c.block)) + 1;
        text.replace(at, text.find("\r\n", at) - at, c.line);
        const std::string line =
            "line " +
            std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + ": ";
        forms::clearMessages();
        writeTextFile(path("tmp/bad.sto"), text);
        EXPECT_EQ(f->trans_read(path("tmp/bad.sto")), 0);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find(line), std::string::npos) << messages()[0];
        EXPECT_NE(messages()[0].find(c.reason), std::string::npos) << messages()[0];
        EXPECT_EQ(g.C_runFile(1, 1), "kept");
        EXPECT_EQ(g.transRank(1), 0.25f);
    }
    // A rank's transmission of 0 is read as it stands.
    std::string zero = good;
    zero.replace(zero.find("Transmission=0.51"), 17, "Transmission=0");
    forms::clearMessages();
    writeTextFile(path("tmp/zero.sto"), zero);
    EXPECT_EQ(f->trans_read(path("tmp/zero.sto")), 0);
    EXPECT_TRUE(messages().empty()) << messages()[0];
    EXPECT_EQ(g.transRank(1), 0.0f);
}

} // namespace
