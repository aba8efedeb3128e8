#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fit_setup/fit_model_fixture.h"
#include "results/results_layout.h"

namespace {

using resultslayout::Item;
using resultslayout::Model;
using resultslayout::Place;

// A model of one data file: the background rows and the parameter counts of its functions.
Model model(int npbck, std::vector<int> functions, bool tilt = false, int centreRows = 0) {
    Model m;
    m.npbck = npbck;
    m.nfunc = static_cast<int>(functions.size());
    m.slotRows = {npbck};
    m.rows = npbck;
    for (int n : functions) {
        m.slotRows.push_back(n);
        m.rows += n;
    }
    m.tiltRow = tilt;
    m.reserveLine = tilt || centreRows > 0;
    m.rows += (tilt ? 1 : 0) + centreRows;
    return m;
}

// The same functions repeated over `files` data files (each further file has a background slot).
Model repeated(int npbck, std::vector<int> functions, int files, bool tilt = false, int centreRows = 0) {
    Model m = model(npbck, functions, tilt, centreRows);
    m.blocks = files;
    for (int c = 2; c <= files; ++c) {
        m.slotRows.push_back(npbck);
        m.rows += npbck;
        for (int n : functions) {
            m.slotRows.push_back(n);
            m.rows += n;
        }
    }
    return m;
}

Place row(int k, int line, int set = 0) {
    return {Item::Row, k, line, set};
}
Place label(int slot, int line, int set = 0) {
    return {Item::Label, slot, line, set};
}

TEST(LayoutPlan, BlocksFollowTheBackgroundAndMoveToTheNextSetWhenTheyDoNotFit) {
    struct Case {
        const char* what;
        Model m;
        std::vector<Place> expected;
    };
    const std::vector<Case> cases = {
        {"flat background, one function of 3",
         model(1, {3}),
         {row(0, 1), label(1, 2), row(1, 3), row(2, 4), row(3, 5)}},
        {"inclined plane",
         model(3, {2}),
         {row(0, 1), row(1, 2), row(2, 3), label(1, 4), row(3, 5), row(4, 6)}},
        {"inclined plane with a tilt: the tilt row on the kept line",
         model(3, {2}, true),
         {row(0, 1), row(1, 2), row(2, 3), label(1, 5), row(3, 6), row(4, 7), row(5, 4)}},
        // The second block would end on line 11: it starts the next set.
        {"a block that does not fit",
         model(1, {5, 3}),
         {row(0, 1), label(1, 2), row(1, 3), row(2, 4), row(3, 5), row(4, 6), row(5, 7), label(2, 1, 1),
          row(6, 2, 1), row(7, 3, 1), row(8, 4, 1)}},
        // Longer than a set: it starts where it is; the row past line 9 goes to line 1 of the next set.
        {"a single long block",
         model(1, {10}),
         {row(0, 1), label(1, 2), row(1, 3), row(2, 4), row(3, 5), row(4, 6), row(5, 7), row(6, 8), row(7, 9),
          row(8, 1, 1), row(9, 2, 1), row(10, 3, 1)}},
        // The second file's background starts a set; its label slot is made, not shown.
        {"repeated over 2 files",
         repeated(1, {2}, 2),
         {row(0, 1),
          label(1, 2),
          row(1, 3),
          row(2, 4),
          {Item::HiddenLabel, 2, 4, 0},
          row(3, 1, 1),
          label(3, 2, 1),
          row(4, 3, 1),
          row(5, 4, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resultslayout::plan(c.m), c.expected);
    }
}

TEST(LayoutPlan, EveryRowAndLabelHasALineOfItsOwnWithTheRowsInOrder) {
    struct Case {
        const char* what;
        Model m;
    };
    Model small = model(3, {8, 8, 8}, true, 2);
    small.lastLine = 5;
    const std::vector<Case> cases = {
        {"tilt and two centre rows", model(1, {3}, true, 2)},
        {"two centre rows, no tilt", model(3, {4}, false, 2)},
        {"tilt and centre rows after a full set", model(3, {5, 6}, true, 2)},
        {"two functions repeated", repeated(1, {4, 5}, 2)},
        {"two long functions repeated with a tilt and centre rows", repeated(3, {6, 7}, 2, true, 2)},
        {"a low panel", small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Place> places = resultslayout::plan(c.m);
        std::set<std::pair<int, int>> taken;
        std::vector<int> rows;
        for (const Place& p : places) {
            if (p.item == Item::HiddenLabel) continue;
            EXPECT_TRUE(taken.insert({p.set, p.line}).second)
                << "line " << p.line << " of set " << p.set << " twice (" << p.index << ")";
            EXPECT_GE(p.line, 1);
            EXPECT_LE(p.line, c.m.lastLine);
            if (p.item == Item::Row) rows.push_back(p.index);
        }
        ASSERT_EQ(static_cast<int>(rows.size()), c.m.rows);
        for (int k = 0; k < c.m.rows; ++k) EXPECT_EQ(rows[k], k);
    }
}

TEST(LayoutPlan, RowsAndLabelsPastTheirTablesAreNotMade) {
    Model m = model(1, {20, 20, 5});
    m.lastRow = 43;
    m.lastLabel = 2;
    const std::vector<Place> places = resultslayout::plan(m);
    int lastRow = -1, labels = 0;
    for (const Place& p : places) {
        if (p.item == Item::Row) lastRow = std::max(lastRow, p.index);
        if (p.item == Item::Label) ++labels;
    }
    EXPECT_EQ(lastRow, 43);
    EXPECT_EQ(labels, 2);
}

// A further data file's block whose rows stand on the lines of the rows they repeat in the first set shows
// no names (the first set's are theirs); a set holding anything else keeps them.
TEST(LayoutPlan, FurtherFilesOnTheLinesOfTheFirstShowNoNames) {
    Model tilted = repeated(1, {3}, 2, true);
    const struct {
        const char* what;
        Model m;
        std::vector<bool> named;
    } cases[] = {
        {"one file", model(1, {3}), {true}},
        {"one function over three files", repeated(1, {3}, 3), {true, false, false}},
        {"an inclined plane and two functions over two files", repeated(3, {2, 2}, 2), {true, false}},
        {"a tilt keeps a line in the first set alone: the further file's rows stand on other lines",
         tilted,
         {true, true}},
        // The further file's first function repeats the first set's lines, but the second set lies between.
        {"the first file's second function in the second set",
         repeated(1, {4, 5}, 2),
         {true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resultslayout::namedSets(c.m, resultslayout::plan(c.m)), c.named);
    }
}

TEST(LayoutPlan, TheLastLineKeepsRowsInsideThePanel) {
    EXPECT_EQ(resultslayout::lastLine(304, 3255, 264), 9); // 96 dpi: ten pitches is the tighter limit
    EXPECT_EQ(resultslayout::lastLine(370, 3255, 330), 7); // ten pitches would put lines 8 and 9 below
    EXPECT_EQ(resultslayout::lastLine(296, 2076, 264), 5); // 120 dpi on a 1080-pixel screen
    EXPECT_EQ(resultslayout::lastLine(304, 300, 264), 1); // a frame too low for any line: line 1 all the same
}

// Line and column set of a control of the table, from its top and left (the first set at 4000 twips).
std::pair<int, int> placeOf(const forms::Control& c) {
    return {static_cast<int>((c.Top() - 200) / g.ipitchrow), static_cast<int>((c.Left() - 4000) / 3750)};
}
// The same for row k, whose four controls share a top and keep their column distances.
std::pair<int, int> rowAt(int k) {
    const Form3& f = forms::form<Form3>();
    EXPECT_EQ(f.TRvaluei[k].Top(), f.LRpar[k].Top());
    EXPECT_EQ(f.LRvaluef[k].Top(), f.LRpar[k].Top());
    EXPECT_EQ(f.LRvaluer[k].Left() - f.LRpar[k].Left(), 2900);
    return placeOf(f.LRpar[k]);
}

// The table on the workspace window, with the model put on the fit form.
class ResultsLayout : public FitModelTest {
protected:
    void SetUp() override {
        FitModelTest::SetUp();
        g.form3ratio = 1;
        g.screenratio = 0.8f; // 15 twips per pixel
        g.fonth_small = 7;
        g.fonth_normal = 9;
        panel().ModelDescriptor.setGeometryTwips(0, 0, 20000, 3255);
    }
    static Form3& panel() { return forms::form<Form3>(); }
    void show() {
        ASSERT_EQ(panel().FitresultsInit(), 0);
        ASSERT_EQ(panel().LoadFitresults(), 0);
    }
    // Every element of the table with its geometry and visibility.
    static std::map<std::string, std::tuple<double, double, double, double, bool>> snapshot() {
        std::map<std::string, std::tuple<double, double, double, double, bool>> out;
        Form3& f = panel();
        const auto add = [&](auto& array, const std::string& name) {
            for (auto& [i, c] : array)
                out[name + std::to_string(i)] = {c->Left(), c->Top(), c->Width(), c->Height(), c->Visible()};
        };
        add(f.LRpar, "LRpar");
        add(f.TRvaluei, "TRvaluei");
        add(f.LRvaluef, "LRvaluef");
        add(f.LRvaluer, "LRvaluer");
        add(f.LRFuncname, "LRFuncname");
        add(f.LRFuncCofactor, "LRFuncCofactor");
        return out;
    }
};

TEST_F(ResultsLayout, OneFunctionFillsTheFirstLinesAndASecondDisplayCreatesNothing) {
    build({1, {{"sphere", 5, 1, 4}}});
    ASSERT_EQ(g.MP, 5);
    show();
    EXPECT_EQ(g.iheightrow, 264);
    EXPECT_EQ(g.ipitchrow, 304);
    EXPECT_EQ(g.icolshift, 3750);
    EXPECT_EQ(panel().LRstartVal[0].Top(), 200);
    EXPECT_EQ(rowAt(0), std::make_pair(1, 0));
    EXPECT_EQ(placeOf(panel().LRFuncname[1]), std::make_pair(2, 0));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rowAt(k), std::make_pair(k + 2, 0)) << k;
    EXPECT_TRUE(panel().LRFuncname[1].Visible());
    EXPECT_FALSE(panel().LRFuncname[0].Visible());
    for (int k = 0; k <= 4; ++k) EXPECT_TRUE(panel().LRvaluer[k].Visible());

    const auto first = snapshot();
    show();
    EXPECT_EQ(snapshot(), first); // the same elements, the same places
    EXPECT_EQ(panel().LRpar.Count(), 5);
    EXPECT_EQ(panel().LRFuncname.Count(), 2);
    EXPECT_EQ(panel().LRFuncCofactor.Count(), 2);
}

// Every row of the model exists, is shown and has a line of its own, apart from the shown labels.
void expectOwnLines() {
    std::set<std::pair<int, int>> taken;
    for (int k = 0; k < g.MP; ++k) {
        ASSERT_TRUE(forms::form<Form3>().LRpar.exists(k)) << k;
        EXPECT_TRUE(forms::form<Form3>().LRpar[k].Visible());
        const auto place = rowAt(k);
        EXPECT_GE(place.first, 1) << "row " << k;
        EXPECT_TRUE(taken.insert(place).second) << "row " << k;
    }
    for (auto& [i, name] : forms::form<Form3>().LRFuncname) {
        if (!name->Visible()) continue;
        EXPECT_TRUE(taken.insert(placeOf(*name)).second) << "label " << i;
    }
}

TEST_F(ResultsLayout, TiltAndSectorCentreRowsTakeLinesOfTheirOwn) {
    build({1, {{"sphere", 5, 1, 4}}, 1, true});
    g.imask = 3;
    form().ComboCentreFit.AddItem("yes");
    form().ComboCentreFit.Text("yes");
    form().ComboCentreFit_Click();
    ASSERT_EQ(g.MP, 8); // background, 4, tilt, X0 and Y0
    show();
    expectOwnLines();
    EXPECT_EQ(rowAt(5), std::make_pair(2, 0)); // the tilt on the line kept below the background
    EXPECT_EQ(placeOf(panel().LRFuncname[1]), std::make_pair(3, 0));
    EXPECT_EQ(rowAt(6), std::make_pair(8, 0)); // the centre after the last row
    EXPECT_EQ(rowAt(7), std::make_pair(9, 0));
}

TEST_F(ResultsLayout, TwoFunctionsRepeatedOverTwoFilesTakeLinesOfTheirOwn) {
    build({1, {{"sphere", 5, 1, 4}, {"sphere", 5, 1, 4}}, 2});
    ASSERT_EQ(g.MP, 18);
    show();
    expectOwnLines();
    EXPECT_EQ(placeOf(panel().LRFuncname[2]), std::make_pair(1, 1)); // no room below the first function
    EXPECT_EQ(panel().LRFuncname[2].Left(), 4000 + 3750);
    EXPECT_EQ(rowAt(9), std::make_pair(1, 2));     // the second file's background
    EXPECT_FALSE(panel().LRFuncname[3].Visible()); // its label slot is not shown
    EXPECT_EQ(placeOf(panel().LRFuncname[5]), std::make_pair(1, 3));
}

TEST_F(ResultsLayout, NoRowIsBelowThePanel) {
    g.screenratio = 1;                          // 12 twips per pixel: rows of 330 twips, a pitch of 370
    build({3, {{"sphere", 5, 1, 4}}, 1, true}); // lines 1 to 9 in ten pitches
    show();
    ASSERT_EQ(g.ipitchrow, 370);
    const double bottom = panel().ModelDescriptor.heightTwips();
    for (int k = 0; k < g.MP; ++k)
        EXPECT_LE(panel().LRpar[k].Top() + panel().LRpar[k].Height(), bottom) << "row " << k;
    EXPECT_LE(panel().LRFuncname[1].Top() + g.iheightrow, bottom);
}

TEST_F(ResultsLayout, RemovingTheFunctionsTakesTheirCofactorLabelsAlong) {
    build({1, {{"sphere", 5, 1, 4}}});
    g.icofac(1) = 1;
    g.sCofactor(1) = "sin";
    show();
    ASSERT_TRUE(panel().LRFuncCofactor[1].Visible());
    EXPECT_EQ(panel().LRFuncCofactor[1].Caption(), "with cofactor: sin>");
    form().FitUnLoadAll();
    EXPECT_FALSE(panel().LRFuncname.exists(1));
    EXPECT_FALSE(panel().LRFuncCofactor.exists(1));
}

} // namespace
