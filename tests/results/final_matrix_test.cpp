// The error estimates and the quality report: inversion, the four error figures, the zero-diagonal
// report, a failed inversion that keeps the last covariance, and the report's exact lines.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/logs.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "platform/forms/message_box.h"
#include "results/error_estimates.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/fit_clicks.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) {
            out.push_back(text.substr(from) + "<no CRLF>");
            break;
        }
        out.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return out;
}

class FinalMatrix : public ProgramDirTest {
protected:
    // A fit of m free parameters (parameter numbers 1..m) with curvature `amfull` (row-major), over
    // `points` points.
    void fit(const std::vector<double>& amfull, int m, double khi2, int points) {
        g.m = static_cast<int16_t>(m);
        for (int i = 1; i <= m; ++i) {
            g.lpa(i) = static_cast<int16_t>(i);
            g.parr(i) = 10 * i;
            g.der1(i) = 0;
            for (int j = 1; j <= m; ++j) g.AMfull(i, j) = amfull[(i - 1) * m + j - 1];
        }
        g.valKhi2 = khi2;
        g.khi2km = points;
        g.errorsUnavailable = 0;
        // Fitted to the data in force.
        g.MP = static_cast<int16_t>(std::max(m, 1));
        g.icod = 5;
        g.modelData = g.dataRead;
    }
    std::vector<std::string> run() {
        Build_Matrix_b();
        Calculate_Inverse();
        EXPECT_EQ(writeFinalMatrix(), 0);
        return lines(read("final_matrix.txt"));
    }
    static int find(const std::vector<std::string>& l, const std::string& text) {
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i] == text) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(FinalMatrix, ReportLayoutWithOneParameter) {
    fit({2}, 1, 1.5, 2);
    g.ecar = 1.25;
    g.MSD = 3.5f;
    g.variance = 12.25f;
    g.lclast = 2;
    g.khi2cyc(1) = 4.5;
    g.precyc(1) = 0.1;
    g.ecarcyc(1) = 1.5;
    g.curvcyc(1) = 0.25;
    g.sStatCyc(1) = "better";
    g.khi2cyc(2) = 1.5;
    g.precyc(2) = 0.01;
    g.ecarcyc(2) = 1.25;
    g.curvcyc(2) = 1;
    g.sStatCyc(2) = "end";
    const std::vector<std::string> l = run();
    const std::vector<std::string> expected = {
        timeStamp(),
        " ",
        "Results quality",
        "errors are defined per degree of freedom: a parameter increase (decrease) which raises the khi2 "
        "below by 1/dof, dof = 1 (the points less the free parameters)",
        "that is, which raises by 1 the khi2 summed over the points (the khi2 below times dof)",
        "statistically this means that the true parameter is inside the +/-error limits in 68.3% of cases",
        "error+ is the error on the up side of the parameter",
        "error- is the error on the down side of the parameter",
        "error is   (error+ + error-)/2",
        "errorc = sqrt(c x khi2 / dof), c the diagonal term of the covariance matrix below: the standard "
        "error, shown in the results panel",
        "At the lowest khi2 all 1st derivatives should be small",
        "When there are no correlation between parameters, the covariance matrix off-diagonal terms are "
        "small",
        "Correlations decrease error confidence",
        " ",
        "Linear equations solution",
        "step = 0.250",
        "khi2 = 1.500",
        "MSD  = 3.500",
        "variance = 12.250",
        "Fit khi2 history :",
        "cycle 1 khi2=4.500 pre=0.10000 ecar=1.50000 curv=0.250  better",
        "cycle 2 khi2=1.500 pre=0.01000 ecar=1.25000 curv=1.000  end",
        " ",
        "parameters  1st_der   error    error+    error-    errorc",
        "1 10.00000 0.0000000  0.70711  0.70711  0.70711  0.86603",
        " ",
        "curvature matrix",
        " 2.0000000",
        " ",
        "covariance matrix",
        " 0.50000",
    };
    EXPECT_EQ(l, expected);
    EXPECT_EQ(g.parErrorSet(1), 1);
    EXPECT_NEAR(g.parError(1), std::sqrt(0.75), 1e-12);
}

// The report's first lines define the errors as the figures below them are computed, per degree of
// freedom: with 100 of them every error is a tenth of what the same curvature gives with one (the steps
// raise the reduced khi2 by 1/100, the summed khi2 by 1), and the first lines name that dof.
TEST_F(FinalMatrix, FirstLinesDefineTheErrorsItHolds) {
    fit({2}, 1, 1.5, 101);
    g.lclast = 0;
    const std::vector<std::string> l = run();
    ASSERT_GE(l.size(), 13u);
    EXPECT_EQ(
        std::vector<std::string>(l.begin() + 2, l.begin() + 13),
        (std::vector<std::string>{
            "Results quality",
            "errors are defined per degree of freedom: a parameter increase (decrease) which raises the "
            "khi2 below by 1/dof, dof = 100 (the points less the free parameters)",
            "that is, which raises by 1 the khi2 summed over the points (the khi2 below times dof)",
            "statistically this means that the true parameter is inside the +/-error limits in 68.3% of "
            "cases",
            "error+ is the error on the up side of the parameter",
            "error- is the error on the down side of the parameter",
            "error is   (error+ + error-)/2",
            "errorc = sqrt(c x khi2 / dof), c the diagonal term of the covariance matrix below: the "
            "standard error, shown in the results panel",
            "At the lowest khi2 all 1st derivatives should be small",
            "When there are no correlation between parameters, the covariance matrix off-diagonal terms "
            "are small",
            "Correlations decrease error confidence",
        }));
    // error+ = error- = 1 / sqrt(100 x 2); errorc = sqrt(0.5 x 1.5 / 100); the covariance c = 1 / 2.
    const int at = find(l, "parameters  1st_der   error    error+    error-    errorc");
    ASSERT_GE(at, 0);
    EXPECT_EQ(l[static_cast<size_t>(at + 1)], "1 10.00000 0.0000000  0.07071  0.07071  0.07071  0.08660");
    EXPECT_EQ(l.back(), " 0.50000");
    EXPECT_NEAR(g.parError(1), std::sqrt(0.0075), 1e-12);
}

// No free parameter: the whole report, with headers and no parameter or matrix line.
TEST_F(FinalMatrix, NoFreeParameter) {
    fit({}, 0, 1, 10);
    g.lclast = 0;
    const std::vector<std::string> l = run();
    ASSERT_EQ(l.size(), 26u);
    EXPECT_EQ(l[20], " ");
    EXPECT_EQ(l[21], "parameters  1st_der   error    error+    error-    errorc");
    EXPECT_EQ(l[23], "curvature matrix");
    EXPECT_EQ(l[25], "covariance matrix");
}

// A zero diagonal element gives the one line naming the last zero; many tiny elements (whose product
// underflows) are not zero and give the whole report.
TEST_F(FinalMatrix, ZeroDiagonal) {
    fit({0, 1, 1, 3}, 2, 1, 10);
    EXPECT_EQ(run(), std::vector<std::string>{"At least element 1 of the curvature matrix diagonal is 0"});
    EXPECT_EQ(g.parErrorSet(1), 0);
    fit({0, 1, 1, 0}, 2, 1, 10);
    EXPECT_EQ(run(), std::vector<std::string>{"At least element 2 of the curvature matrix diagonal is 0"});

    std::vector<double> tiny(40 * 40, 0);
    for (int i = 0; i < 40; ++i) tiny[i * 40 + i] = 1e-10;
    fit(tiny, 40, 1, 1000);
    const std::vector<std::string> l = run();
    EXPECT_GT(l.size(), 40u);
    EXPECT_EQ(g.parErrorSet(40), 1);
}

TEST_F(FinalMatrix, Inversion) {
    std::vector<double> inv;
    ASSERT_TRUE(errest::invert({0, 1, 1, 0}, 2, inv));
    EXPECT_EQ(inv, (std::vector<double>{0, 1, 1, 0}));
    ASSERT_TRUE(errest::invert({4, 2, 2, 3}, 2, inv));
    const std::vector<double> expected = {0.375, -0.25, -0.25, 0.5};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(inv[i], expected[i], 1e-7);
    // A zero pivot with nothing below it fails, with no exchange with a row above.
    inv = {7};
    EXPECT_FALSE(errest::invert({1, 2, 1, 2}, 2, inv));
    EXPECT_FALSE(errest::invert({1, 0, 0, 0}, 2, inv));
    EXPECT_EQ(inv, std::vector<double>{7});
    // A pivot or a factor beyond the single range is taken as it is (the curvature along a width over a Q
    // near 1E+30 is near 1E-52): the covariance of such a fit is there.
    ASSERT_TRUE(errest::invert({1e200, 0, 0, 1}, 2, inv));
    EXPECT_EQ(inv, (std::vector<double>{1e-200, 0, 0, 1}));
    ASSERT_TRUE(errest::invert({4, 2e-27, 2e-27, 1e-52}, 2, inv));
    EXPECT_NEAR(inv[0] * 4, 1 / 0.99, 1e-6);
    EXPECT_NEAR(inv[3] * 1e-52, 1 / 0.99, 1e-6);
}

// Identical rows: the inversion fails, the covariance of the last success stays in memory but is not
// reported; a regular matrix then replaces it.
TEST_F(FinalMatrix, FailedInversionKeepsTheLastCovariance) {
    fit({4, 2, 2, 3}, 2, 1, 3);
    run();
    ASSERT_EQ(g.invFail, 0);
    const double kept = g.covMatrix(1, 2);
    EXPECT_NEAR(kept, -0.25, 1e-7);

    fit({1, 1, 1, 1}, 2, 1, 3);
    const std::vector<std::string> l = run();
    EXPECT_EQ(g.invFail, -1);
    EXPECT_EQ(g.covMatrix(1, 2), kept);
    EXPECT_EQ(l.back(), "not available: the inversion failed");
    ASSERT_GE(find(l, "parameters  1st_der   error    error+    error-    errorc"), 0);
    EXPECT_EQ(l[find(l, "parameters  1st_der   error    error+    error-    errorc") + 1].substr(0, 2), "1 ");
    EXPECT_EQ(l[find(l, "parameters  1st_der   error    error+    error-    errorc") + 1].back(), '-');
    EXPECT_EQ(g.parErrorSet(1), 0);

    fit({2, 0, 0, 8}, 2, 1, 3);
    run();
    EXPECT_EQ(g.invFail, 0);
    EXPECT_NEAR(g.covMatrix(2, 2), 0.125, 1e-7);
    EXPECT_EQ(g.covMatrix(1, 2), 0);
}

// Large figures keep every integer digit.
TEST_F(FinalMatrix, LargeValues) {
    fit({2.5e-10}, 1, 1.2e7, 2);
    const std::vector<std::string> l = run();
    EXPECT_EQ(l[16], "khi2 = 12000000");
    EXPECT_EQ(l.back(), " 4000000000");
}

// Figures that no single float holds (one point of an error of 1E-30 makes the khi2 near 1E+58) are written
// in the exponent form of their double, with seven digits: never "-", never "Infinity". Those a single holds
// keep every integer digit.
TEST_F(FinalMatrix, FiguresBeyondTheSingleRangeAreWrittenInTheExponentForm) {
    fit({1e-52}, 1, 1.825910e58, 2);
    g.lclast = 1;
    g.khi2cyc(1) = 1.825910e58;
    const std::vector<std::string> l = run();
    EXPECT_EQ(l[16], "khi2 = 1.82591E+58");
    EXPECT_EQ(l[20].substr(0, 24), "cycle 1 khi2=1.82591E+58");
    const int at = find(l, "parameters  1st_der   error    error+    error-    errorc");
    ASSERT_GE(at, 0);
    // error+ = error- = 1 / sqrt(1E-52); errorc = sqrt(1E+52 x 1.82591E+58).
    const std::string e26 = "1" + std::string(26, '0');
    EXPECT_EQ(l[static_cast<size_t>(at + 1)],
              "1 10.00000 0.0000000  " + e26 + "  " + e26 + "  " + e26 + "  1.351262E+55");
    EXPECT_EQ(l[static_cast<size_t>(find(l, "curvature matrix") + 1)], " 0.0000000");
    EXPECT_EQ(l.back(), " 1E+52");
    EXPECT_EQ(g.parErrorSet(1), 1);
}

// Errors unavailable (a stale curvature, or a fit that is not at its minimum): the report says why as the
// fit's message did, keeps every parameter row with its value and first derivative, and marks the four
// error columns alone; the curvature matrix stays, the covariance is unavailable as the errors are.
TEST_F(FinalMatrix, UnavailableErrorsKeepTheParameterRows) {
    const std::string header = "parameters  1st_der   error    error+    error-    errorc";
    const struct {
        std::string why, line;
    } cases[] = {
        {"", "errors unavailable"},
        {"errors unavailable: the khi2 is not at a minimum yet: click \"Run\" to fit on from there",
         "errors unavailable: the khi2 is not at a minimum yet: click \"Run\" to fit on from there"},
    };
    for (const auto& c : cases) {
        fit({4, 2, 2, 3}, 2, 1.5, 10);
        g.der1(1) = 0.25;
        g.der1(2) = -1.5;
        g.errorsUnavailable = 1;
        g.errorsWhy = c.why;
        const std::vector<std::string> u = run();
        const int at = find(u, header);
        ASSERT_GE(at, 1) << c.line;
        EXPECT_EQ(u[at - 1], c.line);
        EXPECT_EQ(u[at + 1], "1 10.00000 0.2500000  -  -  -  -");
        EXPECT_EQ(u[at + 2], "2 20.00000 -1.5000000  -  -  -  -");
        EXPECT_EQ(u[at + 3], " ");
        EXPECT_EQ(u[at + 4], "curvature matrix");
        EXPECT_EQ(u[at + 5], " 4.0000000 2.0000000");
        EXPECT_EQ(u[at + 6], " 2.0000000 3.0000000");
        EXPECT_EQ(
            std::vector<std::string>(u.begin() + at + 7, u.end()),
            (std::vector<std::string>{" ", "covariance matrix", "not available, as the errors are not"}));
        EXPECT_EQ(g.parErrorSet(1), 0);
        EXPECT_EQ(g.parErrorSet(2), 0);
    }
}

// A matrix that cannot be a covariance (a diagonal element not above 0: the inverse of a curvature that is
// not positive definite) is not written as one, and no error is taken from it.
TEST_F(FinalMatrix, NoCovarianceWithADiagonalNotAboveZero) {
    fit({1, 2, 2, 1}, 2, 1, 10);
    const std::vector<std::string> l = run();
    ASSERT_EQ(g.invFail, 0);
    ASSERT_LT(g.covMatrix(1, 1), 0);
    const int at = find(l, "parameters  1st_der   error    error+    error-    errorc");
    ASSERT_GE(at, 0);
    EXPECT_EQ(l[static_cast<size_t>(at + 1)].back(), '-') << l[static_cast<size_t>(at + 1)];
    EXPECT_EQ(l.back(), "not available: the inverse of the curvature has a diagonal element not above 0");
    EXPECT_EQ(l[l.size() - 2], "covariance matrix");
    EXPECT_EQ(g.parErrorSet(1), 0);
    EXPECT_EQ(g.parErrorSet(2), 0);
}

// The error figures: with more points than parameters the steps raise the absolute khi2 by 1 and the
// covariance error is the standard one.
TEST_F(FinalMatrix, FiguresScaleWithTheDegreesOfFreedom) {
    const errest::Figures one = errest::figures(0, 2, 0.5, 1.5, 1);
    EXPECT_NEAR(one.plus, std::sqrt(8.0) / 4, 1e-12);
    EXPECT_NEAR(one.standard, std::sqrt(0.75), 1e-12);
    const errest::Figures many = errest::figures(0.1, 2, 0.5, 1.5, 100);
    EXPECT_NEAR(many.standard, std::sqrt(0.75 / 100), 1e-12);
    // khi2_abs(x) = 100 * (0.1 x + 2 x^2) rises by 1 at +plus and -minus.
    for (double x : {many.plus, -many.minus}) EXPECT_NEAR(100 * (0.1 * x + 2 * x * x), 1, 1e-9);
    EXPECT_NEAR(many.mean, (many.plus + many.minus) / 2, 1e-15);
}

// A report that cannot be created: one message naming the path, the figures still set; the next
// redraws (one per fit cycle) say nothing more until the report can be written again.
TEST_F(FinalMatrix, ReportThatCannotBeWritten) {
    makeHostile(path("final_matrix.txt"), Hostile::Directory);
    fit({2}, 1, 1.5, 2);
    Build_Matrix_b();
    Calculate_Inverse();
    EXPECT_EQ(writeFinalMatrix(), 1);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_NE(forms::shownMessages()[0].find(path("final_matrix.txt")), std::string::npos);
    EXPECT_EQ(g.parErrorSet(1), 1);
    EXPECT_EQ(writeFinalMatrix(), 1);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    std::filesystem::remove_all(path("final_matrix.txt"));
    EXPECT_EQ(writeFinalMatrix(), 0);
    makeHostile(path("final_matrix.txt"), Hostile::Directory);
    EXPECT_EQ(writeFinalMatrix(), 1);
    EXPECT_EQ(forms::shownMessages().size(), 2u);
}

// The README's sphere on the ring, its fit ended with "end fit" during its first cycle: the errors are
// unavailable, and so is the covariance, which the curvature there (not positive definite) would give with
// negative variances.
class FinalMatrixOfAFit : public ClassicSampleTest {};

TEST_F(FinalMatrixOfAFit, AFitEndedDuringItsCyclesHasNoCovariance) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "3", "100"));
    {
        const ClickInCycle endFit(forms::form<Form3>().Cfit, 1);
        forms::form<FFit>().FitOK_Click();
        ASSERT_TRUE(endFit.clicked());
    }
    ASSERT_EQ(g.ifitstat, 6);
    ASSERT_EQ(g.errorsUnavailable, 1);
    const std::vector<std::string> l = lines(read("final_matrix.txt"));
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(l.end() - 2, l.end()),
              (std::vector<std::string>{"covariance matrix", "not available, as the errors are not"}));
}

// A water factor of 1E+20 or 1E+30 takes the intensities the ring selects beyond what their variance can hold
// in a single float: the report the ring wrote said "MSD  = Infinity" while the store rightly refused. No
// report, log or results file holds a number that is not finite: the report says what took the filter's
// statistics there, naming the water factor as the store's refusal does.
TEST_F(FinalMatrixOfAFit, FilterStatisticsBeyondTheSinglesAreNamedNotWritten) {
    g.idebug = 1;
    for (const char* fw : {"1e20", "1E30"}) {
        SCOPED_TRACE(fw);
        f->FW.Text(fw);
        f->FW.KeyPress(13);
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        const std::string water = std::string("the water factor ") + (fw[1] == 'e' ? "1E+20" : "1E+30");
        const std::vector<std::string> l = lines(read("final_matrix.txt"));
        const auto msd = std::find_if(l.begin(), l.end(), [](const std::string& line) {
            return line.starts_with(
                "MSD  = beyond the single floats: the intensities the filter selects reach ");
        });
        ASSERT_NE(msd, l.end());
        EXPECT_NE(msd->find(", multiplied by " + water), std::string::npos) << *msd;
        ASSERT_NE(msd + 1, l.end());
        EXPECT_EQ(msd[1].rfind("variance = beyond the single floats: ", 0), 0u) << msd[1];
        forms::clearMessages();
        storeGroup("wf");
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_NE(forms::shownMessages()[0].find(water), std::string::npos) << forms::shownMessages()[0];
        for (const char* file : {"final_matrix.txt", "DebugFile.txt", "tmp/F_MKQRGT.txt"}) {
            const std::string text = read(file);
            for (const char* bad : {"Infinity", "NaN"})
                EXPECT_EQ(text.find(bad), std::string::npos) << file << ": " << bad;
        }
    }
}

} // namespace
