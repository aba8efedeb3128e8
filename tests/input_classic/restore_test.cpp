#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/history.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

class RestoreTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        start();
    }
    // A new start of the program on the same program directory.
    void start() {
        forms::unloadAll();
        forms::collectUnloaded();
        textio::closeAll();
        g = ProgramState{};
        g.CurrentDir = g.dirNameFull = dir;
        forms::form<Form1>();
        f = &forms::form<FEnterData>();
        forms::clearMessages();
    }

    std::vector<forms::TextBox*> rowBoxes(int row) const {
        // Rows -3, -2, -1: reference, calibration, background; 0.. the data rows.
        switch (row) {
        case -3:
            return {&f->NReference,      &f->MReference, &f->TReference,      &f->Wreference,
                    &f->DReference,      &f->Creference, &f->CentrXReference, &f->CentrYReference,
                    &f->CentrSReference, &f->ThReference};
        case -2:
            return {&f->NCalibration,      &f->MCalibration, &f->TCalibration,      &f->WCalibration,
                    &f->DCalibration,      &f->CCalibration, &f->CentrXCalibration, &f->CentrYCalibration,
                    &f->CentrSCalibration, &f->ThCalibration};
        case -1:
            return {&f->NBackground,      &f->MBackground, &f->TBackground,      &f->WBackground,
                    &f->DBackground,      &f->CBackground, &f->CentrXBackground, &f->CentrYBackground,
                    &f->CentrSBackground, &f->ThBackground};
        default:
            return {&f->NData[row],      &f->Mdata1[row], &f->TData1[row],     &f->WData1[row],
                    &f->DData1[row],     &f->CData1[row], &f->CentrXData[row], &f->CentrYData[row],
                    &f->CentrSData[row], &f->ThData1[row]};
        }
    }
    // Fills a row's value boxes: monitor, transmission, wavelength, distance, cell, centre X, Y, radius,
    // thickness, each made distinct by the row.
    void fill(int row) {
        const std::string k = std::to_string(row + 4);
        const std::vector<std::string> v = {"1" + k, "0." + k, "6." + k, "20" + k, "5",
                                            "6" + k, "5" + k,  k,        "0.0" + k};
        std::vector<forms::TextBox*> boxes = rowBoxes(row);
        for (size_t i = 0; i < v.size(); ++i) boxes[i + 1]->Text(v[i]);
    }

    // Everything the restore gives back: boxes, paths, texts, reals and the context.
    std::vector<std::string> state() const {
        std::vector<std::string> s;
        for (int row = -3; row < 2; ++row)
            for (forms::TextBox* box : rowBoxes(row)) s.push_back(box->Name() + "=" + box->Text());
        for (int slot : {1, 2, 3, g.Nbc + 1, g.Nbc + 2}) {
            const std::string n = std::to_string(slot) + ":";
            for (const std::string& t :
                 {g.C_fn(slot), g.C_Monit(slot), g.C_Trans(slot), g.C_Wav(slot), g.C_Dist(slot),
                  g.C_Thick(slot), g.C_Centre(slot), g.C_Centre(slot + 20), g.C_Centre(slot + 40)})
                s.push_back(n + t);
            for (float v : {g.Trans(slot), g.Wav(slot), g.Dist(slot), g.Centre(slot), g.Centre(slot + 20),
                            g.Centre(slot + 40)})
                s.push_back(n + std::to_string(v));
            s.push_back(n + g.nc(slot));
        }
        s.push_back("config: " + g.LCWavDist + " " + std::to_string(g.ismooth) + " " +
                    std::to_string(g.tsmooth) + " " + g.LCCalMeth + " " + std::to_string(g.EWav) + " " +
                    std::to_string(g.EDist) + " " + std::to_string(g.ECentreX) + " " +
                    std::to_string(g.ECentreY) + " " + std::to_string(g.EradBC) + " " + g.LComboSource + " " +
                    std::to_string(g.idsource) + " " + std::to_string(g.NbSamples) + " " +
                    std::to_string(g.ndlu) + " " + std::to_string(g.Ecell));
        s.push_back("display: " + g.IntType + " " + g.PalNameshort + " " + f->Datatype.Text() + " " +
                    f->EnterData.Caption());
        s.push_back("roles: " + std::to_string(g.iRefFile) + std::to_string(g.iCalFile) +
                    std::to_string(g.iBckFile) + std::to_string(g.iDataFile));
        s.push_back("factors: " + f->TCadAv.Text() + " " + std::to_string(g.CadAv) + " " + f->TCadMon.Text() +
                    " " + std::to_string(g.CadMon));
        s.push_back(settings());
        return s;
    }
    // The settings of the corrections in force and as the form shows them.
    std::string settings() const {
        return "settings: " + std::to_string(g.calThresh) + " " + std::to_string(g.inormMonit) + " " +
               std::to_string(g.binning) + " shown " + f->TCalThresh.Text() + ", " + f->CnormMonit.Caption() +
               ", " + f->Cbinning.Caption();
    }

    // A replayed file positioned after its first "EnterData" keyword.
    struct Replay {
        textio::TextReader in;
        int32_t count = 0;
        history::ReplayReader reader{in, count};
        explicit Replay(const std::string& text) : in(text) {}
    };

    FEnterData* f = nullptr;
};

TEST_F(RestoreTest, RecordedInputComesBackWhole) {
    // A folder of the user's outside the program folder, with a blank in its name.
    const OwnTempFolder own("vraq outside");
    const std::string& outside = own.path();
    g.iRefFile = g.iCalFile = g.iBckFile = g.iDataFile = 1;
    g.C_fn(1) = dir + "data/ref.001";
    g.C_fn(2) = dir + "my data/water 1.001"; // blanks inside the program folder
    g.C_fn(3) = outside + "empty cell.001";  // and outside it
    g.C_fn(g.Nbc + 1) = dir + "data/s1.001";
    g.C_fn(g.Nbc + 2) = outside + "s 2.001";
    g.ndlu = 2;
    g.NbSamples = 1;
    for (int row = -3; row < 2; ++row) fill(row);
    f->NData[0].Text("s1.001");
    f->NData[1].Text("s 2.001");
    g.LCWavDist = "data_file";
    g.ismooth = 1;
    g.tsmooth = 2.5f;
    g.LCCalMeth = "line_column";
    g.LComboSource = "D11_D22_(ILL)";
    g.IntType = "ln(I)";
    g.PalNameshort = "grey.pal";
    g.EradBC = 7;
    g.ECentreX = 64;
    g.ECentreY = 65;
    g.CadAv = 0.5f;
    g.CadMon = 1000;
    f->TCadAv.Text("0.5");
    f->TCadMon.Text("1000");
    f->TCalThresh.Text("0.35");
    f->CnormMonit_Click(); // off
    f->Cbinning_Click();
    f->Cbinning_Click(); // 4 x 4
    g.iOldProcess = 1;   // a replay records its input too, without displaying several files
    ASSERT_EQ(f->EnterDataOK_f(), 0);
    // The restore reads the source, the cell size and the short names as the OK step left them.
    g.idsource = 3;
    g.nc(1) = g.C_fn(1);
    g.nc(2) = g.C_fn(2);
    g.nc(3) = g.C_fn(3);
    g.nc(g.Nbc + 1) = g.C_fn(g.Nbc + 1);
    g.nc(g.Nbc + 2) = g.C_fn(g.Nbc + 2);
    f->Datatype.Text(g.LComboSource);
    f->EnterData.Caption("Enter data   D11_D22_(ILL)  format");
    const std::vector<std::string> recorded = state();
    EXPECT_EQ(f->NCalibration.Text(), "water 1.001");

    // A second block with another monitor, then the next record of the history file.
    f->Mdata1[0].Text("999");
    ASSERT_EQ(f->EnterDataOK_f(), 0);
    std::string historyText = readTextFile(g.histoPath) + "Filter\r\n";
    // A water factor of 0, which a history may hold (the input records the 1 it stands for).
    const std::string factors = " D11_D22_(ILL) 1 1 0.5 1000 ";
    for (size_t at; (at = historyText.find(factors)) != std::string::npos;)
        historyText.replace(at, factors.size(), " D11_D22_(ILL) 1 0 0.5 1000 ");
    EXPECT_NE(historyText.find("\r\nmy data/water 1.001 water 1.001\r\n"), std::string::npos);
    EXPECT_NE(historyText.find("\r\n" + outside + "s 2.001 s 2.001\r\n"), std::string::npos);

    start();
    Replay replay(historyText);
    ASSERT_EQ(replay.reader.item(), "EnterData");
    g.iOldProcess = 1;
    f->replayBlock = &replay.reader;
    f->Form_Load();
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(state(), recorded);
    EXPECT_EQ(f->FW.Text(), "0");
    EXPECT_EQ(g.Fw, 1.0f); // a zero water factor becomes 1
    EXPECT_EQ(forms::form<Form3>().CIntType.Text(), "ln(I)");
    EXPECT_FALSE(forms::form<Form3>().Visible()) << "created for its list, not shown";
    EXPECT_TRUE(f->TData1[1].Visible());
    EXPECT_TRUE(f->NCalibration.Visible());
    // The calibration file's method list shows the method in force, as after the user's choice of the file.
    EXPECT_TRUE(f->CCalMethod.Visible());
    EXPECT_EQ(f->CCalMethod.Text(), "line_column");

    // The second block follows its own keyword; the replay goes on after it.
    EXPECT_EQ(replay.reader.nextKeyword(), history::Keyword::EnterData);
    ASSERT_EQ(f->restoreEnterData_f(replay.reader), 0);
    EXPECT_EQ(f->Mdata1[0].Text(), "999");
    EXPECT_EQ(g.C_Monit(g.Nbc + 1), "999");
    EXPECT_EQ(replay.reader.item(), "Filter");
    EXPECT_EQ(replay.count, std::count(historyText.begin(), historyText.end(), '\n'));
}

TEST_F(RestoreTest, BlanksRecordedAsUnderscoresComeBack) {
    g.iDataFile = 1;
    g.C_fn(g.Nbc + 1) = dir + "data/s1.001";
    g.ndlu = 1;
    g.NbSamples = 0;
    fill(0);
    f->Mdata1[0].Text("1 000"); // a blank is one of the characters a box takes
    f->ThData1[0].Text(" 0.1");
    g.LComboSource = " "; // the blank entry of the source list
    g.IntType = "sqrt(I)";
    // A palette of the user's, whose name holds a blank.
    write("PALETTES/my pal.pal", read("PALETTES/grey.pal"));
    g.PalNameshort = "my pal.pal";
    g.LCWavDist = "data_file";
    g.LCCalMeth = "line_column";
    g.iOldProcess = 1;
    ASSERT_EQ(f->EnterDataOK_f(), 0);
    const std::string recorded = readTextFile(g.histoPath);
    ASSERT_NE(recorded.find("\r\n_ sqrt(I) my_pal.pal\r\n"), std::string::npos) << recorded;
    // A value is recorded as the number it is, without the blanks of its box; a history written before
    // holds them as underscores.
    const size_t values = recorded.find("\r\n1000 ");
    ASSERT_NE(values, std::string::npos) << recorded;
    const size_t end = recorded.find("\r\n", values + 2);
    ASSERT_EQ(recorded.substr(end - 4, 4), " 0.1") << recorded;
    std::string older = recorded;
    older.replace(end - 4, 4, " _0.1");
    older.replace(values, 7, "\r\n1_000 ");

    start();
    Replay replay(older);
    ASSERT_EQ(replay.reader.item(), "EnterData");
    g.iOldProcess = 1;
    ASSERT_EQ(f->restoreEnterData_f(replay.reader), 0);
    EXPECT_EQ(g.LComboSource, " ");
    EXPECT_EQ(f->Datatype.Text(), " ");
    EXPECT_EQ(g.IntType, "sqrt(I)");
    EXPECT_EQ(g.PalNameshort, "my pal.pal");
    EXPECT_EQ(f->Mdata1[0].Text(), "1 000");
    EXPECT_EQ(g.C_Monit(g.Nbc + 1), "1 000");
    EXPECT_EQ(f->ThData1[0].Text(), " 0.1");
    EXPECT_EQ(g.C_Thick(g.Nbc + 1), " 0.1");
    // Names that hold underscores of their own keep them.
    EXPECT_EQ(g.LCWavDist, "data_file");
    EXPECT_EQ(g.LCCalMeth, "line_column");
}

TEST_F(RestoreTest, FastStartAsksForNewDataFiles) {
    g.iDataFile = 1;
    g.C_fn(g.Nbc + 1) = dir + "data/s1.001";
    g.C_fn(g.Nbc + 2) = dir + "data/s2.001";
    g.ndlu = 2;
    g.NbSamples = 1;
    fill(0);
    fill(1);
    g.iOldProcess = 1;
    ASSERT_EQ(f->EnterDataOK_f(), 0);

    start();
    Replay replay(readTextFile(g.fastPath) + "Filter\r\n");
    ASSERT_EQ(replay.reader.item(), "EnterData");
    g.iOldProcess = 3;
    EXPECT_EQ(f->restoreEnterData_f(replay.reader), 0);
    EXPECT_EQ(g.NbSamples, 1);
    EXPECT_EQ(g.iDataFile, 0);
    EXPECT_EQ(g.C_fn(g.Nbc + 1), "");
    EXPECT_EQ(replay.reader.item(), "Filter");
}

TEST_F(RestoreTest, BlocksWithoutSomeSections) {
    const std::string head = "MOKQ_MO20_(ORN) I TK_13.pal\r\nFiles\r\nConfiguration\r\n"
                             "stored_values 0 0 cell_by_cell 6 2000 64 64 4 MOKQ_MO20_(ORN) 0 1 0 0\r\n";
    struct Case {
        std::string name, body;
        int16_t NbSamples;
        int32_t ndlu;
        std::string firstName; // shown in the first data row
    };
    const Case cases[] = {
        {"roles without files",
         "Reference 0\r\nCalibration 0\r\nBackground 0\r\nSamples number 1\r\n"
         "data/s1.001 s1.001\r\n1000 1 6 2000 5 64 64 4\r\n",
         0, 1, "s1.001"},
        {"a serial run records the file it treats",
         "Reference 0\r\nCalibration 0\r\nBackground 0\r\nSamples number 20\r\ndata/s1.001 s1.001\r\n"
         "1000 1 6 2000 5 64 64 4 0.1\r\n",
         19, 1, "s1.001"},
        {"the batch input records no role or data section", "Reference 1\r\nSamples number 3\r\n", 2, 0, ""},
        {"no data file", "Reference 0\r\nCalibration 0\r\nBackground 0\r\nSamples number 0\r\n", -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        g.iOldProcess = 1;
        Replay replay(head + c.body + "Filter\r\n");
        EXPECT_EQ(f->restoreEnterData_f(replay.reader), 0);
        EXPECT_EQ(g.NbSamples, c.NbSamples);
        EXPECT_EQ(g.ndlu, c.ndlu);
        EXPECT_EQ(g.iRefFile, 0);
        EXPECT_EQ(f->NData[0].Text(), c.firstName);
        EXPECT_EQ(replay.reader.item(), "Filter");
    }
    // The empty thickness at the end of a values line is empty, not missing.
    start();
    g.iOldProcess = 1;
    Replay replay(head + cases[0].body);
    f->restoreEnterData_f(replay.reader);
    EXPECT_EQ(g.C_Centre(g.Nbc + 41), "4");
    EXPECT_EQ(g.C_Thick(g.Nbc + 1), "");
}

// The settings of the corrections come back from the items after the 14 of the configuration line; a
// block of older programs, which holds none, replays as it ran: threshold 0, the normalisation and the
// binning a program starts with. Items after the settings are a later program's and are passed over.
TEST_F(RestoreTest, SettingsOfTheCorrectionsComeBackOrRunAsTheyRan) {
    const std::string head = "MOKQ_MO20_(ORN) I TK_13.pal\r\nFiles\r\nConfiguration\r\n"
                             "stored_values 0 0 cell_by_cell 6 2000 64 64 4 MOKQ_MO20_(ORN) 0 1 0 0";
    const std::string tail = "\r\nReference 0\r\nCalibration 0\r\nBackground 0\r\nSamples number 0\r\n";
    const struct {
        const char* items; // after the 14
        const char* settings;
    } cases[] = {
        {"", "settings: 0.000000 1 1.000000 shown 0, norm to 1st monit, no binning"},
        {" 0.5", "settings: 0.500000 1 1.000000 shown 0.5, norm to 1st monit, no binning"},
        {" 0.35 2 2", "settings: 0.350000 2 2.000000 shown 0.35, divide by monit, 2 x 2 binning"},
        {" 0.35 0 4 later", "settings: 0.350000 0 4.000000 shown 0.35, norm monit off, 4 x 4 binning"},
        {" 1.234567891 1", "settings: 1.234568 1 1.000000 shown 1.234568, norm to 1st monit, no binning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        start();
        // Other settings in force, as the form shows them.
        f->TCalThresh.Text("0.7");
        f->CnormMonit_Click();
        f->CnormMonit_Click();
        f->Cbinning_Click();
        ASSERT_EQ(settings(), "settings: 0.700000 2 2.000000 shown 0.7, divide by monit, 2 x 2 binning");
        g.iOldProcess = 1;
        Replay replay(head + c.items + tail);
        ASSERT_EQ(f->restoreEnterData_f(replay.reader), 0);
        EXPECT_EQ(settings(), c.settings);
    }
    // A threshold of nine digits stays whole behind the box's seven.
    EXPECT_EQ(g.calThresh, 1.234567891f);
}

TEST_F(RestoreTest, FaultyBlocks) {
    g.iOldProcess = 1;
    {
        Replay replay("\r\nFiles\r\n");
        EXPECT_EQ(f->restoreEnterData_f(replay.reader), 1);
        EXPECT_EQ(forms::shownMessages(),
                  std::vector<std::string>{"In Enterdata oldprocess the next line is empty"});
    }
    const std::string head = "MOKQ_MO20_(ORN) I TK_13.pal\r\nFiles\r\nConfiguration\r\n";
    const std::string items14 = "stored_values 0 0 cell_by_cell 6 2000 64 64 4 MOKQ_MO20_(ORN) 0 1 0 0";
    for (const std::string& text :
         {head, head + "stored_values 0 0 cell_by_cell 6 2000\r\n",
          head + "stored_values x 0 cell_by_cell 6 2000 64 64 4 MOKQ_MO20_(ORN) 0 1 0 0\r\nReference 0\r\n",
          head + "stored_values 0 0 cell_by_cell 6 2000 64 64 4 MOKQ_MO20_(ORN) 0 1 0 0\r\nReference 0\r\n"
                 "Calibration 0\r\nBackground 0\r\nSamples number 2\r\ndata/s1.001 s1.001\r\n1 1 6 2000 5 1 "
                 "1 1 1\r\ndata/s2.001 s2.001\r\n",
          head + items14 + " 0.2 3 1\r\nReference 0\r\n", head + items14 + " x\r\nReference 0\r\n"}) {
        SCOPED_TRACE(text);
        Replay replay(text);
        EXPECT_THROW(f->restoreEnterData_f(replay.reader), std::runtime_error);
    }
    // The load catches the failure and reads the context files instead.
    forms::clearMessages();
    Replay replay(head);
    f->replayBlock = &replay.reader;
    f->Form_Load();
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(g.LComboSource, "MOKQ_MO20_(ORN)");
}

} // namespace
