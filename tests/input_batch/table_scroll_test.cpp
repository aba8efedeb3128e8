#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input_batch/run_table.h"
#include "input_batch/table_fixture.h"
#include "state/program_state.h"
#include "support/orn_fixtures.h"

namespace {

constexpr int32_t kWhite = forms::RGB(255, 255, 255);

class TableScrollTest : public BatchTableTest {
protected:
    void SetUp() override {
        BatchTableTest::SetUp();
        for (int r = 1; r <= 1000; ++r) {
            g.C_runFile(r, 1) = "r" + std::to_string(r);
            g.C_transFile(r, 4) = "t" + std::to_string(r);
            g.corrFileName(r) = "c" + std::to_string(r);
            g.corrFileName1(r) = "d" + std::to_string(r);
            g.titleRank(r) = "title " + std::to_string(r);
        }
        for (int row = 0; row <= 20; ++row) {
            f->Tfilename1[row].Text("kept");
            f->TfilenameC[row].Text("kept");
            f->Ttitle[row].Text("kept");
        }
    }
    // What every row of the three tables shows.
    std::vector<std::string> rows() const {
        std::vector<std::string> v;
        for (int row = 0; row <= 20; ++row)
            v.push_back(f->Crank[row].Caption() + "|" + f->Tfilename1[row].Text() + "|" +
                        f->TFilename4T[row].Text() + "|" + f->Ttitle[row].Text() + "|" +
                        f->CrankC[row].Caption() + "|" + f->TfilenameC[row].Text() + "|" +
                        f->TfilenameC1[row].Text());
        return v;
    }
};

// Row r shows rank p - 19 + r of the sample and transmission tables, p - 18 + r of the corrected one;
// values below 19 refill nothing.
TEST_F(TableScrollTest, ScrollMapping) {
    const std::vector<std::string> before = rows();
    for (int p = 1; p <= 18; ++p) {
        f->VScrollData.Value(p);
        EXPECT_EQ(g.lranklast_loc, p);
        f->VScrollC.Value(p);
        EXPECT_EQ(g.lranklast_loc, p);
    }
    EXPECT_EQ(rows(), before);

    f->VScrollData.Value(19);
    EXPECT_EQ(f->Crank[0].Caption(), "1"); // rank 0: row 0 as it was
    EXPECT_EQ(f->Tfilename1[0].Text(), "kept");
    for (int row = 1; row <= 20; ++row) {
        EXPECT_EQ(f->Crank[row].Caption(), std::to_string(row));
        EXPECT_EQ(f->CrankT[row].Caption(), std::to_string(row));
        EXPECT_EQ(f->Tfilename1[row].Text(), "r" + std::to_string(row));
        EXPECT_EQ(f->TFilename4T[row].Text(), "t" + std::to_string(row));
        EXPECT_EQ(f->Ttitle[row].Text(), "title " + std::to_string(row));
    }
    EXPECT_EQ(f->VScrollData.Min(), 1);
    EXPECT_EQ(f->VScrollData.Max(), 1000);

    f->VScrollData.Value(1000);
    for (int row = 0; row <= 19; ++row) EXPECT_EQ(f->Crank[row].Caption(), std::to_string(981 + row));
    EXPECT_EQ(f->Tfilename1[19].Text(), "r1000");
    EXPECT_EQ(f->Crank[20].Caption(), "20"); // rank 1001: as the move to 19 left it

    // The corrected table: row 20 of the sample table shows 20 here, so nothing moves.
    f->VScrollData.Value(19);
    const std::vector<std::string> corrected = rows();
    f->VScrollC.Value(1000);
    EXPECT_EQ(rows(), corrected);
    // Once the sample table shows a rank above 20 in row 20, ranks 982..1000 fill rows 0..18.
    f->VScrollData.Value(500);
    f->VScrollC.Value(999);
    f->VScrollC.Value(1000);
    for (int row = 0; row <= 18; ++row) {
        EXPECT_EQ(f->CrankC[row].Caption(), std::to_string(982 + row));
        EXPECT_EQ(f->TfilenameC[row].Text(), "c" + std::to_string(982 + row));
        EXPECT_EQ(f->TfilenameC1[row].Text(), "d" + std::to_string(982 + row));
        // The corrected table leaves the sample table's titles alone.
        EXPECT_EQ(f->Ttitle[row].Text(), "title " + std::to_string(481 + row));
    }
    EXPECT_EQ(f->TfilenameC[19].Text(), "c1000"); // from the move to 999: rank 1001 leaves it
}

// What a refilled row shows: the last 10 characters of a run name and the whole name of a corrected
// file, the transmission and thickness of a rank with data, the marks of the chosen ranks.
TEST_F(TableScrollTest, RefilledRows) {
    g.C_runFile(21, 1) = "KQ12345678901234";
    g.corrFileName(21) = "D0012311.002";
    g.corrFileName1(21) = "D0012311.003";
    g.C_runFile(22, 1) = "";
    g.transRank(21) = 0.8765f;
    g.thickText(21) = "0.2";
    g.transRank(22) = 0.5f;
    g.thickText(22) = "3";
    g.nselRank = 2;
    g.selRank(1) = 25;
    g.selRank(2) = 5;
    for (int row = 0; row <= 20; ++row) f->Crank[row].BackColor(kRankChosenColour);

    f->VScrollData.Value(20); // row r shows rank r + 1
    EXPECT_EQ(f->Tfilename1[20].Text(), "5678901234");
    f->VScrollC.Value(20); // row r shows rank r + 2
    EXPECT_EQ(f->CrankC[19].Caption(), "21");
    EXPECT_EQ(f->TfilenameC[19].Text(), "D0012311.002");
    EXPECT_EQ(f->TfilenameC1[19].Text(), "D0012311.003");
    EXPECT_EQ(f->Ttransmission[20].Text(), "0.877");
    EXPECT_EQ(f->TthckSample[20].Text(), "0.2");
    EXPECT_EQ(f->TrCompar[20].Text(), "0.877");
    EXPECT_FALSE(f->TrCompar[20].Visible());
    f->VScrollData.Value(21); // rank 22, without data, in row 20: its transmission and thickness stay
    EXPECT_EQ(f->Crank[20].Caption(), "22");
    EXPECT_EQ(f->Tfilename1[20].Text(), "");
    EXPECT_EQ(f->Ttransmission[20].Text(), "0.877");
    EXPECT_EQ(f->TthckSample[20].Text(), "0.2");
    EXPECT_EQ(f->TrCompar[20].Text(), "0.5");
    // The chosen rank 5 keeps its mark in the row that shows it now; the others are white.
    for (int row = 0; row <= 20; ++row) {
        EXPECT_EQ(f->Crank[row].BackColor(), row == 3 ? kRankChosenColour : kWhite) << row;
        EXPECT_EQ(f->CrankT[row].BackColor(), row == 3 ? kRankChosenColour : forms::kDefaultColor) << row;
    }
}

class TitleTest : public TableScrollTest {
protected:
    void SetUp() override {
        TableScrollTest::SetUp();
        g.batchSource = 1;
        g.batchDigits = 4;
        g.namePrefix = "KQ";
        g.nameSuffix = ".dat";
        OrnRawFile file;
        file.header.sampleName = "water 2mm 12";
        writeBinaryFile(g.batchDir + "/KQ0003.dat", ornRawBytes(file));
        g.C_runFile(3, 1) = "0003";
        g.C_runFile(3, 2) = "0404"; // no such file
        writeTextFile(g.batchDir + "/KQ0005.dat", "not a detector file");
        g.C_transFile(3, 1) = "0005";
        // What is loaded: the reference in slot 0 with its header, a buffer of two cells.
        g.C_fn(1) = "reference";
        g.C_Cartit(51) = "reference title";
        g.nx = g.ny = 1;
        g.buffer.redim(1, 2);
        g.buffer.fill(4.0f);
        f->Crank[2].Caption("3");
    }
    static std::string log() { return readTextFile(g.dirNameFull + "DebugFile.txt"); }
};

TEST_F(TitleTest, TitlesAreReadAsideAndShownInTheRowOfTheirRank) {
    EXPECT_EQ(f->readtitle_in_nc_sh(3, 1, 2, "r", "n"), 0);
    EXPECT_EQ(g.titleRank(3), "water 2mm 12");
    EXPECT_EQ(f->Ttitle[2].Text(), "kept");
    // The loaded data are as they were.
    EXPECT_EQ(g.C_fn(1), "reference");
    EXPECT_EQ(g.C_Cartit(51), "reference title");
    EXPECT_EQ(g.nx, 1);
    EXPECT_EQ(g.buffer.size(), 2);

    f->readtitle_in_nc_sh(3, 1, 2, "r", "y");
    EXPECT_EQ(f->Ttitle[2].Text(), "water 2mm 12");
    // A row that shows another rank keeps its title box.
    f->readtitle_in_nc_sh(3, 1, 4, "r", "y");
    EXPECT_EQ(f->Ttitle[4].Text(), "kept");

    // A file that does not read gives an empty title; a missing one changes nothing and is not logged.
    f->readtitle_in_nc_sh(3, 1, 2, "t", "y");
    EXPECT_EQ(g.titleRank(3), "");
    EXPECT_EQ(f->Ttitle[2].Text(), "");
    g.titleRank(3) = "old";
    f->readtitle_in_nc_sh(3, 2, 2, "r", "y");
    EXPECT_EQ(g.titleRank(3), "old");
    EXPECT_EQ(log().find("KQ0404"), std::string::npos);
    // Rank 0 is logged and not read.
    g.C_runFile(0, 1) = "0003";
    g.titleRank(0) = "none";
    f->readtitle_in_nc_sh(0, 1, 0, "r", "y");
    EXPECT_EQ(g.titleRank(0), "none");
    EXPECT_NE(log().find("In readtitle_in_nc_sh file_curr=" + g.batchDir + "/KQ0003.dat"), std::string::npos);
}

// The titles of corrected names come from the file of their own column, where the run viewer finds it.
TEST_F(TitleTest, CorrectedTitles) {
    g.dirNameFull = g.CurrentDir;
    g.Dir1DCorr = "out1";
    g.Dir2DCorr = "out2";
    std::filesystem::create_directories(dir + "out1");
    OrnRawFile file;
    file.header.sampleName = "one dim 1234";
    writeBinaryFile(dir + "out1/KQ0003.dat", ornRawBytes(file));
    g.corrFileName(3) = "";
    g.corrFileName1(3) = "KQ0003.dat";
    f->readtitle_in_nc_sh(3, 1, 2, "c1", "y");
    EXPECT_EQ(g.titleRank(3), "one dim 1234");
    EXPECT_EQ(f->Ttitle[2].Text(), "one dim 1234");
    g.titleRank(3) = "";
    f->readtitle_in_nc_sh(3, 1, 2, "c", "y"); // no 2-D name
    EXPECT_EQ(g.titleRank(3), "");
}

} // namespace
