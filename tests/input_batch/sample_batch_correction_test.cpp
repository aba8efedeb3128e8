// The collective correction of the sample batch as a user runs it: "Full run new", the Berlin format, both
// command files through the dialog, the summed area 55-74, the transmissions of the data files, and the
// Berlin output. What the correction reads from the window is checked before anything is written, the same
// batch gives the same files however often it runs, and a run that stops names the rank it stopped at.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/form1.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/run_table.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "support/program_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace batchsample;

constexpr int kEnter = 13;

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleBatchCorrectionTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>().FullSoft_Click();
        w = &forms::form<FEnterdata3>();
        w->Datatype.Text("QN-KWE_Berlin");
        w->Datatype_Click();
        const std::string batch = dir + "sample/batch/";
        forms::queueOpenFile({batch + "series.sca"});
        w->CdialogboxData_Click();
        forms::queueOpenFile({batch + "series.sct"});
        w->CdialogboxData_Click();
        for (forms::TextBox* b : {&w->TX1, &w->TX2, &w->TY1, &w->TY2}) {
            b->Text(std::to_string(b == &w->TX1 || b == &w->TY1 ? kAreaLow : kAreaHigh));
            b->KeyPress(kEnter);
        }
        w->ComboCalcTrans.ListIndex(2); // "data files"
        w->ComboCalcTrans_Click();
        w->TcalcTrf.Text("1");
        w->TcalcTrt.Text(std::to_string(kSamples));
        w->CcalcTrans_Click();
        w->CoutFormat.Text("QN-KWE_Berlin");
        w->CoutFormat_Click();
        ASSERT_TRUE(messages().empty()) << messages().front();
        ASSERT_EQ(w->TtransCalibrate.Text(), "0.52");
    }
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }
    // Every file of the two output folders, by its path below the program directory, with its bytes.
    std::map<std::string, std::string> outputs() const {
        std::map<std::string, std::string> files;
        for (const char* folder : {"data_corr_1D", "data_corr_2D"}) {
            if (!fs::is_directory(path(folder))) continue;
            for (const auto& e : fs::directory_iterator(path(folder)))
                files[std::string(folder) + "/" + e.path().filename().string()] = bytesOf(e.path().string());
        }
        return files;
    }
    // The header lines of a corrected 2-D file that name its filter.
    std::string filterLines(const std::string& relative) const {
        const std::string text = read(relative);
        const size_t from = text.find("SectorRadiusStart=");
        return text.substr(from, text.find("Sample=", from) - from);
    }
    FEnterdata3* w = nullptr;
};

// Every box the correction reads a transmission from holds one (a number above 0 and at most 1) or the
// correction says which box does not, before it writes anything: neither an output file nor the copy of
// the input in tmp. A rank's box, which has no Enter of its own to wait for, is read as it shows.
TEST_F(SampleBatchCorrectionTest, EveryTransmissionBoxIsCheckedBeforeAnythingIsWritten) {
    struct Box {
        forms::TextBox& box;
        const char* name;
    };
    const Box boxes[] = {
        {w->TtransCalibrate, "The transmission of the water"},
        {w->TtransSubstract, "The transmission of the sample background"},
        {w->TtransBackground, "The transmission of the water background"},
        {w->Ttransmission[2], "The transmission of rank 3"},
    };
    const std::string sto = path("tmp/" + g.histoName.substr(0, g.histoName.size() - 4) + ".sto");
    const std::string stoBefore = read(sto.substr(dir.size()));
    for (const Box& b : boxes) {
        const std::string shown = b.box.Text();
        for (const char* text : {"0,52", "x", "inf", "NaN", "1e400", "", "1e39", "-0.52", "0", "1.5"}) {
            SCOPED_TRACE(std::string(b.name) + " \"" + text + "\"");
            forms::clearMessages();
            b.box.Text(text);
            w->CcalcCorr_Click();
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].rfind(std::string(b.name) + ": ", 0), 0u) << messages()[0];
            EXPECT_TRUE(outputs().empty());
            EXPECT_EQ(read(sto.substr(dir.size())), stoBefore);
            EXPECT_EQ(g.MODEPROG, "0");
        }
        b.box.Text(shown);
    }

    // A transmission typed in a rank's box is the one the rank is corrected with, Enter or not.
    forms::clearMessages();
    w->Ttransmission[2].Text("0.5");
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.transRank(3), 0.5f);
    const std::string rank3 = read("data_corr_2D/" + g.corrFileName(3));
    EXPECT_NE(rank3.find("%Sample_transmission=0.5\r\n"), std::string::npos);
}

// Enter in a rank's transmission box takes a transmission and refuses what is none, naming the rank.
TEST_F(SampleBatchCorrectionTest, EnterInARankTransmissionBox) {
    const float before = g.transRank(2);
    for (const char* text : {"0,5", "1.2", "0", "abc"}) {
        SCOPED_TRACE(text);
        forms::clearMessages();
        w->Ttransmission[1].Text(text);
        w->Ttransmission[1].KeyPress(kEnter);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind("The transmission of rank 2: ", 0), 0u) << messages()[0];
        EXPECT_EQ(g.transRank(2), before);
    }
    forms::clearMessages();
    w->Ttransmission[1].Text("0.61");
    w->Ttransmission[1].KeyPress(kEnter);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.transRank(2), 0.61f);
}

// The calibration threshold is read from its box again when the correction starts, as the classic input's
// OK reads its own: a text that is no finite single is refused there, naming the box.
TEST_F(SampleBatchCorrectionTest, TheThresholdBoxIsCheckedAgainAtTheCorrection) {
    w->Tcalibr.Text("1e400");
    w->CcalcCorr_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("The calibration threshold: This number is beyond the single-precision", 0),
              0u)
        << messages()[0];
    EXPECT_TRUE(outputs().empty());

    forms::clearMessages();
    w->Tcalibr.Text("0.3");
    w->CcalcCorr_Click();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.calThresh, 0.3f);
}

// The same batch run twice gives the same files byte for byte, whatever filter was in force before it:
// each rank's 2-D file names the filter its 1-D file is regrouped with, the full ring.
TEST_F(SampleBatchCorrectionTest, TheSameBatchTwiceGivesTheSameFiles) {
    for (int i = 0; i < 4; ++i) g.coordText(i) = std::to_string(10 * (i + 1));
    g.symText = "centre";
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    const std::map<std::string, std::string> first = outputs();
    ASSERT_EQ(first.size(), 2u * kSamples);
    const std::string ring =
        "SectorRadiusStart=0.\r\nSectorRadiusEnd=360.\r\nSectorAngleStart=" + generalSingle(g.EradBC) +
        "\r\nSectorAngleEnd=70.4\r\nSectorSymmetry=none\r\n";
    for (int k = 1; k <= kSamples; ++k)
        EXPECT_EQ(filterLines("data_corr_2D/" + g.corrFileName(k)), ring) << k;

    forms::queueAnswer(forms::vbYes);
    w->CcalcCorr_Click();
    ASSERT_EQ(messages().size(), 1u); // the question before replacing the outputs
    const std::map<std::string, std::string> second = outputs();
    ASSERT_EQ(second.size(), first.size());
    for (const auto& [file, bytes] : first) EXPECT_TRUE(second.at(file) == bytes) << file;
}

// A rank's files are the same alone and with the other ranks, and the same batch gives the same files before
// and after a batch of one rank: the 2-D header names the beam centre typed in the window after the
// transmission calculation, which the ranks are corrected with. It named the centre that calculation had
// found, until a batch of one rank ended by loading the input form, which read the typed centre again.
TEST_F(SampleBatchCorrectionTest, ARanksFilesAreTheSameAloneWithTheOthersAndAgain) {
    w->TXc.Text("64");
    w->TXc.KeyPress(kEnter);
    w->TYc.Text("63.5");
    w->TYc.KeyPress(kEnter);
    const auto correct = [&] {
        fs::remove_all(path("data_corr_1D"));
        fs::remove_all(path("data_corr_2D"));
        forms::clearMessages();
        w->CcalcCorr_Click();
        EXPECT_TRUE(messages().empty()) << messages().front();
        return outputs();
    };
    const std::map<std::string, std::string> all = correct();
    ASSERT_EQ(all.size(), 2u * kSamples);
    const std::string first2D = "data_corr_2D/" + g.corrFileName(1);
    EXPECT_NE(all.at(first2D).find("\r\nBeamcenterX=64\r\nBeamcenterY=63.5\r\n"), std::string::npos);

    const std::string second = g.C_runFile(2, 1);
    g.C_runFile(2, 1).clear(); // the batch ends after its first rank
    for (const char* run : {"alone", "alone again"}) {
        SCOPED_TRACE(run);
        const std::map<std::string, std::string> alone = correct();
        ASSERT_EQ(alone.size(), 2u);
        for (const auto& [file, bytes] : alone) EXPECT_TRUE(bytes == all.at(file)) << file;
    }
    g.C_runFile(2, 1) = second;
    const std::map<std::string, std::string> again = correct();
    ASSERT_EQ(again.size(), all.size());
    for (const auto& [file, bytes] : all) EXPECT_TRUE(again.at(file) == bytes) << file;
}

// A rank whose file is missing, or there but not readable, ends the batch as a missing file does; the
// message names the rank, and the ranks before it keep their files.
TEST_F(SampleBatchCorrectionTest, ARankWhoseFileCannotBeReadIsNamed) {
    const std::string third = dir + "sample/batch/" + fileName(sampleRun(3));
    const std::string kept = bytesOf(third);
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "unreadable");
        fs::remove_all(path("data_corr_1D"));
        fs::remove_all(path("data_corr_2D"));
        forms::clearMessages();
        fs::remove(third);
        if (!missing) writeTextFile(third, "not a detector file\r\n");
        w->CcalcCorr_Click();
        // An unreadable file has the reader's own word first.
        ASSERT_EQ(messages().size(), missing ? 1u : 2u);
        const std::string& said = messages().back();
        EXPECT_NE(said.find(third), std::string::npos) << said;
        EXPECT_NE(said.find("The correction stops at rank 3"), std::string::npos) << said;
        EXPECT_NE(said.find("The ranks before it keep their files"), std::string::npos) << said;
        const std::map<std::string, std::string> files = outputs();
        EXPECT_EQ(files.size(), 4u);
        EXPECT_EQ(files.count("data_corr_2D/" + fileName(sampleRun(2)).substr(0, 8) + ".002"), 1u);
        EXPECT_EQ(g.MODEPROG, "0");
    }
    writeTextFile(third, kept);
}

} // namespace
