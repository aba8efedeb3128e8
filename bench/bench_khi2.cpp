// One khi2 over the selected pixels of a two-dimensional fit, trace included, as every evaluation of a fit
// cycle runs it: 128 x 128 and 512 x 512 pixels, on one thread and on every core, with a cheap model given
// to the khi2 and with the program's sphere model, with the trace's lines per pixel and past the trace's
// cap, and with an oriented model. The set-up checks that both thread counts give the same khi2 bit for bit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fit/khi2.h"
#include "fit/model_entry.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "support/sphere_model.h"

namespace fs = std::filesystem;

namespace {

double cheapPeak(double a1, double a2, int16_t) {
    const double dx = a1 - g.parr(3), dy = a2 - g.parr(4);
    return g.parr(1) / (1 + (dx * dx + dy * dy) / g.parr(2)) + g.parr(5);
}

// A square detector of n x n selected pixels around its centre, with counts that scatter about a peak.
struct Pixels {
    std::string dir;
    Pixels(int32_t n, bool sphere) {
        g = ProgramState{};
        dir = bench::ownFolder("vraq_bench_khi2");
        fs::create_directories(dir + "datv");
        g.CurrentDir = g.dirNameFull = dir;
        g.Nbc = 4;
        g.ifitclass = 2;
        g.sRobustFit = "none";
        const double c = n / 2.0;
        g.icomax = n * n;
        g.npixfile = g.icomax;
        for (int32_t j = 1; j <= g.icomax; ++j) {
            const int32_t ix = 1 + (j - 1) % n, iy = 1 + (j - 1) / n;
            const double r2 = (ix - c) * (ix - c) + (iy - c) * (iy - c);
            const double counts =
                1 + 1000 / (1 + r2 / 400) * (0.9 + 0.2 * ((j * 2654435761u >> 16) % 1000) / 1000.0);
            g.ixPix(j) = ix;
            g.iyPix(j) = iy;
            g.absPix(j) = j;
            g.aPix(j) = counts;
            g.varPix(j) = counts;
        }
        if (!sphere) {
            g.khi2Model = {cheapPeak, true};
            g.MP = g.m = 5;
            const double p[] = {1000, 400, c, c, 1};
            for (int i = 1; i <= 5; ++i) g.parr(i) = p[i - 1];
            return;
        }
        // The sphere of the two-dimensional catalogue on a flat background.
        sphereOnFlatBackground();
        g.Centre(5) = static_cast<float>(c);
        g.Centre(25) = static_cast<float>(c);
    }
    ~Pixels() { fs::remove_all(dir); }
    void emptyTrace() const { fs::remove(dir + "datv/DebugKhi2.txt"); }
};

int allCores() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Arguments: pixels per side, threads (0 every core), trace (0 the lines per pixel written, as while the
// file is below its cap; 1 the file past its cap, summary lines only).
// `model`, when given, replaces the sphere.
void run(benchmark::State& state, bool sphere, void (*model)() = nullptr) {
    Pixels p(static_cast<int32_t>(state.range(0)), sphere);
    if (model != nullptr) model();
    const bool pastCap = state.range(2) == 1;
    g.khi2Threads = 1;
    const double serial = khi2();
    g.khi2Threads = static_cast<int16_t>(allCores());
    g.khi2ThreadsFrom = 0;
    if (khi2() != serial) state.SkipWithError("the threads change the khi2");
    g.khi2ThreadsFrom = ProgramState{}.khi2ThreadsFrom; // the default hand-over rule again
    g.khi2Threads = static_cast<int16_t>(state.range(1) == 0 ? allCores() : state.range(1));
    if (pastCap) {
        p.emptyTrace();
        std::ofstream{p.dir + "datv/DebugKhi2.txt"};
        fs::resize_file(p.dir + "datv/DebugKhi2.txt", uintmax_t{65} * 1024 * 1024);
    }
    for (auto _ : state) {
        if (!pastCap) {
            state.PauseTiming();
            p.emptyTrace(); // the trace of one call, not of every iteration
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(khi2());
    }
    state.counters["threads"] = g.khi2Threads;
    state.SetItemsProcessed(state.iterations() * g.icomax);
}

void BM_Khi2CheapModel(benchmark::State& state) {
    run(state, false);
}
void BM_Khi2Sphere(benchmark::State& state) {
    run(state, true);
}

// The same pixels with gen_cylinder at angles (25, 50), radius 6 and length 20 cells, averaged over 5
// degrees of angular resolution: the model whose kernel rays are kept per cell.
void BM_Khi2OrientedCylinder(benchmark::State& state) {
    run(state, true, [] {
        g.ninteg = 32;
        orientedCylinderWithResolution(0.1);
    });
}

// One khi2 over a curve of 200 points with the program's one-dimensional sphere, as each evaluation of a
// regrouped curve's fit runs it; threads 1, or 0 for every core allowed.
void BM_Khi2SphereCurve200(benchmark::State& state) {
    Pixels p(2, true); // the program directory and the trace
    g.ifonc = 110;
    g.ifitclass = 1;
    g.idimfunc = 1;
    g.ityp(1) = 4;
    g.MP = g.m = 3;
    g.parr(1) = 10;
    g.parr(2) = 1e5;
    g.parr(3) = 0.02;
    g.graphX.redim(0, 11520);
    for (int i = 1; i <= 200; ++i) {
        g.xnt(i) = static_cast<float>(i);
        g.graphX(i) = static_cast<float>(0.001 * i);
        g.jfnt(i) = 1;
        g.amt(i) = 100;
        g.rnt(i) = 10;
    }
    g.khi2Threads = static_cast<int16_t>(state.range(0) == 0 ? allCores() : state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(khi2());
    state.counters["threads"] = g.khi2Threads;
}

} // namespace

BENCHMARK(BM_Khi2SphereCurve200)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Khi2CheapModel)
    ->ArgsProduct({{128, 512}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Khi2Sphere)
    ->ArgsProduct({{128, 512}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Khi2OrientedCylinder)
    ->ArgsProduct({{128}, {1, 0}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
