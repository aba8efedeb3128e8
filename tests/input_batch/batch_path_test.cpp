#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/form1.h"
#include "app/numeric_text.h"
#include "formats/read_entry.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

namespace fs = std::filesystem;
using namespace batchsample;

// The whole batch as a user goes through it, on the sample batch of the program directory: "Full run
// new", the data format, both command files through the dialog, the summed area, the transmissions of
// the data files, then the correction of every run; each output is read back by the program's readers.
class BatchPathTest : public WindowsTest {};

TEST_F(BatchPathTest, TheSampleBatchFromCommandFilesToCorrectedFiles) {
    Form1& panel = forms::form<Form1>();
    panel.FullSoft_Click();
    FEnterdata3& w = forms::form<FEnterdata3>();
    w.Datatype.Text("QN-KWE_Berlin");
    w.Datatype_Click();
    ASSERT_EQ(g.idsource, 8);

    const std::string batch = dir + "sample/batch/";
    forms::queueOpenFile({batch + "series.sca"});
    w.CdialogboxData_Click();
    forms::queueOpenFile({batch + "series.sct"});
    w.CdialogboxData_Click();
    ASSERT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    for (int k = 1; k <= kSamples; ++k) {
        EXPECT_EQ(g.C_runFile(k, 1), runName(sampleRun(k)));
        EXPECT_EQ(g.C_transFile(k, 1), runName(sampleTransRun(k)));
    }
    EXPECT_EQ(w.Temptybeam[0].Text(), runName(kEmptyBeam));
    EXPECT_EQ(w.Tpath.Text(), dir + "sample/batch");

    struct Box {
        forms::TextBox& box;
        int value;
    };
    for (const Box& b :
         {Box{w.TX1, kAreaLow}, Box{w.TX2, kAreaHigh}, Box{w.TY1, kAreaLow}, Box{w.TY2, kAreaHigh}}) {
        b.box.Text(std::to_string(b.value));
        int enter = 13;
        b.box.onKeyPress(enter);
    }
    w.ComboCalcTrans.ListIndex(2); // "data files"
    w.ComboCalcTrans_Click();
    w.TcalcTrf.Text("1");
    w.TcalcTrt.Text(std::to_string(kSamples));
    w.CcalcTrans_Click();
    ASSERT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    for (int k = 1; k <= kSamples; ++k) EXPECT_NEAR(g.transRank(k), sampleTransmission(k), 0.004) << k;
    EXPECT_TRUE(w.CcalcCorr.Visible());

    // The output format the window starts with (the laboratory's) cannot take Berlin maps: the
    // calculation says so once, before it reads or writes anything, and names no corrected file.
    w.CcalcCorr_Click();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    const std::string& refusal = forms::shownMessages()[0];
    EXPECT_EQ(refusal.find("not a raw ORN file"), std::string::npos) << refusal;
    EXPECT_NE(
        refusal.find("The output format MOKQ_MO20_(ORN) cannot hold the corrected maps of QN-KWE_Berlin"),
        std::string::npos)
        << refusal;
    EXPECT_TRUE(g.corrFileName(1).empty());
    EXPECT_TRUE(w.TfilenameC[0].Text().empty());
    EXPECT_TRUE(fs::is_empty(dir + "data_corr_2D"));
    EXPECT_TRUE(fs::is_empty(dir + "data_corr_1D"));
    forms::clearMessages();

    // The corrected maps are written as Berlin files too.
    w.CoutFormat.Text("QN-KWE_Berlin");
    w.CoutFormat_Click();
    EXPECT_EQ(g.idwrite, 8);
    w.CcalcCorr_Click();
    ASSERT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    for (int k = 1; k <= kSamples; ++k) {
        SCOPED_TRACE(k);
        const std::string twoD = dir + "data_corr_2D/" + g.corrFileName(k);
        const std::string oneD = dir + "data_corr_1D/" + g.corrFileName1(k);
        EXPECT_EQ(g.corrFileName(k), "D" + runName(sampleRun(k)) + ".002");
        EXPECT_EQ(g.corrFileName1(k), "D" + runName(sampleRun(k)) + ".003");
        ASSERT_TRUE(fs::is_regular_file(twoD));
        ASSERT_TRUE(fs::is_regular_file(oneD));
        g.idsource = 8;
        EXPECT_LE(FVread(twoD, 5), 1);
        EXPECT_EQ(g.nx, 128);
        g.idsource = 7;
        EXPECT_LE(FVread(oneD, 5), 1);
        EXPECT_GT(g.nx, 10);
        // The corrected-files table names the files as they are on disk.
        EXPECT_EQ(w.TfilenameC[k - 1].Text(), g.corrFileName(k));
        EXPECT_EQ(w.TfilenameC1[k - 1].Text(), g.corrFileName1(k));
    }
    EXPECT_TRUE(forms::shownMessages().empty());

    // "Show and run": a corrected map, one file, by a double-click on its name. The workspace's file
    // table describes that run.
    w.CShowRun_Click();
    Frun& viewer = forms::form<Frun>();
    viewer.CcorrFiles2D_Click();
    viewer.Crun1_Click();
    w.TfilenameC[1].DblClick();
    Form3& workspace = forms::form<Form3>();
    EXPECT_TRUE(workspace.Visible());
    auto fileTable = [&](const std::string& start) {
        for (int i = 0; i <= 24; ++i)
            if (workspace.Lwc1[i].Visible() && workspace.Lwc1[i].Caption().starts_with(start))
                return workspace.Lwc1[i].Caption();
        return std::string("(no line " + start + ")");
    };
    EXPECT_NE(fileTable("Filename").find(g.corrFileName(2)), std::string::npos) << fileTable("Filename");
    EXPECT_EQ(fileTable("Wavelength"), "Wavelength 6");
    EXPECT_EQ(fileTable("Distance"), "Distance   2000");
    EXPECT_NE(fileTable("Monitor").find_first_of("123456789"), std::string::npos) << fileTable("Monitor");
    EXPECT_GT(g.Imax, 1.0f);
    EXPECT_EQ(fileTable("Maximum"), "Maximum    " + FD2(g.Imax, 10, 0));
}

} // namespace
