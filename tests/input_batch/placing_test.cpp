#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_batch/names_window.h"

namespace {

class PlacingTest : public NamesWindowTest {
protected:
    // Pending names "A1", "A2", ... (or as given) for `where` from rank `from`, then the placing.
    void place(const std::string& where, int from, const std::vector<std::string>& names) {
        g.sWhere = where;
        g.rankcur = static_cast<int16_t>(from);
        g.nta = static_cast<int16_t>(names.size());
        for (std::size_t k = 0; k < names.size(); ++k) g.pendingNames(static_cast<int>(k + 1)) = names[k];
        f->inputdataE3();
    }
    static std::vector<std::string> names(const std::string& stem, int count) {
        std::vector<std::string> v;
        for (int k = 1; k <= count; ++k) v.push_back(stem + std::to_string(k));
        return v;
    }
};

TEST_F(PlacingTest, RawNamesTakeTheFirstFreeCopy) {
    place("raw_data", 1, {"0000011", "0000012", "0000013"});
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.C_runFile(r, 1), "00000" + std::to_string(10 + r));
    EXPECT_EQ(g.lranklast, 4);
    EXPECT_EQ(g.lranklast_loc, 4);
    EXPECT_EQ(g.nta, -1);
    EXPECT_EQ(f->TcalcTrt.Text(), "4");
    EXPECT_EQ(f->Ladvise.Caption(),
              "Input more data file names, or transmission file names, or calculate transmission");
    EXPECT_TRUE(f->Tsuffix.Visible());
    // Rows 0..3 shown, row 3 the empty rank after the last name.
    for (int row = 0; row <= 3; ++row) {
        EXPECT_TRUE(f->Tfilename1[row].Visible()) << row;
        EXPECT_TRUE(f->TfilenameC1[row].Visible()) << row;
        EXPECT_EQ(f->CrankT[row].Caption(), std::to_string(row + 1)) << row;
    }
    EXPECT_EQ(f->Tfilename1[2].Text(), "0000013");
    EXPECT_EQ(f->Tfilename1[3].Text(), "");
    EXPECT_FALSE(f->Tfilename1.exists(4) && f->Tfilename1[4].Visible());
    EXPECT_NE(debugLog().find("In inputdataE3  raw_data  jt=0 str1=0000011"), std::string::npos);

    // Again from rank 1: they become copy 2.
    place("raw_data", 1, {"0000021", "0000022", "0000023"});
    EXPECT_EQ(g.C_runFile(1, 2), "0000021");
    EXPECT_EQ(g.C_runFile(3, 2), "0000023");
    EXPECT_EQ(f->Tfilename2[0].Text(), "0000021");

    // A rank with five copies drops its name; the next ranks still get theirs.
    for (int c = 3; c <= 5; ++c) g.C_runFile(1, c) = "full";
    place("raw_data", 1, {"0000031", "0000032"});
    EXPECT_EQ(g.C_runFile(1, 5), "full");
    EXPECT_EQ(g.C_runFile(2, 3), "0000032");
    EXPECT_NE(debugLog().find("Too many copies for this sample"), std::string::npos);

    // Transmission names the same way in their own table.
    place("trans_data", 2, {"0000041"});
    EXPECT_EQ(g.C_transFile(2, 1), "0000041");
    EXPECT_EQ(f->TFilename1T[1].Text(), "0000041");
}

TEST_F(PlacingTest, CorrectedNamesOnlyWhereNoneIsSet) {
    g.corrFileName(2) = "kept.002";
    place("corr_data_2D", 1, {"c1", "c2", "c3"});
    EXPECT_EQ(g.corrFileName(1), "c1");
    EXPECT_EQ(g.corrFileName(2), "kept.002");
    EXPECT_EQ(g.corrFileName(3), "c3");
    EXPECT_EQ(f->TfilenameC[1].Text(), "kept.002");
    place("other_1D", 1, {"d1"});
    EXPECT_EQ(g.corrFileName1(1), "d1");
    // A short list low in a longer table: each row keeps its own rank.
    EXPECT_EQ(f->TfilenameC1[0].Text(), "d1");
    EXPECT_EQ(f->Crank[0].Caption(), "1");
    EXPECT_EQ(f->Crank[3].Caption(), "4");
}

TEST_F(PlacingTest, TheTableEndsAtRankOneThousand) {
    place("raw_data", 999, {"a", "b", "c"});
    EXPECT_EQ(messages(), std::vector<std::string>{"There are too many files"});
    EXPECT_TRUE(g.C_runFile(999, 1).empty());
    EXPECT_TRUE(g.C_runFile(1000, 1).empty());
    EXPECT_EQ(g.nta, -1);

    forms::clearMessages();
    place("raw_data", 998, {"a", "b", "c"});
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.C_runFile(1000, 1), "c");
    EXPECT_EQ(g.lranklast, 1000);
    EXPECT_EQ(f->Crank[19].Caption(), "1000");
    EXPECT_TRUE(f->VScrollData.Visible());
    EXPECT_TRUE(f->VScrollC.Visible());
}

TEST_F(PlacingTest, CommandFileNamesAreOnlyShown) {
    g.extInput = ".sca";
    g.C_runFile(1, 1) = "0000001";
    place("raw_data", 1, {"x", "y"});
    EXPECT_EQ(g.C_runFile(1, 1), "0000001");
    EXPECT_TRUE(g.C_runFile(1, 2).empty());
    EXPECT_TRUE(g.C_runFile(2, 1).empty());
    EXPECT_EQ(g.lranklast, 3);
    EXPECT_EQ(f->Tfilename1[0].Text(), "0000001");
}

TEST_F(PlacingTest, RoleListsAndBoxes) {
    // Three names in a role, then twelve more: indexes 3..14, boxes 3 and 4 show the first two.
    place("substract", 0, names("s", 3));
    place("substract", 0, names("t", 12));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.substractFiles(2), "s3");
    EXPECT_EQ(g.substractFiles(3), "t1");
    EXPECT_EQ(g.substractFiles(14), "t12");
    EXPECT_EQ(f->Tsubstract[3].Text(), "t1");
    EXPECT_EQ(f->Tsubstract[4].Text(), "t2");
    EXPECT_TRUE(f->Tsubstract[4].Visible());
    // One more does not fit.
    place("substract", 0, {"u"});
    EXPECT_EQ(messages(), std::vector<std::string>{"There are too many files"});
    EXPECT_EQ(g.nta, -1);

    // Names after the fifth entry of a list are counted from the list, not from its five boxes: the next
    // names never overwrite those already held beyond the boxes.
    place("calibrate", 0, names("w", 7));
    place("calibrate", 0, names("v", 2));
    EXPECT_EQ(g.calibrateFiles(5), "w6");
    EXPECT_EQ(g.calibrateFiles(6), "w7");
    EXPECT_EQ(g.calibrateFiles(7), "v1");

    // Cadmium names are written to the debug log with their whole path.
    g.batchDir = "/data";
    g.namePrefix = "D";
    g.nameSuffix = ".001";
    place("Cadmium", 0, {"0000500"});
    EXPECT_EQ(g.cadmiumFiles(0), "0000500");
    EXPECT_NE(debugLog().find("/data/D0000500.001"), std::string::npos);
}

TEST_F(PlacingTest, BoxOnlyRolesKeepToTheirBoxes) {
    forms::clearMessages();
    place("emptybeam", 0, names("e", 10));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(f->Temptybeam[9].Text(), "e10");
    f->Temptybeam[0].Text("");
    for (int k = 1; k <= 9; ++k) f->Temptybeam[k].Text("");
    place("EmptyHole", 0, names("e", 11));
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(f->Temptybeam[0].Text(), "");

    // A role's transmission files have five boxes: a name that would have none is refused.
    forms::clearMessages();
    place("Tcalibrate", 0, names("t", 2));
    place("Tcalibrate", 0, names("u", 4));
    EXPECT_EQ(messages(), std::vector<std::string>{"There are too many files"});
    EXPECT_EQ(f->TTcalibrate[1].Text(), "t2");
    EXPECT_EQ(f->TTcalibrate[2].Text(), "");
    place("Tcalibrate", 0, names("u", 3));
    EXPECT_EQ(f->TTcalibrate[4].Text(), "u3");
}

TEST_F(PlacingTest, NothingPendingOnlyClosesAndRankButtonsPlace) {
    g.nta = 0;
    g.sWhere = "raw_data";
    f->rankClick(0);
    EXPECT_EQ(f->Ladvise.Caption(), "You should input file names");
    f->inputdataE3();
    EXPECT_EQ(g.nta, -1);
    EXPECT_EQ(f->Ladvise.Caption(),
              "Input more data file names, or transmission file names, or calculate transmission");

    // A rank button places from the rank it shows; the corrected kinds read the corrected table's.
    f->Drank.Top(700);
    g.nta = 2;
    g.pendingNames(1) = "a";
    g.pendingNames(2) = "b";
    f->rankClick(4);
    EXPECT_EQ(g.C_runFile(5, 1), "a");
    EXPECT_EQ(g.C_runFile(6, 1), "b");
    EXPECT_EQ(f->LfilenameC.Top(), 700);
    EXPECT_EQ(f->LrankT.Top(), 700);

    f->CrankC[2].Caption("8");
    g.sWhere = "corr_data_1D";
    g.nta = 1;
    g.pendingNames(1) = "c";
    f->rankClick(2);
    EXPECT_EQ(g.corrFileName1(8), "c");

    // A button that shows no rank places nothing.
    f->Crank[3].Caption("");
    g.sWhere = "raw_data";
    g.nta = 1;
    f->rankClick(3);
    EXPECT_EQ(g.nta, 1);
}

} // namespace
