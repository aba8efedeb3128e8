#pragma once
// Fits of synthetic data through the program's models and driver: a fixture that installs a background and
// model functions with true and start values, makes curves or maps at the true values with normal noise of
// known variance (fixed seeds), and runs the fit as RUN FIT does.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/defaults.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/model_entry.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/fit_errors.h"
#include "support/fit_geometry.h"
#include "support/noise.h"
#include "support/program_dir.h"

// One parameter row: true value, start value, name code; fixed rows keep their true value.
struct Par {
    double truth, start;
    int16_t code = 0;
    bool fitted = true;
};

class SyntheticFit : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        ASSERT_EQ(VRQinit(), 0);
        g.graphX.redim(0, 11520);
    }

    static void oneDimensional() {
        g.ifonc = 110;
        g.ifitclass = 1;
        g.idimfunc = 1;
    }
    // One data file: 2000 mm from the sample, cells of 0.5 mm, beam centre (cx, cy).
    static void twoDimensional(float cx, float cy) { oneTwoDimensionalFile(cx, cy); }
    static void angularResolution(float degrees) {
        g.aresol = degrees;
        g.iaresol = degrees > 0 ? 1 : 0;
    }

    void background(const Par& p) {
        g.npbck = 1;
        g.MP = 0;
        g.nfunc = 0;
        pars_.clear();
        add(p);
    }
    // Installs a model in the next slot: its parameters in layout order, with a size distribution of law
    // `law` when given (its width then last).
    void install(int16_t model, bool centred, std::initializer_list<Par> ps, int16_t law = 0) {
        const int16_t slot = ++g.nfunc;
        g.nfuncx = g.nfunc;
        g.ityp(slot) = model;
        g.icetyp(slot) = centred ? 0 : 1;
        g.nptyp(slot) = static_cast<int16_t>(ps.size());
        g.idisp(slot) = law > 0 ? 1 : 0;
        g.idistrib(slot) = law;
        int16_t k = 0;
        for (const Par& p : ps) {
            g.iparcode(slot, ++k) = p.code;
            add(p);
        }
        if (law > 0) {
            g.idispar(g.MP, 1) = slot;
            g.idispar(g.MP, 2) = law;
        }
    }

    // Every parameter at its true or start value, the distribution tables built from the widths.
    void setValues(bool truth) {
        for (int i = 1; i <= g.MP; ++i) {
            g.parr(i) = truth || !pars_[i - 1].fitted ? pars_[i - 1].truth : pars_[i - 1].start;
            if (const int16_t slot = g.idispar(i, 1); slot > 0) {
                g.ipdistrib(slot) = static_cast<float>(g.parr(i));
                distribWeights(slot);
            }
        }
        pwidc();
    }

    // The map cells 1..n x 1..n at the true parameters, plus noise of variance equal to the value; or, for
    // corrected data, of `gain` times its size plus the variance `subtracted` a background leaves.
    void map(int n, uint64_t seed, double gain = 0, double subtracted = 0) {
        setValues(true);
        Noise noise(seed);
        g.icomax = 0;
        g.npixfile = 1000001; // one data file
        for (int ix = 1; ix <= n; ++ix) {
            for (int iy = 1; iy <= n; ++iy) {
                const double y = valueAt(ix, iy);
                const double variance = gain > 0 ? gain * std::abs(y) + subtracted : y;
                const int32_t j = ++g.icomax;
                g.ixPix(j) = ix;
                g.iyPix(j) = iy;
                g.absPix(j) = j;
                g.aPix(j) = y + std::sqrt(variance) * noise.normal();
                g.varPix(j) = variance;
            }
        }
    }
    // n curve points from q0 by dq at the true parameters, plus noise of variance equal to the value.
    void curve(int n, double q0, double dq, uint64_t seed) {
        setValues(true);
        Noise noise(seed);
        for (int i = 1; i <= n; ++i) {
            const float q = static_cast<float>(q0 + dq * (i - 1));
            const double y = valueAt(q, 0);
            g.xnt(i) = static_cast<float>(i);
            g.graphX(i) = q;
            g.jfnt(i) = 1;
            g.amt(i) = static_cast<float>(y + std::sqrt(y) * noise.normal());
            g.rnt(i) = static_cast<float>(std::sqrt(y));
        }
    }

    // As the launch leaves the table: start values, bounds v / 3 and 3 v, the free-parameter list.
    void launch() {
        setValues(false);
        g.m = 0;
        for (int16_t i = 1; i <= g.MP; ++i) {
            const double v = g.parr(i);
            g.parr0(i) = v;
            g.ipa(i) = pars_[i - 1].fitted ? 1 : 0;
            if (g.ipa(i) == 1) g.lpa(++g.m) = i;
            g.parlim(i, 1) = std::min(v / 3, v * 3);
            g.parlim(i, 2) = std::max(v / 3, v * 3);
            g.ipospar(i) = v >= 0 ? 1 : 0; // as the launch clears it for a value below 0
        }
        g.lc = 0;
        g.ncycl = 100;
        g.pre = 0.01;
    }

    // Runs the fit and its final evaluation as RUN FIT does: the fit must end converged with its errors
    // available, every fitted parameter within 3 errors of its true value, the errors from the inverted
    // curvature.
    void fitAndCheck(const std::string& name) {
        launch();
        ASSERT_EQ(p2fixy(), 0) << name;
        const std::string why = finalEvaluation();
        EXPECT_EQ(why, "") << name << ": status " << g.ifitstat << ", curvature check " << g.icurvCheck
                           << " (parameter " << g.curvBadPar << ")";
        EXPECT_EQ(g.ifitstat, 2) << name;
        EXPECT_EQ(g.sFitOn, "no") << name;
        ASSERT_EQ(g.icurvCheck, 1) << name << ": curvature of parameter " << g.curvBadPar;
        // The reduced khi2 of the true noise: 1 within 4 of its standard deviations.
        EXPECT_LT(std::abs(g.FO - 1), 4 * std::sqrt(2.0 / (g.khi2km - g.m))) << name;
        const std::vector<double> e = errors();
        for (int j = 1; j <= g.m; ++j) {
            const int16_t p = g.lpa(j);
            const double truth = pars_[p - 1].truth;
            EXPECT_GT(e[j - 1], 0) << name << " parameter " << p;
            EXPECT_LT(std::abs(g.parr(p) - truth), 3 * e[j - 1])
                << name << " parameter " << p << ": true " << truth << ", fitted " << g.parr(p) << " +- "
                << e[j - 1] << ", start " << pars_[p - 1].start;
        }
        EXPECT_TRUE(forms::shownMessages().empty()) << name;
    }

    static double valueAt(double a1, double a2) {
        g.A1 = a1;
        g.A2 = a2;
        g.jfich = g.jfcur = 1;
        return pmodel();
    }

    // The fit as RUN FIT runs it: the driver, then, when it ended by its own rules, the final evaluation.
    // The final evaluation's message ("" when the errors are available); "failed" when the driver failed.
    static std::string runAsRunFit() {
        g.sFitOn = "yes";
        if (p2fixy() != 0) return "failed";
        return finalEvaluation();
    }

    // Whether the last run was reported as ended well: no message, the status says so.
    static bool endedWell(const std::string& why) { return why.empty() && g.ifitstat == 2; }

    const std::vector<Par>& pars() const { return pars_; }

    void add(const Par& p) {
        pars_.push_back(p);
        g.parr(++g.MP) = p.truth;
    }
    // Standard errors: sqrt of the diagonal of AMfull^-1 / (points - m), AMfull being half the curvature
    // of the reduced khi2.
    static std::vector<double> errors() { return parameterErrors(); }

private:
    std::vector<Par> pars_;
};

// An independent least-squares minimum of a synthetic set made outside the program's model code: the
// value and standard error of every parameter 1 .. MP in order (a fixed parameter: its value, error 0),
// and the absolute khi2 there (the sum over the points, not divided by the degrees of freedom).
struct ReferenceMinimum {
    std::vector<double> minimum, error;
    double khi2 = 0;
};

// The absolute khi2 of the last evaluation: the reduced one times the points less the free parameters.
inline double absoluteKhi2() {
    return g.valKhi2 * (g.khi2km - g.m);
}

// A fit reported as ended well lies at the independent minimum: every free parameter within `share` of
// its standard error, the absolute khi2 within `khi2Tolerance`.
inline void expectAtMinimum(const ReferenceMinimum& ref, const std::string& name, double share = 0.2,
                            double khi2Tolerance = 0.05) {
    for (int j = 1; j <= g.m; ++j) {
        const int16_t p = g.lpa(j);
        const double minimum = ref.minimum[static_cast<size_t>(p - 1)];
        const double error = ref.error[static_cast<size_t>(p - 1)];
        EXPECT_LE(std::abs(g.parr(p) - minimum), share * error)
            << name << ": parameter " << p << " ended at " << g.parr(p) << ", the minimum is at " << minimum
            << " +- " << error << " (" << (g.parr(p) - minimum) / error << " errors off)";
    }
    EXPECT_NEAR(absoluteKhi2(), ref.khi2, khi2Tolerance) << name;
}
