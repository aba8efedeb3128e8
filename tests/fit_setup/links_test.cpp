// The link dialog: parameter j1 = a x parameter(j) + b, j a lower parameter, every box checked before
// anything is stored.
#include <gtest/gtest.h>

#include "fit_setup/flinked_form.h"
#include "fit_setup/form_model.h"

namespace {

class Links : public FormModelTest {
protected:
    // Background 10, a function of three parameters 2, -3 and 0; parameter i set to "linked" as the
    // status combo does, the dialog shown with a, j and b typed.
    FlinkedForm& link(int16_t i, const std::string& a, const std::string& j, const std::string& b) {
        build("10", {{1, {10, 5, 5}, {"2", "-3", "0"}}});
        fit().CParStatus[i - 1].Text("linked");
        g.ipa(i) = 2;
        g.j1 = i;
        FlinkedForm& d = forms::form<FlinkedForm>();
        d.Show();
        d.TLinkedP1.Text(a);
        d.TlinkedP2.Text(j);
        d.TlinkedP3.Text(b);
        return d;
    }
};

TEST_F(Links, AcceptedLinks) {
    const struct {
        int16_t i;
        const char *a, *j, *b;
        int16_t target;
        double value;
        const char *shown, *low, *high;
    } cases[] = {
        {4, "1", "1", "0", 1, 10, "10.00", "3.3333333", "30.00"}, // the design defaults: the background
        {4, "2", "2", "1", 2, 5, "5.00", "1.6666666", "15.00"},
        {3, "1", "2.5", "0", 2, 2, "2.00", "0.6666667", "6.00"}, // 2.5 goes to the even 2
        {4, "1", "3", "0", 3, -3, "-3.00", "-1.00", "-9.00"},    // bounds as computed: low above high
        {4, "0", "2", "0", 2, 0, "0.00", "0.00", "0.00"},
        {2, "1E1", "1", "-5", 1, 95, "95.00", "31.666666", "285.00"},
        // Small values keep their digits: the boxes read back as the values and bounds held.
        {4, "2.5E-06", "1", "0", 1, 2.5e-5, "2.5E-05", "8.333333E-06", "7.5E-05"},
    };
    for (const auto& c : cases) {
        SetUp();
        FlinkedForm& d = link(c.i, c.a, c.j, c.b);
        EXPECT_EQ(d.LlinkedPar1.Caption(), "parameter(" + std::to_string(c.i) + ") = ");
        d.ClinkedOK.Click();
        EXPECT_TRUE(forms::shownMessages().empty()) << c.j;
        EXPECT_EQ(g.linkpar(c.i), c.target);
        EXPECT_EQ(g.j2, c.target);
        EXPECT_FLOAT_EQ(static_cast<float>(g.parr(c.i)), static_cast<float>(c.value));
        EXPECT_FLOAT_EQ(static_cast<float>(g.parlim(c.i, 1)), static_cast<float>(c.value / 3));
        EXPECT_FLOAT_EQ(static_cast<float>(g.parlim(c.i, 2)), static_cast<float>(c.value * 3));
        FFit& f = fit();
        EXPECT_EQ(f.TParValue[c.i - 1].Text(), c.shown);
        EXPECT_EQ(f.TParLL[c.i - 1].Text(), c.low);
        EXPECT_EQ(f.TParHL[c.i - 1].Text(), c.high);
        EXPECT_EQ(f.LPar[c.i - 1].BackColor(), g.colLinked);
        EXPECT_EQ(f.TParHL[c.i - 1].BackColor(), g.colLinked);
        EXPECT_FALSE(d.Visible());
        // Hidden, not closed: the boxes keep what was typed.
        EXPECT_TRUE(forms::isLoaded<FlinkedForm>());
        EXPECT_EQ(d.TlinkedP2.Text(), c.j);
    }
}

TEST_F(Links, RefusedLinksStoreNothing) {
    const struct {
        int16_t i;
        const char *a, *j, *b, *target;
        const char* message;
        bool coloured;
    } cases[] = {
        {1, "1", "1", "0", "", "The parameter  1  is not valid it must be < 1", true},
        {1, "1", "0", "0", "", "The target must have a positive rank:  0  is not allowed", false},
        {4, "1", "4", "0", "", "The parameter  4  is not valid it must be < 4", true},
        {4, "1", "-2", "0", "", "The target must have a positive rank:  -2  is not allowed", false},
        {4, "1", "70000", "0", "", "The parameter  70000  is not valid it must be < 4", true},
        {4, "1", "x", "0", "", "There is an invalid character:  x\n\rx", true},
        {4, "1", "", "0", "", "This is not a number:  ", true},
        {4, "a", "2", "0", "", "There is an invalid character:  a\n\ra", false},
        {4, "1", "2", "1..5", "", "This is not a number:  1..5", false},
        {4, "1", "2", "0", "z", "There is an invalid character:  z\n\rz", false},
    };
    for (const auto& c : cases) {
        SetUp();
        FlinkedForm& d = link(c.i, c.a, c.j, c.b);
        if (*c.target != '\0') fit().TParValue[1].Text(c.target);
        const std::string before = fit().TParValue[c.i - 1].Text();
        d.ClinkedOK.Click();
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.j;
        EXPECT_EQ(forms::shownMessages()[0], c.message);
        EXPECT_EQ(g.linkpar(c.i), 0) << c.message;
        EXPECT_EQ(g.alink(c.i, 1), 0) << c.message;
        EXPECT_EQ(fit().TParValue[c.i - 1].Text(), before) << c.message;
        EXPECT_NE(fit().LPar[c.i - 1].BackColor(), g.colLinked) << c.message;
        EXPECT_TRUE(d.Visible()) << c.message;
        EXPECT_EQ(d.TlinkedP2.BackColor() == g.colLinked, c.coloured) << c.message;
    }
    // Editing the target number makes its box white again.
    FlinkedForm& d = forms::form<FlinkedForm>();
    d.TlinkedP2.Text("1");
    EXPECT_EQ(d.TlinkedP2.BackColor(), forms::RGB(255, 255, 255));
}

TEST_F(Links, CancelAndTheCloseBoxHide) {
    FlinkedForm& d = link(4, "1", "1", "0");
    d.CCancel.Click();
    EXPECT_FALSE(d.Visible());
    EXPECT_EQ(g.linkpar(4), 0);
    d.Show();
    int cancel = 0;
    d.Form_QueryUnload(cancel, forms::vbFormControlMenu);
    EXPECT_EQ(cancel, 1);
    EXPECT_FALSE(d.Visible());
    EXPECT_TRUE(forms::isLoaded<FlinkedForm>());
    EXPECT_EQ(g.linkpar(4), 0);
}

} // namespace
