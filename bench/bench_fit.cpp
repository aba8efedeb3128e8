// One whole fit as RUN FIT runs it (the driver's cycles, then the final evaluation): the sphere of the
// two-dimensional catalogue (model 5, centred) on a flat background over a 128 x 128 map with noise, from a
// start 20 % off; on one thread and on every core. Every khi2 writes its trace datv/DebugKhi2.txt, as in the
// program; the pause of 100 ms per cycle is left out (scripted mode). Every fit reports how it ended: the
// label is the status the results panel shows, "status" its number, "khi2" the reduced khi2 at the end,
// "cycles" the cycles the driver ran, and the khi2 evaluations of the whole fit, of its cycles and of its
// final evaluation. Then the one-dimensional sphere over a curve of 200 points, the same with a size
// distribution whose width is fitted (the program folder on disk and in memory), the sample map fitted with
// a sphere over a size distribution, and how soon the end command stops that fit's final evaluation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QTimer>

#include "app/defaults.h"
#include "fit/driver.h"
#include "fit/final_evaluation.h"
#include "fit/khi2.h"
#include "fit/model_entry.h"
#include "formats/read_entry.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "program_dir.h"
#include "results/results_text.h"
#include "state/program_state.h"
#include "support/fit_geometry.h"
#include "support/noise.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 128;
constexpr double kTruth[] = {10, 1e4, 16}; // background, intensity, width (cells)
constexpr double kStart[] = {12, 8e3, 12.8};

// A flat background and one centred function of model `model` (intensity, width, and the spread of a size
// distribution when given): every parameter free at `values`, kept above 0, bounded by `range` times less and
// more than its start value.
void backgroundAndOne(int16_t model, std::span<const double> values, std::span<const double> start,
                      double range = 3) {
    g.npbck = 1;
    g.nfunc = g.nfuncx = 1;
    g.ityp(1) = model;
    g.icetyp(1) = 0;
    g.nptyp(1) = 2;
    g.MP = g.m = static_cast<int16_t>(values.size());
    for (int16_t i = 1; i <= g.MP; ++i) {
        g.parr(i) = values[i - 1];
        g.ipa(i) = 1;
        g.lpa(i) = i;
        g.ipospar(i) = 1;
        g.parlim(i, 1) = start[i - 1] / range;
        g.parlim(i, 2) = start[i - 1] * range;
    }
}

struct SphereMap : bench::ProgramDir {
    SphereMap() : bench::ProgramDir("vraq_bench_fit") {
        g.idebug = 0; // the engine's own time, without the debug log
        forms::setServiceMode(forms::ServiceMode::Scripted);

        // One data file 2000 mm away, cells of 0.5 mm, the beam centre between four cells.
        oneTwoDimensionalFile(kSide / 2 + 0.5f, kSide / 2 + 0.5f);
        pwidc();

        backgroundAndOne(5, kTruth, kStart);
        g.iparcode(1, 1) = 10;
        g.iparcode(1, 2) = 5;

        // Counts at the true parameters with noise of variance equal to the value.
        Noise noise;
        g.npixfile = 1000001; // one data file
        g.icomax = 0;
        for (int ix = 1; ix <= kSide; ++ix) {
            for (int iy = 1; iy <= kSide; ++iy) {
                g.A1 = ix;
                g.A2 = iy;
                g.jfich = g.jfcur = 1;
                const double y = pmodel();
                const int32_t j = ++g.icomax;
                g.ixPix(j) = ix;
                g.iyPix(j) = iy;
                g.absPix(j) = j;
                g.aPix(j) = y + std::sqrt(y) * noise.normal();
                g.varPix(j) = y;
            }
        }
    }
};

// The khi2 evaluations of a fit run as RUN FIT runs it: the driver's cycles, then the final evaluation.
struct FitRun {
    int16_t status = 0; // the driver's
    int64_t inCycles = 0, inFinal = 0;
    std::string why; // the final evaluation's word on the end
};

FitRun fitAsRunFitDoes() {
    FitRun r;
    const int64_t before = g.nkhi2Evaluations;
    r.status = p2fixy();
    r.inCycles = g.nkhi2Evaluations - before;
    if (r.status == 0) r.why = finalEvaluation();
    r.inFinal = g.nkhi2Evaluations - before - r.inCycles;
    return r;
}

// How the last fit ended, as the results panel shows it, and what it took.
void reportEnd(benchmark::State& state, const FitRun& r) {
    std::string status = rtext::statusText(g.ifitstat, g.fitEndNote);
    for (size_t at; (at = status.find("\n\r")) != std::string::npos;) status.replace(at, 2, " / ");
    state.SetLabel(status);
    state.counters["status"] = g.ifitstat;
    state.counters["khi2"] = g.valKhi2;
    // lc counts on at the start of the cycle that the cycle limit then does not run.
    state.counters["cycles"] = std::min(g.lc, g.ncycl);
    state.counters["evaluations"] = static_cast<double>(r.inCycles + r.inFinal);
    state.counters["in_cycles"] = static_cast<double>(r.inCycles);
    state.counters["in_final"] = static_cast<double>(r.inFinal);
}

// The launch: start values, cycle count from 0, the default precision; an empty trace.
void launch(const std::string& dir, const double (&start)[3]) {
    fs::remove(dir + "datv/DebugKhi2.txt");
    forms::clearPauses();
    for (int i = 1; i <= 3; ++i) g.parr(i) = g.parr0(i) = start[i - 1];
    g.lc = 0;
    g.ncycl = 100;
    g.pre = 0.01;
}

// One fit per iteration from `start`, on range(0) khi2 threads (0 every core); it must converge on the true
// width (parameter 3) within 1 %.
void runFit(benchmark::State& state, const std::string& dir, const double (&start)[3],
            const double (&truth)[3]) {
    g.khi2Threads = static_cast<int16_t>(state.range(0));
    FitRun run;
    for (auto _ : state) {
        state.PauseTiming();
        launch(dir, start);
        state.ResumeTiming();
        run = fitAsRunFitDoes();
        if (run.status != 0) state.SkipWithError("the fit failed");
    }
    if (g.ifitstat != 2 || std::abs(g.parr(3) - truth[2]) > 0.01 * truth[2])
        state.SkipWithError("the fit did not converge on the true width");
    reportEnd(state, run);
    state.counters["trace_MB"] = static_cast<double>(fs::file_size(dir + "datv/DebugKhi2.txt")) / 1e6;
    state.counters["threads"] = g.khi2Threads > 0
                                    ? g.khi2Threads
                                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void BM_FitSphere128(benchmark::State& state) {
    SphereMap map;
    runFit(state, map.dir, kStart, kTruth);
}

// The one-dimensional sphere (model 4, centred) on a flat background over a curve of 200 points with noise,
// fitted from a start 10 % off (5 % in width: further off, the sphere's zeros trap it): the fit a
// regrouped curve gets.
constexpr double kCurveTruth[] = {10, 1e5, 0.02}; // background, intensity, width (in the abscissa's unit)
constexpr double kCurveStart[] = {12, 9e4, 0.021};

// The curve of 200 points from q = 0.001 by 0.001 at the parameters as they stand, with noise of variance
// equal to the value.
void noisyCurve() {
    Noise noise;
    for (int i = 1; i <= 200; ++i) {
        const float q = static_cast<float>(0.001 * i);
        g.A1 = q;
        g.jfich = g.jfcur = 1;
        const double y = pmodel();
        g.xnt(i) = static_cast<float>(i);
        g.graphX(i) = q;
        g.jfnt(i) = 1;
        g.amt(i) = static_cast<float>(y + std::sqrt(y) * noise.normal());
        g.rnt(i) = static_cast<float>(std::sqrt(y));
    }
}

// A one-dimensional fit of the sphere (model 4, centred) on a flat background, the engine's own time.
void oneDimensionalSphere(std::span<const double> values, std::span<const double> start) {
    g.idebug = 0;
    forms::setServiceMode(forms::ServiceMode::Scripted);
    g.ifonc = 110;
    g.ifitclass = 1;
    g.idimfunc = 1;
    g.graphX.redim(0, 11520);
    backgroundAndOne(4, values, start);
}

struct SphereCurve : bench::ProgramDir {
    SphereCurve() : bench::ProgramDir("vraq_bench_fit_1d") {
        oneDimensionalSphere(kCurveTruth, kCurveStart);
        noisyCurve();
    }
};

void BM_FitSphereCurve200(benchmark::State& state) {
    SphereCurve curve;
    runFit(state, curve.dir, kCurveStart, kCurveTruth);
}

// The same curve fitted with the sphere averaged over a Gauss distribution of its width, the distribution's
// width fitted too (every move of the width rebuilds the distribution table and writes testPinteg.txt): with
// the program folder on disk (range(0) = 0, the temporary folder) or in memory (1, /dev/shm). The two times
// should stay close: the fit's files are written without forcing the disk at every evaluation.
constexpr double kPolyTruth[] = {10, 1e5, 0.02, 0.2}; // background, intensity, width, spread
constexpr double kPolyStart[] = {12, 9e4, 0.021, 0.25};

// The sphere of slot 1 averaged over a Gauss distribution of its width, whose spread is parameter 4.
void gaussSpreadOfTheWidth(double spread) {
    g.nptyp(1) = 3;
    g.idisp(1) = 1;
    g.idistrib(1) = lawGauss;
    g.idispar(4, 1) = 1;
    g.idispar(4, 2) = lawGauss;
    g.ipdistrib(1) = static_cast<float>(spread);
    distribWeights(1);
}

struct PolydisperseCurve : bench::ProgramDir {
    explicit PolydisperseCurve(bool inMemory)
        : bench::ProgramDir("vraq_bench_fit_poly", inMemory ? "/dev/shm" : "") {
        oneDimensionalSphere(kPolyTruth, kPolyStart);
        gaussSpreadOfTheWidth(kPolyTruth[3]);
        noisyCurve();
    }
};

// The launch of a fit whose fourth parameter is the width of slot 1's distribution: start values, its
// table, cycle count from 0, the default precision, an empty trace.
void launchWithSpread(const std::string& dir, const double (&start)[4]) {
    fs::remove(dir + "datv/DebugKhi2.txt");
    forms::clearPauses();
    for (int i = 1; i <= 4; ++i) g.parr(i) = g.parr0(i) = start[i - 1];
    g.ipdistrib(1) = static_cast<float>(start[3]);
    distribWeights(1);
    g.lc = 0;
    g.ncycl = 100;
    g.pre = 0.01;
}

void BM_FitPolydisperseCurve200(benchmark::State& state) {
    PolydisperseCurve curve(state.range(0) == 1);
    FitRun run;
    for (auto _ : state) {
        state.PauseTiming();
        launchWithSpread(curve.dir, kPolyStart);
        state.ResumeTiming();
        run = fitAsRunFitDoes();
        if (run.status != 0) state.SkipWithError("the fit failed");
    }
    if (std::abs(g.parr(3) - kPolyTruth[2]) > 0.02 * kPolyTruth[2])
        state.SkipWithError("the fit did not converge on the true width");
    reportEnd(state, run);
    state.counters["spread"] = g.parr(4);
    state.counters["in_memory"] = static_cast<double>(state.range(0));
}

// The sample map (data/sample/KQsphere.dat, 128 x 128: dilute spheres of radius 150 A with a 5 % spread, on
// the cell's scattering and the detector's efficiency) as read, every cell outside the beam stop counted
// with the variance of its counts; fitted with a flat background and the sphere (model 5) averaged over a
// Schultz-Zimm distribution of its width, the distribution's width fitted too.
constexpr double kSchultzStart[] = {20, 3e4, 2.4, 0.1}; // background, intensity, width (cells), spread

struct SchultzSample : bench::ProgramDir {
    SchultzSample() : bench::ProgramDir("vraq_bench_fit_schultz") {
        g.idebug = 0;
        forms::setServiceMode(forms::ServiceMode::Scripted);
        g.idsource = 1;
        g.LCWavDist = "stored_values";
        const int16_t slot = static_cast<int16_t>(g.Nbc + 1);
        if (FVread(dir + "sample/KQsphere.dat", slot) > 1) throw std::runtime_error("sample not read");
        const int nx = g.nx, ny = g.ny;
        g.ifonc = 210;
        g.ifitclass = 2;
        g.idimfunc = 2;
        g.ndlu = 1;
        g.Wav(slot) = 6;
        g.Dist(slot) = 2000;
        g.Centre(slot) = g.Centre(g.Nbc + 21) = 64.5f;
        g.geomPar(1) = 5;
        g.distRef = 4000;
        pwidc();
        backgroundAndOne(5, kSchultzStart, kSchultzStart, 10);
        g.idisp(1) = 1;
        g.idistrib(1) = lawSchultzZimm;
        g.iparcode(1, 1) = 10;
        g.iparcode(1, 2) = 5;
        g.idispar(4, 1) = 1;
        g.idispar(4, 2) = lawSchultzZimm;
        g.npixfile = 1000001;
        g.icomax = 0;
        for (int ix = 1; ix <= nx; ++ix) {
            for (int iy = 1; iy <= ny; ++iy) {
                const double counts = g.buffer((ix - 1) * ny + iy);
                if (std::hypot(ix - 64.5, iy - 64.5) <= 6 || counts <= 0) continue;
                const int32_t j = ++g.icomax;
                g.ixPix(j) = ix;
                g.iyPix(j) = iy;
                g.absPix(j) = (ix - 1) * ny + iy;
                g.aPix(j) = counts;
                g.varPix(j) = counts;
            }
        }
    }
};

// range(0) khi2 threads (0 every core); range(1) 1 to run the derivatives' evaluations of each cycle at once,
// 0 one after another (each on the threads).
void BM_FitSchultzSphereSample(benchmark::State& state) {
    SchultzSample sample;
    g.khi2Threads = static_cast<int16_t>(state.range(0));
    deferKhi2Batches(state.range(1) == 1);
    FitRun run;
    for (auto _ : state) {
        state.PauseTiming();
        launchWithSpread(sample.dir, kSchultzStart);
        state.ResumeTiming();
        run = fitAsRunFitDoes();
        if (run.status != 0) state.SkipWithError("the fit failed");
    }
    reportEnd(state, run);
    state.counters["width"] = g.parr(3);
    state.counters["spread"] = g.parr(4);
    deferKhi2Batches(true);
}

// The end command ("end fit", QUIT) during the final evaluation of the sample's Schultz-Zimm fit, started
// with a spread of range(0) tenths, where one fit takes many seconds: how long a command may wait before the
// final evaluation hears it. A click gets through while a fit started by the program runs as an event the
// final evaluation takes between its khi2 evaluations and sets of derivatives; a timer of no interval marks
// each time it takes them. The time reported is the longest wait a command can meet: "setup_ms" from the
// start of the final evaluation to the first time it takes events (its first derivatives, which a stop does
// not cut short), "steps_ms" the longest time between two later ones. Then the command given at half the
// final evaluation's evaluations: "stop_ms" the time from there until the fit has ended, "stopped_at" the
// evaluations made. "cycles_s" and "final_s": the times of the cycles and of the final evaluation left alone.
void BM_FitEndCommandInFinalEvaluation(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    bench::ensureApp();
    SchultzSample sample;
    const double start[] = {kSchultzStart[0], kSchultzStart[1], kSchultzStart[2],
                            static_cast<double>(state.range(0)) / 10};
    const auto launchWide = [&] {
        launchWithSpread(sample.dir, start);
        g.parlim(4, 1) = start[3] / 10;
        g.parlim(4, 2) = start[3] * 10;
        g.iendstop = 0;
    };
    // Fires each time the program takes its events; in the final evaluation (which counts its evaluations
    // from 1) it notes the time, and gives the end command once `stopAt` evaluations are made.
    std::vector<Clock::time_point> taken;
    int32_t stopAt = 0;
    Clock::time_point commanded;
    QTimer events;
    events.setInterval(0);
    QObject::connect(&events, &QTimer::timeout, [&] {
        if (g.finalEvaluations < 1) return;
        taken.push_back(Clock::now());
        if (stopAt > 0 && g.finalEvaluations >= stopAt && g.iendstop == 0) {
            g.iendstop = 1;
            commanded = Clock::now();
        }
    });
    g.ifitrun = 1;
    events.start();
    double cycles = 0, final = 0, setup = 0, steps = 0, stop = 0;
    for (auto _ : state) {
        launchWide();
        taken.clear();
        stopAt = 0;
        const Clock::time_point t0 = Clock::now();
        if (p2fixy() != 0) state.SkipWithError("the fit failed");
        const Clock::time_point t1 = Clock::now();
        finalEvaluation();
        const Clock::time_point t2 = Clock::now();
        cycles = ms(t1 - t0);
        final = ms(t2 - t1);
        if (taken.empty() || g.finalStopped != 0)
            state.SkipWithError("no events taken in the final evaluation");
        setup = taken.empty() ? final : ms(taken.front() - t1);
        steps = 0;
        for (size_t k = 1; k < taken.size(); ++k) steps = std::max(steps, ms(taken[k] - taken[k - 1]));
        if (!taken.empty()) steps = std::max(steps, ms(t2 - taken.back()));

        const int32_t all = g.finalEvaluations;
        launchWide();
        stopAt = all / 2;
        p2fixy();
        finalEvaluation();
        stop = ms(Clock::now() - commanded);
        if (g.finalStopped != 1) state.SkipWithError("the end command did not stop the final evaluation");
        state.SetIterationTime(std::max(setup, steps) / 1e3);
    }
    events.stop();
    g.ifitrun = 0;
    g.iendstop = 0;
    state.counters["setup_ms"] = setup;
    state.counters["steps_ms"] = steps;
    state.counters["stop_ms"] = stop;
    state.counters["stopped_at"] = g.finalEvaluations;
    state.counters["cycles_s"] = cycles / 1e3;
    state.counters["final_s"] = final / 1e3;
}

// A polydisperse sphere from a start far off, as RUN FIT fits it (the cycles, then the final evaluation):
// 200 points spaced evenly in log from q = 0.002 to 0.5, errors 2 % of the value plus 0.001; the
// background 0.01, the sphere's I(0) 23.6 and 1/R 0.02, over a Gauss distribution of relative FWHM 0.2355
// on 32 points. Bounds: background 0 to 1, intensity 0 to 20 times, 1/R 1/200 to 1/10, width 0 to 1.18;
// the start: background 0.02, intensity 0.6 times, R 40, width 0.471. range(0): the noise draw. Counters:
// the khi2 evaluations of the whole fit (and of its cycles alone), against the 42 a Levenberg-Marquardt fit
// with the model's derivatives over the points takes from this start; the fit must end well; its reduced
// khi2 and width.
constexpr double kFarTruth[] = {0.01, 23.6, 0.02, 0.2355};
constexpr double kFarStart[] = {0.02, 0.6 * 23.6, 0.025, 0.471};
constexpr double kFarLow[] = {0, 0, 1.0 / 200, 0}, kFarHigh[] = {1, 20 * 23.6, 1.0 / 10, 1.18};

struct FarPolydisperse : bench::ProgramDir {
    explicit FarPolydisperse(uint64_t seed) : bench::ProgramDir("vraq_bench_fit_far") {
        oneDimensionalSphere(kFarTruth, kFarStart);
        gaussSpreadOfTheWidth(kFarTruth[3]);
        Noise noise(seed);
        for (int i = 1; i <= 200; ++i) {
            const float q = static_cast<float>(0.002 * std::pow(250.0, (i - 1) / 199.0));
            g.A1 = q;
            g.jfich = g.jfcur = 1;
            const double y = pmodel(), sigma = 0.02 * y + 0.001;
            g.xnt(i) = static_cast<float>(i);
            g.graphX(i) = q;
            g.jfnt(i) = 1;
            g.amt(i) = static_cast<float>(y + sigma * noise.normal());
            g.rnt(i) = static_cast<float>(sigma);
        }
    }
};

void BM_FitPolydisperseFromFarOff(benchmark::State& state) {
    FarPolydisperse curve(static_cast<uint64_t>(state.range(0)));
    FitRun run;
    for (auto _ : state) {
        state.PauseTiming();
        launchWithSpread(curve.dir, kFarStart);
        for (int i = 1; i <= 4; ++i) {
            g.parlim(i, 1) = kFarLow[i - 1];
            g.parlim(i, 2) = kFarHigh[i - 1];
        }
        state.ResumeTiming();
        run = fitAsRunFitDoes();
        if (run.status != 0) state.SkipWithError("the fit failed");
    }
    if (!run.why.empty() || g.ifitstat != 2)
        state.SkipWithError(("the fit did not end well: " + run.why).c_str());
    reportEnd(state, run);
    state.counters["x_lm_42"] = static_cast<double>(run.inCycles + run.inFinal) / 42;
    state.counters["spread"] = g.parr(4);
}

} // namespace

BENCHMARK(BM_FitSchultzSphereSample)
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// The spread the fit starts from, in tenths.
BENCHMARK(BM_FitEndCommandInFinalEvaluation)
    ->Arg(5)
    ->Arg(10)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
// khi2 threads: 1, or 0 for every core.
BENCHMARK(BM_FitSphere128)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FitSphereCurve200)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Program folder on disk (0) or in memory (1).
BENCHMARK(BM_FitPolydisperseCurve200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The noise draw.
BENCHMARK(BM_FitPolydisperseFromFarOff)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
