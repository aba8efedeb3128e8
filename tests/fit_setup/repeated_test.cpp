// The repeated function: the model copied for each further data file, each copy linked to file 1's
// parameter; the limits of the table; a fit of two files with one parameter per file.
#include <cmath>

#include <gtest/gtest.h>

#include "fit/driver.h"
#include "fit/gradient.h"
#include "fit/model_entry.h"
#include "fit_setup/fdistrib.h"
#include "fit_setup/fit_records.h"
#include "fit_setup/form_model.h"
#include "fit_setup/repeated_function.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "support/fit_errors.h"
#include "workspace/form3.h"

namespace {

class Repeated : public FormModelTest {
protected:
    int16_t choose(const std::string& text, int32_t files) {
        g.ndlu = files;
        fit().CMultipleFiles.Text(text);
        return fit().CMultipleFiles_f();
    }
    // Flat background 1 and a function of three parameters 10, -10, 4.
    void model() { build("1", {{1, {10, 5, 5}, {"10", "-10", "4"}}}); }
};

TEST_F(Repeated, FourParametersOverThreeFiles) {
    model();
    g.parlim(1, 1) = 0; // the rows hold the bounds
    row(0, "1");
    fit().TParLL[0].Text("0.5");
    fit().TParHL[0].Text("2");
    ASSERT_EQ(choose("repeated_function", 3), 0);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(g.iparm, 1);
    EXPECT_EQ(g.MP, 12);
    EXPECT_EQ(g.nfunc, 1);
    FFit& f = fit();
    for (int16_t p = 5; p <= 12; ++p) {
        const int16_t k = static_cast<int16_t>((p - 1) % 4 + 1);
        EXPECT_EQ(g.ipa(p), 2) << p;
        EXPECT_EQ(g.linkpar(p), k) << p;
        EXPECT_EQ(g.alink(p, 1), 1.0) << p;
        EXPECT_EQ(g.alink(p, 2), 0.0) << p;
        EXPECT_EQ(g.parr(p), g.parr(k)) << p;
        EXPECT_EQ(f.CParStatus[p - 1].Text(), "linked") << p;
        EXPECT_EQ(f.LPar[p - 1].Caption(), f.LPar[k - 1].Caption()) << p;
        EXPECT_EQ(f.LRankPar[p - 1].Caption(), std::to_string(p)) << p;
        EXPECT_EQ(f.TParValue[p - 1].BackColor(), g.colLinked) << p;
    }
    // Slots 2, 3 hold file 2's background and function, 4, 5 file 3's.
    for (int16_t bg : {2, 4}) {
        EXPECT_EQ(g.nptyp(bg), 1);
        EXPECT_EQ(g.iparcode(bg, 1), 9);
        EXPECT_EQ(f.CFuncName[bg].Caption(), f.CFuncName[0].Caption());
    }
    for (int16_t fn : {3, 5}) {
        EXPECT_EQ(g.ityp(fn), 1);
        EXPECT_EQ(g.nptyp(fn), 3);
        EXPECT_EQ(g.iparcode(fn, 2), 5);
    }
    // A background copy keeps the bounds it repeats; a function copy takes 0.3 and 3 times its value.
    EXPECT_EQ(g.parlim(5, 1), 0.5);
    EXPECT_EQ(g.parlim(5, 2), 2);
    EXPECT_DOUBLE_EQ(g.parlim(6, 1), 3);
    EXPECT_DOUBLE_EQ(g.parlim(6, 2), 30);
    EXPECT_DOUBLE_EQ(g.parlim(7, 1), -3);
    EXPECT_DOUBLE_EQ(g.parlim(7, 2), -30);
    EXPECT_EQ(f.TParValue[6].Text(), "-10");
    EXPECT_EQ(f.TParHL[6].Text(), "-30");
    EXPECT_EQ(f.Lcolor_meaning.Caption(), "Red colour means the parameter is linked");

    // A second choice is refused: the copies exist.
    forms::clearMessages();
    EXPECT_EQ(choose("repeated_function", 3), 1);
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{"The functions are already repeated for each data file"});
    EXPECT_EQ(g.MP, 12);
    EXPECT_FALSE(f.CFuncName.exists(6));
}

// Back to one function for all files after the copies were made: the copies' rows, header lines and
// results-panel entries go, the fit takes file 1's model alone, and the model can be repeated again.
TEST_F(Repeated, SingleFunctionAfterTheCopiesFitsOneFunction) {
    Form3& panel = forms::form<Form3>(); // open before the fit window, as in the program
    model();
    ASSERT_EQ(choose("repeated_function", 2), 0);
    FFit& f = fit();
    f.CParStatus[5].Text("fitted"); // a copy freed, as the user frees the per-file parameters
    ASSERT_EQ(panel.LoadFitresults(), 0);
    ASSERT_TRUE(panel.LRpar.exists(7));
    ASSERT_TRUE(panel.LRFuncname.exists(3));

    EXPECT_EQ(choose("single_function", 2), 0);
    EXPECT_EQ(g.iparm, -1);
    EXPECT_EQ(g.MP, 4);
    for (int16_t r = 4; r <= 7; ++r) {
        EXPECT_FALSE(f.LRankPar.exists(r)) << r;
        EXPECT_FALSE(f.TParValue.exists(r)) << r;
        EXPECT_FALSE(panel.LRpar.exists(r)) << r;
        EXPECT_EQ(g.LoadedPar(r), 0) << r;
    }
    for (int16_t s = 2; s <= 3; ++s) {
        EXPECT_FALSE(f.CFuncName.exists(s)) << s;
        EXPECT_FALSE(panel.LRFuncname.exists(s)) << s;
        EXPECT_EQ(g.nptyp(s), 0) << s;
    }
    EXPECT_EQ(g.nfunc, 1);
    EXPECT_EQ(g.nfuncx, 1);
    EXPECT_EQ(f.TParValue[3].Text(), "4");
    EXPECT_TRUE(forms::shownMessages().empty());

    // The launch fits file 1's four parameters, none without effect on the khi2.
    ASSERT_EQ(f.FitOK_f(), 0);
    EXPECT_EQ(g.MP, 4);
    EXPECT_EQ(g.m, 4);
    for (int j = 1; j <= g.m; ++j) EXPECT_EQ(g.lpa(j), j);

    // Chosen again, the model is copied again for the second file.
    forms::clearMessages();
    ASSERT_EQ(choose("repeated_function", 2), 0);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(g.MP, 8);
    EXPECT_TRUE(f.CFuncName.exists(3));
    EXPECT_EQ(g.linkpar(8), 4);
}

TEST_F(Repeated, EdgeModels) {
    // One file: the table is refreshed, nothing is copied.
    model();
    EXPECT_EQ(choose("repeated_function", 1), 0);
    EXPECT_EQ(g.iparm, 1);
    EXPECT_EQ(g.MP, 4);
    EXPECT_EQ(g.parr(3), -10);
    EXPECT_FALSE(fit().CFuncName.exists(2));

    // No function: one background copy per further file.
    SetUp();
    build("3", {});
    EXPECT_EQ(choose("repeated_function", 3), 0);
    EXPECT_EQ(g.MP, 3);
    EXPECT_EQ(g.linkpar(2), 1);
    EXPECT_EQ(g.linkpar(3), 1);
    EXPECT_EQ(g.parr(3), 3);

    // A linked row is computed from its target before it is copied.
    SetUp();
    model();
    row(3, "99", "linked");
    g.linkpar(4) = 2;
    g.alink(4, 1) = 2;
    g.alink(4, 2) = 1;
    EXPECT_EQ(choose("repeated_function", 2), 0);
    EXPECT_EQ(g.parr(4), 21);
    EXPECT_EQ(g.parr(8), 21);
    EXPECT_EQ(g.m, 3);
}

TEST_F(Repeated, LimitsAreChecked) {
    const struct {
        const char* name;
        int32_t files;
        int functions;
        int distributedSlot;
        const char* message;
    } cases[] = {
        {"43 parameters", 15, 1, 0, "The repeated model would have 45 parameters: 43 at most"},
        {"distribution slot", 4, 2, 2,
         "A size distribution is possible for the functions 1 to 9 only: the copy of function 2 would be "
         "function 11"},
    };
    for (const auto& c : cases) {
        SetUp();
        std::vector<FormFunction> fns(c.functions, FormFunction{1, {10, 5}, {"1", "2"}});
        if (c.distributedSlot > 0)
            fns[c.distributedSlot - 1] = FormFunction{1, {10, 5, 13}, {"1", "2", "0.1"}};
        build("1", fns);
        const int16_t mp = g.MP;
        EXPECT_EQ(choose("repeated_function", c.files), 1) << c.name;
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(g.MP, mp) << c.name;
        EXPECT_EQ(g.iparm, -1) << c.name;
        EXPECT_EQ(fit().CMultipleFiles.Text(), "single_function") << c.name;
        EXPECT_FALSE(fit().LRankPar.exists(mp)) << c.name;
    }
    // The slot limit, which 43 parameters reach before the copies do.
    RepeatShape shape;
    shape.P = 2;
    shape.N = 1;
    shape.files = 21;
    shape.pseudoSlots = 2;
    EXPECT_EQ(repeatRefusal(shape), "");
    shape.files = 20;
    shape.pseudoSlots = 12;
    EXPECT_EQ(repeatRefusal(shape), "The repeated model would need 51 function slots: 50 at most");

    // A box that is not a number refuses the copy.
    SetUp();
    model();
    row(2, "1,5");
    EXPECT_EQ(choose("repeated_function", 2), 1);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(g.MP, 4);
}

// A function with a size distribution: its copy gets the law, the factors and the weights (a Schultz-Zimm
// row, longer than ninteg, with its own point count), and its width rebuilds the copy's own table.
TEST_F(Repeated, DistributionTablesAreCopied) {
    build("1", {{4, {10, 5, 13}, {"100", "0.02", "0.15"}}});
    g.idistrib(1) = lawSchultzZimm;
    g.ipdistrib(1) = 0.15f;
    g.idispar(4, 1) = 1;
    g.idispar(4, 2) = lawSchultzZimm;
    distribWeights(1);
    ASSERT_EQ(choose("repeated_function", 2), 0);
    EXPECT_EQ(g.MP, 8);
    EXPECT_EQ(g.idistrib(3), lawSchultzZimm);
    EXPECT_EQ(g.ipdistrib(3), 0.15f);
    const int points = distribReading(g, 1).points;
    ASSERT_GT(points, g.ninteg);
    EXPECT_EQ(distribReading(g, 3).points, points);
    for (int p = 1; p <= points; ++p) {
        EXPECT_EQ(g.cdist(p, 3), g.cdist(p, 1)) << p;
        EXPECT_EQ(g.bdist(p, 3), g.bdist(p, 1)) << p;
    }
    EXPECT_EQ(g.idispar(8, 1), 3);
    EXPECT_EQ(g.idispar(8, 2), lawSchultzZimm);
    // The distribution dialog no longer changes the layout once the copies exist.
    g.nupic = 1;
    forms::form<FDistrib>().Show();
    forms::form<FDistrib>().CnoDistrib_Click();
    EXPECT_EQ(g.MP, 8);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
}

// The tilt and centre rows close every block; their slots follow the copies of the last file.
TEST_F(Repeated, TiltAndCentreRowsAreCopied) {
    model();
    FFit& f = fit();
    g.MP = 7;
    f.FitLoadFuncPar(4, 6);
    const char* names[] = {"tilt", "X0", "Y0"};
    for (int16_t r = 4; r <= 6; ++r) {
        f.LPar[r].Caption(names[r - 4]);
        row(r, std::to_string(r * 10));
    }
    g.itilt = 1;
    g.icentrefit = 1;
    g.imask = 3;
    g.nptyp(2) = 1;
    g.iparcode(2, 1) = 12;
    g.nptyp(3) = 2;
    g.iparcode(3, 1) = 1;
    g.iparcode(3, 2) = 2;
    g.nfuncx = 3;
    ASSERT_EQ(choose("repeated_function", 2), 0);
    EXPECT_EQ(g.MP, 14);
    for (int16_t p = 12; p <= 14; ++p) {
        EXPECT_EQ(g.linkpar(p), p - 7) << p;
        EXPECT_EQ(f.LPar[p - 1].Caption(), names[p - 12]) << p;
        EXPECT_EQ(g.parr(p), (p - 8) * 10) << p;
    }
    // File 2's background and function in slots 2 and 3; the tilt and centre slots after them.
    EXPECT_EQ(g.nptyp(2), 1);
    EXPECT_EQ(g.iparcode(2, 1), 9);
    EXPECT_EQ(g.nptyp(3), 3);
    EXPECT_EQ(g.ityp(3), 1);
    EXPECT_EQ(g.nptyp(4), 1);
    EXPECT_EQ(g.iparcode(4, 1), 12);
    EXPECT_EQ(g.nptyp(5), 2);
    EXPECT_EQ(g.iparcode(5, 2), 2);
    EXPECT_EQ(g.nfuncx, 5);

    // Back to one function: file 1's block stays, the tilt and centre slots follow its function again.
    ASSERT_EQ(choose("single_function", 2), 0);
    EXPECT_EQ(g.MP, 7);
    EXPECT_FALSE(f.LRankPar.exists(7));
    EXPECT_FALSE(f.CFuncName.exists(2));
    EXPECT_EQ(f.LPar[4].Caption(), "tilt");
    EXPECT_EQ(f.TParValue[6].Text(), "60");
    EXPECT_EQ(g.nptyp(2), 1);
    EXPECT_EQ(g.iparcode(2, 1), 12);
    EXPECT_EQ(g.nptyp(3), 2);
    EXPECT_EQ(g.iparcode(3, 2), 2);
    EXPECT_EQ(g.nptyp(4), 0);
    EXPECT_EQ(g.nptyp(5), 0);
    EXPECT_EQ(g.nfuncx, 3);
}

// Two one-dimensional curves of a Gauss peak of the same width and different intensities: the model
// repeated for the second file with its intensity freed gives back both intensities.
// "Calculation over several data files" chosen after the fit window was made for one file: the window
// offers the choice of repeating the model, and a model not yet repeated for each file is not fitted as
// if it were (the further files' blocks would hold no function).
TEST_F(Repeated, AModelNotYetRepeatedIsNotFittedOverSeveralFiles) {
    FFit& f = fit();
    g.ndlu = 1; // the window is set up at start-up, with one file
    ASSERT_EQ(f.FitFormInit(), 0);
    ASSERT_FALSE(f.CMultipleFiles.Visible());
    g.ndlu = 3;
    g.iparm = 1; // as the several-files choice leaves it
    f.CMultipleFiles.Text("repeated_function");
    f.Hide();
    ASSERT_EQ(readFitContext(), 0);
    EXPECT_TRUE(f.CMultipleFiles.Visible());
    EXPECT_TRUE(f.LMultipleFiles.Visible());

    model();
    forms::clearMessages();
    EXPECT_EQ(f.FitOK_f(), 1);
    EXPECT_EQ(forms::shownMessages(),
              std::vector<std::string>{
                  "In the 'Multiple_Files Box' choose 'single_function' or 'repeated_function'"});
    EXPECT_NE(g.icod, 5);

    // Choosing it again repeats the model, which then fits.
    ASSERT_EQ(f.CMultipleFiles_f(), 0);
    EXPECT_EQ(g.MP, 12);
    EXPECT_EQ(f.FitOK_f(), 0);
    EXPECT_EQ(g.icod, 5);

    // Back to one file: the window no longer offers the choice.
    g.ndlu = 1;
    ASSERT_EQ(readFitContext(), 0);
    EXPECT_FALSE(f.CMultipleFiles.Visible());
}

// The fit of one data file is recorded as one model, whatever the hidden "multiple files" box kept of the
// files before (several files side by side leave "repeated_function" there, a serial run
// "single_function"): "FIT" and an empty option in the block, FITdat.txt and FitContext.txt. The option
// chosen for two files is recorded with them. The one file was recorded as "FIT_repeated" with the option.
TEST_F(Repeated, TheFitOfOneFileIsRecordedAsOneModel) {
    struct Case {
        const char* box;
        int32_t files;
        const char* keyword;
        const char* option;
    };
    const Case cases[] = {{"repeated_function", 1, "FIT", ""},
                          {"single_function", 1, "FIT", ""},
                          {"repeated_function", 2, "FIT_repeated", "repeated_function"},
                          {"single_function", 2, "FIT", "single_function"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " over " + std::to_string(c.files) + " file(s)");
        SetUp(); // a fresh start
        g.histoPath = path("tmp/history.txt");
        model();
        g.NbSamples = static_cast<int16_t>(c.files - 1);
        ASSERT_EQ(choose(c.box, c.files), 0);
        ASSERT_EQ(fit().FitOK_f(), 0);
        const std::string option = c.option;
        const std::vector<std::string> dat = crlfLines(read("datv/FITdat.txt"));
        ASSERT_GE(dat.size(), 2u);
        EXPECT_EQ(dat[0], c.keyword);
        EXPECT_EQ(dat[1].substr(dat[1].rfind(' ') + 1), option);
        const std::vector<std::string> context = crlfLines(read("datv/FitContext.txt"));
        ASSERT_EQ(context.size(), 15u);
        EXPECT_EQ(context[14], option);
        EXPECT_EQ(read("tmp/history.txt").substr(0, 2 + dat[0].size() + dat[1].size() + 2),
                  dat[0] + "\r\n" + dat[1] + "\r\n");
    }
}

TEST_F(Repeated, TwoFilesFitWithOnePerFileParameter) {
    build("5", {{1, {10, 5}, {"800", "0.055"}}});
    ASSERT_EQ(choose("repeated_function", 2), 0);
    ASSERT_EQ(g.MP, 6);
    FFit& f = fit();
    f.CParStatus[4].Text("fitted"); // file 2's intensity varies on its own
    g.ipa(5) = 1;

    const double truth[] = {4, 1000, 0.05, 4, 1500, 0.05};
    g.graphX.redim(0, 11520);
    g.inxny = 0;
    uint64_t seed = 17;
    auto normal = [&seed] {
        auto uniform = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return (static_cast<double>(seed >> 11) + 0.5) / 9007199254740992.0;
        };
        return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    };
    for (int i = 1; i <= 6; ++i) g.parr(i) = truth[i - 1];
    int n = 0;
    for (int16_t file = 1; file <= 2; ++file) {
        for (int k = 1; k <= 120; ++k) {
            const double q = 0.001 * k;
            g.A1 = q;
            g.jfich = g.jfcur = file;
            const double y = pmodel();
            ++n;
            g.xnt(n) = static_cast<float>(n);
            g.graphX(n) = static_cast<float>(q);
            g.jfnt(n) = file;
            g.amt(n) = static_cast<float>(y + std::sqrt(y) * normal());
            g.rnt(n) = static_cast<float>(std::sqrt(y));
        }
    }
    // The table as the launch leaves it: start values from the rows, links applied.
    const double start[] = {5, 800, 0.055, 5, 1200, 0.055};
    g.m = 0;
    for (int16_t i = 1; i <= 6; ++i) {
        g.parr(i) = g.parr0(i) = start[i - 1];
        g.parlim(i, 1) = start[i - 1] / 3;
        g.parlim(i, 2) = start[i - 1] * 3;
        g.ipospar(i) = 1;
        if (g.ipa(i) == 1) g.lpa(++g.m) = i;
    }
    ASSERT_EQ(g.m, 4);
    applyLinks();
    g.lc = 0;
    g.ncycl = 100;
    g.pre = 0.01;
    ASSERT_EQ(p2fixy(), 0);
    g.icurv = 1;
    g.diagadd = 0;
    ASSERT_EQ(pfexy(), 0);
    const std::vector<double> e = parameterErrors();
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        EXPECT_LT(std::abs(g.parr(p) - truth[p - 1]), 3 * e[j - 1]) << "parameter " << p << " " << g.parr(p);
    }
    EXPECT_NEAR(g.parr(5) / g.parr(2), 1.5, 0.05);
    EXPECT_EQ(g.parr(6), g.parr(3)); // the width stays linked
}

} // namespace
