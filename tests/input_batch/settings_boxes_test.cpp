#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/numeric_text.h"
#include "batch_window.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

constexpr int kEnter = 13;

class SettingsBoxesTest : public OpenBatchWindowTest {
protected:
    static void enter(forms::TextBox& box, const std::string& text) {
        box.Text(text);
        box.KeyPress(kEnter);
    }
};

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_F(SettingsBoxesTest, BeamCentreAndRadiusReachEverySlotAndTheirFiles) {
    const std::string centreBefore = read("datv/MKQcentre.txt");
    f().TXc.Text("64");
    f().TXc.KeyPress('4');
    EXPECT_EQ(read("datv/MKQcentre.txt"), centreBefore); // no Enter, no write

    g.ECentreY = 63.5f;
    for (int s = 1; s <= 20; ++s) g.Centre(s + 20) = static_cast<float>(s);
    f().TXc.KeyPress(kEnter);
    EXPECT_EQ(g.ECentreX, 64.0f);
    for (int s = 1; s <= 20; ++s) {
        EXPECT_EQ(g.Centre(s), 64.0f);
        EXPECT_EQ(g.Centre(s + 20), static_cast<float>(s)); // Y is the other box's
    }
    EXPECT_EQ(read("datv/MKQcentre.txt"), repeated("64 63.5 ", 20) + "\r\n");

    enter(f().TYc, "62");
    EXPECT_EQ(g.Centre(20 + 7), 62.0f);
    EXPECT_EQ(read("datv/MKQcentre.txt"), repeated("64 62 ", 20) + "\r\n");

    const std::string centre = read("datv/MKQcentre.txt");
    g.Ecell = 5;
    enter(f().TBCr, "3");
    EXPECT_EQ(g.EradBC, 3.0f);
    EXPECT_EQ(g.Centre(40 + 20), 3.0f);
    EXPECT_EQ(read("datv/MKQradBC.txt"), "3 5\r\n");
    EXPECT_EQ(read("datv/MKQcentre.txt"), centre);
    // A radius of 0 is taken: the calibration preparation then falls back on its default.
    enter(f().TBCr, "0");
    EXPECT_EQ(g.EradBC, 0.0f);
    EXPECT_EQ(g.Centre(40 + 20), 0.0f);
    EXPECT_EQ(read("datv/MKQradBC.txt"), "0 5\r\n");
    EXPECT_TRUE(messages().empty());
}

TEST_F(SettingsBoxesTest, WavelengthAndDistanceInTheUnitShown) {
    g.WaterFactorOn = "off";
    g.WaterFactor = 0.5f;
    enter(f().Twave, "6");
    EXPECT_EQ(g.EWav, 6.0f);
    EXPECT_EQ(g.Wav(13), 6.0f);
    EXPECT_EQ(g.WaterFactor, 1.0f);
    EXPECT_EQ(f().CwaterFactor.Caption(), "water factor off");

    struct Case {
        const char* unit;
        float distance;
        const char* line;
    };
    for (const Case& c : {Case{"m", 6700, " 6700 "}, Case{"mm", 6.7f, " 6.7 "}}) {
        if (f().BLunit.Caption() != c.unit) f().BLunit.Click();
        EXPECT_EQ(g.batchUnit, c.unit);
        enter(f().Tdist, "6.7");
        EXPECT_EQ(g.EDist, c.distance);
        EXPECT_EQ(g.Dist(1), c.distance);
        EXPECT_EQ(g.Dist(20), c.distance);
        EXPECT_EQ(read("datv/MKQWavDist.txt"), std::string(" 6 \r\n") + c.line + "\r\n");
    }
}

TEST_F(SettingsBoxesTest, SmoothingThresholdSetsTheSwitch) {
    struct Case {
        const char* text;
        int16_t before, after;
        const char* file;
    };
    for (const Case& c : {Case{"0", 1, 0, " 0 \r\n 0 \r\n"}, Case{"5", 0, 1, " 1 \r\n 5 \r\n"},
                          Case{"-2", 0, 0, " 0 \r\n-2 \r\n"}}) {
        SCOPED_TRACE(c.text);
        g.ismooth = c.before;
        enter(f().Tsmooth, c.text);
        EXPECT_EQ(g.ismooth, c.after);
        EXPECT_EQ(read("datv/Csmooth.txt"), c.file);
    }
}

TEST_F(SettingsBoxesTest, StepAndCalibrationThreshold) {
    g.Step1D = 3;
    enter(f().T1step, "");
    EXPECT_EQ(g.Step1D, 0);
    enter(f().T1step, "0.01");
    EXPECT_EQ(g.Step1D, 0.01f);
    enter(f().Tcalibr, "0.3");
    EXPECT_EQ(g.calThresh, 0.3f);
}

// One threshold for both inputs: the classic input, open beside the batch window, shows the one the batch
// window's box gives, at the window's load and at Enter.
// A centre the context files leave empty for the first data file is shown empty, a box the correction
// refuses naming it: it was shown and taken as 0, the detector's corner.
TEST_F(BatchWindowTest, ACentreTheContextLeavesEmptyIsShownEmpty) {
    std::string centres;
    for (int slot = 1; slot <= 20; ++slot) centres += (slot == 5 ? "" : "64") + std::string(" 63 ");
    write("datv/MKQcentre.txt", centres + "\r\n");
    FEnterdata3& w = open();
    EXPECT_EQ(w.TXc.Text(), "");
    EXPECT_EQ(w.TYc.Text(), "63");
    EXPECT_FALSE(w.settingOfBox(w.TXc));
}

// A beam-catcher radius the ring of the one-dimensional files cannot start at is refused at Enter, naming
// the box.
TEST_F(SettingsBoxesTest, ARadiusBeyondTheRingOfTheOneDimensionalFilesIsRefused) {
    enter(f().TBCr, "32767");
    EXPECT_EQ(g.EradBC, 32767.0f);
    EXPECT_TRUE(messages().empty());
    enter(f().TBCr, "1e7");
    EXPECT_EQ(g.EradBC, 32767.0f);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"The beam-catcher radius r: The beam-catcher radius must lie "
                                       "from 0 to 32767 cells, where the ring of the "
                                       "one-dimensional files starts:  1e7"});
}

TEST_F(BatchWindowTest, TheClassicInputShowsTheThresholdOfTheBatchBox) {
    FEnterData& classic = forms::form<FEnterData>();
    classic.TCalThresh.Text("0.5");
    ASSERT_EQ(g.calThresh, 0.5f);
    open();
    EXPECT_EQ(g.calThresh, 0.2f);
    EXPECT_EQ(classic.TCalThresh.Text(), "0.2");
    f().Tcalibr.Text("0.3");
    f().Tcalibr.KeyPress(kEnter);
    EXPECT_EQ(g.calThresh, 0.3f);
    EXPECT_EQ(classic.TCalThresh.Text(), "0.3");
}

// A calibration threshold that is no finite single is refused at the box of either input, by one check:
// the same message, which names the box, and the threshold in force stays. A number beyond the singles is
// said to be one.
TEST_F(BatchWindowTest, BothInputsRefuseAThresholdThatIsNoFiniteSingleAtTheBox) {
    FEnterData& classic = forms::form<FEnterData>();
    open();
    f().Tcalibr.Text("0.3");
    f().Tcalibr.KeyPress(kEnter);
    ASSERT_EQ(g.calThresh, 0.3f);
    for (const char* text : {"1e39", "-1E39", "1e400", "1e999", "inf", "NaN", "x", "0,2", ""}) {
        SCOPED_TRACE(text);
        std::vector<std::string> said;
        for (forms::TextBox* box : {&classic.TCalThresh, &f().Tcalibr}) {
            forms::clearMessages();
            box->Text(text);
            box->KeyPress(kEnter);
            ASSERT_EQ(messages().size(), 1u) << box->Name();
            said.push_back(messages()[0]);
            EXPECT_EQ(g.calThresh, 0.3f) << box->Name();
            EXPECT_EQ(box->Text(), text) << box->Name();
        }
        EXPECT_EQ(said[0], said[1]);
        EXPECT_EQ(said[0].rfind("The calibration threshold: ", 0), 0u) << said[0];
        const std::string t = text;
        if (t.find_first_of("eE") != std::string::npos &&
            t.find_first_not_of("-1eE3490") == std::string::npos)
            EXPECT_EQ(said[0], std::string("The calibration threshold: ") + kBeyondSingleRange + ":  " + t);
        else
            EXPECT_EQ(said[0].find("beyond"), std::string::npos) << said[0];
    }
}

TEST_F(SettingsBoxesTest, SummedAreaIsSavedAndOffersTheCalculationWithoutZeros) {
    FEnterdata3& w = f();
    w.TX2.Text("60");
    w.TY1.Text("50");
    w.TY2.Text("0");
    enter(w.TX1, "40");
    EXPECT_EQ(read("datv/transarea.txt"), "40 60 50 0\r\n");
    EXPECT_FALSE(w.CcalcTrans.Visible());
    EXPECT_TRUE(messages().empty());
    w.TY2.KeyPress(kEnter);
    EXPECT_EQ(messages(), std::vector<std::string>{"There is still at least one 0 coordinates"});
    EXPECT_FALSE(w.CcalcTrans.Visible());

    forms::clearMessages();
    enter(w.TY1, "52");
    EXPECT_EQ(read("datv/transarea.txt"), "40 60 52 0\r\n");
    enter(w.TY2, "70");
    EXPECT_EQ(read("datv/transarea.txt"), "40 60 52 70\r\n");
    EXPECT_TRUE(w.CcalcTrans.Visible());
    EXPECT_TRUE(w.ComboCalcTrans.Visible());
    EXPECT_TRUE(messages().empty());
}

// A text that is no number, and a value that cannot be meant (a wavelength, distance or radius of 0 or
// less, a negative step), get the program's message, which names the box, and change neither a value nor
// a file.
TEST_F(SettingsBoxesTest, ATextThatIsNoNumberKeepsTheOldValue) {
    FEnterdata3& w = f();
    struct Case {
        forms::TextBox& box;
        const char* name;
        std::function<float()> value;
        const char* file;
        std::vector<const char*> meaningless = {};
    };
    const Case cases[] = {
        {w.TXc, "The beam centre Xc", [] { return g.Centre(3); }, "datv/MKQcentre.txt", {"1e30", "-200000"}},
        {w.TYc, "The beam centre Yc", [] { return g.ECentreY; }, "datv/MKQcentre.txt", {"1e30"}},
        {w.TBCr, "The beam-catcher radius r", [] { return g.Centre(43); }, "datv/MKQradBC.txt", {"-5"}},
        {w.Twave,
         "The wavelength",
         [] { return g.Wav(2); },
         "datv/MKQWavDist.txt",
         {"0", "-5", "-0.1", "1e-40"}},
        {w.Tdist, "The distance", [] { return g.EDist; }, "datv/MKQWavDist.txt", {"0", "-5", "2e6"}},
        {w.Tsmooth, "The smoothing threshold", [] { return g.tsmooth; }, "datv/Csmooth.txt"},
        {w.Tcalibr, "The calibration threshold", [] { return g.calThresh; }, nullptr},
        {w.T1step, "The step", [] { return g.Step1D; }, nullptr, {"-5"}},
        {w.TX1, "The summed area X1", [] { return 0.0f; }, "datv/transarea.txt"},
        {w.TY2, "The summed area Y2", [] { return 0.0f; }, "datv/transarea.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.Name());
        std::vector<const char*> bad{"12a", "1,5", "1e39", "1E39", "-1e39", "1e400", "inf", "NaN"};
        bad.insert(bad.end(), c.meaningless.begin(), c.meaningless.end());
        for (const char* text : bad) {
            const float before = c.value();
            const std::string file = c.file ? read(c.file) : "";
            forms::clearMessages();
            enter(c.box, text);
            ASSERT_EQ(messages().size(), 1u) << text;
            EXPECT_EQ(messages()[0].rfind(std::string(c.name) + ": ", 0), 0u) << messages()[0];
            EXPECT_EQ(c.value(), before) << text;
            if (c.file) {
                EXPECT_EQ(read(c.file), file) << text;
            }
        }
    }
    // A distance typed in metres is refused as well.
    if (w.BLunit.Caption() != "m") w.BLunit.Click();
    const float distance = g.EDist;
    forms::clearMessages();
    enter(w.Tdist, "-0.5");
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(g.EDist, distance);
    EXPECT_EQ(g.Dist(20), distance);
    // A bad corner elsewhere keeps the file too.
    w.TX1.Text("40");
    w.TX2.Text("x");
    forms::clearMessages();
    w.TX1.KeyPress(kEnter);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(read("datv/transarea.txt"), "30 32 30 32\r\n");
}

TEST_F(SettingsBoxesTest, AnOutputFolderIsOnePlainNameOfTheProgramDirectory) {
    FEnterdata3& w = f();
    for (const char* bad : {"../outside", "a/b", "..", ".", "", "/tmp/abs"}) {
        SCOPED_TRACE(bad);
        forms::clearMessages();
        enter(w.Tdir1DCorr, bad);
        enter(w.Tdir2DCorr, bad);
        EXPECT_EQ(messages().size(), 2u);
        EXPECT_EQ(g.Dir1DCorr, "data_corr_1D");
        EXPECT_EQ(g.Dir2DCorr, "data_corr_2D");
        EXPECT_EQ(w.Tdir1DCorr.Text(), "data_corr_1D");
        EXPECT_EQ(w.Tdir2DCorr.Text(), "data_corr_2D");
    }
    EXPECT_FALSE(std::filesystem::exists(path("outside")));
    EXPECT_FALSE(std::filesystem::exists(path("a")));

    // A file under the name: no folder can be made there, the old folder stays.
    write("busy", "x");
    forms::clearMessages();
    enter(w.Tdir2DCorr, "busy");
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(g.Dir2DCorr, "data_corr_2D");

    forms::clearMessages();
    enter(w.Tdir1DCorr, "run_1D");
    enter(w.Tdir2DCorr, "run_2D");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.Dir1DCorr, "run_1D");
    EXPECT_EQ(g.Dir2DCorr, "run_2D");
    EXPECT_TRUE(std::filesystem::is_directory(path("run_1D")));
    EXPECT_TRUE(std::filesystem::is_directory(path("run_2D")));
}

} // namespace
