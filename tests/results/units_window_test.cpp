#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit_setup/fit_model_fixture.h"
#include "masking/q_conversions.h"
#include "platform/forms/message_box.h"
#include "results/result_units.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEnter = 13;

// A flat background and a sphere that is not centred (rows: 0 background, 1 intensity, 2 X0, 3 Y0,
// 4 width) on a detector at 6 Angstrom whose cells are 0.01 A-1 apart, centre (64.5, 64).
class UnitsWindow : public FitModelTest {
protected:
    void SetUp() override {
        FitModelTest::SetUp();
        build({1, {{"sphere", 5, 1, 4}}});
        g.iiq = 1;
        g.pil = 2 * kPi / 6;
        g.ratioCellDist = 0.01 / g.pil;
        g.centreXY(1) = 64.5;
        g.centreXY(2) = 64;
        g.ResultsUnit = units::kCell;
        for (int r = 0; r < g.MP; ++r) workspace().TRvaluei.Load(r).Visible(true);
        forms::clearMessages();
    }
    Form3& workspace() { return forms::form<Form3>(); }
    // Types `text` in the start-value box of row `row` and presses `key`.
    void type(int row, const std::string& text, int key = kEnter) {
        workspace().TRvaluei[row].Text(text);
        workspace().TRvaluei.onKeyPress(row, key);
    }
    std::vector<std::string> trace() const {
        const std::string t = read("Debugfile_ResultTextbox.txt");
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = t.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(t.substr(at, end - at));
        return lines;
    }
    static int modelRecords() {
        const std::string h = readTextFile(g.histoPath);
        int n = 0;
        for (size_t at = h.find("Model"); at != std::string::npos; at = h.find("Model", at + 1)) ++n;
        return n;
    }
};

TEST_F(UnitsWindow, TheUnitButtonCyclesFourUnitsOnImagesAndTwoOnCurves) {
    Form3& w = workspace();
    for (const char* u : {units::kInvA, units::kA, units::kMicrometer, units::kCell}) {
        w.CResultsUnit.onClick();
        EXPECT_EQ(g.ResultsUnit, u);
        EXPECT_EQ(w.CResultsUnit.Caption(), u);
    }
    g.idimf = 1;
    g.ResultsUnit = units::kInvA;
    for (const char* u : {units::kA, units::kInvA, units::kA}) {
        w.CResultsUnit.onClick();
        EXPECT_EQ(w.CResultsUnit.Caption(), u);
    }
}

// A typed value goes to the fit window as the cell value it shows, by the exact inverse of the display.
TEST_F(UnitsWindow, EnterSendsTheCellValueOfTheTypedValue) {
    struct Case {
        const char* unit;
        int row;
        std::string typed, sent;
    } cases[] = {
        {units::kA, 4, "50", "2"},            // a width of 50 A is 0.02 A-1, two cells
        {units::kMicrometer, 4, "5E-3", "2"}, // micrometres used to reach the fit as cells
        {units::kCell, 4, "1.5E3", "1500"},   // exponents written out
        {units::kA, 3, "0", "64"},            // 0 stands for Q = 0: the centre
        {units::kInvA, 3, "0.05", ""},        // the cell whose Q it is (filled below)
        {units::kA, 1, "7", "7"},             // the intensity is never converted
        {units::kA, 0, "50", "50"},           // nor the background
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.typed);
        if (c.sent.empty()) c.sent = generalSingle(qToCell(0.05f, 2, 0));
        g.ResultsUnit = c.unit;
        type(c.row, c.typed);
        // The redraw refreshes the results panel, which writes the value back with its own decimals.
        EXPECT_NEAR(std::stod(form().TParValue[c.row].Text()), std::stod(c.sent), 1e-3);
        EXPECT_NEAR(g.parr(c.row + 1), std::stod(c.sent), 1e-4);
        EXPECT_EQ(g.icod, 5);
    }
    // Curves in "A unit": a width over Q shows as the length 1 / width, and a typed length goes back so; a
    // position shows as its spacing 2 pi / Q, as on detector data, and a typed spacing goes back so.
    g.idimf = 1;
    g.ResultsUnit = units::kA;
    type(4, "50");
    EXPECT_NEAR(g.parr(5), 0.02, 1e-7);
    g.ResultsUnit = units::kA; // the first curve computation over data of one dimension chose "A-1 unit"
    type(3, "62.832");
    EXPECT_NEAR(g.parr(4), 0.1, 1e-6);
    EXPECT_EQ(workspace().TRvaluei[3].Text(), "62.832");
}

TEST_F(UnitsWindow, TheTraceKeepsTheLastEdit) {
    type(4, "1.5E3");
    EXPECT_EQ(trace(), (std::vector<std::string>{"textbox entered = 1.5E3", "converted input = 1500",
                                                 "end of textbox change"}));
    type(2, "12", 'x');
    EXPECT_EQ(trace(), std::vector<std::string>{"textbox index = 2  input = 12"});
}

TEST_F(UnitsWindow, RefusedTextsSendNothing) {
    struct Case {
        std::string typed, message;
    } cases[] = {
        {"5x", "There is an invalid character:  x\n\r5x"},
        {"", "This is not a number:  "},
        {"1-2", "This is not a number:  1-2"},
        {"9", "No detector cell gives 9 in A-1 unit"}, // a Q beyond 2 pi / wavelength
    };
    g.ResultsUnit = units::kInvA;
    const std::string before = form().TParValue[3].Text();
    const float parr = g.parr(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        forms::clearMessages();
        type(3, c.typed);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(form().TParValue[3].Text(), before);
        EXPECT_EQ(g.parr(4), parr);
    }
}

// Typing used to redraw the model map and record "Model" on every key; now only Enter acts, and the
// model view comes back only when a model map was shown.
TEST_F(UnitsWindow, OnlyEnterTouchesTheMapAndTheHistory) {
    g.imodel = 2;
    const int before = modelRecords();
    for (int key : {int{'5'}, int{'0'}, 8}) type(4, "50", key);
    EXPECT_EQ(modelRecords(), before);
    EXPECT_EQ(trace().size(), 1u);
    EXPECT_EQ(g.imodel, 2);

    type(4, "3");
    EXPECT_EQ(g.imodel, 2);
    EXPECT_EQ(modelRecords(), before + 1);

    g.imodel = 0;
    type(4, "3");
    EXPECT_EQ(g.imodel, 0);
    EXPECT_EQ(modelRecords(), before + 1);
}

// A start value typed in the panel recomputes the curves and khi2 without fitting: the last fit's verdict,
// whether it ended well or on a bound, is no longer shown beside the new khi2.
TEST_F(UnitsWindow, ATypedStartValueLeavesNoVerdictOfTheLastFit) {
    const struct {
        int16_t status;
        const char *note, *shown;
    } fits[] = {
        {2, "", "eval: the fit ends well\n\rall steps are small"},
        {8, "parameter 5 (width) stopped at its lower bound 1",
         "eval: parameter 5 (width) stopped at its lower bound 1"},
    };
    Form3& w = workspace();
    g.imask = 1;
    for (const auto& f : fits) {
        SCOPED_TRACE(f.shown);
        g.icod = 5;
        g.lc = 7;
        g.ifitstat = f.status;
        g.fitEndNote = f.note;
        w.Fitresults();
        ASSERT_TRUE(w.Lkhi2[2].Visible());
        ASSERT_EQ(w.Lkhi2[2].Caption(), f.shown);
        type(4, "3");
        w.Fitresults();
        EXPECT_FALSE(w.Lkhi2[2].Visible()) << w.Lkhi2[2].Caption();
        EXPECT_EQ(w.Lkhi2[1].Caption().substr(0, 9), "cycles: 0");
        EXPECT_EQ(g.fitEndNote, "");
    }
}

} // namespace
