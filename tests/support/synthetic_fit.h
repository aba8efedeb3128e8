#pragma once
// Fits of synthetic data through the program's models and driver: a fixture that installs a background and
// model functions with true and start values, makes curves or maps at the true values with normal noise of
// known variance (fixed seeds), and runs the fit as RUN FIT does.

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/defaults.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/khi2.h"
#include "fit/model_entry.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/fit_errors.h"
#include "support/fit_geometry.h"
#include "support/noise.h"
#include "support/program_dir.h"

// One parameter row: true value, start value, name code; fixed rows keep their true value. Bounds other
// than the launch's start / 3 and 3 x start when given; a row linked to parameter `linkedTo` (factor 1,
// offset 0) takes its value, whatever its own.
struct Par {
    double truth, start;
    int16_t code = 0;
    bool fitted = true;
    double low = std::numeric_limits<double>::quiet_NaN(), high = std::numeric_limits<double>::quiet_NaN();
    int16_t linkedTo = 0;
};

// Abscissas of a curve: n points from q0 by dq; n points spaced evenly in log from `from` to `to`.
inline std::vector<double> linearQ(int n, double q0, double dq) {
    std::vector<double> q;
    for (int i = 1; i <= n; ++i) q.push_back(q0 + dq * (i - 1));
    return q;
}
inline std::vector<double> logQ(int n, double from, double to) {
    std::vector<double> q;
    for (int i = 1; i <= n; ++i)
        q.push_back(from * std::pow(to / from, (i - 1) / static_cast<double>(n - 1)));
    return q;
}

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

    // Starts a model anew, for one data file: a flat background.
    void background(const Par& p) {
        g.npbck = 1;
        g.MP = 0;
        g.nfunc = 0;
        g.iparm = 0;
        g.ndlu = 1;
        for (int16_t i = 1; i <= 43; ++i) g.idispar(i, 1) = g.idispar(i, 2) = 0;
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
        } else if (slot <= 12) {
            g.cdist(1, slot) = g.bdist(1, slot) = 1; // the one-point row, whatever an earlier model left
        }
    }

    // Repeats the background and the functions installed so far for `files` data files as the repeated
    // function lays them out: file f's block of parameters after file f - 1's, a copy of the background in
    // the slot before the copies of its functions; every copied row linked to the row of file 1 it repeats
    // (par() frees one).
    void repeatForFiles(int16_t files) {
        const int16_t P = g.MP, N = g.nfunc;
        g.iparm = 1;
        g.ndlu = files;
        int16_t slot = N;
        for (int16_t f = 2; f <= files; ++f) {
            g.nptyp(++slot) = g.npbck;
            for (int16_t s = 1; s <= N; ++s) {
                ++slot;
                g.ityp(slot) = g.ityp(s);
                g.icetyp(slot) = g.icetyp(s);
                g.nptyp(slot) = g.nptyp(s);
                g.idisp(slot) = g.idisp(s);
                g.idistrib(slot) = g.idistrib(s);
                for (int16_t k = 1; k <= g.nptyp(s); ++k) g.iparcode(slot, k) = g.iparcode(s, k);
            }
            for (int16_t k = 1; k <= P; ++k) {
                Par copy = pars_[k - 1];
                copy.fitted = false;
                copy.linkedTo = k;
                add(copy);
                if (const int16_t s = g.idispar(k, 1); s > 0) {
                    g.idispar(g.MP, 1) = static_cast<int16_t>(s + (f - 1) * (N + 1));
                    g.idispar(g.MP, 2) = g.idispar(k, 2);
                }
            }
        }
        g.nfuncx = slot;
    }
    // Row p (1..MP) of the parameters installed, to change before the curves are made and the fit launched.
    Par& par(int16_t p) { return pars_[static_cast<size_t>(p - 1)]; }

    // Every parameter at its true or start value, the links applied, the distribution tables built from the
    // widths.
    void setValues(bool truth) {
        for (int i = 1; i <= g.MP; ++i) {
            const Par& p = pars_[i - 1];
            g.parr(i) = p.linkedTo > 0 ? g.parr(p.linkedTo) : truth || !p.fitted ? p.truth : p.start;
        }
        for (int i = 1; i <= g.MP; ++i) {
            if (const int16_t slot = g.idispar(i, 1); slot > 0) {
                g.ipdistrib(slot) = static_cast<float>(g.parr(i));
                distribWeights(slot);
            }
        }
        pwidc();
    }

    // Empties every curve slot: the next curve starts at slot 1. The curves carry no file offset in their
    // abscissas.
    static void clearCurves() {
        for (int32_t i = g.xnt.lbound(); i <= g.xnt.ubound(); ++i) g.xnt(i) = 0;
        for (int32_t i = g.graphX.lbound(); i <= g.graphX.ubound(); ++i) g.graphX(i) = 0;
        g.inxny = 0;
    }
    // Appends the points of data file `file` after the last filled slot, made outside the program's models:
    // q stored as single floats, the value y = value(q) and its error sigma = error(q, y) worked out at the
    // stored q, the data y + sigma x normal() from Noise(seed); data and error stored as single floats.
    static void appendCurve(const std::vector<double>& qs, const std::function<double(double)>& value,
                            const std::function<double(double, double)>& error, uint64_t seed,
                            int16_t file = 1) {
        int32_t i = 0;
        while (i < g.xnt.ubound() && g.xnt(i + 1) > 0) ++i;
        Noise noise(seed);
        for (const double qd : qs) {
            const float q = static_cast<float>(qd);
            const double y = value(q), sigma = error(q, y);
            ++i;
            g.xnt(i) = static_cast<float>(i);
            g.graphX(i) = q;
            g.jfnt(i) = file;
            g.amt(i) = static_cast<float>(y + sigma * noise.normal());
            g.rnt(i) = static_cast<float>(sigma);
        }
    }

    // The map cells 1..n x 1..n at the true parameters, plus noise of variance equal to the value; or, for
    // corrected data, of `gain` times its size plus the variance `subtracted` a background leaves. The values
    // are the program's model's, or those of `formula` where the data are made outside it.
    void map(int n, uint64_t seed, double gain = 0, double subtracted = 0,
             const std::function<double(double, double)>& formula = nullptr) {
        setValues(true);
        Noise noise(seed);
        g.icomax = 0;
        g.npixfile = 1000001; // one data file
        for (int ix = 1; ix <= n; ++ix) {
            for (int iy = 1; iy <= n; ++iy) {
                const double y = formula ? formula(ix, iy) : valueAt(ix, iy);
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
            const Par& p = pars_[i - 1];
            const double v = g.parr(i);
            g.parr0(i) = v;
            g.ipa(i) = p.linkedTo > 0 ? 2 : p.fitted ? 1 : 0;
            if (g.ipa(i) == 1) g.lpa(++g.m) = i;
            g.linkpar(i) = p.linkedTo;
            g.alink(i, 1) = 1;
            g.alink(i, 2) = 0;
            g.parlim(i, 1) = std::isnan(p.low) ? std::min(v / 3, v * 3) : p.low;
            g.parlim(i, 2) = std::isnan(p.high) ? std::max(v / 3, v * 3) : p.high;
            g.ipospar(i) = v >= 0 ? 1 : 0; // as the launch clears it for a value below 0
        }
        g.lc = 0;
        g.ncycl = 100;
        g.pre = 0.01;
        // A fit of the data in force, as RUN FIT sets it up.
        g.icod = 5;
        g.modelData = g.dataRead;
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

    static double valueAt(double a1, double a2, int16_t file = 1) {
        g.A1 = a1;
        g.A2 = a2;
        g.jfich = g.jfcur = file;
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

// The absolute khi2 with every parameter 1 .. MP at `values` (a width rebuilds its distribution table), the
// free-parameter list as launched.
inline double absoluteKhi2At(const std::vector<double>& values) {
    for (int16_t p = 1; p <= g.MP; ++p) g.parr(p) = values[static_cast<size_t>(p - 1)];
    return khi2() * (g.khi2km - g.m);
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
