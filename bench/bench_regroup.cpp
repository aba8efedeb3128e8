// The curve computation over the selected pixels of a detector map: as pgrg runs it at every fit cycle
// (the pixels already collected, the table of their bins kept), with the table built anew, and after a
// change of filter or centre (collection and regrouping), without and with the two diagnostic files; a
// full ring on 1024 x 1024 cells into about 500 points, and four sectors with sub-pixels on 512 x 512, on
// one thread and on eight (the regrouping's threads; the collector runs on one). The set-up checks that
// the thread counts and the kept table give the same curves bit for bit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "masking/curves.h"
#include "masking/pixel_collector.h"
#include "platform/forms/forms.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A started program with its workspace window, one data file of n x n cells centred near the middle with
// a scattering peak, a sector filter on it as the map overlay leaves it, and the graph in Q with its limits
// fixed (about 500 points from the centre to the ring's edge). The lists are collected once.
struct Selection : bench::StartedProgram {
    // sectors 1: the full ring out to n / 2 cells, no sub-pixels; 4: four sectors of 70 degrees a quarter
    // turn apart, with sub-pixels.
    Selection(int32_t n, int sectors) : bench::StartedProgram("vraq_bench_regroup") {
        forms::form<Form3>();
        g.idebug = 1;
        g.Nbc = 4;
        g.idimf = g.idimformat = 2;
        g.nx = g.ny = n;
        g.inxny = n * n;
        g.ndlu = 1;
        g.imult = 1;
        const float xc = n / 2.0f + 0.5f, yc = n / 2.0f + 0.3f;
        g.Centre(5) = g.centreXY(1) = xc;
        g.Centre(25) = g.centreXY(2) = yc;
        g.Wav(5) = 6;
        g.Dist(5) = 5000;
        g.Ecell = 0.5f;
        g.binning = 1;
        g.pil = 2 * kPi / 6;
        g.ratioCellDist = 0.5 / 5000;
        for (int32_t x = 1; x <= n; ++x)
            for (int32_t y = 1; y <= n; ++y) {
                const double r2 = (x - xc) * (x - xc) + (y - yc) * (y - yc);
                const double counts = 5000 / (1 + r2 / 400) + 2 + (x * 31 + y * 17) % 7;
                g.SampleInt((x - 1) * n + y) = static_cast<float>(counts);
                g.SampleErr((x - 1) * n + y) = static_cast<float>(std::sqrt(counts));
            }
        const int32_t outer = sectors == 1 ? n / 2 : n / 2 - 20, inner = sectors == 1 ? 0 : 8;
        g.imask = 3; // sector_Radius
        g.qext = "OFF";
        g.subpix = sectors == 1 ? "OFF" : "ON";
        const int32_t v[6] = {0, 360, outer, inner, outer, inner};
        for (int i = 0; i < 6; ++i) g.IXM(i) = g.sectorTab(i) = v[i];
        g.JXM(0) = static_cast<int32_t>(std::nearbyint(xc)) - outer;
        g.JXM(1) = static_cast<int32_t>(std::nearbyint(xc)) + outer + 1;
        g.JXM(2) = static_cast<int32_t>(std::nearbyint(yc)) - outer;
        g.JXM(3) = static_cast<int32_t>(std::nearbyint(yc)) + outer + 1;
        g.repeatTab(24) = 2;
        if (sectors > 1) {
            for (int e = 0; e < sectors; ++e) {
                g.repeatTab(2 * e) = 90.0f * e + 10;
                g.repeatTab(2 * e + 1) = 90.0f * e + 80;
            }
            g.repeatTab(24) = static_cast<float>(2 * sectors);
        }
        g.icod = 1;
        g.MP = 0;
        g.iiq = 2;
        g.iscalAbs = g.iscalOrdi = 1;
        const double qmax = g.pil * std::sin(g.ratioCellDist * n / 2);
        g.iregs = 3;
        g.xminS(3) = g.xmin = 0;
        g.xmaxS(3) = g.xmax = qmax;
        g.xyscale(1) = static_cast<float>(500 / qmax);
        g.ixyrgt = 0;
        collectSelectedPixels(false);
        g.ixyrgt = 1;
        g.pixelListGen = 0;
    }
    std::vector<float> curves() const {
        std::vector<float> v;
        for (const Array1<float>* a : {&g.ant, &g.errnt, &g.qnt, &g.xnt, &g.rnt, &g.sumnt, &g.wnt})
            v.insert(v.end(), a->begin(), a->end());
        return v;
    }
};

// What each iteration does after the lists were collected once.
enum class Step {
    Regroup,      // the regrouping alone, the table kept (each fit cycle)
    NewTable,     // the regrouping with its table built anew (as after a new collection)
    Collect,      // collection (no diagnostic file) and regrouping
    CollectFiles, // collection and regrouping with both diagnostic files (a model of 0 everywhere, so that
                  // selected_pixels.txt lists every pixel)
};

void run(benchmark::State& state, int sectors, Step step) {
    Selection s(static_cast<int32_t>(state.range(0)), sectors);
    g.regroupThreads = 1;
    pgrg();
    const std::vector<float> serial = s.curves();
    for (const int threads : {8, 1}) {
        g.regroupThreads = static_cast<int16_t>(threads);
        g.pixelListGen = 0;
        g.ixyrgt = 1;
        pgrg();
        pgrg(); // with the kept table
        if (s.curves() != serial) state.SkipWithError("the threads or the kept table change the curves");
    }
    if (step == Step::CollectFiles) {
        g.MP = 4; // a model family without functions: pmodel gives 0
        g.idimfunc = 0;
    }
    g.regroupThreads = static_cast<int16_t>(state.range(1));
    for (auto _ : state) {
        switch (step) {
        case Step::Regroup:
            break;
        case Step::NewTable:
            g.pixelListGen = 0;
            break;
        case Step::Collect:
            collectSelectedPixels(false);
            g.pixelListGen = 0;
            break;
        case Step::CollectFiles:
            g.ixyrgt = 0; // pgrg collects, writing tmp/F_MKQRGT.txt
            break;
        }
        if (step != Step::CollectFiles) g.ixyrgt = 1;
        benchmark::DoNotOptimize(pgrg());
    }
    state.counters["pixels"] = g.icomax;
    state.SetItemsProcessed(state.iterations() * g.icomax);
}

void BM_Regroup(benchmark::State& state) {
    run(state, 1, Step::Regroup);
}
void BM_RegroupNewTable(benchmark::State& state) {
    run(state, 1, Step::NewTable);
}
void BM_CollectRegroup(benchmark::State& state) {
    run(state, 1, Step::Collect);
}
void BM_CollectRegroupFiles(benchmark::State& state) {
    run(state, 1, Step::CollectFiles);
}
void BM_RegroupSectors(benchmark::State& state) {
    run(state, 4, Step::Regroup);
}
void BM_CollectRegroupSectors(benchmark::State& state) {
    run(state, 4, Step::Collect);
}
void BM_CollectRegroupSectorsFiles(benchmark::State& state) {
    run(state, 4, Step::CollectFiles);
}

} // namespace

#define REGROUP_CASES(name, n)                                                                               \
    BENCHMARK(name)->ArgNames({"", "threads"})->Args({n, 1})->Args({n, 8})->Unit(benchmark::kMillisecond)

REGROUP_CASES(BM_Regroup, 1024);
REGROUP_CASES(BM_RegroupNewTable, 1024);
REGROUP_CASES(BM_CollectRegroup, 1024);
REGROUP_CASES(BM_CollectRegroupFiles, 1024);
REGROUP_CASES(BM_RegroupSectors, 512);
REGROUP_CASES(BM_CollectRegroupSectors, 512);
REGROUP_CASES(BM_CollectRegroupSectorsFiles, 512);
