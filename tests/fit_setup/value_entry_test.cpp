/*
 * Types texts into the value boxes of a five-parameter model and checks what accepting or refusing
 * them does to the rest of the form and to g. An accepted value sets its row's bounds and can also
 * touch the positivity flag, blank rows, a distribution's table or the model's own checks. type()
 * runs the check directly, while the tests of refusals, linked rows and the last row go through
 * the key handler, where Enter starts it.
 */
#include <gtest/gtest.h>

#include "fit_setup/assembly_fixture.h"
#include "support/typing.h"

namespace {

class ValueEntry : public AssemblyTest {
protected:
    void SetUp() override {
        AssemblyTest::SetUp();
        model(5);
    }
    // The text typed into the row's value box, then its check as Enter runs it.
    int16_t type(int row, const std::string& text) {
        typeInto(f->TParValue[row], text);
        // The box row counts from 0, while parr, ipa and ipospar in g count from 1: row 2 here is
        // ipospar(3) there.
        return f->TParValue_f(static_cast<int16_t>(row));
    }
};

TEST_F(ValueEntry, BoundsAreAThirdAndThreeTimesTheValue) {
    struct Case {
        std::string typed, value, low, high;
    };
    // A third and three times, keeping the sign: -2 gives -0.6666667 and -6.00. Two decimals are
    // used where they hold the number and more digits where they do not, as for 0.5 / 3. An empty
    // text or a lone point counts as 0 and stays as typed.
    for (const Case& c : {Case{"3E2", "300", "100.00", "900.00"}, Case{"-2", "-2", "-0.6666667", "-6.00"},
                          Case{"", "", "0.00", "0.00"}, Case{".", ".", "0.00", "0.00"},
                          Case{" .", " .", "0.00", "0.00"}, Case{"0.5", "0.5", "0.16666667", "1.50"}}) {
        SCOPED_TRACE(c.typed);
        // Set again for each case, since -2 clears both the flag and its caption and the next case
        // would start without them.
        g.ipospar(3) = 1;
        f->CparstatusP[2].Caption(">0");
        EXPECT_EQ(type(2, c.typed), 0);
        EXPECT_EQ(f->TParValue[2].Text(), c.value);
        EXPECT_EQ(f->TParLL[2].Text(), c.low);
        EXPECT_EQ(f->TParHL[2].Text(), c.high);
        const bool negative = c.typed == "-2";
        EXPECT_EQ(g.ipospar(3), negative ? 0 : 1);
        EXPECT_EQ(f->CparstatusP[2].Caption(), negative ? "" : ">0");
    }
    EXPECT_TRUE(forms::shownMessages().empty());
}

// A refused value, on Enter, gives its message and leaves the row's bounds and the table as they were.
TEST_F(ValueEntry, InvalidCharacterIsRefusedAndChangesNothing) {
    const struct {
        const char *typed, *message;
    } cases[] = {
        {"1,5", "There is an invalid character:  ,\n\r1,5"},
        {"1e39", "This number is beyond the single-precision range (the largest magnitude a single "
                 "takes is 3.4028235E+38):  1e39"},
        {"-1E39", "This number is beyond the single-precision range (the largest magnitude a single "
                  "takes is 3.4028235E+38):  -1E39"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        forms::clearMessages();
        // 7 and 63 are the bounds of no value typed here, so a recalculated bound would show.
        f->TParLL[1].Text("7");
        f->TParHL[1].Text("63");
        const double before = g.parr(2);
        typeInto(f->TParValue[1], c.typed);
        int enter = 13;
        f->TParValue_KeyPress(1, enter);
        EXPECT_EQ(g.istat, 1);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(f->TParLL[1].Text(), "7");
        EXPECT_EQ(f->TParHL[1].Text(), "63");
        EXPECT_EQ(g.parr(2), before);
    }
}

TEST_F(ValueEntry, BlankRowsBecomeFixedZeros) {
    f->TParValue[3].Text(" ");
    // A typed zero is not a blank row, so it keeps its text when row 1 is accepted.
    f->TParValue[4].Text("0 ");
    type(1, "2");
    EXPECT_EQ(f->TParValue[3].Text(), "0.");
    EXPECT_EQ(f->TParLL[3].Text(), "0.");
    EXPECT_EQ(f->TParHL[3].Text(), "0.");
    EXPECT_EQ(f->CParStatus[3].Text(), "fixed");
    EXPECT_EQ(f->TParValue[4].Text(), "0 ");
}

// An inclined background keeps its three rows whatever value is typed.
TEST_F(ValueEntry, AcceptedValueKeepsTheBackgroundCount) {
    g.npbck = 3;
    g.nptyp(0) = 3;
    type(0, "4");
    type(3, "5");
    EXPECT_EQ(g.npbck, 3);
    EXPECT_EQ(g.nptyp(0), 3);
    EXPECT_FLOAT_EQ(g.bckgValue, 4);
    EXPECT_TRUE(f->CInputFunc.Visible());
    EXPECT_TRUE(f->CCnotC.Visible());
    EXPECT_TRUE(f->Lfunc.Visible());
}

// Slot 1's width is parameter 5 (Schultz law): only its row rebuilds the slot's table.
TEST_F(ValueEntry, DistributionTableRebuiltOnlyFromItsWidthRow) {
    g.idistrib(1) = 2;
    g.idispar(5, 1) = 1;
    g.idispar(5, 2) = 2;
    g.nupic = 1; // the last Dispersion box clicked
    type(2, "150");
    EXPECT_FLOAT_EQ(g.ipdistrib(1), 0);
    EXPECT_FLOAT_EQ(g.bdist(2, 1), 0);
    type(4, "0.1");
    EXPECT_FLOAT_EQ(g.ipdistrib(1), 0.1f);
    EXPECT_GT(g.bdist(2, 1), 0);
    EXPECT_LT(g.bdistmax(1), 1);
}

// This test sets no idispar entry, so the width is found by its code in iparcode: slot 1's fourth
// parameter follows one background row, which makes it parameter 5, box 4.
TEST_F(ValueEntry, WidthFoundFromTheLayoutNames) {
    g.idistrib(1) = 1;
    g.iparcode(1, 4) = 13; // the slot's fourth parameter is its Gauss width
    type(4, "0.2");
    EXPECT_FLOAT_EQ(g.ipdistrib(1), 0.2f);
}

TEST_F(ValueEntry, LinkedRowRefusesTyping) {
    g.ipa(3) = 2;
    g.parr(3) = 2.5;
    f->TParValue[2].Text("9");
    // Enter is swallowed by setting the key to 0, and the box gets back the 2.5 held in g.parr;
    // the letter tried further down passes unchanged.
    int key = enter();
    f->TParValue_KeyPress(2, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(f->TParValue[2].Text(), "2.5");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "If you want to modify a linked parameter, you have to change its status to fitted or fixed");
    key = 'a';
    f->TParValue_KeyPress(2, key);
    EXPECT_EQ(key, 'a');
}

TEST_F(ValueEntry, EnterInLastRowEnablesTheActions) {
    f->FAction.Enabled(false);
    int key = enter();
    f->TParValue[4].Text("3");
    f->TParValue_KeyPress(4, key);
    EXPECT_EQ(f->TParHL[4].Text(), "9.00");
    EXPECT_TRUE(f->FAction.Enabled());
}

TEST_F(ValueEntry, ModelChecks) {
    f->CFuncName.Load(1).Caption("spheres_string");
    f->LPar[4].Caption("number");
    f->TParValue[2].Text("10");
    f->TParValue[3].Text("2");
    type(4, "2");
    EXPECT_TRUE(forms::shownMessages().empty());
    type(4, "4");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "The spheres are too close: they interact");
    f->TParValue[3].Text("0"); // no spacing yet: nothing to judge
    type(4, "4");
    EXPECT_EQ(forms::shownMessages().size(), 1u);

    model(8);
    f->CFuncName[1].Caption("ellipsoid_Vm");
    // The index in multWeight is the box row less 2: row 4 goes to 2 and row 7 to 5.
    type(4, "0.25");
    type(7, "0.5");
    EXPECT_DOUBLE_EQ(g.multWeight(2), 0.25);
    EXPECT_DOUBLE_EQ(g.multWeight(5), 0.5);
}

} // namespace
