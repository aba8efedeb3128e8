// What a value of a file's row is, however it enters: a typed text gives one value whether Enter or OK
// takes it, and its history gives it again; an empty beam centre is refused, never a centre of 0; a context
// file's value outside what it can mean is never in force.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "input_classic/fenterdata.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/fits_fixtures.h"
#include "support/typing.h"

namespace {

class EntryValuesTest : public ClassicSampleTest {
protected:
    // A file choice makes the program directory the current one; the next test gets its own.
    void SetUp() override {
        cwd = std::filesystem::current_path();
        ClassicSampleTest::SetUp();
    }
    void TearDown() override {
        std::filesystem::current_path(cwd);
        ClassicSampleTest::TearDown();
    }
    // A FITS image whose cards give the beam centre (x, y), and the beam-catcher radius 4 unless `radius` is
    // false, read alone as the data file.
    void readCamera(double x = 50.5, double y = 45.5, bool radius = true) {
        FitsFixture image;
        image.numbers = {
            {"MONITOR", 100000}, {"MECOUNT", 600}, {"WAVELENG", 6}, {"CRPIX1", x}, {"CRPIX2", y}};
        if (radius) image.numbers.emplace_back("BEAMTP", 4);
        writeFits(path("tmp/camera.fits"), image, [](long c, long r) { return 100.0 + c + r; });
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        for (int s = 1; s <= 4; ++s) g.C_fn(s).clear();
        f->Datatype.Text("FIT");
        f->Datatype_Click();
        forms::queueOpenFile({path("tmp/camera.fits")});
        f->CInSample_Click();
        f->CReadFiles_Click();
    }
    void restart() {
        WindowsTest::SetUp();
        openInput();
        chooseSampleSet();
    }
    static void enterKey(const std::function<void(int&)>& keyPress) {
        int key = 13;
        keyPress(key);
    }
    std::string history() const { return readTextFile(g.histoPath); }
    std::filesystem::path cwd;
};

// "9.23E10" typed as a monitor: the exponent is worked out by steps of ten in single floats,
// 9.23 x 10 x ... x 10 = 92299993088 (9.229999E+10), not the nearest single to 9.23e10 (92300001280).
TEST_F(EntryValuesTest, ATypedTextGivesOneValueWhicheverWayItIsTaken) {
    constexpr uint32_t kWorkedOut = 0x51abec11; // 92299993088.0f, computed outside the program
    ASSERT_EQ(std::bit_cast<uint32_t>(92299993088.0f), kWorkedOut);
    const struct {
        const char* name;
        std::function<forms::TextBox&(FEnterData&)> box;
        std::function<void(FEnterData&, int&)> enter;
        int slot;
    } cases[] = {
        {"data row", [](FEnterData& f) -> forms::TextBox& { return f.Mdata1[0]; },
         [](FEnterData& f, int& k) { f.Mdata1_KeyPress(0, k); }, 5},
        {"calibration row", [](FEnterData& f) -> forms::TextBox& { return f.MCalibration; },
         [](FEnterData& f, int& k) { f.MCalibration_KeyPress(k); }, 2},
    };
    for (const auto& c : cases)
        for (const bool withEnter : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withEnter ? ", Enter" : ", read at OK"));
            restart();
            f->CReadFiles_Click();
            typeInto(c.box(*f), "9.23E10");
            if (withEnter) enterKey([&](int& k) { c.enter(*f, k); });
            f->EnterDataOK_Click();
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
            EXPECT_EQ(std::bit_cast<uint32_t>(g.Monit(c.slot)), kWorkedOut) << g.Monit(c.slot);
            EXPECT_EQ(g.C_Monit(c.slot), "9.229999E+10");

            SCOPED_TRACE("its history replayed");
            EXPECT_EQ(replayInFreshProgram(history()), std::vector<std::string>{});
            EXPECT_EQ(std::bit_cast<uint32_t>(g.Monit(c.slot)), kWorkedOut) << g.Monit(c.slot);
        }
}

// A typed text is checked as the value the row takes from it, not as the text's own number: "1.17549435E-38"
// reads as the smallest single (1.175494351E-38), but worked out by steps of ten it is 1.175494E-38, below
// it, which no monitor or centre may be. It is refused at Enter and at OK alike, and never in force.
TEST_F(EntryValuesTest, ATypedTextIsCheckedAsTheValueTheRowTakes) {
    const std::string typed = "1.17549435E-38";
    const struct {
        const char* name;
        std::function<forms::TextBox&(FEnterData&)> box;
        std::function<void(FEnterData&, int&)> enter;
        std::function<float()> inForce;
        const char* refusal;
    } cases[] = {
        {"data row's monitor", [](FEnterData& f) -> forms::TextBox& { return f.Mdata1[0]; },
         [](FEnterData& f, int& k) { f.Mdata1_KeyPress(0, k); }, [] { return g.Monit(5); },
         "Data file 1: The monitor is too small for a single float (below 1.175495E-38):  "},
        {"calibration's centre X", [](FEnterData& f) -> forms::TextBox& { return f.CentrXCalibration; },
         [](FEnterData& f, int& k) { f.CentrXCalibration_KeyPress(k); }, [] { return g.Centre(2); },
         "The calibration: The centre X is too small for a single float (below 1.175495E-38):  "},
    };
    for (const auto& c : cases)
        for (const bool withEnter : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withEnter ? ", Enter" : ", read at OK"));
            restart();
            f->CReadFiles_Click();
            f->EnterDataOK_Click();
            const float before = c.inForce();
            const std::string history0 = history();
            forms::clearMessages();
            typeInto(c.box(*f), typed);
            if (withEnter) {
                enterKey([&](int& k) { c.enter(*f, k); });
                EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.refusal + typed});
                EXPECT_EQ(c.inForce(), before);
                forms::clearMessages();
            }
            f->EnterDataOK_Click();
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.refusal + typed});
            EXPECT_EQ(c.inForce(), before);
            EXPECT_EQ(history(), history0) << "nothing recorded";
        }
}

// The wavelength of data file 1 read at OK is also the context the input keeps: the configuration line of
// its record and datv/MKQWavDist.txt hold the value the row takes, not the text's own number.
TEST_F(EntryValuesTest, ATypedWavelengthIsTheContextsAsTheRowTakesIt) {
    constexpr uint32_t kWorkedOut = 0x51abec11; // 92299993088.0f, as above
    f->CReadFiles_Click();
    typeInto(f->WData1[0], "9.23E10");
    f->EnterDataOK_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(std::bit_cast<uint32_t>(g.EWav), kWorkedOut) << g.EWav;
    EXPECT_EQ(g.C_Wav(5), "9.229999E+10");
    EXPECT_NE(history().find(" cell_by_cell 9.229999E+10 2000 "), std::string::npos) << history();
    EXPECT_EQ(read("datv/MKQWavDist.txt").substr(0, 15), " 9.229999E+10 \r") << read("datv/MKQWavDist.txt");
}

// A beam centre left empty is no centre: the input refuses it naming the box, with Enter or at OK, and a
// history's values line without one stops naming the field; the data are never regrouped about the
// detector's corner. A centre of 0 typed stays a centre of 0.
TEST_F(EntryValuesTest, AnEmptyCentreIsRefusedNamingItsBox) {
    const std::string refusal = "Data file 1: The centre X box is empty: the beam centre is needed";
    for (const bool withEnter : {true, false}) {
        SCOPED_TRACE(withEnter ? "Enter" : "read at OK");
        restart();
        f->CReadFiles_Click();
        typeInto(f->CentrXData[0], "");
        forms::clearMessages();
        if (withEnter) {
            enterKey([&](int& k) { f->CentrXData_KeyPress(0, k); });
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{refusal});
            EXPECT_EQ(g.Centre(5), 64.5f) << "the centre before stands";
            typeInto(f->CentrXData[0], "");
            forms::clearMessages();
        }
        const std::string before = history();
        EXPECT_EQ(f->EnterDataOK_f(), 1);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{refusal});
        EXPECT_EQ(history(), before);
        EXPECT_NE(g.Centre(5), 0.0f);
    }

    // The values line of the sample's history with both centre fields emptied.
    restart();
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    std::string recorded = history();
    const std::string values = "150000 0.83 6 2000 5 64.5 64.5 4 0.1\r\n";
    const size_t at = recorded.rfind(values);
    ASSERT_NE(at, std::string::npos) << recorded;
    const int line = static_cast<int>(std::count(recorded.begin(), recorded.begin() + at, '\n')) + 1;
    recorded.replace(at, values.size(), "150000 0.83 6 2000 5   4 0.1\r\n");
    const std::vector<std::string> shown = replayInFreshProgram(recorded);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The replay of treatment.txt stops at line " + std::to_string(line) +
                            ":\n\rin the data-input block, data file 1's values line: field 6 (the centre X) "
                            "\"\": " +
                            refusal);

    // A centre of 0 is a centre, on the detector's edge.
    restart();
    f->CReadFiles_Click();
    typeInto(f->CentrXData[0], "0");
    enterKey([&](int& k) { f->CentrXData_KeyPress(0, k); });
    forms::clearMessages();
    EXPECT_EQ(f->EnterDataOK_f(), 0);
    EXPECT_EQ(g.Centre(5), 0.0f);
}

// A text with a character no number holds, confirmed with Enter in any box of the input, is refused naming
// the box's row as OK names it, in the words "There is an invalid character:". Enter said the words alone.
TEST_F(EntryValuesTest, AnInvalidCharacterAtEnterNamesTheBoxAsOkDoes) {
    f->CReadFiles_Click();
    const struct {
        forms::TextBox* box;
        const char* naming;
    } boxes[] = {
        {&f->TCalibration, "The calibration: "}, {&f->ThReference, "The reference: "},
        {&f->Mdata1[0], "Data file 1: "},        {&f->TData1[0], "Data file 1: "},
        {&f->WData1[0], "Data file 1: "},        {&f->DData1[0], "Data file 1: "},
        {&f->CData1[0], "Data file 1: "},        {&f->CentrXData[0], "Data file 1: "},
        {&f->CentrYData[0], "Data file 1: "},    {&f->CentrSData[0], "Data file 1: "},
        {&f->ThData1[0], "Data file 1: "},       {&f->FW, "The water factor Fw: "},
        {&f->TCadAv, "The cadmium average: "},   {&f->TCadMon, "The cadmium monitor: "},
    };
    for (const auto& b : boxes) {
        for (const char* text : {"nan", "inf", "1,5", "0x10", "1d3", "\u00bd"}) {
            SCOPED_TRACE(std::string(b.box->Name()) + " " + text);
            const std::string kept = b.box->Text();
            b.box->Text(text);
            forms::clearMessages();
            b.box->KeyPress(13);
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            const std::string atEnter = forms::shownMessages()[0];
            EXPECT_TRUE(atEnter.starts_with(std::string(b.naming) + "There is an invalid character:  "))
                << atEnter;
            b.box->Text(text);
            forms::clearMessages();
            f->EnterDataOK_f();
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_TRUE(forms::shownMessages()[0].starts_with(b.naming)) << forms::shownMessages()[0];
            b.box->Text(kept);
        }
    }
}

// A beam-catcher radius of -1 in datv/MKQradBC.txt is refused at start-up, the user told, and the file's
// defaults stand in for it: a FITS image without a radius card is read with the default radius, which OK
// takes; it never gets the -1 the file held.
TEST_F(EntryValuesTest, AContextFileValueRefusedIsNeverInForce) {
    for (const char* radius : {"-1", "1e-39"}) {
        SCOPED_TRACE(radius);
        WindowsTest::SetUp();
        write("datv/MKQradBC.txt", std::string(radius) + " 5\r\n");
        forms::form<Form1>();
        f = &forms::form<FEnterData>();
        const std::vector<std::string> shown = forms::shownMessages();
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown[0].find("datv/MKQradBC.txt   holds a value that cannot be taken (its value 1 \"" +
                                std::string(radius) + "\" (the beam-catcher radius)"),
                  std::string::npos)
            << shown[0];
        EXPECT_EQ(read("datv/MKQradBC.txt"), "4 5\r\n");
        forms::clearMessages();

        readCamera(50.5, 45.5, false);
        EXPECT_EQ(f->CentrSData[0].Text(), "4");
        EXPECT_EQ(g.Centre(5 + 40), 4.0f);
        f->EnterDataOK_Click();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        EXPECT_EQ(g.lstat, 0);
    }
}

} // namespace

namespace {

// A FITS image read as the data file, then what follows from its centre.
class ContextAfterAReadTest : public EntryValuesTest {};

} // namespace

// After a FITS run, the input opened again takes the centre its OK kept in datv/MKQcentre.txt (the very text
// the FITS read left), and a laboratory file that takes the FITS file's place in the row, and whose reader
// keeps the row's centre, is read about that centre, not about the centre the row had before the FITS read.
TEST_F(ContextAfterAReadTest, AContextValueOfTheTextAReadLeftIsTheContexts) {
    ASSERT_EQ(g.Centre(5), 64.5f);
    readCamera();
    f->EnterDataOK_Click();
    ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{});
    ASSERT_EQ(read("datv/MKQcentre.txt").substr(40, 10), "50.5 45.5 ") << read("datv/MKQcentre.txt");

    // The input closed and opened again; the FITS file taken out of the row and the ORN sample chosen.
    forms::unload<FEnterData>();
    f = &forms::form<FEnterData>();
    EXPECT_EQ(f->CentrXData[0].Text(), "50.5");
    f->CDeleteFile_Click();
    f->NData_Click(0);
    f->Datatype.Text("MOKQ_MO20_(ORN)");
    f->Datatype_Click();
    forms::queueOpenFile({path("sample/KQsphere.dat")});
    f->CInSample_Click();
    f->CReadFiles_Click();
    forms::clearMessages();
    f->EnterDataOK_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(g.C_fn(5), path("sample/KQsphere.dat"));
    EXPECT_EQ(g.Centre(5), 50.5f);
    EXPECT_EQ(g.Centre(25), 45.5f);
    EXPECT_EQ(f->CentrXData[0].Text(), "50.5");
}

// A file's centre is its own unless a coordinate is 0, which stands for none given: two tiny coordinates,
// whose product is 0 in single floats, are a centre.
TEST_F(ContextAfterAReadTest, ATinyCentreIsTheFilesOwn) {
    readCamera(1e-30, 1e-30);
    EXPECT_EQ(g.Centre(5), 1e-30f);
    EXPECT_EQ(g.Centre(25), 1e-30f);
}
