#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/form1.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "reduction/display_chain.h"
#include "reduction/read_files.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

int enter = 13;

class CommandsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::clearMessages();
    }
    static Form3& w() { return forms::form<Form3>(); }
};

TEST_F(CommandsTest, CaptionsAndTooltips) {
    struct Row {
        forms::CommandButton& button;
        const char* caption;
        const char* tip;
    } rows[] = {
        {w().Bfilter, "mask/filter", ""},
        {w().Bimage, "capture", "Capture of themain window; the jpg image will be found in  tmp  directory."},
        {w().CHole, "hole", "Make a hole in the corrected data file."},
        {w().Chole2, "Go", ""},
        {w().CMenuMap, "Menu", "Menu for Map display"},
        {w().CmodDat, "model", "Model display"},
        {w().Cstorefile, "store_file", "Store a (corrected) data file in some format."},
        {w().Cnext, "next", "Move to another file; filename partly numeric, current number + 1"},
        {w().Cprevious, "previous", "Move to another file; filename partly numeric, current number - 1"},
        {w().CotherFile, "other_file", "Move to another file in the same directory."},
        {w().Cxystorg, "store group", "Record the grouped data in files in the  tmp  directory"},
        {w().CmdQuit, "QUIT", "Quit !"},
        {w().CmdQuit_end, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button.Name());
        EXPECT_EQ(r.button.Caption(), r.caption);
        EXPECT_EQ(r.button.ToolTipText(), r.tip);
    }
}

// At 120 dpi the map menu stays inside its frame, where it is at 96 dpi.
TEST_F(CommandsTest, TheMapMenuIsReachableAt120Dpi) {
    forms::setScreen({12, 12, 2560 * 12, 1440 * 12});
    forms::unload<Form1>();
    forms::collectUnloaded();
    forms::form<Form1>();
    Form3& f = w();
    ASSERT_FLOAT_EQ(g.screenratio, 1.0f);
    const double right = (f.CMenuMap.Left() + f.CMenuMap.Width()) / 12.0; // pixels of the frame
    EXPECT_NEAR(f.CMenuMap.Left() / 12.0, 10000 / 15.0, 0.5);
    EXPECT_LT(right, f.FramePct[3].Width());
}

TEST_F(CommandsTest, CaptureIsRecordedOnceInARow) {
    g.nseqrank = 1;
    g.lastSeqStep = " ";
    w().Bimage_Click();
    w().Bimage_Click();
    g.lastSeqStep = "Store_group"; // a store between two captures
    w().Bimage_Click();
    EXPECT_EQ(read("datv/store_seq.txt"), "Capture\r\nCapture\r\n");
    EXPECT_EQ(g.nSeqSteps, 2);
}

TEST_F(CommandsTest, EscapeQuitsAtOnce) {
    w().Show();
    forms::resetProgramEnd();
    int key = 'a';
    w().Form_KeyPress(key);
    EXPECT_FALSE(forms::programEnding());
    key = 27;
    w().Form_KeyPress(key);
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<Form3>());
    EXPECT_TRUE(forms::pausesRequested().empty()) << "no farewell";
}

TEST_F(CommandsTest, QuitAndTheFarewell) {
    w().Show();
    forms::resetProgramEnd();
    w().CmdQuit_Click();
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<Form3>());

    forms::collectUnloaded();
    forms::resetProgramEnd();
    Form1& panel = forms::form<Form1>();
    w().Show();
    const double width = panel.Width(), height = panel.Height();
    w().CmdQuit_end_Click();
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<Form3>());
    ASSERT_EQ(forms::pausesRequested().size(), 300u);
    for (int p : forms::pausesRequested()) ASSERT_EQ(p, 2);
    // The picture sank 300 twips below the middle of the panel; the panel's controls were hidden.
    EXPECT_FALSE(panel.Imagend.picture().isNull());
    EXPECT_EQ(panel.Imagend.Left(), std::floor(width / 2.5));
    EXPECT_EQ(panel.Imagend.Top(), height / 2 + 300);
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{
             &panel.Fullsoft_void, &panel.FullSoft, &panel.FullSoft0, &panel.CfullRun_b,
             &panel.ExecOldProcess, &panel.Image0, &panel.Label1, &panel.Label2, &panel.LVersion})
        EXPECT_FALSE(c->Visible()) << c->Name();
}

// The centre and ratio boxes of the file table on the sample set.
class FileTableBoxesTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        CReadFiles_f();
        ASSERT_EQ(g.lsuccess, 0);
        g.Trans(1) = 0.94f;
        g.Trans(2) = 0.52f;
        g.Trans(3) = 1;
        g.iContextOK = 1;
        ASSERT_EQ(EnterDatadisplay_f(), 0);
        forms::form<FFilter>().FCOK_f();
        forms::clearMessages();
        history0 = readTextFile(g.histoPath);
    }
    static float intensity(int x, int y) { return g.SampleInt((x - 1) * g.ny + y); }
    std::string history0;
};

TEST_F(FileTableBoxesTest, ANewCentreMasksAroundItAndRunsTheFilterAgain) {
    Form3& f = forms::form<Form3>();
    const int e = g.Nbc + 1;
    ASSERT_EQ(f.TWC1_12[0].Text(), g.C_Centre(e));
    ASSERT_GT(intensity(30, 30), 0.0f);
    g.holeTab(7) = 3; // a hole of the series, taken back by the new centre

    // Other keys do nothing.
    f.TWC1_12[0].Text("30");
    int key = '0';
    f.TWC1_12_KeyPress(0, key);
    EXPECT_NE(g.C_Centre(e), "30");

    f.TWC1_12_KeyPress(0, enter);
    f.TWC1_13[0].Text("30");
    f.TWC1_13_KeyPress(0, enter);
    EXPECT_EQ(g.C_Centre(e), "30");
    EXPECT_EQ(g.Centre(e), 30.0f);
    EXPECT_EQ(g.C_Centre(e + 20), "30");
    EXPECT_EQ(g.Centre(e + 20), 30.0f);
    EXPECT_EQ(intensity(30, 30), 0.0f) << "the beam catcher follows the centre";
    EXPECT_EQ(g.holeTab(7), 0);
    const std::string added = readTextFile(g.histoPath).substr(history0.size());
    EXPECT_NE(added.find("Filter\r\n"), std::string::npos) << "the filter ran again";
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(FileTableBoxesTest, ATextThatIsNoNumberKeepsTheOldValue) {
    Form3& f = forms::form<Form3>();
    const int e = g.Nbc + 1;
    const std::string old = g.C_Centre(e);
    const float oldValue = g.Centre(e);
    f.TWC1_12[0].Text("6x");
    f.TWC1_12_KeyPress(0, enter);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(g.C_Centre(e), old);
    EXPECT_EQ(g.Centre(e), oldValue);
    EXPECT_EQ(f.TWC1_12[0].Text(), old);
    EXPECT_EQ(readTextFile(g.histoPath), history0) << "nothing ran";

    forms::clearMessages();
    g.angsolr(1) = 0.5f;
    f.TWC1_14[0].Text("half");
    f.TWC1_14_KeyPress(0, enter);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(g.angsolr(1), 0.5f);
    EXPECT_EQ(f.TWC1_14[0].Text(), "0.5");
}

} // namespace

namespace {

// A new forced ratio validates the input again and runs the whole chain on it.
TEST_F(FileTableBoxesTest, ANewRatioRunsTheTreatmentAgain) {
    Form3& f = forms::form<Form3>();
    g.imult = 5;
    f.TWC1_14[0].Text("0.8");
    f.TWC1_14_KeyPress(0, enter);
    EXPECT_EQ(g.angsolr(1), 0.8f);
    const std::string added = readTextFile(g.histoPath).substr(history0.size());
    EXPECT_EQ(added.rfind("EnterData\r\n", 0), 0u) << "the input was validated and recorded again";
    EXPECT_NE(added.find("FIT\r\n"), std::string::npos) << "the fit set-up was taken";
    EXPECT_TRUE(forms::shownMessages().empty());
}

} // namespace
