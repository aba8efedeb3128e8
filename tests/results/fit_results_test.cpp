#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <QFontMetrics>
#include <QWidget>

#include "app/form1.h"
#include "app/numeric_text.h"
#include "fit_setup/fit_model_fixture.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/qt_text.h"
#include "results/result_units.h"
#include "results/results_text.h"

namespace {

// A fitted flat background and sphere, its rows on the panel, a sector filter, a finished fit.
class FitResults : public FitModelTest {
protected:
    void SetUp() override {
        FitModelTest::SetUp();
        build({1, {{"sphere", 5, 1, 4}}});
        panel();
        g.fonth_normal = 9;
        g.colLinked = forms::RGB(246, 126, 126);

        g.icod = 5;
        g.imask = 1;
        g.filterText = "sector_Radius";
        const char* coords[] = {"0", "360", "5", "60"};
        for (int c = 0; c < 4; ++c) g.coordText(c) = coords[c];
        g.Nbc = 0;
        g.totMask(1) = 1234.5f;
        g.symText = "none";
        g.ResultsUnit = units::kCell;
        g.ifitstat = 2;
        g.rowsOfTable = true; // the table was built from these rows
        g.lc = 7;
        g.pre = 0.0123;
        g.agopm = 0.6;
        g.agopp = 0.63456;
        g.Ragopm = 1;
        g.Ragopp = 2;

        // Start and end values: background 0.05, intensity 12345.6, then small widths.
        const double start[] = {0.05, 12345.6, 0.00123, 2e-7, 4};
        const double end[] = {0.05, 12345.6, 0.00123, 2e-7, 4};
        for (int p = 1; p <= g.MP && p <= 5; ++p) {
            g.parr0(p) = start[p - 1];
            g.parr(p) = end[p - 1];
        }
        // A curvature of 4 on every free parameter, one degree of freedom: error 0.5 in cells.
        g.errorsUnavailable = 0;
        for (int i = 1; i <= g.m; ++i) g.AMfull(i, i) = 4;
        g.valKhi2 = 1;
        g.khi2km = g.m + 1;
        forms::clearMessages();
    }
    Form3& panel() { return forms::form<Form3>(); }
};

TEST_F(FitResults, AFinishedFitFillsEveryPart) {
    ASSERT_GE(g.MP, 4);
    Form3& w = panel();
    w.Fitresults();

    EXPECT_EQ(w.Lbanner.Caption().rfind("VRAQ  version: ", 0), 0u) << w.Lbanner.Caption();
    EXPECT_EQ(w.LMasktype[0].Caption(), "Filter: sector_Radius");
    EXPECT_EQ(w.LMasktype[1].Caption(), "  0 360 5 60");
    EXPECT_EQ(w.LMasktype[2].Caption(), "Total = 1234.5");
    EXPECT_TRUE(w.LMasktype[2].Visible());
    EXPECT_FALSE(w.LMasktype[3].Visible());
    // The unit button on the first line, the list one line lower each (the layout sets the pitch).
    const double pitch = g.ipitchrow;
    ASSERT_GT(pitch, 0);
    EXPECT_EQ(w.LMasktype[0].Top(), w.CResultsUnit.Top() + pitch);
    EXPECT_EQ(w.LMasktype[2].Top(), w.CResultsUnit.Top() + 3 * pitch);
    EXPECT_EQ(w.Lkhi2[0].Top(), w.CResultsUnit.Top());

    EXPECT_EQ(w.Lkhi2[1].Caption(), "cycles: 7  pre=0.012");
    EXPECT_EQ(w.Lkhi2[2].Caption(), "eval: the fit ends well\n\rall steps are small");
    EXPECT_TRUE(w.Lkhi2[2].Visible());
    EXPECT_EQ(w.Lkhi2[4].Caption(), "Total       1.235     3.000");
    EXPECT_EQ(w.Lkhi2[5].Caption(), "    +          0.635     2.000");
    EXPECT_EQ(w.Lkhi2[6].Caption(), "     -          0.600     1.000");
    EXPECT_EQ(w.Lkhi2[3].Top(), w.Lkhi2[2].Top() + 2 * pitch); // one free line
    EXPECT_EQ(g.khi2Text, "     1.235");

    EXPECT_EQ(w.LRFuncname[1].Caption(), "sphere");
    EXPECT_EQ(g.resFuncName(1), "sphere");
    EXPECT_EQ(g.sFuncName(1), "sphere");
    FFit& f = form();
    const struct {
        int row;
        const char *start, *end;
    } rows[] = {{0, "50.0E-3", "50.00E-3"},
                {1, "12.34E3", "12.34E3"},
                {2, "1.230E-3", "1.230E-3"},
                {3, "200.0E-9", "200.0E-9"}};
    for (const auto& r : rows) {
        EXPECT_EQ(w.TRvaluei[r.row].Text(), r.start) << r.row;
        EXPECT_EQ(w.LRvaluef[r.row].Caption(), r.end) << r.row;
        EXPECT_EQ(w.LRpar[r.row].Caption(), f.LPar[r.row].Caption()) << r.row;
        EXPECT_TRUE(w.LRvaluef[r.row].Visible());
    }
    // Errors in the scale of the end value: 0.5 cells, as thousands for the intensity; linked rows none.
    EXPECT_EQ(g.ipa(1), 1);
    EXPECT_EQ(w.LRvaluer[0].Caption(), "0.500");
    EXPECT_EQ(g.ipa(2), 1);
    EXPECT_EQ(w.LRvaluer[1].Caption(), "0.00050E3");
    EXPECT_EQ(g.ipa(3), 2);
    EXPECT_EQ(w.LRvaluer[2].Caption(), " ");
    EXPECT_FLOAT_EQ(g.relErr(2), static_cast<float>(0.5 / 12345.6));
    // Status colours.
    EXPECT_EQ(w.TRvaluei[0].BackColor(), forms::RGB(255, 255, 255));
    EXPECT_EQ(w.LRpar[2].BackColor(), g.colLinked);
}

TEST_F(FitResults, ErrorsOnlyWhereTheLastFitLeftThem) {
    Form3& w = panel();
    g.errorsUnavailable = 1;
    w.Fitresults();
    EXPECT_EQ(w.LRvaluer[0].Caption(), " ");
    EXPECT_EQ(w.LRvaluer[1].Caption(), " ");
    g.ipa(4) = 0; // a fixed row is yellow
    w.Fitresults();
    EXPECT_EQ(w.LRvaluef[3].BackColor(), forms::RGB(255, 255, 0));
}

TEST_F(FitResults, WithoutAFitStatusTheTableMovesUpOneLine) {
    Form3& w = panel();
    g.ifitstat = 0;
    w.Fitresults();
    EXPECT_FALSE(w.Lkhi2[2].Visible());
    EXPECT_EQ(w.Lkhi2[3].Top(), w.Lkhi2[1].Top() + 2 * g.ipitchrow);
    g.ifitstat = 2;
    w.Fitresults();
    EXPECT_EQ(w.Lkhi2[3].Top(), w.Lkhi2[1].Top() + 3 * g.ipitchrow);
}

TEST_F(FitResults, WithoutAFilterOnlyTheBannerTheReportAndTheFitFormChange) {
    Form3& w = panel();
    w.Fitresults(); // a first display makes the rows
    w.LMasktype[0].Visible(false);
    w.TRvaluei[1].Text("untouched");
    w.Lkhi2[1].Caption("untouched");
    std::remove(path("final_matrix.txt").c_str());
    writeTextFile(g.histoPath, "earlier history\r\n");
    g.parr(1) = 0.0123456;
    g.parr(2) = -1;
    g.imask = 0;
    w.Fitresults();

    EXPECT_EQ(w.Lbanner.Caption().rfind("VRAQ  ", 0), 0u);
    EXPECT_FALSE(w.LMasktype[0].Visible());
    EXPECT_EQ(w.TRvaluei[1].Text(), "untouched");
    EXPECT_EQ(w.Lkhi2[1].Caption(), "untouched");
    EXPECT_FALSE(read("final_matrix.txt").empty());
    FFit& f = form();
    EXPECT_EQ(f.TParValue[0].Text(), "0.0123456");
    EXPECT_EQ(f.TParLL[0].Text(), "0.0041152");
    EXPECT_EQ(f.TParHL[0].Text(), "0.0370368");
    EXPECT_EQ(f.TParValue[1].Text(), "-1.000");
    EXPECT_EQ(f.TParLL[1].Text(), "-3.000");
    EXPECT_EQ(f.TParHL[1].Text(), "-0.33333334");
    EXPECT_EQ(g.ilayer, 1);
    // Written quietly: nothing recorded, nothing asked.
    EXPECT_EQ(readTextFile(g.histoPath), "earlier history\r\n");
    EXPECT_TRUE(forms::shownMessages().empty());
}

// The end values go back into the fit form as the same single floats, small ones included, with bounds a
// third and three times them: the next RUN FIT starts exactly where the fit ended. The panel's own boxes
// show them rounded.
TEST_F(FitResults, TheEndValuesGoBackToTheFitFormWhole) {
    Form3& w = panel();
    const double end[] = {7.0123456, 12345.678, 0, 2.5e-5, -3.14159265};
    for (int p = 1; p <= 5; ++p) g.parr(p) = end[p - 1];
    w.Fitresults();
    EXPECT_EQ(w.LRvaluef[4].Caption(), "-3.142");
    ASSERT_EQ(form().FitOK_f(), 0);
    for (int p = 1; p <= 5; ++p) {
        if (g.ipa(p) == 2) continue; // a linked value is computed from its target
        SCOPED_TRACE(p);
        const double v = end[p - 1];
        EXPECT_EQ(static_cast<float>(g.parr0(p)), static_cast<float>(v)) << form().TParValue[p - 1].Text();
        EXPECT_EQ(static_cast<float>(g.parlim(p, 1)),
                  std::min(static_cast<float>(v / 3), static_cast<float>(3 * v)));
        EXPECT_EQ(static_cast<float>(g.parlim(p, 2)),
                  std::max(static_cast<float>(v / 3), static_cast<float>(3 * v)));
    }
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
}

// A khi2 beyond the single range (an intensity of 1E30 on counts) shows its value in the exponent form, and
// an end value whose bound overflows shows as such: no formatting diagnostic reaches a message box.
TEST_F(FitResults, NumbersBeyondTheSingleRangeShowWithoutADiagnostic) {
    Form3& w = panel();
    g.agopm = 1e60;
    g.agopp = 1e60;
    g.parr(2) = 2e38;
    w.Fitresults();
    EXPECT_EQ(w.Lkhi2[4].Caption().substr(0, 17), "Total       2E+60");
    EXPECT_EQ(w.Lkhi2[5].Caption().substr(0, 20), "    +          1E+60");
    EXPECT_EQ(g.khi2Text, "     2E+60");
    EXPECT_EQ(form().TParHL[1].Text(), "Infinity");
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
}

// Before a fit is set up (a filter applied again after one) the panel shows the context list, and neither
// the khi2 block nor a parameter value: the rows of the last fit go, the table's first row and headers hide.
TEST_F(FitResults, BeforeAFitOnlyTheContextList) {
    Form3& w = panel();
    w.Fitresults(); // a first display makes the rows
    ASSERT_TRUE(w.TRvaluei.exists(1));
    g.icod = 3;
    w.Fitresults();
    EXPECT_TRUE(w.LMasktype[0].Visible());
    EXPECT_EQ(w.LMasktype[0].Caption(), "Filter: sector_Radius");
    for (int j = 0; j <= 6; ++j) EXPECT_FALSE(w.Lkhi2[j].Visible()) << j;
    EXPECT_FALSE(w.TRvaluei.exists(1));
    EXPECT_FALSE(w.LRFuncname.exists(1));
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{
             &w.LRstartVal[0], &w.LRendVal[0], &w.LRerrVal[0], &w.LRpar[0], &w.TRvaluei[0], &w.LRvaluef[0],
             &w.LRvaluer[0]})
        EXPECT_FALSE(c->Visible()) << c->Name();
    // A fit set up again shows its table.
    g.icod = 5;
    w.Fitresults();
    ASSERT_TRUE(w.TRvaluei.exists(1));
    EXPECT_TRUE(w.TRvaluei[1].Visible());
    EXPECT_EQ(w.TRvaluei[1].Text(), "12.34E3");
}

TEST_F(FitResults, ThirteenContextLabelsAtMost) {
    Form3& w = panel();
    g.imask = 6;
    g.nelem = 6;
    for (int c = 0; c < 24; ++c) g.coordText(c) = std::to_string(c + 1);
    g.isha = 2;
    const int16_t codes[] = {10, 1, 3};
    for (int h = 1; h <= 3; ++h) {
        g.holeTab(h - 1) = codes[h - 1];
        for (int v = 2; v <= 5; ++v) g.holeTab((h - 1) + (v - 1) * 10) = static_cast<int16_t>(10 * h + v);
    }
    g.symText = "X_axis";
    // Filter, 6 elements, 2 holes of 2 labels, total, symmetry: 13 items fit.
    w.Fitresults();
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(w.LMasktype[6].Caption(), "  21 22 23 24");
    EXPECT_EQ(w.LMasktype[7].Caption(), "hole: single_pixel");
    EXPECT_EQ(w.LMasktype[8].Caption(), "12 13 14 15 ");
    EXPECT_EQ(w.LMasktype[9].Caption(), "hole: circle");
    EXPECT_EQ(w.LMasktype[12].Caption(), "symmetry: X_axis");
    EXPECT_EQ(g.holeShape, "circle");
    // The names are read without opening the windows that list them.
    EXPECT_FALSE(forms::isLoaded<FHole>());
    EXPECT_FALSE(forms::isLoaded<FFilter>());
    // A third hole makes 15: the message once, the first 13 shown.
    g.isha = 3;
    w.Fitresults();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "The number of infos is too large to be fully displayed");
    EXPECT_EQ(w.LMasktype[11].Caption(), "hole: ellipse");
    EXPECT_EQ(w.LMasktype[12].Caption(), "32 33 34 35 ");
    EXPECT_EQ(w.LMasktype[12].Top(), w.LMasktype[0].Top() + 12 * g.ipitchrow);
}

// The list names only the holes made: not a shape chosen whose points were never clicked, nor an empty
// choice. The shape waiting for its points keeps its name for its record.
TEST_F(FitResults, OnlyTheHolesMadeAreListed) {
    Form3& w = panel();
    const int16_t rectangle[] = {2, 10, 20, 30, 40};
    for (int v = 1; v <= 5; ++v) g.holeTab((v - 1) * 10) = rectangle[v - 1];
    g.isha = 1;
    g.holeMode = "M";
    newHoleShape("");        // the empty list entry: slot 2 stays empty
    newHoleShape("ellipse"); // slot 2 again, waiting for a click on the map
    ASSERT_EQ(g.isha, 2);
    ASSERT_EQ(g.holeMouse, 1);
    w.Fitresults();
    std::vector<std::string> listed;
    for (int i = 0; i < 6; ++i)
        if (w.LMasktype.exists(i) && w.LMasktype[i].Visible()) listed.push_back(w.LMasktype[i].Caption());
    EXPECT_EQ(listed, (std::vector<std::string>{"Filter: sector_Radius", "  0 360 5 60", "hole: rectangle",
                                                "10 20 30 40 ", "Total = 1234.5"}));
    EXPECT_EQ(g.holeShape, "ellipse");
}

TEST_F(FitResults, RealSpaceUnitsConvertWidthsAndTheirErrors) {
    Form3& w = panel();
    g.pil = 1;
    g.ratioCellDist = 0.01;
    g.iiq = 1;
    const int16_t widthRow = 3, p = widthRow + 1;
    g.iparcode(1, 3) = 5; // the sphere's third parameter as a width
    g.parr0(p) = g.parr(p) = 2;
    g.ResultsUnit = units::kA;
    w.Fitresults();
    EXPECT_EQ(w.LRvaluef[widthRow].Caption(), "50.000");
    // 2 +- 0.5 cells: 1 / (0.01 x 2.5) = 40, so 10 A.
    EXPECT_EQ(w.LRvaluer[widthRow].Caption(), "10.000");
    g.ResultsUnit = units::kMicrometer;
    w.Fitresults();
    EXPECT_EQ(w.LRvaluef[widthRow].Caption(), "5.000E-3");
    EXPECT_EQ(w.LRvaluer[widthRow].Caption(), "1.000E-3");
    // A small error keeps its digits in every unit: 2 +- 0.002 cells (a curvature of 1 / 0.002²).
    const int i = [&] {
        for (int k = 1; k <= g.m; ++k)
            if (g.lpa(k) == p) return k;
        return 0;
    }();
    ASSERT_GT(i, 0);
    g.AMfull(i, i) = 250000;
    g.parr0(p) = g.parr(p) = 2;
    const struct {
        const char* unit;
        const char *end, *error;
    } units[] = {{units::kCell, "2.000", "0.0020"},
                 {units::kInvA, "0.020", "0.000020"},
                 {units::kA, "50.000", "0.050"},
                 {units::kMicrometer, "5.000E-3", "0.0050E-3"}};
    for (const auto& u : units) {
        g.ResultsUnit = u.unit;
        w.Fitresults();
        EXPECT_EQ(w.LRvaluef[widthRow].Caption(), u.end) << u.unit;
        EXPECT_EQ(w.LRvaluer[widthRow].Caption(), u.error) << u.unit;
    }
    // The exponent suits the number shown, not the number of cells.
    g.parr0(p) = g.parr(p) = 2000;
    w.Fitresults();
    EXPECT_EQ(w.LRvaluef[widthRow].Caption(), "5.000E-6");
}

TEST_F(FitResults, RepeatedFunctionsFillEveryFileBlock) {
    forms::form<FFit>().FitUnLoadAll();
    build({1, {{"sphere", 5, 1, 4}}, 2});
    Form3& w = panel();
    for (int p = 1; p <= g.MP; ++p) g.parr0(p) = g.parr(p) = 10 * p;
    w.Fitresults();
    const int16_t perFile = g.MP / 2;
    EXPECT_EQ(g.resFuncName(3), "sphere"); // slot 2 is the second file's background
    EXPECT_EQ(w.LRFuncname[3].Caption(), "sphere");
    EXPECT_EQ(w.LRvaluef[perFile].Caption(), FD2(10.f * (perFile + 1), 10, 2)); // its background row
    EXPECT_EQ(w.LRvaluef[g.MP - 1].Caption(), FD2(10.f * g.MP, 10, 3));
}

// On a 1600 x 1000 screen (the window scale 0.926, the normal font 8 points) every status reads in full:
// a status wider than its column takes the lines it needs under it, clear of the khi2 table, the
// context list and the parameter table.
TEST_F(FitResults, EveryFitStatusCanBeReadInFull) {
    Form3& w = panel();
    g.form3ratio = 15000.0f / 16200.0f;
    g.screenratio = 0.8f;
    g.fonth_normal = 8;
    forms::setScreen({15, 15, 1600 * 15, 1000 * 15});
    w.ModelDescriptor.setGeometryTwips(0, 0, 20000, 200 * 15);
    for (int16_t status = 1; status <= 7; ++status) {
        SCOPED_TRACE(status);
        g.ifitstat = status;
        w.Fitresults();
        const forms::Label& eval = w.Lkhi2[2];
        ASSERT_EQ(eval.Caption(), "eval: " + rtext::statusText(status));
        const QRect shown = eval.widget()->geometry();
        const QFontMetrics m(eval.widget()->font());
        const QString text = toDisplayText(eval.Caption());
        const QRect needs = m.boundingRect(QRect(0, 0, shown.width(), 1 << 20),
                                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        EXPECT_LE(needs.width(), shown.width());
        EXPECT_LE(needs.height(), shown.height());
        // Nothing else of the panel lies over it.
        std::vector<const forms::Control*> others = {&w.Lkhi2[1], &w.Lkhi2[3], &w.CResultsUnit};
        for (auto* a : {&w.LMasktype, &w.LRpar, &w.LRFuncname})
            for (auto& [i, c] : *a)
                if (c->Visible()) others.push_back(c.get());
        for (const forms::Control* c : others)
            EXPECT_FALSE(shown.intersects(c->widget()->geometry())) << c->Name() << c->Index();
        EXPECT_GE(w.Lkhi2[3].Top(), eval.Top() + 2 * g.ipitchrow); // at least the one free line
    }
}

} // namespace
