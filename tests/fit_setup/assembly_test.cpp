/*
 * Drives the buttons, lists and boxes of the fit window and checks what each handler leaves in the
 * shared state g, in the captions and colours of the controls, and in the messages shown. Controls
 * are indexed by row from 0 while the parameter tables in g count from 1, so row r holds parameter
 * r + 1. A test that needs parameter rows makes them with model(n) first. Tables of cases run on
 * one window and one state, so each case starts from what the case before left, except for the
 * values it sets itself.
 */
#include <vector>

#include <gtest/gtest.h>

#include "fit_setup/assembly_fixture.h"
#include "fit_setup/fdistrib.h"
#include "fit_setup/flinked_form.h"
#include "fit_setup/list_func.h"
#include "graphics/fmenuscal.h"
#include "workspace/form3.h"

namespace {

using Assembly = AssemblyTest;

// The flag of a parameter goes between 0 and 1 with each click, and the caption follows: ">0" for
// 1, empty for 0. A value outside the pair, here 7, is left alone together with its caption,
// however often the button is clicked.
TEST_F(Assembly, PositivityButtonTogglesOnePlacePerClick) {
    model(2);
    struct Case {
        int16_t start;
        std::vector<int16_t> flags;
        std::vector<std::string> captions;
    };
    for (const Case& c : {Case{0, {1, 0, 1}, {">0", "", ">0"}}, Case{1, {0, 1}, {"", ">0"}},
                          Case{7, {7, 7}, {"kept", "kept"}}}) {
        SCOPED_TRACE(c.start);
        // Parameter 2 belongs to the button of row 1.
        g.ipospar(2) = c.start;
        f->CparstatusP[1].Caption("kept");
        for (size_t k = 0; k < c.flags.size(); ++k) {
            f->CparstatusP[1].Click();
            EXPECT_EQ(g.ipospar(2), c.flags[k]);
            EXPECT_EQ(f->CparstatusP[1].Caption(), c.captions[k]);
        }
    }
}

TEST_F(Assembly, StatusComboColoursTheRow) {
    model(5);
    struct Case {
        std::string text;
        int16_t ipa;
        int32_t colour;
        std::string meaning;
    };
    const std::string fixedText = "Yellow colour means the parameter is fixed";
    // The order matters for the last case: "fix" is not one of the full status words, and it comes
    // directly after "linked", so ipa(4) is already 2 and the row already has the linked colour
    // when it is entered.
    for (const Case& c :
         {Case{"fixed", 0, forms::RGB(255, 255, 0), fixedText},
          Case{"fitted", 1, forms::RGB(255, 255, 255), "White colour means the parameter will be fitted"},
          Case{"linked", 2, g.colLinked, "Red colour means the parameter is linked"},
          Case{"fix", 2, g.colLinked, "Red colour means the parameter is linked"}}) {
        SCOPED_TRACE(c.text);
        // Hidden before each case, so that the check at the end of the pass proves this click
        // showed the label again.
        f->Lcolor_meaning.Visible(false);
        f->CParStatus[3].Text(c.text);
        f->CParStatus[3].Click();
        EXPECT_EQ(g.j1, 4);
        EXPECT_EQ(g.ipa(4), c.ipa);
        EXPECT_EQ(f->TParHL[3].BackColor(), c.colour);
        EXPECT_EQ(f->LPar[3].BackColor(), c.colour);
        EXPECT_EQ(f->Lcolor_meaning.Caption(), c.meaning);
        EXPECT_TRUE(f->Lcolor_meaning.Visible());
    }
    // The list of linked parameters is opened by the "linked" status, without any further call
    // from the test.
    EXPECT_TRUE(forms::isLoaded<FlinkedForm>());
    EXPECT_TRUE(forms::form<FlinkedForm>().Visible());
}

TEST_F(Assembly, BackgroundByKeyboardAndByMouse) {
    // A count left from an earlier model, to show that choosing a background starts the count
    // again at 0.
    g.MP = 4;
    f->Cbackground_Click();
    EXPECT_EQ(g.MP, 0);
    EXPECT_EQ(g.npbck, 1);
    EXPECT_EQ(g.nptyp(0), 1);
    EXPECT_EQ(g.ibacksub, 1);
    EXPECT_EQ(forms::form<FMenuScal>().CBackSub.Caption(), "background_substraction_on");
    EXPECT_TRUE(f->Fit_functions.Visible());
    EXPECT_EQ(f->TParValue[0].Text(), "0");
    EXPECT_EQ(f->TParLL[0].Text(), "0");
    EXPECT_EQ(f->TParHL[0].Text(), "0");
    EXPECT_EQ(f->CParStatus[0].Text(), "fitted");

    // In mouse mode the background value is taken from Iclick, and the limits are set around it at
    // a third and three times the value: 1.5 gives 0.50 and 4.50. In the keyboard case above,
    // value and limits all start at "0".
    g.sBckmk = "mouse";
    g.Iclick = 1.5f;
    f->Cbackground_Click();
    EXPECT_EQ(f->TParValue[0].Text(), "1.5");
    EXPECT_EQ(f->TParLL[0].Text(), "0.50");
    EXPECT_EQ(f->TParHL[0].Text(), "4.50");

    // The other background has three parameters, so rows 0 to 2 must exist after it.
    f->Cbckgm_Click();
    EXPECT_EQ(g.npbck, 3);
    EXPECT_EQ(g.nptyp(0), 3);
    EXPECT_TRUE(f->TParValue.exists(2));
    EXPECT_EQ(g.MP, 0); // counted once the first function is asked for
}

// Both toggles compare the whole word, case included: "Mouse" and an empty text match neither
// state and stay as they are.
TEST_F(Assembly, TwoStateToggles) {
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"keyboard", "mouse"}, {"mouse", "keyboard"}, {"Mouse", "Mouse"}}) {
        g.sBckmk = before;
        f->CBckmk_Click();
        EXPECT_EQ(g.sBckmk, after);
    }
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"centered", "not_centered"}, {"not_centered", "centered"}, {"", ""}}) {
        g.sCnotC = before;
        f->CCnotC_Click();
        EXPECT_EQ(g.sCnotC, after);
        EXPECT_EQ(f->CCnotC.Caption(), after);
    }
}

TEST_F(Assembly, FunctionButtonChecksTheValueBoxes) {
    f->Cbackground_Click();
    f->Cbckgm_Click();
    f->TParValue[0].Text("1");
    f->TParValue[1].Text(" ");
    // A number followed by a blank is accepted and its text is kept, while the box holding only a
    // blank is filled with "0." and gets an upper limit and a status.
    f->TParValue[2].Text("0 ");
    f->CInputFunc_Click();
    // The three background rows are counted only now, by the click that asks for the first
    // function.
    EXPECT_EQ(g.MP, 3);
    EXPECT_EQ(g.nfunc, 1);
    EXPECT_EQ(g.ipic, 1);
    EXPECT_TRUE(forms::isLoaded<ListFunc>());
    EXPECT_EQ(f->TParValue[1].Text(), "0.");
    EXPECT_EQ(f->TParHL[1].Text(), "0.");
    EXPECT_EQ(f->CParStatus[1].Text(), "fitted");
    EXPECT_EQ(f->TParValue[2].Text(), "0 ");

    f->CInputFunc_Click(); // no model chosen in between
    EXPECT_EQ(g.nfunc, 2);
    EXPECT_EQ(g.ipic, 2);

    // A bad character stops the click before the slot number moves on: nfunc stays 2, and the one
    // message gives the character and then the whole text of the box.
    f->TParValue[2].Text("2x");
    f->CInputFunc_Click();
    EXPECT_EQ(g.nfunc, 2);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "There is an invalid character:  x\n\r2x");
}

TEST_F(Assembly, FunctionButtonRefusesAFullTable) {
    // With 43 parameters the table has no room left, so the click must end in a message and leave
    // nfunc at 1.
    model(43);
    f->CInputFunc_Click();
    EXPECT_EQ(g.nfunc, 1);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
}

TEST_F(Assembly, SeveralFilesHighlightTheRepeatedChoice) {
    g.imult = 2;
    f->Cbackground_Click();
    f->CInputFunc_Click();
    EXPECT_EQ(f->CMultipleFiles.BackColor(), forms::RGB(116, 208, 241));
}

// The unit button names the unit the values are taken in, the model's: a click leaves it there, whatever
// unit it was left in before.
TEST_F(Assembly, UnitButtonNamesTheModelsUnit) {
    struct Case {
        int16_t idimf;
        std::string before, unit;
    };
    for (const Case& c : {Case{2, "cell unit", "cell unit"}, Case{2, "micrometer", "cell unit"},
                          Case{1, "A unit", "A-1 unit"}, Case{1, "cell unit", "A-1 unit"},
                          Case{0, "A unit", "cell unit"}, Case{2, "furlong", "cell unit"}}) {
        SCOPED_TRACE(std::to_string(c.idimf) + " " + c.before);
        g.idimf = c.idimf;
        g.FitUnit = c.before;
        f->CFfitsUnit.Caption(c.before);
        // Two clicks, because a button that switched between units could pass after the first and
        // fail after the second.
        for (int click = 0; click < 2; ++click) {
            f->CFfitsUnit.Click();
            EXPECT_EQ(g.FitUnit, c.unit);
            EXPECT_EQ(f->CFfitsUnit.Caption(), c.unit);
        }
    }
}

// A one-dimensional model over a regrouped curve runs over the graph kept for it; after "delete all" the
// model still to be put will run over the graph shown, and the button names that graph's unit: the Q
// graph's or the ln(Q) graph's, not the cells of the graph kept for the model deleted. A function put
// then keeps the graph shown.
TEST_F(Assembly, UnitButtonOfAModelStillToBePutNamesTheGraphShown) {
    struct Case {
        int16_t iiq, kind;
        const char* unit;
    };
    for (const Case& c : {Case{2, 1, "A-1 unit"}, Case{2, 7, "ln(Q) unit"}, Case{1, 1, "cell unit"}}) {
        SCOPED_TRACE(c.unit);
        g.idimf = 2;
        // The graph kept for a model over the cells, which "delete all" takes away.
        g.modelGraphLists = 1;
        // Set again on every pass, since the fit type chosen below clears the model and the state
        // is carried from one case to the next.
        g.modelGraphIiq = 1;
        g.modelGraphKind = 1;
        g.iiq = c.iiq;
        g.iscalAbs = c.kind;
        f->ComboFitType.Text("1_dimension");
        f->ComboFitType_Click();
        // The pass before asked for a function, so this also shows that choosing the fit type
        // emptied the model. The unit checked next is therefore that of a model still to come.
        ASSERT_EQ(g.nfunc, 0);
        EXPECT_EQ(g.FitUnit, c.unit);
        EXPECT_EQ(f->CFfitsUnit.Caption(), c.unit);
        f->Cbackground_Click();
        f->CInputFunc_Click();
        EXPECT_EQ(f->CFfitsUnit.Caption(), c.unit);
    }
}

TEST_F(Assembly, DispersionBoxOpensTheDialogOutsideReplay) {
    g.ipic = 1;
    f->FitLoadFunc();
    // During a replay the box still sets idisp, but the dialog must stay closed. Assigning Value
    // is enough to run the handler; no click is needed.
    g.iOldProcess = 1;
    f->CheckDisp[1].Value(1);
    EXPECT_EQ(g.nupic, 1);
    EXPECT_EQ(g.idisp(1), 1);
    EXPECT_FALSE(forms::isLoaded<FDistrib>());
    g.iOldProcess = 0;
    // Clearing the box counts as a change too: outside a replay it opens the dialog just as
    // ticking would.
    f->CheckDisp[1].Value(0);
    EXPECT_EQ(g.idisp(1), 0);
    EXPECT_TRUE(forms::isLoaded<FDistrib>());
}

TEST_F(Assembly, DispersionOnlyWhereThereIsATable) {
    g.ipic = 10;
    f->FitLoadFunc();
    f->CheckDisp[10].Value(1);
    // The tick is taken back by the handler. The single message below also shows that putting the
    // box back to 0 does not raise a second one.
    EXPECT_EQ(f->CheckDisp[10].Value(), 0);
    EXPECT_EQ(g.idisp(10), 0);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_FALSE(forms::isLoaded<FDistrib>());
}

TEST_F(Assembly, FunctionNameReopensTheCatalogue) {
    ListFunc& catalogue = forms::form<ListFunc>();
    for (int i = 0; i <= 40; ++i) {
        catalogue.CFunc.Load(i).Caption("entry" + std::to_string(i));
        // A colour chosen as a marker: an entry that still has it afterwards was not highlighted.
        catalogue.CFunc[i].BackColor(forms::RGB(1, 2, 3));
    }
    // Hidden first, so that the later check of Visible depends on the click on the function name.
    catalogue.Hide();
    catalogue.CFunc[5].Caption("sphere");
    catalogue.CFunc[9].Caption("sphere");
    catalogue.CFunc[40].Caption("disc");
    g.ipic = 1;
    f->FitLoadFunc();
    f->CFuncName[1].Caption("sphere");
    f->CFuncName[1].Click();
    EXPECT_TRUE(catalogue.Visible());
    EXPECT_EQ(catalogue.CFunc[5].BackColor(), forms::RGB(1, 2, 3));
    EXPECT_NE(catalogue.CFunc[9].BackColor(), forms::RGB(1, 2, 3)); // the later entry of that name
    f->CFuncName[1].Caption("disc");                                // entry 40 is never searched
    f->CFuncName[1].Click();
    EXPECT_EQ(catalogue.CFunc[40].BackColor(), forms::RGB(1, 2, 3));
}

TEST_F(Assembly, DeleteClearsTheModelAndTheResultRows) {
    model(20);
    g.itilt = 1;
    g.icentrefit = 1;
    g.FitUnit = "A unit";
    g.idistrib(2) = 3;
    g.ipdistrib(2) = 0.2f;
    g.idispar(20, 1) = 2;
    g.bdist(2, 2) = 0.5f;
    // All the loaded flags are set, beyond the 20 rows and one function of the model, so that a
    // reset running only over the rows in use would be noticed.
    for (int r = 1; r <= 43; ++r) g.LoadedPar(r) = 1;
    for (int s = 1; s <= 10; ++s) g.LoadedFunc(s) = 1;
    forms::form<Form3>().LRpar.Load(1);
    f->Show();
    f->Cdelete.Click();
    // The click may unload the window f points to, so the checks below fetch the windows again
    // through forms::form and no longer use f.
    forms::collectUnloaded();
    EXPECT_EQ(g.MP, 0);
    EXPECT_EQ(g.nfunc, 0);
    EXPECT_EQ(g.iresloaded, 0);
    for (int r = 1; r <= 43; ++r) EXPECT_EQ(g.LoadedPar(r), 0);
    for (int s = 1; s <= 10; ++s) EXPECT_EQ(g.LoadedFunc(s), 0);
    EXPECT_TRUE(forms::isLoaded<Form3>()); // built again, without the result rows
    EXPECT_FALSE(forms::form<Form3>().LRpar.exists(1));
    EXPECT_TRUE(forms::isLoaded<FFit>());
    EXPECT_TRUE(forms::form<FFit>().Visible());
    EXPECT_FALSE(forms::form<FFit>().FAction.Visible()); // no RUN FIT without a model
    EXPECT_FALSE(forms::form<FFit>().TParValue.exists(1));
    // Nothing of the old model comes back with the next one.
    EXPECT_EQ(g.itilt, 0);
    EXPECT_EQ(g.icentrefit, 0);
    EXPECT_EQ(g.FitUnit, "cell unit"); // the unit of a model to come over the cells
    EXPECT_EQ(g.idistrib(2), 0);
    EXPECT_EQ(g.idispar(20, 1), 0);
    // The reset does not put zero everywhere: bdist(1, 2) becomes 1, while bdist(2, 2), set to 0.5
    // above, goes back to 0.
    EXPECT_FLOAT_EQ(g.bdist(1, 2), 1);
    EXPECT_FLOAT_EQ(g.bdist(2, 2), 0);
}

} // namespace
