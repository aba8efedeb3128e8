// A one-dimensional model fitted to the sample's regrouped curve, as the README walks through it: the ring of
// 5 to 60 cells, a sphere, RUN FIT. Its width is measured in the unit of the graph's abscissa (cells from the
// centre, or Q), so that in "A unit" it reads the spheres' radius, 150 A (the sample's spheres, what the
// two-dimensional fit of the same data gives), on the cell graph as on the Q graph.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fit_setup/fdistrib.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "graphics/fmenuscal.h"
#include "masking/model_abscissa.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "results/result_units.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

constexpr double kRadius = 150; // A, the sample's spheres

// Made by tools/fit_reference/ring_sphere.py: the minimum of a background and a sphere over the ring's
// curve on the "Q" graph (96 points), with its standard errors.
constexpr double kRingBackground = 8.437971109, kRingBackgroundError = 0.3782;
constexpr double kRingIntensity = 37702.21026, kRingIntensityError = 781.9;
constexpr double kRingWidth = 0.006661902011, kRingWidthError = 1.531e-05;
constexpr double kRingKhi2 = 26.12785666;                                  // over N - 3

class RegroupedUnits : public ClassicSampleTest {
protected:
    // The sample read and shown afresh, the ring applied.
    void load() {
        ClassicSampleTest::SetUp();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
    }
    static void graphAbscissa(const std::string& abscissa) {
        FMenuScal& scales = forms::form<FMenuScal>();
        scales.ComboScalAbs.Text(abscissa);
        scales.ComboScalAbs_Click();
        scales.CScalOK_Click();
    }
    // Background 7, a sphere, 20 cycles, RUN FIT.
    static void fitSphere(const std::string& intensity, const std::string& width) {
        ASSERT_TRUE(readmeSphereModel("1_dimension", intensity, width, "20"));
        forms::clearMessages();
        forms::form<FFit>().FitOK_Click();
    }
    static std::string why() { return forms::shownMessages().empty() ? "" : forms::shownMessages().back(); }
    // The panel's unit set to `unit` with the unit button.
    static void showIn(const std::string& unit) {
        Form3& panel = forms::form<Form3>();
        for (int i = 0; i < 4 && g.ResultsUnit != unit; ++i) panel.CResultsUnit_Click();
        ASSERT_EQ(g.ResultsUnit, unit);
    }
    static double shownWidth() { return std::stod(forms::form<Form3>().LRvaluef[2].Caption()); }
    // Column `column` of free parameter `row` in final_matrix.txt's parameter table: 1 the value, 2 the first
    // derivative, 3 to 5 the errors from the khi2's rise, 6 the standard error.
    std::string reportText(int row, int column = 1) const {
        std::istringstream in(read("final_matrix.txt"));
        std::string line;
        while (std::getline(in, line) && line.rfind("parameters  1st_der", 0) != 0) {
        }
        for (int i = 1; std::getline(in, line); ++i) {
            if (i != row) continue;
            std::istringstream fields(line);
            std::string field;
            for (int c = 0; c <= column && fields >> field;) ++c;
            return field;
        }
        return "";
    }
    double reportValue(int row, int column = 1) const { return std::stod(reportText(row, column)); }
    // The significant digits a figure is written with.
    static int significantDigits(const std::string& text) {
        const std::string mantissa = text.substr(0, text.find_first_of("Ee"));
        const size_t first = mantissa.find_first_of("123456789");
        if (first == std::string::npos) return 0;
        int digits = 0;
        for (size_t i = first; i < mantissa.size(); ++i)
            digits += std::isdigit(static_cast<unsigned char>(mantissa[i])) ? 1 : 0;
        return digits;
    }
};

TEST_F(RegroupedUnits, TheWidthReadsTheSpheresRadiusOnTheCellAndTheQGraph) {
    struct Case {
        const char* abscissa;
        const char* width; // the start, in the graph's unit
        ModelAbscissa unit;
        const char* ownUnit; // the panel's unit that shows the model's own values
    };
    const Case cases[] = {{"cell_number", "3", ModelAbscissa::Cells, units::kCell},
                          {"Q", "0.0075", ModelAbscissa::Q, units::kInvA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abscissa);
        load();
        graphAbscissa(c.abscissa);
        fitSphere("37000", c.width);
        ASSERT_EQ(g.ifitstat, 2) << why();
        ASSERT_EQ(modelAbscissa(g), c.unit);
        const double width = g.parr(3);

        // The fit window, the panel in the model's own unit and final_matrix.txt give one width.
        showIn(c.ownUnit);
        EXPECT_NEAR(shownWidth(), width, 5e-4 * width);
        EXPECT_NEAR(std::stod(forms::form<FFit>().TParValue[2].Text()), width, 5e-4 * width);
        // The report gives the width and its errors back with the digits the panel shows, a width over Q of a
        // few thousandths and its error of a few hundred-thousandths too.
        EXPECT_NEAR(reportValue(3), width, 1e-4 * width) << read("final_matrix.txt");
        for (int column = 3; column <= 6; ++column)
            EXPECT_GE(significantDigits(reportText(3, column)), 4)
                << "column " << column << ": " << reportText(3, column);
        EXPECT_NEAR(reportValue(3, 6), g.parError(3), 1e-4 * g.parError(3)) << "the error the panel shows";

        // In "A unit" the spheres' radius.
        showIn(units::kA);
        EXPECT_NEAR(shownWidth(), kRadius, 0.03 * kRadius);
        EXPECT_EQ(forms::form<Form3>().CResultsUnit.Caption(), units::kA);
    }
}

// A model put after "delete all" runs over the graph shown then, not over the graph the model deleted was
// fitted on: its fit ends where the same set-up ends in a fresh program, and the panel names its unit.
TEST_F(RegroupedUnits, ANewModelRunsOverTheGraphShownWhenItIsPut) {
    struct Case {
        const char* first;                       // the graph of the first fit
        const char* firstWidth;                  // its start, in that graph's unit
        const char *abscissa, *ordinate, *width; // the graph shown when the new model is put, its start
        ModelAbscissa unit;
    };
    const Case cases[] = {{"cell_number", "3", "Q", "Intensity", "0.0075", ModelAbscissa::Q},
                          {"Q", "0.0075", "ln(Q)", "ln(I)", "0.5", ModelAbscissa::Other}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.abscissa);
        load();
        graphScales(c.abscissa, c.ordinate);
        fitSphere("37000", c.width);
        const double freshKhi2 = g.agopm + g.agopp, freshWidth = g.parr(3);
        const int16_t freshStatus = g.ifitstat;

        load();
        graphAbscissa(c.first);
        fitSphere("37000", c.firstWidth);
        ASSERT_EQ(g.ifitstat, 2) << why();
        graphScales(c.abscissa, c.ordinate);
        FFit& fit = forms::form<FFit>();
        fit.ComboFitType.Text("delete all");
        fit.ComboFitType_Click();
        fitSphere("37000", c.width);
        EXPECT_EQ(modelAbscissa(g), c.unit);
        EXPECT_EQ(g.ifitstat, freshStatus) << why();
        EXPECT_NEAR(g.parr(3), freshWidth, 1e-5 * std::abs(freshWidth));
        EXPECT_NEAR(g.agopm + g.agopp, freshKhi2, 1e-5 * freshKhi2);

        Form3& panel = forms::form<Form3>();
        if (c.unit == ModelAbscissa::Q) {
            // The minimum scipy finds over the same curve.
            EXPECT_NEAR(g.parr(1), kRingBackground, 0.01 * kRingBackgroundError);
            EXPECT_NEAR(g.parr(2), kRingIntensity, 0.01 * kRingIntensityError);
            EXPECT_NEAR(g.parr(3), kRingWidth, 0.01 * kRingWidthError);
            EXPECT_NEAR(g.agopm + g.agopp, kRingKhi2, 1e-4);
            showIn(units::kA);
            EXPECT_NEAR(shownWidth(), kRadius, 0.03 * kRadius);
        } else {
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(panel.CResultsUnit.Caption(), "ln(Q) unit");
                panel.CResultsUnit_Click();
            }
        }
    }
}

// The fit window takes a model's positions and widths in the unit of the abscissa the model runs over, and
// its unit button names that unit: a model to be put, in a fresh program or after "delete all", runs over the
// graph shown (cells, Q in A-1, or the span of ln(Q)); a two-dimensional model over the cells. A click cannot
// make the button name another unit, in which no value is taken.
TEST_F(RegroupedUnits, TheFitWindowsUnitButtonNamesTheUnitItsValuesAreTakenIn) {
    struct Case {
        const char* firstFit; // the graph of a fit before "delete all"; nullptr: a fresh program
        const char* abscissa; // the graph shown when the model is put
        const char* fitType;
        const char* unit;
    };
    const Case cases[] = {{nullptr, "cell_number", "1_dimension", "cell unit"},
                          {nullptr, "Q", "1_dimension", "A-1 unit"},
                          {nullptr, "ln(Q)", "1_dimension", "ln(Q) unit"},
                          {nullptr, "Q", "2_dim._XY", "cell unit"},
                          {"cell_number", "Q", "1_dimension", "A-1 unit"},
                          {"cell_number", "ln(Q)", "1_dimension", "ln(Q) unit"},
                          {"Q", "cell_number", "1_dimension", "cell unit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firstFit ? c.firstFit : "fresh") + ", " + c.abscissa + ", " + c.fitType);
        load();
        if (c.firstFit) {
            graphAbscissa(c.firstFit);
            fitSphere("37000", std::string(c.firstFit) == "Q" ? "0.0075" : "3");
            ASSERT_EQ(g.ifitstat, 2) << why();
        }
        graphAbscissa(c.abscissa);
        forms::form<Form3>().Cfit_Click();
        FFit& fit = forms::form<FFit>();
        for (const char* type : {c.firstFit ? "delete all" : c.fitType, c.fitType}) {
            fit.ComboFitType.Text(type);
            fit.ComboFitType_Click();
            EXPECT_EQ(fit.CFfitsUnit.Caption(), c.unit) << "before the model is put, " << type;
        }
        fit.Cbackground_Click();
        typeValue(0, "7");
        ASSERT_TRUE(chooseFunction("sphere"));
        EXPECT_EQ(fit.CFfitsUnit.Caption(), c.unit) << "once it is put";
        EXPECT_EQ(units::modelUnit(), c.unit) << "the model runs over it";
        fit.CFfitsUnit_Click();
        EXPECT_EQ(fit.CFfitsUnit.Caption(), c.unit) << "after a click";
        EXPECT_EQ(g.FitUnit, c.unit);
    }
}

// The start values typed for a new model stay in the fit window when the graph is drawn again before RUN
// FIT: the results panel gives the last end values back to the window only for the model they belong to.
TEST_F(RegroupedUnits, ANewModelKeepsItsTypedStartsThroughARedraw) {
    load();
    graphAbscissa("cell_number");
    fitSphere("30000", "2");
    ASSERT_EQ(g.ifitstat, 2) << why();
    FFit& fit = forms::form<FFit>();
    fit.ComboFitType.Text("delete all");
    fit.ComboFitType_Click();
    ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "3", "20"));
    graphAbscissa("cell_number");
    EXPECT_EQ(std::stod(fit.TParValue[0].Text()), 7);
    EXPECT_EQ(std::stod(fit.TParValue[1].Text()), 37000);
    EXPECT_EQ(std::stod(fit.TParValue[2].Text()), 3);

    // After RUN FIT the end values go back as the next starts.
    forms::clearMessages();
    fit.FitOK_Click();
    ASSERT_EQ(g.ifitstat, 2) << why();
    EXPECT_NEAR(g.parr(3), 2.544, 0.01) << "cells";
    graphAbscissa("cell_number");
    EXPECT_NEAR(std::stod(fit.TParValue[2].Text()), g.parr(3), 1e-3);
}

// A row made after a fit, a size distribution's width, starts from the value typed in it: the results panel
// gives no end value back, to it or to the rows before it, until the next RUN FIT builds the table again.
TEST_F(RegroupedUnits, ARowMadeAfterAFitKeepsTheStartsTypedThroughARedraw) {
    load();
    graphAbscissa("cell_number");
    fitSphere("30000", "2");
    ASSERT_EQ(g.ifitstat, 2) << why();
    FFit& fit = forms::form<FFit>();
    fit.CheckDisp[1].Value(1);
    fit.CheckDisp_Click(1);
    forms::form<FDistrib>().Cdistrib_Click(0);
    ASSERT_EQ(g.MP, 4);
    fit.TParValue[1].Text("36000");
    fit.TParValue[3].Text("0.1");
    graphAbscissa("cell_number");
    EXPECT_EQ(fit.TParValue[1].Text(), "36000");
    EXPECT_EQ(fit.TParValue[3].Text(), "0.1");
}

// A value typed in a unit comes back in that unit, whichever unit the model holds its widths in, and the
// fit window takes the width it stands for in the model's unit: cells, or A-1 on the Q graph.
TEST_F(RegroupedUnits, ATypedWidthComesBackInItsUnit) {
    // The sample's geometry (6 A, 2000 mm, cells of 5 mm): Q of one cell's width.
    constexpr double kQPerCell = 2 * 3.14159265358979323846 / 6 * 5 / 2000;
    struct Typed {
        const char* unit;
        const char* text;
        double q; // the width typed, in A-1
    };
    const Typed typed[] = {{units::kCell, "2.5", 2.5 * kQPerCell},
                           {units::kInvA, "0.0065", 0.0065},
                           {units::kA, "160", 1.0 / 160},
                           {units::kMicrometer, "0.016", 1.0 / 160}};
    for (const char* abscissa : {"cell_number", "Q"}) {
        SCOPED_TRACE(abscissa);
        const bool overQ = std::string(abscissa) == "Q";
        load();
        graphAbscissa(abscissa);
        fitSphere("37000", overQ ? "0.0075" : "3");
        Form3& panel = forms::form<Form3>();
        for (const Typed& t : typed) {
            SCOPED_TRACE(t.unit);
            showIn(t.unit);
            panel.TRvaluei[2].Text(t.text);
            int enter = 13;
            panel.TRvaluei_KeyPress(2, enter);
            EXPECT_NEAR(std::stod(panel.TRvaluei[2].Text()), std::stod(t.text), 1e-3 * std::stod(t.text));
            EXPECT_EQ(g.parr(3), g.parr0(3));
            const double width = overQ ? t.q : t.q / kQPerCell;
            EXPECT_NEAR(g.parr(3), width, 1e-4 * width);
            EXPECT_NEAR(std::stod(forms::form<FFit>().TParValue[2].Text()), width, 5e-4 * width);
        }
    }
}

// Over ln(Q) a width is a span of ln(Q): no length or Q is shown for it, and the panel names its unit.
TEST_F(RegroupedUnits, OverLnQTheWidthStaysInLnQ) {
    load();
    graphAbscissa("ln(Q)");
    fitSphere("37000", "0.5");
    ASSERT_EQ(modelAbscissa(g), ModelAbscissa::Other);
    Form3& panel = forms::form<Form3>();
    const std::string own = panel.LRvaluef[2].Caption();
    for (int i = 0; i < 4; ++i) {
        panel.CResultsUnit_Click();
        EXPECT_EQ(panel.CResultsUnit.Caption(), "ln(Q) unit");
        EXPECT_EQ(panel.LRvaluef[2].Caption(), own);
    }
}

} // namespace

// A serial run over the sample twice: the ring, a sphere fitted on the cell graph, then the Q graph shown
// and "serial run". Each file's fit runs over the cells the model was fitted on by hand, so the second
// file, the same measurement, gives the first file's row.
TEST_F(RegroupedUnits, ASerialRunFitsEachFileOverTheGraphOfTheFitByHand) {
    ClassicSampleTest::SetUp();
    secondSample("sample/KQsphere.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(1);
    applyRing();
    fitSphere("37000", "3");
    ASSERT_EQ(g.ifitstat, 2) << why();
    ASSERT_NEAR(g.parr(3), 2.544, 0.01) << "cells";
    graphAbscissa("Q");

    const std::vector<std::vector<std::string>> rows = serialRunTable();
    ASSERT_FALSE(forms::form<Form3>().TimerSeq.Enabled());
    ASSERT_EQ(rows.size(), 3u) << "the header and a row per file";
    ASSERT_EQ(rows[1].size(), rows[2].size());
    // The file's name, its sums, the khi2, the background, the function's name, its intensity and width,
    // how the fit ended. The second file is fitted on the bins of the graph shown when its turn comes, the Q
    // graph: its minimum lies a little apart from the first's, fitted on the cell graph's bins.
    EXPECT_EQ(rows[1].back(), "ends_well");
    EXPECT_EQ(rows[2].back(), "ends_well");
    for (size_t c = 4; c + 1 < rows[1].size(); ++c) {
        if (c == 6) continue;
        EXPECT_NEAR(std::stod(rows[2][c]), std::stod(rows[1][c]), 0.01 * std::abs(std::stod(rows[1][c])))
            << "column " << c << "\n"
            << read("tmp/" + g.seqResPath);
    }
}
