/*
 * Runs CALIBPREP on a small global state and checks what it leaves there: calibration average and
 * error factor, geometry taken from data file 1, beam catcher radius and mask. The fixture
 * describes two data files in the slots after g.Nbc, and each test changes a few fields before the
 * call. A return of 1 means that the calibration gave no average, and then geometry and mask are
 * not touched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "app/utilities.h"
#include "platform/forms/message_box.h"
#include "reduction/calibration.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

class CalibPrepTest : public ProgramDirTest {
protected:
    // Also called by hand within a test to start a fresh case, so it must set every field that
    // CALIBPREP changes and a later check relies on.
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.Nbc = 4;
        g.nx = g.ny = 128;
        g.ndlu = 2;
        g.pi4 = 12.566371f;
        g.binning = 1;
        g.Ecell = 5;
        g.idsource = 1;
        for (int k = 1; k <= 2; ++k) {
            const int s = g.Nbc + k;
            g.Wav(s) = 6;
            g.Dist(s) = 2000;
            g.Centre(s) = 64;
            // Offset 20 holds the row of the centre and offset 40 the radius. The row lies halfway
            // between two cells, which decides the mask count checked below.
            g.Centre(s + 20) = 60.5f;
            g.Centre(s + 40) = 3;
        }
        g.SampleInt.fill(1);
        g.calErrFactor = 0.25f;
        // Nonzero, so that entries the call has to clear can be told from ones it skipped.
        for (int i = 0; i <= 50; ++i) g.centreXY(i) = 9;
    }
};

TEST_F(CalibPrepTest, WithoutCalibrationSetsTheGeometryAndMasks) {
    g.nnormt = 0;
    g.calav = 7;
    g.iregs = 3;
    EXPECT_EQ(CALIBPREP(), 0);
    EXPECT_EQ(g.calav, 1.0f);
    EXPECT_EQ(g.calErrFactor, 0.25f);
    EXPECT_EQ(g.geomPar(1), 5.0f);
    EXPECT_EQ(g.geomPar(3), 6.0f);
    EXPECT_EQ(g.geomPar(6), 2000.0f);
    EXPECT_EQ(g.geomPar(28), 64.0f);
    EXPECT_EQ(g.geomPar(29), 60.5f);
    EXPECT_EQ(g.radBC, 3.0f);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(g.centreXY(i), i == 1 ? 64.0 : i == 2 ? 60.5 : 0.0) << i;
    EXPECT_NEAR(g.pil, 2 * std::numbers::pi / 6, 1e-6);
    EXPECT_DOUBLE_EQ(g.ratioCellDist, 5.0 / 2000);
    EXPECT_EQ(g.iiq, 1);
    EXPECT_EQ(g.iregs, 2);
    // With radius 3 and rows 0.5, 1.5 and 2.5 away from the centre, 5, 5 and 3 columns fit. Both
    // sides together make 2 * 13 = 26 cells per file.
    EXPECT_EQ(g.nremoved, 2 * 26) << "the mask ends the step (26 cells around a centre between rows)";
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(CalibPrepTest, CalibrationTypes) {
    g.CalInt.resize(128, 128, 40);
    g.nnormt = 2;
    EXPECT_EQ(CALIBPREP(), 0);
    // This is 1/64, exact in a float, and replaces the fixture's 0.25, which only survives when
    // nnormt is 0.
    EXPECT_EQ(g.calErrFactor, 0.015625f);
    EXPECT_EQ(g.calav, 40.0f);
    EXPECT_EQ(g.lsuccess, 0);

    g.nnormt = 1;
    g.iregs = 1;
    EXPECT_EQ(CALIBPREP(), 0);
    EXPECT_EQ(g.calErrFactor, 1.0f);
    EXPECT_EQ(g.iregs, 1);
}

TEST_F(CalibPrepTest, NoCalibrationAverageStopsTheChain) {
    g.CalInt.resize(128, 128, 0);
    g.nnormt = 1;
    // The average is reset to 1 even on failure, while iregs below keeps its 3.
    g.calav = 7;
    g.iregs = 3;
    EXPECT_EQ(CALIBPREP(), 1);
    EXPECT_EQ(g.lsuccess, 1);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"The calculated average is 0"});
    EXPECT_EQ(g.calav, 1.0f);
    EXPECT_EQ(g.nremoved, 0) << "no mask";
    // This cell lies inside the disc, so its count would be 0 had the mask been applied.
    EXPECT_EQ(g.SampleInt(pixelIndex(64, 60, 1)), 1.0f);
    EXPECT_EQ(g.geomPar(3), 0.0f) << "no geometry";
    EXPECT_EQ(g.iregs, 3);
}

// The radius from the defaults file when data file 1 has none; the cell size stays the one the files were
// read with, whatever the file gives, as the read entry keeps it.
TEST_F(CalibPrepTest, RadiusFromTheDefaultsFile) {
    struct Case {
        const char* content; // nullptr: no file
        int32_t nx;
        float radBC, slotRadius;
        const char* slotText;
    };
    const std::vector<Case> cases = {
        {"6 5\r\n", 128, 6, 6, "6"},   {" 5\r\n", 64, 5, 5, "5"}, // a blank before the radius
        {"7,8 9\r\n", 128, 9, 0, "0"},                            // a decimal comma: no radius
        {"x 3\r\n", 128, 9, 0, "0"},                              // not a number
        {"", 128, 9, 0, "0"},                                     // empty file
        {nullptr, 128, 9, 0, "0"},                                // no file
    };
    for (const Case& c : cases) {
        // The previous case left its radius in the slots and its mask in the sample, so each case
        // starts from the fixture's values again.
        SetUp();
        g.nx = c.nx;
        g.Ecell = 2;
        // A radius of 0 is what sends CALIBPREP to the defaults file.
        for (int k = 1; k <= 2; ++k) g.Centre(g.Nbc + k + 40) = 0;
        if (c.content != nullptr)
            write("datv/MKQradBC.txt", c.content);
        else
            std::filesystem::remove(path("datv/MKQradBC.txt"));

        const std::string label = c.content != nullptr ? c.content : "no file";
        EXPECT_EQ(CALIBPREP(), 0) << label;
        // Without a usable radius in the file, radBC becomes 9 but the slots stay at 0. A radius
        // that was read goes to radBC and to the slots of both files, as number and as text.
        EXPECT_EQ(g.radBC, c.radBC) << label;
        EXPECT_EQ(g.Ecell, 2.0f) << label;
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(g.Centre(g.Nbc + k + 40), c.slotRadius) << label;
            EXPECT_EQ(g.C_Centre(g.Nbc + k + 40), c.slotText) << label;
        }
        EXPECT_EQ(g.geomPar(1), 2.0f) << label;
        EXPECT_DOUBLE_EQ(g.ratioCellDist, 2.0 / 2000.0) << label;
    }
}

TEST_F(CalibPrepTest, ZeroWavelengthOrDistanceKeepsTheDerivedValues) {
    g.idebug = 1;
    g.Wav(g.Nbc + 1) = 0;
    g.Dist(g.Nbc + 1) = 0;
    // Neither value is what the fixture's wavelength and distance would give (about 1.047 and
    // 0.0025), so finding them unchanged shows that the divisions by 0 were skipped.
    g.pil = 1.25;
    g.ratioCellDist = 0.5;
    EXPECT_EQ(CALIBPREP(), 0);
    EXPECT_EQ(g.pil, 1.25);
    EXPECT_EQ(g.ratioCellDist, 0.5);
    const std::string log = read("DebugFile.txt");
    EXPECT_NE(log.find("wavelength of data file 1 is 0"), std::string::npos);
    EXPECT_NE(log.find("distance of data file 1 is 0"), std::string::npos);
}

} // namespace
