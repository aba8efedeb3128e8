#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/form1.h"
#include "formats/read_entry.h"
#include "input_batch/batch_correction.h"
#include "input_batch/fenterdata3.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"
#include "support/esrf_fixtures.h"
#include "support/hostile_files.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

using namespace batchcorr;

TEST(BatchCorrectionRules, OutputNames) {
    const struct {
        std::string name;
        int16_t source;
        std::string filled;
    } names[] = {
        {"123", 8, "0000123"}, {"1234567", 8, "1234567"}, {"123456789", 8, "123456789"}, {"123", 1, "123"}};
    for (const auto& c : names) EXPECT_EQ(filledName(c.name, c.source), c.filled) << c.name;

    EXPECT_FALSE(refusedNamePart("", "01234", ""));
    EXPECT_FALSE(refusedNamePart("KE", "01234", ".002"));
    EXPECT_EQ(refusedNamePart("a/b", "01234", ".002"), "a/b");
    EXPECT_EQ(refusedNamePart("KE", "..", ".002"), "..");
    EXPECT_EQ(refusedNamePart("KE", "", ".002"), "");
    EXPECT_EQ(refusedNamePart("KE", "01234", "\\x"), "\\x");
    EXPECT_EQ(repeatedName({"a", "b", "a"}), "a");
    EXPECT_FALSE(repeatedName({"a", "b"}));
}

TEST(BatchCorrectionRules, RanksRunToTheFirstEmptyOneAndStopAtTheLimit) {
    Array2<std::string> table{0, 1000, 1, 5};
    table(1, 1) = "1";
    table(1, 3) = "3"; // copy 2 empty: the outputs take copy 3's name
    table(2, 1) = "20";
    table(4, 1) = "40"; // after the empty rank 3
    RankList list = ranksToCorrect(table, 8, 996);
    ASSERT_EQ(list.ranks.size(), 2u);
    EXPECT_EQ(list.ranks[0].runName, "0000003");
    EXPECT_EQ(list.ranks[1].runName, "0000020");
    EXPECT_FALSE(list.beyondLimit);

    for (long r = 1; r <= 1000; ++r) table(r, 1) = std::to_string(r);
    list = ranksToCorrect(table, 1, 996);
    EXPECT_EQ(list.ranks.size(), 996u);
    EXPECT_EQ(list.ranks.back().rank, 996);
    EXPECT_TRUE(list.beyondLimit);
}

TEST(BatchCorrectionRules, OnlyPositiveValuesAreAdded) {
    std::vector<float> sum{1, 1, 1, 1};
    const std::vector<float> values{2, 0, -3, 0.5f};
    EXPECT_DOUBLE_EQ(addPositive(sum, values), 2.5);
    EXPECT_EQ(sum, (std::vector<float>{3, 1, 1, 1.5f}));
}

// A batch of small laboratory files (64 x 64 cells, names KE<run>.dat) in a data folder of the program
// directory, with the batch window opened from the start panel and its output boxes at their usual texts.
class BatchCorrectionTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        beforeStart();
        // "Full run | new" on the start panel opens the batch window; no classic input is loaded.
        forms::form<Form1>().FullSoft_Click();
        w = &forms::form<FEnterdata3>();
        fs::create_directories(path("runs"));
        g.batchDir = path("runs");
        g.namePrefix = "KE";
        g.nameSuffix = ".dat";
        g.batchSource = 1;
        g.idwrite = 1;
        g.nta = 3;
        g.iOldProcess = g.iDemo = g.iHelpBeg = 0;
        g.EWav = 6;
        g.EDist = 2000;
        g.batchUnit = "mm";
        g.WaterFactor = 1;
        g.inormMonit = 0;
        g.calThresh = 0.1f;
        g.Wnorm = "off";
        for (int s = 1; s <= 20; ++s) {
            g.Centre(s) = 32;
            g.Centre(s + 20) = 32;
            g.Centre(s + 40) = 3;
        }
        // The settings boxes show the same: the correction reads them again.
        w->Twave.Text("6");
        w->Tdist.Text("2000");
        w->TXc.Text("32");
        w->TYc.Text("32");
        w->TBCr.Text("3");
        w->Tdir1DCorr.Text("data_corr_1D");
        w->Tdir2DCorr.Text("data_corr_2D");
        w->Tsuff1D.Text(".003");
        w->Tsuff2D.Text(".002");
        for (forms::TextBox* b : {&w->TtransSubstract, &w->TtransCalibrate, &w->TtransBackground})
            b->Text("1.");
        w->CCalMethod.AddItem("cell_by_cell");
        w->CCalMethod.AddItem("line_column");
        w->CCalMethod.ListIndex(0);
        for (long r = 1; r <= 1000; ++r) g.thickText(r) = "1";
        forms::clearMessages();
    }

    // What the program directory holds before the start.
    virtual void beforeStart() {}

    // A raw file of the batch whose cells all hold `counts` (the beam-catcher area included).
    void run(const std::string& name, uint32_t counts, const std::string& monitor = "  150000") {
        OrnRawFile f;
        f.nx = f.ny = 64;
        f.header.monitorText = monitor;
        f.counts.assign(64 * 64, counts);
        writeBinaryFile(path("runs/KE" + name + ".dat"), ornRawBytes(f));
    }
    int occurrences(const std::string& text, const std::string& what) const {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    bool shown(const std::string& start) const {
        for (const std::string& m : forms::shownMessages())
            if (m.starts_with(start)) return true;
        return false;
    }
    // An ESRF image of the batch (ID<run>.edf, 64 x 64 cells of 10 counts) with its pixel size in metres;
    // such an image gives no beam centre.
    void esrfRun(const std::string& run, const char* pixel) {
        EsrfLayout e = esrfImage(64, 64, std::vector<double>(64 * 64, 10.0));
        e.set("PSize_1", pixel);
        e.set("PSize_2", pixel);
        writeBinaryFile(path("runs/ID" + run + ".edf"), esrfBytes(e));
    }
    // Reads a file back through the read entry with the data source; the status.
    int16_t readBack(const std::string& relative, int16_t source) {
        g.idsource = source;
        const int16_t status = FVread(path(relative), 1);
        g.idsource = 1;
        return status;
    }
    FEnterdata3* w = nullptr;
};

// A data format the batch is run with: its name in "Data format" and in "Output format", its source id,
// the parts of its file names and the run names typed in the run table.
struct BatchSource {
    const char* format;
    const char* outFormat;
    int16_t id;
    const char* prefix;
    const char* suffix;
    const char* copy1;  // rank 1, copy 1
    const char* copy3;  // rank 1, copy 3 (copy 2 empty)
    const char* single; // rank 2, its only copy
};

void PrintTo(const BatchSource& s, std::ostream* os) {
    *os << s.format;
}

class BatchSourceTest : public BatchCorrectionTest, public ::testing::WithParamInterface<BatchSource> {
protected:
    // The last start chose a source of curves: the format chosen in the batch window must give the runs
    // the dimension of detector maps again.
    void beforeStart() override { write("datv/IDSource.txt", "simple_1D\r\n7\r\n"); }

    std::string fileName(const std::string& run, const std::string& suffix) const {
        return GetParam().prefix + filledName(run, GetParam().id) + suffix;
    }
    // A 64 x 64 file of the format whose cells all hold `level`, with its monitor.
    void levelFile(const std::string& run, uint32_t level, int monitor) {
        const std::string file = "runs/" + fileName(run, GetParam().suffix);
        if (GetParam().id == 8) {
            BerlinMapLayout m;
            m.values.assign(64 * 64, level);
            for (auto& [key, value] : m.header)
                if (key == "Moni1") value = std::to_string(monitor);
            write(file, berlinMapText(m));
        } else {
            OrnRawFile f;
            f.nx = f.ny = 64;
            const std::string m = std::to_string(monitor);
            f.header.monitorText = std::string(8 - m.size(), ' ') + m;
            f.counts.assign(64 * 64, level);
            writeBinaryFile(path(file), ornRawBytes(f));
        }
    }
};

// The batch as it is run from "Full run | new", with the data and output formats chosen in their lists
// and no classic input. Two ranks (the first with copies 1 and 3 of different monitors, copy 2 empty),
// then an empty rank: one 2-D and one 1-D file per rank, named after the last copy, which the program's
// readers read back. The copies and their monitors are added; the beam catcher is masked without water;
// each 1-D file holds the rank's curve: its level (the maps are uniform) at rising Q. The history holds
// one filter and one store record for the whole batch.
TEST_P(BatchSourceTest, EachRankGivesA2DAnd1DFileTheReadersReadBack) {
    const BatchSource& src = GetParam();
    w->Datatype.Text(src.format);
    w->Datatype_Click();
    w->CoutFormat.Text(src.outFormat);
    w->CoutFormat_Click();
    ASSERT_EQ(g.batchSource, src.id);
    g.namePrefix = src.prefix;
    g.nameSuffix = src.suffix;
    levelFile(src.copy1, 10, 100000);
    levelFile(src.copy3, 30, 150000);
    levelFile(src.single, 7, 120000);
    g.C_runFile(1, 1) = src.copy1;
    g.C_runFile(1, 3) = src.copy3;
    g.C_runFile(2, 1) = src.single;
    const std::string history0 = readTextFile(g.histoPath);

    w->CcalcCorr_Click();

    EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    const std::string rank1 = fileName(src.copy3, ".002"), rank2 = fileName(src.single, ".003");
    EXPECT_EQ(g.corrFileName(1), rank1);
    EXPECT_EQ(g.corrFileName1(2), rank2);
    EXPECT_EQ(g.nRankCorr, 3);
    EXPECT_EQ(w->CrankC[1].Caption(), "2");
    // The corrected-files table names each file whole, as it is on disk.
    EXPECT_EQ(w->TfilenameC[0].Text(), rank1);
    EXPECT_EQ(w->TfilenameC1[1].Text(), rank2);
    EXPECT_EQ(g.MODEPROG, "0");
    EXPECT_EQ(g.subpix, "OFF");
    // The workspace offers the suffix of the stored curves on the row of "store group", the button
    // yielding its place: both at once would draw the box over the button's caption.
    const Form3& ws = forms::form<Form3>();
    EXPECT_TRUE(ws.LStorgSuffixa.Visible());
    EXPECT_TRUE(ws.TStorgSuffixa.Visible());
    EXPECT_FALSE(ws.Cxystorg.Visible());

    // The removal lists hold the last rank's cells, not the first's.
    ASSERT_GT(g.nremoved, 0);
    EXPECT_EQ(g.vremoved(1), 7);

    const std::string history = readTextFile(g.histoPath).substr(history0.size());
    EXPECT_EQ(occurrences(history, "Filter\r\n"), 1) << history;
    EXPECT_EQ(occurrences(history, "Store QOLMIR\r\n"), 1) << history;

    // The corrected map of rank 1 was made with the sum of its copies' monitors.
    const std::string summedMonitor = src.id == 8 ? "Moni1=250000\r\n" : " monitor 250000 ";
    EXPECT_NE(read("data_corr_2D/" + rank1).find(summedMonitor), std::string::npos);
    ASSERT_EQ(readBack("data_corr_2D/" + rank1, src.id), 0);
    ASSERT_EQ(g.nx, 64);
    EXPECT_NEAR(g.buffer(10 * 64 + 10), 40, 1e-3); // the two copies added
    EXPECT_EQ(g.buffer(31 * 64 + 32), 0);          // cell (32, 32) lies under the beam catcher
    ASSERT_EQ(readBack("data_corr_2D/" + fileName(src.single, ".002"), src.id), 0);
    EXPECT_NEAR(g.buffer(10 * 64 + 10), 7, 1e-3);

    const struct {
        std::string file;
        float level;
    } curves[] = {{fileName(src.copy3, ".003"), 40}, {rank2, 7}};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.file);
        const std::string text = read("data_corr_1D/" + c.file);
        ASSERT_EQ(readBack("data_corr_1D/" + c.file, 7), 1);
        int withData = 0;
        float lastQ = 0;
        for (long i = 1; i <= g.nx; ++i) {
            if (g.buffer(i) == 0) continue;
            ++withData;
            EXPECT_NEAR(g.buffer(i), c.level, 1e-3) << "point " << i;
            EXPECT_GT(g.bufferx(i), lastQ) << "point " << i;
            lastQ = g.bufferx(i);
        }
        // All but the points of the beam catcher and of the detector's corners.
        const auto rows = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        EXPECT_GE(withData, 3 * rows / 4) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BatchSourceTest,
    ::testing::Values(BatchSource{"MOKQ_MO20_(ORN)", "MOKQ_(ORN)", 1, "KE", ".dat", "00101", "00103",
                                  "00201"},
                      BatchSource{"QN-KWE_Berlin", "QN-KWE_Berlin", 8, "D", ".001", "101", "103", "201"}),
    [](const ::testing::TestParamInfo<BatchSource>& info) { return info.param.id == 8 ? "Berlin" : "ORN"; });

// A file that is there but cannot be read stops the calculation: the rank before it keeps its files,
// and no file is made for the rank from what the buffer held before.
TEST_F(BatchCorrectionTest, AnUnreadableFileStopsTheCalculation) {
    run("00101", 10);
    writeTextFile(path("runs/KE00201.dat"), "not a detector file");
    run("00301", 5);
    g.C_runFile(1, 1) = "00101";
    g.C_runFile(2, 1) = "00201";
    g.C_runFile(3, 1) = "00301";
    w->CcalcCorr_Click();
    EXPECT_TRUE(shown("The correction stops at rank 2: the following file could not be read:\n\r" +
                      path("runs/KE00201.dat") + "\n\rThe ranks before it keep their files"));
    EXPECT_TRUE(fs::exists(path("data_corr_2D/KE00101.002")));
    for (const char* f : {"data_corr_2D/KE00201.002", "data_corr_1D/KE00201.003", "data_corr_2D/KE00301.002"})
        EXPECT_FALSE(fs::exists(path(f))) << f;
    EXPECT_EQ(g.MODEPROG, "0");
}

// A run, a correction file or the first file of the table under whose name a pipe, a device or a folder
// stands is no file to read: the calculation says what stands there and stops, whatever it read before.
TEST_F(BatchCorrectionTest, APipeOrADeviceIsNotTakenForAMissingFile) {
    enum Where { FirstRun, Cadmium, SecondRank };
    run("00101", 10);
    const std::string special = path("runs/KE00201.dat");
    for (Where where : {FirstRun, Cadmium, SecondRank})
        for (const HostileCase& h : hostileKinds()) {
            SCOPED_TRACE(std::string(h.name) + " as " +
                         (where == FirstRun  ? "the first run"
                          : where == Cadmium ? "the cadmium"
                                             : "rank 2"));
            forms::clearMessages();
            fs::remove_all(path("data_corr_1D"));
            fs::remove_all(path("data_corr_2D"));
            makeHostile(special, h.kind);
            g.C_runFile(1, 1) = where == FirstRun ? "00201" : "00101";
            g.C_runFile(2, 1) = where == SecondRank ? "00201" : "";
            g.cadmiumFiles(0) = where == Cadmium ? "00201" : "";
            w->CcalcCorr_Click();
            // A rank's file names the rank the calculation stops at.
            EXPECT_EQ(forms::shownMessages(),
                      std::vector<std::string>{
                          "the following file is not an ordinary file (a pipe, a device or a "
                          "folder stands under its name):\n\r" +
                          special +
                          (where == SecondRank
                               ? "\n\rThe correction stops at rank 2\n\rThe ranks before it keep their files"
                               : "")});
            EXPECT_EQ(g.MODEPROG, "0");
            removeHostile(special);
        }
}

// Corrected maps of runs that are not raw laboratory files cannot be written in the laboratory format: the
// calculation says so before it reads or writes anything (the runs need not even be there).
TEST_F(BatchCorrectionTest, TheLaboratoryOutputFormatTakesLaboratoryRunsOnly) {
    struct Case {
        const char* format;
        const char* outFormat;
    } cases[] = {
        {"QN-KWE_Berlin", "MOKQ_MO20_(ORN)"}, {"D11_D22_(ILL)", "MOKQ_(ORN)"}, {"TIFF", "MOKQ_MO20_(ORN)"}};
    g.C_runFile(1, 1) = "00101";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        forms::clearMessages();
        w->Datatype.Text(c.format);
        w->Datatype_Click();
        w->CoutFormat.Text(c.outFormat);
        w->CoutFormat_Click();
        w->CcalcCorr_Click();
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0],
                  std::string("The output format ") + c.outFormat + " cannot hold the corrected maps of " +
                      c.format +
                      " runs:\n\ra corrected ORN file keeps the header of a raw ORN "
                      "file.\n\rChoose QN-KWE_Berlin as output format");
        EXPECT_TRUE(g.corrFileName(1).empty());
        EXPECT_FALSE(fs::exists(path("data_corr_2D/KE00101.002")));
        EXPECT_FALSE(fs::exists(path("data_corr_1D/KE00101.003")));
    }
}

// Output folders and names that would lead out of their folder, two ranks writing one file and a void
// thickness are refused before anything is written.
TEST_F(BatchCorrectionTest, RefusedOutputsWriteNothing) {
    run("00101", 10);
    run("00201", 10);
    const struct {
        std::string dir2D, prefix, suffix1D, rank2, thickness, message;
    } cases[] = {
        {"../out", "KE", ".003", "00201", "1", "The output folder \"../out\" cannot be used"},
        {"data_corr_2D", "KE", "/x", "00201", "1", "The output files of rank 1 cannot be named with \"/x\""},
        {"data_corr_2D", "KE", ".003", "00101", "1", "Two ranks would write the same output file"},
        {"data_corr_2D", "KE", ".003", "00201", "0.0",
         "The thickness of rank 1: The thickness must be above 0:  0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        forms::clearMessages();
        w->Tdir2DCorr.Text(c.dir2D);
        w->Tsuff1D.Text(c.suffix1D);
        g.namePrefix = c.prefix;
        g.C_runFile(1, 1) = "00101";
        g.C_runFile(2, 1) = c.rank2;
        g.thickText(1) = c.thickness;
        w->CcalcCorr_Click();
        EXPECT_TRUE(shown(c.message));
        EXPECT_FALSE(fs::exists(path("data_corr_2D/KE00101.002")));
        EXPECT_FALSE(fs::exists(path("data_corr_1D/KE00101.003")));
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

// Outputs already on disk: one question for the whole batch; No keeps them and writes nothing.
TEST_F(BatchCorrectionTest, AsksOnceBeforeReplacingOutputs) {
    run("00101", 10);
    run("00201", 20);
    g.C_runFile(1, 1) = "00101";
    g.C_runFile(2, 1) = "00201";
    fs::create_directories(path("data_corr_2D"));
    write("data_corr_2D/KE00101.002", "kept");
    write("data_corr_2D/KE00201.002", "kept");

    forms::queueAnswer(forms::vbNo);
    w->CcalcCorr_Click();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_TRUE(shown("2 output files already exist"));
    EXPECT_EQ(read("data_corr_2D/KE00101.002"), "kept");
    EXPECT_FALSE(fs::exists(path("data_corr_1D/KE00101.003")));

    forms::clearMessages();
    forms::queueAnswer(forms::vbYes);
    w->CcalcCorr_Click();
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_NE(read("data_corr_2D/KE00201.002"), "kept");
    EXPECT_TRUE(fs::exists(path("data_corr_1D/KE00201.003")));
}

// Water, its background and the cadmium in the Berlin format with the line/column calibration: every
// rank starts from the same calibration map, so two ranks of the same counts give the same file, which
// the Berlin reader reads back; the background average is taken from the summed background.
TEST_F(BatchCorrectionTest, RanksOfTheSameCountsGiveTheSameBerlinFile) {
    g.batchSource = 8;
    g.idwrite = 8;
    g.namePrefix = "D";
    g.nameSuffix = ".001";
    // `edge` on the first column and the first row: the line/column pseudo-matrix of such a water map
    // is not its own pseudo-matrix (its corner leaves the accepted band).
    auto berlin = [this](const std::string& run, double counts, double edge) {
        BerlinMapLayout m;
        for (int i = 0; i < 64 * 64; ++i) m.values.push_back(i % 64 == 0 || i < 64 ? edge : counts);
        write("runs/D" + run + ".001", berlinMapText(m));
    };
    berlin("0000011", 100, 160); // water
    berlin("0000012", 5, 5);     // water background
    berlin("0000013", 1, 1);     // cadmium
    berlin("0000101", 50, 50);
    berlin("0000102", 50, 50);
    g.calibrateFiles(0) = "11";
    g.backgroundFiles(0) = "12";
    g.cadmiumFiles(0) = "13";
    g.C_runFile(1, 1) = "101";
    g.C_runFile(2, 1) = "102";
    w->CCalMethod.ListIndex(1);

    w->CcalcCorr_Click();

    EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    EXPECT_GT(g.bckav, 0);
    EXPECT_FLOAT_EQ(g.CadAv, 1);
    const std::string first = read("data_corr_2D/D0000101.002");
    const std::string second = read("data_corr_2D/D0000102.002");
    // The maps and errors, up to the record that names the sample file.
    const auto maps = [](const std::string& text) {
        const size_t from = text.find("%Counts");
        return text.substr(from, text.find("%TcarText") - from);
    };
    ASSERT_NE(first.find("%Errors"), std::string::npos);
    EXPECT_TRUE(maps(first) == maps(second));
    ASSERT_EQ(readBack("data_corr_2D/D0000101.002", 8), 0);
    EXPECT_EQ(g.nx, 64);
}

// Ranks whose files give their own cell size (ESRF images of 0.1 and 0.2 mm pixels), corrected without a
// beam-catcher radius, which the calibration preparation then takes from the context file: each
// rank keeps the cell size of its files, whatever the rank before it left in that file beside the radius.
// The second rank is corrected as it is alone (with the first rank's cell size, its scattering angle per
// cell was half as large).
TEST_F(BatchCorrectionTest, RanksWithoutABeamCatcherRadiusKeepTheCellSizesOfTheirFiles) {
    g.batchSource = 4;
    g.idwrite = 8;
    g.namePrefix = "ID";
    g.nameSuffix = ".edf";
    esrfRun("00201", "0.0001");
    esrfRun("00202", "0.0002");
    // The cell size and scattering angle per cell the second rank was corrected with.
    struct Corrected {
        float cell;
        double ratioCellDist;
    };
    const auto secondRank = [&](const std::vector<std::string>& runs) {
        fs::remove_all(path("data_corr_1D"));
        fs::remove_all(path("data_corr_2D"));
        for (size_t r = 1; r <= 2; ++r)
            g.C_runFile(static_cast<long>(r), 1) = r <= runs.size() ? runs[r - 1] : "";
        // No beam-catcher radius (the box refuses 0: the context gives it), and a context cell size other
        // than either rank's.
        g.EradBC = 0;
        for (int s = 1; s <= 20; ++s) g.Centre(s + 40) = 0;
        write("datv/MKQradBC.txt", "0 5\r\n");
        g.batchSource = 4;
        forms::clearMessages();
        w->CcalcCorr_Click();
        // ESRF ranks give no one-dimensional files, which is said.
        for (const std::string& m : forms::shownMessages())
            if (!m.starts_with("There is no one-dimensional file format")) ADD_FAILURE() << m;
        EXPECT_FALSE(read("data_corr_2D/ID00202.002").empty());
        return Corrected{g.Ecell, g.ratioCellDist};
    };
    const Corrected alone = secondRank({"00202"});
    EXPECT_EQ(alone.cell, 0.2f);
    EXPECT_DOUBLE_EQ(alone.ratioCellDist, static_cast<double>(0.2f) / 2500); // the images' distance, 2.5 m
    const Corrected both = secondRank({"00201", "00202"});
    EXPECT_EQ(both.cell, alone.cell);
    EXPECT_EQ(both.ratioCellDist, alone.ratioCellDist);
}

// A rank's files are the same whatever ranks run before it in its batch and whatever batches ran before:
// run alone, after another rank and again, the second ESRF rank gives the same 2-D file byte for byte, whose
// header names the beam centre typed in the batch window, which the rank is corrected with. The header gave
// the centre the window had loaded, until a batch of one rank ended by loading the input form, which read
// the centre again.
TEST_F(BatchCorrectionTest, ARanksFilesAreTheSameAloneAfterOtherRanksAndRunAgain) {
    w->Datatype.Text("ID01_ID02_(ESRF)");
    w->Datatype_Click();
    w->CoutFormat.Text("QN-KWE_Berlin");
    w->CoutFormat_Click();
    g.namePrefix = "ID";
    g.nameSuffix = ".edf";
    esrfRun("00201", "0.0001");
    esrfRun("00202", "0.0002");
    int enter = 13;
    w->TXc.Text("40");
    w->TXc_KeyPress(enter);
    w->TYc.Text("35");
    w->TYc_KeyPress(enter);
    const auto secondRank = [&](const std::vector<std::string>& runs) {
        fs::remove_all(path("data_corr_1D"));
        fs::remove_all(path("data_corr_2D"));
        for (size_t r = 1; r <= 2; ++r)
            g.C_runFile(static_cast<long>(r), 1) = r <= runs.size() ? runs[r - 1] : "";
        forms::clearMessages();
        w->CcalcCorr_Click();
        for (const std::string& m : forms::shownMessages())
            if (!m.starts_with("There is no one-dimensional file format")) ADD_FAILURE() << m;
        return read("data_corr_2D/ID00202.002");
    };
    const auto header = [](const std::string& text) { return text.substr(0, text.find("%Counts")); };
    const std::string alone = secondRank({"00202"});
    ASSERT_FALSE(alone.empty());
    EXPECT_NE(alone.find("\r\nBeamcenterX=40\r\nBeamcenterY=35\r\n"), std::string::npos) << header(alone);
    const std::vector<std::vector<std::string>> batches = {{"00201", "00202"}, {"00202"}, {"00201", "00202"}};
    for (const auto& runs : batches) {
        SCOPED_TRACE(runs.size() == 1 ? "alone again" : "after the first rank");
        const std::string again = secondRank(runs);
        EXPECT_EQ(header(again), header(alone));
        EXPECT_TRUE(again == alone);
    }
}

} // namespace

// A batch without correction files whose beam-catcher radius is 0 as the context left it (no radius of 0
// can be typed; the calibration preparation then takes the radius of the context file) is corrected with
// the cell size of its files, 10 mm for these 64 x 64 laboratory files, whatever cell size the run before
// left in force and in the context file beside the radius: the Q of the 1-D files does not depend on it.
TEST_F(BatchCorrectionTest, ARankWithoutABeamCatcherRadiusKeepsTheCellSizeOfItsFiles) {
    run("00101", 10);
    g.C_runFile(1, 1) = "00101";
    std::vector<std::string> curves;
    for (const float before : {5.0f, 10.0f}) {
        SCOPED_TRACE(before);
        fs::remove_all(path("data_corr_1D"));
        fs::remove_all(path("data_corr_2D"));
        g.Ecell = before;
        g.EradBC = 0;
        for (int s = 1; s <= 20; ++s) g.Centre(s + 40) = 0;
        write("datv/MKQradBC.txt", "0 " + plainText(before) + "\r\n");
        w->CcalcCorr_Click();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        EXPECT_EQ(g.Ecell, 10.0f);
        EXPECT_DOUBLE_EQ(g.ratioCellDist, 10.0 / 2000);
        curves.push_back(read("data_corr_1D/KE00101.003"));
        ASSERT_FALSE(curves.back().empty());
    }
    EXPECT_EQ(curves[0], curves[1]);
}
