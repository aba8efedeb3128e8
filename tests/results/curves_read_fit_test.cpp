// Curves read from files (Q, I, error), fitted as a new user fits them: the classic input with the context
// files the program ships (their beam centre 64.5 included), data format simple_1D, "Read files OK draw",
// a one-dimensional model, RUN FIT. Each fit must end well on the least-squares minimum found outside the
// program (tools/fit_reference/curves_read.py, which makes the same curves bit for bit), and the panel must
// read the width as the length it stands for in "A unit".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QWidget>

#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "reduction/fmult.h"
#include "results/result_units.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/noise.h"
#include "support/synthetic_fit.h"
#include "workspace/form3.h"

namespace {

struct CurveCase {
    const char* name;
    double qmin;
    uint64_t seed;
    ReferenceMinimum ref;
};

// Made by tools/fit_reference/curves_read.py: {bg, I0, width} with standard errors and the absolute khi2.
const CurveCase kCurves[] = {
    {"sphere 50 A, Qmin 0.001",
     0.001,
     1,
     {{0.101111705304, 1000.38889139, 0.0199991919606},
      {0.000784734488265, 2.52977610133, 2.83526794874e-06},
      187.536025855}},
    {"sphere 50 A, Qmin 0.01",
     0.01,
     2,
     {{0.0992889369229, 1000.67657628, 0.0199970737758},
      {0.000783814904415, 2.60514237744, 2.78906087003e-06},
      194.641718862}},
    {"sphere 50 A, Qmin 0.03",
     0.03,
     3,
     {{0.100911793678, 993.690897689, 0.020002311944},
      {0.000741441377895, 2.65615881883, 2.59720227981e-06},
      192.920607758}},
    {"sphere 150 A, Qmin 0.001",
     0.001,
     1,
     {{0.100484013569, 998.693481402, 0.00666684126656},
      {0.000349063996192, 3.4475182995, 1.10944194277e-06},
      187.813577473}},
    {"sphere 150 A, Qmin 0.01",
     0.01,
     2,
     {{0.0995691465338, 1003.12831977, 0.00666605369347},
      {0.000347217655573, 3.68510803423, 1.07923477395e-06},
      194.493898505}},
    {"sphere 150 A, Qmin 0.03",
     0.03,
     3,
     {{0.100035984338, 990.848110911, 0.00666712311039},
      {0.000325412296324, 4.20231776577, 1.22774879111e-06},
      194.132454264}},
    {"Guinier Rg 30 A, Qmin 0.001",
     0.001,
     1,
     {{0.100638229843, 997.233567117, 0.0577767896587},
      {0.000490485374475, 3.32229395361, 3.21246879592e-05},
      185.796803564}},
    {"Guinier Rg 30 A, Qmin 0.01",
     0.01,
     2,
     {{0.0992705249625, 1002.34012685, 0.0577199922101},
      {0.00049101555168, 3.55202282222, 3.30435698356e-05},
      193.697053696}},
    {"Guinier Rg 30 A, Qmin 0.03",
     0.03,
     3,
     {{0.100902702116, 992.669705346, 0.0577303643385},
      {0.000461541706951, 3.9773390885, 3.39644710037e-05},
      187.581869419}},
};
// {bg 1, I 1, 1/R, bg 2, I 2, 1/R (linked)}
const ReferenceMinimum kRepeated = {
    {1.6567293124, 9993.46841229, 0.0166654311954, 9.93482540185, 6012.55275793, 0.0166654311954},
    {0.22504034475, 21.7268289664, 1.36529848994e-05, 0.355785720163, 16.2670934734, 0},
    420.529926889};

// The serial run's files, each fitted alone with the sphere from the end of the file before: the sphere of
// 50 A from Q 0.03 (200 points), the same sphere from Q 0.001 (650 points), the Guinier curve from Q 0.001
// (200 points). Made by tools/fit_reference/curves_read.py.
const ReferenceMinimum kSerial[] = {
    {{0.100911793678, 993.690897689, 0.020002311944},
     {0.000741441377895, 2.65615881883, 2.59720227981e-06},
     192.920607758},
    {{0.0996639532848, 1000.7541379, 0.0200001677539},
     {0.000436455061759, 1.40827806393, 1.56236088695e-06},
     618.052216948},
    {{0.0336913629092, 535.540186057, 0.0171328933444},
     {0.0150238421094, 64.9115239784, 0.000121106972479},
     110522.611501},
};
// Made by tools/fit_reference/curves_read_verdicts.py: {bg, I0, width} with standard errors and the absolute
// khi2.
const ReferenceMinimum kNegativeBackground = {{-0.197302084035, 992.403291688, 0.0200032000049},
                                              {0.00160066103429, 2.82850296813, 3.25308612539e-06},
                                              191.445355416};

double sphereTruth(double t) {
    return 3 * (std::sin(t) - t * std::cos(t)) / (t * t * t);
}

// The curve's text, as curves_read.py makes it: single-float Q, data y + sigma x normal(), sigma and data
// stored as single floats, nine significant digits (the reader's floats are these). A simple_1D file holds
// the three numbers of a point apart by blanks; a Berlin_1 file by commas, after its header.
template <class Value, class Error>
std::string curveText(const std::vector<double>& qs, Value value, Error error, uint64_t seed,
                      bool berlin = false) {
    Noise noise(seed);
    std::string text = berlin ? "Title=spheres\r\nLambda=6\r\n%Counts\r\n" : "";
    const char* format = berlin ? "%.9g,%.9g,%.9g\r\n" : "%.9g %.9g %.9g\r\n";
    for (size_t i = 0; i < qs.size(); ++i) {
        const float q = static_cast<float>(qs[i]);
        const double y = value(static_cast<double>(q));
        const double s = error(i, y);
        const float a = static_cast<float>(y + s * noise.normal());
        char line[120];
        std::snprintf(line, sizeof line, format, q, a, static_cast<float>(s));
        text += line;
    }
    return text;
}

class CurvesReadFit : public ClassicSampleTest {
protected:
    // Curves as the data files (simple_1D or Berlin_1), no correction files, read and shown ("Read files OK
    // draw").
    void readCurves(const std::vector<std::string>& texts, const std::string& format = "simple_1D") {
        for (size_t k = 0; k < texts.size(); ++k) {
            const std::string name = "sample/curve" + std::to_string(k + 1) + ".txt";
            write(name, texts[k]);
            g.C_fn(g.Nbc + 1 + static_cast<int>(k)) = g.nc(g.Nbc + 1 + static_cast<int>(k)) = path(name);
        }
        f->Datatype.Text(format);
        f->Datatype_Click();
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
        g.ndlu = static_cast<int32_t>(texts.size());
        g.NbSamples = g.ndlu - 1;
        if (g.ndlu == 1) {
            f->CreadFilesOKDraw_Click(); // the filter last applied: the curve's rectangle
            return;
        }
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::form<FMult>().CMult_Click(2);
    }
    // Background, then one function with its two values, 20 cycles.
    static FFit& model(const std::string& function, const std::string& bg, const std::string& intensity,
                       const std::string& width) {
        EXPECT_TRUE(windowModel("1_dimension", function, bg, intensity, width, "20"));
        return forms::form<FFit>();
    }
    static std::string why() { return forms::shownMessages().empty() ? "" : forms::shownMessages().back(); }
    // Two curves of spheres of one size (60 A), each of its own background and intensity, side by side.
    void readSpheresOfOneSize() {
        std::vector<double> qs;
        for (int i = 1; i <= 197; ++i) qs.push_back(0.004 + 0.001 * (i - 1));
        const auto sqrtError = [](size_t, double y) { return std::sqrt(y); };
        readCurves(
            {curveText(
                 qs, [](double q) { return 2 + 1e4 * std::pow(sphereTruth(q * 60), 2); }, sqrtError, 11),
             curveText(
                 qs, [](double q) { return 10 + 6000 * std::pow(sphereTruth(q * 60), 2); }, sqrtError, 12)});
    }
    // A sphere repeated over the two files: file 2's background and intensity free (from 12 and 5000), its
    // width linked to file 1's.
    static void freeTheSecondFilesLevels(FFit& fit) {
        for (int row : {3, 4}) {
            fit.CParStatus[row].Text("fitted");
            fit.CParStatus_Click(row);
        }
        typeValue(3, "12");
        typeValue(4, "5000");
    }
    // Curves read together ("Read files OK draw") as the data files of a serial run.
    void readForASerialRun(const std::vector<std::string>& texts) {
        for (size_t k = 0; k < texts.size(); ++k) {
            const std::string name = "sample/curve" + std::to_string(k + 1) + ".txt";
            write(name, texts[k]);
            g.C_fn(g.Nbc + 1 + static_cast<int>(k)) = g.nc(g.Nbc + 1 + static_cast<int>(k)) = path(name);
        }
        f->Datatype.Text("simple_1D");
        f->Datatype_Click();
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
        g.ndlu = static_cast<int32_t>(texts.size());
        g.NbSamples = static_cast<int16_t>(g.ndlu - 1);
        f->CreadFilesOKDraw_Click();
    }
    // The caption of the workspace's file table (`Lwc1`) or of its context list (`LMasktype`) that begins
    // with `head`, without it; "" when none is shown.
    template <class Labels> static std::string shownAfter(Labels& labels, const std::string& head) {
        for (int i = labels.LBound(); i <= labels.UBound(); ++i)
            if (labels.exists(i) && labels[i].Visible() && labels[i].Caption().starts_with(head))
                return labels[i].Caption().substr(head.size());
        return "";
    }
    // "Serial run" once the first file is fitted, played to its end: the lines of the Results_ table.
    std::vector<std::string> playTheSerialRun() {
        Form3& w = forms::form<Form3>();
        w.Cseq_Click();
        for (int ticks = 0; w.TimerSeq.Enabled() && ticks < 200; ++ticks) w.TimerSeq_Timer();
        EXPECT_FALSE(w.TimerSeq.Enabled());
        std::istringstream table(read("tmp/" + g.seqResPath));
        std::vector<std::string> rows;
        for (std::string line; std::getline(table, line);) rows.push_back(line);
        return rows;
    }
};

// The centre the shipped context files give the data file (64.5) is no abscissa of a curve read: a
// centred model runs over Q as read.
TEST_F(CurvesReadFit, ACurveReadEndsWellOnTheMinimumOverQ) {
    struct Shape {
        const char* function;
        const char* width;
        double (*value)(double);
    };
    const Shape shapes[] = {
        {"sphere", "0.023", [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); }},
        {"sphere", "0.0076923", [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 150), 2); }},
        {"gauss", "0.07", [](double q) { return 0.1 + 1000 * std::exp(-q * q * 30 * 30 / 3); }},
    };
    for (size_t c = 0; c < std::size(kCurves); ++c) {
        const CurveCase& k = kCurves[c];
        const Shape& s = shapes[c / 3];
        // The same points in a Berlin_1 file, for the curves from Q 0.03.
        for (const bool berlin : {false, true}) {
            if (berlin && k.qmin != 0.03) continue;
            SCOPED_TRACE(std::string(k.name) + (berlin ? ", Berlin_1" : ", simple_1D"));
            ClassicSampleTest::SetUp();
            std::vector<double> qs;
            for (int i = 1; i <= 200; ++i) qs.push_back(k.qmin + (0.3 - k.qmin) * (i - 1) / 199);
            const auto error = [](size_t i, double y) {
                return (0.02 + 0.03 * static_cast<double>(i) / 199) * y;
            };
            readCurves({curveText(qs, s.value, error, k.seed, berlin)}, berlin ? "Berlin_1" : "simple_1D");
            ASSERT_EQ(g.idimf, 1);
            ASSERT_EQ(g.imask, 1) << "rectangle_H";
            FFit& fit = model(s.function, "0.15", "800", s.width);
            forms::clearMessages();
            fit.FitOK_Click();
            ASSERT_GT(g.lclast, 0) << "the fit ran";
            EXPECT_EQ(g.ifitstat, 2) << why();
            expectAtMinimum(k.ref, k.name);
            EXPECT_NEAR(absoluteKhi2(), k.ref.khi2, 0.05);
        }
    }
}

// A serial run over three curves read together ("Read files OK draw", then "Serial run"): the first fit
// counts the first curve alone, and each file's row of the Results_ table is that file fitted alone, the
// second file's 650 points included although the first file has 200.
TEST_F(CurvesReadFit, ASerialRunFitsEachCurveAlone) {
    const auto grid = [](int n, double qmin) {
        std::vector<double> qs;
        for (int i = 1; i <= n; ++i) qs.push_back(qmin + (0.3 - qmin) * (i - 1) / (n - 1));
        return qs;
    };
    const auto sphere = [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); };
    const auto guinier = [](double q) { return 0.1 + 1000 * std::exp(-q * q * 30 * 30 / 3); };
    const auto rising = [](size_t n) {
        return [n](size_t i, double y) { return (0.02 + 0.03 * static_cast<double>(i) / (n - 1)) * y; };
    };
    const std::vector<std::string> texts = {curveText(grid(200, 0.03), sphere, rising(200), 3),
                                            curveText(grid(650, 0.001), sphere, rising(650), 4),
                                            curveText(grid(200, 0.001), guinier, rising(200), 1)};
    const int points[] = {200, 650, 200};
    // Each file's sum and mean over its own points.
    double sums[3] = {}, means[3] = {};
    for (size_t k = 0; k < 3; ++k) {
        std::istringstream in(texts[k]);
        for (double q, a, e; in >> q >> a >> e;) sums[k] += a;
        means[k] = sums[k] / points[k];
    }
    Form3& w = forms::form<Form3>();
    // The figures the workspace shows of the curve shown: the context list's total and the file table's
    // average, over the curve's own points (not over the empty points read in front of them down to Q = 0).
    const auto expectFiguresOf = [&](int k) {
        SCOPED_TRACE("the figures of file " + std::to_string(k + 1));
        const std::string total = shownAfter(w.LMasktype, "Total = "),
                          average = shownAfter(w.Lwc1, "Average");
        ASSERT_FALSE(total.empty());
        ASSERT_FALSE(average.empty());
        EXPECT_NEAR(std::stod(total), sums[k], 1e-5 * sums[k]) << total;
        EXPECT_NEAR(std::stod(average), means[k], 0.005) << average;
    };
    readForASerialRun(texts);
    // The 650 points of the second file beside the 200 of the first: left out of the curves read together,
    // not of the serial run, which reads each file whole.
    EXPECT_EQ(
        forms::shownMessages(),
        std::vector<std::string>{
            "The curve of the data file " + path("sample/curve2.txt") +
            " has 650 points, the first data file's 200: read side by side with it, its last 430 points are "
            "left out of the graph and of a fit of the files together.\n\rA serial run reads each file "
            "whole."});
    forms::form<FMult>().CMult_Click(1);
    ASSERT_EQ(g.ndlu, 1);

    // The first file's largest intensity is the one the workspace names.
    float largest = 0;
    std::istringstream first(texts[0]);
    for (float q, a, e; first >> q >> a >> e;) largest = std::max(largest, a);
    EXPECT_EQ(g.Imax, largest);
    std::string maximum;
    for (int i = 0; i <= 25; ++i)
        if (w.Lwc1[i].Visible() && w.Lwc1[i].Caption().rfind("Maximum", 0) == 0)
            maximum = w.Lwc1[i].Caption();
    ASSERT_FALSE(maximum.empty());
    EXPECT_EQ(std::stod(maximum.substr(7)), std::nearbyint(largest)) << maximum;

    forms::clearMessages();
    model("sphere", "0.15", "800", "0.023").FitOK_Click();
    EXPECT_EQ(g.ifitstat, 2) << why();
    expectAtMinimum(kSerial[0], "the first file alone");
    expectFiguresOf(0);

    const std::vector<std::string> rows = playTheSerialRun();
    ASSERT_EQ(rows.size(), 4u) << "the header and a row per file";
    expectFiguresOf(2);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(rows[static_cast<size_t>(k + 1)]);
        std::istringstream row(rows[static_cast<size_t>(k + 1)]);
        std::string file, function;
        double sum, perMonitor, inMask, khi2, background, intensity, width;
        ASSERT_TRUE(row >> file >> sum >> perMonitor >> inMask >> khi2 >> background >> function >>
                    intensity >> width);
        EXPECT_EQ(file, "curve" + std::to_string(k + 1));
        const ReferenceMinimum& ref = kSerial[k];
        EXPECT_NEAR(khi2, ref.khi2 / (points[k] - 3), 1e-3) << "the reduced khi2 of the file alone";
        const double values[] = {background, intensity, width};
        for (size_t p = 0; p < 3; ++p)
            EXPECT_LE(std::abs(values[p] - ref.minimum[p]), 0.2 * ref.error[p])
                << "parameter " << p + 1 << " is " << values[p] << ", the minimum " << ref.minimum[p];
    }
}

// Each row of the Results_ table says how its file's fit ended, as the panel does. The second file starts
// from the first file's end values with bounds a third and three times them: its background (0.05) lies below
// the bound a third of the first file's (0.2) leaves, and its fit ends held there, which its row says.
TEST_F(CurvesReadFit, EachSerialRowSaysHowItsFitEnded) {
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
    const auto sphereOver = [](double background) {
        return [background](double q) { return background + 1000 * std::pow(sphereTruth(q * 50), 2); };
    };
    const auto rising = [](size_t i, double y) { return (0.02 + 0.03 * static_cast<double>(i) / 199) * y; };
    readForASerialRun(
        {curveText(qs, sphereOver(0.2), rising, 3), curveText(qs, sphereOver(0.05), rising, 4)});
    forms::form<FMult>().CMult_Click(1);
    model("sphere", "0.15", "800", "0.023").FitOK_Click();
    ASSERT_EQ(g.ifitstat, 2) << why();
    const double firstBackground = g.parr(1);
    const std::vector<std::string> rows = playTheSerialRun();
    ASSERT_EQ(rows.size(), 3u) << "the header and a row per file";
    // The second file's fit, the last one, ended on its background's lower bound.
    ASSERT_EQ(g.ifitstat, 8);
    EXPECT_EQ(g.boundHeld(1), 1);
    EXPECT_NEAR(g.parr(1), firstBackground / 3, 1e-6);
    std::string note = g.fitEndNote;
    std::replace(note.begin(), note.end(), ' ', '_');
    const struct {
        size_t row;
        std::string end;
    } cases[] = {{1, "ends_well"}, {2, note}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rows[c.row]);
        std::istringstream row(rows[c.row]);
        std::vector<std::string> columns;
        for (std::string item; row >> item;) columns.push_back(item);
        ASSERT_EQ(columns.size(), 10u) << "file, sums, khi2, background, function, intensity, width, end";
        EXPECT_EQ(columns[9], c.end);
    }
    EXPECT_TRUE(note.starts_with("parameter_1_(background)_")) << note;
    EXPECT_NE(note.find("_lower_bound_"), std::string::npos) << note;
    std::istringstream header(rows[0]);
    std::vector<std::string> titles;
    for (std::string item; header >> item;) titles.push_back(item);
    EXPECT_EQ(titles.back(), "fit_end");
}

// In "A unit" a curve's width reads as the length it stands for, 1 / width, and a length typed there is
// taken back as a width over Q.
TEST_F(CurvesReadFit, TheWidthReadsAsALengthInAUnit) {
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
    readCurves({curveText(
        qs, [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); },
        [](size_t i, double y) { return (0.02 + 0.03 * static_cast<double>(i) / 199) * y; }, 3)});
    model("sphere", "0.15", "800", "0.023").FitOK_Click();
    ASSERT_EQ(g.ifitstat, 2) << why();
    Form3& panel = forms::form<Form3>();
    ASSERT_EQ(g.ResultsUnit, units::kInvA);
    EXPECT_NEAR(std::stod(panel.LRvaluef[2].Caption()), 0.02, 1e-5) << panel.LRvaluef[2].Caption();
    panel.CResultsUnit_Click();
    ASSERT_EQ(g.ResultsUnit, units::kA);
    EXPECT_NEAR(std::stod(panel.LRvaluef[2].Caption()), 50.0, 0.05) << panel.LRvaluef[2].Caption();
    EXPECT_NEAR(std::stod(panel.TRvaluei[2].Text()), 1 / 0.023, 0.05) << "the start value";

    // 40 typed in "A unit" is a width of 1/40 over Q.
    panel.TRvaluei[2].Text("40");
    int enter = 13;
    panel.TRvaluei_KeyPress(2, enter);
    EXPECT_NEAR(g.parr(3), 1.0 / 40, 1e-7);
    EXPECT_NEAR(std::stod(panel.TRvaluei[2].Text()), 40.0, 0.05);
}

// The context list's total is the sum of the intensities of the curve's points selected, not 0.
TEST_F(CurvesReadFit, TheTotalIsThatOfTheCurvesPoints) {
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
    const std::string text = curveText(
        qs, [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); },
        [](size_t, double y) { return 0.03 * y; }, 3);
    readCurves({text});
    model("sphere", "0.15", "800", "0.023").FitOK_Click();
    double sum = 0;
    std::istringstream in(text);
    for (double q, a, e; in >> q >> a >> e;) sum += a;
    Form3& w = forms::form<Form3>();
    std::string total;
    for (int i = w.LMasktype.LBound(); i <= w.LMasktype.UBound(); ++i)
        if (w.LMasktype.exists(i) && w.LMasktype[i].Visible() &&
            w.LMasktype[i].Caption().rfind("Total = ", 0) == 0)
            total = w.LMasktype[i].Caption();
    ASSERT_FALSE(total.empty());
    EXPECT_NEAR(std::stod(total.substr(8)), sum, 1e-5 * sum) << total;
}

// Points of intensity 0 or of error 0 are left out of the fit, as the khi2 leaves them out: the context
// list and final_matrix.txt say how many, and of which kind (nothing is said of a curve without them). A
// line "q 0 0" is a point of the file, also as its first line, below which the reading pads the curve
// with empty points down to Q = 0: those are not the file's and are not counted.
TEST_F(CurvesReadFit, PointsOfIntensityOrErrorZeroLeftOutAreCounted) {
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
    const auto sphere = [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); };
    const auto error = [](size_t, double y) { return 0.03 * y; };
    // Points (from 1) whose intensity, error or both read 0.
    struct Case {
        const char* name;
        std::vector<int> zeroI, zeroE, both;
        const char* format;
        int used;
        const char* item; // "" for nothing said
        const char* line;
    };
    const Case cases[] = {
        {"none", {}, {}, {}, "simple_1D", 200, "", ""},
        {"intensity 0",
         {10, 50, 120},
         {},
         {},
         "simple_1D",
         197,
         "3 points left out: I = 0",
         "3 points of intensity 0 left out of the fit"},
        {"error 0",
         {},
         {20},
         {},
         "simple_1D",
         199,
         "1 point left out: error 0",
         "1 point of error 0 left out of the fit"},
        {"q 0 0 and error 0",
         {},
         {150},
         {100},
         "simple_1D",
         198,
         "2 points left out: I = 0 or error 0",
         "2 points of intensity 0 or error 0 left out of the fit"},
        {"q 0 0 first",
         {},
         {},
         {1, 2},
         "simple_1D",
         198,
         "2 points left out: I = 0 and error 0",
         "2 points of intensity 0 and error 0 left out of the fit"},
        {"every kind, Berlin_1",
         {7},
         {8},
         {1, 9},
         "Berlin_1",
         196,
         "4 points left out: I = 0 or error 0",
         "4 points of intensity 0 or error 0 left out of the fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool berlin = std::string(c.format) == "Berlin_1";
        const std::string text = curveText(qs, sphere, error, 3, berlin);
        std::istringstream in(text);
        std::string changed, line;
        int n = 0;
        const auto has = [](const std::vector<int>& v, int k) {
            return std::find(v.begin(), v.end(), k) != v.end();
        };
        const char separator = berlin ? ',' : ' ';
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> items;
            std::stringstream fields(line);
            for (std::string item; std::getline(fields, item, separator);) items.push_back(item);
            if (items.size() != 3) {
                changed += line + "\r\n"; // the Berlin header
                continue;
            }
            ++n;
            if (has(c.zeroI, n) || has(c.both, n)) items[1] = "0";
            if (has(c.zeroE, n) || has(c.both, n)) items[2] = "0";
            changed += items[0] + separator + items[1] + separator + items[2] + "\r\n";
        }
        ASSERT_EQ(n, 200);
        ClassicSampleTest::SetUp();
        readCurves({changed}, c.format);
        model("sphere", "0.15", "800", "0.023").FitOK_Click();
        ASSERT_EQ(g.ifitstat, 2) << why();
        EXPECT_EQ(g.khi2km, c.used);
        Form3& w = forms::form<Form3>();
        std::string said;
        for (int i = w.LMasktype.LBound(); i < w.LMasktype.UBound(); ++i)
            if (w.LMasktype.exists(i) && w.LMasktype[i].Visible() &&
                w.LMasktype[i].Caption().find(" left out:") != std::string::npos) {
                // Two labels, each within its width.
                said = w.LMasktype[i].Caption() + " " + w.LMasktype[i + 1].Caption();
                for (int k : {i, i + 1})
                    EXPECT_LE(QFontMetrics(w.LMasktype[k].widget()->font())
                                  .horizontalAdvance(QString::fromStdString(w.LMasktype[k].Caption())),
                              w.LMasktype[k].widget()->width())
                        << w.LMasktype[k].Caption();
            }
        EXPECT_EQ(said, c.item);
        const std::string report = read("final_matrix.txt");
        EXPECT_EQ(report.find(" left out") != std::string::npos, *c.line != 0);
        if (*c.line != 0) {
            EXPECT_NE(report.find("\r\n" + std::string(c.line) + "\r\n"), std::string::npos)
                << report.substr(0, 900);
        }
    }
}

// Two treatments of curves in one history (as two histories joined hold them), replayed in a fresh program:
// the total the context list shows is that of the second part's curve, which the panel shows, not the
// first's.
TEST_F(CurvesReadFit, AReplayOfTwoCurvesShowsTheTotalOfTheSecond) {
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
    const auto rising = [](size_t i, double y) { return (0.02 + 0.03 * static_cast<double>(i) / 199) * y; };
    const std::string texts[] = {
        curveText(
            qs, [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); }, rising, 3),
        curveText(
            qs, [](double q) { return 0.1 + 2000 * std::pow(sphereTruth(q * 50), 2); }, rising, 4)};
    const auto writeCurves = [&] {
        for (int k = 0; k < 2; ++k) write("sample/curve" + std::to_string(k + 1) + ".txt", texts[k]);
    };
    writeCurves();
    f->Datatype.Text("simple_1D");
    f->Datatype_Click();
    g.iRefFile = g.iCalFile = g.iBckFile = 0;
    g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
    for (const char* name : {"sample/curve1.txt", "sample/curve2.txt"}) {
        sample(name);
        f->CreadFilesOKDraw_Click();
        model("sphere", "0.15", "800", "0.023").FitOK_Click();
        ASSERT_EQ(g.ifitstat, 2) << why();
    }
    const std::string history = readTextFile(g.histoPath);

    ClassicSampleTest::SetUp();
    g.iRefFile = g.iCalFile = g.iBckFile = 0;
    g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
    writeCurves();
    write("tmp/treatment.txt", history);
    forms::queueOpenFile({path("tmp/treatment.txt")});
    forms::form<Form1>().ExecOldProcess_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    ASSERT_EQ(g.C_fn(g.Nbc + 1), path("sample/curve2.txt"));
    double sum = 0;
    std::istringstream in(texts[1]);
    for (double q, a, e; in >> q >> a >> e;) sum += a;
    const std::string total = shownAfter(forms::form<Form3>().LMasktype, "Total = ");
    ASSERT_FALSE(total.empty());
    EXPECT_NEAR(std::stod(total), sum, 1e-5 * sum) << total;
}

// One sphere size over two curves of their own background and intensity: each file's model takes its
// own block's background.
TEST_F(CurvesReadFit, ARepeatedModelTakesEachFilesOwnBackground) {
    readSpheresOfOneSize();
    FFit& fit = model("sphere", "3", "8000", "0.0185185185");
    fit.CMultipleFiles.Text("repeated_function");
    fit.CMultipleFiles_Click();
    ASSERT_EQ(g.MP, 6);
    freeTheSecondFilesLevels(fit);
    forms::clearMessages();
    fit.FitOK_Click();
    EXPECT_EQ(g.ifitstat, 2) << why();
    expectAtMinimum(kRepeated, "repeated sphere");
    EXPECT_DOUBLE_EQ(g.parr(6), g.parr(3));
}

// A curve over a negative background, as a subtraction leaves it: the background typed as it stands gets its
// bounds as a third and three times the value, the low one above the high one, and the fit takes the
// interval between them, moves the background and ends well at the minimum.
TEST_F(CurvesReadFit, ANegativeBackgroundTypedAsItStandsReachesTheMinimum) {
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
    readCurves({curveText(
        qs, [](double q) { return -0.2 + 1000 * std::pow(sphereTruth(q * 50), 2); },
        [](size_t i, double y) { return (0.02 + 0.03 * static_cast<double>(i) / 199) * std::abs(y) + 0.01; },
        3)});
    FFit& fit = model("sphere", "-0.2", "800", "0.023");
    EXPECT_EQ(fit.TParLL[0].Text(), "-0.06666667");
    EXPECT_EQ(fit.TParHL[0].Text(), "-0.60");
    forms::clearMessages();
    fit.FitOK_Click();
    EXPECT_EQ(g.ifitstat, 2) << why();
    expectAtMinimum(kNegativeBackground, "negative background");
}

// A point given an error of 1E-30 or 1E-45 outweighs all the others together: the khi2 is that point's alone,
// which no step fine enough in double precision fits to its error. The fit does not end well, and its verdict
// names the point instead of a parameter on which the khi2 depends all the same, by its number in its file:
// the file's first lines "q 0 0" are its points too.
TEST_F(CurvesReadFit, APointWhoseWeightSwampsTheOthersIsNamed) {
    const struct {
        const char* format;
        double error;
        size_t point;     // from 1
        size_t zeroFirst; // the file's first lines made "q 0 0"
    } rows[] = {{"simple_1D", 1e-30, 1, 0},
                {"simple_1D", 1e-45, 101, 0},
                {"Berlin_1", 1e-30, 1, 0},
                {"simple_1D", 1e-30, 101, 2},
                {"Berlin_1", 1e-30, 101, 2}};
    for (const auto& r : rows) {
        const std::string point = "point " + std::to_string(r.point);
        SCOPED_TRACE(std::string(r.format) + ", error " + generalSingle(static_cast<float>(r.error)) +
                     " at " + point + ", " + std::to_string(r.zeroFirst) + " lines q 0 0 first");
        ClassicSampleTest::SetUp();
        std::vector<double> qs;
        for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
        const bool berlin = std::string(r.format) == "Berlin_1";
        std::string text = curveText(
            qs, [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); },
            [&](size_t i, double y) {
                return i + 1 == r.point ? r.error : (0.02 + 0.03 * static_cast<double>(i) / 199) * y;
            },
            3, berlin);
        // The first lines of points (after the Berlin header): Q kept, intensity and error 0.
        size_t line = berlin ? text.find("%Counts\r\n") + 9 : 0;
        for (size_t k = 0; k < r.zeroFirst; ++k) {
            const size_t end = text.find("\r\n", line);
            const size_t q = text.find_first_of(berlin ? "," : " ", line);
            text.replace(q, end - q, berlin ? ",0,0" : " 0 0");
            line = text.find("\r\n", line) + 2;
        }
        readCurves({text}, r.format);
        FFit& fit = model("sphere", "0.15", "800", "0.023");
        forms::clearMessages();
        fit.FitOK_Click();
        EXPECT_EQ(g.ifitstat, 8);
        EXPECT_EQ(g.fitEndNote, point + " outweighs all the other points together");
        const std::string message = why();
        EXPECT_TRUE(message.starts_with("errors unavailable: " + point + " (Q " +
                                        generalSingle(static_cast<float>(qs[r.point - 1])) + ", error " +
                                        generalSingle(static_cast<float>(r.error)) + ") weighs "))
            << message;
        EXPECT_TRUE(message.ends_with(": correct its error, or leave it out")) << message;
        // The khi2, near 1E+58, reads as its value in the panel and in final_matrix.txt.
        const double khi2 = g.agopm + g.agopp;
        EXPECT_NE(forms::form<Form3>().Lkhi2[4].Caption().find(g.khi2Text), std::string::npos);
        EXPECT_NEAR(std::stod(g.khi2Text), khi2, 1e-4 * khi2) << g.khi2Text;
        const std::string report = read("final_matrix.txt");
        EXPECT_EQ(report.find("Infinity"), std::string::npos);
        EXPECT_EQ(report.find("khi2=-"), std::string::npos);
        const size_t at = report.find("\r\nkhi2 = ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NEAR(std::stod(report.substr(at + 9)), g.valKhi2, 1e-6 * g.valKhi2) << report.substr(at, 30);
    }
}

// A curve whose Q runs from 1e30 (the sphere curve of Qmin 0.03 above, Q 1e32/3 times larger) lies
// between the graph's abscissa limits: it is drawn whole and fitted without a word, to the minimum of the
// curve it scales (the width scaled too), not left out as if beyond the limits ("Error on denom").
TEST_F(CurvesReadFit, ACurveFarOutInQIsDrawnAndFittedWithoutAWord) {
    const double scale = 1e32 / 3;
    const CurveCase& k = kCurves[2];
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back((k.qmin + (0.3 - k.qmin) * (i - 1) / 199) * scale);
    readCurves({curveText(
        qs, [&](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q / scale * 50), 2); },
        [](size_t i, double y) { return (0.02 + 0.03 * static_cast<double>(i) / 199) * y; }, k.seed)});
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(g.ptCount, 200) << "every point has its symbol";
    model("sphere", "0.15", "800", plainText(0.023 * scale)).FitOK_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    EXPECT_EQ(g.ifitstat, 2) << why();
    ReferenceMinimum scaled = k.ref;
    scaled.minimum[2] *= scale;
    scaled.error[2] *= scale;
    expectAtMinimum(scaled, "far out in Q");
    // The panel shows each value in its column and each error: the width near 6.7E+29 in thousands of
    // thousands, with its error in the same scale.
    Form3& w = forms::form<Form3>();
    for (int row = 0; row < 3; ++row) {
        const std::string end = w.LRvaluef[row].Caption(), error = w.LRvaluer[row].Caption();
        SCOPED_TRACE(end + " +- " + error);
        EXPECT_LE(end.size(), 10u);
        EXPECT_NEAR(std::stod(end), g.parr(row + 1), std::max(1e-3 * std::abs(g.parr(row + 1)), 0.005));
        ASSERT_NE(error, " ");
        EXPECT_NEAR(std::stod(error), scaled.error[static_cast<size_t>(row)],
                    0.05 * scaled.error[static_cast<size_t>(row)]);
    }
    // The abscissa's labels stand under the multiplier of their magnitude.
    std::vector<std::string> texts;
    for (const auto& r : gdi::textLog(w.PGraph.hDC())) texts.push_back(r.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "* 1.E+30"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "* 1.E+3"), texts.end());
}

// A curve whose intensities are all 0 says so once when it is read, and nothing else: no point of it lies
// outside the abscissa limits, and the point calculator finding none to take is no "Strange" event.
TEST_F(CurvesReadFit, ACurveOfZeroIntensitiesSaysSoOnce) {
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
    g.negMsgShown = 0;
    readCurves({curveText(
        qs, [](double) { return 0.0; }, [](size_t, double) { return 0.0; }, 1)});
    EXPECT_EQ(
        forms::shownMessages(),
        std::vector<std::string>{"Every point of the curves holds the intensity 0: nothing can be drawn or "
                                 "fitted"});
}

// A Berlin_1 curve as long as the curve arrays is read; one point more and the message names the file and
// says it holds more points than the program takes (not that there are too many files, with one).
TEST_F(CurvesReadFit, ABerlin1CurveLongerThanTheProgramTakesIsRefusedByName) {
    for (const int points : {11520, 11521}) {
        SCOPED_TRACE(points);
        ClassicSampleTest::SetUp();
        std::vector<double> qs;
        for (int i = 1; i <= points; ++i) qs.push_back(0.001 * i);
        readCurves(
            {curveText(
                qs, [](double q) { return 1 / q; }, [](size_t, double y) { return 0.03 * y; }, 1, true)},
            "Berlin_1");
        if (points == 11520) {
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
            EXPECT_EQ(g.nx, 11520);
        } else {
            EXPECT_EQ(forms::shownMessages(),
                      std::vector<std::string>{"The file " + path("sample/curve1.txt") +
                                               " holds 11521 points:\n\r" +
                                               "a curve of more than 11520 points cannot be treated."});
        }
    }
}

// The debug log of a Berlin_1 curve read and drawn, then drawn again once fitted, is hardly longer for
// 11,520 points (the most the program takes) than for 200: the points' traces keep a few lines each. The
// reading logged a line for every point, every computation of the curve with a model another, and the
// graph one for every point near Q = 0.076 (2.7 kB a point over a session).
TEST_F(CurvesReadFit, TheLogOfACurveStaysAFewLinesWhateverItsLength) {
    struct Logged {
        size_t lines = 0, bytes = 0;
    };
    const auto logged = [&](const std::function<void()>& step) {
        const size_t before = read("DebugFile.txt").size();
        step();
        const std::string added = read("DebugFile.txt").substr(before);
        return Logged{static_cast<size_t>(std::count(added.begin(), added.end(), '\n')), added.size()};
    };
    std::vector<Logged> reading, drawing;
    for (const int points : {200, 11520}) {
        SCOPED_TRACE(points);
        ClassicSampleTest::SetUp();
        std::vector<double> qs;
        for (int i = 1; i <= points; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / (points - 1));
        const std::string text = curveText(
            qs, [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); },
            [](size_t, double y) { return 0.03 * y; }, 1, true);
        reading.push_back(logged([&] { readCurves({text}, "Berlin_1"); }));
        ASSERT_EQ(g.nx, points);
        model("sphere", "0.15", "800", "0.023").FitOK_Click();
        drawing.push_back(logged([&] { f->CreadFilesOKDraw_Click(); }));
        ASSERT_GT(g.MP, 0) << "the curve computed with the model";
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        // The points left out are counted.
        const std::string more = " " + std::to_string(points - 3) + " more log lines left out\r\n";
        for (const char* routine : {"In CreadFiles_f ", "In PGRGCALC1 "})
            EXPECT_NE(read("DebugFile.txt").find(routine + more), std::string::npos) << routine;
    }
    for (const auto& [step, log] :
         {std::pair{"read", &reading}, std::pair{"drawn with the model", &drawing}}) {
        SCOPED_TRACE(step);
        // 57 times the points; a few traced points more near one abscissa of the denser curve.
        EXPECT_LE((*log)[1].lines, (*log)[0].lines + (*log)[0].lines / 10);
        EXPECT_LE((*log)[1].bytes, (*log)[0].bytes + (*log)[0].bytes / 10);
    }
}

// The fit window of curves read offers the one-dimensional fit alone, with no tilt box, and its unit
// button reads "A-1 unit", the unit its values are taken in: when the window first opens on them, and after
// DELETE.
TEST_F(CurvesReadFit, TheFitWindowOfACurveOffersTheOneDimensionalFitAlone) {
    std::vector<double> qs;
    for (int i = 1; i <= 200; ++i) qs.push_back(0.03 + 0.27 * (i - 1) / 199);
    readCurves({curveText(
        qs, [](double q) { return 0.1 + 1000 * std::pow(sphereTruth(q * 50), 2); },
        [](size_t, double y) { return 0.03 * y; }, 3)});
    ASSERT_EQ(g.idimf, 1);
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "after DELETE" : "opened");
        Form3& w = forms::form<Form3>();
        w.Cfit_Click();
        if (deleted) forms::form<FFit>().Cdelete_Click(); // the window is made again
        FFit& fit = forms::form<FFit>();
        std::vector<std::string> list;
        for (int i = 0; i < fit.ComboFitType.ListCount(); ++i) list.push_back(fit.ComboFitType.List(i));
        EXPECT_EQ(list, (std::vector<std::string>{"1_dimension", "", "", "delete all"}));
        EXPECT_EQ(fit.ComboFitType.Text(), "1_dimension");
        EXPECT_FALSE(fit.TTilt.Visible());
        EXPECT_EQ(fit.CFfitsUnit.Caption(), "A-1 unit");
        fit.CFfitsUnit_Click(); // the values are taken over Q whatever the click
        EXPECT_EQ(fit.CFfitsUnit.Caption(), "A-1 unit");
    }
}

// Two curves side by side: the "multiple files" box shows "repeated_function" as the several-files choice set
// it. RUN FIT takes the box as shown, as if the entry had been picked from the list: the model is repeated
// for the second file, and with file 2's background and intensity then freed the fit ends on the minimum of
// the repeated model above.
TEST_F(CurvesReadFit, RunFitTakesTheMultipleFilesBoxAsShown) {
    readSpheresOfOneSize();
    FFit& fit = model("sphere", "3", "8000", "0.0185185185");
    ASSERT_EQ(fit.CMultipleFiles.Text(), "repeated_function");
    forms::clearMessages();
    fit.FitOK_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    ASSERT_EQ(g.MP, 6) << "the model repeated for the second file";
    EXPECT_EQ(g.iparm, 1);
    ASSERT_GT(g.lclast, 0) << "the fit ran";
    forms::form<Form3>().Cfit_Click();
    freeTheSecondFilesLevels(fit);
    fit.FitOK_Click();
    EXPECT_EQ(g.ifitstat, 2) << why();
    expectAtMinimum(kRepeated, "repeated sphere");
}

} // namespace
