#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/input_in_force.h"
#include "fit_setup/fit_model_fixture.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "reduction/display_chain.h"
#include "reduction/fmult.h"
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
        {w().Cseq, "serial run",
         "When several data files have been input, once a fit has been performed on the 1st file, performs a "
         "similar one on the others."},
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
    EXPECT_EQ(this->f->CentrXData[0].Text(), "30");
    EXPECT_EQ(this->f->CentrYData[0].Text(), "30");
    const std::string added = readTextFile(g.histoPath).substr(history0.size());
    EXPECT_EQ(added.rfind("EnterData\r\n", 0), 0u) << "the input was validated and recorded again";
    const size_t filter = added.rfind("Filter\r\n");
    EXPECT_TRUE(filter != std::string::npos && filter > added.rfind("EnterData\r\n")) << "filtered again";
    EXPECT_TRUE(forms::shownMessages().empty());
}

// Read and shown, no filter chosen yet: a new centre masks the map around it and applies no filter, so
// that the workspace offers no fit and no stored group over a selection the user never made.
class FreshCentreTest : public ClassicSampleTest {};
TEST_F(FreshCentreTest, BeforeAFilterANewCentreAppliesNone) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    Form3& w = forms::form<Form3>();
    const int16_t stage = g.icod;
    ASSERT_LT(stage, 3);
    const std::string before = readTextFile(g.histoPath);
    w.TWC1_12[0].Text("67.5");
    w.TWC1_12_KeyPress(0, enter);
    EXPECT_EQ(g.Centre(g.Nbc + 1), 67.5f);
    EXPECT_EQ(g.icod, stage);
    EXPECT_FALSE(w.Cfit.Visible());
    const std::string added = readTextFile(g.histoPath).substr(before.size());
    EXPECT_EQ(added.rfind("EnterData\r\n", 0), 0u) << added;
    EXPECT_EQ(added.find("Filter\r\n"), std::string::npos) << added;
}

// A centre the data input cannot record for a replay is refused, when the input is closed or refuses its
// rows (a monitor emptied since OK): a message says why, the centre in force stays in the box and the
// input's row, and nothing runs. The batch input records no data files: its centre is taken without the
// classic input.
TEST_F(FileTableBoxesTest, ACentreTheInputCannotRecordIsRefused) {
    struct Case {
        const char* name;
        void (*change)(FEnterData&);
        const char* message; // none: the centre is taken
    };
    const Case cases[] = {
        {"the input closed", [](FEnterData&) { forms::unload<FEnterData>(); },
         "The centre of data file 1 is not taken: the data input, which records it for a replay, is closed "
         "or no longer shows that file"},
        {"a monitor emptied in the input", [](FEnterData& input) { input.Mdata1[0].Text(""); },
         "Some informations are missing"},
        {"the batch input",
         [](FEnterData&) {
             batchInputTakesOver();
             forms::unload<FEnterData>();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Form3& w = forms::form<Form3>();
        const int e = g.Nbc + 1;
        const std::string old = g.C_Centre(e), row = f->CentrXData[0].Text();
        const float oldValue = g.Centre(e);
        c.change(*f);
        const bool open = forms::isLoaded<FEnterData>();
        w.TWC1_12[0].Text("30");
        w.TWC1_12_KeyPress(0, enter);
        const std::string added = readTextFile(g.histoPath).substr(history0.size());
        if (c.message == nullptr) {
            EXPECT_EQ(g.Centre(e), 30.0f);
            EXPECT_TRUE(forms::shownMessages().empty());
            EXPECT_EQ(added.find("EnterData"), std::string::npos) << added;
            EXPECT_NE(added.find("Filter\r\n"), std::string::npos) << added;
            continue;
        }
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(g.C_Centre(e), old);
        EXPECT_EQ(g.Centre(e), oldValue);
        EXPECT_EQ(w.TWC1_12[0].Text(), old);
        EXPECT_EQ(added, "") << "nothing ran";
        ASSERT_EQ(forms::isLoaded<FEnterData>(), open) << "a closed input is not opened again";
        if (open) {
            EXPECT_EQ(f->CentrXData[0].Text(), row);
        }
    }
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

// A new forced ratio validates the input again, takes the embedding with forced ratios again, which
// records the new ratio for a replay, and runs the whole chain on it. A fit set up takes the new ratio;
// without one no fit block is recorded (an empty one, which no replay reads, was).
TEST_F(FileTableBoxesTest, ANewRatioRunsTheTreatmentAgain) {
    Form3& f = forms::form<Form3>();
    g.imult = 5;
    for (const bool fitSetUp : {false, true}) {
        SCOPED_TRACE(fitSetUp ? "a fit set up" : "no fit set up");
        if (fitSetUp) {
            applyRing();
            ASSERT_TRUE(readmeSphereModel("2_dim._XY", "30000", "3", "3"));
            forms::clearMessages();
        }
        const std::string before = readTextFile(g.histoPath);
        const std::string ratio = fitSetUp ? "0.7" : "0.8";
        f.TWC1_14[0].Text(ratio);
        f.TWC1_14_KeyPress(0, enter);
        EXPECT_EQ(g.angsolr(1), std::stof(ratio));
        EXPECT_EQ(g.imult, 5);
        const std::string added = readTextFile(g.histoPath).substr(before.size());
        EXPECT_EQ(added.rfind("EnterData\r\n", 0), 0u) << "the input was validated and recorded again";
        EXPECT_NE(added.find("Multiple_data_files\r\n5 " + ratio + " 1 1\r\n"), std::string::npos) << added;
        EXPECT_EQ(added.find("FIT\r\n") != std::string::npos, fitSetUp) << added;
        EXPECT_FALSE(forms::form<FMult>().Visible()) << "the several-files question has its answer";
        EXPECT_TRUE(forms::shownMessages().empty());
    }
}

// A forced ratio is recorded through the data input validated again: with the input closed, or refusing its
// rows (a monitor emptied since OK), the ratio is refused, the ratios in force stay and nothing runs; a
// closed input is not opened again (that would set the ratios of the ratios file).
TEST_F(FileTableBoxesTest, ARatioTheInputCannotRecordIsRefused) {
    struct Case {
        const char* name;
        void (*change)(FEnterData&);
        const char* message;
    };
    const Case cases[] = {
        {"the input closed", [](FEnterData&) { forms::unload<FEnterData>(); },
         "The forced ratio of data file 1 is not taken: the data input, which records it for a replay, is "
         "closed"},
        {"a monitor emptied in the input", [](FEnterData& input) { input.Mdata1[0].Text(""); },
         "Some informations are missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Form3& w = forms::form<Form3>();
        g.imult = 5;
        g.angsolr(1) = 0.5f;
        g.angsolr(2) = 2;
        c.change(*f);
        const bool open = forms::isLoaded<FEnterData>();
        w.TWC1_14[0].Text("0.7");
        w.TWC1_14_KeyPress(0, enter);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(g.angsolr(1), 0.5f);
        EXPECT_EQ(g.angsolr(2), 2.0f);
        EXPECT_EQ(w.TWC1_14[0].Text(), "0.5");
        EXPECT_EQ(readTextFile(g.histoPath), history0) << "nothing ran";
        EXPECT_EQ(forms::isLoaded<FEnterData>(), open) << "a closed input is not opened again";
    }
}

// The maps and the khi2 divide by a forced ratio: one of 0 or below (or too small for its reciprocal to be a
// single float) is refused with a message, the box shows the ratio in force again and nothing runs.
TEST_F(FileTableBoxesTest, ARatioOfZeroOrBelowIsRefused) {
    Form3& f = forms::form<Form3>();
    g.imult = 5;
    g.angsolr(1) = 0.5f;
    for (const char* typed : {"0", "-0.5", "1E-40"}) {
        SCOPED_TRACE(typed);
        forms::clearMessages();
        f.TWC1_14[0].Text(typed);
        f.TWC1_14_KeyPress(0, enter);
        EXPECT_EQ(
            forms::shownMessages(),
            std::vector<std::string>{"The forced ratio of data file 1 must be a number from 1.1754944E-38 "
                                     "to 3.4028235E+38:  " +
                                     std::string(typed)});
        EXPECT_EQ(g.angsolr(1), 0.5f);
        EXPECT_EQ(f.TWC1_14[0].Text(), "0.5");
        EXPECT_EQ(readTextFile(g.histoPath), history0) << "nothing ran";
    }
}

// A forced ratio is tried on the maps the correction took in: one whose product carries every intensity of
// the file beyond the single floats, which the correction then holds as cells without data, is refused with
// the box's text; one that leaves the file intensities is taken, however large.
TEST_F(FileTableBoxesTest, ARatioThatLeavesTheFileNoIntensityIsRefused) {
    Form3& f = forms::form<Form3>();
    g.imult = 5;
    g.angsolr(1) = 0.5f;
    forms::form<FMult>().CMult_Click(5);
    history0 = readTextFile(g.histoPath);
    forms::clearMessages();
    f.TWC1_14[0].Text("3.4028235E+38");
    f.TWC1_14_KeyPress(0, enter);
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{
                  "The forced ratio of data file 1 leaves the file no intensity: multiplied by "
                  "it, every intensity of the file goes beyond 3.4028235E+38:  3.4028235E+38"});
    EXPECT_EQ(g.angsolr(1), 0.5f);
    EXPECT_EQ(f.TWC1_14[0].Text(), "0.5");
    EXPECT_EQ(readTextFile(g.histoPath), history0) << "nothing ran";
    EXPECT_GT(*std::max_element(&g.SampleInt(1), &g.SampleInt(1) + g.inxny), 0.0f);

    forms::clearMessages();
    f.TWC1_14[0].Text("1E+30");
    f.TWC1_14_KeyPress(0, enter);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(g.angsolr(1), 1e30f);
    EXPECT_GT(*std::max_element(&g.SampleInt(1), &g.SampleInt(1) + g.inxny), 1e30f);
}

} // namespace
