// One function fitted over several data files, as a user runs it: the files read, a several-files choice,
// the filter, a model, "single_function", RUN FIT. The results panel, its one-line results and
// final_matrix.txt give one khi2: the reduced khi2 the fit minimised, at the parameters shown.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "app/numeric_text.h"
#include "fit/khi2.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "results/results_text.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "support/classic_input.h"
#include "support/sample_generator.h"
#include "workspace/form3.h"

namespace {

struct Case {
    const char* name;
    bool curvesRead; // one-dimensional data files, else detector files
    const char* fitType;
    int files;
    int16_t mode;          // the several-files choice
    bool detailed = false; // a k-resolution of 10 %, with the model's functions drawn one by one
};

class SeveralFilesKhi2 : public ClassicSampleTest {
protected:
    // Two more sphere samples beside the sample set's, measured with other transmissions and thicknesses:
    // their intensity ratios to the first file are not 1.
    void detectorFiles(int files) {
        struct Sample {
            const char* file;
            double transmission, thickness, scale;
            uint32_t seed;
        };
        const Sample more[] = {{"KQsphere2.dat", 0.70, 0.1, 52000, 201},
                               {"KQsphere3.dat", 0.55, 0.2, 61000, 301}};
        for (int k = 2; k <= files; ++k) {
            const Sample& s = more[k - 2];
            const double t = s.transmission, scale = s.scale;
            const auto rate = [=](int x, int y) {
                const double r = samples::radiusOf(x, y);
                return t * (scale * batchsample::sphereIntensity(samples::qOf(r)) + 9 +
                            samples::cellScattering(r));
            };
            samples::write(dir + "sample", {s.file, "spheres R150", "KQ0201", t, s.thickness, rate, s.seed});
            g.C_fn(g.Nbc + k) = g.nc(g.Nbc + k) = path(std::string("sample/") + s.file);
        }
        g.LCCalMeth = "cell_by_cell";
    }

    // Curves of spheres read from text files (Q, I, error), one intensity per file.
    void curveFiles(int files) {
        curveDataFiles(files, 80, [](int k, int i) {
            const double q = 0.002 * i, u = q / 0.01;
            const double a = 3 * (std::sin(u) - u * std::cos(u)) / (u * u * u);
            const double I = (5000 + 300 * k) * a * a + 7 + 0.3 * std::sin(7.0 * i * k);
            return std::array<double, 3>{q, I, 0.1 * std::sqrt(I)};
        });
    }

    void fit(const Case& c) {
        if (c.curvesRead)
            curveFiles(c.files);
        else
            detectorFiles(c.files);
        g.ndlu = c.files;
        g.NbSamples = c.files - 1;
        f->CReadFiles_Click();
        if (c.mode == 5) {
            // The forced ratios as the workspace's ratio boxes take them.
            g.angsolr(1) = 0.5f;
            g.angsolr(2) = 1.5f;
        }
        f->EnterDataOK_Click();
        forms::form<FMult>().CMult_Click(c.mode);
        if (!c.curvesRead) applyRing();

        forms::form<Form3>().Cfit_Click();
        FFit& fit = forms::form<FFit>();
        fit.ComboFitType.Text(c.fitType);
        fit.ComboFitType_Click();
        fit.Cbackground_Click();
        typeValue(0, c.curvesRead ? "6" : "7");
        ASSERT_TRUE(chooseFunction("sphere"));
        typeValue(1, c.curvesRead ? "4000" : "10000");
        typeValue(2, c.curvesRead ? "0.012" : "3");
        fit.ComboCyclesNb.Text("5");
        fit.ComboCyclesNb_Click();
        fit.CMultipleFiles.Text("single_function");
        fit.CMultipleFiles_Click();
        if (c.detailed) {
            fit.TkResolution.Text("10");
            forms::form<FMenuScal>().Cdetdraw_Click();
            ASSERT_EQ(g.ifunccurves, 10);
        }
        fit.FitOK_Click();
    }

    std::string reportLine() const {
        const std::string text = read("final_matrix.txt");
        const size_t at = text.find("\r\nkhi2 = ");
        return at == std::string::npos ? "" : text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
    }
};

TEST_F(SeveralFilesKhi2, ThePanelAndTheReportGiveTheKhi2TheFitMinimised) {
    const Case cases[] = {
        {"detector, calculated side by side, 2 files", false, "2_dim._XY", 2, 2},
        {"detector, calculated side by side, 3 files", false, "2_dim._XY", 3, 2},
        {"detector, embedded with forced ratios, 3 files", false, "2_dim._XY", 3, 5},
        {"detector, one-dimensional model, 3 files", false, "1_dimension", 3, 2},
        {"detector, k-resolution, functions drawn, 2 files", false, "2_dim._XY", 2, 2, true},
        {"curves read, 2 files", true, "1_dimension", 2, 2},
        {"curves read, 3 files", true, "1_dimension", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicSampleTest::SetUp();
        fit(c);
        ASSERT_EQ(g.ndlu, c.files);
        ASSERT_EQ(g.iparm, -1);
        ASSERT_GT(g.lclast, 0) << "the fit ran";
        const double fitted = g.valKhi2;
        // The khi2 of the parameters shown is the one the final evaluation left.
        EXPECT_DOUBLE_EQ(khi2(), fitted);
        const std::string shown = rtext::khi2Field(static_cast<float>(fitted));
        EXPECT_EQ(forms::form<Form3>().Lkhi2[4].Caption().substr(0, 7 + shown.size()), "Total  " + shown);
        EXPECT_EQ(g.khi2Text, shown) << "the capture and the serial run's table write it";
        EXPECT_EQ(reportLine(), "khi2 = " + FD2(static_cast<float>(fitted), 6, 3));
    }
}

// Curves read from files: a later file's curve is fitted at its own abscissa, as it is drawn, so that one
// function over files of the same curve finds that curve.
TEST_F(SeveralFilesKhi2, CurvesReadAreFittedAtTheirOwnAbscissa) {
    fit({"curves read, 3 files", true, "1_dimension", 3, 2});
    EXPECT_NEAR(g.parr(1), 7, 0.05);      // background
    EXPECT_NEAR(g.parr(3), 0.01, 0.0001); // the spheres' width
    EXPECT_NEAR(g.parr(2), 5600, 100);    // the intensity, between those of the three files
}

} // namespace
