#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/forms/message_box.h"
#include "reduction/read_files.h"
#include "state/program_state.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"

namespace {
class ReadFilesTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        g.idsource = 1;
        g.LCWavDist = "stored_values";
        g.logFile = path("datv/log.txt");
    }
    // A raw file whose n-th count (file order, from 0) is base + n mod 50.
    std::string rawFile(const std::string& name, uint32_t base, int size = 128) {
        OrnRawFile fixture;
        fixture.trailer = "\r\n";
        fixture.nx = fixture.ny = size;
        for (int i = 0; i < size * size; ++i) fixture.counts.push_back(base + static_cast<uint32_t>(i % 50));
        const std::string p = path("tmp/" + name);
        writeBinaryFile(p, ornRawBytes(fixture));
        return p;
    }
    // A corrected 128 x 128 file holding `value` and `error` in every cell.
    std::string correctedFile(const std::string& name, const std::string& value, const std::string& error) {
        std::string values, errors;
        for (int i = 0; i < 128 * 128; ++i) {
            values += value + " ";
            errors += error + " ";
        }
        const std::string p = path("tmp/" + name);
        writeTextFile(p, ornHeaderRecord({}) + "\r\n" + std::string(128, 'R') + "\r\n" + values +
                             "\r\n\r\n\r\n" + "Uncertainty table\r\n" + errors + "\r\n");
        return p;
    }
};
} // namespace

TEST_F(ReadFilesTest, DataFilesFillTheStackAndTheRange) {
    g.RefInt.resize(2, 2, 7.0f); // no role file: the role maps keep what they held
    g.ndlu = 3;
    g.C_fn(5) = rawFile("KQ000001.dat", 100);
    g.C_fn(6) = rawFile("KQ000002.dat", 10);
    g.C_fn(7) = rawFile("KQ000003.dat", 1000);
    g.Trans(6) = 0.8f;
    g.MapScaleDone(1) = 2.0f; // a factor applied to the maps read before
    CReadFiles_f();
    EXPECT_EQ(g.lsuccess, 0);
    EXPECT_EQ(g.MapScaleDone(1), 1.0f); // the maps read afresh hold no factor to undo
    EXPECT_EQ(g.inxny1, 128 * 128);
    EXPECT_EQ(g.RefInt(1, 1), 7.0f);
    EXPECT_EQ(g.SampleInt(1), 100.0f);        // file 1, cell (1, 1)
    EXPECT_EQ(g.SampleInt(16384 + 1), 10.0f); // file 2
    EXPECT_EQ(g.SampleErr(16384 + 1), std::sqrt(10.0f));
    EXPECT_EQ(g.SampleInt(2 * 16384 + 2), 1000.0f + 128 % 50); // file 3, cell (1, 2): the 129th count
    EXPECT_EQ(g.Trans(5), 1.0f); // fresh run: the first data file's transmission is 1
    EXPECT_EQ(g.Trans(6), 0.8f); // the others keep theirs
    EXPECT_EQ(g.Trans(7), 1.0f); // set by the reader's default for a zero transmission
    double sum = 0;
    for (int i = 0; i < 16384; ++i) sum += 100 + i % 50;
    EXPECT_FLOAT_EQ(g.dataav, static_cast<float>(sum / 16384)); // the first file only
    EXPECT_EQ(g.Imin, 10.0f);
    EXPECT_EQ(g.Imax, 1049.0f);
    EXPECT_DOUBLE_EQ(g.ymax, 1049.0 * 1.1);
    EXPECT_NE(read("datv/log.txt").find("ReadFiles click\r\n"), std::string::npos);
}

TEST_F(ReadFilesTest, RoleFilesFillTheirMaps) {
    g.ndlu = 1;
    g.C_fn(2) = rawFile("KQ000010.dat", 400);
    g.C_fn(1) = correctedFile("KQ000011.001", "-3.5", "2");
    g.C_fn(5) = correctedFile("KQ000012.001", "-2.5", "0.25");
    g.Trans(2) = 0.5f;
    CReadFiles_f();
    ASSERT_EQ(g.lsuccess, 0);
    EXPECT_EQ(g.CalInt(1, 2), 428.0f); // the 129th count
    EXPECT_EQ(g.CalErr(1, 2), std::sqrt(428.0f));
    EXPECT_EQ(g.Trans(2), 1.0f);
    EXPECT_EQ(g.RefInt(5, 5), 0.0f); // counts not above 0 give 0 and 0
    EXPECT_EQ(g.RefErr(5, 5), 0.0f);
    EXPECT_EQ(g.BckInt.size(), 0);    // no background named
    EXPECT_EQ(g.SampleInt(1), -2.5f); // data values as they are, with the file's own errors
    EXPECT_EQ(g.SampleErr(1), 0.25f);
}

TEST_F(ReadFilesTest, AReplaySetsNoTransmission) {
    g.iOldProcess = 1;
    g.ndlu = 2;
    g.C_fn(2) = rawFile("KQ000010.dat", 1);
    g.C_fn(5) = rawFile("KQ000001.dat", 1);
    g.C_fn(6) = rawFile("KQ000002.dat", 1);
    g.Trans(2) = 0.5f;
    g.Trans(5) = 0.7f;
    g.Trans(6) = 0.6f;
    CReadFiles_f();
    EXPECT_EQ(g.Trans(2), 0.5f);
    EXPECT_EQ(g.Trans(5), 0.7f);
    EXPECT_EQ(g.Trans(6), 0.6f);
}

TEST_F(ReadFilesTest, AFailedOrRefusedSetStopsTheStep) {
    g.Imin = -5;
    g.Imax = 5;
    struct Case {
        const char* name;
        int16_t status;
    };
    // The second file: missing; of another size; too many files for the stack.
    const Case cases[] = {{"missing", 11}, {"smaller", 10}, {"too many", 10}};
    for (const Case& c : cases) {
        g.SampleInt.fill(0);
        forms::clearMessages();
        g.ndlu = 2;
        g.C_fn(5) = rawFile("KQ000001.dat", 100);
        if (std::string(c.name) == "missing") g.C_fn(6) = path("tmp/KQ000099.dat");
        if (std::string(c.name) == "smaller") g.C_fn(6) = rawFile("KE000002.dat", 100, 64);
        if (std::string(c.name) == "too many") g.ndlu = 98; // 98 x 16384 values
        CReadFiles_f();
        EXPECT_EQ(g.lsuccess, c.status) << c.name;
        EXPECT_EQ(forms::shownMessages().size(), 1u) << c.name;
        EXPECT_EQ(g.Imin, -5.0f) << c.name; // the range is not updated
        EXPECT_EQ(g.Imax, 5.0f) << c.name;
        EXPECT_EQ(g.SampleInt(16384 + 1), 0.0f) << c.name; // the second block is not written
        EXPECT_NE(read("DebugFile.txt").rfind("CreadFiles_f ends"), std::string::npos);
    }
}

// The check of a replayed block's files reads them with the block's binning, which no reader sets (the FITS
// reader bins by it): read or refused, the reading leaves the binning in force as it was, with the paths.
TEST_F(ReadFilesTest, ABlocksFilesReadAsideLeaveTheBinningInForce) {
    g.binning = 1;
    for (const std::string& data : {rawFile("KQ000001.dat", 100), path("tmp/missing.dat")}) {
        SCOPED_TRACE(data);
        ReadingSet files;
        files.paths[static_cast<size_t>(g.Nbc + 1)] = data;
        files.ndlu = 1;
        files.idsource = 1;
        files.binning = 4;
        EXPECT_EQ(filesReadWhole(files), data.ends_with(".dat") && !data.ends_with("missing.dat"));
        EXPECT_EQ(g.binning, 1.0f);
        EXPECT_EQ(g.C_fn(g.Nbc + 1), "");
    }
}

TEST_F(ReadFilesTest, AddingFilesCombinesTheirErrors) {
    g.inxny = 4;
    g.ndlu = 2;
    g.calibrmark = "RRRRRRRRRR";
    g.SampleErr(1) = 3;
    g.SampleErr(5) = 4;
    g.imult = 2;
    CreadFiles_mult();
    EXPECT_EQ(g.SampleErr(1), 3.0f);
    g.imult = 3;
    CreadFiles_mult();
    EXPECT_EQ(g.SampleErr(1), 5.0f);
}

// Curves of more points than a regrouped curve has bins (360): every point of every file keeps its abscissa.
TEST_F(ReadFilesTest, LongCurvesKeepEveryPoint) {
    g.idsource = 7; // simple_1D
    g.ndlu = 2;
    for (int k = 1; k <= 2; ++k) {
        std::string text;
        for (int i = 1; i <= 400; ++i)
            text += std::to_string(0.001 * i) + " " + std::to_string(1000.0 * k / i) + " 1\r\n";
        g.C_fn(4 + k) = path("tmp/curve" + std::to_string(k) + ".txt");
        writeTextFile(g.C_fn(4 + k), text);
    }
    CReadFiles_f();
    ASSERT_NE(g.lsuccess, 10); // the set was read
    ASSERT_EQ(g.idimf, 1);
    ASSERT_EQ(g.inxny1, 400);
    EXPECT_FLOAT_EQ(g.graphX(400), 0.4f);
    EXPECT_FLOAT_EQ(g.graphX(800), 0.4f);
    EXPECT_FLOAT_EQ(g.amt(800), 2000.0f / 400);
}

// Each curve read takes as many slots as the first data file's: a longer one read after it loses its last
// points, and the user is told how many of its own points, against the first file's own (not the empty
// points read in front of its first one down to Q = 0), and where they are left out.
TEST_F(ReadFilesTest, ALongerCurveReadLaterIsCutWithAMessage) {
    struct Case {
        int first, second;
        int emptyInFront;    // the first curve starts that many steps above the first step
        std::string message; // "" none
    };
    const std::string where = " are left out of the graph and of a fit of the files together.";
    const Case cases[] = {
        {300, 300, 0, ""},
        {400, 300, 0, ""}, // widened with empty points
        {300, 400, 0,
         "has 400 points, the first data file's 300: read side by side with it, its last 100 points" + where},
        {200, 300, 20,
         "has 300 points, the first data file's 200: read side by side with it, its last 80 points" + where},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        forms::clearMessages();
        g.idsource = 7; // simple_1D
        g.ndlu = 2;
        const int lengths[] = {c.first, c.second}, from[] = {c.emptyInFront, 0};
        for (int k = 1; k <= 2; ++k) {
            std::string text;
            for (int i = 1; i <= lengths[k - 1]; ++i)
                text += std::to_string(0.001 * (i + from[k - 1])) + " " + std::to_string(1000.0 * k / i) +
                        " 1\r\n";
            g.C_fn(4 + k) = path("tmp/curve" + std::to_string(k) + ".txt");
            writeTextFile(g.C_fn(4 + k), text);
        }
        CReadFiles_f();
        ASSERT_NE(g.lsuccess, 10);
        const int slots = c.first + c.emptyInFront;
        ASSERT_EQ(g.inxny1, slots);
        if (c.message.empty()) {
            EXPECT_TRUE(forms::shownMessages().empty());
        } else {
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_NE(forms::shownMessages()[0].find(c.message), std::string::npos)
                << forms::shownMessages()[0];
        }
        // The second curve's last point kept, at the end of its block.
        const int kept = std::min(slots, c.second);
        EXPECT_FLOAT_EQ(g.amt(slots + kept), 2000.0f / kept);
        // The first file's average and the range over the points of the curves.
        double sum = 0;
        for (int i = 1; i <= c.first; ++i) sum += static_cast<float>(1000.0 / i);
        EXPECT_NEAR(g.dataav, sum / c.first, 1e-6 * sum / c.first);
        EXPECT_FLOAT_EQ(g.Imin, std::min(1000.0f / c.first, 2000.0f / kept));
    }
}

// Lines "q 0 0" are points of their file, also its first ones: the first file's average and the range count
// them, and so does the message about a longer curve cut short; the empty points read in front of a curve
// (down to Q = 0) are not counted. The first curve: Q 0.05 to 0.14, four empty points in front, its first
// two lines "q 0 0", then 10 to 80. The second: Q 0.01 to 0.16, its first and last lines "q 0 0", between
// them 102 to 115; it keeps 14 points, the first curve's slots, and loses its last two.
TEST_F(ReadFilesTest, PointsOfIntensityAndErrorZeroAreTheirFilesPoints) {
    g.idsource = 7; // simple_1D
    g.ndlu = 2;
    std::string first, second;
    for (int i = 1; i <= 10; ++i) {
        const int v = i <= 2 ? 0 : 10 * (i - 2);
        first += std::to_string(0.04 + 0.01 * i) + " " + std::to_string(v) + " " + (v ? "1" : "0") + "\r\n";
    }
    for (int i = 1; i <= 16; ++i) {
        const bool empty = i == 1 || i == 16;
        second += std::to_string(0.01 * i) + (empty ? " 0 0" : " " + std::to_string(100 + i) + " 1") + "\r\n";
    }
    g.C_fn(5) = path("tmp/curve1.txt");
    g.C_fn(6) = path("tmp/curve2.txt");
    writeTextFile(g.C_fn(5), first);
    writeTextFile(g.C_fn(6), second);
    forms::clearMessages();
    CReadFiles_f();
    ASSERT_NE(g.lsuccess, 10);
    ASSERT_EQ(g.inxny1, 14) << "four empty points in front of the first curve";
    EXPECT_EQ(
        forms::shownMessages(),
        std::vector<std::string>{
            "The curve of the data file " + g.C_fn(6) +
            " has 16 points, the first data file's 10: read side by side with it, its last 2 points are "
            "left out of the graph and of a fit of the files together.\n\rA serial run reads each file "
            "whole."});
    EXPECT_EQ(g.dataav, 36.0f) << "the mean of the first file's ten points";
    EXPECT_EQ(g.Imin, 0.0f);
    EXPECT_EQ(g.Imax, 114.0f);
}

// A data file whose curve is longer than the curves the program holds (11520 points) is refused by its name,
// with one file or as the first of several: choosing fewer files would not help. Curves that only together
// pass that length are refused as too many files. A QN-KWE curve from Q 0.3 in steps of 0.00001 is padded
// down to Q = 0 to 30607 points; simple_1D curves of 5 points from Q 0.06 in steps of 0.00001 to 6004.
TEST_F(ReadFilesTest, CurvesLongerThanTheProgramTakesAreRefusedForWhatTheyAre) {
    const std::string far = path("tmp/D0000001.txt"), near = path("tmp/D0000002.txt");
    writeTextFile(far, "Lambda=6\r\n%Counts\r\n0.3,5,1\r\n0.30001,4,1\r\n0.30002,3,1\r\n");
    writeTextFile(near, "Lambda=6\r\n%Counts\r\n0.01,5,1\r\n0.02,4,1\r\n0.03,3,1\r\n");
    std::string steps;
    for (int i = 0; i < 5; ++i) steps += std::to_string(0.06 + 0.00001 * i) + " 5 1\r\n";
    const std::string simple1 = path("tmp/curve1.txt"), simple2 = path("tmp/curve2.txt");
    writeTextFile(simple1, steps);
    writeTextFile(simple2, steps);
    const std::string tooLong = " has 30607 points:\n\ra curve of more than 11520 points cannot be treated.";
    const struct {
        int16_t idsource;
        std::vector<std::string> files;
        std::string message;
    } cases[] = {
        {8, {far}, "The curve of the data file " + far + tooLong},
        {8, {far, near}, "The curve of the data file " + far + tooLong},
        {7,
         {simple1, simple2},
         "The 2 data files hold 12008 values:\n\rno more than 11520 can be treated "
         "together. Please choose fewer files."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        forms::clearMessages();
        g.idsource = c.idsource;
        g.ndlu = static_cast<int32_t>(c.files.size());
        for (size_t k = 0; k < c.files.size(); ++k) g.C_fn(5 + static_cast<int>(k)) = c.files[k];
        CReadFiles_f();
        EXPECT_EQ(g.lsuccess, 10);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
    }
}
