// Captures of the workspace window: the JPEG picture under tmp/, the capture button's results file, the
// serial-run table's rows, and what happens when tmp/ cannot take them.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImageReader>
#include <QWidget>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "results/capture.h"
#include "results/result_units.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

// The test clock: 15 March 2018, 09:07:05.
constexpr const char* kPicture = "run0042_15090705.jpg";

const std::string kCaptureHeader =
    " File           Sum    Sum/monit SumMask/monit   Khi2    background   function      "
    " R1 R2 R3 S1 S2 S3 S4 S5";
const std::string kCaptureLine =
    "KQ12345.32  1234.5  0.25  0       1.235     1.5 0.004 -12.314       sphere      12.3456 2 "
    "0.125       gauss      100 0.375 300000 -0.004 7";
const std::string kTableHeader = " File    Sum    Sum/monit  sumResMaskn    Khi2    background background_X "
                                 "background_Y sphere R1 R2 R3 gauss S1 S2 S3 S4 S5 fit_end";
const std::string kTableRow = "run0042 1234.5 0.25 0      1.235  1.5 0.004 -12.314 sphere 12.3456 2 0.125 "
                              "gauss 100 0.375 300000 -0.004 7 ends_well";

} // namespace

TEST(CaptureNames, ShortSafeNames) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\data\\run0042.001", "run0042"},
        {"/data/KQ12345", "KQ12345"}, // no dot: whole
        {"/data/a.b.", "a.b."},       // trailing dot: whole
        {"a:b*?.x", "a_b__"},         // characters a file name cannot hold
        {"x\"<y>|z\t.dat", "x__y__z_"},
        {"", "data"},
        {"C:\\data\\.001", "data"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(capture::safeFileName(capture::shortDataName(c.path)), c.name) << c.path;
    EXPECT_EQ(capture::shortDataName("C:\\data\\run0042.001"), "run0042");
    EXPECT_EQ(capture::pictureName("C:\\data\\run0042.001", DateTime{2026, 12, 7, 9, 5, 3}),
              "run0042_07090503.jpg");
}

// A value keeps its significant digits: a width over Q or over a curve's abscissa is a few thousandths.
TEST(CaptureNames, ParameterValuesKeepTheirDigits) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{12.3456, "12.3456"},
                 {0.004, "0.004"},
                 {-0.004, "-0.004"},
                 {0.125, "0.125"},
                 {1.5, "1.5"},
                 {-12.314, "-12.314"},
                 {3e5, "300000"},
                 {0.00666684126656, "0.00666684126656"},
                 {1.0 / 3, "0.333333333333333"},
                 {-0.0, "0"},
                 {2.5e-7, "2.5E-07"},
                 {993.690897689, "993.690897689"}};
    for (const auto& c : cases) EXPECT_EQ(capture::parameterText(c.v), c.text) << c.v;
}

class Capture : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::form<FEnterData>().NData[0].Text("KQ12345.32");
        forms::form<Form3>();
        forms::clearMessages();
        g.idebug = 0;
        g.Nbc = 3;
        g.nc(4) = g.C_fn(4) = "C:\\data\\run0042.001";
        g.nc(5) = "C:\\data\\run0043.001";
        g.nseqrank = 0;
        g.istepSeq = 0;
        // The latest stamp of the debug log: a minute before the clock.
        g.cMonth = "03";
        g.cDay = "15";
        g.cHour = "09";
        g.cMinute = "06";
        // Three background parameters, a sphere of 3 parameters and a gauss of 5.
        g.SumInt = 1234.5f;
        g.SumMonit = 0.25f;
        g.SumMaskMonit = 0;
        g.khi2Text = "     1.235";
        g.ifitstat = 2; // ended well
        g.fitEndNote.clear();
        g.npbck = 3;
        g.nfunc = 2;
        g.nptyp(1) = 3;
        g.nptyp(2) = 5;
        g.resFuncName(1) = "sphere";
        g.resFuncName(2) = "gauss";
        const char* names[] = {"R1", "R2", "R3", "S1", "S2", "S3", "S4", "S5"};
        for (int i = 0; i < 8; ++i) {
            g.sParName(30 + i) = names[i];
            g.iparcode(i < 3 ? 1 : 2, i < 3 ? i + 1 : i - 2) = static_cast<int16_t>(30 + i);
        }
        const double values[] = {1.5, 0.004, -12.314, 12.3456, 2, 0.125, 100, 0.375, 3e5, -0.004, 7};
        for (int i = 0; i < 11; ++i) g.parr(i + 1) = values[i];
        // Fitted to the data in force.
        g.MP = 11;
        g.icod = 5;
        g.modelData = g.dataRead;
    }
    static Form3& workspace() { return forms::form<Form3>(); }
    static forms::Timer& timer() { return forms::form<Form1>().TimerCapture; }
    const std::string resultsFile = "tmp/results_KQ12345_2018_03_15_09_06.txt";
    std::vector<std::string> messages() const { return forms::shownMessages(); }
};

// The capture button writes its two lines at once and asks the start panel's timer for the picture; the
// tick saves a real JPEG of the window's client area, says so, and switches the timer off.
TEST_F(Capture, ButtonWritesTheResultsAndTheTimerTakesAJpeg) {
    fs::remove_all(path("tmp")); // made when missing
    EXPECT_EQ(workspace().Bimage_f(), 0);
    EXPECT_EQ(read(resultsFile), kCaptureHeader + "\r\n" + kCaptureLine + "\r\n");
    EXPECT_EQ(g.seqFileName, "KQ12345.32");
    EXPECT_TRUE(workspace().Visible());
    EXPECT_TRUE(workspace().Frame2.Visible());
    EXPECT_TRUE(workspace().Frame2.Enabled());
    ASSERT_TRUE(timer().Enabled());
    EXPECT_TRUE(messages().empty());

    forms::form<Form1>().TimerCapture_Timer();
    EXPECT_FALSE(timer().Enabled());
    EXPECT_EQ(messages(), std::vector<std::string>{"Image capture done "});
    QImageReader reader(QString::fromStdString(path(std::string("tmp/") + kPicture)));
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(picture.size(), workspace().widget()->size());
    EXPECT_GT(picture.width(), 100);

    // During a serial run, once a step is recorded, the picture is taken without the message.
    forms::clearMessages();
    g.istepSeq = 2;
    g.nseqrank = 2;
    g.C_fn(4) = g.nc(5); // the run read its second file into the first data slot
    workspace().Bimage_f();
    forms::form<Form1>().TimerCapture_Timer();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(fs::is_regular_file(path("tmp/run0043_15090705.jpg")));
}

// The results file is named after the data file's short name with what a file name cannot hold
// replaced; the line itself keeps the box's text.
TEST_F(Capture, ResultsFileNamedFromTheShortName) {
    forms::form<FEnterData>().NData[0].Text("C:\\d\\a:b*?.x");
    workspace().Bimage_f();
    const std::string text = read("tmp/results_a_b___2018_03_15_09_06.txt");
    const std::size_t eol = text.find("\r\n");
    EXPECT_EQ(text.substr(0, eol), kCaptureHeader);
    EXPECT_EQ(text.substr(eol + 2).rfind("C:\\d\\a:b*?.x  1234.5  ", 0), 0u);
}

// A tmp that is a plain file, or a results file or picture name taken by something that is not a
// file: one message naming the path, nothing half-written, what was there kept.
TEST_F(Capture, UnwritablePlacesAreReported) {
    fs::remove_all(path("tmp"));
    write("tmp", "a file");
    workspace().Bimage_f();
    const std::string noFolder = "The folder " + path("tmp") + " cannot be made: nothing was captured";
    EXPECT_EQ(messages(), std::vector<std::string>{noFolder});
    EXPECT_FALSE(timer().Enabled());
    EXPECT_TRUE(workspace().Visible());
    forms::clearMessages();
    forms::form<Form1>().TimerCapture_Timer();
    EXPECT_EQ(messages(), std::vector<std::string>{noFolder});
    forms::clearMessages();
    g.seqResPath = "Results_x.txt";
    workspace().Bimage2_f();
    EXPECT_EQ(messages(), std::vector<std::string>{noFolder});
    EXPECT_EQ(read("tmp"), "a file");

    fs::remove(path("tmp"));
    fs::create_directory(path("tmp"));
    for (const HostileCase& h : hostileKinds()) {
        SCOPED_TRACE(h.name);
        forms::clearMessages();
        makeHostile(path(resultsFile), h.kind);
        makeHostile(path(std::string("tmp/") + kPicture), h.kind);
        workspace().Bimage_f();
        forms::form<Form1>().TimerCapture_Timer();
        EXPECT_EQ(messages(),
                  (std::vector<std::string>{"The results file " + path(resultsFile) + " cannot be written",
                                            "The picture of the window cannot be written to " + path("tmp/") +
                                                kPicture}));
        EXPECT_FALSE(fs::is_regular_file(path(resultsFile)));
        removeHostile(path(resultsFile));
        removeHostile(path(std::string("tmp/") + kPicture));
    }
}

// The serial run's capture takes the picture at once and adds the file's row to the table whose header
// the run wrote: one layout for both.
TEST_F(Capture, SerialRunAppendsOneRow) {
    g.nseqrank = 1;
    g.seqResPath = "Results_KQ12345_2018_03_15_09_06.txt";
    g.seqFileName = "KQ12345";
    const capture::ResultsLine line = capture::currentResults("run0042");
    EXPECT_EQ(capture::resultsTableHeader(line), kTableHeader);
    write("tmp/" + g.seqResPath, kTableHeader + "\r\n");
    EXPECT_EQ(workspace().Bimage2_f(), 0);
    EXPECT_EQ(read("tmp/" + g.seqResPath), kTableHeader + "\r\n" + kTableRow + "\r\n");
    EXPECT_EQ(g.seqFileName,
              "KQ12345"); // the row's file is not a capture: a later run's table is not named so
    EXPECT_EQ(QImageReader(QString::fromStdString(path(std::string("tmp/") + kPicture))).format(), "jpeg");
    EXPECT_TRUE(workspace().Frame2.Visible());
    EXPECT_TRUE(messages().empty());
}

// A line of results that would hold a number beyond the single floats is not written, by the capture button
// (nor its picture taken) or by the serial run, and the user is told which value took it there: a data
// file's monitor of 1E-37 made "Sum/monit" read "Infinity".
TEST_F(Capture, ALineBeyondTheSingleFloatsIsNotWritten) {
    g.Monit(4) = 1e-37f;
    g.inormMonit = 1;
    g.SumMonit = g.SumInt / g.Monit(4); // as the correction leaves it
    ASSERT_FALSE(std::isfinite(g.SumMonit));
    const auto said = [](const std::string& file) {
        return "The line of results of " + file +
               " is not written: its Sum/monit goes beyond the single floats: the sum of the corrected "
               "intensities of data file 1, 1234.5, divided by its monitor, 1E-37.";
    };
    EXPECT_EQ(workspace().Bimage_f(), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{said("KQ12345.32")});
    EXPECT_FALSE(fs::exists(path(resultsFile)));
    EXPECT_FALSE(timer().Enabled());
    EXPECT_TRUE(workspace().Visible());

    forms::clearMessages();
    g.nseqrank = 1;
    g.seqResPath = "Results_KQ12345_2018_03_15_09_06.txt";
    write("tmp/" + g.seqResPath, kTableHeader + "\r\n");
    workspace().Bimage2_f();
    EXPECT_EQ(messages(), std::vector<std::string>{said("run0042")});
    EXPECT_EQ(read("tmp/" + g.seqResPath), kTableHeader + "\r\n");
}

namespace {

// The blank-separated items of a line.
std::vector<std::string> columnsOf(const std::string& line) {
    std::vector<std::string> out;
    for (size_t at = line.find_first_not_of(' '); at != std::string::npos;) {
        const size_t end = line.find(' ', at);
        out.push_back(line.substr(at, end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    return out;
}

} // namespace

// The serial-run table has one title per value, whatever the model and however the fit ended: one or three
// background parameters, any number of functions, rows written before any fit (no khi2 yet, "none"), and the
// fit's end in one column, the panel's words joined by "_".
TEST_F(Capture, TableTitlesLineUpWithTheValues) {
    const struct {
        int16_t npbck, nfunc;
        const char* khi2Text;
        int16_t ifitstat;
        const char* note;
        const char* end;
    } cases[] = {
        {1, 1, "     1.235", 2, "", "ends_well"},
        {3, 2, "     1.235", 8, "parameter 1 (background) stopped at its lower bound 0.067",
         "parameter_1_(background)_stopped_at_its_lower_bound_0.067"},
        {1, 0, "     0.500", 6, "at the minimum all the same",
         "fit_stopped_by_end;_at_the_minimum_all_the_same"},
        {1, 1, "     0.500", 4, "", "khi2_decreased_after_the_increment_was_diminished"},
        {1, 1, "     0.500", 8, "a, b and c act only together", "a,_b_and_c_act_only_together"},
        {0, 0, "", 0, "", "none"},
        {3, 1, " ", 0, "", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.npbck) + " " + std::to_string(c.nfunc) + " '" + c.khi2Text + "' " +
                     c.end);
        g.npbck = c.npbck;
        g.nfunc = c.nfunc;
        g.khi2Text = c.khi2Text;
        g.ifitstat = c.ifitstat;
        g.fitEndNote = c.note;
        const capture::ResultsLine line = capture::currentResults("run0042");
        const std::vector<std::string> titles = columnsOf(capture::resultsTableHeader(line));
        const std::vector<std::string> values = columnsOf(capture::resultsRow(line));
        ASSERT_EQ(titles.size(), values.size()) << capture::resultsRow(line);
        EXPECT_EQ(titles[4], "Khi2");
        EXPECT_EQ(titles.back(), "fit_end");
        EXPECT_EQ(values.back(), c.end);
        EXPECT_EQ(values[4], std::string(c.khi2Text).find_first_not_of(' ') == std::string::npos
                                 ? "none"
                                 : columnsOf(c.khi2Text)[0]);
        // Each function's name stands under its name.
        for (size_t i = 5 + static_cast<size_t>(c.npbck); i < titles.size(); ++i)
            if (titles[i] == "sphere" || titles[i] == "gauss") {
                EXPECT_EQ(values[i], titles[i]);
            }
    }
}

// The button's step is recorded once in a row, and only while a serial run is prepared.
TEST_F(Capture, ButtonRecordsItsStepOnce) {
    workspace().Bimage.onClick();
    EXPECT_EQ(g.nSeqSteps, 0);
    g.nseqrank = 1;
    g.lastSeqStep = "Filter";
    workspace().Bimage.onClick();
    workspace().Bimage.onClick();
    EXPECT_EQ(g.nSeqSteps, 1);
    EXPECT_EQ(g.SeqSteps(1), "Capture");
    EXPECT_EQ(g.lastSeqStep, "Capture");
    EXPECT_EQ(read("datv/store_seq.txt"), "Capture\r\n");
}

namespace {

// What a panel text stands for ("6.667E-3", "37.12E3", "0.10"): its number and half a unit of its last
// digit.
struct Shown {
    double value, halfStep;
};
Shown shownNumber(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    const size_t e = text.find('E');
    const std::string mantissa = text.substr(0, e);
    const double scale = e == std::string::npos ? 1 : std::pow(10.0, std::stoi(text.substr(e + 1)));
    const size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    return {std::stod(mantissa) * scale, 0.5 * std::pow(10.0, -decimals) * scale};
}

// The second line of a file's text.
std::string secondLine(const std::string& text) {
    const size_t first = text.find("\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first + 2, text.find("\r\n", first + 2) - first - 2);
}

} // namespace

// A fit's values as the capture button and the serial run write them: each reads back the end value the
// panel shows in the model's own unit, widths of a few thousandths over Q included.
class CapturedFit : public ClassicSampleTest {
public:
    // The README's fit on the Q graph: the ring, graph settings Q, background 7 and a sphere.
    void readmeQGraphFit() {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        FMenuScal& scales = forms::form<FMenuScal>();
        scales.ComboScalAbs.Text("Q");
        scales.ComboScalAbs_Click();
        scales.CScalOK_Click();
        ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "0.0075", "20"));
        forms::form<FFit>().FitOK_Click();
    }
    // A curve read from a simple_1D file: spheres of 200 A (a width of 0.005 over Q), then a sphere fitted.
    void curveFit() {
        std::string text;
        for (int i = 0; i < 200; ++i) {
            const double q = 0.01 + 0.29 * i / 199, t = q * 200;
            const double amplitude = 3 * (std::sin(t) - t * std::cos(t)) / (t * t * t);
            const double y = 0.1 + 1000 * amplitude * amplitude, s = 0.03 * y;
            char line[100];
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g\r\n", q, y + s * std::sin(7.0 * i), s);
            text += line;
        }
        write("sample/sphere200.txt", text);
        g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = path("sample/sphere200.txt");
        f->Datatype.Text("simple_1D");
        f->Datatype_Click();
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
        f->CreadFilesOKDraw_Click();
        ASSERT_TRUE(windowModel("1_dimension", "sphere", "0.15", "800", "0.0045", "20"));
        forms::form<FFit>().FitOK_Click();
    }
    // The one file in tmp/ whose name starts with `prefix`.
    std::string tmpFile(const std::string& prefix) const {
        std::string found;
        for (const auto& e : fs::directory_iterator(path("tmp")))
            if (e.path().filename().string().rfind(prefix, 0) == 0) found = e.path().filename().string();
        return found.empty() ? "" : read("tmp/" + found);
    }
};

TEST_F(CapturedFit, RowsReadBackThePanelsValues) {
    const struct {
        const char* name;
        void (CapturedFit::*fit)();
    } cases[] = {{"the README's fit on the Q graph", &CapturedFit::readmeQGraphFit},
                 {"a curve read from a file", &CapturedFit::curveFit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicSampleTest::SetUp();
        (this->*c.fit)();
        ASSERT_EQ(g.ifitstat, 2) << (forms::shownMessages().empty() ? "" : forms::shownMessages().back());
        Form3& panel = forms::form<Form3>();
        // The panel in the model's own unit, the unit the rows hold.
        for (int i = 0; i < 4 && g.ResultsUnit != units::kInvA; ++i) panel.CResultsUnit_Click();
        ASSERT_EQ(g.ResultsUnit, units::kInvA);
        ASSERT_LT(g.parr(3), 0.01) << "a width of a few thousandths";

        panel.Bimage_f();
        g.nseqrank = 1;
        g.NbSamples = 0;
        panel.Cseq_Click();
        const std::vector<std::string> lines = {secondLine(tmpFile("results_")),
                                                secondLine(tmpFile("Results_"))};
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            const std::vector<std::string> columns = columnsOf(line);
            // File, three sums, khi2, background, the function's name, intensity, width; the serial run's
            // row then how the fit ended.
            const bool serial = &line == &lines.back();
            ASSERT_EQ(columns.size(), serial ? 10u : 9u);
            if (serial) {
                EXPECT_EQ(columns[9], "ends_well");
            }
            EXPECT_EQ(columns[4], columnsOf(g.khi2Text).at(0));
            EXPECT_EQ(columns[6], "sphere");
            const size_t valueColumn[] = {5, 7, 8};
            for (int row = 0; row < 3; ++row) {
                const Shown shown = shownNumber(panel.LRvaluef[row].Caption());
                EXPECT_NEAR(std::stod(columns[valueColumn[row]]), shown.value, shown.halfStep * (1 + 1e-6))
                    << "row " << row << " shows " << panel.LRvaluef[row].Caption();
            }
        }
    }
}
