// What the reports of a new data input hold after a model was fitted to the data before: the stored
// groups and the results panel are a fresh program's for that input, and a model stays over the data it was
// fitted to.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

class NewInputReportsTest : public ClassicSampleTest {
protected:
    // `file` as the data file, read and confirmed, then the ring.
    void ringOver(const std::string& file) {
        sample(file);
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
    }
    // The report of the store `suffix` of `base`, the program directory taken out of the paths it names.
    std::string report(const std::string& base, const std::string& suffix) const {
        std::string text = read("tmp/" + base + "_" + suffix + "F.txt");
        for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
            text.replace(at, dir.size(), "<dir>/");
        return text;
    }
    // What the results panel shows, control by control.
    static std::vector<std::string> panelShown() {
        std::vector<std::string> shown;
        for (const forms::Control* c : forms::form<Form3>().ModelDescriptor.children()) {
            if (!c->Visible()) continue;
            std::string text;
            if (const auto* l = dynamic_cast<const forms::Label*>(c)) text = l->Caption();
            if (const auto* t = dynamic_cast<const forms::TextBox*>(c)) text = t->Text();
            if (const auto* b = dynamic_cast<const forms::CommandButton*>(c)) text = b->Caption();
            shown.push_back(c->Name() + "(" + std::to_string(c->Index()) + ") " + text);
        }
        return shown;
    }
    // The read-out of a click on the map, at the cell (60, 60) of the first file.
    static std::string mapClicked() {
        forms::clearMessages();
        forms::form<Form3>().pct_MouseDown(1, 0, g.ixPanel1(1) + 60.0f, g.iyPanel1(1) + 60.0f);
        return forms::shownMessages().empty() ? "" : forms::shownMessages().back();
    }
    static bool listsAHole() {
        for (const std::string& item : panelShown())
            if (item.find("hole: ") != std::string::npos) return true;
        return false;
    }
    // A fresh program's report and panel for `file`, the ring and the store `suffix`.
    struct Fresh {
        std::string report;
        std::vector<std::string> panel;
    };
    Fresh freshProgram(const std::string& file, const std::string& base, const std::string& suffix) {
        ClassicSampleTest::SetUp();
        ringOver(file);
        storeGroup(suffix);
        return {report(base, suffix), panelShown()};
    }
};

void expectFresh(const std::string& report, const std::string& fresh) {
    EXPECT_TRUE(report == fresh) << firstDifference(report, fresh);
}

// A sphere fitted in one dimension to the ring's curve of the spheres, then a new input, the ring and a
// store: the report held the fitted model in its "Icalc" columns (the same for water as for the spheres: the
// model taken at each cell's column), and the panel kept the model's three parameter rows. The report and the
// panel are a fresh program's, and the session's history replays to the same report.
TEST_F(NewInputReportsTest, AOneDimensionalModelIsNotReportedWithTheNextInput) {
    struct Case {
        const char* file;
        const char* base;
    };
    for (const Case c : {Case{"sample/KQwater.dat", "KQwater"}, Case{"sample/KQsphere.dat", "KQsphere"}}) {
        SCOPED_TRACE(c.base);
        const Fresh fresh = freshProgram(c.file, c.base, "next");
        ASSERT_FALSE(modelInReport(fresh.report));

        ClassicSampleTest::SetUp();
        ringOver("sample/KQsphere.dat");
        storeGroup("before");
        ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "4.4", "5"));
        forms::form<FFit>().FitOK_Click();
        ASSERT_GT(g.lclast, 0) << "the fit ran";
        storeGroup("fitted");
        ASSERT_TRUE(modelInReport(report("KQsphere", "fitted")));
        // The ring applied again over the same map: the stage is the filter's, before a fit, and the model
        // runs over a curve's abscissa, not over the cells the regrouping takes (their columns made its
        // "Icalc").
        forms::form<Form3>().Bfilter_Click();
        forms::form<FFilter>().FCOK.Click();
        storeGroup("again");
        expectFresh(report("KQsphere", "again"), report("KQsphere", "before"));
        ringOver(c.file);
        storeGroup("next");
        expectFresh(report(c.base, "next"), fresh.report);
        EXPECT_EQ(panelShown(), fresh.panel);

        const std::string history = readTextFile(g.histoPath);
        EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
        expectFresh(report(c.base, "next"), fresh.report);
    }
}

// A model fitted to the map stays over its curves while the map is the one it was fitted to: a hole there
// applies the filter again, and the curve's points carry the model. A new input of the same file, the ring
// and a store then give a fresh program's report and panel, which listed the hole no longer applied; a click
// on the new map read out the model as its calculated intensity.
TEST_F(NewInputReportsTest, ATwoDimensionalModelStaysOverItsMapAndNotOverTheNextInput) {
    const Fresh fresh = freshProgram("sample/KQsphere.dat", "KQsphere", "next");

    ClassicSampleTest::SetUp();
    ringOver("sample/KQsphere.dat");
    ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "3"));
    forms::form<FFit>().FitOK_Click();
    ASSERT_GT(g.lclast, 0) << "the fit ran";
    typedHole({{"70", "60"}, {"80", "70"}});
    storeGroup("hole");
    EXPECT_TRUE(modelInReport(report("KQsphere", "hole")));
    EXPECT_TRUE(listsAHole());

    // The model shown again over the map (a test calculation); the map of the new input then read out: its
    // intensity, no model.
    forms::form<FFit>().CTestF_Click();
    ASSERT_NE(mapClicked().find("Icalculated="), std::string::npos);
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    EXPECT_EQ(mapClicked().find("Icalculated="), std::string::npos) << mapClicked();
    applyRing();
    storeGroup("next");
    expectFresh(report("KQsphere", "next"), fresh.report);
    EXPECT_EQ(panelShown(), fresh.panel);
    EXPECT_FALSE(listsAHole());
}

// A model shown over curves read (the test calculation) was put over the next curves read and confirmed, and
// their store held it.
TEST_F(NewInputReportsTest, AModelShownOverCurvesReadIsNotReportedWithTheNextCurves) {
    // Spheres of radius 100 A, then a power law, as Q, I and error.
    const auto spheres = [](int, int i) {
        const double q = 0.002 * i, u = q / 0.01;
        const double a = 3 * (std::sin(u) - u * std::cos(u)) / (u * u * u);
        const double I = 5000 * a * a + 7;
        return std::array<double, 3>{q, I, 0.1 * std::sqrt(I)};
    };
    const auto powerLaw = [](int, int i) {
        const double q = 0.002 * i, I = 0.01 / (q * q) + 3;
        return std::array<double, 3>{q, I, 0.1 * std::sqrt(I)};
    };
    const auto readCurve = [&](const std::function<std::array<double, 3>(int, int)>& row) {
        curveDataFiles(1, 80, row);
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
    };
    readCurve(powerLaw);
    storeGroup("next");
    const std::string fresh = report("curve1", "next");

    ClassicSampleTest::SetUp();
    readCurve(spheres);
    ASSERT_TRUE(windowModel("1_dimension", "sphere", "7", "5000", "0.01", "5"));
    forms::form<FFit>().CTestF_Click();
    storeGroup("shown");
    ASSERT_TRUE(modelInReport(report("curve1", "shown")));
    readCurve(powerLaw);
    storeGroup("next");
    expectFresh(report("curve1", "next"), fresh);
}

// A demonstration fits its model to its own data: the user's input after it, the ring and a store held the
// demonstration's model in the report's "Icalc" columns.
TEST_F(NewInputReportsTest, TheDemonstrationsModelIsNotReportedWithTheUsersInput) {
    forms::form<Form1>().ExecDemo_Click();
    forms::form<Demo>().CDemo[0].Click();
    ASSERT_EQ(g.ifitstat, 2) << "the demonstration's fit ran";
    chooseSampleSet();
    ringOver("sample/KQsphere.dat");
    storeGroup("user");
    EXPECT_FALSE(modelInReport(report("KQsphere", "user")));
}

} // namespace

namespace {

// A model fitted to other data is in neither the report of the fit, final_matrix.txt, which every drawing
// of the graph writes again, nor a serial run's table of results: after a 1-D fit to the spheres' ring, a
// new input of the same file with the ring wrote the old fit's report again (its cycles, its parameters and
// errors) where a fresh program writes one without a fit, and a serial run of three files over which nothing
// was fitted wrote the old fit's model, khi2 and end in every row.
TEST_F(NewInputReportsTest, AFitOfOtherDataIsNotReportedInTheFileOrTheSerialRunsTable) {
    const auto serialRun = [this] {
        withoutDataFiles();
        chooseSerialRunOfThree();
        applyRing();
        return serialRunTable();
    };
    ringOver("sample/KQsphere.dat");
    const std::string freshReport = read("final_matrix.txt");
    const std::vector<std::vector<std::string>> freshTable = serialRun();
    ASSERT_EQ(freshTable.size(), 4u);

    ClassicSampleTest::SetUp();
    ringOver("sample/KQsphere.dat");
    ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "3", "5"));
    forms::form<FFit>().FitOK_Click();
    ASSERT_GT(g.lclast, 0) << "the fit ran";
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    expectFresh(read("final_matrix.txt"), freshReport);
    EXPECT_EQ(serialRun(), freshTable);
}

} // namespace
