// Fits of synthetic data through the program's models and driver: curves and maps computed at known
// parameters, with normal noise of known variance (fixed seeds), must come back within their errors.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/defaults.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/gradient.h"
#include "fit/khi2.h"
#include "fit/model_entry.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/fit_errors.h"
#include "support/fit_geometry.h"
#include "support/noise.h"
#include "support/program_dir.h"
#include "support/synthetic_fit.h"

namespace {

// A 2D_gauss (model 1) placed off the beam centre: background, intensity, centre and both widths free.
TEST_F(SyntheticFit, GaussPeakOnAMap) {
    twoDimensional(32.5f, 32.5f);
    background({10, 12});
    install(1, false, {{1000, 850, 10}, {30.3, 31.5, 1}, {33.7, 32.0, 2}, {6.0, 7.0, 5}, {4.0, 3.5, 5}});
    map(64, 101);
    fitAndCheck("2D_gauss");
}

// Data with their background subtracted leave a background parameter near 0, of little weight beside the
// peak: a derivative step relative to its value then lies far below its error, where the khi2's change
// drowns in the rounding of the model values. The background's curvature is known exactly (the khi2 is
// quadratic in it: the sum of the inverse variances over the points less the free parameters), and must
// come out as such, with every error: also for a background kept positive that starts and ends at a
// hundredth of its error (the derivative steps cannot go below 0 by its error). The background's bounds
// hold its minimum, whose error is as large as its value (bounds a factor 3 around a start near 0 would cut
// it off, and the fit would end on one).
TEST_F(SyntheticFit, BackgroundNearZeroBesideAStrongPeak) {
    const struct {
        double truth, start;
    } cases[] = {{0.3, 0.39}, {-0.04, -0.052}, {0.05, 0.065}, {-0.0372, 0.0003}};
    for (const auto& c : cases) {
        const std::string name = "background " + std::to_string(c.truth) + " from " + std::to_string(c.start);
        twoDimensional(32.5f, 32.5f);
        background({c.truth, c.start, 0, true, -1, 1});
        install(1, true, {{400, 340, 10}, {10.0, 11.0, 5}, {4.5, 4.0, 5}});
        map(64, 111, 5, 4);
        fitAndCheck(name);
        double inverseVariances = 0;
        for (int32_t j = 1; j <= g.icomax; ++j) inverseVariances += 1 / g.varPix(j);
        const double expected = inverseVariances / (g.khi2km - g.m);
        EXPECT_NEAR(g.AMfull(1, 1), expected, 0.01 * expected) << name;
    }
}

// A Lorentzian beside an anisotropic power law, seen in four sectors of 20 degrees from 6 to 55 cells: the
// power law's intensity and exponent are correlated to 0.99, the Lorentzian's intensity and width to 0.97,
// so that the curvature must be exact to a fraction of a percent to tell a minimum from a saddle. The noise
// is made free of every direction the parameters move the model in, so that the true values are the khi2's
// minimum: the final evaluation must find them there. Its errors come from the khi2's own curvature, which
// adds to that of the linearised problem the curvature of the model times the residuals: with correlations
// of 0.99 this moves the errors by up to a tenth from those of the linearised problem (their inverse
// magnifies every difference of the curvature by the correlations), so they agree within 12 %.
TEST_F(SyntheticFit, CorrelatedParametersAtTheirMinimum) {
    twoDimensional(64.5f, 64.5f);
    background({7, 7});
    install(2, true, {{160, 160, 10}, {7.6, 7.6, 5}, {7.6, 7.6, 5}});
    install(4, true, {{9e4, 9e4, 10}, {3.0, 3.0, 11}, {3.0, 3.0, 7}});
    map(128, 606, 5, 4);
    std::vector<int32_t> used;
    for (int32_t j = 1; j <= g.icomax; ++j) {
        const double dx = g.ixPix(j) - 64.5, dy = g.iyPix(j) - 64.5;
        const double angle = std::fmod(std::atan2(dy, dx) * 180 / 3.14159265358979 + 360, 90.0);
        if (std::hypot(dx, dy) < 6 || std::hypot(dx, dy) > 55 || angle > 20)
            g.varPix(j) = 0; // outside the sectors
        else
            used.push_back(j);
    }
    launch();
    // The weighted derivatives of the model at the true values, and the noise less its part along them.
    const int m = g.m;
    std::vector<std::vector<double>> J(used.size(), std::vector<double>(static_cast<size_t>(m)));
    std::vector<double> u(used.size());
    for (size_t i = 0; i < used.size(); ++i) {
        const int32_t j = used[i];
        const double w = 1 / std::sqrt(g.varPix(j));
        u[i] = (g.aPix(j) - valueAt(g.ixPix(j), g.iyPix(j))) * w;
        for (int k = 0; k < m; ++k) {
            const int16_t p = g.lpa(k + 1);
            const double v = g.parr(p), d = 1e-4 * std::abs(v);
            g.parr(p) = v + d;
            const double up = valueAt(g.ixPix(j), g.iyPix(j));
            g.parr(p) = v - d;
            const double down = valueAt(g.ixPix(j), g.iyPix(j));
            g.parr(p) = v;
            J[i][static_cast<size_t>(k)] = (up - down) / (2 * d) * w;
        }
    }
    std::vector<std::vector<double>> A(static_cast<size_t>(m),
                                       std::vector<double>(2 * static_cast<size_t>(m), 0));
    for (int a = 0; a < m; ++a) {
        for (int b = 0; b < m; ++b)
            for (size_t i = 0; i < used.size(); ++i) A[a][b] += J[i][a] * J[i][b];
        A[a][m + a] = 1;
    }
    for (int c = 0; c < m; ++c) { // (J'J)^-1 by Gauss-Jordan
        for (int r = 0; r < m; ++r) {
            if (r == c) continue;
            const double f = A[r][c] / A[c][c];
            for (int k = 0; k < 2 * m; ++k) A[r][k] -= f * A[c][k];
        }
    }
    std::vector<double> expected(static_cast<size_t>(m)), along(static_cast<size_t>(m), 0);
    for (int a = 0; a < m; ++a) expected[a] = std::sqrt(A[a][m + a] / A[a][a]);
    for (int a = 0; a < m; ++a)
        for (size_t i = 0; i < used.size(); ++i) along[a] += J[i][a] * u[i];
    for (size_t i = 0; i < used.size(); ++i) {
        double part = 0;
        for (int a = 0; a < m; ++a)
            for (int b = 0; b < m; ++b) part += J[i][a] * A[a][m + b] / A[a][a] * along[b];
        const int32_t j = used[i];
        g.aPix(j) = valueAt(g.ixPix(j), g.iyPix(j)) + (u[i] - part) * std::sqrt(g.varPix(j));
    }

    EXPECT_EQ(finalEvaluation(), "") << "curvature check " << g.icurvCheck << " (parameter " << g.curvBadPar
                                     << ")";
    EXPECT_EQ(g.ifitstat, 2);
    const std::vector<double> e = parameterErrors();
    for (int k = 0; k < m; ++k)
        EXPECT_NEAR(e[k], expected[k], 0.12 * expected[k]) << "parameter " << g.lpa(k + 1);
}

// The final evaluation of a fit stopped short of the minimum (the cycles' one-sided derivatives leave it
// there along strongly correlated parameters): a Guinier curve's width 30 % and 40 % short, where the whole
// Newton step overshoots and raises the khi2. A part of it lowers the khi2, and the next steps reach the
// minimum: the fit ends well there.
TEST_F(SyntheticFit, FinalEvaluationShortOfTheMinimum) {
    for (const double share : {0.7, 0.6}) {
        oneDimensional();
        background({5, 5, 0, false});
        install(1, true, {{1e4, 1e4, 10, false}, {0.05, 0.05 * share, 5}});
        curve(150, 0.001, 0.001, 303);
        launch();
        EXPECT_EQ(finalEvaluation(), "") << share;
        EXPECT_EQ(g.ifitstat, 2) << share;
        EXPECT_NEAR(g.parr(3), 0.05, 3 * parameterErrors()[0]) << share;
    }
}

// The one-dimensional sphere (model 4, its size a width in q) averaged over a size distribution: the width
// of a Schultz-Zimm law held fixed, that of a Gauss law fitted with the rest, and a narrow Schultz-Zimm
// width (a spread of about 0.1) fitted.
TEST_F(SyntheticFit, SphereWithSizeDistribution) {
    struct Case {
        const char* name;
        int16_t law;
        Par width;
    } cases[] = {
        {"Schultz-Zimm, width fixed", lawSchultzZimm, {0.05, 0.05, 0, false}},
        {"Gauss, width fitted", lawGauss, {0.2, 0.25, 0}},
        {"Schultz-Zimm, narrow width fitted", lawSchultzZimm, {0.009, 0.0105, 0}},
    };
    for (const Case& c : cases) {
        oneDimensional();
        background({10, 12});
        install(4, true, {{1e5, 8e4, 10}, {0.02, 0.023, 5}, c.width}, c.law);
        curve(200, 0.001, 0.001, 202);
        fitAndCheck(c.name);
    }
}

// Spheres of one size fitted with a size distribution: the width runs to 0, where the khi2 (even in the
// width) is flat; tried again from its start value it runs there again. The fit does not end well: the
// message says that the model no longer depends on the width, and gives no errors.
TEST_F(SyntheticFit, AWidthTheDataDoNotSetIsNamed) {
    oneDimensional();
    background({10, 12});
    install(4, true, {{1e5, 9e4, 10}, {0.02, 0.021, 5}, {0, 0.2, 0, true, 0, 1}}, lawGauss);
    curve(200, 0.001, 0.001, 202);
    launch();
    const std::string why = runAsRunFit();
    EXPECT_TRUE(why.starts_with("errors unavailable: the width of parameter 4 ended at ")) << why;
    EXPECT_NE(why.find("where the model no longer depends on it"), std::string::npos) << why;
    EXPECT_EQ(g.ifitstat, 8);
    EXPECT_EQ(g.fitEndNote, "the width of parameter 4 no longer acts");
    EXPECT_EQ(g.errorsUnavailable, 1);
    EXPECT_LT(std::abs(g.parr(4)), 0.01);
}

// The sphere on a 128 x 128 map, 30 % off, and with radii of 8 and 12 cells 20 % off: starts from which the
// plain Newton steps do not lower the khi2 (the fit fails without the damped steps), and every fit converges
// to the truth.
TEST_F(SyntheticFit, SphereMapFromFarStarts) {
    const struct { double radius, off; } cases[] = {{16, 0.3}, {8, 0.2}, {12, 0.2}};
    for (const auto& c : cases) {
        twoDimensional(64.5f, 64.5f);
        angularResolution(0);
        background({10, 10 * (1 + c.off)});
        install(5, true, {{1e4, 1e4 * (1 - c.off), 10}, {c.radius, c.radius * (1 - c.off), 5}});
        map(128, 909);
        fitAndCheck("sphere of radius " + std::to_string(c.radius) + " from " + std::to_string(c.off) +
                    " off");
    }
}

// A Guinier curve exp(-q^2 Rg^2 / 3): the one-dimensional gauss (model 1), centred, of width sqrt(3) / Rg.
TEST_F(SyntheticFit, GuinierCurve) {
    const double Rg = 30;
    oneDimensional();
    background({5, 6});
    install(1, true, {{1e4, 8e3, 10}, {std::sqrt(3.0) / Rg, 0.07, 5}});
    curve(150, 0.001, 0.001, 303);
    fitAndCheck("Guinier");
}

// A gen_cylinder (model 12) tilted out of the beam, seen through the angular-resolution kernel:
// orientation, cross width and length free with the intensity and the background.
TEST_F(SyntheticFit, OrientedCylinderWithAngularResolution) {
    twoDimensional(32.4f, 31.6f);
    angularResolution(0.005f);
    background({5, 6});
    install(12, true, {{1e4, 8.5e3, 10}, {25, 22, 28}, {50, 56, 29}, {4, 4.5, 33}, {3, 2.7, 34}});
    map(64, 404);
    fitAndCheck("gen_cylinder");
}

// The rays of every cell kept across the khi2 calls of a fit give the very numbers worked out afresh at each
// call: the khi2 of every cycle and the parameters reached, bit for bit, for a tilted gen_cylinder seen
// through the angular-resolution kernel.
TEST_F(SyntheticFit, KeptCellRaysChangeNoCycle) {
    twoDimensional(32.4f, 31.6f);
    angularResolution(0.005f);
    background({5, 6});
    install(12, true, {{1e4, 8.5e3, 10}, {25, 22, 28}, {50, 56, 29}, {4, 4.5, 33}, {3, 2.7, 34}});
    map(48, 505);
    std::vector<uint64_t> khi2[2], pars[2];
    for (const int kept : {0, 1}) {
        keepCellRays(kept == 1);
        launch();
        g.ncycl = 4;
        EXPECT_EQ(p2fixy(), 0);
        for (int c = 1; c <= std::min<int>(g.lc, 100); ++c)
            khi2[kept].push_back(std::bit_cast<uint64_t>(g.khi2cyc(c)));
        khi2[kept].push_back(std::bit_cast<uint64_t>(g.FO));
        for (int i = 1; i <= g.MP; ++i) pars[kept].push_back(std::bit_cast<uint64_t>(g.parr(i)));
    }
    keepCellRays(true);
    EXPECT_GE(khi2[0].size(), 4u);
    EXPECT_EQ(khi2[0], khi2[1]);
    EXPECT_EQ(pars[0], pars[1]);
}

// The bytes of a file from `from` on.
std::string tailOf(const std::string& file, uintmax_t from) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a khi2 leaves in the program state besides its value.
std::vector<uint64_t> khi2Leftovers() {
    std::vector<uint64_t> v;
    for (double x : {g.A1, g.A2, g.acon, g.acop, g.arg, g.arg2, g.den, g.khi2sum, g.pfe})
        v.push_back(std::bit_cast<uint64_t>(x));
    for (int64_t x : {int64_t{g.khi2km}, int64_t{g.jfich}, int64_t{g.jfcur}, int64_t{g.nupic},
                      int64_t{g.mpic}, int64_t{g.IFF3}, g.nkhi2Evaluations})
        v.push_back(static_cast<uint64_t>(x));
    return v;
}

// Evaluations taken down and run at once give the values, the trace and the program state of the same
// khi2 calls one after another: a sphere averaged over a Schultz-Zimm distribution whose width moves.
TEST_F(SyntheticFit, Khi2BatchEqualsCallsOneAfterAnother) {
    twoDimensional(16.5f, 16.5f);
    background({5, 6});
    install(5, true, {{1e4, 8.5e3, 10}, {3, 3.3, 5}, {0.1, 0.12, 0}}, lawSchultzZimm);
    map(32, 707);
    launch();
    g.khi2Threads = 8;
    g.khi2ThreadsFrom = 0;
    const std::string trace = path("datv/DebugKhi2.txt");
    const double moves[][2] = {{3, 3.1}, {4, 0.13}, {2, 9e3}, {4, 0.11}};
    std::vector<uint64_t> values[2], state[2];
    std::string lines[2];
    for (const int atOnce : {0, 1}) {
        khi2(); // as the cycle's khi2 at the parameters themselves
        const uintmax_t before = std::filesystem::file_size(trace);
        Khi2Batch batch(atOnce == 1 ? 4 : 0);
        EXPECT_EQ(batch.deferred(), atOnce == 1);
        std::vector<int> at;
        for (const auto& [p, v] : moves) {
            const double kept = g.parr(static_cast<int16_t>(p));
            g.parr(static_cast<int16_t>(p)) = v;
            at.push_back(batch.add());
            g.parr(static_cast<int16_t>(p)) = kept;
        }
        batch.run();
        for (int i : at) values[atOnce].push_back(std::bit_cast<uint64_t>(batch.value(i)));
        state[atOnce] = khi2Leftovers();
        lines[atOnce] = tailOf(trace, before);
        g.nkhi2Evaluations -= 5;
    }
    EXPECT_EQ(values[0], values[1]);
    EXPECT_EQ(state[0], state[1]);
    EXPECT_GT(lines[0].size(), 4 * 32 * 32 * 50u);
    EXPECT_EQ(lines[0], lines[1]);

    // Over no more counted pixels than free parameters every khi2 fails: nothing is taken down, and the
    // derivatives stop at the first khi2 with its message.
    for (int32_t j = g.m + 1; j <= g.icomax; ++j) g.varPix(j) = 0;
    EXPECT_FALSE(Khi2Batch(4).deferred());
    g.icurv = 1;
    EXPECT_EQ(pfexy(), 1);
    EXPECT_EQ(forms::shownMessages().size(), 1u);
}

// Whole fits with every cycle's derivatives run at once equal the calls one after another: every cycle's
// khi2, the parameters, the curvature and the files written (the trace, the distribution table), for a
// sphere over a Schultz-Zimm distribution of its width (the width fitted), the same with the trace passing
// its cap during a cycle, and a tilted gen_cylinder seen through the angular-resolution kernel (kept rays).
TEST_F(SyntheticFit, DerivativesAtOnceChangeNoCycle) {
    constexpr uintmax_t kCap = uintmax_t{64} * 1024 * 1024;
    const struct Case {
        const char* name;
        bool cylinder;
        uintmax_t traceBefore; // bytes already in the trace
    } cases[] = {
        {"gen_cylinder", true, 0},
        {"Schultz-Zimm sphere", false, 0},
        {"Schultz-Zimm sphere, trace at its cap", false, kCap - 400000},
    };
    const std::string trace = path("datv/DebugKhi2.txt");
    for (const Case& c : cases) {
        if (c.cylinder) {
            twoDimensional(24.4f, 23.6f);
            angularResolution(0.005f);
            background({5, 6});
            install(12, true, {{1e4, 8.5e3, 10}, {25, 22, 28}, {50, 56, 29}, {4, 4.5, 33}, {3, 2.7, 34}});
        } else {
            twoDimensional(20.5f, 20.5f);
            angularResolution(0);
            background({5, 6});
            install(5, true, {{1e4, 8.5e3, 10}, {3, 3.3, 5}, {0.1, 0.12, 0}}, lawSchultzZimm);
        }
        map(40, 808);
        std::vector<uint64_t> numbers[2];
        std::string files[2];
        for (const int atOnce : {0, 1}) {
            deferKhi2Batches(atOnce == 1);
            g.khi2Threads = atOnce == 1 ? 8 : 1;
            g.khi2ThreadsFrom = 0;
            std::filesystem::remove(trace);
            if (c.traceBefore > 0) {
                writeTextFile(trace, "");
                std::filesystem::resize_file(trace, c.traceBefore); // sparse: its bytes cost nothing
            }
            launch();
            g.nkhi2Evaluations = 0;
            g.ncycl = 3;
            EXPECT_EQ(p2fixy(), 0) << c.name;
            g.icurv = 1;
            g.diagadd = 0;
            EXPECT_EQ(pfexy(), 0) << c.name;
            std::vector<uint64_t>& n = numbers[atOnce];
            for (int k = 1; k <= std::min<int>(g.lc, 100); ++k)
                n.push_back(std::bit_cast<uint64_t>(g.khi2cyc(k)));
            for (double x : {g.FO, g.valKhi2, g.khi2j, g.khi2k}) n.push_back(std::bit_cast<uint64_t>(x));
            for (int i = 1; i <= g.MP; ++i) n.push_back(std::bit_cast<uint64_t>(g.parr(i)));
            for (int j = 1; j <= g.m; ++j)
                for (int i = 1; i <= g.m; ++i) n.push_back(std::bit_cast<uint64_t>(g.AMfull(i, j)));
            const std::vector<uint64_t> left = khi2Leftovers();
            n.insert(n.end(), left.begin(), left.end());
            files[atOnce] = tailOf(trace, c.traceBefore) + "\n--\n" + read("testPinteg.txt");
        }
        deferKhi2Batches(true);
        EXPECT_GE(numbers[0].size(), 10u) << c.name;
        EXPECT_EQ(numbers[0], numbers[1]) << c.name;
        EXPECT_GT(files[0].size(), 1000u) << c.name;
        EXPECT_TRUE(files[0] == files[1]) << c.name;
        if (c.traceBefore > 0) {
            EXPECT_NE(files[0].find("passed 64 MB"), std::string::npos) << c.name;
        }
    }
}

} // namespace
