#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"

namespace {

class FileChoiceTest : public ClassicInputTest {
protected:
    // A choice makes the program directory the current one; the next test gets its own.
    void SetUp() override {
        cwd = std::filesystem::current_path();
        ClassicInputTest::SetUp();
        std::filesystem::create_directories(dir + "runs");
        g.Dir_data = dir + "runs";
    }
    std::string run(const std::string& name) const { return dir + "runs/" + name; }
    std::vector<std::string> runs(int from, int to) const {
        std::vector<std::string> paths;
        for (int k = from; k <= to; ++k) paths.push_back(run("s" + std::to_string(k) + ".001"));
        return paths;
    }
    std::string journal() const { return read("datv/log.txt"); }
    static const forms::OpenFileRequest& lastRequest() { return forms::openFileRequests().back(); }
    void TearDown() override {
        std::filesystem::current_path(cwd);
        WindowsTest::TearDown();
    }
    std::filesystem::path cwd;
};

TEST_F(FileChoiceTest, DataFilesAccumulate) {
    write("datv/angsolrB.txt", "2\r\n3\r\n0.5\r\n");
    g.idebug = 1;
    forms::queueOpenFile(runs(1, 3));
    f->CInSample_Click();
    // The debug log shows the names the dialog returned (a blank apart) and their number.
    EXPECT_NE(read("DebugFile.txt").find("In DataFileName_f nextname=s1.001 s2.001 s3.001 nta=3\r\n"),
              std::string::npos);

    EXPECT_EQ(g.lstat, 0);
    EXPECT_EQ(lastRequest().initDir, dir + "runs");
    EXPECT_TRUE(lastRequest().multiSelect);
    EXPECT_EQ(lastRequest().filter, "Files |*.*");
    EXPECT_EQ(g.nta, 3);
    EXPECT_EQ(read("datv/NbSamples.txt"), " 3 \r\n");
    // The files are the form's choice until it reads them: the program's input has none yet.
    EXPECT_EQ(g.ndlu, 0);
    EXPECT_EQ(g.C_fn(g.Nbc + 1), "");
    for (int k = 1; k <= 3; ++k) {
        const InputAsShown shown;
        EXPECT_EQ(g.NbSamples, 2);
        EXPECT_EQ(g.ndlu, 3);
        EXPECT_EQ(g.C_fn(g.Nbc + k), run("s" + std::to_string(k) + ".001"));
        EXPECT_EQ(g.nc(g.Nbc + k), g.C_fn(g.Nbc + k));
        EXPECT_EQ(f->NData[k - 1].Text(), "s" + std::to_string(k) + ".001");
        EXPECT_TRUE(f->Mdata1[k - 1].Visible());
        EXPECT_NE(journal().find("DataFileName click " + g.C_fn(g.Nbc + k) + "\r\n"), std::string::npos);
    }
    EXPECT_FALSE(f->NData[3].Visible());
    EXPECT_EQ(g.Dir_data, dir + "runs");
    EXPECT_EQ(read("datv/DIR_Filename.txt"), dir + "\r\n" + dir + "runs\r\n");
    EXPECT_TRUE(f->CnormMonit.Visible());
    for (forms::CommandButton* b :
         {&f->CReadFiles, &f->CreadFilesOK, &f->CreadFilesOKDraw, &f->DataFileName, &f->CDeleteFile})
        EXPECT_TRUE(b->Visible());
    {
        const InputAsShown shown;
        EXPECT_EQ(g.angsolr(1), 2);
        EXPECT_EQ(g.angsolr(3), 0.5f);
    }
    EXPECT_EQ(std::filesystem::current_path().string() + "/", dir);
    // A picture of the form as the user sees it after the choice.
    f->Show();
    EXPECT_TRUE(f->widget()->grab().save(QString::fromStdString(path("tmp/vraq_fenterdata_files.png"))));

    // The next choice appends after the files already entered.
    forms::queueOpenFile({run("s4.001")});
    f->DataFileName_Click();
    EXPECT_NE(read("DebugFile.txt").find("In DataFileName_f nextname=" + run("s4.001") + " nta=1\r\n"),
              std::string::npos);
    {
        const InputAsShown shown;
        EXPECT_EQ(g.C_fn(g.Nbc + 4), run("s4.001"));
        EXPECT_EQ(g.NbSamples, 3);
    }
    EXPECT_EQ(f->NData[3].Text(), "s4.001");
    EXPECT_EQ(read("datv/NbSamples.txt"), " 4 \r\n");
    // Its row stands under the others, and they stay shown.
    for (int k = 0; k <= 3; ++k) {
        EXPECT_TRUE(f->NData[k].Visible()) << k;
        EXPECT_EQ(f->NData[k].Top(), f->NData[0].Top() + k * g.dyRow) << k;
    }

    // From the 17th file on: a serial run; the rows keep the first 16, the list keeps all.
    forms::queueOpenFile(runs(5, 18));
    f->CInSample_Click();
    {
        const InputAsShown shown;
        EXPECT_EQ(g.ndlu, 1);
        EXPECT_EQ(g.imult, 1);
        EXPECT_EQ(g.NbSamples, 17);
        EXPECT_EQ(g.nseqrank, 1);
        EXPECT_EQ(g.C_fn(20), run("s16.001"));
        EXPECT_EQ(g.nc(g.Nbc + 18), run("s18.001"));
    }
    // Not read, they make no serial run of the program's input.
    EXPECT_EQ(g.nseqrank, 0);
    EXPECT_EQ(f->NData[15].Text(), "s16.001");
    EXPECT_TRUE(f->NData[0].Visible());
}

// A forced ratio the maps cannot be divided by, in an edited ratios file, is not taken: the message names
// it and the file, and the ratio stays 1, as for a ratio the file does not give.
TEST_F(FileChoiceTest, AForcedRatioOfTheRatiosFileThatCannotBeTakenStaysOne) {
    write("datv/angsolrB.txt", "0\r\n-2\r\n0.5\r\n");
    forms::clearMessages();
    forms::queueOpenFile(runs(1, 3));
    f->CInSample_Click();
    {
        const InputAsShown shown;
        EXPECT_EQ(g.angsolr(1), 1);
        EXPECT_EQ(g.angsolr(2), 1);
        EXPECT_EQ(g.angsolr(3), 0.5f);
    }
    ASSERT_EQ(forms::shownMessages().size(), 2u);
    EXPECT_NE(forms::shownMessages()[0].find("datv/angsolrB.txt"), std::string::npos)
        << forms::shownMessages()[0];
    EXPECT_NE(forms::shownMessages()[0].find("forced ratio 1"), std::string::npos)
        << forms::shownMessages()[0];
    EXPECT_NE(forms::shownMessages()[1].find("-2"), std::string::npos) << forms::shownMessages()[1];
}

TEST_F(FileChoiceTest, CancelTakesNothing) {
    forms::queueOpenFile(runs(1, 2));
    f->CInSample_Click();
    const std::string before = journal();

    forms::queueOpenFileCancel();
    f->CInSample_Click();
    EXPECT_EQ(g.lstat, 1);
    {
        const InputAsShown shown;
        EXPECT_EQ(g.NbSamples, 1);
    }
    EXPECT_EQ(read("datv/NbSamples.txt"), " 2 \r\n");
    EXPECT_EQ(journal(), before);
    // The rows hidden while the dialog was open are back in their places.
    EXPECT_TRUE(f->Mdata1[0].Visible());
    EXPECT_TRUE(f->NData[1].Visible());
    EXPECT_EQ(f->NData[1].Top(), f->NData[0].Top() + g.dyRow);

    forms::queueOpenFileCancel();
    f->DataFileName_Click();
    EXPECT_EQ(g.lstat, 1);
    EXPECT_TRUE(f->NData[1].Visible());

    forms::queueOpenFileCancel();
    f->CInSubstract_Click();
    EXPECT_EQ(g.lstat, 1);
    const InputAsShown shown;
    EXPECT_EQ(g.iRefFile, 0); // no role is chosen by a dialog that chose nothing
    EXPECT_EQ(g.C_fn(1), "");
    EXPECT_EQ(journal(), before);
}

TEST_F(FileChoiceTest, CorrectionFiles) {
    struct Case {
        void (FEnterData::*click)();
        int slot;
        forms::TextBox FEnterData::*nameBox;
        std::string* shortName;
        forms::CommandButton FEnterData::*rowButton;
    };
    const Case cases[] = {
        {&FEnterData::CInSubstract_Click, 1, &FEnterData::NReference, &g.sRefFile, &FEnterData::RefFNa},
        {&FEnterData::CInCalibrate_Click, 2, &FEnterData::NCalibration, &g.sCalFile, &FEnterData::CalFNa},
        {&FEnterData::CInBackground_Click, 3, &FEnterData::NBackground, &g.sBckFile, &FEnterData::EmptyCNa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const std::string path = run("role " + std::to_string(c.slot) + ".001");
        forms::queueOpenFile({path});
        // not (f->*c.click)(): see scripts/test-sanitizers.sh
        std::invoke(c.click, *f);
        EXPECT_EQ(g.lstat, 0);
        EXPECT_FALSE(lastRequest().multiSelect);
        EXPECT_EQ(g.C_fn(c.slot), ""); // the form's choice until it reads it
        const InputAsShown shown;
        EXPECT_EQ(g.C_fn(c.slot), path);
        EXPECT_EQ(*c.shortName, "role " + std::to_string(c.slot) + ".001");
        EXPECT_EQ((f->*c.nameBox).Text(), *c.shortName);
        EXPECT_TRUE((f->*c.rowButton).Visible());
        EXPECT_NE(journal().find("CalFileName click " + path + "\r\n"), std::string::npos);
    }
    EXPECT_TRUE(f->CCalMethod.Visible());
    EXPECT_EQ(g.Dir_data, dir + "runs"); // a correction file leaves the data folder
    EXPECT_EQ(g.NbSamples, 0);
}

TEST_F(FileChoiceTest, DialogStartsFromAFolderThatExists) {
    g.Dir_data = dir + "gone";
    forms::queueOpenFileCancel();
    f->DataFileName_Click();
    EXPECT_EQ(lastRequest().initDir, dir);
    EXPECT_EQ(g.Dir_data, dir);
}

TEST_F(FileChoiceTest, PictureAreasChooseTheRole) {
    // 15 twips per pixel: screenratio 0.8, so the bounds are 9000, 10675 and 12288 across, 288, 1162 and
    // 2088 down.
    struct Case {
        double x, y;
        std::string role; // empty: no dialog
    };
    const Case cases[] = {
        {9500, 500, "sample"},     {9500, 1500, "calibration"},
        {11000, 500, "reference"}, {11000, 1500, "background"},
        {10675, 500, ""},          {8000, 500, ""},
        {9500, 2100, ""},          {12500, 500, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        g.roleText.clear();
        forms::clearOpenFileScript();
        forms::queueOpenFileCancel();
        f->PctSANS1_MouseDown(forms::vbLeftButton, 0, c.x, c.y);
        EXPECT_EQ(g.roleText, c.role);
        EXPECT_EQ(forms::openFileRequests().size(), c.role.empty() ? 0u : 1u);
        EXPECT_TRUE(f->LFileName.Visible());
    }
}

TEST_F(FileChoiceTest, TheListOfDataPathsIsNeverOverrun) {
    write("datv/NbSamples.txt", " 995 \r\n");
    forms::queueOpenFile(runs(1, 2));
    f->DataFileName_Click();
    const InputAsShown shown;
    EXPECT_EQ(g.nc(1000), run("s1.001"));
    EXPECT_EQ(read("datv/NbSamples.txt"), " 996 \r\n");
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"No more than 996 data files can be entered"});
}

} // namespace
