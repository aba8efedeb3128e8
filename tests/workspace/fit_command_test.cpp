// The workspace window's fit command: "Fit" opens the fit form (symmetry choices for the data, the fit
// switch, the beginners' help), "Run" runs RUN FIT.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/history.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "fit_setup/fit_records.h"
#include "fit_setup/list_func.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

std::vector<std::string> entries(const forms::ComboBox& list, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n && i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
}

} // namespace

class FitCommand : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::clearMessages();
        g.idebug = 0;
    }
    static Form3& workspace() { return forms::form<Form3>(); }
    static FFit& fitForm() { return forms::form<FFit>(); }
};

// After a finished fit the switch is turned off and the form opens; a value that is neither "yes" nor "no"
// is reported and opens nothing.
TEST_F(FitCommand, FitSwitchDecidesWhetherTheFormOpens) {
    struct Case {
        const char* before;
        const char* after;
        bool opens;
    } cases[] = {{"yes", "no", true}, {"no", "no", true}, {"maybe", "maybe", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        g.sFitOn = c.before;
        fitForm().Hide();
        forms::clearMessages();
        workspace().Cfit.onClick();
        EXPECT_EQ(g.sFitOn, c.after);
        EXPECT_EQ(fitForm().Visible(), c.opens);
        const std::vector<std::string>& shown = forms::shownMessages();
        const bool reported = std::find(shown.begin(), shown.end(),
                                        "sFiton is neither  yes  nor  no !    sFitOn=maybe") != shown.end();
        EXPECT_EQ(reported, !c.opens);
    }
}

// The symmetry choices follow the data: mirror axes on a map, " none" on a curve, the 180° fold on a
// sector cut.
TEST_F(FitCommand, SymmetryChoicesFollowTheData) {
    struct Case {
        const char* type;
        int16_t idimfunc, imask;
        std::vector<std::string> first;
    } cases[] = {
        {"2_dim._XY", 2, 0, {"none", "versus_X_axis", "versus_Y_axis", "versus_Centre"}},
        {"1_dimension", 2, 0, {" none"}},
        {"1_dimension", 1, 2, {" none", "none"}},
        {"1_dimension", 1, 4, {"none", "add_180°", " ", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " imask " + std::to_string(c.imask));
        fitForm().ComboSymmetry.Clear();
        g.sFitType = c.type;
        g.idimfunc = c.idimfunc;
        g.imask = c.imask;
        g.sFitOn = "no";
        workspace().Cfit_Click();
        EXPECT_EQ(entries(fitForm().ComboSymmetry, static_cast<int>(c.first.size())), c.first);
        if (std::string(c.type) == "1_dimension") {
            EXPECT_EQ(g.idimfunc, 1);
        }
    }
}

TEST_F(FitCommand, BeginnersGetTheHelpText) {
    g.sFitOn = "no";
    g.iHelpBeg = 1;
    workspace().Cfit_Click();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    const std::string& help = forms::shownMessages()[0];
    EXPECT_EQ(help.rfind("First you will check the context window on the top left\n\r", 0), 0u);
    EXPECT_NE(help.find("without fitting\n\r"), std::string::npos);
}

// "Run" is RUN FIT: with 0 cycles it asks for the confirming click.
TEST_F(FitCommand, RunButtonRunsRunFit) {
    FFit& f = fitForm();
    f.ComboCyclesNb.AddItem("0");
    f.ComboCyclesNb.Text("0");
    g.MP = 0;
    workspace().CFit2.onClick();
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{
                  "Input a >0 number of cycles, or just click again on 'Run Fit' to perform a 0 cycle run"});
    EXPECT_EQ(g.nclick0, 1);
}

// A function label opens the catalogue on its model: the entry of the same name is highlighted; a name
// the catalogue does not hold highlights the entry at the label's own place.
TEST_F(FitCommand, FunctionLabelOpensTheCatalogueOnItsModel) {
    fitForm().ComboFitType.Text("2_dim._XY");
    ListFunc& catalogue = forms::form<ListFunc>();
    catalogue.Hide();
    const int32_t highlighted = forms::RGB(116, 208, 241);
    const struct {
        int label, entry;
        std::string name;
    } cases[] = {{1, 4, catalogue.CFunc[4].Caption()}, {2, 2, "no such model"}, {0, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(catalogue.CFunc[c.entry].BackColor(), highlighted);
        workspace().LRFuncname.Load(c.label).Caption(c.name);
        workspace().LRFuncname.onClick(c.label);
        EXPECT_EQ(catalogue.CFunc[c.entry].BackColor(), highlighted);
        EXPECT_EQ(g.iFuncSel, 0); // the catalogue took the choice
        EXPECT_TRUE(catalogue.Visible());
        catalogue.Hide();
    }
    EXPECT_NE(catalogue.CFunc[1].BackColor(), highlighted);
    workspace().LRFuncname_Click(60); // no such label: nothing
    EXPECT_FALSE(catalogue.Visible());
}

using FitRecordRoundTrip = FitModelTest;

// A RUN FIT record of a curve, whose symmetry reads " none" with its blank, replays to the same fifteen
// context values, whether written now or by the older writer that kept the blank (two blanks in a row). Of
// one file, it holds no several-files option: the last value is empty.
TEST_F(FitRecordRoundTrip, BlankSymmetryKeepsEveryLaterValueInPlace) {
    std::string* values[] = {&g.sFitType,     &g.sFitKernel,   &g.sRobustFit,    &g.sCentreFit,
                             &g.sSymmetry,    &g.sCyclesNb,    &g.sPrecision,    &g.sSampling,
                             &g.skResolution, &g.sAresolution, &g.sBckmk,        &g.sCnotC,
                             &g.sSimulAnneal, &g.sTilt,        &g.sMultipleFiles};
    const history::FitContextValues context = {"1_dimension", "ORN",      "none", "no",  " none",
                                               "12",          "0.005",    "1/3",  "2.5", "1.5",
                                               "mouse",       "centered", "sin",  "3",   ""};
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "written now" : "older writer");
        for (int k = 0; k < 15; ++k) *values[k] = context[static_cast<size_t>(k)];
        setFitTypeCodes(g.sFitType);
        g.idimfunc = 1;
        g.kresol = 2.5f; // the record writes the resolutions as the launch read them
        g.aresol = 1.5f;
        build({1, {}});
        writeTextFile(g.histoPath, "");
        ASSERT_TRUE(writeFitRecords());
        std::string text = readTextFile(g.histoPath);
        if (way == 1) {
            const std::size_t at = text.find(" no none 12 ");
            ASSERT_NE(at, std::string::npos) << text;
            text.replace(at, 12, " no  none 12 ");
        }
        for (std::string* v : values) *v = "x";
        g.kresol = g.aresol = 0;
        forms::clearMessages();
        textio::TextReader file(text);
        int32_t count = 0;
        history::ReplayReader reader(file, count);
        ASSERT_EQ(reader.nextKeyword(), history::Keyword::Fit);
        ASSERT_EQ(replayFitRecord(reader, false), 0);
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(*values[k], history::trimmed(context[static_cast<size_t>(k)])) << k;
        EXPECT_EQ(g.idimfunc, 1);
        EXPECT_FLOAT_EQ(g.kresol, 2.5f);
        EXPECT_FLOAT_EQ(g.aresol, 1.5f);
        EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    }
}
