// The collective correction of the sample batch as a user runs it: "Full run new", the Berlin format, both
// command files through the dialog, the summed area 55-74, the transmissions of the data files, and the
// Berlin output. What the correction reads from the window is checked before anything is written, the same
// batch gives the same files however often it runs, and a run that stops names the rank it stopped at.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

#include <sys/inotify.h>
#include <unistd.h>

#include "input_batch/run_table.h"
#include "input_batch/sample_batch_fixture.h"
#include "masking/pixel_collector.h"
#include "platform/numtext.h"

namespace {

using namespace samplebatch;

// Every box the correction reads a transmission from holds one (a number above 0 and at most 1, or for a
// rank, which is corrected as a data file, from -1 to 1) or the correction says which box does not, before
// it writes anything: neither an output file nor the copy of the input in tmp. A rank's box, which has no
// Enter of its own to wait for, is read as it shows.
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
    for (const Box& b : boxes) {
        std::vector<std::string> refused = {"0,52", "x", "inf", "NaN", "1e400", "", "1e39", "1.5", "-1.5"};
        // A rank is a data file: the correction takes its transmission of 0 as 1 (TransmissionOf0OfARank) and
        // inverts the intensities of a negative one.
        if (&b.box != &w->Ttransmission[2]) refused.insert(refused.end(), {"0", "-0.52"});
        expectRefusedAtTheCorrection(b.box, b.name, refused);
    }

    // A transmission typed in a rank's box is the one the rank is corrected with, Enter or not.
    forms::clearMessages();
    typeInto(w->Ttransmission[2], "0.5");
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.transRank(3), 0.5f);
    const std::string rank3 = read("data_corr_2D/" + g.corrFileName(3));
    EXPECT_NE(rank3.find("%Sample_transmission=0.5\r\n"), std::string::npos);

    // A negative one inverts the rank's intensities, with the same errors: each point of its curve is minus
    // that of 0.5 (the sign of the intensity's field turned, a point without data left as it is).
    const std::string curve = read("data_corr_1D/" + g.corrFileName1(3));
    std::string inverted;
    for (const std::string& line : crlfLines(curve)) {
        std::string turned = line;
        const size_t at = line.find(", ") + 2;
        ASSERT_NE(at, std::string::npos + 2) << line;
        if (line.compare(at, 10, " 0.000e+00") != 0) turned[at] = line[at] == '-' ? ' ' : '-';
        inverted += turned + "\r\n";
    }
    ASSERT_NE(inverted, curve);
    typeInto(w->Ttransmission[2], "-0.5");
    forms::queueAnswer(forms::vbYes); // the outputs are replaced
    forms::clearMessages();
    w->CcalcCorr_Click();
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(g.transRank(3), -0.5f);
    EXPECT_NE(read("data_corr_2D/" + g.corrFileName(3)).find("%Sample_transmission=-0.5\r\n"),
              std::string::npos);
    EXPECT_EQ(read("data_corr_1D/" + g.corrFileName1(3)), inverted);
}

// A rank's transmission of 0, typed in its box (Enter or not) or held by a saved input, is a data file's: the
// correction takes it as 1, as the classic input takes a data file's 0. It was refused, by the box and by
// the correction.
TEST_F(SampleBatchCorrectionTest, TransmissionOf0OfARank) {
    const auto lastRankMap = [] { return std::vector<float>(&g.SampleInt(1), &g.SampleInt(1) + g.inxny); };
    typeInto(w->Ttransmission[kSamples - 1], "1");
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    const std::vector<float> withOne = lastRankMap();
    typeInto(w->Ttransmission[kSamples - 1], "0");
    w->Ttransmission[kSamples - 1].KeyPress(kEnter);
    ASSERT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.transRank(kSamples), 0.0f);
    forms::queueAnswer(forms::vbYes);
    w->CcalcCorr_Click();
    EXPECT_EQ(messages().size(), 1u) << messages().back(); // the question before replacing the outputs
    EXPECT_EQ(outputs().size(), 2u * kSamples);
    EXPECT_EQ(lastRankMap(), withOne);
}

// A beam-catcher radius beyond what the ring of the one-dimensional files can start at (a whole number of
// cells up to 32767) is refused before any file, naming its box: 1E+07 wrote the six 2-D files and none of
// the 1-D files, after one message per rank ("There is an invalid character:  1E+07").
TEST_F(SampleBatchCorrectionTest, ARadiusTheOneDimensionalRingCannotStartAtIsRefused) {
    expectRefusedAtTheCorrection(w->TBCr, "The beam-catcher radius r", {"1e7", "1E+30", "40000", "32767.6"});
    forms::clearMessages();
    typeInto(w->TBCr, "1e7");
    w->CcalcCorr_Click();
    EXPECT_EQ(messages(),
              std::vector<std::string>{"The beam-catcher radius r: The beam-catcher radius must lie "
                                       "from 0 to 32767 cells, where the ring of the "
                                       "one-dimensional files starts:  1e7"});
}

// A rank's box shows its transmission to three decimals. Typed over with that very text, without Enter, the
// text is the user's transmission: it was taken for the program's own (the texts were alike) and the rank
// was corrected with the transmission calculated. What the program writes in a box stays the rank's.
TEST_F(SampleBatchCorrectionTest, ATransmissionTypedAsItShowsIsTheUsers) {
    const float calculated = g.transRank(3);
    const std::string shown = w->Ttransmission[2].Text();
    ASSERT_EQ(shown.rfind("0.6", 0), 0u) << shown; // near 0.67
    const float typed = std::stof(shown);
    ASSERT_NE(typed, calculated);
    typeInto(w->Ttransmission[2], shown);
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.transRank(3), typed);
    EXPECT_NE(read("data_corr_2D/" + g.corrFileName(3)).find("%Sample_transmission=" + shown + "\r\n"),
              std::string::npos);
    // The program's text in the box of rank 4 is no typing: rank 4 keeps its own transmission.
    const float fourth = g.transRank(4);
    w->Ttransmission[3].Text("0.5");
    forms::queueAnswer(forms::vbYes);
    forms::clearMessages();
    w->CcalcCorr_Click();
    ASSERT_EQ(messages().size(), 1u); // the question before replacing the outputs
    EXPECT_EQ(g.transRank(4), fourth);
    EXPECT_EQ(g.transRank(3), typed);
}

// Every settings box the correction uses is read again when it starts, Enter or not: a text that is no
// number, or a value that cannot be meant, is refused there, naming the box, before anything is written
// and before any value is taken. A wavelength of "-5" typed without Enter wrote every file with the
// wavelength the box had before.
TEST_F(SampleBatchCorrectionTest, EverySettingsBoxIsCheckedAgainAtTheCorrection) {
    struct Box {
        forms::TextBox& box;
        const char* name;
        std::vector<std::string> texts;
    };
    const Box boxes[] = {
        {w->Twave, "The wavelength", {"-5", "0", "x", "", "1e-40", "1e400"}},
        {w->Tdist, "The distance", {"0", "-5", "NaN", "1e30"}},
        {w->TXc, "The beam centre Xc", {"NaN", "1e30"}},
        {w->TYc, "The beam centre Yc", {"inf", "-1e30"}},
        {w->TBCr, "The beam-catcher radius r", {"-5", "x"}},
        {w->T1step, "The step", {"-5", "NaN"}},
        {w->Tsmooth, "The smoothing threshold", {"x", "1e400"}},
        {w->TthckCalibrate, "The thickness of the water", {"0", "x", "", "-1"}},
        {w->TthckSubstract, "The thickness of the sample background", {"0"}},
        {w->TthckBackground, "The thickness of the water background", {"NaN"}},
    };
    for (const Box& b : boxes) expectRefusedAtTheCorrection(b.box, b.name, b.texts);
    // The distance in metres is refused by its value in millimetres.
    w->BLunit.Click();
    ASSERT_EQ(g.batchUnit, "m");
    forms::clearMessages();
    w->Tdist.Text("2000");
    w->CcalcCorr_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "The distance: The distance must lie above 0 and at most 1000000 mm:  2000 m");
    EXPECT_TRUE(outputs().empty());
}

// What a settings box shows, typed without Enter, is what the correction takes, as Enter would take it: the
// beam centre of the 2-D files, a distance typed in metres (once in millimetres: it was multiplied by 1000
// a second time, and the files said 2000 m), a beam-catcher radius of 0 (the calibration preparation's
// default then, 9 cells of 128), the water's thickness.
TEST_F(SampleBatchCorrectionTest, ASettingTypedWithoutEnterIsTakenAtTheCorrection) {
    w->TXc.Text("64");
    w->BLunit.Click();
    ASSERT_EQ(g.batchUnit, "m");
    w->Tdist.Text("2");
    w->TBCr.Text("0");
    w->TthckCalibrate.Text("2");
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    ASSERT_EQ(outputs().size(), 2u * kSamples);
    EXPECT_EQ(g.ECentreX, 64.0f);
    EXPECT_EQ(g.EDist, 2000.0f);
    EXPECT_EQ(g.Dist(5), 2000.0f);
    const std::string rank1 = read("data_corr_2D/" + g.corrFileName(1));
    EXPECT_NE(rank1.find("\r\nBeamcenterX=64\r\n"), std::string::npos);
    EXPECT_NE(rank1.find("\r\nSD=2\r\n"), std::string::npos);
    EXPECT_EQ(g.EradBC, 0.0f);
    EXPECT_EQ(g.radBC, 9.0f);
    EXPECT_EQ(g.C_Thick(2), "2");
    EXPECT_EQ(g.Thick(2), 2.0f);
    // The box shows the distance in its unit again, and the same batch runs again.
    EXPECT_EQ(w->Tdist.Text(), "2");
    forms::queueAnswer(forms::vbYes);
    w->CcalcCorr_Click();
    EXPECT_EQ(messages().size(), 1u) << messages().back(); // the question before replacing the outputs
}

// A rank's thickness, typed in its row or held by the table, is a number above 0 on every rank: a refused
// one names its rank and stops the batch before its first file, rank 1's included (the ranks before it
// kept their files, and a text such as "x" was called void or 0). A thickness of "0", "0." or "" is void or
// 0, in those words; other refused texts say why.
TEST_F(SampleBatchCorrectionTest, ARankThicknessIsCheckedOnEveryRankBeforeTheFirstFile) {
    const struct {
        int rank;
        const char* text;
        std::string message;
        bool whole; // the message is all that is said, else it starts so
    } cases[] = {
        {2, "0", "The thickness in rank 2  is void or 0", true},
        {2, "x", "The thickness of rank 2: There is an invalid character:  x\n\rx", false},
        {2, "NaN", "The thickness of rank 2: There is an invalid character:  ", false},
        {6, "0.", "The thickness in rank 6  is void or 0", true},
        {6, "-1", "The thickness of rank 6: The thickness must be above 0:  -1", false},
        {6, "", "The thickness in rank 6  is void or 0", true},
        {6, "0.0", "The thickness of rank 6: The thickness must be above 0:  0.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        forms::clearMessages();
        forms::TextBox& box = w->TthckSample[c.rank - 1];
        ASSERT_EQ(w->Crank[c.rank - 1].Caption(), std::to_string(c.rank));
        typeInto(box, c.text);
        w->CcalcCorr_Click();
        ASSERT_EQ(messages().size(), 1u);
        if (c.whole)
            EXPECT_EQ(messages()[0], c.message);
        else
            EXPECT_EQ(messages()[0].rfind(c.message, 0), 0u) << messages()[0];
        EXPECT_TRUE(outputs().empty());
        EXPECT_EQ(g.thickText(c.rank), "1");
        box.Text("1");
    }
    // Held by the table, as a saved input may hold it, and shown in its row.
    forms::clearMessages();
    g.thickText(4) = "0";
    w->TthckSample[3].Text("0");
    w->CcalcCorr_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "The thickness in rank 4  is void or 0");
    EXPECT_TRUE(outputs().empty());
}

// A rank whose values the correction cannot work with (a thickness of 3E+38 scales the empty cell to it by
// a ratio no single float holds) is named, and its files are not written: the ranks before it keep theirs.
TEST_F(SampleBatchCorrectionTest, ARankTheCorrectionCannotTakeIsNamedAndWritesNothing) {
    typeInto(w->TthckSample[2], "3E+38");
    w->CcalcCorr_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("Rank 3: Data file 1 cannot be corrected", 0), 0u) << messages()[0];
    EXPECT_NE(messages()[0].find("\n\rNo corrected file is written for it or the ranks after it."),
              std::string::npos)
        << messages()[0];
    std::set<std::string> ranks;
    for (const auto& [name, bytes] : outputs()) ranks.insert(name.substr(name.size() - 6, 2));
    EXPECT_EQ(ranks, (std::set<std::string>{"11", "12"})) << "the files of ranks 1 and 2 alone";
}

// "Save input" keeps what reads back: the run table with its transmissions and thicknesses, the water's
// thickness among them, is read again as it was saved. A value the reader would refuse is said, naming
// its box, and nothing is written.
TEST_F(SampleBatchCorrectionTest, WhatSaveInputWritesReadsBack) {
    const std::string saved = g.batchDir + "/" + g.histoName.substr(0, g.histoName.size() - 4) + ".sto";
    w->TthckCalibrate.Text("0");
    w->Csaveinput_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "The input is not saved:\n\rThe thickness of the water: The thickness must be above 0:  0");
    EXPECT_FALSE(fs::exists(saved));

    w->TthckCalibrate.Text("0.1");
    w->TthckCalibrate.KeyPress(kEnter);
    w->TthckSample[2].Text("0.25");
    w->TthckSample[2].KeyPress(kEnter);
    g.transRank(2) = -g.transRank(2); // a rank's negative transmission reads back too
    std::vector<float> transmissions;
    for (int r = 1; r <= kSamples; ++r) transmissions.push_back(g.transRank(r));
    forms::clearMessages();
    w->Csaveinput_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("The input has been copied in directory", 0), 0u) << messages()[0];

    for (int r = 1; r <= kSamples; ++r) {
        g.transRank(r) = 1;
        g.thickText(r) = "1";
    }
    w->TthckCalibrate.Text("1.");
    forms::clearMessages();
    forms::queueOpenFile({saved});
    w->CdialogboxData_Click();
    EXPECT_TRUE(messages().empty()) << messages().front();
    // A transmission is kept in seven significant digits.
    for (int r = 1; r <= kSamples; ++r) EXPECT_FLOAT_EQ(g.transRank(r), transmissions[r - 1]) << r;
    EXPECT_EQ(g.thickText(3), "0.25");
    EXPECT_EQ(w->TthckCalibrate.Text(), "0.1");
    EXPECT_EQ(w->TtransCalibrate.Text(), "0.52");
    EXPECT_EQ(g.C_runFile(kSamples, 1), runName(sampleRun(kSamples)));
}

// A rank's two boxes are taken as they show, Enter or not, by "Save input" as by the correction. "Save input"
// kept the values held (-0.83 typed without Enter, saved and opened again: 0.67). A refused text is kept in
// either box for the user to mend, and refused again by both: the thickness box put the thickness before
// back at Enter, and the correction then wrote its files with it, where the same text without Enter, or in
// the transmission box, was refused.
TEST_F(SampleBatchCorrectionTest, TheRankBoxesAreTakenAsTheyShowEnterOrNot) {
    const std::string saved = g.batchDir + "/" + g.histoName.substr(0, g.histoName.size() - 4) + ".sto";
    typeInto(w->Ttransmission[2], "-0.83");
    typeInto(w->TthckSample[2], "0.25");
    w->Csaveinput_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("The input has been copied in directory", 0), 0u) << messages()[0];
    g.transRank(3) = 1;
    g.thickText(3) = "1";
    forms::clearMessages();
    forms::queueOpenFile({saved});
    w->CdialogboxData_Click();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.transRank(3), -0.83f);
    EXPECT_EQ(g.thickText(3), "0.25");

    const struct {
        forms::TextBox& box;
        const char* text;
        std::string refusal;
    } boxes[] = {
        {w->Ttransmission[2], "1.5", "The transmission of rank 3: The transmission must lie from -1 to 1"},
        {w->TthckSample[2], "-1", "The thickness of rank 3: The thickness must be above 0:  -1"},
    };
    const std::string savedBefore = read(saved);
    for (const auto& b : boxes)
        for (const bool withEnter : {true, false}) {
            SCOPED_TRACE(b.refusal + (withEnter ? ", Enter" : ", no Enter"));
            const std::string shown = b.box.Text();
            typeInto(b.box, b.text);
            forms::clearMessages();
            if (withEnter) {
                b.box.KeyPress(kEnter);
                ASSERT_EQ(messages().size(), 1u);
                EXPECT_EQ(messages()[0].rfind(b.refusal, 0), 0u) << messages()[0];
                EXPECT_EQ(b.box.Text(), b.text);
                forms::clearMessages();
            }
            EXPECT_EQ(g.transRank(3), -0.83f);
            EXPECT_EQ(g.thickText(3), "0.25");
            w->Csaveinput_Click();
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].rfind("The input is not saved:\n\r" + b.refusal, 0), 0u) << messages()[0];
            EXPECT_EQ(read(saved), savedBefore);
            forms::clearMessages();
            w->CcalcCorr_Click();
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].rfind(b.refusal, 0), 0u) << messages()[0];
            EXPECT_TRUE(outputs().empty());
            b.box.Text(shown);
        }
}

// Enter in a rank's transmission box takes a transmission and refuses what is none, naming the rank (a 0 is
// taken: TransmissionOf0OfARank).
TEST_F(SampleBatchCorrectionTest, EnterInARankTransmissionBox) {
    const float before = g.transRank(2);
    for (const char* text : {"0,5", "1.2", "abc", "-1.2"}) {
        SCOPED_TRACE(text);
        forms::clearMessages();
        w->Ttransmission[1].Text(text);
        w->Ttransmission[1].KeyPress(kEnter);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind("The transmission of rank 2: ", 0), 0u) << messages()[0];
        EXPECT_EQ(g.transRank(2), before);
    }
    forms::clearMessages();
    for (const float t : {0.61f, -0.61f}) {
        w->Ttransmission[1].Text(plainText(t));
        w->Ttransmission[1].KeyPress(kEnter);
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(g.transRank(2), t);
    }
}

// A rank's transmission is taken only when the text it is written with reads back. The smallest normal
// single (1.1754944E-38) and the single after it are written with seven digits as 1.175494E-38, which reads
// below the smallest: both were taken, at Enter and by the correction, whose copy of the input in tmp its own
// reader then refused. They are refused, naming the rank; the next single is taken and its copy reads back.
TEST_F(SampleBatchCorrectionTest, ARankTransmissionIsTakenOnlyWhenItsTextReadsBack) {
    const std::vector<std::string> refused = {"1.1754944E-38", "1.1754945E-38", "-1.1754944E-38"};
    const float before = g.transRank(3);
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        forms::clearMessages();
        typeInto(w->Ttransmission[2], text);
        w->Ttransmission[2].KeyPress(kEnter);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind("The transmission of rank 3: The transmission is too small", 0), 0u)
            << messages()[0];
        EXPECT_EQ(g.transRank(3), before);
    }
    expectRefusedAtTheCorrection(w->Ttransmission[2], "The transmission of rank 3", refused);

    const float least = 1.175495E-38f; // the least seven-digit text above them
    ASSERT_EQ(generalSingle(least), "1.175495E-38");
    forms::clearMessages();
    typeInto(w->Ttransmission[2], "1.175495E-38");
    w->Ttransmission[2].KeyPress(kEnter);
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.transRank(3), least);
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    ASSERT_EQ(outputs().size(), 2u * kSamples);
    g.transRank(3) = 1;
    w->trans_read(path("tmp/" + g.histoName.substr(0, g.histoName.size() - 4) + ".sto"));
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.transRank(3), least);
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

// A threshold above every cell of the water would write every rank's files empty: the batch says so and
// writes none.
TEST_F(SampleBatchCorrectionTest, AThresholdAboveEveryWaterCellWritesNothing) {
    w->Tcalibr.Text("1e30");
    w->CcalcCorr_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(
        messages()[0].rfind("No cell of the calibration file is above the calibration threshold 1E+30", 0),
        0u)
        << messages()[0];
    EXPECT_NE(messages()[0].find("No corrected file is written."), std::string::npos);
    EXPECT_TRUE(outputs().empty());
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

// The classic input opened after a batch in the same program reads the files chosen in it, as a fresh
// program reads them. It read the batch's cadmium file as well, which the classic input has no row for (its
// cadmium correction is two constants): the Berlin file read as a laboratory file stopped the reading
// ("Are you sure this is a file with ORN format ?"), and the set was not read.
TEST_F(SampleBatchCorrectionTest, TheClassicInputAfterABatchReadsAsInAFreshProgram) {
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    ASSERT_EQ(outputs().size(), 2u * kSamples);
    w->widget()->close(); // the close box
    // The context the batch leaves for the next input (the beam centre it found among it).
    std::map<std::string, std::string> context;
    for (const char* file : {"datv/MKQcentre.txt", "datv/MKQradBC.txt", "datv/MKQWavDist.txt",
                             "datv/CWavDist.txt", "datv/Csmooth.txt", "datv/CalMeth.txt"})
        context[file] = read(file);
    const ClassicRead afterBatch = readOrnSampleSet();

    WindowsTest::SetUp(); // a fresh program, started on that context
    for (const auto& [file, text] : context) write(file, text);
    forms::form<Form1>();
    const ClassicRead fresh = readOrnSampleSet();
    EXPECT_TRUE(fresh.messages.empty()) << fresh.messages.front();
    EXPECT_EQ(fresh.lsuccess, 0);
    EXPECT_EQ(fresh.paths, (std::vector<std::string>{"sample/KQempty_cell.dat", "sample/KQwater.dat",
                                                     "sample/KQbackground.dat", "sample/KQsphere.dat", ""}));
    expectSameRead(afterBatch, fresh);
}

// A correction file the batch left in the input, whose role the classic input did not choose again, is
// still read with the input; a reading it stops names it, and choosing the role's file goes on.
TEST_F(SampleBatchCorrectionTest, ABatchFileThatStopsTheClassicReadingIsNamed) {
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    w->widget()->close();
    FEnterData& f = openClassicInput();
    choose(f, &FEnterData::CInSample_Click, "KQsphere.dat");
    forms::clearMessages();
    f.CReadFiles_Click();
    EXPECT_EQ(g.lsuccess, 10);
    ASSERT_EQ(messages().size(), 1u);
    const std::string water = dir + "sample/batch/" + fileName(kWater);
    EXPECT_EQ(messages()[0],
              "Are you sure this is a file with ORN format ?\n\rPlease check the data format box "
              "(top left)\n\rThe calibration file " +
                  water +
                  " is the one the batch input left, not one chosen here:\n\rchoose the "
                  "calibration file of this input with \"calibration\".");
    EXPECT_FALSE(f.EnterDataOK.Visible());

    choose(f, &FEnterData::CInSubstract_Click, "KQempty_cell.dat");
    choose(f, &FEnterData::CInCalibrate_Click, "KQwater.dat");
    choose(f, &FEnterData::CInBackground_Click, "KQbackground.dat");
    forms::clearMessages();
    f.CReadFiles_Click();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.lsuccess, 0);
    EXPECT_TRUE(f.EnterDataOK.Visible());
}

// How often a file of a folder is written (closed after writing) while `run` runs. Its openings are watched
// too: the system merges an event with the one before it when they are alike.
int writesOf(const std::string& folder, const std::string& name, const std::function<void()>& run) {
    const int fd = inotify_init1(IN_NONBLOCK);
    EXPECT_GE(fd, 0);
    EXPECT_GE(inotify_add_watch(fd, folder.c_str(), IN_OPEN | IN_CLOSE_WRITE), 0);
    run();
    int writes = 0;
    alignas(inotify_event) char events[1 << 16];
    for (ssize_t n; (n = ::read(fd, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if ((e->mask & IN_CLOSE_WRITE) != 0 && e->len > 0 && name == e->name) ++writes;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    ::close(fd);
    return writes;
}

// Every rank's regrouping collects its pixels again, and only the last list stays in tmp/F_MKQRGT.txt: the
// batch writes it once, when it ends, also when a rank stops it. It was written again for every rank, which
// took near half of a rank's time.
TEST_F(SampleBatchCorrectionTest, TheListOfSelectedPixelsIsWrittenOncePerBatch) {
    const std::string third = dir + "sample/batch/" + fileName(sampleRun(3));
    const std::string kept = bytesOf(third);
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped at rank 3" : "every rank");
        fs::remove_all(path("data_corr_1D"));
        fs::remove_all(path("data_corr_2D"));
        write("tmp/F_MKQRGT.txt", "before the batch");
        if (stopped) fs::remove(third);
        forms::clearMessages();
        EXPECT_EQ(writesOf(path("tmp"), "F_MKQRGT.txt", [&] { w->CcalcCorr_Click(); }), 1);
        EXPECT_EQ(messages().size(), stopped ? 1u : 0u);
        EXPECT_EQ(outputs().size(), stopped ? 4u : 2u * kSamples);
        // The list of the last rank regrouped, which the lists in memory hold.
        ASSERT_GT(g.icomax, 0);
        EXPECT_TRUE(read("tmp/F_MKQRGT.txt") ==
                    collector::listText(g.absPix.data(), g.aPix.data(), g.icomax));
    }
    writeTextFile(third, kept);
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
