// The size-distribution dialog: a law adds the width after the function's parameters (later rows, their
// links and the tilt row moving down), "no distribution" takes it away again, the integration steps.
#include <cmath>
#include <numeric>

#include <gtest/gtest.h>

#include "fit/model_entry.h"
#include "fit_setup/fdistrib.h"
#include "fit_setup/form_model.h"
#include "masking/distributions.h"

namespace {

class Distribution : public FormModelTest {
protected:
    // The slot's Dispersion box ticked by the user and the dialog shown on that slot.
    FDistrib& open(int16_t slot, bool ticked = true) {
        FFit& f = fit();
        if (ticked) f.CheckDisp[slot].Value(1);
        g.idisp(slot) = ticked ? 1 : 0;
        g.nupic = slot;
        FDistrib& d = forms::form<FDistrib>();
        d.Show();
        return d;
    }
    void sphere() { build("1", {{4, {10, 5}, {"100", "0.02"}}}); }
};

TEST_F(Distribution, ALawAddsTheWidthNamedAfterIt) {
    const struct {
        int index;
        int16_t code;
    } cases[] = {{0, 13}, {3, 16}, {4, 17}, {7, 20}};
    for (const auto& c : cases) {
        SetUp();
        build("1", {{1, {10, 5, 5}, {"10", "0.1", "0.2"}}});
        ASSERT_EQ(g.MP, 4);
        FDistrib& d = open(1);
        d.Cdistrib[c.index].Click();
        EXPECT_EQ(g.MP, 5);
        EXPECT_EQ(g.nptyp(1), 4);
        EXPECT_EQ(g.idistrib(1), c.index + 1);
        EXPECT_EQ(g.iparcode(1, 4), c.code);
        EXPECT_EQ(g.idispar(5, 1), 1);
        EXPECT_EQ(g.idispar(5, 2), c.index + 1);
        EXPECT_EQ(g.idisp(1), 1);
        EXPECT_FALSE(d.Visible());
        FFit& f = fit();
        ASSERT_TRUE(f.LPar.exists(4));
        EXPECT_EQ(f.LPar[4].Caption(), g.sParName(c.code));
        EXPECT_EQ(f.CParStatus[4].Text(), "fitted");
        EXPECT_EQ(f.TParValue[4].Text(), "0.");
        EXPECT_EQ(f.TParValue[3].Text(), "0.2"); // the function's rows keep their values
        EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    }
}

// A width in the first of two functions: the second function's rows, its link and the tilt row after it
// move one place down; "no distribution" moves them back and leaves the one-point table.
TEST_F(Distribution, LaterRowsMoveDownAndBack) {
    build("1", {{1, {10, 5}, {"10", "0.1"}}, {2, {10, 5}, {"7", "8"}}});
    FFit& f = fit();
    row(4, "8", "fixed");
    g.ipa(5) = 2;
    g.linkpar(5) = 4;
    g.alink(5, 1) = 2;
    g.ipospar(4) = 0; // as the positivity button leaves it
    f.CparstatusP[3].Caption("");
    // A tilt row after the functions.
    g.MP = 6;
    f.FitLoadFuncPar(5, 5);
    f.LPar[5].Caption("tilt");
    row(5, "5");
    g.itilt = 1;
    g.nfuncx = 3;
    g.nptyp(3) = 1;
    g.iparcode(3, 1) = 12;
    g.parr(6) = 5;

    open(1).Cdistrib[0].Click();
    ASSERT_EQ(g.MP, 7);
    EXPECT_EQ(f.LPar[3].Caption(), "gauss_dist");
    EXPECT_EQ(f.TParValue[4].Text(), "7");
    EXPECT_EQ(f.TParValue[5].Text(), "8");
    EXPECT_EQ(f.CParStatus[5].Text(), "fixed");
    EXPECT_EQ(f.LPar[6].Caption(), "tilt");
    EXPECT_EQ(f.TParValue[6].Text(), "5");
    EXPECT_EQ(g.linkpar(6), 5);
    EXPECT_EQ(g.alink(6, 1), 2);
    EXPECT_EQ(g.ipospar(5), 0);
    EXPECT_EQ(f.CparstatusP[4].Caption(), "");
    EXPECT_EQ(g.ipospar(4), 1);
    EXPECT_EQ(g.parr(7), 5);
    EXPECT_EQ(g.idispar(4, 1), 1);

    g.ipdistrib(1) = 0.1f;
    distribWeights(1);
    open(1, false).CnoDistrib_Click();
    EXPECT_EQ(g.MP, 6);
    EXPECT_EQ(g.nptyp(1), 2);
    EXPECT_EQ(g.idistrib(1), 0);
    EXPECT_EQ(g.iparcode(1, 3), 0);
    EXPECT_EQ(g.idispar(4, 1), 0);
    EXPECT_EQ(g.idisp(1), 0);
    EXPECT_EQ(f.CheckDisp[1].Value(), 0);
    EXPECT_EQ(g.linkpar(5), 4);
    EXPECT_EQ(g.ipospar(4), 0);
    EXPECT_EQ(g.parr(6), 5);
    EXPECT_EQ(g.cdist(1, 1), 1);
    EXPECT_EQ(g.bdist(1, 1), 1);
    for (int p = 2; p <= 256; ++p) EXPECT_EQ(g.bdist(p, 1), 0) << p;
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
}

// Unticking a box that never had a width and choosing a law adds a width; it does not rename the
// function's own last parameter. "no distribution" on such a slot removes nothing.
TEST_F(Distribution, ASlotWithoutWidthKeepsItsParameters) {
    build("1", {{1, {10, 5}, {"10", "0.1"}}});
    open(1, false).CnoDistrib_Click();
    EXPECT_EQ(g.MP, 3);
    EXPECT_EQ(g.nptyp(1), 2);
    EXPECT_EQ(g.iparcode(1, 2), 5);

    open(1, false).Cdistrib[1].Click();
    EXPECT_EQ(g.MP, 4);
    EXPECT_EQ(g.nptyp(1), 3);
    EXPECT_EQ(g.iparcode(1, 2), 5);
    EXPECT_EQ(g.iparcode(1, 3), 14);
    EXPECT_EQ(fit().LPar[2].Caption(), "width");
    EXPECT_EQ(fit().CheckDisp[1].Value(), 1);
}

// Another law on an existing width renames it and rebuilds the table over the new law.
TEST_F(Distribution, AnotherLawRenamesTheWidthAndRebuildsItsTable) {
    sphere();
    open(1).Cdistrib[0].Click();
    g.ipdistrib(1) = 0.2f;
    distribWeights(1);
    open(1, false).Cdistrib[3].Click();
    EXPECT_EQ(g.MP, 4);
    EXPECT_EQ(g.iparcode(1, 3), 16);
    EXPECT_EQ(fit().LPar[3].Caption(), "square_dist");
    EXPECT_EQ(g.idispar(4, 2), 4);
    EXPECT_EQ(fit().CheckDisp[1].Value(), 1);
    const DistribRow expected = distribRow(4, g.ninteg, 0.2);
    for (int p = 1; p <= g.ninteg; ++p) EXPECT_FLOAT_EQ(g.bdist(p, 1), expected.b[p - 1]) << p;
}

TEST_F(Distribution, RefusalsLeaveTheModel) {
    const char* const past9 = "A size distribution is possible for the functions 1 to 9 only";
    struct Case {
        const char* name;
        int16_t slot;
        int16_t mp;
        bool ticked; // by the user: past function 9 the box refuses the tick and the dialog stays shut
        const char* message;
    } cases[] = {
        {"slot 10 ticked", 10, 0, true, past9},
        {"dialog shown on slot 10", 10, 0, false, past9}, // as the resolution entry's slot number may
        {"43 parameters", 1, 43, true,
         "The model has 43 parameters: there is no room for a distribution width"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<FormFunction> fns(c.slot, FormFunction{1, {10}, {"1"}});
        build("1", fns);
        const int16_t mp = c.mp > 0 ? c.mp : g.MP;
        g.MP = mp;
        if (c.ticked && c.slot > 9) {
            fit().CheckDisp[c.slot].Value(1);
            EXPECT_FALSE(forms::isLoaded<FDistrib>() && forms::form<FDistrib>().Visible()) << c.name;
        } else {
            open(c.slot, c.ticked).Cdistrib[0].Click();
        }
        EXPECT_EQ(g.MP, mp) << c.name;
        EXPECT_EQ(g.nptyp(c.slot), 1) << c.name;
        EXPECT_EQ(fit().CheckDisp[c.slot].Value(), 0) << c.name;
        EXPECT_EQ(g.idisp(c.slot), 0) << c.name;
        ASSERT_EQ(forms::shownMessages().size(), 1u)
            << c.name << testing::PrintToString(forms::shownMessages());
        EXPECT_EQ(forms::shownMessages()[0], c.message);
    }
}

// The dialog edits the slot it was shown for, even when nupic moves while it is open (the models walk
// with it, the resolution entry sets 10 or 11).
TEST_F(Distribution, TheSlotIsTheOneShown) {
    build("1", {{1, {10, 5}, {"10", "0.1"}}, {1, {10, 5}, {"20", "0.2"}}});
    FDistrib& d = open(1);
    g.nupic = 11;
    d.Cdistrib[0].Click();
    EXPECT_EQ(g.nptyp(1), 3);
    EXPECT_EQ(g.idistrib(1), 1);
    EXPECT_EQ(g.idistrib(11), 0);
}

TEST_F(Distribution, IntegrationSteps) {
    sphere();
    open(1).Cdistrib[0].Click();
    g.ipdistrib(1) = 0.2f;
    distribWeights(1);
    FDistrib& d = forms::form<FDistrib>();
    const struct {
        const char* text;
        int16_t ninteg;
        const char* shown;
        bool message;
    } cases[] = {{"64", 64, "64", false}, {"300", 256, "256", true}, {"0", 1, "1", true},
                 {"-5", 1, "1", true},    {"abc", 1, "1", true},     {"2.5", 1, "1", true},
                 {"32", 32, "32", false}};
    for (const auto& c : cases) {
        forms::clearMessages();
        d.Tninteg.Text(c.text);
        int key = 13;
        d.Tninteg.KeyPress(key);
        EXPECT_EQ(g.ninteg, c.ninteg) << c.text;
        EXPECT_EQ(d.Tninteg.Text(), c.shown) << c.text;
        EXPECT_EQ(forms::shownMessages().size(), c.message ? 1u : 0u) << c.text;
        // The table built before follows the new count.
        double sum = 0;
        for (int p = 1; p <= g.ninteg; ++p) sum += g.bdist(p, 1);
        EXPECT_NEAR(sum, 1, 1e-5) << c.text;
    }
}

TEST_F(Distribution, PicturesAndTheCloseBox) {
    sphere();
    FDistrib& d = open(1);
    for (int i = 0; i < 8; ++i) {
        d.Bdistrib[i].Click();
        EXPECT_EQ(d.ImageD.picture().isNull(), i >= 5) << i;
    }
    // Closed without a choice: still loaded, hidden, and the box back to "no distribution".
    int cancel = 0;
    d.Form_QueryUnload(cancel, forms::vbFormControlMenu);
    EXPECT_EQ(cancel, 1);
    EXPECT_FALSE(d.Visible());
    EXPECT_TRUE(forms::isLoaded<FDistrib>());
    EXPECT_EQ(fit().CheckDisp[1].Value(), 0);
    EXPECT_EQ(g.idisp(1), 0);
    EXPECT_EQ(g.MP, 3);
}

// A one-dimensional sphere with a Gauss size distribution is the weighted sum of spheres over the
// table's factors.
TEST_F(Distribution, GaussDistributedSphereIsTheWeightedSum) {
    sphere();
    open(1).Cdistrib[0].Click();
    ASSERT_EQ(g.MP, 4);
    const double bck = 1, P0 = 100, w = 0.02, spread = 0.15;
    g.parr(1) = bck;
    g.parr(2) = P0;
    g.parr(3) = w;
    g.parr(4) = spread;
    const int16_t slot = g.idispar(4, 1);
    ASSERT_EQ(slot, 1);
    g.ipdistrib(slot) = static_cast<float>(g.parr(4));
    distribWeights(slot);
    double weights = 0;
    int used = 0;
    for (int p = 1; p <= g.ninteg; ++p) {
        weights += g.bdist(p, 1);
        if (g.bdist(p, 1) >= 0.001f) ++used;
    }
    ASSERT_NEAR(weights, 1, 1e-5);
    ASSERT_GT(used, 5);
    for (double q : {0.004, 0.013, 0.027, 0.05}) {
        double expected = bck;
        for (int p = 1; p <= g.ninteg; ++p) {
            const double b = g.bdist(p, 1);
            if (b < 0.001) continue;
            const double t = q / (g.cdist(p, 1) * w);
            const double amp = 3 * (std::sin(t) - t * std::cos(t)) / (t * t * t);
            expected += b * P0 * amp * amp;
        }
        g.A1 = q;
        g.jfich = g.jfcur = 1;
        EXPECT_NEAR(pmodel(), expected, 1e-9 * expected) << q;
    }
}

} // namespace
