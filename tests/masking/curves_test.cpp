#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/defaults.h"
#include "fit/khi2.h"
#include "fit/model_entry.h"
#include "graphics/curve_colours.h"
#include "masking/curves.h"
#include "masking/curves_kernel.h"
#include "masking/pixel_collector.h"
#include "masking/q_conversions.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "support/sphere_model.h"
#include "workspace/form3.h"

namespace {

struct Pixel {
    int32_t x, y;
    double key, a, var, w = 1.0;
};

void setPixels(const std::vector<Pixel>& pixels) {
    g.icomax = static_cast<int32_t>(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const long p = static_cast<long>(i) + 1;
        g.ixPix(p) = pixels[i].x;
        g.iyPix(p) = pixels[i].y;
        g.absPix(p) = pixels[i].key;
        g.aPix(p) = pixels[i].a;
        g.varPix(p) = pixels[i].var;
        g.wPix(p) = pixels[i].w;
    }
    g.pixelListGen = 0; // new lists
}

// Two-dimensional data of `files` files of 128 x 128 cells centred at (64, 64), a filter of type `imask`,
// the abscissa in cells (one bin per cell from 0), the plain intensity: what pgrg leaves before the
// regrouping.
void detector(int16_t imask, int32_t files = 1) {
    g.Nbc = 4;
    g.idimf = g.idimformat = 2;
    g.nx = g.ny = 128;
    g.ndlu = files;
    g.imult = 2;
    g.imask = imask;
    g.npcurve = 360;
    g.pil = 1.0;
    g.ratioCellDist = 0.01;
    for (int f = 1; f <= files; ++f) {
        g.Centre(g.Nbc + f) = 64;
        g.Centre(g.Nbc + f + 20) = 64;
        g.ratioEmb(g.Nbc + f) = 1;
        g.angsolr(f) = 1;
    }
    g.iiq = 1;
    g.iscalAbs = g.iscalOrdi = 1;
    g.xyscale(1) = 1;
    g.xmin = 0;
    g.qext = "OFF";
    g.ixyrgt = 1;
}

// What pgrg sets up before its calculator.
int16_t regroup2D() {
    g.ncurvfile = curvesPerFile();
    g.npixfile = g.imult >= 2 ? static_cast<int32_t>(std::nearbyint(1000001.0 / g.ndlu)) : 0;
    g.icodsave = g.icod;
    g.ifoncsave = g.ifonc;
    g.agopm = g.agopp = g.Ragopm = g.Ragopp = g.denom = 0;
    for (long i = 1; i <= 11520; ++i) g.errnt(i) = g.wnt(i) = g.bnt(i) = 0;
    return PGRGCALC2();
}

double totalWeight() {
    double total = 0;
    for (long b = 1; b <= 11520; ++b) total += g.wnt(b);
    return total;
}

// The scattering vector of cell (x, y) of the detector() files.
qconv::Q3 qOfCell(float x, float y) {
    return qconv::pixelQ(x, y, 64, 64, 1.0, 0.01, 1.0f);
}

// A model that is there (MP parameters) but gives 0 everywhere: a model family without functions.
void zeroModel(int16_t parameters) {
    g.MP = parameters;
    g.m = 0;
    g.idimfunc = 0;
}

} // namespace

class Regrouping : public ProgramDirTest {};

TEST_F(Regrouping, EachBinIsTheWeightedMeanOfItsPixels) {
    detector(1);
    // Column 10: three cells; column 11: one cell of weight one half.
    setPixels({{10, 30, 10, 4, 1}, {10, 31, 10, 6, 4}, {10, 40, 10, 11, 9}, {11, 30, 11, 8, 16, 0.5}});
    ASSERT_EQ(regroup2D(), 0);

    EXPECT_FLOAT_EQ(g.ant(10), 7.0f);
    EXPECT_FLOAT_EQ(g.sumnt(10), 21.0f);
    EXPECT_FLOAT_EQ(g.wnt(10), 3.0f);
    EXPECT_FLOAT_EQ(g.rnt(10), std::sqrt(14.0f) / 3);
    EXPECT_FLOAT_EQ(g.errnt(10), (1.0f + 2 + 3) / 3);
    EXPECT_FLOAT_EQ(g.qnt(10), (qOfCell(10, 30).q + qOfCell(10, 31).q + qOfCell(10, 40).q) / 3);
    EXPECT_FLOAT_EQ(g.qxnt(10), (qOfCell(10, 30).qx + qOfCell(10, 31).qx + qOfCell(10, 40).qx) / 3);
    EXPECT_FLOAT_EQ(g.qynt(10), (qOfCell(10, 30).qy + qOfCell(10, 31).qy + qOfCell(10, 40).qy) / 3);
    EXPECT_FLOAT_EQ(g.xnt(10), 10.0f);
    EXPECT_FLOAT_EQ(g.amt(10), 7.0f);
    EXPECT_EQ(g.jfnt(10), 1);
    EXPECT_EQ(g.graphX(10), 10.0f);
    // A weight counts in the sums but a single pixel's mean is its own value.
    EXPECT_FLOAT_EQ(g.ant(11), 8.0f);
    EXPECT_FLOAT_EQ(g.sumnt(11), 4.0f);
    EXPECT_FLOAT_EQ(g.rnt(11), std::sqrt(8.0f) / 0.5f);
    EXPECT_EQ(g.wnt(12), 0.0f);
    EXPECT_EQ(g.ixyrgt, 2);
    EXPECT_EQ(g.iylim, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(g.ymax), 1.1f * 8.0f);
    // No model: the listing holds the count alone.
    EXPECT_EQ(read("selected_pixels.txt"), "4\r\n");
}

TEST_F(Regrouping, TwoRectanglesGoAlongXThenAlongY) {
    detector(5);
    g.iiq = 2; // Q abscissa: the first rectangle measures Qx, the second Qy
    g.xyscale(1) = 1000;
    setPixels({{74, 30, 74, 5, 1}, {30, 84, 360 + 84, 7, 1}});
    ASSERT_EQ(regroup2D(), 0);

    const qconv::Q3 first = qconv::pixelQ(74, 30, 64, 64, 1.0, 0.01, 1.0f);
    const qconv::Q3 second = qconv::pixelQ(30, 84, 64, 64, 1.0, 0.01, 1.0f);
    const long b1 = std::lround(std::nearbyint(1000.0 * first.qx));
    const long b2 = 360 + std::lround(std::nearbyint(1000.0 * second.qy));
    EXPECT_FLOAT_EQ(g.ant(b1), 5.0f);
    EXPECT_FLOAT_EQ(g.ant(b2), 7.0f);
    float total = 0;
    for (long i = 1; i <= 11520; ++i) total += g.wnt(i);
    EXPECT_EQ(total, 2.0f);
}

// Bins of a later file start after the curves of the file before; a pixel whose abscissa lies beyond its
// curve (here 2 bins per cell from column 181 on), or whose key lies beyond its file's curves, is dropped,
// not put into the bins of the next curve or of the next file.
TEST_F(Regrouping, FilesKeepToTheirOwnBins) {
    struct Case {
        int16_t imask;
        int32_t files;
        int32_t file;  // of the pixels below
        long firstBin; // of that file's curve
        int curves;    // of each file
    };
    for (const Case c : {Case{1, 2, 2, 361, 1}, Case{1, 3, 3, 721, 1}, Case{5, 2, 2, 721, 2}}) {
        SCOPED_TRACE(c.imask * 100 + c.files * 10 + c.file);
        SetUp();
        detector(c.imask, c.files);
        g.xyscale(1) = 2;
        const double span = std::nearbyint(1000001.0 / c.files);
        const double base = span * (c.file - 1);
        setPixels({{20, 50, 20, 3, 1},
                   {20, 51, base + 20, 9, 1},
                   {200, 52, 200, 100, 1},
                   {200, 53, base + 200, 200, 1},
                   // of the file before, in a curve it does not have: it would fall on the pixel above
                   {20, 54, span * (c.file - 2) + 360.0 * c.curves + 20, 50, 1}});
        ASSERT_EQ(regroup2D(), 0);
        EXPECT_FLOAT_EQ(g.ant(40), 3.0f);
        EXPECT_FLOAT_EQ(g.ant(c.firstBin + 39), 9.0f);
        EXPECT_EQ(g.jfnt(c.firstBin + 39), c.file);
        EXPECT_EQ(totalWeight(), 2.0) << "the pixels of column 200 lie beyond 360 bins";
    }
}

// The khi2 parts that the results panel adds up are the fit's khi2: its points (a pixel beyond its curve
// counts, one of zero variance does not), its file factors (none while the files are calculated side by
// side; in the comparison modes the file's intensity ratio, over its forced ratio in mode 5) and its robust
// weights. The model (0) lies above the negative intensity and below the others.
TEST_F(Regrouping, TheKhi2PartsAreTheFitsKhi2) {
    struct Case {
        const char* name;
        int16_t imult;
        const char* robust;
        double agopm, agopp; // times the 4 points counted (m = 0)
    };
    const double huber = 1.345 * 1.345;
    for (const Case& c :
         {Case{"side by side", 2, "none", 1, 1 + 1 + 4}, Case{"embedded", 4, "none", 1, 1 + 9 + 4},
          Case{"embedded, forced ratios", 5, "none", 4, 4 + 2.25 + 16},
          Case{"side by side, Huber", 2, "Huber", 1, 1 + 1 + huber}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        detector(1, 2);
        g.imult = c.imult;
        g.sRobustFit = c.robust;
        g.ratioEmb(6) = 3;
        g.angsolr(1) = 0.5f;
        g.angsolr(2) = 2;
        g.xyscale(1) = 2; // column 200 lies beyond the 360 bins of its curve
        zeroModel(1);
        setPixels({{20, 50, 20, 2, 4},
                   {20, 51, 500000 + 20, 5, 25},
                   {20, 52, 20, -3, 9},
                   {200, 53, 200, 4, 4},
                   {20, 54, 20, 7, 0}});
        ASSERT_EQ(regroup2D(), 0);
        EXPECT_DOUBLE_EQ(g.agopm, c.agopm / 4);
        EXPECT_DOUBLE_EQ(g.agopp, c.agopp / 4);
        const double fitted = khi2();
        EXPECT_DOUBLE_EQ(g.agopm + g.agopp, fitted);
        EXPECT_EQ(g.khi2km, 4);
        EXPECT_EQ(g.jfnt(400), 2);
        if (c.imult == 4) {
            // The residuals of the curves drawn, as the khi2 scales them.
            EXPECT_DOUBLE_EQ(g.Ragopm, 3.0 / 38);
            EXPECT_DOUBLE_EQ(g.Ragopp, (2.0 + 15 + 7) / 38);
        }
        if (c.imult == 2 && c.robust == std::string("none")) {
            EXPECT_EQ(read("selected_pixels.txt"),
                      "5\r\n20 50 2 4 1\r\n20 51 5 25 1\r\n20 52 -3 9 1\r\n20 54 7 0 1\r\n");
        }
    }
}

// A pixel of intensity 0 goes into the sums and the variance total but is not counted: with a model of
// four parameters, four counted pixels are too few, five are enough.
TEST_F(Regrouping, ZeroIntensityIsNotCountedAgainstTheModel) {
    for (const double fifth : {0.0, 1.0}) {
        SCOPED_TRACE(fifth);
        SetUp();
        detector(1);
        zeroModel(4);
        setPixels({{10, 1, 10, 1, 1},
                   {10, 2, 10, 2, 1},
                   {11, 1, 11, 3, 1},
                   {11, 2, 11, 4, 1},
                   {12, 1, 12, fifth, 1}});
        const int16_t status = regroup2D();
        if (fifth == 0) {
            EXPECT_EQ(status, 1);
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_EQ(forms::shownMessages()[0], "The number of data points is too small");
            EXPECT_EQ(g.ixyrgt, 1);
            EXPECT_FLOAT_EQ(g.ant(10), 3.0f) << "the sums stay undivided";
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(forms::shownMessages().empty());
            EXPECT_FLOAT_EQ(g.ant(10), 1.5f);
        }
        EXPECT_DOUBLE_EQ(g.denom, 5.0);
        EXPECT_FLOAT_EQ(g.wnt(12), 1.0f);
    }
}

TEST_F(Regrouping, InverseOrdinateTakesNoErrorFromANearZeroIntensity) {
    detector(1);
    g.iscalOrdi = 3;
    setPixels({{10, 1, 10, 1e-31, 4}, {10, 2, 10, 2, 4}});
    ASSERT_EQ(regroup2D(), 0);
    EXPECT_FLOAT_EQ(g.errnt(10), 0.25f); // (0 + 2 / 2²) / 2
    EXPECT_FLOAT_EQ(g.ant(10), static_cast<float>((1e5 + 0.5) / 2));
    // What a one-dimensional model is fitted to: the plain mean intensity, whatever the ordinate shown.
    EXPECT_FLOAT_EQ(g.amt(10), 1.0f);
}

// However many threads, and whether the table of the pixels was kept or built anew, the curves are the same
// bit for bit.
TEST_F(Regrouping, ThreadsAndTheKeptTableChangeNothing) {
    detector(3);
    g.nx = g.ny = 320;
    g.Centre(5) = 160.3f;
    g.Centre(25) = 158.6f;
    g.iiq = 2;
    g.xyscale(1) = 200;
    g.iscalOrdi = 6;
    g.ibacksub = 1;
    g.bckGraph = 0.7f;
    std::vector<Pixel> pixels;
    for (int x = 1; x <= 320; ++x)
        for (int y = 1; y <= 320; ++y) {
            const double r = std::hypot(x - 160.3, y - 158.6);
            const double a = 1000 / (1 + r * r / 900) + std::fmod(x * 7.31 + y * 3.17, 5.0);
            pixels.push_back({x, y, r, a, a * 1.1, 0.04 * (1 + (x * y) % 25)});
        }
    setPixels(pixels);

    struct Curves {
        std::vector<float> a[9];
    };
    auto run = [&](int threads, bool fresh) {
        g.regroupThreads = static_cast<int16_t>(threads);
        if (fresh) g.pixelListGen = 0;
        EXPECT_EQ(regroup2D(), 0);
        Curves c;
        const Array1<float>* arrays[] = {&g.ant, &g.errnt, &g.qnt,   &g.qxnt, &g.qynt,
                                         &g.xnt, &g.rnt,   &g.sumnt, &g.wnt};
        for (int k = 0; k < 9; ++k) c.a[k].assign(arrays[k]->begin(), arrays[k]->end());
        return c;
    };
    const Curves one = run(1, true);
    int filled = 0;
    for (float w : one.a[8]) filled += w != 0;
    EXPECT_GT(filled, 150);
    for (const auto& [threads, fresh] :
         std::vector<std::pair<int, bool>>{{1, false}, {8, true}, {8, false}, {3, true}}) {
        const Curves other = run(threads, fresh);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(std::memcmp(one.a[k].data(), other.a[k].data(), one.a[k].size() * sizeof(float)), 0)
                << "array " << k << " with " << threads << " threads" << (fresh ? "" : ", kept table");
    }
}

// A sector_Radius filter on n x n cells centred at (xc, yc) of the first file, 6 Å at 2 m with 5 mm cells,
// the graph in Q.
static void ringDetector(int32_t n, float xc, float yc, int32_t files) {
    detector(3, files);
    g.nx = g.ny = n;
    g.Centre(5) = xc;
    g.Centre(25) = yc;
    g.pil = 2 * 3.14159265358979 / 6;
    g.ratioCellDist = 5.0 / 2000;
    g.iiq = 2;
}

// Every pixel lands in the bin that the cell's scattering vector and the abscissa transform give, taken
// step by step as the program's own routines do, for each abscissa the graph offers.
TEST_F(Regrouping, EveryPixelLandsInTheBinOfItsOwnScatteringVector) {
    ringDetector(320, 160.3f, 158.6f, 1);
    std::vector<Pixel> pixels;
    for (int x = 1; x <= 320; ++x)
        for (int y = 1; y <= 320; ++y) pixels.push_back({x, y, 10, 1, 1, 1.0});
    const struct {
        int16_t kind;
        float scale;
        double xmin;
    } abscissae[] = {{1, 600, 0}, {2, 1000, 0}, {5, 3, 0}, {7, 60, -6}, {1, 6173.21f, 0.0123}};
    for (const auto& a : abscissae) {
        setPixels(pixels);
        g.iscalAbs = a.kind;
        g.xyscale(1) = a.scale;
        g.xmin = a.xmin;
        ASSERT_EQ(regroup2D(), 0);
        std::vector<double> expected(361, 0.0);
        const float start = static_cast<float>(a.xmin * a.scale);
        for (const Pixel& p : pixels) {
            const float u = pixToQxy(0, static_cast<float>(p.x), static_cast<float>(p.y), 3, 2, 1.0f, 1);
            const double d = absTransform(u, a.kind, 1, a.scale, 0) - start;
            if (!(std::abs(d) < 32000)) continue;
            const double j = std::nearbyint(d);
            if (j >= 1 && j <= 360) expected[static_cast<size_t>(j)] += 1;
        }
        int filled = 0;
        for (long b = 1; b <= 360; ++b) {
            EXPECT_EQ(g.wnt(b), expected[static_cast<size_t>(b)]) << "kind " << a.kind << " bin " << b;
            filled += g.wnt(b) != 0;
        }
        EXPECT_GT(filled, 100) << "kind " << a.kind;
    }
}

// A ring of one file takes a shorter way through the table than the general one (a second, empty file
// sends it there): the curves are the same bit for bit.
TEST_F(Regrouping, TheRingOfOneFileGivesWhatTheGeneralWayGives) {
    const struct {
        int16_t kind;
        float scale;
        double xmin;
    } abscissae[] = {{1, 1500, 0}, {2, 1000, 0}, {5, 1, 0}, {7, 50, -7}};
    for (const auto& a : abscissae) {
        auto curves = [&](int32_t files) {
            ringDetector(300, 150.3f, 148.6f, files);
            g.iscalAbs = a.kind;
            g.xyscale(1) = a.scale;
            g.xmin = a.xmin;
            std::vector<Pixel> pixels;
            for (int x = 1; x <= 300; ++x)
                for (int y = 1; y <= 300; ++y) {
                    const double r = std::hypot(x - 150.3, y - 148.6);
                    pixels.push_back({x, y, r, 1000 / (1 + r * r / 900), 1000 / (1 + r * r / 900), 1.0});
                }
            setPixels(pixels);
            EXPECT_EQ(regroup2D(), 0);
            std::vector<float> v;
            for (const Array1<float>* c :
                 {&g.ant, &g.errnt, &g.qnt, &g.qxnt, &g.qynt, &g.xnt, &g.rnt, &g.sumnt, &g.wnt})
                for (long b = 1; b <= 360; ++b) v.push_back((*c)(b));
            return v;
        };
        const std::vector<float> one = curves(1), general = curves(2);
        ASSERT_EQ(one.size(), general.size());
        EXPECT_EQ(std::memcmp(one.data(), general.data(), one.size() * sizeof(float)), 0)
            << "kind " << a.kind;
        int filled = 0;
        for (size_t i = 8 * 360; i < one.size(); ++i) filled += one[i] != 0;
        EXPECT_GT(filled, 100) << "kind " << a.kind;
    }
}

// The regrouping's own forms of the transforms and of the scattering vector give the program's values
// bit for bit.
TEST(RegroupKernel, TransformsAndScatteringVectorMatchTheProgramsOwn) {
    const float intensities[] = {0.0f, 1e-31f, 3e-6f, -0.25f, 0.7f, 12.5f, -4000.0f, 2e9f};
    for (int16_t kind = 0; kind <= 9; ++kind)
        for (int16_t ibacksub : {0, 1})
            for (float I : intensities)
                for (float x : {0.0f, 0.013f, 2.5f}) {
                    const double o = regroup::ordinateOf(I, kind, x, ibacksub, 0.7f);
                    const double e = regroup::errorOf(std::sqrt(3.5), I, kind, x, 0.7f);
                    EXPECT_EQ(o, qconv::ordTransform(I, kind, x, ibacksub, 0.7f)) << kind << " " << I;
                    EXPECT_EQ(e, qconv::errTransform(3.5f, I, kind, x, 0.7f)) << kind << " " << I;
                }
    for (float X : {1.0f, 60.0f, 64.5f, 200.0f})
        for (float Y : {1.0f, 64.0f, 77.0f, 250.0f}) {
            const qconv::Q3 q = qconv::pixelQ(X, Y, 64.5f, 63.2f, 1.047, 0.0037, 0.93f);
            float qx, qy, qq;
            regroup::cellQ(regroup::columnOf(X, 64.5f, 0.0037, 0.93f), Y, 63.2f, 1.047, 0.0037, 0.93f, qx, qy,
                           qq);
            EXPECT_EQ(qx, q.qx);
            EXPECT_EQ(qy, q.qy);
            EXPECT_EQ(qq, q.q);
        }
}

class PointCurves : public ProgramDirTest {
protected:
    // One one-dimensional file of 200 points: abscissa 0.01 i, intensity 100 / i, error 1 + i / 100.
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.Nbc = 4;
        g.idimf = g.idimformat = 1;
        g.ndlu = 1;
        g.npcurve = 360;
        g.imult = 2;
        g.iiq = 2;
        g.iscalAbs = g.iscalOrdi = 1;
        g.xyscale(1) = 1;
        g.qext = "OFF";
        g.graphX.redim(0, 360);
        for (long i = 1; i <= 200; ++i) {
            g.xnt(i) = static_cast<float>(i);
            g.amt(i) = 100.0f / i;
            g.rnt(i) = 1 + i / 100.0f;
            g.jfnt(i) = 1;
            g.graphX(i) = 0.01f * i;
            g.absPoint(i) = 0.01f * i;
        }
    }
};

TEST_F(PointCurves, EachPointGivesItsCurvePoint) {
    ASSERT_EQ(PGRGCALC1(), 0);
    for (long i : {1L, 57L, 200L}) {
        EXPECT_FLOAT_EQ(g.ant(i), 100.0f / i);
        EXPECT_FLOAT_EQ(g.errnt(i), 1 + i / 100.0f);
        EXPECT_EQ(g.bnt(i), 0.0f);
    }
    EXPECT_EQ(g.ant(201), 0.0f);
    EXPECT_EQ(g.iylim, 1);
    // The empty points count too (0); a margin below keeps the lowest points off the abscissa axis.
    EXPECT_DOUBLE_EQ(g.ymax, 1.1 * 100.0f);
    EXPECT_DOUBLE_EQ(g.ymin, -0.1 * g.ymax);
    EXPECT_EQ(g.ixyrgt, 2);
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(PointCurves, ZeroIntensityIsKeptOnlyWithTheQExtension) {
    g.amt(5) = 0;
    for (const char* qext : {"OFF", "ON"}) {
        g.qext = qext;
        g.ant(5) = 77;
        ASSERT_EQ(PGRGCALC1(), 0);
        // Left out, the point holds no data: nothing of an earlier curve stays in it.
        EXPECT_EQ(g.ant(5), std::string(qext) == "ON" ? 1e-5f : 0.0f) << qext;
    }
}

TEST_F(PointCurves, MoreThan32FilesAreLeftOutOfTheCurvesNotForgotten) {
    g.ndlu = 33;
    ASSERT_EQ(PGRGCALC1(), 0);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "The number of files is too big\n\rIt will be limited to 32");
    EXPECT_EQ(g.ndlu, 33);
    EXPECT_FLOAT_EQ(g.ant(57), 100.0f / 57);
}

class CurveComputation : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        VRQinit();
        g.idebug = 0;
        // The workspace window is there before any curve (its load sets up the fit state afresh).
        forms::form<Form3>();
    }
};

// The curve computation gives the status of its calculator, and leaves the centre as it was only after
// a computation that went through.
TEST_F(CurveComputation, ReturnsTheCalculatorsStatus) {
    detector(1);
    g.Centre(5) = 70;
    g.Centre(25) = 60;
    g.icod = 3;
    for (const int16_t parameters : {int16_t(4), int16_t(2)}) {
        SCOPED_TRACE(parameters);
        g.centreXY(1) = 50;
        g.centreXY(2) = 51;
        forms::clearMessages();
        zeroModel(parameters);
        setPixels({{10, 1, 10, 1, 1}, {10, 2, 10, 2, 1}, {11, 1, 11, 3, 1}, {11, 2, 11, 4, 1}});
        g.ixyrgt = 1;
        const int16_t status = pgrg();
        EXPECT_EQ(status, parameters == 4 ? 1 : 0);
        EXPECT_EQ(g.centreXY(1), parameters == 4 ? 70.0 : 50.0);
    }
}

TEST_F(CurveComputation, FirstCurvesOfOneDimensionalDataSetTheGraphInQ) {
    g.Nbc = 4;
    g.idimf = g.idimformat = 1;
    g.ndlu = 1;
    g.npcurve = 360;
    g.iiq = 1;
    g.iscalAbs = 2;
    g.iscalOrdi = 3;
    g.graphW0 = 1100;
    g.graphX.redim(0, 360);
    for (long i = 1; i <= 50; ++i) {
        g.xnt(i) = static_cast<float>(i);
        g.amt(i) = 10.0f;
        g.rnt(i) = 1;
        g.jfnt(i) = 1;
        g.graphX(i) = 0.01f * i;
        g.absPoint(i) = 0.01f * i;
    }
    g.icomax = 50;
    g.ixyrgt = 1;
    ASSERT_EQ(pgrg(), 0);
    EXPECT_EQ(g.graph1Dset, 1);
    EXPECT_EQ(g.ResultsUnit, "A-1 unit");
    EXPECT_EQ(g.iscalAbs, 1);
    EXPECT_EQ(g.iiq, 2);
    EXPECT_EQ(g.iscalOrdi, 1);
    EXPECT_FLOAT_EQ(g.ant(20), 10.0f);
    Form3& f = forms::form<Form3>();
    EXPECT_FALSE(f.Fmax.Visible());
    EXPECT_FALSE(f.CIntType.Visible());
    EXPECT_FALSE(f.TPalName.Visible());
    EXPECT_EQ(g.npt1D, 50);
}

// Settings that would divide by zero: one list for all files (no keys per file), no data file, an
// abscissa scale without end (equal graph limits).
TEST_F(Regrouping, DegenerateSettingsNeitherCrashNorMisplace) {
    struct Case {
        int16_t imult;
        int32_t ndlu;
        float xyscale;
        float wnt15; // weight that reaches bin 15
    };
    for (const Case c : {Case{1, 1, 1, 1}, Case{2, 0, 1, 1}, Case{2, 1, INFINITY, 0}, Case{2, 1, NAN, 0}}) {
        SCOPED_TRACE(c.imult * 10 + c.ndlu);
        SetUp();
        detector(1);
        g.imult = c.imult;
        g.ndlu = c.ndlu;
        g.xyscale(1) = c.xyscale;
        setPixels({{15, 3, 15, 2, 1}});
        g.ncurvfile = curvesPerFile();
        g.npixfile =
            c.imult >= 2 && c.ndlu > 0 ? static_cast<int32_t>(std::nearbyint(1000001.0 / c.ndlu)) : 0;
        EXPECT_EQ(PGRGCALC2(), 0);
        EXPECT_EQ(g.wnt(15), c.wnt15);
    }
}

// With a model of the two-dimensional family the pixels' model values are worked out on the threads; the
// model curve and the khi2 parts are those of the walk through pmodel, bit for bit: a sphere, and an oriented
// cylinder seen through the angular-resolution kernel, whose rays the threads read from a kept table.
TEST_F(Regrouping, TheModelOnThreadsGivesTheSameCurveAndKhi2Parts) {
    for (const bool oriented : {false, true}) {
        detector(3);
        g.iiq = 2;
        g.xyscale(1) = 400;
        g.icod = 3;
        sphereOnFlatBackground();
        if (oriented) orientedCylinderWithResolution(1);
        std::vector<Pixel> pixels;
        for (int x = 33; x <= 96; ++x)
            for (int y = 33; y <= 96; ++y) {
                const double r = std::hypot(x - 64.0, y - 64.0);
                if (r == 0) continue;
                const double a = 800 / (1 + r * r / 100) + (x * 3 + y) % 5;
                pixels.push_back({x, y, r, a, a});
            }
        setPixels(pixels);

        struct Result {
            std::vector<float> bnt, modnt;
            double agopm, agopp, Ragopm, Ragopp;
        };
        auto run = [&](int threads) {
            g.regroupThreads = static_cast<int16_t>(threads);
            EXPECT_EQ(regroup2D(), 0);
            return Result{{g.bnt.begin(), g.bnt.end()},
                          {g.modnt.begin(), g.modnt.end()},
                          g.agopm,
                          g.agopp,
                          g.Ragopm,
                          g.Ragopp};
        };
        const Result one = run(1);
        EXPECT_GT(one.agopm + one.agopp, 0.0) << oriented;
        float largest = 0;
        for (float b : one.bnt) largest = std::max(largest, b);
        EXPECT_GT(largest, 1.0f);
        for (int threads : {4, 8}) {
            const Result other = run(threads);
            EXPECT_EQ(std::memcmp(one.bnt.data(), other.bnt.data(), one.bnt.size() * sizeof(float)), 0)
                << threads << " " << oriented;
            EXPECT_EQ(std::memcmp(one.modnt.data(), other.modnt.data(), one.modnt.size() * sizeof(float)), 0);
            EXPECT_EQ(one.agopm, other.agopm);
            EXPECT_EQ(one.agopp, other.agopp);
            EXPECT_EQ(one.Ragopm, other.Ragopm);
            EXPECT_EQ(one.Ragopp, other.Ragopp);
        }
    }
}

// ---- From the detector map through the collector to the curves.

namespace {

constexpr double kA = 1000, kXi = 30;

double lorentz(double q) {
    return kA / (1 + q * q * kXi * kXi);
}

// Detector maps of nx x ny cells for `files` data files (imult as given), Q extension and sub-pixels off:
// what the reading leaves before the collector runs.
void detectorMaps(int nx, int ny, int files, int16_t imult) {
    g.Nbc = 4;
    g.idimf = g.idimformat = 2;
    g.nx = nx;
    g.ny = ny;
    g.inxny = nx * ny;
    g.ndlu = files;
    g.imult = imult;
    g.qext = g.subpix = "OFF";
}

void squareMaps(int n, int files, int16_t imult) {
    detectorMaps(n, n, files, imult);
}

// `files` data files of nx x ny cells centred at (xc, yc) seen at 6 A with cells of 5 mm at `distance`
// mm: file f holds f times I(Q) = A / (1 + (Q xi)^2), errors the square root. The graph in Q.
void isotropicMaps(int nx, int ny, int files, float xc, float yc, float distance = 1000) {
    detectorMaps(nx, ny, files, 2);
    g.pil = 2 * 3.14159265358979 / 6;
    g.ratioCellDist = 5.0 / distance;
    for (int f = 1; f <= files; ++f) {
        g.Centre(g.Nbc + f) = xc;
        g.Centre(g.Nbc + f + 20) = yc;
        g.Wav(g.Nbc + f) = 6;
        g.Dist(g.Nbc + f) = distance;
        g.ratioEmb(g.Nbc + f) = 1;
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                const float q = qconv::pixelQ(static_cast<float>(x), static_cast<float>(y), xc, yc, g.pil,
                                              g.ratioCellDist, 1.0f)
                                    .q;
                const int32_t p = ((f - 1) * nx + x - 1) * ny + y;
                g.SampleInt(p) = static_cast<float>(f * lorentz(q));
                g.SampleErr(p) = std::sqrt(g.SampleInt(p));
            }
    }
    g.centreXY(1) = xc; // the centre in use, as the display of the first file leaves it
    g.centreXY(2) = yc;
    g.Ecell = 5;
    g.binning = 1;
    g.iiq = 2;
    g.iscalAbs = g.iscalOrdi = 1;
    g.iregs = 0;
    g.iylim = 0;
    g.ixyrgt = 0;
}

void isotropicMaps(int n, int files, float c) {
    isotropicMaps(n, n, files, c, c);
}

// A sector of type imask (3 versus the radius, 4 versus the angle) over the whole detector, as the map
// overlay leaves it.
void sectorFilter(int16_t imask, int from, int to, int outer, int inner = 0) {
    g.imask = imask;
    const int v[6] = {from, to, outer, inner, outer, inner};
    for (int i = 0; i < 6; ++i) g.sectorTab(i) = g.IXM(i) = v[i];
    g.JXM(0) = 0;
    g.JXM(1) = g.nx;
    g.JXM(2) = 0;
    g.JXM(3) = g.ny;
    g.repeatTab(24) = 2;
}

void ring(int outer) {
    sectorFilter(3, 0, 360, outer);
}

// A rectangle of type imask (1 along the columns, 2 along the rows) over the whole detector.
void wholeRectangle(int16_t imask) {
    g.imask = imask;
    const int v[4] = {1, g.nx, 1, g.ny};
    for (int i = 0; i < 4; ++i) g.IXM(i) = g.JXM(i) = v[i];
    for (int i = 4; i < 24; ++i) g.IXM(i) = g.JXM(i) = 0;
    g.repeatTab(24) = 2;
}

} // namespace

TEST_F(CurveComputation, AnIsotropicImageGivesItsCurveWithErrorsFromTheVariances) {
    isotropicMaps(256, 1, 128.5f);
    ring(128);
    ASSERT_EQ(pgrg(), 0);
    ASSERT_GT(g.icomax, 40000);
    // Bin b holds the cells whose |Q| times the scale, less the graph's start, rounds to b.
    const double scale = g.xyscale(1), start = g.xyscale(2);
    int bins = 0;
    for (long b = 1; b <= 360; ++b) {
        if (g.wnt(b) == 0) continue;
        ++bins;
        const double lo = lorentz((b + start + 0.5) / scale), hi = lorentz((b + start - 0.5) / scale);
        EXPECT_GE(g.ant(b), lo * (1 - 1e-6)) << "bin " << b;
        EXPECT_LE(g.ant(b), hi * (1 + 1e-6)) << "bin " << b;
        // Errors: the square roots of the intensities; the bin's mean error, and the root of its variance
        // sum over its pixel count.
        EXPECT_GE(g.errnt(b), std::sqrt(lo) * (1 - 1e-6)) << b;
        EXPECT_LE(g.errnt(b), std::sqrt(hi) * (1 + 1e-6)) << b;
        EXPECT_GE(g.rnt(b), std::sqrt(lo / g.wnt(b)) * (1 - 1e-6)) << b;
        EXPECT_LE(g.rnt(b), std::sqrt(hi / g.wnt(b)) * (1 + 1e-6)) << b;
        EXPECT_EQ(g.jfnt(b), 1);
    }
    EXPECT_GT(bins, 100);
}

TEST_F(CurveComputation, TwoFilesGiveTwoCurvesWithoutSpill) {
    isotropicMaps(128, 2, 64.5f);
    ring(64);
    ASSERT_EQ(pgrg(), 0);
    double w1 = 0, w2 = 0;
    for (long b = 1; b <= 360; ++b) {
        w1 += g.wnt(b);
        w2 += g.wnt(b + 360);
        if (g.wnt(b) == 0) continue;
        EXPECT_EQ(g.jfnt(b), 1);
        EXPECT_EQ(g.jfnt(b + 360), 2);
        EXPECT_EQ(g.ant(b + 360), 2 * g.ant(b)) << b; // the same cells, twice the counts
    }
    EXPECT_EQ(w1 + w2, g.icomax);
    EXPECT_EQ(w1, w2);
}

namespace {
// A 64 x 64 map of `value`(x, y) with errors 1, centred at (32, 32), and the rectangle 10,30 - 20,40 as the
// filter, regrouped by columns in cells.
void rectangleOverMap(float (*value)(int x, int y)) {
    squareMaps(64, 1, 1);
    g.Centre(5) = g.Centre(25) = 32;
    for (int x = 1; x <= 64; ++x)
        for (int y = 1; y <= 64; ++y) {
            g.SampleInt((x - 1) * 64 + y) = value(x, y);
            g.SampleErr((x - 1) * 64 + y) = 1;
        }
    g.imask = 1;
    const int v[4] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) g.IXM(i) = g.JXM(i) = v[i];
    g.iiq = 1;
    g.iscalAbs = g.iscalOrdi = 1;
    g.iregs = 0;
    g.ixyrgt = 0;
}
} // namespace

TEST_F(CurveComputation, ARectangleGivesTheMeansOfItsColumns) {
    rectangleOverMap([](int x, int y) { return x * 100.0f + y; });
    ASSERT_EQ(pgrg(), 0);
    EXPECT_EQ(g.icomax, 11 * 11);
    for (long x = 1; x <= 64; ++x) {
        const bool inside = x >= 10 && x <= 20;
        EXPECT_EQ(g.wnt(x), inside ? 11.0f : 0.0f) << x;
        if (inside) {
            EXPECT_FLOAT_EQ(g.ant(x), x * 100.0f + 35) << x;
        }
    }
}

// A point whose sum goes beyond the single floats, though every cell is one (11 cells of 1E+38 in a
// column of the rectangle), makes no curve: the computation names the point and the intensities, and
// leaves no curve behind. The point held a sum of Infinity, which the graph drew and the store wrote.
TEST_F(CurveComputation, APointBeyondTheSingleFloatsMakesNoCurve) {
    rectangleOverMap([](int x, int) { return x == 12 ? 1e38f : 1.0f; });
    g.Fw = 1;
    EXPECT_EQ(pgrg(), 1);
    EXPECT_EQ(
        forms::shownMessages(),
        std::vector<std::string>{"The curves cannot be made: point 12 of curve 1 of data file 1 would hold "
                                 "a number beyond the largest single float (3.402823E+38), the intensities "
                                 "the filter selects reaching 1E+38."});
    for (long b = 1; b <= 11520; ++b) {
        EXPECT_EQ(g.wnt(b), 0.0f) << b;
        EXPECT_TRUE(std::isfinite(g.sumnt(b)) && std::isfinite(g.ant(b)) && std::isfinite(g.rnt(b))) << b;
    }
}

// A failed collection is the curve computation's failure too: nothing is regrouped.
TEST_F(CurveComputation, ReturnsTheCollectorsFailure) {
    squareMaps(1024, 1, 1);
    for (int32_t p = 1; p <= g.inxny; ++p) g.SampleInt(p) = 1;
    g.imask = 1;
    const int v[4] = {1, 1024, 1, 1024};
    for (int i = 0; i < 4; ++i) g.IXM(i) = g.JXM(i) = v[i];
    g.ixyrgt = 0;
    g.ant(5) = 7;
    EXPECT_EQ(pgrg(), 1);
    ASSERT_FALSE(forms::shownMessages().empty());
    EXPECT_EQ(forms::shownMessages().back(), "Too many pixels: more than 1000001 !");
    EXPECT_EQ(g.ant(5), 7.0f);
    EXPECT_EQ(g.ixyrgt, 0);
}

// An empty selection leaves the data map's colour limits as they were, and no curve: not the one of the
// cells selected before.
TEST_F(CurveComputation, NothingSelectedKeepsTheMapsColourLimits) {
    isotropicMaps(32, 1, 16.5f);
    g.imask = 1;
    for (int i = 0; i < 4; ++i) g.IXM(i) = g.JXM(i) = 0;
    g.Imin = 2;
    g.Imax = 900;
    g.ant(5) = 7;
    EXPECT_EQ(pgrg(), 0);
    EXPECT_EQ(g.icomax, 0);
    EXPECT_EQ(g.Imin, 2.0f);
    EXPECT_EQ(g.Imax, 900.0f);
    EXPECT_EQ(g.ant(5), 0.0f);
}

// A curve has as many bins as the detector has cells across, however wide it is: every cell of a full
// ring, and of a rectangle across all the columns, goes into a bin of its curve.
TEST_F(CurveComputation, EverySelectedCellIsBinnedWhateverTheDetectorsShape) {
    struct Case {
        int nx, ny;
        float xc, yc;
    };
    for (const Case c :
         {Case{128, 128, 64.5f, 64.5f}, Case{487, 195, 244, 98}, Case{1024, 512, 512.5f, 256.5f}})
        for (const int16_t imask : {int16_t(3), int16_t(1)}) {
            SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny) +
                         (imask == 3 ? " ring" : " rect"));
            isotropicMaps(c.nx, c.ny, 1, c.xc, c.yc, 8000);
            if (imask == 3)
                ring(c.nx + c.ny);
            else
                wholeRectangle(1);
            ASSERT_EQ(pgrg(), 0);
            // The ring leaves out the cell that holds the centre, when a cell does.
            const bool centreCell = imask == 3 && c.xc == std::floor(c.xc) && c.yc == std::floor(c.yc);
            EXPECT_EQ(g.icomax, c.nx * c.ny - (centreCell ? 1 : 0));
            EXPECT_EQ(totalWeight(), g.icomax);
        }
}

// A one-dimensional model fitted to the regrouped curve of a wide detector sees the whole curve, not
// its first 360 bins.
TEST_F(CurveComputation, TheCurveOfAWideDetectorIsWalkedWholeForAOneDimensionalModel) {
    isotropicMaps(487, 195, 1, 244, 98, 8000);
    ring(487 + 195);
    g.iiq = 1; // the curve versus the distance from the centre in cells
    ASSERT_EQ(pgrg(), 0);
    ASSERT_GT(g.npcurve, 360);
    long last = 0;
    for (long b = 1; b <= 11520; ++b)
        if (g.wnt(b) != 0) last = b;
    ASSERT_GT(last, 360);

    // The curve as the one-dimensional model's point calculator takes it.
    g.icod = g.icodsave = 4;
    g.idimfunc = 1;
    ASSERT_EQ(pgrg(), 0);
    long lastWalked = 0;
    for (long b = 1; b <= 11520; ++b)
        if (g.wnt(b) != 0) lastWalked = b;
    EXPECT_EQ(lastWalked, last);
}

// The angle comes round: the cells just above 0 degrees share the last bin with those just below 360,
// and every collected cell is binned on the graph, also for a sector that starts below 0.
TEST_F(CurveComputation, EveryCellOfAnAngleCurveIsBinned) {
    for (const auto& [from, to] : {std::pair{0, 360}, std::pair{-30, 30}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        isotropicMaps(128, 128, 1, 64.5f, 64.5f);
        sectorFilter(4, from, to, 40, 5);
        g.iiq = 1;
        ASSERT_EQ(pgrg(), 0);
        ASSERT_GT(g.icomax, 500);
        EXPECT_EQ(totalWeight(), g.icomax);
        const long bins = std::lround(g.xyscale(1) * 360.0); // a full turn
        ASSERT_EQ(bins, 128);
        double inner = 0;
        for (long b = 1; b <= 11520; ++b) {
            if (g.wnt(b) == 0) continue;
            EXPECT_LE(b, bins) << "a bin beyond the turn";
            if (b < bins) inner += g.wnt(b);
        }
        if (from == 0) {
            // As full as the others (their cell counts vary by some tenths on the grid of cells).
            EXPECT_GT(g.wnt(bins), 0.75 * inner / (bins - 1));
        }
    }
}

// The q stored with a bin (and read out, written by a store, taken for Q x Q x I) is the Q that put its
// cells into that bin, near the beam and at the detector's edge, along the radius or along one axis.
TEST_F(CurveComputation, EachBinsStoredQLiesBetweenItsEdges) {
    struct Case {
        int16_t imask; // 3 |Q|, 1 Qx, 2 Qy
        float distance;
        int16_t absKind; // 1 Q, 7 ln(Q)
    };
    for (const Case c :
         {Case{3, 1000, 1}, Case{3, 8000, 1}, Case{3, 1000, 7}, Case{1, 1000, 1}, Case{2, 1000, 1}}) {
        SCOPED_TRACE(std::to_string(c.imask) + " at " + std::to_string(c.distance) + " mm, abscissa " +
                     std::to_string(c.absKind));
        isotropicMaps(256, 256, 1, 128.5f, 128.5f, c.distance);
        if (c.imask == 3)
            ring(400);
        else
            wholeRectangle(c.imask);
        g.iscalAbs = c.absKind;
        ASSERT_EQ(pgrg(), 0);
        const Array1<float>& stored = c.imask == 1 ? g.qxnt : c.imask == 2 ? g.qynt : g.qnt;
        const float scale = g.xyscale(1), start = g.xyscale(2);
        int bins = 0;
        for (long b = 1; b <= 11520; ++b) {
            if (g.wnt(b) == 0) continue;
            ++bins;
            const double d = absTransform(stored(b), c.absKind, 1, scale, 0) - start;
            EXPECT_NEAR(d, static_cast<double>(b), 0.5 + 1e-5) << "bin " << b << " q " << stored(b);
        }
        EXPECT_GT(bins, 100);
    }
}

namespace {

// A one-dimensional model fitted: a flat background of 1 (one parameter, so that the few points of a
// narrow window are enough). The curve computation puts it over the regrouped curve.
void oneDimensionalBackgroundFitted() {
    g.idimfunc = 1;
    g.npbck = 1;
    g.nfunc = 0;
    g.MP = g.m = 1;
    g.parr(1) = 1;
    g.icod = 5;
}

// The curve arrays a regrouping fills, points 1 .. 11520 of each.
std::vector<std::vector<float>> regroupedCurve() {
    std::vector<std::vector<float>> arrays;
    for (const Array1<float>* a :
         {&g.ant, &g.errnt, &g.sumnt, &g.wnt, &g.qnt, &g.qxnt, &g.qynt, &g.rnt, &g.xnt, &g.amt})
        arrays.emplace_back(a->data() + (1 - a->lbound()), a->data() + (11521 - a->lbound()));
    std::vector<float> x(11520);
    for (long i = 1; i <= 11520; ++i) x[static_cast<size_t>(i - 1)] = g.graphX(i);
    arrays.push_back(x);
    return arrays;
}

} // namespace

// A one-dimensional model over a regrouped curve leaves every point in its own bin, in the band of its
// curve, with the values the regrouping gave it, whatever the graph's window (a narrow one typed far from 0
// included) and abscissa.
TEST_F(CurveComputation, AOneDimensionalModelLeavesEveryPointInItsOwnBin) {
    struct Case {
        const char* name;
        int n;                  // cells across the detector
        int16_t iiq, absKind;   // cells (1) or Q (2); plain (1), 1/x (5) or ln (7) abscissa
        float from = 0, to = 0; // a window typed, or the automatic one
    };
    const Case cases[] = {
        {"cells", 128, 1, 1},
        {"Q", 128, 2, 1},
        {"1/Q", 128, 2, 5},
        {"ln(Q)", 128, 2, 7},
        {"cells 80 to 80.1", 128, 1, 1, 80, 80.1f},
        {"Q 0.3 to 0.3005", 128, 2, 1, 0.3f, 0.3005f},
        {"cells 300 to 301", 1024, 1, 1, 300, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        isotropicMaps(c.n, 1, c.n / 2 + 0.5f);
        ring(std::min(c.n, 400)); // within the collector's million cells
        g.iiq = c.iiq;
        g.iscalAbs = c.absKind;
        if (c.to != 0) {
            g.iregs = 3;
            g.xminS(3) = c.from;
            g.xmaxS(3) = c.to;
            g.xyscale(1) = static_cast<float>(c.n / (c.to - c.from));
        }
        g.icod = 3;
        ASSERT_EQ(pgrg(), 0);
        const std::vector<std::vector<float>> regrouped = regroupedCurve();
        int points = 0;
        for (long b = 1; b <= 11520; ++b) points += g.wnt(b) != 0;
        ASSERT_GT(points, 0);

        oneDimensionalBackgroundFitted();
        ASSERT_EQ(pgrg(), 0);
        EXPECT_TRUE(regroupedCurve() == regrouped) << "a point's values moved or changed";
        for (long b = 1; b <= 11520; ++b) {
            if (g.wnt(b) != 0)
                EXPECT_NE(g.bnt(b), 0.0f) << "no model at point " << b;
            else
                EXPECT_EQ(g.bnt(b), 0.0f) << "a model point beyond the curve at " << b;
            if (b > g.npcurve) {
                EXPECT_EQ(g.ant(b), 0.0f) << "a point beyond its band at " << b;
            }
        }
    }
}
