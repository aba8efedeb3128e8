#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "masking/curve_store.h"
#include "masking/curves.h"
#include "masking/ffilter.h"
#include "masking/pixel_collector.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

const std::string kHeaderRow =
    " rank    index  data/monit        error    data/norm    data/norm       error      "
    "Icalc       raw data       error        Icalc     qx       qy        q ";
const std::string kUnitsRow =
    "                  QOLMIR         QOLMIR   scaled TAVLOK    TAVLOK      TAVLOK     "
    "              scaled                    scaled";

std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\r\n";
    return s;
}

bool wasShown(const std::string& message) {
    const auto& m = forms::shownMessages();
    return std::find(m.begin(), m.end(), message) != m.end();
}

struct StoredPoint {
    long i;
    float w, sum, err, model, qx, qy, q, x;
};

// The curve arrays as a regrouping leaves them: `ant` is set to a value no store may use.
void setPoints(const std::vector<StoredPoint>& points) {
    for (const StoredPoint& p : points) {
        g.wnt(p.i) = p.w;
        g.sumnt(p.i) = p.sum;
        g.ant(p.i) = -77;
        g.rnt(p.i) = p.err;
        g.modnt(p.i) = p.model;
        g.qxnt(p.i) = p.qx;
        g.qynt(p.i) = p.qy;
        g.qnt(p.i) = p.q;
        g.graphX(p.i) = p.x;
        g.xnt(p.i) = p.x;
    }
}

} // namespace

// One data file, /data/sample01.dat, of one curve of three points whose second holds no data, regrouped
// with a rectangle; the workspace window loaded after the start-up.
class CurveStoreTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        w = &forms::form<Form3>();
        forms::clearMessages();
        g.idebug = 0;
        g.MODEPROG = "0";
        g.Nbc = 4;
        g.ndlu = 1;
        g.nbCurves = 1;
        g.npcurve = 360;
        g.nlim = 3;
        g.idimf = 2;
        g.idsource = 1;
        g.imask = 1;
        // The role files read, as a restored input also records them in the list of paths.
        g.iRefFile = g.iCalFile = g.iBckFile = 1;
        g.nc(1) = g.C_fn(1) = "/data/empty.dat";
        g.nc(2) = g.C_fn(2) = "/data/water.dat";
        g.nc(3) = g.C_fn(3) = "/data/bck.dat";
        g.nc(5) = g.C_fn(5) = "/data/sample01.dat";
        g.Trans(1) = 0.94f;
        g.Trans(2) = 0.52f;
        g.Trans(3) = 1;
        g.Trans(5) = 0.5f;
        g.Monit(2) = 4;
        g.Monit(5) = 2;
        g.Dist(5) = 2000;
        g.Thick(2) = g.Thick(5) = 0.1f;
        g.nnormt = 1;
        const int32_t ixm[] = {10, 20, 30, 40};
        for (int v = 0; v < 4; ++v) g.IXM(v) = ixm[v];
        g.geomPar(28) = g.geomPar(29) = 64.5f;
        g.geomPar(3) = 6;
        g.geomPar(6) = 2000;
        g.geomPar(1) = 5;
        g.radBC = 4;
        g.Fw = 0;
        g.calav = 2;
        g.binning = 1;
        g.Ecell = 5;
        g.icomax = 3;
        g.meanMask = 7.5f;
        g.variance = 2.25f;
        g.MSD = 1.5f;
        g.msdRatio = 0.5477226f;
        g.graphX.redim(0, 11520, 0.0f);
        setPoints({{1, 2, 20, 0.5f, 0, 0.01f, 0.005f, 0.0125f, 1}, {3, 1, 4, 2, 3.5f, 0.02f, 0, 0.02f, 3}});
        historyBefore = readTextFile(g.histoPath);
        tmpBefore = tmpFiles();
    }
    std::string tmp(const std::string& name) const { return read("tmp/" + name); }
    bool inTmp(const std::string& name) const { return fs::exists(path("tmp/" + name)); }
    std::string recorded() const { return readTextFile(g.histoPath).substr(historyBefore.size()); }
    std::vector<std::string> tmpFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path("tmp")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Form3* w = nullptr;
    std::string historyBefore;
    std::vector<std::string> tmpBefore;
};

TEST_F(CurveStoreTest, TheFourFilesOfADataFileWithoutCalibrationDistance) {
    EXPECT_EQ(MKQstorg(), 0);
    EXPECT_TRUE(forms::shownMessages().empty());
    const std::vector<std::string> header = {
        "data files                                                         transmissions",
        "sample file        /data/sample01.dat     0.5",
        "correction files ",
        "buffer     file    /data/empty.dat     0.94",
        "nnormt =  1",
        "calibration file   /data/water.dat     0.52      Cell by cell calibration     ",
        "background file    /data/bck.dat     1",
        " ",
        "mask type 1   coordinates 10 20 30 40 0 0 0 0 ",
        "center coordinates  64.5 64.5",
        "beam catcher size   4",
        "wave-length         6",
        "S-D distance in mm  2000",
        "detector cell in mm 5",
        "Abs units factor    0",
        "geometry_mon_trans  0",
        "calibration average 2",
        "full solid angle    ",
        "G_mon_trans/cal_av  1",
        " ",
        "In the filter : ",
        "pixel number                   : 3.000",
        "average intensity <I>          : 7.500",
        "Variance  <(I-<I>)^2>           : 2.250",
        "Mean Square Deviation sqrt(Var): 1.500",
        "MSD/sqrt(<I>)                  : 0.548",
        " ",
        kHeaderRow,
        kUnitsRow,
    };
    // Point 2 holds no data: no line in any file.
    const std::vector<std::string> rows = {
        "   1        1    5.0000000    0.2500000   10.0000000       20.000    0.5000000        0.000       "
        "10.000        0.500        0.000   0.0100   0.0050   0.0125       10.000",
        "   3        3    2.0000000    1.0000000    4.0000000        4.000    2.0000000        3.500        "
        "4.000        2.000        3.500   0.0200   0.0000   0.0200        4.000",
    };
    std::vector<std::string> report = header;
    report.insert(report.end(), rows.begin(), rows.end());
    EXPECT_EQ(tmp("sample01_000F.txt"), lines(report));
    EXPECT_EQ(tmp("sample01_000q.txt"), lines({"1 0.0125000", "3 0.0200000"}));
    EXPECT_EQ(tmp("sample01_000I.txt"), lines({"10.000", "4.000"}));
    EXPECT_EQ(tmp("sample01_000.txt"),
              lines({"0.0125000  10.0000000  0.5000000", "0.0200000  4.0000000  2.0000000"}));
    std::vector<std::string> added;
    for (const std::string& name : tmpFiles())
        if (std::find(tmpBefore.begin(), tmpBefore.end(), name) == tmpBefore.end()) added.push_back(name);
    EXPECT_EQ(added, (std::vector<std::string>{"sample01_000.txt", "sample01_000F.txt", "sample01_000I.txt",
                                               "sample01_000q.txt"}));
    EXPECT_EQ(g.imultq, 3);
}

// With a calibration distance the normalised columns take G = geometry ratio / calibration average, and
// the last column the absolute-units factor.
TEST_F(CurveStoreTest, TheCalibratedFileTakesItsNormalisation) {
    g.Dist(2) = 1000;
    g.Trans(2) = 0.5f;
    g.Fw = 0.5f;
    EXPECT_EQ(MKQstorg(), 0);
    const std::string report = tmp("sample01_000F.txt");
    for (const char* line :
         {"Abs units factor    0.5\r\n", "geometry_mon_trans  8\r\n", "calibration average 2\r\n",
          "full solid angle    1.492078E-06\r\n", "G_mon_trans/cal_av  4\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
    EXPECT_NE(report.find(
                  "   1        1    5.0000000    0.2500000   40.0000000       80.000    2.0000000        "
                  "0.000       10.000        0.500        0.000   0.0100   0.0050   0.0125        5.000\r\n"),
              std::string::npos);
    EXPECT_EQ(tmp("sample01_000.txt"),
              lines({"0.0125000  40.0000000  2.0000000", "0.0200000  16.0000000  8.0000000"}));
    EXPECT_EQ(g.geomMonTrans, 8.0f);
    EXPECT_EQ(g.absFactor, 0.5f);
}

// The interactive input keeps the role files in their slots only: the report names them from there.
// The filter's statistics in the report count the cells of the Q-extension zone (stored with no
// intensity) in the pixel number only: the average and the variance are over the cells counted.
TEST_F(CurveStoreTest, TheFiltersStatisticsLeaveTheQExtensionCellsOut) {
    g.nx = g.ny = 64;
    g.inxny = 64 * 64;
    // Columns 10 to 21 of rows 30 to 40 hold 4 and 2 by turns (mean 3, variance 1); the Q extension widens
    // the columns to 6 .. 25, whose further 88 cells hold 5.
    for (int x = 1; x <= 64; ++x)
        for (int y = 1; y <= 64; ++y) {
            const int32_t p = (x - 1) * 64 + y;
            g.SampleInt(p) = x >= 10 && x <= 21 ? (x % 2 == 0 ? 4.0f : 2.0f) : 5.0f;
            g.SampleErr(p) = 1;
        }
    const int32_t box[] = {10, 21, 30, 40};
    for (int v = 0; v < 4; ++v) g.IXM(v) = g.JXM(v) = box[v];
    g.qext = "ON";
    g.subpix = "OFF";
    ASSERT_EQ(MKQRGT(), 0);
    ASSERT_EQ(g.icomax, 12 * 11 + 8 * 11);
    EXPECT_EQ(MKQstorg(), 0);
    const std::string report = tmp("sample01_000F.txt");
    for (const char* line :
         {"pixel number                   : 220.000\r\n", "average intensity <I>          : 3.000\r\n",
          "Variance  <(I-<I>)^2>           : 1.000\r\n", "Mean Square Deviation sqrt(Var): 1.000\r\n",
          "MSD/sqrt(<I>)                  : 0.577\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
}

TEST_F(CurveStoreTest, TheReportNamesTheRoleFilesChosen) {
    g.nc(1) = g.nc(2) = g.nc(3) = "";
    g.C_fn(1) = "/data/ec.dat";
    g.C_fn(2) = "/data/w.dat";
    g.C_fn(3) = "/data/old_background.dat";
    g.iRefFile = g.iCalFile = 1;
    g.iBckFile = 0;
    EXPECT_EQ(MKQstorg(), 0);
    const std::string report = tmp("sample01_000F.txt");
    for (const char* line :
         {"\r\nbuffer     file    /data/ec.dat     0.94\r\n", "\r\ncalibration file   /data/w.dat     0.52 ",
          "\r\nbackground file         1\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
}

// A data file without thickness cannot be normalised: a warning, and its curves as they are (G = 1).
TEST_F(CurveStoreTest, AZeroThicknessIsWarnedAndLeavesTheDataUnscaled) {
    g.Dist(2) = 1000;
    g.Thick(5) = 0;
    EXPECT_EQ(MKQstorg(), 0);
    EXPECT_TRUE(wasShown("The thickness, transmission or monitor of data file 1 is 0:\n\r"
                         "its grouped data are stored without normalisation (G = 1)"));
    const std::string report = tmp("sample01_000F.txt");
    EXPECT_NE(report.find("geometry_mon_trans  0\r\n"), std::string::npos);
    EXPECT_NE(report.find("full solid angle    \r\nG_mon_trans/cal_av  1\r\n"), std::string::npos);
    EXPECT_EQ(tmp("sample01_000.txt"),
              lines({"0.0125000  10.0000000  0.5000000", "0.0200000  4.0000000  2.0000000"}));
    EXPECT_EQ(g.geomMonTrans, 0.0f);
}

// A store whose files would hold numbers beyond the single floats is refused, saying which value took them
// there: nothing is written or recorded. A data file's monitor of 1E-37, a calibration monitor of 3.4E+38 or
// a water factor of 1E+30 gave files of "Infinity".
TEST_F(CurveStoreTest, NumbersBeyondTheSingleFloatsAreNotStored) {
    const struct {
        const char* name;
        std::function<void()> setup;
        std::string said; // after "would hold numbers beyond the single floats: "
    } cases[] = {
        {"a data file's monitor of 2E-38", [] { g.Monit(5) = 2e-38f; },
         "their columns per monitor divide the intensities by the monitor of data file 1, 2E-38."},
        {"a calibration monitor of 3.4E+38",
         [] {
             g.Dist(2) = 1000;
             g.Monit(2) = 3.4e38f;
         },
         "their normalised columns multiply the intensities by G_mon_trans/cal_av, the ratio of the factors "
         "(transmission x monitor x thickness / distance^2) of the calibration (water) and of data file 1 "
         "over the calibration average 2.\n\rTheir monitors lie furthest apart: 3.4E+38 for the calibration "
         "(water), 2 for data file 1."},
        {"a water factor of 1E+38", [] { g.Fw = 1e38f; },
         "their scaled column multiplies the intensities by the water factor 1E+38."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        w->Cxystorg_Click();
        int enter = 13;
        w->TStorgSuffixa_KeyPress(enter);
        EXPECT_EQ(g.lstat, 1);
        EXPECT_EQ(forms::shownMessages(),
                  std::vector<std::string>{"The grouped data files " + path("tmp/sample01_000") +
                                           "*.txt would hold numbers beyond the single floats: " + c.said +
                                           "\n\rNone of the grouped data files of this store is written."});
        EXPECT_EQ(tmpFiles(), tmpBefore);
        EXPECT_EQ(recorded(), "");
    }
}

TEST_F(CurveStoreTest, BaseNames) {
    const struct {
        const char* path;
        bool whole;
        const char* base;
    } cases[] = {
        {"/data/sample01.dat", false, "sample01"},
        {"C:\\data\\sample01.dat", false, "sample01"},
        {"/data/sample.dat.txt", false, "sample.dat"},
        {"/ill/012345", true, "012345"},
        {"/ill/run.001", true, "run.001"},
        {"noext", false, "noext"},
        {"/data/.hidden", false, ".hidden"},
    };
    for (const auto& c : cases) EXPECT_EQ(curvestore::baseName(c.path, c.whole), c.base) << c.path;
    EXPECT_EQ(curvestore::uniqueNames({"sample", "Sample", "sample_2", "other", "sample"}),
              (std::vector<std::string>{"sample", "Sample_3", "sample_2", "other", "sample_4"}));

    g.nc(5) = "/data/sample.dat.txt";
    EXPECT_EQ(MKQstorg(), 0);
    for (const char* name :
         {"sample.dat_000F.txt", "sample.dat_000q.txt", "sample.dat_000I.txt", "sample.dat_000.txt"})
        EXPECT_TRUE(inTmp(name)) << name;
}

// Two data files of one base name keep apart; a data file without data is reported and passed over, the
// files after it are stored. It gets no file (its curve files were left empty, its report with its
// header); with no data file of data, the store writes nothing.
TEST_F(CurveStoreTest, EachDataFileIsStoredUnderItsOwnName) {
    g.ndlu = 3;
    g.nbCurves = 3;
    g.nc(5) = "/a/sample.dat";
    g.nc(6) = "/b/sample.dat";
    g.nc(7) = "/c/sample.dat";
    g.Monit(6) = g.Monit(7) = 1;
    // File 2 (points 361..363) has none; file 3 one point at 721.
    setPoints({{721, 1, 9, 3, 0, 0, 0, 0.03f, 721}});
    EXPECT_EQ(MKQstorg(), 0);
    EXPECT_EQ(
        forms::shownMessages(),
        std::vector<std::string>{"No intensity in file   " + path("tmp/sample_2_000.txt") +
                                 "\n\rTheir grouped data files are not written; those of the other data "
                                 "files are."});
    EXPECT_EQ(tmp("sample_000I.txt"), lines({"10.000", "4.000"}));
    for (const char* end : {".txt", "F.txt", "q.txt", "I.txt"})
        EXPECT_FALSE(inTmp(std::string("sample_2_000") + end)) << end;
    EXPECT_EQ(tmp("sample_3_000I.txt"), lines({"9.000"}));
    EXPECT_EQ(tmp("sample_3_000q.txt"), lines({"721 0.0300000"}));

    for (long i : {1L, 3L, 721L}) g.wnt(i) = 0;
    forms::clearMessages();
    const std::vector<std::string> before = tmpFiles();
    w->TStorgSuffixa.Text("none");
    EXPECT_EQ(MKQstorg(), 1);
    std::string said;
    for (const char* name : {"sample", "sample_2", "sample_3"})
        said += "No intensity in file   " + path("tmp/" + std::string(name) + "_none.txt") + "\n\r";
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{said + "None of the grouped data files of this store is written."});
    EXPECT_EQ(tmpFiles(), before);
}

// The sector_Angle column shows the angle, without the key offsets of the file and of the sector.
TEST_F(CurveStoreTest, TheAngleColumnHoldsTheAngle) {
    g.imask = 4;
    g.ndlu = 2;
    g.nbCurves = 4;
    g.npixfile = 500000;
    g.nlim = 1;
    g.nc(6) = "/data/sample02.dat";
    g.Monit(6) = 1;
    // Point 1 of sector 2 of file 2.
    const long i = (1 * 2 + 1) * 360 + 1;
    setPoints({{i, 1, 6, 1, 0, 0, 0, 0.05f, 0}});
    g.xnt(i) = 500000 + 360 + 45.5f;
    EXPECT_EQ(MKQstorg(), 0);
    const std::string report = tmp("sample02_000F.txt");
    EXPECT_NE(report.find(" rank    angle  data/monit"), std::string::npos);
    EXPECT_NE(report.find("\r\n   1    45.50    6.0000000"), std::string::npos);
    EXPECT_EQ(tmp("sample02_000.txt"), lines({"45.50  6.0000000  1.0000000"}));
}

TEST_F(CurveStoreTest, SuffixesThatLeaveTmpAreRefused) {
    for (const char* good : {"000", "a.b", "x_1", ""}) EXPECT_FALSE(curvestore::suffixRefusal(good)) << good;
    const std::vector<std::string> before = tmpFiles();
    for (const char* bad : {"../x", "a/b", "a\\b", "c:x", "..", "a..b"}) {
        SCOPED_TRACE(bad);
        forms::clearMessages();
        w->Cxystorg_Click();
        w->TStorgSuffixa.Text(bad);
        EXPECT_EQ(TStorgSuffixa_f(), 1);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0], *curvestore::suffixRefusal(bad));
        // Nothing recorded or written; the suffix can be typed again.
        EXPECT_EQ(recorded(), "");
        EXPECT_TRUE(w->TStorgSuffixa.Visible());
        forms::clearMessages();
        EXPECT_EQ(replayStoreRecord(bad), 1);
        EXPECT_EQ(forms::shownMessages().size(), 1u);
    }
    EXPECT_EQ(tmpFiles(), before);
    EXPECT_FALSE(fs::exists(path("x_000F.txt")));
    EXPECT_EQ(curvestore::suffixRefusal("../x").value(),
              "The suffix \"../x\" cannot be used:\n\rthe grouped data files are named after it in the tmp "
              "directory,\n\rso it may hold no \"/\", \"\\\", \":\" or \"..\"");
}

// A suffix the history file cannot give back as typed is refused in the box, with the reason, as one that
// leaves tmp is: a blank (the record wrote it "_", so the replay named other files: "run_1" for "run 1"),
// a keyword or end mark of the history file, which the replay takes for a step or the end where the suffix
// is due, or one that stands between commas (the replay's look-ahead reads a line's parts as items, quotes
// dropped). Nothing is recorded or written. Suffixes the box has always taken, a comma included, stay.
TEST_F(CurveStoreTest, SuffixesTheHistoryCannotGiveBackAreRefused) {
    for (const char* good : {"000", "a,b", "x_1", "fit", "FITS", "end_1", ",", ""})
        EXPECT_FALSE(curvestore::suffixRefusal(good)) << good;
    const std::string blank =
        "the history file records it as one field of a line,\n\rso it may hold no blank";
    const auto keyword = [](const std::string& word) {
        return "\"" + word + "\" is a keyword of the history file,\n\rwhose replay would read it as a step";
    };
    const auto endMark = [](const std::string& word) {
        return "\"" + word + "\" is an end mark of the history file,\n\rwhose replay would end there";
    };
    const std::vector<std::string> before = tmpFiles();
    const std::pair<std::string, std::string> cases[] = {
        {"run 1", blank},
        {" 000", blank},
        {"FIT", keyword("FIT")},
        {"Filter", keyword("Filter")},
        {"FitTest", keyword("FitTest")},
        {"EnterData", keyword("EnterData")},
        {"end", endMark("end")},
        {"END", endMark("END")},
        {"x,FIT", keyword("FIT")},
        {"\"Hole\"", keyword("Hole")},
    };
    for (const auto& [bad, why] : cases) {
        SCOPED_TRACE(bad);
        const std::optional<std::string> refusal = curvestore::suffixRefusal(bad);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(*refusal, "The suffix \"" + bad + "\" cannot be used:\n\r" + why);
        forms::clearMessages();
        w->Cxystorg_Click();
        w->TStorgSuffixa.Text(bad);
        int enter = 13;
        w->TStorgSuffixa_KeyPress(enter);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{*refusal});
        EXPECT_EQ(recorded(), "");
        EXPECT_TRUE(w->TStorgSuffixa.Visible());
        forms::clearMessages();
        EXPECT_EQ(replayStoreRecord(bad), 1);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{*refusal});
    }
    EXPECT_EQ(tmpFiles(), before);
}

// The store controls: "store group" gives way to the suffix; the label stores, records the step and puts
// the button back; Enter in the box stores in the ordinary mode.
TEST_F(CurveStoreTest, TheStoreControls) {
    EXPECT_EQ(w->Cxystorg.ToolTipText(), "Record the grouped data in files in the  tmp  directory");
    EXPECT_EQ(w->TStorgSuffixa.ToolTipText(), "Suffix for the grouped data files");
    g.nseqrank = 1;
    w->Cxystorg.Visible(true);
    w->Cxystorg_Click();
    EXPECT_FALSE(w->Cxystorg.Visible());
    EXPECT_TRUE(w->LStorgSuffixa.Visible());
    EXPECT_TRUE(w->TStorgSuffixa.Visible());

    w->TStorgSuffixa.Text("abc");
    w->LStorgSuffixa_Click();
    EXPECT_EQ(recorded(), "Store QOLMIR\r\nabc\r\n");
    EXPECT_TRUE(inTmp("sample01_abcF.txt"));
    EXPECT_TRUE(w->Cxystorg.Visible());
    EXPECT_FALSE(w->LStorgSuffixa.Visible());
    EXPECT_FALSE(w->TStorgSuffixa.Visible());

    // A second store through the label records the step once; Enter records its own step.
    w->Cxystorg_Click();
    w->LStorgSuffixa_Click();
    g.MODEPROG = "V_QOLMIR3";
    w->TStorgSuffixa.Text("xyz");
    int key = 13;
    w->TStorgSuffixa_KeyPress(key);
    EXPECT_EQ(g.MODEPROG, "0");
    EXPECT_TRUE(inTmp("sample01_xyz.txt"));
    EXPECT_EQ(read("datv/store_seq.txt"), "Store_group\r\nStore_file\r\n");
    EXPECT_EQ(recorded(), "Store QOLMIR\r\nabc\r\nStore QOLMIR\r\nabc\r\nStore QOLMIR\r\nxyz\r\n");

    // Another mode writes no curve file, only the record.
    g.MODEPROG = " ";
    const auto files = tmpFiles();
    w->TStorgSuffixa.Text("blank");
    EXPECT_EQ(TStorgSuffixa_f(), 0);
    EXPECT_EQ(tmpFiles().size(), files.size());
}

// A replayed record puts its suffix into the box and stores, without recording the step again.
// A replayed record stores as Enter in the suffix box did: the files under its suffix, the record
// again, and the serial-run step while a serial run is prepared.
TEST_F(CurveStoreTest, AReplayedRecordStoresWithItsSuffixAndIsRecordedAgain) {
    g.nseqrank = 1;
    EXPECT_EQ(replayStoreRecord("007"), 0);
    EXPECT_EQ(w->TStorgSuffixa.Text(), "007");
    EXPECT_TRUE(inTmp("sample01_007F.txt"));
    EXPECT_EQ(recorded(), "Store QOLMIR\r\n007\r\n");
    EXPECT_EQ(read("datv/store_seq.txt"), "Store_file\r\n");
}

TEST_F(CurveStoreTest, OneDimensionalLinesOfTheBerlinAndLaboratorySources) {
    using curvestore::oneDimensionalLine;
    EXPECT_EQ(oneDimensionalLine(8, 0.0125f, 10, 0.5f, 1), " 1.250e-02,  1.000e+01,  5.000e-01,  0.000e+00");
    EXPECT_EQ(oneDimensionalLine(8, 0, 0, 0, 2), " 0.000e+00,  0.000e+00,  0.000e+00,  0.000e+00");
    EXPECT_EQ(oneDimensionalLine(1, 0.0125f, -10, 0.5f, 7), " 1.250e-02 -1.000e+01  5.000e-01  0.000e+00 7");
    EXPECT_EQ(oneDimensionalLine(2, 0, 0, 0, 12), " 0.000e+00  0.000e+00  0.000e+00  0.000e+00 12");
    EXPECT_FALSE(oneDimensionalLine(5, 1, 1, 1, 1));
}

// The batch correction's file: every point of the first curve, one with no data as zeros, divided by
// the net calibration average under water normalisation.
TEST_F(CurveStoreTest, TheBatchRunsFileInTheOneDimensionalFormat) {
    g.MODEPROG = "V_QOLMIR3";
    g.nxLim = 3;
    g.Wnorm = "on";
    g.calavnet = 2;
    g.namePrefix = "D";
    g.runName = "0001234";
    fs::create_directory(path("data_corr_1D"));
    for (int16_t source : {8, 1}) {
        g.idsource = source;
        EXPECT_EQ(TStorgSuffixa_f(), 0);
        const std::string expected = source == 8 ? lines({" 1.250e-02,  5.000e+00,  2.500e-01,  0.000e+00",
                                                          " 0.000e+00,  0.000e+00,  0.000e+00,  0.000e+00",
                                                          " 2.000e-02,  2.000e+00,  1.000e+00,  0.000e+00"})
                                                 : lines({" 1.250e-02  5.000e+00  2.500e-01  0.000e+00 1",
                                                          " 0.000e+00  0.000e+00  0.000e+00  0.000e+00 2",
                                                          " 2.000e-02  2.000e+00  1.000e+00  0.000e+00 3"});
        EXPECT_EQ(read("data_corr_1D/D0001234.003"), expected) << source;
    }
    EXPECT_EQ(g.ConvBer, "yes");
    EXPECT_EQ(g.nlim, 3);
    EXPECT_EQ(recorded(), "Store QOLMIR\r\n000\r\nStore QOLMIR\r\n000\r\n");

    // A source without a one-dimensional format is told so; nothing is written.
    fs::remove(path("data_corr_1D/D0001234.003"));
    g.idsource = 5;
    g.SourceNames(4) = "ID01_ID02_(ESRF)";
    EXPECT_EQ(TStorgSuffixa_f(), 1);
    EXPECT_TRUE(wasShown("There is no one-dimensional file format for the data source ID01_ID02_(ESRF):\n\r" +
                         path("data_corr_1D/D0001234.003") + " is not written"));
    EXPECT_FALSE(fs::exists(path("data_corr_1D/D0001234.003")));
}

// A batch run whose curve holds no point of data is told so, as the report store tells it, and leaves no
// file of zeros: its file, an earlier one of the same name included, is left empty.
TEST_F(CurveStoreTest, ABatchRunWithoutAnyPointOfDataIsToldAndWritesNoZeros) {
    g.MODEPROG = "V_QOLMIR3";
    g.nxLim = 3;
    g.Wnorm = "off";
    g.namePrefix = "KQ";
    g.runName = "00042";
    g.wnt(1) = g.wnt(3) = 0;
    fs::create_directory(path("data_corr_1D"));
    write("data_corr_1D/KQ00042.003", " 1.000e-02  5.000e+00  1.000e+00  0.000e+00 1\r\n");
    EXPECT_EQ(TStorgSuffixa_f(), 1);
    const std::string file = path("data_corr_1D/KQ00042.003");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "No intensity in file   " + file);
    EXPECT_EQ(read("data_corr_1D/KQ00042.003"), "");
    EXPECT_EQ(recorded(), "Store QOLMIR\r\n000\r\n");
}

// A batch run's file that would hold numbers beyond the single floats is told so, naming the value, and
// left empty as one without data: an intensity divided by a net calibration average of 2E-38 was written as
// "Infinity".
TEST_F(CurveStoreTest, ABatchRunBeyondTheSingleFloatsIsToldAndWritesNoInfinity) {
    g.MODEPROG = "V_QOLMIR3";
    g.nxLim = 3;
    g.Wnorm = "on";
    g.calavnet = 2e-38f;
    g.namePrefix = "KQ";
    g.runName = "00042";
    fs::create_directory(path("data_corr_1D"));
    EXPECT_EQ(TStorgSuffixa_f(), 1);
    const std::string file = path("data_corr_1D/KQ00042.003");
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{"The file " + file +
                                       " would hold numbers beyond the single floats: its intensities are "
                                       "divided by the net calibration average 2E-38."});
    EXPECT_EQ(read("data_corr_1D/KQ00042.003"), "");
}

namespace {

void pixel(long p, int32_t x, int32_t y, double a, double var) {
    g.ixPix(p) = x;
    g.iyPix(p) = y;
    g.absPix(p) = x;
    g.aPix(p) = a;
    g.varPix(p) = var;
    g.wPix(p) = 1;
}

} // namespace

// What is stored does not depend on the ordinate the graph shows: a regrouping of detector data and the
// points of a curve read, each with the linear ordinate and with others.
TEST_F(CurveStoreTest, TheStoredIntensityIsIndependentOfTheOrdinateShown) {
    auto storedWith = [&](int16_t ordinate, int16_t (*compute)()) {
        g.iscalOrdi = g.iscalAbs = 1;
        g.iscalOrdi = ordinate;
        EXPECT_EQ(compute(), 0);
        EXPECT_EQ(MKQstorg(), 0);
        return tmp("sample01_000F.txt") + tmp("sample01_000I.txt") + tmp("sample01_000.txt");
    };
    auto regroup = [] {
        for (long i = 1; i <= 11520; ++i) g.errnt(i) = g.wnt(i) = g.bnt(i) = 0;
        return PGRGCALC2();
    };

    // A rectangle over columns 10 and 11 of a 128 x 128 map.
    g.idimformat = 2;
    g.nx = g.ny = 128;
    g.imult = 2;
    g.npixfile = 1000001;
    g.Centre(5) = g.Centre(25) = 64;
    g.ratioEmb(5) = 1;
    g.pil = 1;
    g.ratioCellDist = 0.01;
    g.iiq = 1;
    g.xyscale(1) = 1;
    g.xmin = 0;
    g.nlim = 20;
    g.icomax = 4;
    pixel(1, 10, 30, 4, 1);
    pixel(2, 10, 31, 6, 4);
    pixel(3, 10, 40, 11, 9);
    pixel(4, 11, 30, 8, 16);
    g.pixelListGen = 0;
    const std::string linear = storedWith(1, regroup);
    EXPECT_NE(linear.find("\r\n  10       10    3.5000000"), std::string::npos) << linear;
    for (int16_t ordinate : {2, 3, 4}) EXPECT_EQ(storedWith(ordinate, regroup), linear) << ordinate;

    // Curve points read: intensity 100 / i at Q = 0.01 i.
    g.idimf = g.idimformat = 1;
    g.imask = 3;
    g.iiq = 2;
    g.qext = "OFF";
    for (long i = 1; i <= 20; ++i) {
        g.xnt(i) = static_cast<float>(i);
        g.amt(i) = 100.0f / i;
        g.rnt(i) = 1;
        g.jfnt(i) = 1;
        g.graphX(i) = g.absPoint(i) = 0.01f * i;
    }
    auto points = [] {
        for (long i = 1; i <= 11520; ++i) g.wnt(i) = 0;
        return PGRGCALC1();
    };
    const std::string read1D = storedWith(1, points);
    EXPECT_NE(read1D.find("\r\n   4        0   12.5000000"), std::string::npos) << read1D;
    for (int16_t ordinate : {3, 4}) EXPECT_EQ(storedWith(ordinate, points), read1D) << ordinate;
    // The Q of a point read is its abscissa.
    EXPECT_EQ(tmp("sample01_000q.txt").substr(0, 13), "1 0.0100000\r\n");
    EXPECT_FLOAT_EQ(g.qnt(20), 0.2f);
}

// The regrouping modes store the curve of the data shown as soon as their ring is applied.
class StoreOnTheSampleTest : public ClassicSampleTest {};

TEST_F(StoreOnTheSampleTest, TheRegroupingModesStoreTheirCurve) {
    g.MODEPROG = "V_QOLMIR1";
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    const std::string report = read("tmp/KQsphere_000F.txt");
    EXPECT_EQ(report.substr(0, 18), "data files        ");
    // The ring's points, each a row after the 29 header lines.
    EXPECT_GT(std::count(report.begin(), report.end(), '\n'), 29 + 20);
    EXPECT_NE(readTextFile(g.histoPath).find("Store QOLMIR\r\n000\r\n"), std::string::npos);
}

// A store with no curve to store writes no file and records nothing, by hand or in a replay, whose stop
// is at its line. A history whose "Filter" record was lost, so that the store followed the data input,
// said "No intensity in file", yet left KQsphere_x.txt, _xI.txt and _xq.txt empty and _xF.txt with its
// header, and the next store played.
TEST_F(StoreOnTheSampleTest, AStoreWithoutCurvesWritesNothingAndStopsTheReplay) {
    const auto storedFiles = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path("tmp")))
            if (e.path().filename().string().starts_with("KQsphere_")) names.push_back(e.path().filename());
        return names;
    };
    const std::string nothingStored = "\n\rNone of the grouped data files of this store is written.";
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    const std::string input = readTextFile(g.histoPath);

    forms::clearMessages();
    storeGroup("x");
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"No intensity in file   " +
                                                               path("tmp/KQsphere_x.txt") + nothingStored});
    EXPECT_EQ(storedFiles(), std::vector<std::string>{});
    EXPECT_EQ(readTextFile(g.histoPath), input);
    EXPECT_EQ(read("datv/store_seq.txt"), "");

    const int storeLine = static_cast<int>(std::count(input.begin(), input.end(), '\n')) + 2;
    const std::vector<std::string> shown =
        replayInFreshProgram(input + "Store QOLMIR\r\nx\r\nStore QOLMIR\r\ny\r\n");
    EXPECT_EQ(shown, std::vector<std::string>{"The replay of treatment.txt stops at line " +
                                              std::to_string(storeLine) + ":\n\rNo intensity in file   " +
                                              path("tmp/KQsphere_x.txt") + nothingStored});
    EXPECT_EQ(storedFiles(), std::vector<std::string>{});
    EXPECT_EQ(readTextFile(g.histoPath).find("Store QOLMIR"), std::string::npos);
}

// The input confirmed again with another beam centre redraws the map, not the curves: a store then wrote
// the curve of the centre before under a report header naming the new one, and its replay did the same.
// The store says the filter must be applied again and writes and records nothing; once it is applied the
// store holds the curve about the new centre, a fresh program's, and the session's history replays to it.
TEST_F(StoreOnTheSampleTest, AStoreAfterTheInputChangedHoldsTheCurveOfTheInputInForce) {
    const auto stored = [&](const std::string& suffix) {
        std::string files;
        for (const char* end : {".txt", "q.txt", "I.txt", "F.txt"}) {
            std::string text = read("tmp/KQsphere_" + suffix + end);
            for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
                text.replace(at, dir.size(), "<dir>/");
            files += text;
        }
        return files;
    };
    const auto centreX = [&](const std::string& x) { f->CentrXData[0].Text(x); };
    f->CReadFiles_Click();
    centreX("64.56");
    f->EnterDataOK_Click();
    applyRing();
    storeGroup("moved");
    const std::string fresh = stored("moved");
    ASSERT_NE(fresh.find("center coordinates  64.56 64.5\r\n"), std::string::npos);

    ClassicSampleTest::SetUp();
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    storeGroup("first");
    const std::string first = stored("first");
    centreX("64.56");
    f->EnterDataOK_Click();
    forms::clearMessages();
    storeGroup("moved");
    EXPECT_EQ(
        forms::shownMessages(),
        std::vector<std::string>{
            "The grouped data were regrouped before the data input was confirmed again: apply the "
            "filter again (\"OK\" in the 'mask/filter' window), then store them.\n\rNone of the grouped "
            "data files of this store is written."});
    EXPECT_FALSE(fs::exists(path("tmp/KQsphere_movedF.txt")));
    EXPECT_EQ(readTextFile(g.histoPath).find("Store QOLMIR\r\nmoved"), std::string::npos);

    // The filter window opened from the workspace, as the user opens it, and its OK.
    forms::form<Form3>().Bfilter_Click();
    applyRing();
    storeGroup("moved");
    const std::string live = stored("moved");
    EXPECT_TRUE(live == fresh) << firstDifference(live, fresh);
    EXPECT_NE(live.substr(live.find("\r\n")), first.substr(first.find("\r\n")));

    EXPECT_EQ(replayInFreshProgram(readTextFile(g.histoPath)), std::vector<std::string>{});
    EXPECT_TRUE(stored("moved") == fresh) << firstDifference(stored("moved"), fresh);
}

namespace {

// The rows of a report after its header, without the two "Icalc" columns (the model's, 0 before a fit).
std::vector<std::string> reportRowsWithoutModel(const std::string& report) {
    std::vector<std::string> rows;
    size_t at = 0;
    for (int line = 0; at < report.size(); ++line) {
        const size_t end = report.find("\r\n", at);
        const std::string row = report.substr(at, end - at);
        at = end == std::string::npos ? report.size() : end + 2;
        if (line < 29) continue;
        std::istringstream items(row);
        std::string item, kept;
        for (int column = 1; items >> item; ++column)
            if (column != 8 && column != 11) kept += item + " ";
        rows.push_back(kept);
    }
    return rows;
}

struct DrawnPoint {
    int32_t idx;
    float x, y;
    bool operator==(const DrawnPoint&) const = default;
};

std::vector<DrawnPoint> drawnPoints() {
    std::vector<DrawnPoint> points;
    for (int i = 1; i <= g.ptCount; ++i) points.push_back({g.ptIdx(i), g.ptX(i), g.ptY(i)});
    return points;
}

} // namespace

// A one-dimensional model fitted to the ring's curve leaves the curve as the regrouping made it: stored
// before and after the fit, the files hold the same points, and the ln(Q)/ln(I) graph (the background
// left on) draws the points it draws without a fit, with the model over them.
TEST_F(StoreOnTheSampleTest, AOneDimensionalFitLeavesTheRegroupedCurveWhole) {
    const auto store = [&](const std::string& suffix) {
        Form3& w = forms::form<Form3>();
        w.Cxystorg_Click();
        w.TStorgSuffixa.Text(suffix);
        int enter = 13;
        w.TStorgSuffixa_KeyPress(enter);
    };
    const auto ring = [&] {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
    };

    // The files a store writes, by their ends.
    const auto stored = [&](const std::string& suffix) {
        std::map<std::string, std::string> files;
        for (const char* end : {".txt", "q.txt", "I.txt", "F.txt"})
            files[end] = read("tmp/KQsphere_" + suffix + end);
        return files;
    };

    ring();
    store("lin");
    const std::map<std::string, std::string> linear = stored("lin");
    logLogGraph();
    store("log");
    const std::string logLogFile = read("tmp/KQsphere_log.txt");
    const std::vector<DrawnPoint> logLog = drawnPoints();
    ASSERT_GT(logLog.size(), 20u);

    ClassicSampleTest::SetUp();
    ring();
    ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "4.4", "5"));
    forms::form<FFit>().FitOK_Click();
    ASSERT_GT(g.lclast, 0) << "the fit ran";
    store("after1d");
    const std::map<std::string, std::string> fitted = stored("after1d");
    for (const char* file : {".txt", "q.txt", "I.txt"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(std::count(linear.at(file).begin(), linear.at(file).end(), '\n'), 96);
        EXPECT_EQ(fitted.at(file), linear.at(file));
    }
    EXPECT_EQ(reportRowsWithoutModel(fitted.at("F.txt")), reportRowsWithoutModel(linear.at("F.txt")));

    // The fit's results stay its own whatever graph shows the curve: the panel's khi2 and the report.
    const double panelKhi2 = g.agopm + g.agopp;
    const int32_t fitPoints = g.khi2km;
    const std::string report = read("final_matrix.txt");

    // The graph takes the fitted background off the curve unless told not to: the curve as drawn before.
    FMenuScal& settings = forms::form<FMenuScal>();
    if (g.ibacksub == 1) settings.CBackSub_Click();
    ASSERT_EQ(g.ibacksub, 0);
    logLogGraph();
    EXPECT_EQ(drawnPoints(), logLog);
    EXPECT_EQ(g.agopm + g.agopp, panelKhi2);
    EXPECT_EQ(g.khi2km, fitPoints);
    EXPECT_EQ(read("final_matrix.txt"), report);
    // The model over them: taken where each point lies on the graph it was fitted on. The sphere's rings
    // run deeper than the sample's smeared ones, so a few points at the minima stand apart.
    int near = 0;
    for (const DrawnPoint& p : logLog)
        near += std::abs(g.bnt(p.idx) - g.ant(p.idx)) <= 0.3f * std::abs(g.ant(p.idx)) + 0.5f;
    EXPECT_GT(near, 0.8 * static_cast<double>(logLog.size()));
    store("logafter");
    EXPECT_EQ(read("tmp/KQsphere_logafter.txt"), logLogFile);
}

// The stored curve of the sample set, the reference subtracted, holds the errors of the correction's rule:
// the data's and the reference's counting errors added, (sqrt I + q sqrt Ref), not in quadrature (25 to 29 %
// smaller in these cells). A rectangle one row high makes each point one cell.
TEST_F(StoreOnTheSampleTest, TheStoredErrorsAddTheReferencesCountingError) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyFilter("rectangle_H", {"20", "24", "40", "40"});
    storeGroup("e");
    ASSERT_TRUE(forms::shownMessages().empty()) << forms::shownMessages().front();
    // Computed with python3 from the raw counts of sample/KQsphere.dat (I), KQempty_cell.dat (Ref),
    // KQwater.dat (W) and KQbackground.dat (B) in the cells (20..24, 40), monitors, thicknesses and
    // distances all alike: the calibration average 369.4393 and background average 1.204813 over the
    // water's cells from 0.5 to 1.7 times its mean, q = 0.83 / 0.94, s = 0.52 / 1, the net average
    // calav - s bckav; per cell I' = (I - q Ref) / e and E = (sqrt I + q sqrt Ref) / e + I' (sqrt W + s sqrt
    // B) / (W - s B), e = (W - s B) / net; stored times G = (0.52 / 0.83) / calav. The errors in quadrature,
    // sqrt(I + q^2 Ref), would give 0.0088692, 0.0103331, 0.0101060, 0.0056313, 0.0095720.
    const struct {
        double q, I, E;
    } expected[] = {{0.1321944, 0.0043846, 0.0123999},
                    {0.1299473, 0.0145847, 0.0141100},
                    {0.1277111, 0.0212564, 0.0134736},
                    {0.1254868, 0.0011966, 0.0079228},
                    {0.1232750, 0.0096994, 0.0132033}};
    const std::vector<std::string> rows = crlfLines(read("tmp/KQsphere_e.txt"));
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t k = 0; k < rows.size(); ++k) {
        std::istringstream in(rows[k]);
        double q = 0, I = 0, E = 0;
        in >> q >> I >> E;
        EXPECT_NEAR(q, expected[k].q, 1.5e-7) << rows[k];
        EXPECT_NEAR(I, expected[k].I, 1.5e-7) << rows[k];
        EXPECT_NEAR(E, expected[k].E, 1.5e-7) << rows[k];
    }
}
