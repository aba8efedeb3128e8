/*
 * Checks how a selection of ranks becomes loaded data slots: which files are named, which are read
 * at once, and which values reach the slots. Apart from the path table, which calls runFilePath
 * directly, the tests set the file kind and the run mode in the shared state g, fill the selection
 * and then call load(), which runs Crank_f on the batch form. That order is needed because load()
 * takes no arguments and finds everything in g. The results are read back from g, from the text
 * boxes of the classic form and from the list of shown messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_runs.h"
#include "input_classic/fenterdata.h"

namespace {

class CrankTest : public BatchRunsTest {
protected:
    // Selects the ranks in order, with the count the run viewer hands over.
    static void select(const std::vector<int32_t>& ranks) {
        // The count is raised before it serves as index, so the ranks stand from selRank(1) on,
        // and a repeated rank keeps its own entry: {3, 3} gives two entries and three counts of 2.
        g.nselRank = 0;
        for (int32_t r : ranks) g.selRank(++g.nselRank) = r;
        g.ndlu = g.NbSamples = g.nselRank;
    }
    static void mode(int16_t run1, int16_t run11, int16_t run16) {
        g.iCrun1 = run1;
        g.iCrun11 = run11;
        g.iCrun16 = run16;
    }
    static int16_t load() { return forms::form<FEnterdata3>().Crank_f(); }
    static FEnterData& classic() { return forms::form<FEnterData>(); }
};

TEST_F(CrankTest, TheSingleFileModeLoadsTheFirstSelectedRankOnly) {
    g.iCrawFiles = 1;
    g.icolFile = 1;
    // The three role slots start at 1, so the sum of 0 after the load shows that it reset them.
    g.iRefFile = g.iCalFile = g.iBckFile = 1;
    mode(1, 0, 0);
    // Rank 2 comes first and appears again at the end. One file must remain of the five entries,
    // and it must be the first, in slot 5.
    select({2, 1, 3, 1, 2});
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(g.iRefFile + g.iCalFile + g.iBckFile, 0);
    EXPECT_EQ(g.C_fn(5), runPath(runName(2)));
    EXPECT_EQ(g.nc(5), g.C_fn(5));
    // The run file of rank r carries a monitor of 1000 * r, so the monitor tells which rank was
    // really read.
    EXPECT_EQ(g.Monit(5), 2000.0f);
    EXPECT_EQ(classic().NData[0].Text(), "0002");
    EXPECT_EQ(classic().TData1[0].Text(), "0.7");
    EXPECT_EQ(classic().CentrSData[0].Text(), "4");
    EXPECT_TRUE(forms::shownMessages().empty());
}

// Sixteen data slots: a longer selection is cut, and the serial mode says so.
TEST_F(CrankTest, ALongSelectionIsCutToTheSixteenDataSlots) {
    struct Case {
        int16_t run11, run16;
        bool message;
    } cases[] = {{0, 1, false}, {1, 0, true}};
    g.iCrawFiles = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run11);
        forms::clearMessages();
        mode(0, c.run11, c.run16);
        std::vector<int32_t> ranks;
        // The twenty entries cycle through ranks 1, 2 and 3, so three run files are enough. Slot
        // 20 takes the sixteenth entry, k = 15: 1 + 15 % 3 = 1, so run 1 with a monitor of 1000.
        for (int k = 0; k < 20; ++k) ranks.push_back(1 + k % 3);
        select(ranks);
        load();
        EXPECT_EQ(g.ndlu, 16);
        EXPECT_EQ(g.C_fn(20), runPath(runName(1 + 15 % 3)));
        EXPECT_EQ(g.Monit(20), 1000.0f * (1 + 15 % 3));
        if (c.message) {
            EXPECT_EQ(
                forms::shownMessages(),
                std::vector<std::string>{
                    "Only 16 files can be run one after the other:\n\rthe first 16 selected ranks are run"});
            // In the serial mode the selection itself is cut too, from 20 to 16, and not just the
            // number of loaded slots.
            EXPECT_EQ(g.nselRank, 16);
        } else {
            EXPECT_TRUE(forms::shownMessages().empty());
        }
    }
}

// Raw and transmission files are read at once into the sample stack, at the batch's wavelength and
// distance, with the beam-catcher context of slot 1.
TEST_F(CrankTest, RawAndTransmissionFilesAreReadIntoTheStack) {
    writeRun(runName(3), 3000, 0); // a file without counts
    // With the unit "m" the batch distance of 4 must arrive in the slots as 4000.
    g.batchUnit = "m";
    g.EDist = 4;
    // Centre packs three values per slot, at s, s + 20 and s + 40. Slot 1 therefore owns 1, 21 and
    // 41, and the load copies them to 5, 25, 45 and 6, 26, 46.
    g.Centre(1) = 31;
    g.Centre(21) = 32;
    g.Centre(41) = 5;
    g.iCtransFiles = 1;
    g.icolFile = 2;
    mode(0, 0, 1);
    select({3, 1});
    load();
    for (int m = 1; m <= 2; ++m) {
        SCOPED_TRACE(m);
        const int r = g.selRank(m);
        // Entry m of the selection goes to slot 4 + m: rank 3 fills slot 5 and rank 1 fills slot
        // 6.
        const int s = 4 + m;
        EXPECT_EQ(g.C_fn(s), runPath(transName(r, 2)));
        EXPECT_EQ(g.Dist(s), 4000.0f);
        EXPECT_EQ(g.Wav(s), 6.0f);
        // A sample owns 4096 consecutive cells counted from 1, so its first and last cell are
        // checked. For m = 2 these are 4097 and 8192, and both must hold 10 because the second
        // rank is 1.
        EXPECT_EQ(g.SampleInt((m - 1) * 4096 + 1), 10.0f * r);
        EXPECT_EQ(g.SampleInt(m * 4096), 10.0f * r);
        EXPECT_EQ(g.Centre(s), 31.0f);
        EXPECT_EQ(g.Centre(s + 20), 32.0f);
        EXPECT_EQ(g.C_Centre(s + 40), "5");
    }

    // The raw kind with a file of zero counts; a clicked role name is used once, in place of the rank's.
    g.iCtransFiles = 0;
    g.iCrawFiles = 1;
    g.icolFile = 1;
    g.clickedName = runName(1);
    // The same rank twice makes the two slots differ by the clicked name alone: slot 5 takes run
    // 1, and slot 6 falls back to run 3.
    select({3, 3});
    load();
    EXPECT_EQ(g.C_fn(5), runPath(runName(1)));
    EXPECT_EQ(g.C_fn(6), runPath(runName(3)));
    EXPECT_EQ(g.clickedName, "");
    // This cell lies in the second sample, where the first load left 10. The 0 shows that a file
    // without counts overwrites old data.
    EXPECT_EQ(g.SampleInt(4096 + 7), 0.0f);
}

// Corrected files of an ordinary input are only named (the reading step reads them); those of a command
// file are read at once from the data folder.
TEST_F(CrankTest, CorrectedFilesAreNamedOrReadAtOnce) {
    g.iCcorrFiles2D = 1;
    g.Dir2DCorr = "data_corr_2D";
    g.corrFileName(2) = "KE0002.002";
    g.distSD = 1500;
    // A marker value: if it outlives the load, no file was read into slot 5, and the distance must
    // come from distSD.
    g.Monit(5) = 77;
    mode(1, 0, 0);
    select({2});
    load();
    EXPECT_EQ(g.C_fn(5), dir + "data_corr_2D/KE0002.002");
    EXPECT_EQ(classic().NData[0].Text(), "KE0002.002");
    EXPECT_EQ(g.Monit(5), 77.0f) << "nothing read";
    EXPECT_EQ(g.Dist(5), 1500.0f);
    EXPECT_TRUE(forms::shownMessages().empty());

    // With a command file input the same kind is resolved in the data folder and read, so the
    // marker 77 gives way to the file's monitor of 2000.
    g.extInput = ".sca";
    g.corrFileName(2) = "KE0002.dat";
    load();
    EXPECT_EQ(g.C_fn(5), runPath(runName(2)));
    EXPECT_EQ(g.Monit(5), 2000.0f);
}

// Raw and transmission names are completed to KE....dat in the batch folder. Corrected names are
// used as they stand with a .sca input. Otherwise they go to their output folder and are completed
// only if sWhere names their own dimension: C5 becomes out2/KEC5.dat under corr_data_2D, while L5
// stays out1/L5 there.
TEST_F(CrankTest, PathsFollowWhereTheNamesCameFrom) {
    g.Dir1DCorr = "out1";
    g.Dir2DCorr = "out2";
    g.corrFileName(5) = "C5";
    g.corrFileName1(5) = "L5";
    g.C_runFile(5, 3) = "0005";
    g.C_transFile(5, 1) = "0105";
    struct Case {
        RunFileKind kind;
        const char *extInput, *sWhere;
        std::string path;
    } cases[] = {
        {RunFileKind::Raw, ".sca", "", g.batchDir + "/KE0005.dat"},
        {RunFileKind::Transmission, "", "", g.batchDir + "/KE0105.dat"},
        {RunFileKind::Corrected1D, ".sca", "corr_data_1D", g.batchDir + "/L5"},
        {RunFileKind::Corrected2D, ".sca", "", g.batchDir + "/C5"},
        {RunFileKind::Corrected1D, ".dat", "corr_data_1D", dir + "out1/KEL5.dat"},
        {RunFileKind::Corrected1D, ".dat", "corr_data_2D", dir + "out1/L5"},
        {RunFileKind::Corrected2D, ".dat", "corr_data_2D", dir + "out2/KEC5.dat"},
        {RunFileKind::Corrected2D, "", "raw_data", dir + "out2/C5"},
        {RunFileKind::None, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g.extInput = c.extInput;
        g.sWhere = c.sWhere;
        EXPECT_EQ(runFilePath(c.kind, 5, c.kind == RunFileKind::Raw ? 3 : 1), c.path);
    }
    // The ranks just below and just above the range 1 to 1000 give an empty path.
    EXPECT_EQ(runFilePath(RunFileKind::Raw, 0, 1), "");
    EXPECT_EQ(runFilePath(RunFileKind::Raw, 1001, 1), "");
}

TEST_F(CrankTest, WithoutAModeOnlyTheNameInputIsAdvised) {
    mode(0, 0, 0);
    g.iCrawFiles = 1;
    g.nta = 0;
    select({4, 7});
    g.C_fn(5) = "kept";
    load();
    EXPECT_EQ(forms::form<FEnterdata3>().Ladvise.Caption(), "You should input file names");
    EXPECT_EQ(g.sWhere, "corr_data");
    // The bookkeeping moves on even though nothing is loaded: the last selected rank, 7, becomes
    // the current one, and irankrow stands one above it.
    EXPECT_EQ(g.rankcur, 7);
    EXPECT_EQ(g.irankrow, 8);
    EXPECT_EQ(g.C_fn(5), "kept");
}

} // namespace
