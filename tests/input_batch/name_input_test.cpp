/*
 * Checks how run names enter the batch window. The first tests call the pure helpers that split a
 * dialog return, cut a file name into prefix, run and suffix, pad a number, and expand a
 * first/last pair. The later ones drive the window itself: names come from the boxes or a queued
 * dialog answer, wait in g.pendingNames with their count in g.nta, and reach g.C_runFile only once
 * they are placed. The dialog answer must be queued before inputDB runs, since the call takes it
 * from the queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_batch/name_input.h"
#include "input_batch/names_window.h"

using namespace batchnames;

namespace {

TEST(DialogSplitter, OnePathSeveralNamesOrCancel) {
    const DialogSelection one = splitDialogReturn("/data/D0012345.001");
    EXPECT_FALSE(one.several);
    EXPECT_EQ(one.folder, "/data");
    EXPECT_EQ(one.paths, std::vector<std::string>{"/data/D0012345.001"});

    // The length is passed because the text holds null characters; built from the literal alone,
    // the string would stop after "/data". 5 + 1 + 3 + 1 + 3 gives 13. The first part is the
    // folder, and each later part is joined to it.
    const DialogSelection many = splitDialogReturn(std::string("/data\0a.1\0b.2", 13));
    EXPECT_TRUE(many.several);
    EXPECT_EQ(many.folder, "/data");
    EXPECT_EQ(many.paths, (std::vector<std::string>{"/data/a.1", "/data/b.2"}));

    EXPECT_TRUE(splitDialogReturn("").paths.empty());
}

TEST(DialogSplitter, RunNamesBySource) {
    struct Case {
        std::string name;
        int16_t source;
        std::string prefix, run, suffix;
        int16_t digits;
    };
    // The source picks the prefix length: D0012345.001 gives "D" for 8 but "D0" for 1. The suffix
    // starts at the last dot, so MO12.a.b keeps "O12.a" as its run. The digits are not the length
    // of the run: "012345" has six characters and still reports 7, while the same source reports 4
    // for ".32".
    const Case cases[] = {
        {"D0012345.001", 8, "D", "0012345", ".001", 7},
        {"KQ1234.32", 1, "KQ", "1234", ".32", 4},
        {"D0012345.001", 1, "D0", "012345", ".001", 7},
        {"kE0077.5", 2, "kE", "0077", ".5", 4},
        {"MO12.a.b", 8, "M", "O12.a", ".b", 4},
        {"run77", 3, "", "run77", "", 0}, // no dot: all base, no suffix
        {"K", 1, "K", "", "", 0},         // shorter than the prefix
        {"xy1.001", 5, "", "xy1", ".001", 0},
    };
    for (const Case& c : cases) {
        const RunName r = splitRunName(c.name, c.source);
        EXPECT_EQ(r.prefix, c.prefix) << c.name;
        EXPECT_EQ(r.run, c.run) << c.name;
        EXPECT_EQ(r.suffix, c.suffix) << c.name;
        EXPECT_EQ(r.digits, c.digits) << c.name;
    }
}

// Sources 1 and 2 pad with zeros to four characters and 8 to seven; 5 leaves the text as it is. A
// number already longer than the width is returned whole, never cut.
TEST(DialogSplitter, PaddingToTheFormatsWidth) {
    EXPECT_EQ(padNumberFormat("12", 1), "0012");
    EXPECT_EQ(padNumberFormat("12", 2), "0012");
    EXPECT_EQ(padNumberFormat("12", 8), "0000012");
    EXPECT_EQ(padNumberFormat("12", 5), "12");
    EXPECT_EQ(padNumberFormat("12345678", 8), "12345678");
}

TEST(FirstLast, NamesOrTheReason) {
    // Both ends are included, so 12345 to 12347 gives three names, each padded to seven digits.
    const NumberRange r = firstLastNames("12345", "12347");
    EXPECT_EQ(r.names, (std::vector<std::string>{"0012345", "0012346", "0012347"}));
    EXPECT_TRUE(r.message.empty());
    // Blanks around a number are ignored, and equal ends give a single name.
    EXPECT_EQ(firstLastNames(" 7 ", "7").names, std::vector<std::string>{"0000007"});
    // A thousand names is the largest range accepted; 1 to 1001 below is one too many and returns
    // no names at all.
    EXPECT_EQ(firstLastNames("1", "1000").names.size(), 1000u);

    const std::string digits = "The first and the last file index should be run numbers of at most 7 digits";
    // A letter, an empty box, a sign, a decimal point and an eighth digit are all refused with the
    // same message, whichever end holds them.
    const std::pair<std::string, std::string> refused[] = {
        {"12a", "13"}, {"", "3"}, {"1", "-3"}, {"1.5", "3"}, {"1", "12345678"}};
    for (const auto& [first, last] : refused) {
        const NumberRange bad = firstLastNames(first, last);
        EXPECT_TRUE(bad.names.empty()) << first << ".." << last;
        EXPECT_EQ(bad.message, digits) << first << ".." << last;
    }
    EXPECT_EQ(firstLastNames("12345", "12344").message,
              "The last file index should be larger than that of the first file");
    EXPECT_EQ(firstLastNames("1", "1001").message, "There are too many files");
    EXPECT_TRUE(firstLastNames("1", "1001").names.empty());
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class NameInputTest : public NamesWindowTest {};

TEST_F(NameInputTest, FirstLastBoxesGivePendingNames) {
    f->Tprefix.Text("D");
    f->Tsuffix.Text(".001");
    f->Tfirstfile.Text("12345");
    f->Tlastfile.Text("12347");
    f->inputFirstLast();
    EXPECT_EQ(g.nta, 3);
    EXPECT_EQ(g.pendingNames(1), "0012345");
    EXPECT_EQ(g.pendingNames(3), "0012347");
    EXPECT_EQ(g.namePrefix, "D");
    EXPECT_EQ(g.nameSuffix, ".001");
    EXPECT_TRUE(messages().empty());
    // Nothing is placed until a button says where; the buttons are there.
    EXPECT_TRUE(g.C_runFile(1, 1).empty());
    EXPECT_TRUE(f->Drank.Visible());
    EXPECT_TRUE(f->Csubstract.Visible());
    // The click places the waiting names one per rank from rank 1, so the third lands on rank 3 as
    // copy 1.
    f->Drank_Click();
    EXPECT_EQ(g.C_runFile(3, 1), "0012347");

    // Reversed ends, a non-digit and a range of 5000 must each leave nothing pending. Messages are
    // cleared every round so that the count of one belongs to that round alone.
    for (const auto& [first, last] : {std::pair{"12345", "12344"}, {"12x", "12347"}, {"1", "5000"}}) {
        forms::clearMessages();
        f->Tfirstfile.Text(first);
        f->Tlastfile.Text(last);
        f->inputFirstLast();
        EXPECT_EQ(g.nta, 0) << first << ".." << last;
        EXPECT_EQ(messages().size(), 1u) << first << ".." << last;
    }
}

TEST_F(NameInputTest, OneDataFileFromTheDialog) {
    g.batchSource = 8;
    g.sWhere = "raw_data";
    // The dialog opens in the last data folder the program wrote down.
    write("datv/DIR_Filename.txt", dir + "\r\n" + dir + "runs\r\n");
    // Set to a different folder from the second line of the file just written, so the check on
    // initDir shows that the file decides where the dialog opens.
    g.Dir_data = dir;
    // Emptied so that the "1." default checked further down can only come from inputDB.
    for (forms::TextBox* b : {&f->TXc, &f->TYc, &f->TBCr}) b->Text("");
    forms::queueOpenFile({run("D0012345.001")});
    f->inputDB();

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(forms::openFileRequests().back().initDir, dir + "runs");
    EXPECT_TRUE(forms::openFileRequests().back().multiSelect);
    EXPECT_EQ(g.Dir_data, dir + "runs");
    EXPECT_EQ(g.batchDir, dir + "runs");
    EXPECT_EQ(g.namePrefix, "D");
    EXPECT_EQ(g.nameSuffix, ".001");
    EXPECT_EQ(g.batchDigits, 7);
    EXPECT_EQ(g.extInput, ".001");
    EXPECT_EQ(g.NbSamples, 1);
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(g.nc(1), run("D0012345.001"));
    EXPECT_EQ(g.C_fn(1), run("D0012345.001"));
    // The line holds the first run, the last run, the suffix and the prefix, with a blank before
    // the line end. A single file repeats its run.
    EXPECT_EQ(read("datv/last_data_input.txt"), "0012345 0012345 .001 D \r\n");
    EXPECT_EQ(read("datv/DIR_Filename.txt"), dir + "\r\n" + dir + "runs\r\n");
    EXPECT_EQ(f->Tfirstfile.Text(), "0012345");
    EXPECT_EQ(f->Tlastfile.Text(), "0012345");
    EXPECT_EQ(f->Tprefix.Text(), "D");
    EXPECT_EQ(f->Tsuffix.Text(), ".001");
    EXPECT_EQ(f->Tpath.Text(), dir + "runs");

    // The first input goes in at once, from the rank of the first row.
    EXPECT_EQ(g.firstInputPlaced, 1);
    EXPECT_EQ(g.C_runFile(1, 1), "0012345");
    // -1 means the names have been placed, as distinct from 0, where none were accepted.
    EXPECT_EQ(g.nta, -1);
    EXPECT_EQ(g.lranklast, 1);
    EXPECT_EQ(f->TcalcTrt.Text(), "1");
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f->Csubstract, &f->Tcadmium[0], &f->CShowRun, &f->FTransFiles, &f->CcalcCorr, &f->TXc})
        EXPECT_TRUE(c->Visible());
    // Empty beam-catcher boxes read "1." and give the first data slot its values.
    EXPECT_EQ(f->TXc.Text(), "1.");
    EXPECT_EQ(g.Centre(g.Nbc + 1), 1.0f);
    EXPECT_EQ(g.C_Centre(g.Nbc + 41), "1.");

    // A second input waits for a button.
    forms::queueOpenFile({run("D0012346.001")});
    f->inputDB();
    EXPECT_EQ(g.nta, 1);
    EXPECT_EQ(g.pendingNames(1), "0012346");
    EXPECT_TRUE(g.C_runFile(2, 1).empty());
}

TEST_F(NameInputTest, SeventeenFilesFillThePathLists) {
    g.batchSource = 1;
    // Marks the first input as already done; otherwise the names would be placed at once and g.nta
    // would no longer hold 17.
    g.firstInputPlaced = 1;
    std::vector<std::string> paths;
    for (int k = 1; k <= 17; ++k) paths.push_back(run("KQ" + std::to_string(1000 + k) + ".32"));
    forms::queueOpenFile(paths);
    f->inputDB();

    EXPECT_EQ(g.nta, 17);
    EXPECT_EQ(g.NbSamples, 17);
    EXPECT_EQ(g.ndlu, 1);
    for (int k = 1; k <= 17; ++k) {
        EXPECT_EQ(g.nc(k), paths[k - 1]);
        EXPECT_EQ(g.C_fn(k), paths[k - 1]);
        EXPECT_EQ(g.pendingNames(k), std::to_string(1000 + k));
    }
    EXPECT_EQ(g.batchDigits, 4);
    EXPECT_EQ(g.namePrefix, "KQ");
    EXPECT_EQ(g.nameSuffix, ".32");
    EXPECT_EQ(read("datv/last_data_input.txt"), "1001 1017 .32 KQ \r\n");
}

TEST_F(NameInputTest, CancelLeavesNothingPending) {
    // Leftovers of an earlier input, so the test can tell that a cancel clears the count and the
    // names rather than just adding none.
    g.nta = 4;
    g.pendingNames(1) = "0000001";
    forms::queueOpenFileCancel();
    f->inputDB();
    EXPECT_EQ(messages(), std::vector<std::string>{"No filename input"});
    EXPECT_EQ(g.nta, 0);
    EXPECT_TRUE(g.pendingNames(1).empty());
    EXPECT_EQ(g.NbSamples, 0);
    EXPECT_EQ(g.firstInputPlaced, 0);
}

TEST_F(NameInputTest, SeveralNamesAreDataWhateverTheLastEndsWith) {
    g.batchSource = 8;
    g.firstInputPlaced = 1;
    // The file exists and ends like a command file, but it is picked with another one, so its name
    // must be taken as data and its text must raise no message.
    writeTextFile(run("D0000002.sca"), "not a command file\r\n");
    forms::queueOpenFile({run("D0000001.001"), run("D0000002.sca")});
    f->inputDB();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.nta, 2);
    EXPECT_EQ(g.pendingNames(1), "0000001");
    // The suffixes differ, yet both runs are split and padded alike.
    EXPECT_EQ(g.pendingNames(2), "0000002");
    // Nothing downstream takes them for the names of a command file.
    EXPECT_NE(g.extInput, ".sca");
}

TEST_F(NameInputTest, MoreThanAThousandNamesAreRefused) {
    // g.firstInputPlaced is still 0 here, so an accepted list would go straight into the table;
    // the empty first rank shows that the refusal comes before any placing.
    g.batchSource = 8;
    std::vector<std::string> paths;
    for (int k = 1; k <= 1001; ++k) paths.push_back(run("D" + std::to_string(1000000 + k) + ".001"));
    forms::queueOpenFile(paths);
    f->inputDB();
    EXPECT_EQ(messages(), std::vector<std::string>{"There are too many files"});
    EXPECT_EQ(g.nta, 0);
    EXPECT_TRUE(g.C_runFile(1, 1).empty());
    EXPECT_EQ(g.firstInputPlaced, 0);
}

TEST_F(NameInputTest, TheRowsShownGoBackIntoTheTable) {
    g.batchSource = 1;
    // Row 6 shows rank 7 after the layout.
    ASSERT_EQ(f->Crank[6].Caption(), "7");
    f->Tfilename1[6].Text("12");
    f->Tfilename2[6].Text("");
    f->TFilename1T[6].Text("5");
    // An old second copy under an empty box: the box wins, and the entry must be cleared rather
    // than kept.
    g.C_runFile(7, 2) = "old";
    f->tableFromBoxes();
    // Written to the rank the row shows, 7, not to the row number, and padded to the four digits
    // of source 1: "12" becomes "0012".
    EXPECT_EQ(g.C_runFile(7, 1), "0012");
    EXPECT_EQ(g.C_runFile(7, 2), "");
    EXPECT_EQ(g.C_transFile(7, 1), "0005");
    EXPECT_TRUE(g.C_runFile(2, 1).empty());
}

} // namespace
