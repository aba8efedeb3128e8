#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/context_files.h"
#include "app/form1.h"
#include "app/input_in_force.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "reduction/fmult.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/reach.h"
#include "support/typing.h"
#include "workspace/form3.h"

namespace {

using Texts = std::array<std::string, 9>; // monitor, trans, wav, dist, cell, centre X, Y, radius, thickness

struct Row {
    forms::TextBox *m, *t, *w, *d, *c, *cx, *cy, *cs, *th;
    void fill(const Texts& v) const {
        forms::TextBox* boxes[] = {m, t, w, d, c, cx, cy, cs, th};
        for (size_t i = 0; i < 9; ++i) boxes[i]->Text(v[i]);
    }
};

class EnterDataOkTest : public ClassicInputTest {
protected:
    void SetUp() override {
        ClassicInputTest::SetUp();
        g.iOldProcess = 0;
        g.iDemo = 0;
        g.LCWavDist = "stored_values";
        g.ismooth = 1;
        g.tsmooth = 0.2f;
        g.LCCalMeth = "cell_by_cell";
        g.LComboSource = "MOKQ_MO20_(ORN)";
        g.idsource = 1;
        g.IntType = "I";
        g.PalNameshort = "TK_13.pal";
        g.EradBC = 4;
        g.Ecell = 5;
        g.Centre(g.Nbc + 1) = 64;
        g.Centre(g.Nbc + 21) = 63.5f;
        g.Fw = 1;
        g.CadAv = g.CadMon = 0;
        historyBefore = readTextFile(g.histoPath);
        fastBefore = readTextFile(g.fastPath);
    }

    Row dataRow(int r) const {
        return {&f->Mdata1[r],     &f->TData1[r],     &f->WData1[r],     &f->DData1[r], &f->CData1[r],
                &f->CentrXData[r], &f->CentrYData[r], &f->CentrSData[r], &f->ThData1[r]};
    }
    Row reference() const {
        return {&f->MReference,      &f->TReference,      &f->Wreference,      &f->DReference, &f->Creference,
                &f->CentrXReference, &f->CentrYReference, &f->CentrSReference, &f->ThReference};
    }
    Row calibration() const {
        return {&f->MCalibration,      &f->TCalibration,      &f->WCalibration,
                &f->DCalibration,      &f->CCalibration,      &f->CentrXCalibration,
                &f->CentrYCalibration, &f->CentrSCalibration, &f->ThCalibration};
    }
    Row background() const {
        return {&f->MBackground,      &f->TBackground,      &f->WBackground,
                &f->DBackground,      &f->CBackground,      &f->CentrXBackground,
                &f->CentrYBackground, &f->CentrSBackground, &f->ThBackground};
    }

    static Texts good() { return {"1000", "0.8", "6", "2000", "5", "64", "63.5", "4", "0.1"}; }

    // n data files under data/ of the program directory, each row filled with good values.
    void dataFiles(int n) {
        for (int k = 1; k <= n; ++k) {
            g.C_fn(g.Nbc + k) = g.nc(g.Nbc + k) = dir + "data/s" + std::to_string(k) + ".001";
            dataRow(k - 1).fill(good());
        }
        g.ndlu = n;
        g.NbSamples = static_cast<int16_t>(n - 1);
        g.iDataFile = 1;
    }
    void role(int16_t& flag, int slot, const Row& row, const std::string& name) {
        flag = 1;
        g.C_fn(slot) = dir + "data/" + name;
        row.fill(good());
    }

    std::string history() const { return readTextFile(g.histoPath); }
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }

    std::string historyBefore, fastBefore;
};

TEST_F(EnterDataOkTest, FreshRunKeepsTheContextAndRecordsTheBlock) {
    dataFiles(1);
    f->EnterDataOK_Click();

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.lstat, 0);
    EXPECT_EQ(g.iContextOK, 1);
    const std::string lines =
        "MOKQ_MO20_(ORN) I TK_13.pal\r\nFiles\r\nConfiguration\r\n"
        "stored_values 1 0.2 cell_by_cell 6 2000 64 63.5 4 MOKQ_MO20_(ORN) 0 1 0 0 0.2 1 1\r\n"
        "Reference 0\r\nCalibration 0\r\nBackground 0\r\nSamples number 1\r\n";
    EXPECT_EQ(history(),
              "EnterData\r\n" + lines + "data/s1.001 s1.001\r\n1000 0.8 6 2000 5 64 63.5 4 0.1\r\n");
    EXPECT_EQ(readTextFile(g.fastPath), "EnterData\r\n" + lines);

    EXPECT_EQ(read("datv/CWavDist.txt"), "stored_values\r\n");
    EXPECT_EQ(read("datv/Csmooth.txt"), " 1 \r\n .2 \r\n");
    EXPECT_EQ(read("datv/CalMeth.txt"), "cell_by_cell\r\n");
    EXPECT_EQ(read("datv/MKQWavDist.txt"), " 6 \r\n 2000 \r\n");
    EXPECT_EQ(read("datv/MKQradBC.txt"), "4 5\r\n");
    EXPECT_EQ(read("datv/IDSource.txt"), "MOKQ_MO20_(ORN)\r\n1\r\n");
    // Always 40 values: the pairs of the 20 slots (as the load read them), data file 1 fifth.
    std::string centres;
    for (int s = 1; s <= 20; ++s) centres += s == 5 ? "64 63.5 " : "64.5 64.5 ";
    EXPECT_EQ(read("datv/MKQcentre.txt"), centres + "\r\n");

    const int s = g.Nbc + 1;
    EXPECT_EQ(g.Monit(s), 1000);
    EXPECT_EQ(g.Trans(s), 0.8f);
    EXPECT_EQ(g.Thick(s), 0.1f);
    EXPECT_EQ(g.Centre(s + 40), 4);
    EXPECT_EQ(g.C_Centre(s + 20), "63.5");
    EXPECT_NE(read("datv/log.txt").find("EnterDataOK click\r\n"), std::string::npos);
}

TEST_F(EnterDataOkTest, RefusedInputWritesNoBlock) {
    struct Case {
        std::string name;
        std::function<void()> setup;
        std::string message;
        int16_t status;
    };
    const std::string emptyBox = "At least one of the text box is empty,\n\r";
    std::vector<Case> cases = {
        {"reference box empty",
         [&] {
             role(g.iRefFile, 1, reference(), "ref.001");
             f->CentrYReference.Text("");
         },
         emptyBox + "You must fill all boxes before  clicking OK", 1},
        {"background box empty",
         [&] {
             role(g.iBckFile, 3, background(), "bck.001");
             f->TBackground.Text("");
         },
         emptyBox + "You must fill all boxes before clicking OK", 1},
        {"data monitor empty", [&] { f->Mdata1[1].Text(""); }, "Some informations are missing", 2},
    };
    // Each calibration box refuses an empty text and a lone "0", in the order the boxes are checked.
    const std::vector<std::pair<std::string, forms::TextBox*>> calibrationBoxes = {
        {"monitor", &f->MCalibration},      {"transmission", &f->TCalibration},
        {"wave-length", &f->WCalibration},  {"distance", &f->DCalibration},
        {"thickness", &f->ThCalibration},   {"Centr_X", &f->CentrXCalibration},
        {"Centr_Y", &f->CentrYCalibration}, {"Centr_S", &f->CentrSCalibration}};
    for (size_t i = 0; i < calibrationBoxes.size(); ++i) {
        forms::TextBox* box = calibrationBoxes[i].second;
        const std::string text = i % 2 == 0 ? "" : "0";
        cases.push_back({"calibration " + calibrationBoxes[i].first + " \"" + text + "\"",
                         [&, box, text] {
                             role(g.iCalFile, 2, calibration(), "water.001");
                             box->Text(text);
                         },
                         "The calibration " + calibrationBoxes[i].first + " box is empty", 1});
    }
    // Last, so that what it kept of the rows it read can be seen after the loop.
    cases.push_back({"radius 0 in the third file", [&] { f->CentrSData[2].Text("0"); },
                     "The beam-catcher radius cannot be 0", 3});

    // Context files that differ from every value of the form.
    const std::vector<std::pair<std::string, std::string>> contextFiles = {
        {"datv/CWavDist.txt", "data_file\r\n"},  {"datv/Csmooth.txt", " 0 \r\n 0 \r\n"},
        {"datv/CalMeth.txt", "line_column\r\n"}, {"datv/MKQWavDist.txt", " 7 \r\n 3000 \r\n"},
        {"datv/MKQcentre.txt", "1 2 3 4\r\n"},   {"datv/MKQradBC.txt", "9 9\r\n"},
        {"datv/IDSource.txt", "TIFF\r\n5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [file, text] : contextFiles) write(file, text);
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        g.Monit(g.Nbc + 3) = 0;
        g.lstat = 0;
        dataFiles(3);
        c.setup();
        forms::clearMessages();
        EXPECT_EQ(f->EnterDataOK_f(), c.status);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(g.lstat, c.status == 2 ? 1 : 0);
        EXPECT_EQ(history(), historyBefore);
        EXPECT_EQ(readTextFile(g.fastPath), fastBefore);
        // The context files are written only once every check has passed.
        for (const auto& [file, text] : contextFiles) EXPECT_EQ(read(file), text) << file;
    }
    // A refused radius comes after every row was read: the input keeps none of them.
    EXPECT_EQ(g.Monit(g.Nbc + 3), 0);
}

// A 0 is taken where it means something (a role's centre, a role's beam-catcher radius, which the input's
// own checks of those rows leave to the user; a role's transmission of 0, which leaves the role out); a
// value outside what it can mean is refused before anything is kept, its row named, in every row: the
// calibration's "0" keeps its own message.
TEST_F(EnterDataOkTest, EachBoxTakesWhatItsValueCanMean) {
    dataFiles(1);
    role(g.iRefFile, 1, reference(), "ref.001");
    role(g.iBckFile, 3, background(), "bck.001");
    f->CentrSReference.Text("0");
    f->CentrXBackground.Text("0");
    f->TReference.Text("0");
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(f->NReference.Text(), "ref.001");
    EXPECT_NE(history().find("Reference 1\r\ndata/ref.001 ref.001\r\n1000 0 6 2000 5 64 63.5 0 0.1\r\n"),
              std::string::npos)
        << history();

    const struct {
        forms::TextBox* box;
        const char* text;
        const char* said; // "" taken
    } cases[] = {
        {&f->TReference, "-0.5",
         "The reference: The transmission must lie from 0 to 1 (0 stands for none):  -0.5"},
        {&f->MBackground, "0", "The background: The monitor must be above 0:  0"},
        {&f->TBackground, "-1",
         "The background: The transmission must lie from 0 to 1 (0 stands for none):  -1"},
        {&f->TData1[0], "5",
         "Data file 1: The transmission must lie from -1 to 1 (0 is taken as 1; below 0 the intensities "
         "are inverted):  5"},
        {&f->TData1[0], "-1.5",
         "Data file 1: The transmission must lie from -1 to 1 (0 is taken as 1; below 0 the intensities "
         "are inverted):  -1.5"},
        {&f->ThData1[0], "-0.1", "Data file 1: The thickness must not be below 0 (0 is taken as 1):  -0.1"},
        {&f->DData1[0], "1e30", "Data file 1: The distance must lie above 0 and at most 1000000 mm:  1e30"},
        {&f->CentrXData[0], "1e30", "Data file 1: The centre X must lie from -20000 to 20000 cells:  1e30"},
        {&f->CentrSData[0], "-4", "Data file 1: The beam-catcher radius must not be below 0:  -4"},
        // A radius may be 0 (refused later, as no radius): a number only a 0 stands for is not taken as one.
        {&f->CentrSData[0], "4.9e-324",
         "Data file 1: This number is too small for a single float (below 1.175495E-38):  4.9e-324"},
        {&f->CData1[0], "0", "Data file 1: The cell size must be above 0:  0"},
        {&f->WData1[0], "4.9e-324",
         "Data file 1: This number is too small for a single float (below 1.175495E-38):  4.9e-324"},
        {&f->MCalibration, "0", "The calibration monitor box is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box->Name()) + " " + c.text);
        dataFiles(1);
        role(g.iRefFile, 1, reference(), "ref.001");
        role(g.iBckFile, 3, background(), "bck.001");
        if (c.box == &f->MCalibration) role(g.iCalFile, 2, calibration(), "water.001");
        const std::string before = history();
        const FormatsState slotsBefore = g;
        c.box->Text(c.text);
        forms::clearMessages();
        EXPECT_EQ(f->EnterDataOK_f(), 1);
        EXPECT_EQ(messages(), std::vector<std::string>{c.said});
        EXPECT_EQ(history(), before);
        EXPECT_TRUE(static_cast<const FormatsState&>(g) == slotsBefore) << "nothing kept";
        g.iCalFile = 0;
    }
}

// A context value never set (an empty box) is what the input says it misses, and the input goes on; a 0
// typed for it is refused as what it cannot be.
TEST_F(EnterDataOkTest, MissingContextWarnsAndGoesOn) {
    dataFiles(1);
    f->WData1[0].Text("");
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_EQ(g.iContextOK, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "You must enter the wavelength, sample-detector distance, detector cell size",
                              "wav 0   dist 2000   cell 5"}));
    EXPECT_NE(history(), historyBefore);
}

TEST_F(EnterDataOkTest, ValueNeverSetIsNotWritten) {
    dataFiles(1);
    write("datv/MKQWavDist.txt", "7,3000\r\n");
    g.LCCalMeth = ""; // the list showed nothing yet
    f->WData1[0].Text("");
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_EQ(read("datv/MKQWavDist.txt"), "7\r\n 2000 \r\n");
    EXPECT_EQ(read("datv/CalMeth.txt"), "cell_by_cell\r\n"); // as installed
    // The block records the wavelength as an empty item.
    EXPECT_NE(history().find("\r\nstored_values 1 0.2   2000 64 63.5 4 MOKQ_MO20_(ORN) 0 1 0 0 0.2 1 1\r\n"),
              std::string::npos);

    // Neither value set: the file stays whole.
    f->DData1[0].Text("");
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_EQ(read("datv/MKQWavDist.txt"), "7\r\n 2000 \r\n");
}

TEST_F(EnterDataOkTest, RefusedOkMakesTheOkButtonTheCancelButton) {
    dataFiles(1);
    role(g.iRefFile, 1, reference(), "ref.001");
    f->MReference.Text("");
    f->EnterDataOK.Visible(true);
    EXPECT_FALSE(f->EnterDataOK.Cancel());

    f->EnterDataOK_Click();
    EXPECT_EQ(g.lstat, 1);
    EXPECT_TRUE(f->EnterDataOK.Cancel());
    // Escape now clicks OK, which refuses the input again.
    forms::clearMessages();
    f->MReference.KeyPress(27);
    EXPECT_FALSE(forms::programEnding());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("At least one of the text box is empty,", 0), 0u);

    // A refused data row (status 2) leaves the button as it is.
    f->EnterDataOK.Cancel(false);
    f->MReference.Text("1000");
    f->Mdata1[0].Text("");
    f->EnterdataOKP_Click();
    EXPECT_EQ(g.lstat, 2);
    EXPECT_FALSE(f->EnterDataOK.Cancel());
}

TEST_F(EnterDataOkTest, WhatEachModeWrites) {
    struct Case {
        int16_t iOldProcess, iDemo;
        bool contextFiles, recorded;
    };
    for (const Case& c : {Case{1, 0, false, true}, Case{3, 0, false, false}, Case{4, 0, false, false},
                          Case{0, 1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.iOldProcess) + " " + std::to_string(c.iDemo));
        write("datv/MKQWavDist.txt", "1\r\n2\r\n");
        write(g.histoPath.substr(dir.size()), "EnterData\r\n");
        write(g.fastPath.substr(dir.size()), "earlier\r\n");
        g.iOldProcess = c.iOldProcess;
        g.iDemo = c.iDemo;
        dataFiles(2); // several files in a replay: nothing is displayed
        EXPECT_EQ(f->EnterDataOK_f(), 0);
        EXPECT_EQ(read("datv/MKQWavDist.txt") != "1\r\n2\r\n", c.contextFiles);
        EXPECT_EQ(history() != "EnterData\r\n", c.recorded);
        EXPECT_EQ(readTextFile(g.fastPath) != "earlier\r\n", c.recorded);
    }
}

TEST_F(EnterDataOkTest, EveryBlockHasItsKeyword) {
    dataFiles(1);
    f->Mdata1[0].Text("");
    EXPECT_EQ(f->EnterDataOK_f(), 2);
    f->Mdata1[0].Text("1000");
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    const std::string h = history();
    const std::string block = h.substr(0, h.size() / 2);
    EXPECT_EQ(h, block + block);
    EXPECT_EQ(block.rfind("EnterData\r\nMOKQ_MO20_(ORN) I TK_13.pal\r\n", 0), 0u);
}

// Of the rows, the batch input's block takes the wavelength and distance of data file 1 alone: the value
// and the text the row takes, which the input form and the workspace's file table show again.
TEST_F(EnterDataOkTest, BatchInputLeavesOutTheRoleAndDataSections) {
    dataFiles(1);
    role(g.iRefFile, 1, reference(), "ref.001");
    batchInputTakesOver();
    g.C_Centre(g.Nbc + 41) = "4"; // the batch input fills the per-file table itself
    f->Mdata1[0].Text("");        // the data rows are not read
    typeInto(f->WData1[0], "9.23E10");
    typeInto(f->DData1[0], "2.5E3");
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_NE(history().find(" cell_by_cell 9.229999E+10 2500 64 63.5 4 MOKQ_MO20_(ORN) 0 1 0 0 0.2 1 1\r\n"
                             "Reference 1\r\nSamples number 1\r\n"),
              std::string::npos)
        << history();
    EXPECT_EQ(history().substr(history().size() - 18), "Samples number 1\r\n");
    const int first = g.Nbc + 1;
    EXPECT_EQ(g.Wav(first), 92299993088.0f); // the steps of ten of the exponent, as every row box takes it
    EXPECT_EQ(g.C_Wav(first), "9.229999E+10");
    EXPECT_EQ(g.Dist(first), 2500.0f);
    EXPECT_EQ(g.C_Dist(first), "2500");
    Enterdatainit();
    EXPECT_EQ(f->WData1[0].Text(), "9.229999E+10");
    EXPECT_EQ(f->DData1[0].Text(), "2500");
}

TEST_F(EnterDataOkTest, SerialRunRecordsTheFileItTreats) {
    dataFiles(16);
    for (int k = 17; k <= 20; ++k) g.nc(g.Nbc + k) = dir + "data/s" + std::to_string(k) + ".001";
    g.NbSamples = 19;
    g.ndlu = 1;
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    const std::string h = history();
    EXPECT_NE(h.find("Samples number 20\r\ndata/s1.001 s1.001\r\n1000 0.8 6 2000 5 64 63.5 4 0.1\r\n"),
              std::string::npos);
    EXPECT_EQ(h.find("s2.001"), std::string::npos);

    // A count beyond the form's rows never reads past them.
    g.ndlu = 20;
    g.iOldProcess = 1;
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_NE(history().find("data/s16.001 s16.001"), std::string::npos);
}

TEST_F(EnterDataOkTest, SeveralFilesAskWhatToDo) {
    dataFiles(2);
    g.imult = 5;
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    ASSERT_TRUE(forms::isLoaded<FMult>());
    EXPECT_TRUE(forms::form<FMult>().Visible());
    EXPECT_EQ(g.imult, 5) << "the choice is the dialog's";
}

// On a 1600 x 1000 screen the dialog leaves every control of the input in sight: the rows just filled,
// the role and action buttons, "Quit".
TEST_F(EnterDataOkTest, TheSeveralFilesDialogLeavesTheInputInSight) {
    forms::unload<FEnterData>();
    forms::collectUnloaded();
    forms::setScreen({15, 15, 1600 * 15, 1000 * 15});
    f = &forms::form<FEnterData>();
    dataFiles(2);
    g.iDataFile = 1;
    g.NbSamples = 1;
    PosiWindows1();
    f->Show();
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    FMult& ask = forms::form<FMult>();
    ASSERT_TRUE(ask.Visible());
    const QRect dialog = ask.widget()->frameGeometry();
    EXPECT_TRUE(reach::screenPixels().contains(dialog));
    std::vector<const forms::Control*> controls;
    reach::collect(*f, controls);
    for (const forms::Control* c : controls) {
        if (dynamic_cast<const forms::Frame*>(c)) continue; // frames hold the controls
        const QRect at(c->widget()->mapToGlobal(QPoint(0, 0)), c->widget()->size());
        EXPECT_FALSE(dialog.intersects(at)) << c->Name() << " " << c->Index();
    }
}

TEST_F(EnterDataOkTest, HelpForBeginnersShowsTheWorkspace) {
    dataFiles(1);
    g.iHelpBeg = 1;
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_TRUE(forms::form<Form3>().Visible());
    ASSERT_EQ(messages().size(), 1u);
    const std::string& help = messages()[0];
    EXPECT_EQ(help.rfind("Display the data as a map\n\r - you may change", 0), 0u);
    EXPECT_EQ(std::count(help.begin(), help.end(), '\r'), 8);
    EXPECT_TRUE(help.ends_with(
        " - this will allow you to select pixels and display them in a more conventional way"));
}

} // namespace

// The reading buttons on the sample set: reading shows what each file gave and offers the OK buttons;
// "read and OK" also validates and records the input.
TEST_F(EnterDataOkTest, ReadButtonsReadThenValidate) {
    g.iHelpBeg = 0;
    g.C_fn(1) = dir + "sample/KQempty_cell.dat";
    g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = dir + "sample/KQsphere.dat";
    g.iRefFile = 1;
    reference().fill(good());
    dataRow(0).fill(good());
    g.ndlu = 1;
    g.NbSamples = 0;
    g.iDataFile = 1;
    f->EnterDataOK.Visible(false);
    f->CReadFiles_Click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.lsuccess, 0);
    EXPECT_GT(g.nx, 0);
    EXPECT_TRUE(f->EnterDataOK.Visible());
    EXPECT_TRUE(f->CDeleteFile.Visible());
    EXPECT_EQ(history(), historyBefore) << "reading alone records nothing";

    f->CreadFilesOK_Click();
    EXPECT_EQ(g.lstat, 0);
    EXPECT_EQ(g.imult, 2);
    EXPECT_NE(history().find("EnterData\r\n"), std::string::npos);
    EXPECT_NE(history().find("sample/KQsphere.dat KQsphere.dat\r\n"), std::string::npos);
    EXPECT_NE(history().find("Multiple_data_files\r\n2 1 1 1\r\n"), std::string::npos)
        << "the button applies side by side through the several-files step";
    // One data file: the validation hands it to the display, which corrects and draws it.
    EXPECT_TRUE(forms::isLoaded<Form3>() && forms::form<Form3>().Visible());
    EXPECT_EQ(g.SampleInt(64 * 128 + 65), 0.0f) << "the beam catcher is masked";
    EXPECT_GT(g.SampleInt(64 * 128 + 75), 0.0f);
}

// The walk-through with a file of the wrong kind first: the refused file stops the reading button there,
// with the reader's message alone, and leaves the context files as they were, so that the next start
// fills the same wavelength and distance.
TEST_F(EnterDataOkTest, RefusedFileKeepsTheContextForTheNextStart) {
    const std::vector<std::string> files = {"datv/CWavDist.txt",   "datv/Csmooth.txt",   "datv/CalMeth.txt",
                                            "datv/MKQWavDist.txt", "datv/MKQcentre.txt", "datv/MKQradBC.txt",
                                            "datv/IDSource.txt"};
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(read(file));
    write("tmp/notes.txt", "not a detector file\r\n");
    g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = dir + "tmp/notes.txt";
    g.ndlu = 1;
    g.NbSamples = 0;
    g.iDataFile = 1;
    f->CreadFilesOK_Click();
    EXPECT_EQ(messages(), std::vector<std::string>{"Are you sure this is a file with ORN format ?\n\rPlease "
                                                   "check the data format box (top left)"});
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read(files[i]), before[i]) << files[i];

    g.EWav = g.EDist = 0;
    EXPECT_EQ(infos_input(), 0);
    EXPECT_EQ(g.EWav, 6);
    EXPECT_EQ(g.EDist, 2000);
}

namespace {

class StoredRadiusTest : public ClassicSampleTest {};

} // namespace

// The batch input stores its beam-catcher radius box in datv/MKQradBC.txt, and its "0." stands for the
// instrument's default radius. The classic input read afterwards took that 0 for every file without a radius
// of its own, and its OK refused it ("The beam-catcher radius cannot be 0") in every later session until a
// radius was typed. A stored 0 gives those files the instrument's default radius, 9 cells per 128 columns,
// the one the correction takes for it; a stored radius other than 0 is taken as it is.
TEST_F(StoredRadiusTest, AStoredRadiusOf0GivesTheInstrumentsDefaultRadius) {
    for (const auto& [line, radius, text] : {std::tuple{"0 10", 9.0f, "9"}, std::tuple{"3 10", 3.0f, "3"}}) {
        SCOPED_TRACE(line);
        SetUp();
        write("datv/MKQradBC.txt", std::string(line) + "\r\n");
        forms::clearMessages();
        f->CReadFiles_Click();
        for (const int s : {1, 2, 3, g.Nbc + 1}) { // the three roles and the data file
            EXPECT_EQ(g.Centre(s + 40), radius) << "slot " << s;
            EXPECT_EQ(g.C_Centre(s + 40), text) << "slot " << s;
        }
        EXPECT_EQ(f->CentrSData[0].Text(), text);
        f->EnterDataOK_Click();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        EXPECT_TRUE(forms::isLoaded<Form3>() && forms::form<Form3>().Visible());
        EXPECT_EQ(g.radBC, radius);
        forms::clearMessages();
    }
}
