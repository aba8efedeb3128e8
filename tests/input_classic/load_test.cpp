#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

class LoadTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::clearMessages();
    }
    FEnterData& load() { return forms::form<FEnterData>(); }
    void remove(const std::string& relative) const { std::filesystem::remove(path(relative)); }
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }
};

TEST_F(LoadTest, FreshLoadShowsTheLastContext) {
    write("datv/Csmooth.txt", " 1 \r\n .2 \r\n");
    write("datv/CalMeth.txt", "line_column\r\n");
    write("datv/CWavDist.txt", "data_file\r\n");
    g.C_fn(g.Nbc + 1) = "/data/s1.001";
    g.Trans(g.Nbc + 1) = 0.5f;
    g.Trans(1) = 0.7f;
    g.Fw = 3;
    g.tsmooth = 0.2f; // the context reader takes the switch only
    FEnterData& f = load();

    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.Csmooth.Caption(), "smooth data below : ");
    EXPECT_TRUE(f.Tsmooth.Visible());
    EXPECT_EQ(f.Tsmooth.Text(), "0.2");
    EXPECT_EQ(f.CCalMethod.Text(), "line_column");
    EXPECT_EQ(g.LCCalMeth, "line_column");
    EXPECT_EQ(f.CWDC.Text(), "data_file");
    EXPECT_TRUE(f.CWDC.Visible());
    EXPECT_EQ(f.Datatype.Text(), "MOKQ_MO20_(ORN)");
    EXPECT_EQ(f.EnterData.Caption(), "Enter data   MOKQ_MO20_(ORN)  format");
    EXPECT_EQ(g.IntType, "I");
    EXPECT_EQ(g.PalNamefull, g.CurrentDir + "PALETTES/TK_13.pal");

    // A fresh run forgets the transmissions of empty slots only.
    EXPECT_EQ(g.Trans(1), 0);
    EXPECT_EQ(g.Trans(g.Nbc + 1), 0.5f);
    EXPECT_EQ(g.Fw, 1.0f);
    EXPECT_EQ(g.angsolr(3), 1.0f);

    // Role-button grid at 15 twips per pixel (screenratio 0.8), with the final colours.
    EXPECT_EQ(g.ytopSample, 1440);
    EXPECT_EQ(g.xleftSample, 11600);
    EXPECT_EQ(g.hSample, 960);
    EXPECT_EQ(g.wSample, 2000);
    EXPECT_EQ(f.CInSample.Top(), 1440);
    EXPECT_EQ(f.CInSubstract.Left(), 13600);
    EXPECT_EQ(f.CInCalibrate.Top(), 2400);
    EXPECT_EQ(f.CInBackground.Top(), 2400);
    EXPECT_EQ(f.CInSample.BackColor(), forms::RGB(1, 130, 255));
    EXPECT_EQ(f.CInBackground.BackColor(), forms::RGB(250, 250, 12));
    EXPECT_EQ(f.CnormMonit.Top(), f.Smoothing.Top() + f.Smoothing.Height() + 50);
    // No role chosen: no column labels.
    EXPECT_FALSE(f.LFileName.Visible());
    EXPECT_FALSE(f.Lthick.Visible());
}

TEST_F(LoadTest, SourceDecidesTheDimension) {
    struct Case {
        std::string name;
        int16_t id, dimension;
    };
    for (const Case& c : {Case{"simple_1D", 7, 1}, Case{"Berlin_1", 12, 1}, Case{"TIFF", 5, 2},
                          Case{"MOKQ_(ORN)", 1, 2}, Case{"unknown", 1, 2}}) {
        SCOPED_TRACE(c.name);
        forms::unloadAll();
        forms::collectUnloaded();
        forms::clearMessages();
        write("datv/IDSource.txt", c.name + "\r\n9\r\n");
        g.idimformat = 0;
        load();
        EXPECT_EQ(g.idsource, c.id);
        EXPECT_EQ(g.idimformat, c.dimension);
        // An unknown name is a damaged file: its message, and the default source.
        EXPECT_EQ(messages().size(), c.name == "unknown" ? 1u : 0u);
    }
}

TEST_F(LoadTest, RepairsOfTheContextFiles) {
    remove("datv/Csmooth.txt");
    remove("datv/NbSamples.txt");
    remove("datv/MKQcentre.txt");
    g.NbSamples = 5;
    FEnterData& f = load();

    // Each missing file is reported once, and the load goes on to show the form.
    const std::vector<std::string> expected = {
        "There is no file   datv/Csmooth.txt\n\rIt will be created \n\rCheck Smoothing",
        "There is no file    datv/MKQcentre.txt\n\rIt will be created with the default values",
        "There is no file    datv/NbSamples.txt\n\rIt will be created with the default values"};
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(read("datv/Csmooth.txt"), "0\r\n0\r\n");
    EXPECT_EQ(f.Csmooth.Caption(), "no smoothing");
    EXPECT_FALSE(f.Tsmooth.Visible());
    EXPECT_EQ(g.NbSamples, 0);
    EXPECT_EQ(read("datv/NbSamples.txt"), " 0 \r\n");
    EXPECT_TRUE(f.Visible());
}

TEST_F(LoadTest, EveryContextFileMissingStillEnds) {
    for (const char* name : {"CWavDist", "Csmooth", "CalMeth", "IDSource", "MKQWavDist", "MKQcentre",
                             "MKQradBC", "WaterFactor", "NbSamples"})
        remove(std::string("datv/") + name + ".txt");
    FEnterData& f = load();
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(g.ierror, 1); // the first file reported
    EXPECT_EQ(messages().size(), 9u);
    EXPECT_EQ(g.LComboSource, "MOKQ_MO20_(ORN)");
    EXPECT_EQ(read("datv/CWavDist.txt"), "stored_values\r\n");
}

TEST_F(LoadTest, ADamagedContextFileGivesItsDefaultAndTheRestIsRead) {
    write("datv/Csmooth.txt", "on\r\n0\r\n");
    write("datv/IDSource.txt", "simple_1D\r\n7\r\n");
    g.idsource = 4;
    FEnterData& f = load();
    EXPECT_EQ(g.ierror, 20);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("The file   datv/Csmooth.txt   holds a value that cannot be taken", 0), 0u);
    EXPECT_EQ(f.Csmooth.Caption(), "no smoothing");
    EXPECT_EQ(g.LComboSource, "simple_1D"); // read after the damaged file
    EXPECT_EQ(g.idsource, 7);
    EXPECT_EQ(g.idimformat, 1);
    EXPECT_TRUE(f.Visible());
}

TEST_F(LoadTest, EmptyMapDisplayFileEndsTheLoad) {
    write("datv/MapPalName.txt", "");
    FEnterData& f = load();
    EXPECT_EQ(messages(), std::vector<std::string>{"The file   datv/MapPalName.txt   is empty"});
    EXPECT_FALSE(f.Visible());
    // The role buttons keep the colours and the place of the load.
    EXPECT_EQ(f.CInSample.BackColor(), forms::RGB(0, 150, 255));
    EXPECT_EQ(f.CInSample.Top(), 0.8f * 3000);
}

TEST_F(LoadTest, FailureIsCaughtAndTheContextReadAgain) {
    remove("datv/MapIntensityType.txt");
    FEnterData& f = load();
    // The message of the repair step shows the blank the load had put into errmess.
    EXPECT_EQ(messages(), std::vector<std::string>{" "});
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.Datatype.Text(), "MOKQ_MO20_(ORN)");
    EXPECT_EQ(f.CInSample.BackColor(), forms::RGB(1, 130, 255));
}

TEST_F(LoadTest, LabelsAndHelpForBeginners) {
    g.iDataFile = 1;
    g.NbSamples = 0;
    g.iHelpBeg = 1;
    FEnterData& f = load();
    EXPECT_TRUE(f.LFileName.Visible());
    EXPECT_TRUE(f.Lthick.Visible());
    ASSERT_EQ(messages().size(), 1u);
    const std::string& help = messages()[0];
    EXPECT_EQ(help.rfind("Enter the data \n\r - check that the data format", 0), 0u);
    EXPECT_NE(help.find("\n\r - once all data files are input, click on the 'read the files' button"),
              std::string::npos);
    EXPECT_EQ(std::count(help.begin(), help.end(), '\r'), 6);
}

TEST_F(LoadTest, CommaSeparatorQuits) {
    FEnterData& f = load();
    forms::setLocaleSample("2,5");
    f.Form_Load();
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "The decimal separator is not a dot\n\rIt is ,\n\rPlease change it to a dot"});
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<FEnterData>());
}

TEST_F(LoadTest, EscapeInABoxQuits) {
    FEnterData& f = load();
    f.MReference.KeyPress('a');
    EXPECT_FALSE(forms::programEnding());
    f.MReference.KeyPress(27);
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<FEnterData>());
}

} // namespace
