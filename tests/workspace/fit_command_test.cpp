// The workspace window's fit command: "Fit" opens the fit form (symmetry choices for the data, the fit
// switch, the beginners' help), "Run" runs RUN FIT.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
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
