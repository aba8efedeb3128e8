// The pixel collector after a change of filter or centre: a 1024 x 1024 map with a full ring of 500 cells
// (no sub-pixels), and a 512 x 512 map with four sector elements and sub-pixels, each without and with the
// diagnostic file tmp/F_MKQRGT.txt.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "masking/pixel_collector.h"
#include "program_dir.h"
#include "state/program_state.h"

namespace fs = std::filesystem;

namespace {

void setUp(const std::string& dir, int32_t n, bool fourElements) {
    g = ProgramState{};
    fs::create_directories(dir + "tmp");
    g.CurrentDir = g.dirNameFull = dir;
    g.Nbc = 4;
    g.idimf = 2;
    g.ndlu = 1;
    g.imult = 1;
    g.nx = g.ny = n;
    g.inxny = n * n;
    g.degrad2 = static_cast<float>(std::numbers::pi / 180);
    const float xc = n / 2.0f + 0.5f, yc = n / 2.0f + 0.3f;
    g.Centre(g.Nbc + 1) = xc;
    g.Centre(g.Nbc + 21) = yc;
    for (int32_t x = 1; x <= n; ++x)
        for (int32_t y = 1; y <= n; ++y) {
            const double r2 = (x - xc) * (x - xc) + (y - yc) * (y - yc);
            g.SampleInt((x - 1) * n + y) = static_cast<float>(1000 / (1 + r2 / 400) + 1);
            g.SampleErr((x - 1) * n + y) = static_cast<float>(std::sqrt(1000 / (1 + r2 / 400) + 1));
        }
    const int32_t outer = fourElements ? n / 2 - 20 : 500, inner = 8;
    g.imask = 3;
    g.qext = "OFF";
    g.subpix = fourElements ? "ON" : "OFF";
    const int32_t v[6] = {0, 360, outer, inner, outer, inner};
    for (int i = 0; i < 6; ++i) g.IXM(i) = g.sectorTab(i) = v[i];
    // The cell window the map overlay leaves for a full ring.
    g.JXM(0) = static_cast<int32_t>(std::nearbyint(xc)) - outer;
    g.JXM(1) = static_cast<int32_t>(std::nearbyint(xc)) + outer + 1;
    g.JXM(2) = static_cast<int32_t>(std::nearbyint(yc)) - outer;
    g.JXM(3) = static_cast<int32_t>(std::nearbyint(yc)) + outer + 1;
    g.repeatTab(24) = 2;
    if (fourElements) {
        for (int e = 0; e < 4; ++e) {
            g.repeatTab(2 * e) = 90.0f * e + 10;
            g.repeatTab(2 * e + 1) = 90.0f * e + 80;
        }
        g.repeatTab(24) = 8;
    }
    g.idebug = 0;
}

void BM_Collect(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const bool withFile = state.range(1) != 0;
    const std::string dir = bench::ownFolder("vraq_bench_collector");
    setUp(dir, n, n == 512);
    for (auto _ : state) {
        g.ixyrgt = 0;
        benchmark::DoNotOptimize(withFile ? MKQRGT() : collectSelectedPixels(false));
    }
    state.counters["pixels"] = g.icomax;
    fs::remove_all(dir);
}

} // namespace

BENCHMARK(BM_Collect)
    ->ArgNames({"map", "file"})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Unit(benchmark::kMillisecond);
