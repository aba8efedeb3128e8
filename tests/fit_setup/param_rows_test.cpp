/*
 * Builds the fit form's parameter table and checks where its rows stand, what they show and how
 * they are removed. The helpers first set the counts and name codes in g, then call FitLoadFunc
 * for a header line, FitLoadFuncPar for the rows and FFitWindows_f to lay them out; the form calls
 * rely on those counts, so this order matters. Rows count from 0 on the form but parameters from 1
 * in g, so row r belongs to ipospar(r + 1). Slot 0 of nptyp is the background, the functions
 * follow, and the tilt and centre slots come last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit_setup/fit_form.h"
#include "platform/forms/controls.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

// Written out as numbers and not read from g, so a changed colour in the program makes the tests
// fail.
constexpr int32_t kYellow = forms::RGB(255, 255, 0);
constexpr int32_t kWhite = forms::RGB(255, 255, 255);
constexpr int32_t kLinked = forms::RGB(246, 126, 126);

// Each test starts from an initialised form and builds its table with background(), then
// function(), then tiltAndCentre(), since each helper appends after the rows counted in g.MP.
class ParamRows : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // Two dimensions is the starting point for all tests here; the dispersion box of a power
        // law depends on idimfunc.
        g.idimf = 2;
        g.idimfunc = 2;
        ASSERT_EQ(FitFormInit(), 0);
        // Several tests compare the exact messages or expect none, so anything shown during set-up
        // must not count.
        forms::clearMessages();
    }
    FFit& f() { return forms::form<FFit>(); }

    // A flat background, as its button puts it.
    void background() {
        g.MP = 1;
        g.npbck = 1;
        g.nptyp(0) = 1;
        // FitLoadFunc takes no argument: ipic tells it which header line to make, here the
        // background's.
        g.ipic = 0;
        f().FitLoadFunc();
        f().FitLoadFuncPar(0, 0);
        f().FFitWindows_f(0, 0);
    }
    // A function in the next slot with the given name codes, as the catalogue installs it.
    void function(std::vector<int16_t> codes) {
        g.nfunc = static_cast<int16_t>(g.nfunc + 1);
        // This leaves no slots after the functions, so a tilt or centre must be added after the
        // last function() call.
        g.nfuncx = g.nfunc;
        g.ipic = g.nfunc;
        g.ityp(g.ipic) = 5;
        g.nptyp(g.ipic) = static_cast<int16_t>(codes.size());
        for (size_t k = 0; k < codes.size(); ++k) g.iparcode(g.ipic, static_cast<long>(k + 1)) = codes[k];
        // The old count is the index of the first new row: with only the background MP is 1, so
        // three codes make rows 1 to 3 and MP becomes 4.
        const auto first = g.MP;
        g.MP = static_cast<int16_t>(g.MP + codes.size());
        f().FitLoadFunc();
        f().FitLoadFuncPar(first, static_cast<int16_t>(g.MP - 1));
        f().FFitWindows_f(first, static_cast<int16_t>(g.MP - 1));
    }
    // The global tilt and two fitted-centre rows after the functions, laid out one pitch below them.
    void tiltAndCentre() {
        g.itilt = 1;
        g.icentrefit = 1;
        // The tilt takes the slot right after the functions and the two centre rows share the one
        // after it. FitLoadFunc is not called, as these rows have no header line.
        g.nptyp(g.nfunc + 1) = 1;
        g.iparcode(g.nfunc + 1, 1) = 12;
        g.nfuncx = static_cast<int16_t>(g.nfunc + 2);
        g.nptyp(g.nfuncx) = 2;
        g.iparcode(g.nfuncx, 1) = 8;
        g.iparcode(g.nfuncx, 2) = 8;
        const auto first = g.MP;
        g.MP = static_cast<int16_t>(g.MP + 3);
        f().FitLoadFuncPar(first, static_cast<int16_t>(g.MP - 1));
        // Moved before the layout, so that the three rows stand one pitch lower than rows that
        // follow directly.
        g.ytopnext += g.dyrow;
        f().FFitWindows_f(first, static_cast<int16_t>(g.MP - 1));
        g.ytopnext -= 2 * g.dyrow;
    }
    // Reads g.MP rows, so after a removal the count must already be lowered or a missing row would
    // be asked for.
    std::vector<std::string> names() {
        std::vector<std::string> v;
        for (int r = 0; r < g.MP; ++r) v.push_back(f().LPar[r].Caption());
        return v;
    }
};

// With a pitch of 350 the background header stands at 850 and its row at 1200; the function's
// header follows at 1550 and its rows at 1900, 2250 and 2600.
TEST_F(ParamRows, RowsFollowTheHeaderLinesOnePitchApart) {
    background();
    EXPECT_EQ(f().CFuncName[0].Top(), 850);
    EXPECT_EQ(f().Cbckgm.Top(), 850);
    EXPECT_EQ(f().Cbckgm.Left(), 2130);
    EXPECT_EQ(f().CParStatus[0].Top(), 1200);
    // After a layout ytopnext holds the top of the last line placed, not of the next free one.
    EXPECT_EQ(g.ytopnext, 1200);

    function({10, 3, 13});
    EXPECT_EQ(f().CFuncName[1].Top(), 1550);
    EXPECT_EQ(f().CheckDisp[1].Left(), 9390);
    EXPECT_EQ(f().Ccofactor[1].Left(), 9890);
    EXPECT_EQ(f().Ccofactor[1].Text(), "1");
    EXPECT_EQ(f().CFuncName[1].BackColor(), forms::RGB(116, 208, 241));
    // The background button shows only while no function follows the background.
    EXPECT_FALSE(f().Cbckgm.Visible());
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(f().LRankPar[r].Top(), 1550 + 350 * r);
        EXPECT_EQ(f().LRankPar[r].Caption(), std::to_string(r + 1));
        EXPECT_EQ(f().CParStatus[r].Left(), 640);
        EXPECT_EQ(f().CparstatusP[r].Left(), 1590);
        EXPECT_EQ(f().CparstatusP[r].Caption(), ">0");
        // The flag goes with the ">0" caption: a new parameter starts out restricted to positive
        // values.
        EXPECT_EQ(g.ipospar(r + 1), 1);
        EXPECT_EQ(f().LPar[r].Left(), 1940);
        EXPECT_EQ(f().TParValue[r].Text(), "0.");
        EXPECT_EQ(f().CParStatus[r].Text(), "fitted");
        EXPECT_TRUE(f().TParHL[r].Visible());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"background ", "Intensity", "ro", "gauss_dist"}));
    // The headings stand over their columns.
    EXPECT_EQ(f().LParValue.Left(), f().TParValue[1].Left());
    EXPECT_EQ(f().LParLL.Left(), f().TParLL[1].Left());
    EXPECT_EQ(f().LParHL.Left(), f().TParHL[1].Left());
    EXPECT_EQ(f().Lcofactor.Left(), f().Ccofactor[1].Left());
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(ParamRows, PowerLawsHaveNoDispersionBox) {
    background();
    g.nfunc = 1;
    g.ipic = 1;
    // Type 3 is the power law. Only the header line is needed, so no rows are loaded; the second
    // one, made with idimfunc 1, does get its box.
    g.ityp(1) = 3;
    f().FitLoadFunc();
    EXPECT_FALSE(f().CheckDisp[1].Visible());
    g.idimfunc = 1;
    g.nfunc = 2;
    g.ipic = 2;
    g.ityp(2) = 3;
    f().FitLoadFunc();
    EXPECT_TRUE(f().CheckDisp[2].Visible());
}

TEST_F(ParamRows, RowsAreColouredByStatus) {
    background();
    function({10, 3});
    struct Case {
        const char* status;
        int32_t colour;
    } cases[] = {{"fixed", kYellow}, {"linked", kLinked}, {"fitted", kWhite}, {"odd", kWhite}};
    // A status outside the known three, such as "odd", is coloured like "fitted".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        f().CParStatus[2].Text(c.status);
        f().colourRow(2);
        for (forms::Control* ctl : std::initializer_list<forms::Control*>{&f().LPar[2], &f().TParValue[2],
                                                                          &f().TParLL[2], &f().TParHL[2]})
            EXPECT_EQ(ctl->BackColor(), c.colour);
    }
    // Laid out again, a row is reset to "fitted" and white.
    f().CParStatus[1].Text("fixed");
    f().TParValue[1].Text("7");
    f().colourRow(1);
    f().FFitWindows_f(1, 1);
    EXPECT_EQ(f().CParStatus[1].Text(), "fitted");
    EXPECT_EQ(f().TParValue[1].Text(), "0.");
    EXPECT_EQ(f().LPar[1].BackColor(), kWhite);
}

TEST_F(ParamRows, FirstRowExistsAndIsOnlyShown) {
    // Row 0 is hidden and its status list emptied, so the checks below can pass only if loading
    // shows the row and fills the list again. The count of 1 shows that no second row was made.
    f().LRankPar[0].Visible(false);
    f().CParStatus[0].Clear();
    f().FitLoadFuncPar(0, 0);
    EXPECT_TRUE(f().LRankPar[0].Visible());
    EXPECT_TRUE(f().TParHL[0].Visible());
    ASSERT_EQ(f().CParStatus[0].ListCount(), 3);
    EXPECT_EQ(f().CParStatus[0].List(1), "fixed");
    EXPECT_EQ(f().LRankPar.Count(), 1);
    EXPECT_TRUE(forms::shownMessages().empty());
}

// "more bckg" after a function: the header line and rows 1 and 2 exist already.
TEST_F(ParamRows, MakingWhatExistsIsRefused) {
    background();
    function({10, 3});
    // Kept to show that a refused call does not move the layout position; otherwise the next lines
    // would leave a gap.
    const float ytopnext = g.ytopnext;
    f().FitLoadFunc();
    f().FitLoadFuncPar(1, 2);
    const std::vector<std::string> expected = {"Action in   FitLoadFunc   not alloweded in this context",
                                               "Action in   FitLoadFuncPar   not alloweded in this context"};
    EXPECT_EQ(forms::shownMessages(), expected);
    EXPECT_EQ(g.istat, 1);
    EXPECT_EQ(g.ytopnext, ytopnext);
    // No row beyond the 43 parameters.
    forms::clearMessages();
    // Rows count from 0, so the 43 parameters end at row 42 and index 43 is the first one refused.
    f().FitLoadFuncPar(43, 43);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_FALSE(f().LRankPar.exists(43));
}

TEST_F(ParamRows, UnloadAllWithAFlatBackgroundKeepsRowZero) {
    background();
    f().FitUnLoadAll();
    EXPECT_EQ(g.MP, 0);
    EXPECT_EQ(g.nfunc, 0);
    // Row 0 and header 0 outlast the unloading although both counts are 0; the next background
    // reuses them.
    EXPECT_TRUE(f().LRankPar.exists(0));
    EXPECT_TRUE(f().CFuncName.exists(0));
    EXPECT_EQ(f().LRankPar.Count(), 1);
    // A new table starts below the headings again.
    background();
    // The same top as in a first table, which shows that the layout position was reset as well.
    EXPECT_EQ(f().CParStatus[0].Top(), 1200);
}

TEST_F(ParamRows, UnloadRemovesResultRowsOnlyWhereMade) {
    background();
    function({10, 3, 5});
    Form3& w = forms::form<Form3>();
    // The results window gets rows 1 to 3, but only 1 and 2 are marked in LoadedPar. Unloading
    // goes by that mark, so row 3 must survive both calls below while its row on the fit form is
    // removed.
    for (int r = 1; r <= 3; ++r) {
        w.LRpar.Load(r);
        w.TRvaluei.Load(r);
        w.LRvaluef.Load(r);
        w.LRvaluer.Load(r);
    }
    w.LRFuncname.Load(1);
    g.LoadedPar(1) = 1;
    g.LoadedPar(2) = 1;
    g.LoadedFunc(1) = 1;

    // First and last row, both included.
    f().FitUnLoadFuncPar(2, 3);
    EXPECT_FALSE(w.LRpar.exists(2));
    EXPECT_FALSE(w.TRvaluei.exists(2));
    EXPECT_TRUE(w.LRpar.exists(3)); // never marked as made by the results panel
    EXPECT_FALSE(f().LRankPar.exists(2));
    EXPECT_FALSE(f().LRankPar.exists(3));
    EXPECT_EQ(g.LoadedPar(2), 0);

    // Rows 2 and 3 are gone already, so the count is brought down to the background and one
    // parameter before the rest is unloaded.
    g.MP = 2;
    f().FitUnLoadAll();
    EXPECT_FALSE(w.LRpar.exists(1));
    EXPECT_FALSE(w.LRFuncname.exists(1));
    EXPECT_TRUE(w.LRpar.exists(3));
    EXPECT_EQ(g.LoadedPar(1), 0);
    EXPECT_EQ(g.LoadedFunc(1), 0);
    EXPECT_FALSE(f().CFuncName.exists(1));
    EXPECT_FALSE(f().LRankPar.exists(1));
    EXPECT_TRUE(w.LRpar.exists(0));
}

TEST_F(ParamRows, TiltAndTwoCentreRowsAreNamedFromTheirSlots) {
    background();
    function({10, 3});
    tiltAndCentre();
    EXPECT_EQ(names(),
              (std::vector<std::string>{"background ", "Intensity", "ro", "tilt", "centre", "centre"}));
}

// Removing the distribution width of the first of two functions while the tilt and centre rows follow.
TEST_F(ParamRows, RemovingARowInsideTheTableKeepsTheLaterRows) {
    background();
    function({10, 3, 13});
    function({10, 5});
    tiltAndCentre();
    // One background row, three and two function rows, one tilt and two centre rows: row 3 is the
    // width to remove, 4 and 5 belong to the second function, 6 is the tilt, 7 and 8 the centre.
    ASSERT_EQ(g.MP, 9);
    const std::vector<std::string> statuses = {"fitted", "fixed",  "fitted", "fixed", "linked",
                                               "fixed",  "fitted", "fixed",  "linked"};
    // Every row gets its own numbers, so a shifted row can be recognised: old row 4 holds 40 with
    // bounds 39 and 41, and must turn up whole as row 3.
    for (int r = 0; r < 9; ++r) {
        f().CParStatus[r].Text(statuses[static_cast<size_t>(r)]);
        f().TParValue[r].Text(std::to_string(10 * r));
        f().TParLL[r].Text(std::to_string(10 * r - 1));
        f().TParHL[r].Text(std::to_string(10 * r + 1));
        f().colourRow(static_cast<int16_t>(r));
    }
    // Only the caption is changed, not ipospar. After the move the row is number 4, and its flag
    // ipospar(5) must have been taken from the empty caption.
    f().CparstatusP[5].Caption(""); // the second function's width may be negative
    const double header2 = f().CFuncName[2].Top();
    const double tiltTop = f().CParStatus[6].Top();
    const double lastTop = f().CParStatus[8].Top();
    const float ytopnext = g.ytopnext;

    // What "no distribution" leaves before the rows are closed up.
    g.nupic = 1;
    g.idispstate = 2;
    g.iparcode(1, 3) = 0;
    g.nptyp(1) = 2;
    g.MP = 8;
    f().changeUnloadFuncPar(3, 1);

    // The contents move up and the last row is the one unloaded, so index 8 disappears and not
    // index 3.
    EXPECT_FALSE(f().LRankPar.exists(8));
    EXPECT_EQ(names(), (std::vector<std::string>{"background ", "Intensity", "ro", "Intensity", "width",
                                                 "tilt", "centre", "centre"}));
    for (int r = 3; r < 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(f().CParStatus[r].Text(), statuses[static_cast<size_t>(r + 1)]);
        EXPECT_EQ(f().TParValue[r].Text(), std::to_string(10 * (r + 1)));
        EXPECT_EQ(f().TParLL[r].Text(), std::to_string(10 * (r + 1) - 1));
        EXPECT_EQ(f().TParHL[r].Text(), std::to_string(10 * (r + 1) + 1));
        EXPECT_EQ(f().LRankPar[r].Caption(), std::to_string(r + 1));
    }
    // The colours travel with the status: old row 5 was "fixed" and old row 4 "linked".
    EXPECT_EQ(f().TParValue[4].BackColor(), kYellow);
    EXPECT_EQ(f().TParValue[3].BackColor(), kLinked);
    EXPECT_EQ(f().CparstatusP[4].Caption(), "");
    EXPECT_EQ(g.ipospar(5), 0);
    EXPECT_EQ(g.ipospar(6), 1);
    EXPECT_EQ(f().CFuncName[2].Top(), header2 - 350);
    EXPECT_EQ(f().CheckDisp[2].Top(), header2 - 350);
    // The tilt was row 6 and is now row 5, one pitch higher; the second function's header line and
    // the centre rows rise by the same 350.
    EXPECT_EQ(f().CParStatus[5].Top(), tiltTop - 350);
    EXPECT_EQ(f().CParStatus[7].Top(), lastTop - 350);
    EXPECT_EQ(g.ytopnext, ytopnext - 350);
    EXPECT_EQ(g.ipic, 2);
    EXPECT_EQ(g.idispstate, 0);
}

TEST_F(ParamRows, RemovingTheLastFunctionsWidthRemovesThatRowOnly) {
    background();
    function({10, 3, 13});
    // A mark on the row just above the one removed, to show that its contents are not overwritten
    // when nothing follows to move up.
    f().TParValue[2].Text("150");
    const double header = f().CFuncName[1].Top();
    g.nupic = 1;
    g.idispstate = 2;
    g.iparcode(1, 3) = 0;
    g.nptyp(1) = 2;
    g.MP = 3;
    // Row 3 is the last of the four here, so it is simply dropped, and the header line above stays
    // where it was.
    f().changeUnloadFuncPar(3, 1);
    EXPECT_FALSE(f().LRankPar.exists(3));
    EXPECT_TRUE(f().LRankPar.exists(2));
    EXPECT_EQ(f().TParValue[2].Text(), "150");
    EXPECT_EQ(f().CFuncName[1].Top(), header);
    EXPECT_EQ(g.idispstate, 0);
}

} // namespace
