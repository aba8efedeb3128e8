#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fit/khi2.h"
#include "fit/model_entry.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// A model whose value shows the point and the file it was asked for.
double pointSum(double a1, double a2, int16_t file) {
    return a1 + a2 + file;
}

double tenTimesAbscissa(double a1, double, int16_t file) {
    return 10 * a1 + file;
}

// A smooth peak over the detector, read from the parameters only.
double detectorPeak(double a1, double a2, int16_t) {
    const double dx = a1 - g.parr(3), dy = a2 - g.parr(4);
    return g.parr(1) * std::exp(-(dx * dx + dy * dy) / g.parr(2)) + g.parr(5);
}

// pmodel itself at the point, one point at a time: what the khi2's own models must equal.
double viaPmodel(double a1, double a2, int16_t file) {
    g.A1 = a1;
    g.A2 = a2;
    g.jfich = g.jfcur = file;
    return pmodel();
}

// Fails at one pixel, as a model may on an impossible parameter set.
double failsAtOnePixel(double a1, double a2, int16_t) {
    if (a1 == 7 && a2 == 40) throw std::runtime_error("model failed");
    return 1;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

class Khi2Test : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.Nbc = 4;
    }
    std::string trace() const { return read("datv/DebugKhi2.txt"); }

    void pixel(int32_t j, int32_t ix, int32_t iy, double key, double a, double var) {
        g.ixPix(j) = ix;
        g.iyPix(j) = iy;
        g.absPix(j) = key;
        g.aPix(j) = a;
        g.varPix(j) = var;
    }
};

TEST(Khi2RobustTest, WeightsOfTheRules) {
    const double c2 = 1.345 * 1.345;
    struct Case {
        RobustRule rule;
        double arg2, term;
    } cases[] = {
        {RobustRule::None, 30, 30},
        {RobustRule::Huber, 1.0, 1.0},
        {RobustRule::Huber, c2, c2}, // at the constant: weight 1
        {RobustRule::Huber, 400, c2},
        {RobustRule::Bisquare, 21.95, 0},
        {RobustRule::Bisquare, 21.94, (1 - 21.94 / 21.95) * (1 - 21.94 / 21.95) * 21.94},
        {RobustRule::Bisquare, 4, (1 - 4 / 21.95) * (1 - 4 / 21.95) * 4},
        {RobustRule::Bisquare, 1e6, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(robustTerm(c.arg2, c.rule), c.term, 1e-14) << c.arg2;
    EXPECT_EQ(robustRule("Huber"), RobustRule::Huber);
    EXPECT_EQ(robustRule("bisquare"), RobustRule::Bisquare);
    EXPECT_EQ(robustRule("none"), RobustRule::None);
    EXPECT_EQ(robustRule("RFit_0"), RobustRule::None);
}

// Files from the list keys (halves to even), embedding ratios, skipped entries, the trace and the state
// the call leaves.
TEST_F(Khi2Test, PixelListFilesRatiosAndTrace) {
    g.ifitclass = 2;
    g.khi2Model = {pointSum, true};
    g.m = 1;
    g.icomax = 6;
    g.npixfile = 10;
    pixel(1, 3, 7, 4, 10, 4); // key 0.4: file 1
    pixel(2, 5, 2, 6, 20, 1); // 0.6: file 2
    pixel(3, 6, 2, 9, 20, 0); // no variance: skipped
    pixel(4, 8, 9, 15, 5, 2); // 1.5: file 3
    pixel(5, 4, 1, 25, 0, 1); // no intensity: skipped
    pixel(6, 0, 3, 55, 7, 1); // column 0: skipped; 5.5: file 7
    g.ratioEmb(5) = 1;
    g.ratioEmb(6) = 2;
    g.ratioEmb(7) = 0.5f;
    g.angsolr(1) = 1;
    g.angsolr(2) = 4;
    g.angsolr(3) = 0.25f;

    struct Case {
        int16_t imult;
        double khi2;
    } cases[] = {{2, 233.75 / 2}, {4, 512.375 / 2}, {5, 480.5 / 2}};
    for (const Case& c : cases) {
        g.imult = c.imult;
        EXPECT_EQ(khi2(), c.khi2) << c.imult;
    }
    EXPECT_EQ(lines(trace()).size(), 12u);
    EXPECT_EQ(g.khi2sum, 480.5);
    EXPECT_EQ(g.khi2km, 3);
    // The current point is the last entry; the model terms those of the last point used.
    EXPECT_EQ(g.jfich, 7);
    EXPECT_EQ(g.jfcur, 7);
    EXPECT_EQ(g.A1, 0);
    EXPECT_EQ(g.A2, 3);
    EXPECT_EQ(g.acon, 7);
    EXPECT_EQ(g.acop, 20);
    EXPECT_EQ(g.arg, 30);
    EXPECT_EQ(g.den, 2);

    std::filesystem::remove(path("datv/DebugKhi2.txt"));
    g.imult = 4;
    khi2();
    EXPECT_EQ(trace(), "kl=1  jfich=1  A1=3  A2=7  acon=10  acop=11  arg2=0.25  arg=1  den=4\r\n"
                       "kl=2  jfich=2  A1=5  A2=2  acon=20  acop=9  arg2=484  arg=-22  den=1\r\n"
                       "kl=4  jfich=3  A1=8  A2=9  acon=5  acop=20  arg2=28.12  arg=7.5  den=2\r\n"
                       "m=1  km=3  icomax=6  khi2=256.1875\r\n");

    // As many points as free parameters: no khi2.
    g.m = 3;
    EXPECT_EQ(khi2(), 0);
    EXPECT_EQ(lines(trace()).back(), "m=3  km=3  icomax=6  khi2=0");
}

TEST_F(Khi2Test, HuberTraceShowsTheScaledResidual) {
    g.ifitclass = 3;
    g.sRobustFit = "Huber";
    g.khi2Model = {pointSum, false};
    g.icomax = 1;
    g.npixfile = 10;
    pixel(1, 3, 7, 1, 1, 4); // residual 10, scaled 5: capped
    EXPECT_NEAR(khi2(), 1.345 * 1.345, 1e-15);
    EXPECT_EQ(lines(trace()).front(), "kl=1  jfich=1  A1=3  A2=7  acon=1  acop=11  arg2=1.81  arg=5  den=4");
}

// Every number of a trace line is the plain text of the value rounded to 2 decimals, at any size.
TEST_F(Khi2Test, TraceNumbersAreThePlainTextOfTheRoundedValues) {
    g.ifitclass = 2;
    g.khi2Model = {pointSum, true};
    const double intensities[] = {1e-3,    0.005,  0.015,  -2.675,      1e13 + 0.5, 5e14,        1e17,
                                  123.456, 2.5e-7, -0.004, 9999999.995, 3.0000001,  -1234567.891};
    const double variances[] = {1, 3, 0.07, 1e-9, 7};
    g.icomax = static_cast<int32_t>(std::size(intensities));
    g.npixfile = 1000;
    for (int32_t j = 1; j <= g.icomax; ++j) pixel(j, j, 2 * j, j, intensities[j - 1], variances[j % 5]);
    khi2();
    const std::vector<std::string> got = lines(trace());
    ASSERT_EQ(got.size(), static_cast<size_t>(g.icomax + 1));
    auto r2 = [](double v) { return plainText(roundedTo(v, 2)); };
    for (int32_t j = 1; j <= g.icomax; ++j) {
        const double acon = intensities[j - 1], acop = 3 * j + 1, den = variances[j % 5];
        const double arg = acop - acon;
        EXPECT_EQ(got[static_cast<size_t>(j - 1)],
                  "kl=" + plainText(j) + "  jfich=1  A1=" + plainText(j) + "  A2=" + plainText(2 * j) +
                      "  acon=" + r2(acon) + "  acop=" + r2(acop) + "  arg2=" + r2(arg * arg / den) +
                      "  arg=" + r2(arg) + "  den=" + r2(den));
    }
}

// Curve points: empty slots, points of zero intensity; the model is taken where the graph draws the point,
// whatever its file (a curve read from a later file keeps its own abscissa), or at its key with the angular
// sector, as the curve computation takes it.
TEST_F(Khi2Test, CurvePoints) {
    g.ifitclass = 1;
    g.idimfunc = 1;
    g.khi2Model = {tenTimesAbscissa, true};
    g.inxny = 100;
    g.graphX.redim(0, 11520);
    auto point = [](int i, float x, float graphX, float a, float r, int16_t file) {
        g.xnt(i) = x;
        g.graphX(i) = graphX;
        g.amt(i) = a;
        g.rnt(i) = r;
        g.jfnt(i) = file;
    };
    point(1, 1, 0.5f, 2, 1, 1);
    point(2, 0, 7, 7, 1, 1);       // empty slot
    point(3, 3, 7, 0, 1, 1);       // intensity 0: not counted
    point(4, 104, 0.25f, 5, 2, 2); // file 2: its key after file 1's block, its own abscissa
    point(5, -1, 7, 7, 1, 3);      // empty slot

    EXPECT_EQ(khi2(), 16.0625 / 2);
    EXPECT_EQ(g.khi2km, 2);
    EXPECT_EQ(g.jfich, 2);
    EXPECT_EQ(g.A1, 0.25);
    EXPECT_EQ(g.arg, -0.5);
    EXPECT_EQ(trace(), "m=0  km=2  icomax=0  khi2=8.03125\r\n");

    g.imask = 4; // angular sector: the abscissa is the key
    EXPECT_EQ(khi2(), (81 + 1037 * 1037 / 4.0) / 2);
}

// Several threads give the serial result bit for bit, the trace line for line, whatever the robust rule;
// the sum is the one of a plain loop in index order.
TEST_F(Khi2Test, ThreadsGiveTheSerialResult) {
    g.ifitclass = 2;
    g.khi2Model = {detectorPeak, true};
    g.m = 5;
    g.parr(1) = 1000;
    g.parr(2) = 300;
    g.parr(3) = 31.5;
    g.parr(4) = 33.2;
    g.parr(5) = 3;
    uint64_t seed = 12345;
    auto uniform = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int32_t n : {4999, 140000}) { // one block of tasks, then several
        g.icomax = n;
        g.npixfile = n;
        for (int32_t j = 1; j <= n; ++j) {
            const int32_t ix = 1 + (j - 1) % 64, iy = 1 + ((j - 1) / 64) % 64;
            const double model = detectorPeak(ix, iy, 1);
            const double a = uniform() < 0.02 ? 0 : model * (0.8 + 0.4 * uniform()) + 40 * uniform();
            pixel(j, ix, iy, j, a, 1 + a);
        }
        for (const char* rule : {"none", "Huber", "bisquare"}) {
            g.sRobustFit = rule;
            double plain = 0;
            int32_t used = 0;
            for (int32_t j = 1; j <= n; ++j) {
                if (g.aPix(j) == 0) continue;
                const double r = detectorPeak(g.ixPix(j), g.iyPix(j), 1) - g.aPix(j);
                plain += robustTerm(r * r / g.varPix(j), robustRule(rule));
                ++used;
            }
            std::vector<std::string> traces;
            for (int16_t threads : {1, 3, 8}) {
                std::filesystem::remove(path("datv/DebugKhi2.txt"));
                g.khi2Threads = threads;
                g.khi2ThreadsFrom = 0; // on the threads however cheap the points
                const double k = khi2();
                EXPECT_EQ(k, plain / (used - 5)) << rule << " " << threads;
                EXPECT_EQ(g.khi2sum, plain);
                traces.push_back(trace());
            }
            EXPECT_EQ(lines(traces[0]).size(), static_cast<size_t>(used + 1));
            EXPECT_TRUE(traces[1] == traces[0] && traces[2] == traces[0]) << rule;
        }
    }
}

std::thread::id callingThread;
std::atomic<int> callsElsewhere{0};
double countsOtherThreads(double a1, double, int16_t file) {
    if (std::this_thread::get_id() != callingThread) ++callsElsewhere;
    return a1 + file;
}

// A curve of a few hundred points costs less than handing it to the threads: it stays on the calling
// thread, however many threads are allowed; costly enough, it goes to them.
TEST_F(Khi2Test, FewCurvePointsStayOnTheCallingThread) {
    g.ifitclass = 1;
    g.idimfunc = 1;
    g.khi2Model = {countsOtherThreads, true};
    g.graphX.redim(0, 11520);
    for (int i = 1; i <= 200; ++i) {
        g.xnt(i) = static_cast<float>(i);
        g.graphX(i) = 0.001f * static_cast<float>(i);
        g.amt(i) = 1;
        g.rnt(i) = 1;
        g.jfnt(i) = 1;
    }
    callingThread = std::this_thread::get_id();
    g.khi2Threads = 8;
    callsElsewhere = 0;
    double plain = 0;
    for (int i = 1; i <= 200; ++i) {
        const double r = (static_cast<double>(g.graphX(i)) + 1) - 1;
        plain += r * r;
    }
    EXPECT_EQ(khi2(), plain / 200);
    EXPECT_EQ(callsElsewhere, 0);

    for (int i = 201; i <= 3000; ++i) {
        g.xnt(i) = static_cast<float>(i);
        g.graphX(i) = 0;
        g.amt(i) = 1;
        g.rnt(i) = 1;
        g.jfnt(i) = 1;
    }
    g.khi2Threads = 1;
    const double serial = khi2();
    g.khi2Threads = 8;
    g.khi2ThreadsFrom = 0;
    EXPECT_EQ(khi2(), serial);
    EXPECT_GT(callsElsewhere, 0);
}

#if defined(__x86_64__)
// Whether the upper halves of this thread's 256-bit registers are in use: -1 where the processor cannot tell,
// or cannot run the AVX instruction that sets them (the system must save the registers too).
int upperHalvesInUse() {
    static const bool canTell = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(1), "c"(0));
        if (!(c & (1u << 27)) || !(c & (1u << 28))) return false; // no XGETBV, or no AVX
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        if ((lo & 6u) != 6u) return false; // the system does not save the 256-bit registers
        __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0xd), "c"(1));
        return (a & (1u << 2)) != 0; // XGETBV can read the registers in use
    }();
    if (!canTell) return -1;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & 4u) != 0 ? 1 : 0;
}

// What the drawing code of the windows' libraries may leave behind: every bit of a 256-bit register set, by
// an instruction of AVX itself (the comparison that is always true), which the guard above checks for.
void setUpperHalves() {
    __asm__ volatile("vcmpps $15, %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
}

std::atomic<int> callsWithUpperHalves{0};
double notesUpperHalves(double a1, double a2, int16_t) {
    if (upperHalvesInUse() == 1) ++callsWithUpperHalves;
    return a1 + a2;
}

// A khi2 called while the upper halves of the wide registers are in use (as the windows' drawing leaves
// them) computes its points with them cleared, on the calling thread and on threads started then: with them
// in use, the 128-bit arithmetic of the models and of the mathematical library runs several times slower on
// some processors.
TEST_F(Khi2Test, PointsAreComputedWithTheWideRegistersCleared) {
    if (upperHalvesInUse() < 0) GTEST_SKIP() << "the processor does not tell which registers are in use";
    g.ifitclass = 2;
    g.khi2Model = {notesUpperHalves, true};
    g.icomax = 140000;
    g.npixfile = 140000;
    for (int32_t j = 1; j <= g.icomax; ++j) pixel(j, 1 + (j - 1) % 64, 1 + (j - 1) / 64, j, 2, 1);
    g.khi2ThreadsFrom = 0;
    for (int16_t threads : {1, 24}) { // 24: more threads than the pool has started so far
        callsWithUpperHalves = 0;
        g.khi2Threads = threads;
        setUpperHalves();
        ASSERT_EQ(upperHalvesInUse(), 1);
        khi2();
        EXPECT_EQ(callsWithUpperHalves, 0) << threads;
    }
}
#endif

// datv/DebugKhi2.txt: the lines per pixel stop once the file passes 64 MB, with one line saying so; the
// summary line of every call goes on.
TEST_F(Khi2Test, TraceStopsItsLinesPerPixelPastItsCap) {
    const uintmax_t cap = uintmax_t{64} * 1024 * 1024;
    const std::string file = path("datv/DebugKhi2.txt");
    const std::string notice =
        "DebugKhi2.txt passed 64 MB: no more lines per pixel, the summary line of each khi2 goes on";
    auto tail = [&](uintmax_t from) {
        std::ifstream in(file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    g.ifitclass = 2;
    g.khi2Model = {pointSum, true};
    g.icomax = 5000;
    g.npixfile = 100000;
    for (int32_t j = 1; j <= g.icomax; ++j) pixel(j, 1 + j % 64, 1 + j / 64, j, 10, 4);

    write("datv/DebugKhi2.txt", "");
    for (int16_t threads : {1, 8}) {
        SCOPED_TRACE(threads);
        g.khi2Threads = threads;
        g.khi2ThreadsFrom = 0;
        // 300 bytes below the cap: the line that passes it is the last line per pixel.
        std::filesystem::resize_file(file, 0);
        std::filesystem::resize_file(file, cap - 300);
        const double k = khi2();
        std::vector<std::string> added = lines(tail(cap - 300));
        ASSERT_GE(added.size(), 4u);
        EXPECT_EQ(added[added.size() - 2], notice);
        EXPECT_EQ(added.back(), "m=0  km=5000  icomax=5000  khi2=" + plainText(roundedTo(k, 5)));
        const size_t pixelLines = added.size() - 2;
        uintmax_t end = cap - 300;
        for (size_t l = 0; l < pixelLines; ++l) {
            EXPECT_EQ(added[l].rfind("kl=" + plainText(l + 1) + "  ", 0), 0u) << added[l];
            end += added[l].size() + 2;
            EXPECT_EQ(end > cap, l + 1 == pixelLines) << l; // only the last one ends past the cap
        }
        // Later calls add their summary line alone.
        const uintmax_t before = std::filesystem::file_size(file);
        EXPECT_EQ(khi2(), k);
        EXPECT_EQ(lines(tail(before)), std::vector<std::string>{added.back()});
    }

    // A file past the cap through summary lines alone: the call that passes it says so, once.
    g.ifitclass = 1;
    std::filesystem::resize_file(file, 0);
    std::filesystem::resize_file(file, cap - 10);
    khi2();
    khi2();
    EXPECT_EQ(lines(tail(cap - 10)), (std::vector<std::string>{"m=0  km=0  icomax=5000  khi2=0", notice,
                                                               "m=0  km=0  icomax=5000  khi2=0"}));
}

// A failure on a worker thread reaches the caller, and the next call runs as usual.
TEST_F(Khi2Test, ModelFailureOnAThreadReachesTheCaller) {
    g.ifitclass = 2;
    g.khi2Model = {failsAtOnePixel, true};
    g.icomax = 100000;
    for (int32_t j = 1; j <= g.icomax; ++j) pixel(j, 1 + (j - 1) % 64, 1 + (j - 1) / 64, 1, 2, 1);
    g.khi2ThreadsFrom = 0;
    for (int16_t threads : {1, 8}) {
        g.khi2Threads = threads;
        EXPECT_THROW(khi2(), std::runtime_error) << threads;
    }
    g.ixPix(64 * 39 + 7) = 8;
    EXPECT_EQ(khi2(), 1);
}

// The program's own models on every core give what pmodel gives point by point, bit for bit, and leave the
// models' working variables as pmodel does: a sphere and a Gaussian on two files in two dimensions, with
// the k resolution on, and a sphere on a curve.
TEST_F(Khi2Test, OwnModelsOnAllCoresEqualPmodel) {
    g.ninteg = 32;
    for (int r = 1; r <= 12; ++r) g.cdist(1, r) = g.bdist(1, r) = 1;
    g.multWeight(1) = 1;
    g.nwidc(1) = g.nwidc(2) = 1;
    g.widc(1, 1) = 1;
    g.geomPar(1) = 0.5f;
    g.distRef = 1e9;
    for (int j = 1; j <= 3; ++j) {
        g.Wav(g.Nbc + j) = 6;
        g.Dist(g.Nbc + j) = 2000.0f * j;
        g.Centre(g.Nbc + j) = 32;
        g.Centre(g.Nbc + j + 20) = 30;
    }
    g.npbck = 1;
    g.nfunc = 2;
    g.MP = 7;
    const double values[] = {0.5, 900, 6, 40, 5, 3, 4};
    for (int i = 1; i <= 7; ++i) g.parr(i) = values[i - 1];
    g.m = 3;
    g.ikresol = 1;
    g.npresol = 3;
    const float factors[] = {0.97f, 1, 1.03f}, weights[] = {0.25f, 0.5f, 0.25f};
    for (int i = 1; i <= 3; ++i) {
        g.cdist(i, 10) = factors[i - 1];
        g.bdist(i, 10) = weights[i - 1];
    }

    struct Case {
        const char* name;
        int16_t ifonc, idimfunc;
    } cases[] = {{"2-D", 210, 2}, {"1-D", 110, 1}};
    for (const Case& c : cases) {
        g.ifonc = c.ifonc;
        g.ifitclass = static_cast<int16_t>(c.ifonc / 100);
        g.idimfunc = c.idimfunc;
        if (c.idimfunc == 2) {
            g.ityp(1) = 5; // sphere: intensity, radius
            g.nptyp(1) = 2;
            g.ityp(2) = 1; // gauss: intensity, two widths
            g.nptyp(2) = 3;
            g.icomax = 3000;
            g.npixfile = 1500;
            for (int32_t j = 1; j <= g.icomax; ++j)
                pixel(j, 1 + (j - 1) % 64, 1 + ((j - 1) / 64) % 60, j, 1 + j % 37, 1 + j % 5);
        } else {
            g.ityp(1) = 4; // sphere: intensity, radius
            g.nptyp(1) = 2;
            g.nfunc = 1;
            g.MP = 4;
            g.graphX.redim(0, 11520);
            // Points spread over the slots, some of intensity 0: the threads share the points used.
            for (int k = 1; k <= 720; ++k) {
                const int i = 16 * k - 3;
                g.xnt(i) = static_cast<float>(i);
                g.graphX(i) = 0.01f * static_cast<float>(k % 360 + 1);
                g.amt(i) = k % 50 == 0 ? 0.0f : 1 + static_cast<float>(k % 17);
                g.rnt(i) = 1;
                g.jfnt(i) = static_cast<int16_t>(1 + (k - 1) / 360);
            }
        }
        std::filesystem::remove(path("datv/DebugKhi2.txt"));
        g.khi2Model = {viaPmodel, false};
        g.nupic = g.IFF3 = g.mpic = 0;
        const double serial = khi2();
        const ProgramState after = g;
        const std::string serialTrace = trace();
        std::filesystem::remove(path("datv/DebugKhi2.txt"));
        g.nupic = g.IFF3 = g.mpic = 0;
        g.khi2Model = {};
        g.khi2Threads = 8;
        g.khi2ThreadsFrom = 0;
        EXPECT_EQ(khi2(), serial) << c.name;
        EXPECT_EQ(trace(), serialTrace) << c.name;
        EXPECT_GT(serial, 0);
        EXPECT_EQ(g.nupic, after.nupic) << c.name;
        EXPECT_EQ(g.IFF3, after.IFF3) << c.name;
        EXPECT_EQ(g.mpic, after.mpic) << c.name;
        EXPECT_EQ(g.A1, after.A1) << c.name;
        EXPECT_EQ(g.jfich, after.jfich) << c.name;
        EXPECT_EQ(g.acop, after.acop) << c.name;
        EXPECT_EQ(g.resfac, 1.0) << c.name;
    }
}

} // namespace
