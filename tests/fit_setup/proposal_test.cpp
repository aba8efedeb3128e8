// The start-parameter proposal on synthetic maps: the values it writes into the fit window's rows, the
// guards of its divisions, the centre search of its buttons, its records and its diagnostic file; and a
// fit started from what it proposes.
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/defaults.h"
#include "app/utilities.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/gradient.h"
#include "fit/model_entry.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/proposal.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/fit_geometry.h"
#include "support/program_dir.h"

namespace {

struct Slot {
    std::string name;
    int16_t model;
    bool centred;
    std::vector<double> values; // layout order: intensity, centre when not centred, shape, width
    std::vector<int16_t> codes;
};

class Proposal : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        ASSERT_EQ(VRQinit(), 0);
        g.graphX.redim(0, 11520);
        g.histoPath = path("tmp/history.txt");
        oneTwoDimensionalFile(32, 32);
    }
    static void beam(float x, float y) {
        g.Centre(g.Nbc + 1) = x;
        g.Centre(g.Nbc + 1 + 20) = y;
    }
    FFit& w() { return forms::form<FFit>(); }

    // The model on the form as the catalogue leaves it: a background of npbck rows, then the slots, every
    // row's value box holding "keep" so that what the proposal leaves alone shows.
    void model(double bck, const std::vector<Slot>& functions, int16_t npbck = 1) {
        w().FitUnLoadAll(); // the rows of a model built before go, as before a new fit type
        g.npbck = npbck;
        g.nptyp(0) = npbck;
        g.MP = 0;
        g.nfunc = 0;
        for (int16_t i = 0; i < npbck; ++i) g.parr(++g.MP) = i == 0 ? bck : 0;
        for (const Slot& s : functions) {
            const int16_t slot = ++g.nfunc;
            g.nfuncx = g.nfunc;
            g.ityp(slot) = s.model;
            g.icetyp(slot) = s.centred ? 0 : 1;
            g.nptyp(slot) = static_cast<int16_t>(s.values.size());
            for (size_t k = 0; k < s.values.size(); ++k) {
                g.iparcode(slot, static_cast<int>(k + 1)) = k < s.codes.size() ? s.codes[k] : 0;
                g.parr(++g.MP) = s.values[k];
            }
            w().CFuncName.Load(slot).Caption(s.name);
        }
        w().FitLoadFuncPar(0, static_cast<int16_t>(g.MP - 1));
        for (int r = 0; r < g.MP; ++r) w().TParValue[r].Text("keep");
    }

    // The map of the first data file: the model at its table values, plus `extra` when given.
    void mapFromModel(int n, const std::function<double(int, int)>& extra = {}) {
        sizeMap(n);
        pwidc();
        for (int x = 1; x <= n; ++x)
            for (int y = 1; y <= n; ++y) {
                g.A1 = x;
                g.A2 = y;
                g.jfich = g.jfcur = 1;
                g.SampleInt(pixelIndex(x, y, 1)) = static_cast<float>(pmodel() + (extra ? extra(x, y) : 0));
            }
    }
    void mapOf(int n, const std::function<double(int, int)>& f) {
        sizeMap(n);
        for (int x = 1; x <= n; ++x)
            for (int y = 1; y <= n; ++y) g.SampleInt(pixelIndex(x, y, 1)) = static_cast<float>(f(x, y));
    }
    static void sizeMap(int n) {
        g.nx = g.ny = n;
        g.inxny = n * n;
    }

    std::string row(int r) { return w().TParValue[r].Text(); }
    double value(int r) { return valText(row(r)); }

    // Fits the map from the rows' values: every row but the background's fitted, bounds v / 3 and 3 v.
    void fitFromRows(const std::vector<int>& fitted) {
        g.icomax = 0;
        g.npixfile = 1000001;
        for (int x = 1; x <= g.nx; ++x)
            for (int y = 1; y <= g.ny; ++y) {
                const int32_t j = ++g.icomax;
                const double v = g.SampleInt(pixelIndex(x, y, 1));
                g.ixPix(j) = x;
                g.iyPix(j) = y;
                g.absPix(j) = j;
                g.aPix(j) = v;
                g.varPix(j) = std::max(v, 1.0);
            }
        g.m = 0;
        for (int16_t i = 1; i <= g.MP; ++i) {
            const double v = value(i - 1);
            g.parr(i) = g.parr0(i) = v;
            g.ipa(i) = 0;
            g.parlim(i, 1) = std::min(v / 3, v * 3);
            g.parlim(i, 2) = std::max(v / 3, v * 3);
            g.ipospar(i) = 1;
        }
        for (const int r : fitted) {
            g.ipa(r + 1) = 1;
            g.lpa(++g.m) = static_cast<int16_t>(r + 1);
        }
        pwidc();
        g.lc = 0;
        g.ncycl = 100;
        g.pre = 0.001;
        ASSERT_EQ(p2fixy(), 0);
    }

    std::vector<std::string> totoLines() {
        std::vector<std::string> lines;
        std::string text = read("datv/toto.txt"), line;
        for (const char c : text) {
            if (c == '\r') continue;
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }
};

const Slot gaussCentred{"2D_gauss", 1, true, {1000, 6, 4}, {10, 5, 5}};

TEST_F(Proposal, GaussianWidthsAndBackgroundThenTheFitConverges) {
    model(10, {gaussCentred});
    mapFromModel(64);
    EXPECT_EQ(w().CproposeStPar_f(), 0);
    EXPECT_EQ(row(0), "10");
    EXPECT_EQ(w().TParLL[0].Text(), plainText(10.0f / 3));
    EXPECT_EQ(w().TParHL[0].Text(), "30");
    EXPECT_FLOAT_EQ(g.bckgValue, 10);
    EXPECT_NEAR(value(1), 1000, 100);
    EXPECT_NEAR(value(2), 6, 0.6);
    EXPECT_NEAR(value(3), 4, 0.4);
    EXPECT_NEAR(g.wX, 6, 0.6);
    EXPECT_NEAR(g.wY, 4, 0.4);

    fitFromRows({1, 2, 3});
    EXPECT_NEAR(g.parr(2), 1000, 1);
    EXPECT_NEAR(g.parr(3), 6, 0.01);
    EXPECT_NEAR(g.parr(4), 4, 0.01);
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
}

TEST_F(Proposal, PowerLawExponent) {
    beam(32.5f, 32.5f); // no cell at the singular centre
    model(5, {{"iso_power", 3, true, {2e4, 3}, {10, 7}}});
    mapFromModel(64);
    w().CproposeStPar_f();
    EXPECT_NEAR(value(2), 3, 0.2);
    // The border still holds some of the power law: the background comes out a little high.
    EXPECT_NEAR(value(0), 5, 1);
}

// Spheres of three radii on a map with a beam stop and noise: the proposal reads the Guinier law of the
// form factor, exp(-(q / p1)² / 5), before its first zero, and proposes p1 itself; the fit from there
// finds the sphere.
TEST_F(Proposal, SphereRadius) {
    beam(64.5f, 64.5f);
    for (const double p1 : {2.5, 4.0, 6.0}) {
        SCOPED_TRACE(p1);
        model(7, {{"sphere", 5, true, {1e4, p1}, {10, 5}}});
        mapFromModel(128);
        uint64_t seed = 99;
        auto uniform = [&] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return (static_cast<double>(seed >> 11) + 0.5) / 9007199254740992.0;
        };
        for (int x = 1; x <= 128; ++x)
            for (int y = 1; y <= 128; ++y) {
                float& v = g.SampleInt(pixelIndex(x, y, 1));
                if (std::hypot(x - 64.5, y - 64.5) < 4) { // the beam stop
                    v = 0;
                    continue;
                }
                const double normal =
                    std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
                v = static_cast<float>(v + std::sqrt(5 * v + 4) * normal);
            }
        w().CproposeStPar_f();
        EXPECT_NEAR(value(2), p1, 0.2 * p1);
        EXPECT_NEAR(value(1), 1e4, 0.5e4);
        EXPECT_NEAR(g.wX, value(2), 0.2 * value(2));
        EXPECT_NEAR(g.wY, value(2), 0.2 * value(2));

        fitFromRows({1, 2});
        EXPECT_NEAR(g.parr(3), p1, 0.02 * p1);
    }
}

TEST_F(Proposal, SecondPowerLawGetsItsOwnRows) {
    // Centred anisotropic power law, then an isotropic one: rows 1-3 and 4-5.
    model(5,
          {{"aniso_power", 4, true, {2e4, 1.5, 3}, {10, 11, 7}}, {"iso_power", 3, true, {50, 2}, {10, 7}}});
    beam(32.5f, 32.5f);
    mapFromModel(64);
    w().CproposeStPar_f();
    for (int r = 1; r <= 5; ++r) EXPECT_NE(row(r), "keep") << r;
    EXPECT_GT(value(2), 0);

    // A negligible second power law leaves function 1's values as they are without it: each half of the
    // profile's line is fitted as a line of its own.
    std::vector<double> alone;
    model(5, {{"aniso_power", 4, true, {2e4, 1.5, 3}, {10, 11, 7}}});
    mapFromModel(64);
    w().CproposeStPar_f();
    for (int r = 1; r <= 3; ++r) alone.push_back(value(r));
    model(5,
          {{"aniso_power", 4, true, {2e4, 1.5, 3}, {10, 11, 7}}, {"iso_power", 3, true, {1e-9, 2}, {10, 7}}});
    mapFromModel(64);
    w().CproposeStPar_f();
    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(value(r), alone[r - 1], 0.1 * alone[r - 1]) << r;
    EXPECT_NEAR(alone[2], 3, 0.2);

    // The second function not centred: its centre rows stay as they were, the exponent goes after them.
    model(5, {{"aniso_power", 4, true, {2e4, 1.5, 3}, {10, 11, 7}},
              {"iso_power", 3, false, {50, 32.5, 32.5, 2}, {10, 1, 2, 7}}});
    w().CproposeStPar_f();
    EXPECT_NE(row(4), "keep");
    EXPECT_EQ(row(5), "keep");
    EXPECT_EQ(row(6), "keep");
    EXPECT_NE(row(7), "keep");
}

TEST_F(Proposal, DistributionWidthAndInclinedBackground) {
    // A size distribution after the two widths.
    model(10, {{"2D_gauss", 1, true, {1000, 6, 4, 0.1}, {10, 5, 5, 0}}});
    g.idisp(1) = 1;
    g.nptyp(1) = 4;
    mapOf(64, [](int x, int y) {
        return 10 + 1000 * std::exp(-std::pow((x - 32) / 6.0, 2) - std::pow((y - 32) / 4.0, 2));
    });
    w().CproposeStPar_f();
    EXPECT_EQ(row(4), "0.1");
    g.idisp(1) = 0;

    // An inclined background: its slopes keep their values, the function's rows start after them.
    model(10, {gaussCentred}, 3);
    w().CproposeStPar_f();
    EXPECT_EQ(row(0), "10");
    EXPECT_EQ(row(1), "keep");
    EXPECT_EQ(row(2), "keep");
    EXPECT_NEAR(value(3), 1000, 100);
    EXPECT_NEAR(value(4), 6, 0.6);
    EXPECT_NEAR(value(5), 4, 0.4);
}

// Maps on which a formula of the proposal would divide by zero: the rows of that family keep the user's
// values (an empty border keeps the background row and the user's background stands in), the file is
// written, nothing is shown.
TEST_F(Proposal, UndefinedValuesKeepTheRows) {
    struct Case {
        const char* what;
        std::function<double(int, int)> map;
        bool backgroundKept, functionKept;
    };
    const double B = 10;
    const std::vector<Case> cases = {
        {"empty border lines",
         [](int x, int y) {
             return x < 3 || y < 3 || x > 62 || y > 62
                        ? 0
                        : 1000 * std::exp(-std::pow((x - 32) / 6.0, 2) - std::pow((y - 32) / 4.0, 2));
         },
         true, false},
        // P = 1 at distance 3 along X (band rows 31..33): ln P = 0 as a weight.
        {"a profile value of 1",
         [&](int x, int y) {
             if (std::abs(x - 32) == 3 && std::abs(y - 32) <= 1) return B + 1;
             return B + 1000 * std::exp(-std::pow((x - 32) / 6.0, 2) - std::pow((y - 32) / 4.0, 2));
         },
         false, true},
        // One usable bin along X: a line through a single abscissa.
        {"one abscissa", [&](int x, int y) { return std::abs(x - 32) == 3 ? B + 5 : B; }, false, true},
    };
    for (const Case& c : cases) {
        model(B, {gaussCentred});
        std::remove(path("datv/toto.txt").c_str());
        mapOf(64, c.map);
        EXPECT_EQ(w().CproposeStPar_f(), 0) << c.what;
        EXPECT_EQ(row(0) == "keep", c.backgroundKept) << c.what;
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(row(r) == "keep", c.functionKept) << c.what << " row " << r;
        const std::string toto = read("datv/toto.txt");
        EXPECT_FALSE(toto.empty()) << c.what;
        EXPECT_EQ(toto.find("inf"), std::string::npos) << c.what;
        EXPECT_EQ(toto.find("nan"), std::string::npos) << c.what;
    }
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
}

TEST_F(Proposal, CentreFarOffTheMap) {
    // A not-centred function whose centre lies far outside the map: no bin beyond the profile, no value.
    for (const double far : {1e4, -3e5, 1e30}) {
        model(10, {{"2D_gauss", 1, false, {1000, far, far, 6, 4}, {10, 1, 2, 5, 5}}});
        mapOf(64, [](int x, int y) {
            return 10 + 1000 * std::exp(-std::pow((x - 32) / 6.0, 2) - std::pow((y - 32) / 4.0, 2));
        });
        EXPECT_EQ(w().CproposeStPar_f(), 0) << far;
        EXPECT_EQ(row(4), "keep") << far;
        EXPECT_FALSE(read("datv/toto.txt").empty());
    }
}

TEST_F(Proposal, DiagnosticFile) {
    model(10, {gaussCentred});
    mapFromModel(64);
    w().CproposeStPar_f();
    const std::vector<std::string> lines = totoLines();
    // Two lines, 34 bins, a blank, two lines, 34 bins, a blank; no third block without an anisotropy.
    ASSERT_EQ(lines.size(), 74u);
    EXPECT_EQ(lines[0].rfind("betax0 =", 0), 0u);
    EXPECT_EQ(lines[1].rfind("betax1 =", 0), 0u);
    EXPECT_EQ(lines[2].rfind("1   ", 0), 0u);
    EXPECT_EQ(lines[21], "0"); // bin 20: no profile value
    EXPECT_EQ(lines[36], " ");
    EXPECT_EQ(lines[37].rfind("betay0 =", 0), 0u);
    EXPECT_EQ(lines[73], " ");

    // A one-dimensional fit runs no regression: the slopes are 0 and their derived values have none.
    g.idimfunc = 1;
    model(10, {gaussCentred});
    w().CproposeStPar_f();
    const std::vector<std::string> flat = totoLines();
    EXPECT_EQ(flat[1], "betax1 =0  wX=none");
    EXPECT_EQ(flat[38], "betay1 =0  wY=none");
    EXPECT_EQ(row(1), "keep");
}

// The button's centre search: a peak 10 cells from the beam centre with a beam catcher of 4 cells is off
// the centre (10 > 4 + 1 + 4), at 9 cells it is not.
TEST_F(Proposal, OffCentrePeakThreshold) {
    g.EradBC = 4;
    g.nseqrank = 1; // a serial run being prepared: no launch after the proposal
    for (const int distance : {10, 9}) {
        model(10, {{"2D_gauss", 1, false, {1000, 32, 32, 1.5, 1.5}, {10, 1, 2, 5, 5}}});
        mapOf(64, [&](int x, int y) {
            return 10 +
                   1000 * std::exp(-std::pow((x - 32 - distance) / 1.5, 2) - std::pow((y - 32) / 1.5, 2));
        });
        w().CproposeStPar_Click();
        EXPECT_EQ(g.sOffCentre, distance == 10 ? "yes" : "no") << distance;
        EXPECT_NEAR(g.parr(3), 32 + distance, 1e-3) << distance;
        EXPECT_NEAR(g.parr(4), 32, 1e-3) << distance;
        EXPECT_EQ(row(2), plainText(32.0 + distance)) << distance;
        EXPECT_EQ(row(3), "32") << distance;
        EXPECT_GT(g.wX, 0.5);
    }
    // Each click recorded the proposal; the serial-run step once.
    const std::string history = read("tmp/history.txt");
    EXPECT_EQ(history, "ProposeParam\r\n \r\nProposeParam\r\n \r\n");
    EXPECT_EQ(read("datv/store_seq.txt"), "ProposeParam\r\n");
    EXPECT_EQ(g.istepSeq, 6);
}

TEST_F(Proposal, CentredFunctionKeepsItsShapeParameters) {
    // No search for a centred function: its parameters 3 and 4 are widths, not a centre.
    g.nseqrank = 1;
    model(10, {gaussCentred});
    mapFromModel(64);
    w().Cproposeandrun_Click();
    EXPECT_DOUBLE_EQ(g.parr(3), 6);
    EXPECT_DOUBLE_EQ(g.parr(4), 4);
    EXPECT_NEAR(value(2), 6, 0.6);
    EXPECT_EQ(g.sOffCentre, ""); // only "Propose start parameters" decides it
}

TEST_F(Proposal, PolarClassGetsRadiusAndAngle) {
    g.ifonc = 330;
    g.ifitclass = 3;
    g.nseqrank = 1;
    model(10, {{"2D_gauss", 1, false, {1000, 0, 0, 1.5, 1.5}, {10, 3, 4, 5, 6}}});
    mapOf(64, [](int x, int y) {
        return 10 + 1000 * std::exp(-std::pow((x - 32) / 1.5, 2) - std::pow((y - 42) / 1.5, 2));
    });
    w().CproposeStPar_Click();
    EXPECT_NEAR(g.parr(3), 10, 1e-3);
    EXPECT_NEAR(g.parr(4), 90, 1e-3);
    EXPECT_EQ(row(2), "10");
    EXPECT_EQ(row(3), "90");
    const auto [x, y] = proposal::cellCentre(10, 270);
    EXPECT_NEAR(x, 32, 1e-9);
    EXPECT_NEAR(y, 22, 1e-9);
}

TEST_F(Proposal, ReplayWithoutASearchTakesEmptyAsNo) {
    model(10, {gaussCentred});
    mapFromModel(64);
    g.sOffCentre = "no";
    replayProposeParamRecord();
    std::vector<std::string> expected;
    for (int r = 0; r <= 3; ++r) expected.push_back(row(r));
    ASSERT_NE(expected[1], "keep");

    model(10, {gaussCentred});
    g.sOffCentre = "";
    g.wX = g.wY = 0;
    EXPECT_EQ(serialProposeParamStep(), 0);
    for (int r = 0; r <= 3; ++r) EXPECT_EQ(row(r), expected[r]) << r;
    EXPECT_FALSE(fileExists(path("tmp/history.txt"))); // a replay records nothing
}

} // namespace

#include "fit_setup/fit_model_fixture.h"
#include "input_classic/fenterdata.h"
#include "masking/distributions.h"
#include "masking/ffilter.h"
#include "support/classic_input.h"

namespace {

// The sample set (spheres of radius 150 A with a 5 % spread, wavelength 6 A, 2000 mm, cells of 5 mm), the
// ring of 5 to 60 cells of the README selected, and a centred sphere on the fit window. Its width p1 is in
// cells: L = q R = r / p1, q per cell 2 pi cell / (wavelength distance), so 150 A is 2.55 cells.
class ProposalOnTheSample : public ClassicSampleTest {
protected:
    static constexpr double kCellsOf150A = 6.0 * 2000 / (2 * 3.14159265358979 * 5 * 150);
    static double angstrom(double p1) { return 6.0 * 2000 / (2 * 3.14159265358979 * 5 * p1); }

    // The rows of a sphere, with a Schultz-Zimm distribution of its size when `dispersion`.
    FFit& sphere(bool dispersion) {
        g.LCCalMeth = "cell_by_cell";
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        FFilter& filter = forms::form<FFilter>();
        filter.CFilter.Text("sector_Radius");
        filter.CFilter_Click();
        const char* boxes[] = {"0", "360", "5", "60"};
        for (int i = 0; i < 4; ++i) filter.Tfilter[i].Text(boxes[i]);
        EXPECT_EQ(filter.FCOK_f(), FFilter::kApplied);

        g.ifonc = 210;
        g.ifitclass = 2;
        g.idimfunc = 2;
        g.npbck = 1;
        g.nfunc = g.nfuncx = 1;
        g.MP = dispersion ? 4 : 3;
        g.ityp(1) = 5;
        g.icetyp(1) = 0;
        g.nptyp(1) = dispersion ? 3 : 2;
        g.iparcode(1, 1) = 10;
        g.iparcode(1, 2) = 5;
        if (dispersion) {
            g.idisp(1) = 1;
            g.idistrib(1) = 2;
            g.idispar(4, 1) = 1;
            g.idispar(4, 2) = 2;
        }
        FFit& w = forms::form<FFit>();
        w.CFuncName.Load(1).Caption("sphere");
        w.FitLoadFuncPar(0, static_cast<int16_t>(g.MP - 1));
        return w;
    }

    // Every parameter fitted from `start` within bounds `factor` below and above `bounds`.
    static void fit(const std::vector<double>& start, const std::vector<double>& bounds, double factor,
                    int32_t cycles) {
        g.m = 0;
        for (int16_t i = 1; i <= g.MP; ++i) {
            g.parr(i) = g.parr0(i) = start[i - 1];
            g.ipa(i) = 1;
            g.lpa(++g.m) = i;
            g.parlim(i, 1) = bounds[i - 1] / factor;
            g.parlim(i, 2) = bounds[i - 1] * factor;
            g.ipospar(i) = 1;
        }
        if (g.MP == 4) {
            g.ipdistrib(1) = static_cast<float>(g.parr(4));
            distribWeights(1);
        }
        pwidc();
        g.lc = 0;
        g.ncycl = cycles;
        g.pre = 0.01;
        ASSERT_EQ(p2fixy(), 0);
    }
};

// The proposal reads the sample's spheres within a fifth of their width, and a sphere with a Schultz
// distribution fitted from there finds the radius; the distribution's width is not checked (it ends on the
// lower bound the proposed 0.1 leaves it).
TEST_F(ProposalOnTheSample, SphereWithSchultzDistribution) {
    FFit& w = sphere(true);
    w.CproposeStPar_f();
    std::vector<double> start;
    for (int r = 0; r < 4; ++r) start.push_back(valText(w.TParValue[r].Text()));
    EXPECT_NEAR(start[2], kCellsOf150A, 0.2 * kCellsOf150A);
    ASSERT_DOUBLE_EQ(start[3], 0.1);

    fit(start, start, 10, 100);
    finalEvaluation(); // as RUN FIT ends it
    EXPECT_NEAR(angstrom(g.parr(3)), 150, 7.5);
}

// The README's walk-through: 30000 and 3 typed (bounds a third and three times each), then "Propose start
// parameters" and the fit of 20 cycles that "and run" starts. The proposed width lies within the typed
// bounds, and the fit ends well on the sample's spheres.
TEST_F(ProposalOnTheSample, ProposeAndRunAsTheReadmeDoes) {
    FFit& w = sphere(false);
    w.CproposeStPar_f();
    std::vector<double> start;
    for (int r = 0; r < 3; ++r) start.push_back(valText(w.TParValue[r].Text()));
    const std::vector<double> typed = {start[0], 30000, 3};
    EXPECT_GT(start[2], 1);
    EXPECT_LT(start[2], 9);

    fit(start, typed, 3, 20);
    EXPECT_EQ(finalEvaluation(), "");
    EXPECT_EQ(g.ifitstat, 2);
    EXPECT_NEAR(angstrom(g.parr(3)), 150, 7.5);
    EXPECT_LT(g.FO, 2);
}

// "Propose start parameters" on a one-dimensional sphere fills the background and leaves the intensity and
// the width at 0 between bounds of 0 and 0. The run of 0 cycles after it says why no minimum or error can
// be given, in the panel and the message alike, and final_matrix.txt holds its whole report with that line.
TEST_F(ProposalOnTheSample, AOneDimensionalProposalLeavesNoRoomAndTheEvaluationSaysSo) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    Form3& w = forms::form<Form3>();
    w.Cfit_Click();
    FFit& fit = forms::form<FFit>();
    fit.ComboFitType.Text("1_dimension");
    fit.ComboFitType_Click();
    fit.Cbackground_Click();
    typeValue(0, "7");
    ASSERT_TRUE(chooseFunction("sphere"));
    fit.CproposeStPar_Click();
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(valText(fit.TParValue[r].Text()), 0) << r;
        EXPECT_EQ(valText(fit.TParHL[r].Text()), 0) << r;
    }
    fit.ComboCyclesNb.Text("0");
    fit.ComboCyclesNb_Click();
    fit.FitOK_Click();
    forms::clearMessages();
    fit.FitOK_Click(); // the confirming click runs the 0 cycles

    const std::string items =
        "parameter 2 (Intensity) at 0 within bounds 0 to 0 and parameter 3 (width) at 0 "
        "within bounds 0 to 0";
    const std::string why = "errors unavailable: " + items +
                            ": with no room to move there is no minimum to find and no error to give: give "
                            "each a start value with room between its bounds, or fix it";
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{why});
    const std::string note = "no room to move: parameter 2 (Intensity) and parameter 3 (width)";
    EXPECT_EQ(w.Lkhi2[2].Caption(), "eval: " + note);
    EXPECT_TRUE(w.Lkhi2[2].Visible());
    const std::string report = read("final_matrix.txt");
    EXPECT_NE(report.find("\r\nResults quality\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\n" + why + "\r\nparameters  1st_der   error    error+    error-    errorc\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("final evaluation: " + note + "\r\n"), std::string::npos) << report;
}

} // namespace
