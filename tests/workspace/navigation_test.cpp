// Next, previous and another file of the data folder, from the workspace window's buttons, on the sample
// folder (KQbackground, KQempty_cell, KQsphere, KQwater in that order).
#include <string>

#include <gtest/gtest.h>

#include "app/serial_run.h"
#include "masking/ffilter.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "reduction/display_chain.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

class NavigationTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        forms::clearOpenFileScript();
        w = &forms::form<Form3>();
    }
    // The sample `name` read and shown, the folder listed.
    void start(const std::string& name) {
        sample("sample/" + name);
        f->NData[0].Text(name);
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        filesinDir(g.nc(g.Nbc + 1));
        forms::clearMessages();
    }
    std::string current() const { return g.C_fn(g.Nbc + 1); }
    Form3* w = nullptr;
};

// Next past the last file goes to the first, previous before the first to the last; each file is read and
// filtered again as the first was.
TEST_F(NavigationTest, NextAndPreviousWrapAround) {
    g.LCCalMeth = "cell_by_cell";
    write("datv/VRQfilter.txt", "rectangle_H none 0 10 100 60 70\r\n");
    start("KQwater.dat");
    forms::form<FFilter>().FCOK_Click();
    ASSERT_EQ(g.icod, 3);
    ASSERT_EQ(g.nFilesInDir, 4);
    ASSERT_EQ(g.inFilesDir, 4);
    w->Cnext_Click();
    EXPECT_EQ(current(), path("sample/KQbackground.dat"));
    EXPECT_EQ(g.nc(g.Nbc + 1), current());
    EXPECT_EQ(f->NData[0].Text(), "KQbackground.dat");
    EXPECT_EQ(g.inFilesDir, 1);
    EXPECT_EQ(g.lsuccess, 0);
    EXPECT_EQ(g.lstat, 0);
    EXPECT_EQ(g.icod, 3);
    EXPECT_EQ(g.imask, 1);
    w->Cprevious_Click();
    EXPECT_EQ(current(), path("sample/KQwater.dat"));
    w->Cprevious_Click();
    EXPECT_EQ(current(), path("sample/KQsphere.dat"));
    EXPECT_EQ(g.inFilesDir, 3);
}

// The folder's messages: none or one file; an empty or unknown typed name; the dialog cancelled or a
// file of another folder chosen. The current file stays.
TEST_F(NavigationTest, MessagesKeepTheCurrentFile) {
    start("KQsphere.dat");
    const std::string here = current();
    struct Case {
        const char* what;
        int16_t nFiles, inextfile;
        std::string typed;
        const char* message;
    } cases[] = {
        {"no file", 0, 1, "", "No file found in data directory"},
        {"one file", 1, -1, "", "Only 1 file found in data directory"},
        {"empty typed name", 4, 2, "",
         "click the   other_file  button  \n\rthen type a  filename  (without path)"},
        {"unknown typed name", 4, 2, "KQnone.dat", "The typed filename does not exist in the directory"},
        {"typed path", 4, 2, "../sample/KQwater.dat", "The typed filename does not exist in the directory"},
    };
    const int16_t listed = g.nFilesInDir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.nFilesInDir = c.nFiles;
        g.inextfile = c.inextfile;
        w->TotherFile.Text(c.typed);
        forms::clearMessages();
        EXPECT_EQ(nextprev(), 0);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0], c.message);
        EXPECT_EQ(current(), here);
    }
    g.nFilesInDir = listed;

    // The typed name of a file of the folder is taken.
    g.inextfile = 2;
    w->TotherFile.Text("KQwater.dat");
    EXPECT_EQ(nextprev(), 0);
    EXPECT_EQ(current(), path("sample/KQwater.dat"));

    // The dialog: cancelled; a file of another folder, which the dialog let the user browse to; a file
    // of the folder that came after its listing; then a file of the listing.
    write("sample/KQlater.dat", "");
    forms::queueOpenFileCancel();
    forms::queueOpenFile({path("datv/log.txt")});
    forms::queueOpenFile({path("sample/KQlater.dat")});
    forms::queueOpenFile({path("sample/KQempty_cell.dat")});
    w->CotherFile_Click();
    EXPECT_EQ(g.istat, 1);
    EXPECT_EQ(current(), path("sample/KQwater.dat"));
    const struct {
        const char* what;
        std::string message;
    } refused[] = {
        {"another folder", "The file must be in the folder of the data:\n\r" + path("sample/")},
        {"not listed", "The typed filename does not exist in the directory"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        forms::clearMessages();
        w->CotherFile_Click();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{r.message});
        EXPECT_EQ(current(), path("sample/KQwater.dat"));
    }
    w->CotherFile_Click();
    EXPECT_EQ(current(), path("sample/KQempty_cell.dat"));
    EXPECT_EQ(g.inFilesDir, 2);
    ASSERT_EQ(forms::openFileRequests().size(), 4u);
    EXPECT_EQ(forms::openFileRequests()[0].initDir, g.Dir_data);
}
