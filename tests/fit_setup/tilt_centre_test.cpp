/*
 * Enters a tilt and asks for a centre fit through the form's own event handlers, then reads back
 * the rows this appends to a seven-parameter model. Tilt and centre each take a function slot of
 * their own: the tilt is row 8 and the centre coordinates follow it, whichever was asked for
 * first. expectRow compares a row in the labels of two forms, the text boxes and the state g,
 * which must agree.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "fit_setup/assembly_fixture.h"
#include "workspace/form3.h"

namespace {

class TiltCentre : public AssemblyTest {
protected:
    void SetUp() override {
        AssemblyTest::SetUp();
        model(7);
        g.Centre(g.Nbc + 1) = 64.5f;      // first data file, X
        g.Centre(g.Nbc + 1 + 20) = -0.5f; // and Y
        g.Centre(g.Nbc) = 10;             // a correction file's centre, never taken
    }
    void typeTilt(const std::string& text) {
        f->TTilt.Text(text);
        int key = enter();
        f->TTilt_KeyPress(key);
    }
    void askCentre(int16_t imask) {
        // The handler gets the mask through g, so it is set before the click: 3 gives X0 and Y0, 1
        // gives X0 alone and 0 is refused.
        g.imask = imask;
        f->ComboCentreFit.AddItem("yes");
        f->ComboCentreFit.Text("yes");
        f->ComboCentreFit_Click();
    }
    // The row of parameter p: name, value, low and high texts.
    void expectRow(int p, const std::string& name, double v, double lo, double hi) {
        SCOPED_TRACE("parameter " + std::to_string(p));
        // Parameters count from 1 in g, the form's control arrays from 0: parameter 8 is index 7.
        const int r = p - 1;
        EXPECT_EQ(f->LPar[r].Caption(), name);
        EXPECT_EQ(forms::form<Form3>().LRpar[r].Caption(), name);
        EXPECT_DOUBLE_EQ(g.parr(p), v);
        EXPECT_NEAR(std::stod(f->TParValue[r].Text()), v, 1e-4);
        EXPECT_NEAR(std::stod(f->TParLL[r].Text()), lo, 1e-4);
        EXPECT_NEAR(std::stod(f->TParHL[r].Text()), hi, 1e-4);
        EXPECT_NEAR(g.parlim(p, 1), lo, 1e-9);
        EXPECT_NEAR(g.parlim(p, 2), hi, 1e-9);
        EXPECT_EQ(g.ipa(p), 1);
        EXPECT_EQ(g.linkpar(p), 0);
    }
    // Half-width of a centre's bounds: 0.7 of its size, but at least 1. For 64.5 it is 45.15, so
    // 19.35 to 109.65; for -0.5 the 0.35 is raised to 1, so -1.5 to 0.5.
    static double half(double v) { return std::max(0.7 * std::abs(v), 1.0); }
};

TEST_F(TiltCentre, TiltMakesRowEightWithBoundsOfAThirdAndThreeTimes) {
    typeTilt("5");
    EXPECT_EQ(g.MP, 8);
    EXPECT_EQ(g.itilt, 1);
    // The low bound is 0.3 times the tilt, not an exact third: 5 gives 1.5 and 15.
    expectRow(8, "tilt", 5, 1.5, 15);
    EXPECT_EQ(g.nfuncx, 2);
    EXPECT_EQ(g.nptyp(2), 1);
    EXPECT_EQ(g.iparcode(2, 1), 12);
    EXPECT_EQ(g.LoadedPar(7), 1);
}

TEST_F(TiltCentre, TiltThenSectorCentreAddsRowsNineAndTen) {
    typeTilt("5");
    askCentre(3);
    EXPECT_EQ(g.MP, 10);
    expectRow(8, "tilt", 5, 1.5, 15);
    expectRow(9, "X0", 64.5, 64.5 - half(64.5), 64.5 + half(64.5));
    expectRow(10, "Y0", -0.5, -1.5, 0.5);
    EXPECT_EQ(g.nfuncx, 3);
    EXPECT_EQ(g.nptyp(3), 2);
}

TEST_F(TiltCentre, RectangleFilterFitsOneCoordinate) {
    askCentre(1);
    EXPECT_EQ(g.MP, 8);
    expectRow(8, "X0", 64.5, 64.5 - half(64.5), 64.5 + half(64.5));
    askCentre(1); // a second "yes" asks for no new row
    EXPECT_EQ(g.MP, 8);
}

// A tilt asked for after the centre rows goes before them, where the model reads it.
TEST_F(TiltCentre, TiltAfterCentreIsInsertedBeforeTheCentreRows) {
    askCentre(3);
    typeTilt("5");
    // Asked for first, the centre rows were 8 and 9; the tilt moves them down one and takes slot
    // 2, leaving them slot 3.
    EXPECT_EQ(g.MP, 10);
    expectRow(8, "tilt", 5, 1.5, 15);
    expectRow(9, "X0", 64.5, 64.5 - half(64.5), 64.5 + half(64.5));
    expectRow(10, "Y0", -0.5, -1.5, 0.5);
    EXPECT_EQ(g.iparcode(2, 1), 12);
    EXPECT_EQ(g.nptyp(3), 2);
    EXPECT_EQ(g.iparcode(3, 2), 2);

    typeTilt("7"); // typed again: the tilt row changes, not a centre coordinate
    EXPECT_EQ(g.MP, 10);
    expectRow(8, "tilt", 7, 2.1, 21);
    expectRow(10, "Y0", -0.5, -1.5, 0.5);
}

TEST_F(TiltCentre, CentreFitWithoutFilterIsRefused) {
    askCentre(0);
    EXPECT_EQ(g.MP, 7);
    EXPECT_EQ(g.icentrefit, 0);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_NE(forms::shownMessages()[0].find("filter"), std::string::npos);
}

TEST_F(TiltCentre, ZeroOrNonNumericTiltAddsNothing) {
    typeTilt("0");
    typeTilt("abc");
    EXPECT_EQ(g.MP, 7);
    EXPECT_EQ(g.itilt, 0);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    // The factors 0.3 and 3 keep the sign, so the low box holds -3 and the high box -30.
    typeTilt("-10");
    expectRow(8, "tilt", -10, -3, -30);
}

TEST_F(TiltCentre, FullTableIsRefused) {
    model(43);
    typeTilt("5");
    EXPECT_EQ(g.MP, 43);
    EXPECT_EQ(g.itilt, 0);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
}

} // namespace
