/*
 * Checks the state FitFormInit gives the FFit window: option lists, default texts, parameter
 * names, layout and what its close box does. The tests call FitFormInit first, then read the
 * window through forms::form and the program state through g. Both sides matter because the
 * initialisation reads some fields of g, such as the data's dimensions, and resets others, such as
 * the row positions. A test that needs other inputs unloads the window, sets g and initialises
 * again, in that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// Gives the entries in list order, blanks included, so one comparison checks wording, order and
// length together.
std::vector<std::string> items(const forms::ComboBox& c) {
    std::vector<std::string> v;
    for (int i = 0; i < c.ListCount(); ++i) v.push_back(c.List(i));
    return v;
}

using FitForm = WindowsTest;

// The first three fields are inputs copied into g before the window is made; the others are what
// the new window must show.
struct DataCase {
    int16_t idimf, idimfunc;
    int32_t ndlu;
    bool tiltShown, multipleShown;
    std::vector<std::string> fitTypes;
    std::string fitTypeText;
};

TEST_F(FitForm, OptionListsFollowTheDataLoaded) {
    const std::vector<std::string> all = {"1_dimension", "2_dim._XY", "2_dim._polar", "delete all"};
    // The two unavailable types stay as blank entries, so "delete all" keeps index 3 in both
    // lists.
    const std::vector<std::string> oneD = {"1_dimension", "", "", "delete all"};
    // The cases separate the three inputs. Going from ndlu 1 to 2 shows the multiple-files box and
    // its label. The last row has two-dimensional data with idimfunc 1: the full type list is
    // offered, yet the tilt box is hidden, so the box does not follow idimf alone.
    const DataCase cases[] = {
        {1, 1, 1, false, false, oneD, "1_dimension"},
        {1, 1, 2, false, true, oneD, "1_dimension"},
        {2, 2, 1, true, false, all, ""},
        {2, 2, 2, true, true, all, ""},
        {2, 1, 1, false, false, all, ""},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE("idimf " + std::to_string(c.idimf) + " idimfunc " + std::to_string(c.idimfunc) +
                     " ndlu " + std::to_string(c.ndlu));
        // The window from the previous case has to go first, so that FitFormInit builds its lists
        // from the values set next.
        forms::unload<FFit>();
        forms::collectUnloaded();
        g.idimf = c.idimf;
        g.idimfunc = c.idimfunc;
        g.ndlu = c.ndlu;
        ASSERT_EQ(FitFormInit(), 0);
        FFit& f = forms::form<FFit>();
        EXPECT_EQ(items(f.ComboFitType), c.fitTypes);
        // With idimf 1 the one usable type is already chosen; with idimf 2 the text must start
        // empty.
        EXPECT_EQ(f.ComboFitType.Text(), c.fitTypeText);
        EXPECT_EQ(f.TTilt.Visible(), c.tiltShown);
        // The tilt label stays visible in all the cases, even where its box is hidden.
        EXPECT_TRUE(f.Ltilt.Visible());
        EXPECT_EQ(f.CMultipleFiles.Visible(), c.multipleShown);
        EXPECT_EQ(f.LMultipleFiles.Visible(), c.multipleShown);
    }
}

// The robust rules the engine has are offered and may be chosen; only the one kernel there is listed.
TEST_F(FitForm, RobustListOffersTheEngineRulesAndKernelListOnlyOrn) {
    ASSERT_EQ(FitFormInit(), 0);
    FFit& f = forms::form<FFit>();
    EXPECT_EQ(items(f.ComboRobustFit), (std::vector<std::string>{"none", "Huber", "bisquare"}));
    EXPECT_TRUE(f.ComboRobustFit.Enabled());
    EXPECT_EQ(f.ComboRobustFit.Text(), "none");
    EXPECT_EQ(items(f.ComboFitKernel), std::vector<std::string>{"ORN"});
    EXPECT_EQ(f.ComboFitKernel.Text(), "ORN");
    EXPECT_EQ(items(f.ComboCentreFit), (std::vector<std::string>{"no", "yes"}));
    // The list is filled, but the user cannot open it: the text stays as the initialisation leaves
    // it.
    EXPECT_FALSE(f.ComboCentreFit.Enabled());
}

TEST_F(FitForm, ReinitialisedWindowHasTheDefaultsAgain) {
    ASSERT_EQ(FitFormInit(), 0);
    {
        // This reference belongs to the window about to be unloaded, so it is confined to the
        // block and a new one is taken after the second initialisation. Each value set here
        // differs from the default expected below; otherwise a missing reset would go unnoticed.
        FFit& f = forms::form<FFit>();
        f.ComboCyclesNb.Text("20");
        f.ComboPrecision.Text("0.5");
        f.ComboSampling.Text("1/5");
        f.TTilt.Text("12");
        // These fields live in g and outlast the window, so unloading it does not restore them;
        // FitFormInit has to.
        g.sBckmk = "mouse";
        g.sCnotC = "not_centered";
        g.ytopnext = 4000;
        g.iBckgMouse = 1;
    }
    // What DELETE does: the window goes, the initialisation makes it again.
    forms::unload<FFit>();
    ASSERT_EQ(FitFormInit(), 0);
    FFit& f = forms::form<FFit>();
    EXPECT_EQ(f.ComboCyclesNb.Text(), "0");
    EXPECT_EQ(items(f.ComboCyclesNb),
              (std::vector<std::string>{"0", "1", "2", "5", "10", "20", "50", "100"}));
    EXPECT_EQ(f.ComboPrecision.Text(), "0.01");
    EXPECT_EQ(f.ComboPrecision.ListCount(), 9);
    EXPECT_EQ(f.ComboSampling.Text(), "none");
    EXPECT_EQ(f.TTilt.Text(), "0.");
    EXPECT_EQ(f.TsimulAnneal.Text(), "0.");
    EXPECT_EQ(g.sBckmk, "keyboard");
    EXPECT_EQ(g.sCnotC, "centered");
    EXPECT_EQ(g.iBckgMouse, 0);
    EXPECT_EQ(g.ytopnext, 500);
    EXPECT_EQ(g.dyrow, 350);
    // Slot 0 is the background: its first parameter has code 9, whose name, trailing space
    // included, is also the caption of the slot and of row 0.
    EXPECT_EQ(g.iparcode(0, 1), 9);
    EXPECT_EQ(f.CFuncName[0].Caption(), "background ");
    EXPECT_EQ(f.CFuncName[0].BackColor(), forms::RGB(116, 208, 241));
    EXPECT_EQ(f.LPar[0].Caption(), "background ");
    EXPECT_FALSE(f.CheckDisp[0].Visible());
    EXPECT_FALSE(f.Ccofactor[0].Visible());
    EXPECT_EQ(f.FitOK.BackColor(), forms::RGB(136, 228, 255));
    // Option rows from 300, one pitch apart.
    EXPECT_EQ(f.LFitType.Top(), 300);
    EXPECT_EQ(f.CMultipleFiles.Top(), 4500);
    EXPECT_EQ(f.ComboSampling.Left(), 1600);
}

TEST_F(FitForm, EveryParameterCodeHasItsName) {
    ASSERT_EQ(FitFormInit(), 0);
    EXPECT_EQ(g.sParName(0), "");
    EXPECT_EQ(g.sParName(9), "background ");
    EXPECT_EQ(g.sParName(12), "tilt");
    EXPECT_EQ(g.sParName(17), "triangle_dist");
    EXPECT_EQ(g.sParName(20), "1/r_w_dist");
    EXPECT_EQ(g.sParName(43), "alpha");
    EXPECT_EQ(g.sParName(44), "radius");
    EXPECT_EQ(g.sParName(45), "axial_ratio");
    EXPECT_EQ(g.sParName(46), "length");
    // For these two codes a name must exist, but its wording is left open.
    for (int code : {25, 26}) EXPECT_FALSE(g.sParName(code).empty()) << code;
}

// Every control lies inside its frame and every frame inside the window, which fits a 1920 x 1080
// screen (15 twips per pixel).
void expectInside(const forms::Container& parent, double width, double height) {
    // Positions are relative to the parent, so each level is checked against its own parent's
    // size. Visibility is not consulted, so hidden controls must fit as well. Touching an edge is
    // allowed.
    for (const forms::Control* c : parent.children()) {
        // The traces nest with the recursion, so a failure names the enclosing frames as well as
        // the control; the index tells apart the members of a control array.
        SCOPED_TRACE(c->Name() + "(" + std::to_string(c->Index()) + ")");
        EXPECT_GE(c->leftTwips(), 0);
        EXPECT_GE(c->topTwips(), 0);
        EXPECT_LE(c->leftTwips() + c->widthTwips(), width);
        EXPECT_LE(c->topTwips() + c->heightTwips(), height);
        // The cast gives null for a control that is not a frame, which ends the recursion there.
        if (auto* frame = dynamic_cast<const forms::Frame*>(c))
            expectInside(*frame, c->widthTwips(), c->heightTwips());
    }
}

TEST_F(FitForm, WholeWindowFitsTheScreen) {
    ASSERT_EQ(FitFormInit(), 0);
    FFit& f = forms::form<FFit>();
    EXPECT_LE(f.widthTwips(), 1920 * 15);
    // The height limit is 15000 twips, 80 pixels short of the full 1080.
    EXPECT_LE(f.heightTwips(), 1000 * 15);
    expectInside(f, f.widthTwips(), f.heightTwips());
    // The catalogue puts the proposal hint at the bottom right of the frame that holds it.
    EXPECT_GE(f.LpropPar.Parent()->widthTwips(), 7000);
    EXPECT_GE(f.LpropPar.Parent()->heightTwips(), 1700);
    // Building a model needs the Background button while the actions are still hidden.
    EXPECT_NE(f.Cbackground.Parent(), &f.FAction);
    EXPECT_GE(f.Fit_functions.widthTwips(), 11500);
    // The legend's height is added to the 10000 twips, so a taller legend requires a taller frame.
    EXPECT_GE(f.Fit_functions.heightTwips(), 10000 + f.Lcolor_meaning.heightTwips());
}

} // namespace

namespace {

// Closing the window with its close box keeps it as it is, lists and rows included.
TEST_F(FitForm, CloseBoxHidesTheWindow) {
    ASSERT_EQ(FitFormInit(), 0);
    FFit& f = forms::form<FFit>();
    f.Show();
    // A row added at run time acts as a marker: finding it after the close shows that the window
    // was hidden and not made anew.
    f.LRankPar.Load(1);
    int cancel = 0;
    f.Form_QueryUnload(cancel, forms::vbFormControlMenu);
    // A nonzero cancel stops the unload, so the handler hides the window instead.
    EXPECT_EQ(cancel, 1);
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(forms::isLoaded<FFit>());
    EXPECT_EQ(forms::form<FFit>().ComboPrecision.Text(), "0.01");
    EXPECT_TRUE(forms::form<FFit>().LRankPar.exists(1));
    // Cleared because the first call left it at 1; the second must leave it at 0, so that an
    // unload asked for by the program's own code goes ahead.
    cancel = 0;
    f.Form_QueryUnload(cancel, forms::vbFormCode);
    EXPECT_EQ(cancel, 0);
}

} // namespace
