#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_runs.h"
#include "workspace/form3.h"

namespace {

constexpr int32_t kLightBlue = forms::RGB(116, 208, 241);

using RunClicksTest = BatchRunsTest;

// A transmission name runs its own file in the single-file mode, whatever kind and mode the viewer had.
TEST_F(RunClicksTest, ATransmissionNameRunsItsOwnFile) {
    FEnterdata3& b = batchRows();
    viewer().CrawFiles_Click();
    viewer().Crun11_Click();
    g.idsource = 7; // left by a 1-D run
    b.TFilename2T.Load(1).DblClick();
    EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    EXPECT_EQ(g.iCtransFiles, 1);
    EXPECT_EQ(g.iCrawFiles + g.iCcorrFiles1D + g.iCcorrFiles2D, 0);
    EXPECT_EQ(g.iCrun1, 1);
    EXPECT_EQ(g.iCrun11 + g.iCrun16, 0);
    EXPECT_EQ(g.icolFile, 2);
    EXPECT_EQ(g.C_fn(5), runPath(transName(2, 2)));
    EXPECT_EQ(g.Monit(5), 200002.0f);
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(b.CrankT[1].BackColor(), kLightBlue);
    EXPECT_EQ(viewer().TfromC.Text(), "2");
    EXPECT_TRUE(forms::form<Form3>().Visible());
}

// A raw name runs the copy of the rank its row shows, wherever the table is scrolled.
TEST_F(RunClicksTest, ARawNameRunsTheRankItsRowShows) {
    FEnterdata3& b = batchRows(40); // row 2 shows rank 42
    g.C_runFile(42, 3) = runName(3);
    b.Crank[5].BackColor(kLightBlue);
    b.Tfilename3.Load(2).DblClick();
    EXPECT_EQ(g.selRank(1), 42);
    EXPECT_EQ(g.icolFile, 3);
    EXPECT_EQ(viewer().TfromC.Text(), "42");
    EXPECT_EQ(viewer().TtoC.Text(), "42");
    EXPECT_EQ(g.C_fn(5), runPath(runName(3)));
    EXPECT_EQ(g.Monit(5), 3000.0f);
    EXPECT_EQ(b.Crank[2].BackColor(), kLightBlue);
    EXPECT_EQ(b.Crank[5].BackColor(), forms::kDefaultColor) << "only the rank being run stays marked";
    EXPECT_EQ(g.nselRank, 0);
    EXPECT_FALSE(viewer().Visible());
}

// In the side-by-side mode corrected 2-D names join the selection, which then wins over the two boxes.
TEST_F(RunClicksTest, CorrectedNamesJoinTheSelectionOfTheSideBySideMode) {
    FEnterdata3& b = batchRows();
    g.extInput = ".sca";
    for (int r = 1; r <= 3; ++r) g.corrFileName(r) = "KE" + runName(r) + ".dat";
    Frun& f = viewer();
    f.CcorrFiles2D_Click();
    f.Crun16_Click();
    g.ndlu = 7; // left by an earlier run
    b.TfilenameC.Load(2).DblClick();
    b.TfilenameC.Load(0).DblClick();
    EXPECT_EQ(g.nselRank, 2);
    EXPECT_EQ(g.ndlu, 2);
    EXPECT_EQ(b.CrankC[2].BackColor(), kLightBlue);
    EXPECT_EQ(b.CrankC[0].BackColor(), kLightBlue);
    EXPECT_EQ(g.C_fn(5), "") << "nothing runs yet";

    f.TfromC.Text("1");
    f.TtoC.Text("3");
    f.Rselect_f();
    EXPECT_EQ(g.ndlu, 2);
    EXPECT_EQ(g.C_fn(5), runPath(runName(3)));
    EXPECT_EQ(g.C_fn(6), runPath(runName(1)));
    EXPECT_EQ(g.Monit(6), 1000.0f);
    EXPECT_EQ(g.Trans(6), g.transRank(1)) << "each file takes the transmission of its own rank";
}

TEST_F(RunClicksTest, ARoleNameRunsAsARawFile) {
    FEnterdata3& b = batchRows();
    viewer().CrawFiles_Click();
    viewer().Crun1_Click();
    b.Tsubstract[2].Text(runName(3));
    b.Tsubstract[2].DblClick();
    EXPECT_EQ(g.icolFile, 3);
    EXPECT_EQ(g.clickedName, "");
    EXPECT_EQ(g.C_fn(5), runPath(runName(3)));
    EXPECT_EQ(g.Monit(5), 3000.0f);
}

TEST_F(RunClicksTest, AFullSelectionTakesNoMoreRanks) {
    FEnterdata3& b = batchRows();
    g.iCrun16 = 1;
    g.nselRank = 1000;
    b.TfilenameC.Load(1).DblClick();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "There are too many files: a selection holds at most 1000 ranks");
    EXPECT_EQ(g.nselRank, 1000);
    EXPECT_EQ(b.CrankC[1].BackColor(), forms::kDefaultColor);
}

} // namespace
