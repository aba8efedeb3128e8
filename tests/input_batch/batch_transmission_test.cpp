#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/defaults.h"
#include "input_batch/batch_transmission.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "support/berlin_fixtures.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"

namespace {

using namespace transmission;

// A column-major map (value of (x, y) at (x - 1) * ny + y - 1) with the given pixels set.
struct Map {
    int nx, ny;
    std::vector<float> v;
    Map(int nx_, int ny_) : nx(nx_), ny(ny_), v(static_cast<size_t>(nx_ * ny_), 0.0f) {}
    Map& set(int x, int y, float value) {
        v[static_cast<size_t>((x - 1) * ny + y - 1)] = value;
        return *this;
    }
    MapView view() const { return {v.data(), nx, ny}; }
};

TEST(TransmissionArea, MovesOntoTheBrightestPixelWithHalvesToEvenAndStaysOnTheDetector) {
    struct Case {
        Area old;
        int xm, ym;
        int nx, ny;
        Area moved;
    };
    const Case cases[] = {
        // 64 - 1.5 - 1 = 61.5 goes to 62, 1.5 + 64 + 1 = 66.5 goes to 66.
        {{30, 32, 30, 32}, 64, 64, 128, 128, {62, 66, 62, 66}},
        // The columns keep the width w, the rows take the larger of width and height s.
        // Taller than wide: w = 3, s = 7.
        {{30, 32, 30, 36}, 64, 64, 128, 128, {62, 66, 60, 68}},
        // Wider than high: w = s = 7, so the rows grow to 7 + 2 as well.
        {{30, 36, 30, 32}, 64, 64, 128, 128, {60, 68, 60, 68}},
        // Wider than high, of even width: w = s = 4; 64 - 2 - 1 = 61, 2 + 64 + 1 = 67.
        {{10, 13, 20, 21}, 64, 64, 128, 128, {61, 67, 61, 67}},
        // Kept on the detector.
        {{30, 32, 30, 32}, 1, 128, 128, 128, {1, 4, 126, 128}},
        // A detector narrower than high: the columns end at nx, the rows at ny.
        {{30, 32, 30, 36}, 63, 127, 64, 128, {60, 64, 122, 128}},
    };
    for (const Case& c : cases) EXPECT_EQ(recentredArea(c.old, c.xm, c.ym, c.nx, c.ny), c.moved);
}

TEST(TransmissionArea, BrightestPixelIsTheFirstInColumnThenRowOrderAndNoneWithoutCounts) {
    Map m(8, 8);
    EXPECT_FALSE(brightestPixel(m.view()));
    m.set(5, 2, 7).set(3, 6, 7).set(3, 4, 7).set(8, 8, 6);
    const auto top = brightestPixel(m.view());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->x, 3);
    EXPECT_EQ(top->y, 4);
}

TEST(TransmissionArea, SumsCountsAndMomentsOfTheAreaOnlyInsideTheMap) {
    Map m(8, 8);
    m.set(2, 3, 4).set(4, 3, 4).set(8, 8, 100).set(1, 1, 50);
    const AreaSum s = sumArea(m.view(), {2, 4, 2, 4});
    EXPECT_DOUBLE_EQ(s.counts, 8);
    EXPECT_DOUBLE_EQ(s.sx / s.counts, 3);
    EXPECT_DOUBLE_EQ(s.sy / s.counts, 3);
    // An area reaching beyond the detector sums what lies on it.
    EXPECT_DOUBLE_EQ(sumArea(m.view(), {6, 40, 6, 40}).counts, 100);
    EXPECT_DOUBLE_EQ(sumArea(m.view(), {20, 40, 20, 40}).counts, 0);
}

TEST(TransmissionCentre, MeanSpreadAndFarFiles) {
    EXPECT_FALSE(centreStats({}));
    const auto st = centreStats({{64, 64}, {64, 64}, {70, 64}});
    ASSERT_TRUE(st);
    EXPECT_DOUBLE_EQ(st->xm, 66);
    EXPECT_DOUBLE_EQ(st->ym, 64);
    EXPECT_EQ(st->far, 1); // 4/66 is above 5 %, 2/66 is not
    EXPECT_EQ(decimalsText(st->mscX, 2), "2.83");
    EXPECT_EQ(decimalsText(st->mscY, 2), "0");
}

TEST(TransmissionCentre, ShownDecimalsDropTrailingZeros) {
    EXPECT_EQ(decimalsText(0.8726, 3), "0.873");
    EXPECT_EQ(decimalsText(1.0, 3), "1");
    EXPECT_EQ(decimalsText(0.5, 2), "0.5");
    EXPECT_EQ(decimalsText(64.456, 2), "64.46");
}

// ---- The calculation in the batch window

class BatchTransmissionTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        VRQinit(); // the tables of valid characters that typed numbers are checked against
        w = &forms::form<FEnterdata3>();
        g.batchSource = 8;
        g.batchDir = dir + "sample/batch";
        g.namePrefix = "D";
        g.nameSuffix = ".001";
        g.iCalcTrans = 0;
        area(batchsample::kAreaLow, batchsample::kAreaHigh, batchsample::kAreaLow, batchsample::kAreaHigh);
        w->Temptybeam[0].Text(batchsample::runName(batchsample::kEmptyBeam));
        w->TcalcTrf.Text("1");
        w->TcalcTrt.Text(std::to_string(batchsample::kSamples));
        for (int k = 1; k <= batchsample::kSamples; ++k)
            g.C_transFile(k, 1) = batchsample::runName(batchsample::sampleTransRun(k));
        forms::clearMessages();
    }
    void area(int x1, int x2, int y1, int y2) {
        w->TX1.Text(std::to_string(x1));
        w->TX2.Text(std::to_string(x2));
        w->TY1.Text(std::to_string(y1));
        w->TY2.Text(std::to_string(y2));
    }
    // A 128 x 128 Berlin map of zeros but for the pixels given, written into the batch folder.
    std::string berlinFile(const std::string& run,
                           std::vector<std::pair<std::pair<int, int>, double>> pixels) {
        BerlinMapLayout layout;
        layout.side = 128;
        layout.header = berlinMapHeader(128);
        layout.scientific = false;
        layout.values.assign(128 * 128, 0.0);
        for (const auto& [xy, v] : pixels)
            layout.values[static_cast<size_t>((xy.second - 1) * 128 + xy.first - 1)] = v;
        writeTextFile(g.batchDir + "/D" + run + ".001", berlinMapText(layout));
        return run;
    }
    const std::vector<std::string>& messages() const { return forms::shownMessages(); }
    FEnterdata3* w = nullptr;
};

TEST_F(BatchTransmissionTest, SampleBatchGivesBackTheGeneratorsTransmissionsAndCentre) {
    w->TTsubstract[0].Text(batchsample::runName(batchsample::kSampleBackgroundTrans));
    w->TTcalibrate[0].Text(batchsample::runName(batchsample::kWaterTrans));
    w->TTbackground[0].Text(batchsample::runName(batchsample::kEmptyCellTrans));
    // What the user loaded stays as it was: the reference slot and the detector buffer.
    g.C_fn(1) = "loaded.dat";
    g.Monit(1) = 1234;
    g.nx = g.ny = 2;
    g.buffer = Array1<float>{1, 4, 9.0f};

    w->CcalcTrans_Click();

    EXPECT_TRUE(messages().empty()) << messages().front();
    // Counting noise: some 1e6 counts in each area give about 1e-3.
    for (int k = 1; k <= batchsample::kSamples; ++k) {
        EXPECT_NEAR(g.transRank(k), batchsample::sampleTransmission(k), 0.004) << "rank " << k;
        EXPECT_EQ(w->Ttransmission[k - 1].Text(), transmission::decimalsText(g.transRank(k), 3));
    }
    EXPECT_FLOAT_EQ(g.transRank(batchsample::kSamples + 1), 1.0f);
    EXPECT_NEAR(g.Trans(1), batchsample::kSampleBackgroundT, 0.004);
    EXPECT_NEAR(g.Trans(2), batchsample::kWaterT, 0.004);
    EXPECT_NEAR(g.Trans(3), batchsample::kEmptyCellT, 0.004);
    EXPECT_FLOAT_EQ(g.Trans(4), 1.0f);
    EXPECT_EQ(w->TtransCalibrate.Text(), transmission::decimalsText(g.Trans(2), 3));

    EXPECT_EQ(g.C_fn(1), "loaded.dat");
    EXPECT_FLOAT_EQ(g.Monit(1), 1234);
    EXPECT_EQ(g.nx, 2);
    EXPECT_FLOAT_EQ(g.buffer(1), 9.0f);

    // The beam centre of the spot, for all 20 slots and in the context files.
    EXPECT_NEAR(std::stod(w->TXc.Text()), 64.5, 0.1); // the efficiency gradient pulls it a little
    EXPECT_NEAR(std::stod(w->TYc.Text()), 64.5, 0.1);
    for (int s = 1; s <= 20; ++s) {
        EXPECT_FLOAT_EQ(g.Centre(s), std::stof(w->TXc.Text()));
        EXPECT_FLOAT_EQ(g.Centre(s + 20), std::stof(w->TYc.Text()));
    }
    std::string centres;
    for (int s = 1; s <= 20; ++s) centres += w->TXc.Text() + " " + w->TYc.Text() + " ";
    EXPECT_EQ(read("datv/MKQcentre.txt"), centres + "\r\n");
    EXPECT_EQ(read("datv/transarea.txt"), "55 74 55 74\r\n");
    EXPECT_TRUE(forms::form<Frun>().CtransFiles.Visible());
    EXPECT_TRUE(w->CcalcCorr.Visible());
    EXPECT_EQ(w->CcalcCorr.Caption(), "calculate corrected files with:");
    EXPECT_FALSE(w->Cmorebuttons.Visible());
}

TEST_F(BatchTransmissionTest, MissingFilesAreSkippedWithOneMessageEachAndAListWithoutFilesKeepsOne) {
    g.iCalcTrans = 2;
    w->TcalcTrt.Text("2");
    // Rank 1: a missing copy before the real run; rank 2: nothing that reads.
    g.C_transFile(1, 1) = "0099999";
    g.C_transFile(1, 2) = batchsample::runName(batchsample::sampleTransRun(1));
    g.C_transFile(2, 1) = "0099998";
    g.C_transFile(2, 2) = "0099997";

    w->CcalcTrans_Click();

    EXPECT_NEAR(g.transRank(1), batchsample::sampleTransmission(1), 0.004);
    EXPECT_FLOAT_EQ(g.transRank(2), 1.0f);
    ASSERT_EQ(messages().size(), 4u);
    EXPECT_EQ(messages()[0], "the following file was not found:\n\r" + g.batchDir + "/D0099999.001");
    EXPECT_NE(messages()[3].find("rank 2"), std::string::npos) << messages()[3];
}

// A pipe, a device or a folder under a run's name is skipped like a missing file, with a message that says
// what stands there.
TEST_F(BatchTransmissionTest, APipeOrADeviceIsSkippedAndNamedAsSuch) {
    g.iCalcTrans = 2;
    w->TcalcTrt.Text("1");
    std::vector<std::string> expected;
    int copy = 0;
    for (const HostileCase& h : hostileKinds()) {
        const std::string run = "009999" + std::to_string(++copy);
        makeHostile(g.batchDir + "/D" + run + ".001", h.kind);
        g.C_transFile(1, copy) = run;
        expected.push_back(
            "the following file is not an ordinary file (a pipe, a device or a folder stands under "
            "its name):\n\r" +
            g.batchDir + "/D" + run + ".001");
    }
    g.C_transFile(1, copy + 1) = batchsample::runName(batchsample::sampleTransRun(1));

    w->CcalcTrans_Click();

    EXPECT_NEAR(g.transRank(1), batchsample::sampleTransmission(1), 0.004);
    EXPECT_EQ(messages(), expected);
}

TEST_F(BatchTransmissionTest, DataScopeStopsAtTheFirstRankWithoutTransmissionName) {
    g.iCalcTrans = 2;
    w->TtransCalibrate.Text("0.52");
    w->TtransBackground.Text("0.94");
    g.Trans(2) = 0.52f;
    g.Trans(3) = 0.94f;
    w->TcalcTrt.Text("5");
    g.C_transFile(4, 1).clear();
    w->CcalcTrans_Click();
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(g.transRank(k), batchsample::sampleTransmission(k), 0.004);
    EXPECT_FLOAT_EQ(g.transRank(5), 1.0f);
    // The roles are not in this scope: their boxes and slots keep what they held.
    EXPECT_EQ(w->TtransCalibrate.Text(), "0.52");
    EXPECT_FLOAT_EQ(g.Trans(2), 0.52f);
    EXPECT_FLOAT_EQ(g.Trans(3), 0.94f);
}

TEST_F(BatchTransmissionTest, RolesWithAnEmptyFirstBoxGetOne) {
    g.iCalcTrans = 1;
    w->TTcalibrate[1].Text(batchsample::runName(batchsample::kWaterTrans));
    w->CcalcTrans_Click();
    EXPECT_EQ(w->TtransCalibrate.Text(), "1");
    EXPECT_FLOAT_EQ(g.Trans(2), 1.0f);
    EXPECT_FLOAT_EQ(g.transRank(1), 1.0f); // ranks are not in this scope
}

// Square, wide and tall areas off the beam: the warning, the area moved (the columns keep their width,
// the rows take the larger of width and height), written to the boxes and the context file, and the
// second pass finds the beam inside.
TEST_F(BatchTransmissionTest, AreaOffTheBeamMovesOntoItThenTheSecondPassFindsItInside) {
    const std::string eb = berlinFile("0012390", {{{64, 64}, 5000}, {{63, 64}, 1000}});
    w->Temptybeam[0].Text(eb);
    g.iCalcTrans = 1;
    struct Case {
        int x1, x2, y1, y2;
        std::string moved;
    } cases[] = {
        {30, 32, 30, 32, "62 66 62 66"},
        {30, 36, 30, 32, "60 68 60 68"},
        {30, 32, 30, 36, "62 66 60 68"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        forms::clearMessages();
        area(c.x1, c.x2, c.y1, c.y2);
        w->CcalcTrans_Click();
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], "The highest intensity pixel is out of the summing area\nXc=64  "
                                 "Yc=64\r\n\rWe shift the sum area");
        EXPECT_EQ(w->TX1.Text() + " " + w->TX2.Text() + " " + w->TY1.Text() + " " + w->TY2.Text(), c.moved);
        EXPECT_EQ(read("datv/transarea.txt"), c.moved + "\r\n");
        EXPECT_EQ(w->TXc.Text(), "63.83"); // (63 * 1000 + 64 * 5000) / 6000
        EXPECT_EQ(w->TYc.Text(), "64");
    }
}

TEST_F(BatchTransmissionTest, CancelOfTopPositionEndsTheCalculation) {
    w->Temptybeam[0].Text(berlinFile("0012390", {{{64, 64}, 5000}}));
    area(30, 32, 30, 32);
    forms::queueAnswer(forms::vbCancel);
    w->CcalcTrans_Click();
    EXPECT_EQ(messages().size(), 2u); // the question, then no centre found
    EXPECT_EQ(w->TX1.Text(), "30");
    EXPECT_FLOAT_EQ(g.transRank(1), 1.0f);
    EXPECT_TRUE(w->CcalcCorr.Visible()); // the end steps ran
}

TEST_F(BatchTransmissionTest, BadAreasAndEmptyBeamsStopWithAMessage) {
    struct Case {
        const char* what;
        std::vector<int> area;
        std::string emptyBeam;
        std::string message;
    };
    const std::string zeros = berlinFile("0012391", {});
    const Case cases[] = {
        {"coordinate 0", {0, 74, 55, 74}, "0012300", "All summing area coordinates should be positive"},
        {"X2 below X1", {74, 55, 55, 74}, "0012300", "The summing area is empty"},
        {"no empty beam", {55, 74, 55, 74}, "", "You should input some empty beam name files"},
        {"zero name", {55, 74, 55, 74}, "0000000", "0000000  is not a valide file name"},
        {"missing empty beam", {55, 74, 55, 74}, "0099999", "No empty beam file could be read"},
        {"no counts anywhere", {55, 74, 55, 74}, zeros, "No pixel of the empty beam file holds counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forms::clearMessages();
        g.transRank(1) = 1.0f;
        area(c.area[0], c.area[1], c.area[2], c.area[3]);
        w->Temptybeam[0].Text(c.emptyBeam);
        w->CcalcTrans_Click();
        bool found = false;
        for (const std::string& m : messages()) found = found || m.find(c.message) == 0;
        EXPECT_TRUE(found) << (messages().empty() ? "" : messages().back());
        EXPECT_FLOAT_EQ(g.transRank(1), 1.0f);
    }
}

// A transmission calculated outside (0, 1] (files with more counts than the empty beam, or none in the
// area) is said at the end, naming its rank or role, since the correction will refuse it.
TEST_F(BatchTransmissionTest, TransmissionsOutsideTheRangeAreSaid) {
    const std::string brighter = berlinFile("0099001", {{{64, 64}, 1e9}});
    const std::string dark = berlinFile("0099002", {{{2, 2}, 100}});
    g.iCalcTrans = 0;
    w->TcalcTrt.Text("2");
    g.C_transFile(1, 1) = brighter;
    g.C_transFile(2, 1) = batchsample::runName(batchsample::sampleTransRun(2));
    w->TTcalibrate[0].Text(dark);
    w->CcalcTrans_Click();
    ASSERT_EQ(messages().size(), 1u);
    const std::string& said = messages()[0];
    EXPECT_EQ(said.rfind("These transmissions lie outside the range of a transmission", 0), 0u) << said;
    EXPECT_NE(said.find("\n\rthe water: 0 (a transmission must lie above 0 and at most 1)\n\r"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("\n\rrank 1: " + plainText(g.transRank(1))), std::string::npos) << said;
    EXPECT_GT(g.transRank(1), 1.0f);
    EXPECT_EQ(said.find("rank 2"), std::string::npos) << said;
}

TEST_F(BatchTransmissionTest, ShortRunNamesArePaddedForTheBerlinSource) {
    // "12300" is read as D0012300.001.
    w->Temptybeam[0].Text("12300");
    g.C_transFile(1, 1) = "12321";
    g.iCalcTrans = 2;
    w->TcalcTrt.Text("1");
    w->CcalcTrans_Click();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_NEAR(g.transRank(1), batchsample::sampleTransmission(1), 0.004);
}

TEST_F(BatchTransmissionTest, RangeBeyondTheRunTableOrNotANumberCalculatesNoRank) {
    g.iCalcTrans = 2;
    for (const char* to : {"1001", "6a"}) {
        SCOPED_TRACE(to);
        forms::clearMessages();
        w->TcalcTrt.Text(to);
        w->CcalcTrans_Click();
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind("The last rank (to): ", 0), 0u) << messages()[0];
        EXPECT_FLOAT_EQ(g.transRank(1), 1.0f);
    }
}

} // namespace
