// The frame of the two-dimensional model: centre, tilt, X-Y and polar coordinates, symmetry passes, the
// per-file ratios, distributions, component curves, the repeated-function layout and the centre pixel.
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fit/formulas_2d.h"
#include "fit/math_functions.h"
#include "fit/model_2d.h"
#include "fit/model_entry.h"
#include "fit/oriented_models.h"
#include "state/program_state.h"

namespace {

constexpr double kPi = std::numbers::pi;

double gauss(double x, double y, double w1, double w2) {
    return std::exp(-(x * x / (w1 * w1) + y * y / (w2 * w2)));
}

class Model2D : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        g.Nbc = 4;
        g.ifonc = 210;
        g.ninteg = 32;
        g.resfac = 1;
        for (int r = 1; r <= 12; ++r) {
            g.cdist(1, r) = 1;
            g.bdist(1, r) = 1;
        }
        g.multWeight(1) = 1;
        g.nwidc(1) = g.nwidc(2) = 1;
        g.widc(1, 1) = 1;
        setFile(1, 6, 2000, 64, 60);
        g.geomPar(1) = 0.5f;
        g.distRef = 1e9; // no visible curvature unless a test sets it
        g.npbck = 1;
        g.MP = 1;
        g.parr(1) = 0.5;
    }
    // A fresh model on the same data, without the cost of a new program state.
    static void clearModel() {
        g.nfunc = 0;
        g.MP = 1;
        g.isym = 0;
    }
    static void setFile(int j, float wav, float dist, float cx, float cy) {
        const int s = g.Nbc + j;
        g.Wav(s) = wav;
        g.Dist(s) = dist;
        g.Centre(s) = cx;
        g.Centre(s + 20) = cy;
    }
    // Puts a function in slot k: its intensity, its centre when not centred, then its shape parameters,
    // at the end of the table.
    static void setSlot(int16_t k, int16_t model, bool centred, std::initializer_list<double> values) {
        g.ityp(k) = model;
        g.icetyp(k) = centred ? 0 : 1;
        g.nptyp(k) = static_cast<int16_t>(values.size());
        for (double v : values) g.parr(++g.MP) = v;
    }
    static void addFunction(int16_t model, bool centred, std::initializer_list<double> values) {
        setSlot(++g.nfunc, model, centred, values);
    }
    static double at(double A1, double A2, int16_t file = 1) {
        g.A1 = A1;
        g.A2 = A2;
        g.jfcur = file;
        return pmodel2D();
    }
    // The cell at radius r and angle theta (degrees) about the centre of file 1.
    static std::pair<double, double> polarCell(double r, double theta) {
        return {64 + r * std::cos(theta * kPi / 180), 60 + r * std::sin(theta * kPi / 180)};
    }
};

TEST_F(Model2D, BackgroundPlaneInTurnedAbsoluteCoordinates) {
    g.npbck = 3;
    g.MP = 4;
    g.parr(1) = 2;
    g.parr(2) = 0.1;
    g.parr(3) = -0.05;
    struct Case {
        int16_t itilt;
        double tilt, A1, A2, Xw, Yw;
    };
    const Case cases[] = {
        {0, 0, 70, 57, 70, 57},   {1, 0, 70, 57, 70, 57},
        {1, 90, 70, 60, 64, 54},  // a point 6 cells right of the centre turns to 6 cells below it
        {1, -90, 64, 66, 58, 60}, // and 6 cells above to 6 cells left
        {1, 180, 70, 57, 58, 63},
    };
    for (const Case& c : cases) {
        g.itilt = c.itilt;
        g.parr(4) = c.tilt; // with no fitted centre the tilt is the last parameter
        EXPECT_NEAR(at(c.A1, c.A2), 2 + 0.1 * c.Xw - 0.05 * c.Yw, 1e-12) << c.tilt;
        EXPECT_DOUBLE_EQ(g.tilt, c.itilt == 1 ? c.tilt : 0);
    }
    g.npbck = 1;
    EXPECT_EQ(at(3, 100), 2.0);
}

TEST_F(Model2D, CentredFunctionSeesTheTurnedCurvedOffsets) {
    g.distRef = 150;
    g.itilt = 1;
    addFunction(1, true, {3, 8, 3});
    g.parr(++g.MP) = 30; // tilt
    const std::complex<double> turn = std::polar(1.0, -30 * kPi / 180);
    for (const auto& [A1, A2] : {std::pair{70.0, 57.0}, {55.5, 61.0}, {64.0, 66.0}, {80.0, 52.0}}) {
        const std::complex<double> d = std::complex<double>(A1 - 64, A2 - 60) * turn;
        const double x = 150 * std::sin(d.real() / 150), y = 150 * std::sin(d.imag() / 150);
        EXPECT_NEAR(at(A1, A2), 0.5 + 3 * gauss(x, y, 8, 3), 1e-12) << A1 << "," << A2;
    }
    EXPECT_EQ(at(64, 60), 3.5);
}

TEST_F(Model2D, PolarCoordinatesAboutTheCentre) {
    g.ifonc = 330;
    g.itilt = 1; // the tilt does not act in polar coordinates
    addFunction(1, false, {2, 20, 300, 4, 15});
    g.parr(++g.MP) = 25;
    for (const double theta : {280.0, 300.0, 322.0, 10.0, 95.0, 181.0}) {
        for (const double r : {17.0, 23.5}) {
            const auto [A1, A2] = polarCell(r, theta);
            double angle = std::atan2(A2 - 60, A1 - 64) * 180 / kPi;
            if (angle < 0) angle += 360;
            const double expected = 0.5 + 2 * gauss(r - 20, angle - 300, 4, 15);
            EXPECT_NEAR(at(A1, A2), expected, 1e-4 * expected) << r << " " << theta; // single-float angle
        }
    }
    EXPECT_EQ(g.ifitclass, 3);
    EXPECT_EQ(g.ifitsub, 3);
    // The plane in radius and angle; the centre itself takes the angle 0.
    g.nfunc = 0;
    g.npbck = 3;
    g.parr(2) = 0.1;
    g.parr(3) = 0.01;
    const auto [A1, A2] = polarCell(10, 270);
    EXPECT_NEAR(at(A1, A2), 0.5 + 1 + 2.7, 1e-5);
    EXPECT_EQ(at(64, 60), 0.5);
}

TEST_F(Model2D, SymmetryPasses) {
    struct Case {
        const char* name;
        int32_t ifonc;
        int16_t isym;
        std::pair<double, double> peak, image, elsewhere;
    };
    // The function: in X-Y a peak at (70, 66); in polar a peak at radius 20, angle 30.
    const auto p = polarCell(20, 30);
    const Case cases[] = {
        {"X-Y versus X axis", 210, 1, {70, 66}, {70, 54}, {58, 66}},
        {"X-Y versus Y axis", 210, 2, {70, 66}, {58, 66}, {70, 54}},
        {"X-Y versus centre: no pass", 210, 3, {70, 66}, {70, 66}, {58, 54}},
        {"add 180: no pass in 2-D", 210, 4, {70, 66}, {70, 66}, {58, 54}},
        {"polar versus centre", 330, 3, p, polarCell(20, 210), polarCell(20, 120)},
        {"polar versus X axis", 330, 1, p, polarCell(20, 330), polarCell(20, 150)},
        {"polar versus Y axis", 330, 2, p, polarCell(20, 150), polarCell(20, 330)},
    };
    for (const Case& c : cases) {
        clearModel();
        g.ifonc = c.ifonc;
        g.isym = c.isym;
        if (c.ifonc == 330)
            addFunction(1, false, {2, 20, 30, 3, 8});
        else
            addFunction(1, false, {2, 70, 66, 2, 2});
        const double peak = at(c.peak.first, c.peak.second);
        EXPECT_NEAR(peak, 2.5, 1e-5) << c.name; // one copy at its own centre, the others far away
        EXPECT_NEAR(at(c.image.first, c.image.second), peak, 1e-5) << c.name;
        EXPECT_NEAR(at(c.elsewhere.first, c.elsewhere.second), 0.5, 1e-9) << c.name;
    }
}

TEST_F(Model2D, OtherFilesAreRescaledToTheFirst) {
    addFunction(1, true, {1, 6, 4});
    struct Case {
        float wav, dist;
        double factor; // offset in file 2 that matches a unit offset in file 1
    };
    for (const Case c : {Case{6, 4000, 2}, Case{12, 2000, 2}, Case{3, 1000, 0.25}, Case{6, 2000, 1}}) {
        setFile(2, c.wav, c.dist, 50, 40);
        for (const auto& [dx, dy] : {std::pair{3.0, -2.0}, {-5.0, 1.5}}) {
            EXPECT_NEAR(at(50 + c.factor * dx, 40 + c.factor * dy, 2), at(64 + dx, 60 + dy, 1), 1e-12)
                << c.wav << " " << c.dist;
        }
    }
    setFile(2, 6, 4000, 50, 40);
    at(0, 0, 2);
    EXPECT_DOUBLE_EQ(g.ratioDist, 0.5);
    EXPECT_DOUBLE_EQ(g.ratioWD, 0.5);
    EXPECT_EQ(g.jfich, 2);
}

TEST_F(Model2D, DistributionPointsAndComponentCurves) {
    addFunction(1, true, {2, 6, 4});
    addFunction(2, false, {3, 70, 62, 5, 5});
    g.idistrib(1) = 1;
    g.ninteg = 3;
    const float c[] = {0.5f, 1, 2};
    for (int i = 1; i <= 3; ++i) g.cdist(i, 1) = c[i - 1];
    const double x = 4, y = -3;
    const auto f1 = [&](double f) { return gauss(x, y, 6 * f, 4 * f); };
    const double ox = 64 + x - 70, oy = 60 + y - 62;
    const double f2 = 3 / (1 + ox * ox / 25 + oy * oy / 25);
    struct Case {
        float b2;
        bool counted;
    };
    for (const Case k : {Case{0.0009f, false}, Case{0.001f, true}}) {
        g.bdist(1, 1) = 0.3f;
        g.bdist(2, 1) = k.b2;
        g.bdist(3, 1) = 0.7f;
        const double d1 = 0.3f * f1(0.5) + (k.counted ? k.b2 * f1(1) : 0) + 0.7f * f1(2);
        EXPECT_NEAR(at(64 + x, 60 + y), 0.5 + 2 * d1 + f2, 1e-12) << k.b2;
    }
    // A function whose points all weigh less than 0.001 adds nothing.
    for (int i = 1; i <= 3; ++i) g.bdist(i, 1) = 0.0005f;
    EXPECT_NEAR(at(64 + x, 60 + y), 0.5 + f2, 1e-12);

    // The component curve of function 2: the background and that function alone.
    g.icompmod = 2;
    g.ifunccurves = 1;
    g.ifunccur = 2;
    for (int i = 1; i <= 3; ++i) g.bdist(i, 1) = 0.3f;
    EXPECT_NEAR(at(64 + x, 60 + y), 0.5 + f2, 1e-12);
    EXPECT_EQ(g.mpic, 1 + 1 + 3 + 5);
    EXPECT_EQ(g.nupic, 2);
    EXPECT_EQ(g.IFF3, 2);
}

TEST_F(Model2D, RepeatedFunctionReadsEachFilesBlockAndSlots) {
    // Three files of two functions: file j has slots 3 (j - 1) + 1 and + 2, its block of 7 parameters.
    g.iparm = 1;
    g.ndlu = 3;
    g.nfunc = 2;
    const double widths[3][2] = {{6, 4}, {5, 3}, {7, 2}};
    for (int16_t j = 1; j <= 3; ++j) {
        const int16_t s = static_cast<int16_t>(3 * (j - 1) + 1);
        if (j > 1) {
            g.ityp(s - 1) = 0; // the background slot of file j
            g.parr(++g.MP) = 100;
        }
        setSlot(s, 1, true, {1.0 * j, widths[j - 1][0], widths[j - 1][1]});
        setSlot(s + 1, j == 2 ? 34 : 1, true, {0.5, 9, 9});
        setFile(j, 6, 2000, 64, 60);
    }
    ASSERT_EQ(g.MP, 21);
    const double x = 3, y = -2;
    for (int16_t j = 1; j <= 3; ++j) {
        const double second = j == 2 ? std::exp(-(x * x + y * y) / (3 * 81.0)) : gauss(x, y, 9, 9);
        const double expected = 0.5 + j * gauss(x, y, widths[j - 1][0], widths[j - 1][1]) + 0.5 * second;
        EXPECT_NEAR(at(64 + x, 60 + y, j), expected, 1e-12) << "file " << j;
    }
    EXPECT_EQ(g.nupic, 8);
    EXPECT_EQ(g.mpic, 22);

    // With five files the slots pass row 12 of the distribution tables, and file 4's second function
    // sits on row 11 while the angular resolution is on: each is a single point.
    SetUp();
    g.iparm = 1;
    g.ndlu = 5;
    g.nfunc = 2;
    for (int16_t j = 1; j <= 5; ++j) {
        if (j > 1) g.parr(++g.MP) = 100;
        setSlot(static_cast<int16_t>(3 * (j - 1) + 1), 1, true, {1, 6, 4});
        setSlot(static_cast<int16_t>(3 * (j - 1) + 2), 5, true, {1, 5});
        setFile(j, 6, 2000, 64, 60);
    }
    g.iaresol = 1;
    g.idistrib(11) = 1;
    for (int i = 1; i <= 3; ++i) g.bdist(i, 11) = 0.2f, g.cdist(i, 11) = 3;
    const double expected = 0.5 + gauss(x, y, 6, 4) + formulas2d::sphere(x, y, 1, 5);
    for (int16_t j : {4, 5}) EXPECT_NEAR(at(64 + x, 60 + y, j), expected, 1e-12) << j;
    EXPECT_EQ(g.nupic, 14);
}

TEST_F(Model2D, TiltAndFittedCentreAtTheEndOfTheTable) {
    struct Case {
        int16_t imask;
        double Xc, Yc; // expected centre
        int16_t tailCount;
    };
    // Tail after the function: tilt, then the fitted coordinates (X, Y, or both).
    const Case cases[] = {{1, 70, 60, 2}, {2, 64, 55, 2}, {3, 70, 55, 3}};
    for (const Case& c : cases) {
        clearModel();
        g.imask = c.imask;
        g.itilt = 1;
        g.icentrefit = 1;
        addFunction(1, true, {2, 3, 1.5});
        g.parr(++g.MP) = 90; // tilt
        if (c.imask == 1) g.parr(++g.MP) = 70;
        if (c.imask == 2) g.parr(++g.MP) = 55;
        if (c.imask == 3) g.parr(++g.MP) = 70, g.parr(++g.MP) = 55;
        EXPECT_EQ(at(c.Xc, c.Yc), 2.5) << c.imask; // the peak sits on the fitted centre
        EXPECT_EQ(g.tilt, 90) << c.imask;
        // The tilt turns a point about that centre: 2 cells right becomes 2 cells below.
        EXPECT_NEAR(at(c.Xc + 2, c.Yc), 0.5 + 2 * gauss(0, -2, 3, 1.5), 1e-12);
    }
}

TEST_F(Model2D, ModelWithoutFormulaAddsNothing) {
    addFunction(18, true, {5, 1, 1});
    addFunction(1, true, {2, 6, 4});
    EXPECT_NEAR(at(67, 58), 0.5 + 2 * gauss(3, -2, 6, 4), 1e-12);
    EXPECT_EQ(g.IFF3, 1);
}

TEST_F(Model2D, CentrePixelIsFiniteForEveryModel) {
    g.distRef = 4000;
    for (const int32_t ifonc : {210, 330}) {
        for (int16_t model = 1; model <= 41; ++model) {
            if (!formulas2d::isOffsetModel(model) && !oriented::isOrientedModel(model)) continue;
            clearModel();
            g.ifonc = ifonc;
            // Sizes and angles 5, factors and exponents 0.5 or 5: a valid set for every layout.
            addFunction(model, true, {1, 5, 5, 5, 5, 0.5, 3, 5, 0.5, 5, 0.5});
            const double v = at(64, 60);
            EXPECT_TRUE(std::isfinite(v)) << "model " << model << " class " << ifonc;
        }
    }
    // The limits of the amplitudes: a sphere and a cylinder give their full intensity there.
    for (const auto& [model, values] : {std::pair{int16_t{5}, std::vector<double>{2, 5}},
                                        {int16_t{12}, {2, 30, 20, 5, 9}},
                                        {int16_t{21}, {2, 5, 9}}}) {
        for (const int32_t ifonc : {210, 330}) {
            clearModel();
            g.ifonc = ifonc;
            g.ityp(1) = model;
            g.icetyp(1) = 0;
            g.nptyp(1) = static_cast<int16_t>(values.size());
            g.nfunc = 1;
            for (double v : values) g.parr(++g.MP) = v;
            EXPECT_DOUBLE_EQ(at(64, 60), 2.5) << model << " " << ifonc;
        }
    }
}

TEST_F(Model2D, PointsOnSeveralThreadsEqualTheSerialRoutine) {
    g.distRef = 4000;
    g.aresol = 0.5f;
    g.iaresol = 1;
    g.nwidc(1) = g.nwidc(2) = 3;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) g.widc(i, j) = (i == 2 && j == 2) ? 0.5 : 0.0625;
    g.widcmean(1) = g.widcmean(2) = 0.5;
    addFunction(12, true, {2, 20, 35, 4, 12});
    addFunction(33, false, {1, 66, 58, 6, 3, 25});
    g.idistrib(2) = 2;
    g.ninteg = 4;
    for (int i = 1; i <= 4; ++i) g.cdist(i, 2) = 0.7f + 0.2f * i, g.bdist(i, 2) = 0.25f;
    constexpr int n = 24;
    std::vector<double> serial(n * n), threaded(n * n);
    for (int k = 0; k < n * n; ++k) serial[k] = at(52 + k / n, 48 + k % n);
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t)
        pool.emplace_back([&, t] {
            for (int k = t; k < n * n; k += 4)
                threaded[k] = model2d::model2DValue(g, 52 + k / n, 48 + k % n, 1, 1.0);
        });
    for (std::thread& t : pool) t.join();
    for (int k = 0; k < n * n; ++k) ASSERT_EQ(threaded[k], serial[k]) << k;
}

// The cylinder of the set-up's first function at cell (A1, A2), worked out in one plain pass: working
// point, rays of the kernel's columns and their points, as the model did before it kept the rays.
double plainCylinder(const model2d::Setup& su, double A1, double A2) {
    const double dx = A1 - su.Xc, dy = A2 - su.Yc;
    const double Xw = su.Xc + dx * su.cosT + dy * su.sinT, Yw = su.Yc - dx * su.sinT + dy * su.cosT;
    const model2d::Function& f = su.functions.at(0);
    const oriented::Particle& part = f.particle;
    const oriented::Geometry& geo = su.geometry;
    double sum = su.bck1;
    for (int32_t n = f.firstPoint; n < f.firstPoint + f.nPoints; ++n) {
        const double c = su.points[n].c;
        const double xl = (Xw - su.Xc) * geo.cell, yl = (Yw - su.Yc) * geo.cell;
        const double kV = geo.distRef / (c * part.V), kU = geo.distRef / (c * part.U);
        const double ax0 = std::atan(xl / geo.D);
        double pfe = 0;
        for (int col = 0; col < geo.kernel.nColumns; ++col) {
            const oriented::Kernel::Column& column = geo.kernel.columns[col];
            const double ax = column.dx + ax0;
            const double sx = std::sin(ax), cx = std::cos(ax);
            const double ay0 = std::atan(yl * cx / geo.D);
            const double s0 = std::sin(ay0), c0 = std::cos(ay0);
            for (int k = column.first; k < column.first + column.count; ++k) {
                const oriented::Kernel::Point& pt = geo.kernel.points[k];
                const double sy = pt.sinDy * c0 + pt.cosDy * s0, cy = pt.cosDy * c0 - pt.sinDy * s0;
                const double a = sx * cy, b = sy, d = 1 - cx * cy;
                const double K = part.cos2 * b + part.sin2 * d, P = part.sin2 * b - part.cos2 * d;
                const double W = part.cos1 * a - part.sin1 * P;
                const double G = std::sqrt(W * W + K * K) * kV, H = (part.sin1 * a + part.cos1 * P) * kU;
                const double A = besselJ1Ratio(std::abs(G)) * oriented::sinc2(H);
                pfe += pt.w * (A * A);
            }
        }
        sum += su.points[n].b * pfe * f.intensity;
    }
    return sum;
}

uint64_t bits(double v) {
    return std::bit_cast<uint64_t>(v);
}

// A cylinder on a 40 x 30 map with a tilt, a distribution of sizes and, in turn, no kernel and the
// standard one.
class KeptRays : public Model2D {
protected:
    static constexpr int kNx = 40, kNy = 30;
    void SetUp() override {
        Model2D::SetUp();
        setFile(1, 6, 2000, 20.5f, 14);
        setFile(2, 5, 3000, 18, 16.5f);
        g.distRef = 4000;
        g.itilt = 1;
        g.idistrib(1) = 1;
        g.ninteg = 3;
        for (int i = 1; i <= 3; ++i) g.cdist(i, 1) = 0.8 + 0.2 * i, g.bdist(i, 1) = 1.0f / 3;
        addFunction(12, true, {2, 25, 50, 6, 20});
        g.parr(++g.MP) = 7; // tilt
    }
    static void kernel(float aresol) {
        g.aresol = aresol;
        g.iaresol = aresol > 0 ? 1 : 0;
        pwidc();
    }
    // Values at every step-th cell, and at points the table does not hold: between cells, outside the map.
    static std::vector<double> values(const model2d::Setup& su, double resfac = 1.0, int step = 1) {
        std::vector<double> v;
        for (int x = 1; x <= kNx; x += step)
            for (int y = 1; y <= kNy; y += step) v.push_back(model2d::evaluate(su, x, y, resfac));
        for (const auto& [x, y] : {std::pair{3.5, 4.0}, {0.0, 5.0}, {41.0, 2.0}, {7.0, 31.0}, {-2.0, -3.0}})
            v.push_back(model2d::evaluate(su, x, y, resfac));
        return v;
    }
    static void expectSameBits(const std::vector<double>& a, const std::vector<double>& b, const char* what) {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(bits(a[i]), bits(b[i])) << what << " at " << i;
    }
};

TEST_F(KeptRays, CylinderEqualsThePlainPassBitForBit) {
    // Without and with the kernel; on a map large enough for the rays of the kernel's columns to be
    // kept in place of those of its points.
    struct Case {
        float aresol;
        int nx, ny, step;
        bool byPoint;
    };
    for (const Case& c :
         {Case{0, kNx, kNy, 1, true}, Case{0.5f, kNx, kNy, 1, true}, Case{0.5f, 400, 420, 13, false}}) {
        kernel(c.aresol);
        model2d::Setup su;
        model2d::buildSetup(su, g, 1);
        model2d::prepareCells(su, c.nx, c.ny);
        ASSERT_NE(su.cells, nullptr);
        EXPECT_EQ(su.cells->points.empty(), !c.byPoint) << c.nx;
        for (int x = 1; x <= c.nx; x += c.step)
            for (int y = 1; y <= c.ny; y += c.step)
                ASSERT_EQ(bits(model2d::evaluate(su, x, y, 1.0)), bits(plainCylinder(su, x, y)))
                    << c.aresol << " at " << x << "," << y;
        ASSERT_EQ(bits(model2d::evaluate(su, c.nx, c.ny, 1.0)), bits(plainCylinder(su, c.nx, c.ny)));
    }
}

// Every oriented model and an offset one, centred or not, with each symmetry, in X-Y and polar
// coordinates, on two files and for another wavelength factor: the kept rays change no value.
TEST_F(KeptRays, EveryModelAndOptionGivesTheSameValues) {
    kernel(0.5f);
    g.multWeight(2) = 0.5;
    int prepared = 0;
    for (const int32_t ifonc : {210, 330})
        for (const int16_t isym : {0, 1, 2, 3})
            for (const int16_t model : {12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 26, 27, 1}) {
                clearModel();
                g.ifonc = ifonc;
                g.isym = isym;
                const std::initializer_list<double> shape{5, 30, 4, 9, 6, 0.5, 3, 5, 0.5, 40};
                std::vector<double> with{1.5};
                with.insert(with.end(), shape.begin(), shape.end());
                g.ityp(1) = model;
                g.icetyp(1) = 0;
                g.nptyp(1) = static_cast<int16_t>(with.size());
                for (double v : with) g.parr(++g.MP) = v;
                g.ityp(2) = 12;
                g.icetyp(2) = 1; // not centred: worked out at each point
                g.nptyp(2) = 7;
                for (double v : {0.5, 22.0, 12.0, 20.0, 40.0, 5.0, 15.0}) g.parr(++g.MP) = v;
                g.nfunc = 2;
                g.parr(++g.MP) = 7; // tilt
                for (const int16_t file : {1, 2}) {
                    model2d::Setup su;
                    model2d::buildSetup(su, g, file);
                    const std::vector<double> plain = values(su, 1.0, 4), plainK = values(su, 0.9, 4);
                    model2d::prepareCells(su, kNx, kNy);
                    prepared += su.cells != nullptr;
                    const std::string what = "model " + std::to_string(model) + " class " +
                                             std::to_string(ifonc) + " sym " + std::to_string(isym) +
                                             " file " + std::to_string(file);
                    expectSameBits(values(su, 1.0, 4), plain, what.c_str());
                    expectSameBits(values(su, 0.9, 4), plainK, what.c_str());
                }
            }
    EXPECT_EQ(prepared, 2 * 4 * 12 * 2); // all but the offset model keep rays
}

// The table goes as soon as anything it was worked out from changes, and stays for the rest.
TEST_F(KeptRays, KeptWhileTheGeometryHolds) {
    struct Change {
        const char* what;
        void (*apply)();
        bool keeps1, keeps2; // for file 1, for file 2
    };
    const Change changes[] = {
        {"intensity", [] { g.parr(2) = 3; }, true, true},
        {"shape", [] { g.parr(5) = 8; }, true, true},
        {"distribution", [] { g.cdist(1, 1) = 0.7; }, true, true},
        {"second file's wavelength", [] { g.Wav(6) = 5.5f; }, true, true},
        {"second file's centre", [] { g.Centre(6) = 18.5f; }, true, false},
        {"second file's distance", [] { g.Dist(6) = 3300; }, true, false},
        {"centre X", [] { g.Centre(5) = 21; }, false, true},
        {"centre Y", [] { g.Centre(25) = 13.5f; }, false, true},
        {"tilt", [] { g.parr(g.MP) = 8; }, false, false},
        {"fitted centre",
         [] {
             g.icentrefit = 1;
             g.imask = 3;
             g.parr(++g.MP) = 19;
             g.parr(++g.MP) = 15;
         },
         false, false},
        {"cell size", [] { g.geomPar(1) = 0.6f; }, false, false},
        {"first file's distance", [] { g.Dist(5) = 2500; }, false, false}, // file 2: its kernel's steps
        {"reference distance", [] { g.distRef = 4500; }, true, true},      // scales the sizes, not the rays
        {"resolution", [] { kernel(0.7f); }, false, false},
        {"polar", [] { g.ifonc = 330; }, false, false},
    };
    for (const int16_t file : {1, 2})
        for (const Change& c : changes) {
            SetUp();
            kernel(0.5f);
            model2d::Setup su;
            model2d::buildSetup(su, g, file);
            model2d::prepareCells(su, kNx, kNy);
            const auto kept = su.cells;
            ASSERT_NE(kept, nullptr) << c.what;
            c.apply();
            model2d::buildSetup(su, g, file);
            model2d::Setup fresh;
            model2d::buildSetup(fresh, g, file);
            expectSameBits(values(su), values(fresh), c.what);
            EXPECT_EQ(su.cells == kept, file == 1 ? c.keeps1 : c.keeps2) << c.what << " file " << file;
        }
    // A distance of -0 is another geometry than one of 0: the rays along the beam turn about.
    SetUp();
    g.Dist(5) = 0.0f;
    model2d::Setup su;
    model2d::buildSetup(su, g, 1);
    model2d::prepareCells(su, kNx, kNy);
    ASSERT_NE(su.cells, nullptr);
    g.Dist(5) = -0.0f;
    model2d::buildSetup(su, g, 1);
    EXPECT_EQ(su.cells, nullptr);
    // Another file, and another map size, are other tables.
    SetUp();
    model2d::buildSetup(su, g, 1);
    model2d::prepareCells(su, kNx, kNy);
    model2d::buildSetup(su, g, 2);
    EXPECT_EQ(su.cells, nullptr);
    model2d::prepareCells(su, kNx, kNy);
    const auto kept = su.cells;
    model2d::prepareCells(su, kNx, kNy);
    EXPECT_EQ(su.cells, kept);
    model2d::prepareCells(su, kNx + 1, kNy);
    EXPECT_NE(su.cells, kept);
    expectSameBits(
        values(su),
        [&] {
            model2d::Setup fresh;
            model2d::buildSetup(fresh, g, 2);
            return values(fresh);
        }(),
        "larger map");
}

} // namespace
