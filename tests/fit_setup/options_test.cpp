/*
 * Checks the fit options by setting a control's text, calling its handler as the form would, and
 * comparing what lands in the shared state g. The fit type carries most of the weight: it sets the
 * function codes, rewrites the symmetry list and, when chosen by click, empties the model. The
 * table-driven loops keep one form throughout, so a case can depend on what the case before it
 * left.
 */
#include <vector>

#include <gtest/gtest.h>

#include "fit_setup/assembly_fixture.h"

namespace {

class Options : public AssemblyTest {
protected:
    // The whole list is returned in order, so one comparison catches a wrong count as well as a
    // wrong or misplaced entry.
    std::vector<std::string> symmetry() const {
        std::vector<std::string> v;
        for (int k = 0; k < f->ComboSymmetry.ListCount(); ++k) v.push_back(f->ComboSymmetry.List(k));
        return v;
    }
    // The Click is what makes this a user's choice: a fit type chosen here leaves g.MP at 0, while
    // the same box set by text and Change keeps its model.
    void choose(forms::ComboBox& combo, const std::string& text) {
        combo.Text(text);
        combo.Click();
    }
};

TEST_F(Options, FitTypeSetsCodesAndSymmetryList) {
    using L = std::vector<std::string>;
    const L twoDim{"none", "versus_X_axis", "versus_Y_axis", "versus_Centre"};
    // type and imask are the input, the other members the expected result. The "delete all" case
    // is no fit type: it empties the model and is copied to sFitType, but 330, 2 and the symmetry
    // list stay as the polar case left them.
    struct Case {
        std::string type;
        int16_t imask;
        int ifonc, idimfunc;
        L list;
    };
    // Each case follows the one before: a 1-D list keeps the entries the list held after entry 0.
    for (const Case& c :
         {Case{"2_dim._XY", 0, 210, 2, twoDim},
          Case{"1_dimension", 1, 100, 1, {"none", "versus_X_axis", "versus_Y_axis", "versus_Centre"}},
          Case{"1_dimension", 0, 100, 1, {" none", "versus_X_axis", "versus_Y_axis", "versus_Centre"}},
          Case{"1_dimension", 4, 100, 1, {"none", "add_180°", " ", " "}},
          Case{"2_dim._polar", 4, 330, 2, twoDim}, Case{"delete all", 4, 330, 2, twoDim}}) {
        SCOPED_TRACE(c.type + " imask " + std::to_string(c.imask));
        // Set before the choice, because the 1-D list depends on it: 1 gives "none", 0 gives "
        // none" with a leading space, 4 offers "add_180°" and blanks the last two entries.
        g.imask = c.imask;
        // A fresh model of three parameters for each case, so that MP at 0 afterwards is the work
        // of this choice.
        model(3);
        choose(f->ComboFitType, c.type);
        EXPECT_EQ(g.sFitType, c.type);
        EXPECT_EQ(g.ifonc, c.ifonc);
        EXPECT_EQ(g.idimfunc, c.idimfunc);
        EXPECT_EQ(symmetry(), c.list);
        EXPECT_EQ(g.MP, 0); // a choice starts an empty model
    }
}

TEST_F(Options, FitTypeSetByProgramKeepsTheModel) {
    model(3);
    f->ComboFitType.Text("2_dim._polar");
    f->ComboFitType_Change();
    EXPECT_EQ(g.ifonc, 330);
    EXPECT_EQ(g.ifitclass, 3);
    EXPECT_EQ(g.MP, 3);
}

TEST_F(Options, ListsCopyTheirText) {
    choose(f->ComboRobustFit, "Huber");
    choose(f->ComboFitKernel, "ORN");
    choose(f->ComboSymmetry, "versus_Centre");
    choose(f->ComboCyclesNb, "20");
    choose(f->ComboPrecision, "0.05");
    choose(f->ComboSampling, "1/5");
    EXPECT_EQ(g.sRobustFit, "Huber");
    EXPECT_EQ(g.sFitKernel, "ORN");
    EXPECT_EQ(g.sSymmetry, "versus_Centre");
    EXPECT_EQ(g.sCyclesNb, "20");
    EXPECT_EQ(g.sPrecision, "0.05");
    EXPECT_EQ(g.sSampling, "1/5");
    choose(f->ComboCentreFit, "no");
    EXPECT_EQ(g.sCentreFit, "no");
    EXPECT_EQ(g.icentrefit, 0);
}

// The cases run in order on one stored value: "1.50" is stored as "1.5", the next three texts are
// no numbers and leave it, and "2" replaces it.
TEST_F(Options, AnnealingKeepsANumberOrNothing) {
    for (const auto& [typed, stored] : std::vector<std::pair<std::string, std::string>>{
             {"0.", "0"}, {"1.50", "1.5"}, {"none", "1.5"}, {"no", "1.5"}, {"", "1.5"}, {"2", "2"}}) {
        SCOPED_TRACE(typed);
        f->TsimulAnneal.Text(typed);
        f->TsimulAnneal_Change();
        EXPECT_EQ(g.sSimulAnneal, stored);
    }
}

// Sampling, annealing and the cofactors are kept in records but change nothing: not offered.
TEST_F(Options, OptionsWithoutEffectAreShownDisabled) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{&f->ComboSampling, &f->TsimulAnneal,
                                                                    &f->ComboSimAnneal, &f->Ccofactor[0]}) {
        SCOPED_TRACE(c->Name());
        EXPECT_FALSE(c->Enabled());
        // The annealing list's own hint says so ("Not yet working").
        const bool ownHint = c == &f->ComboSimAnneal;
        EXPECT_NE(c->ToolTipText().find(ownHint ? "Not yet working" : "no effect"), std::string::npos);
    }
    g.ipic = 1;
    f->FitLoadFunc();
    EXPECT_FALSE(f->Ccofactor[1].Enabled());
    // A stored cofactor still reads back.
    f->Ccofactor[1].Text("sin");
    // Called directly, so the handler runs although the box is disabled.
    f->Ccofactor_Click(1);
    EXPECT_EQ(g.sCofactor(1), "sin");
    EXPECT_EQ(g.icofac(1), 1);
}

TEST_F(Options, ResolutionSwitches) {
    // on is the switch of the box typed in, npresol is shared by both: it stays 15 when k goes to
    // 0 with the angular switch still on, and drops to 0 once both are off.
    struct Case {
        bool angular;
        std::string text;
        int16_t on, npresol;
    };
    // In order: k 5, k -1, angular 2, k 0 (angular still on), angular 0, then a text that is no number.
    for (const Case& c : {Case{false, "5", 1, 15}, Case{false, "-1", 1, 15}, Case{true, "2", 1, 15},
                          Case{false, "0", 0, 15}, Case{true, "0.", 0, 0}, Case{true, "x", 0, 0}}) {
        SCOPED_TRACE(c.text);
        forms::TextBox& box = c.angular ? f->TAresolution : f->TkResolution;
        box.Text(c.text);
        int key = enter();
        c.angular ? f->TAresolution_KeyPress(key) : f->TkResolution_KeyPress(key);
        EXPECT_EQ(c.angular ? g.iaresol : g.ikresol, c.on);
        EXPECT_EQ(g.npresol, c.npresol);
    }
    EXPECT_FLOAT_EQ(g.kresol, 0);
    // The run ends on the angular box; the k box leaves 10 here, as the next test shows.
    EXPECT_EQ(g.nupic, 11);
    EXPECT_EQ(forms::shownMessages().size(), 1u); // "x"
}

TEST_F(Options, KResolutionBuildsItsTable) {
    f->TkResolution.Text("5");
    int key = enter();
    f->TkResolution_KeyPress(key);
    EXPECT_FLOAT_EQ(g.kresol, 5);
    EXPECT_EQ(g.nupic, 10);
    EXPECT_GT(g.bdist(2, 10), 0);
}

} // namespace
