// Two-dimensional model values over a 128 x 128 map: an oriented cylinder averaged over the standard
// angular-resolution kernel (32 kept points), as the khi2 and the model map evaluate it; and over a
// 1000 x 1000 map, one value per cell, from the set-up alone and with the rays of its cells kept.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "fit/model_2d.h"
#include "fit/model_entry.h"
#include "state/program_state.h"

namespace {

constexpr int kSide = 128;

// gen_cylinder at angles (25, 50), radius 6 and length 20 cells, on a 128 x 128 map of 0.5 mm cells at
// 2 m; `aresol` degrees of angular resolution (0 none).
void cylinderModel(float aresol, float centre = 64.5f) {
    g = ProgramState{};
    g.Nbc = 4;
    g.ifonc = 210;
    g.ninteg = 32;
    g.resfac = 1;
    for (int r = 1; r <= 12; ++r) g.cdist(1, r) = g.bdist(1, r) = 1;
    g.Wav(5) = 6;
    g.Dist(5) = 2000;
    g.Centre(5) = centre;
    g.Centre(25) = centre - 1;
    g.geomPar(1) = 0.5f;
    g.distRef = 4000;
    g.aresol = aresol;
    g.iaresol = aresol > 0 ? 1 : 0;
    pwidc();
    g.npbck = 1;
    g.parr(1) = 0.1;
    g.nfunc = 1;
    g.ityp(1) = 12;
    g.icetyp(1) = 0;
    g.nptyp(1) = 5;
    const double values[] = {100, 25, 50, 6, 20};
    g.MP = 1;
    for (double v : values) g.parr(++g.MP) = v;
}

// Points per iteration: the whole map.
void countMap(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

} // namespace

// The pure evaluation over a set-up built once, as a khi2 does per file.
static void BM_CylinderMapFromSetup(benchmark::State& state) {
    cylinderModel(static_cast<float>(state.range(0)) / 10);
    model2d::Setup setup;
    model2d::buildSetup(setup, g, 1);
    for (auto _ : state) {
        double sum = 0;
        for (int x = 1; x <= kSide; ++x)
            for (int y = 1; y <= kSide; ++y) sum += model2d::evaluate(setup, x, y, 1.0);
        benchmark::DoNotOptimize(sum);
    }
    countMap(state);
}
BENCHMARK(BM_CylinderMapFromSetup)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond);

// Through the program's routine: the set-up is read from the program state at every point.
static void BM_CylinderMapPmodel2D(benchmark::State& state) {
    cylinderModel(static_cast<float>(state.range(0)) / 10);
    g.jfcur = 1;
    for (auto _ : state) {
        double sum = 0;
        for (int x = 1; x <= kSide; ++x)
            for (int y = 1; y <= kSide; ++y) {
                g.A1 = x;
                g.A2 = y;
                sum += pmodel2D();
            }
        benchmark::DoNotOptimize(sum);
    }
    countMap(state);
}
BENCHMARK(BM_CylinderMapPmodel2D)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond);

constexpr int kBigSide = 1000;

// Values per second over the 1000 x 1000 map.
void countBigMap(benchmark::State& state) {
    const double values = static_cast<double>(state.iterations()) * kBigSide * kBigSide;
    state.SetItemsProcessed(static_cast<int64_t>(values));
    state.counters["values/s"] = benchmark::Counter(values, benchmark::Counter::kIsRate);
}

double bigMapSum(const model2d::Setup& setup) {
    double sum = 0;
    for (int x = 1; x <= kBigSide; ++x)
        for (int y = 1; y <= kBigSide; ++y) sum += model2d::evaluate(setup, x, y, 1.0);
    return sum;
}

// Baseline: every cell's rays worked out at each evaluation. Argument: angular resolution x 10.
static void BM_Cylinder1MPlain(benchmark::State& state) {
    cylinderModel(static_cast<float>(state.range(0)) / 10, 500.5f);
    model2d::Setup setup;
    model2d::buildSetup(setup, g, 1);
    for (auto _ : state) benchmark::DoNotOptimize(bigMapSum(setup));
    countBigMap(state);
}
BENCHMARK(BM_Cylinder1MPlain)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

// The rays of every cell worked out once, before the evaluations, as for a khi2 per file.
static void BM_Cylinder1MKeptRays(benchmark::State& state) {
    cylinderModel(static_cast<float>(state.range(0)) / 10, 500.5f);
    model2d::Setup setup;
    model2d::buildSetup(setup, g, 1);
    model2d::prepareCells(setup, kBigSide, kBigSide);
    for (auto _ : state) benchmark::DoNotOptimize(bigMapSum(setup));
    countBigMap(state);
}
BENCHMARK(BM_Cylinder1MKeptRays)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

// What keeping the rays costs once per file and geometry.
static void BM_Cylinder1MPrepareRays(benchmark::State& state) {
    cylinderModel(static_cast<float>(state.range(0)) / 10, 500.5f);
    model2d::Setup setup;
    model2d::buildSetup(setup, g, 1);
    for (auto _ : state) {
        setup.cells.reset();
        model2d::prepareCells(setup, kBigSide, kBigSide);
        benchmark::DoNotOptimize(setup.cells.get());
    }
    countBigMap(state);
}
BENCHMARK(BM_Cylinder1MPrepareRays)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

// The set-up shared by several threads, each a band of columns.
static void BM_CylinderMapThreads(benchmark::State& state) {
    cylinderModel(0.5f);
    model2d::Setup setup;
    model2d::buildSetup(setup, g, 1);
    const int threads = static_cast<int>(state.range(0));
    std::vector<double> map(kSide * kSide);
    for (auto _ : state) {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (int x = 1 + t; x <= kSide; x += threads)
                    for (int y = 1; y <= kSide; ++y)
                        map[(x - 1) * kSide + y - 1] = model2d::evaluate(setup, x, y, 1.0);
            });
        for (std::thread& th : pool) th.join();
        benchmark::DoNotOptimize(map.data());
    }
    countMap(state);
}
BENCHMARK(BM_CylinderMapThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
