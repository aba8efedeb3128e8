// The curve computation over the selected pixels of a detector map, as pgrg runs it at every fit cycle
// (the pixels already collected, the table of their bins kept) and after a new collection (the table
// built again): a full ring on 1024 x 1024 cells into about 500 points, and four sectors with partly
// covered cells on 512 x 512, on one thread and on eight. The set-up checks that the thread counts and the
// kept table give the same curves bit for bit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "masking/curves.h"
#include "platform/forms/forms.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A started program with its workspace window, one data file of n x n cells centred in the middle, the
// sector filter's pixels in the lists (column after column, as the collector stores them) and the graph
// in Q with its limits fixed.
struct Selection : bench::StartedProgram {
    // sectors 1: the full ring; 4: four sectors of 45 degrees a quarter turn apart, whose edge cells are
    // covered in part (their weight, the covered share of 25 sub-cells).
    Selection(int32_t n, int sectors) : bench::StartedProgram("vraq_bench_regroup") {
        forms::form<Form3>();
        g.idebug = 1;
        g.Nbc = 4;
        g.idimf = g.idimformat = 2;
        g.nx = g.ny = n;
        g.inxny = n * n;
        g.ndlu = 1;
        g.imult = 2;
        g.imask = 3; // sector_Radius
        g.repeatTab(24) = g.repeatTab(25) = static_cast<float>(2 * sectors);
        g.npcurve = n >= 361 ? n : 360;
        g.xfileoffset = static_cast<float>(g.npcurve);
        const float c = n / 2.0f + 0.5f;
        g.Centre(5) = g.Centre(25) = c;
        g.centreXY(1) = g.centreXY(2) = c;
        g.Wav(5) = 6;
        g.Dist(5) = 5000;
        g.Ecell = 0.5f;
        g.binning = 1;
        g.pil = 2 * kPi / 6;
        g.ratioCellDist = 0.5 / 5000;
        g.icod = 1;
        g.MP = 0;
        g.iiq = 2;
        g.iscalAbs = g.iscalOrdi = 1;
        g.qext = g.subpix = "OFF";
        // Limits fixed in Q: about 500 points from the centre to the ring's edge.
        const double qmax = g.pil * std::sin(g.ratioCellDist * n / 2);
        g.iregs = 3;
        g.xminS(3) = g.xmin = 0;
        g.xmaxS(3) = g.xmax = qmax;
        g.xyscale(1) = static_cast<float>(500 / qmax);

        int32_t k = 0;
        for (int32_t x = 1; x <= n; ++x)
            for (int32_t y = 1; y <= n; ++y) {
                const double dx = x - c, dy = y - c, r = std::hypot(dx, dy);
                if (r > n / 2.0 || r == 0) continue;
                double angle = std::atan2(dy, dx) * 180 / kPi;
                if (angle < 0) angle += 360;
                int element = 0;
                double w = 1;
                if (sectors > 1) {
                    const double within = std::fmod(angle, 90.0);
                    if (within > 45.5) continue;
                    element = static_cast<int>(angle / 90);
                    if (within > 44.5 || within < 0.5) w = (1 + (x * 7 + y * 3) % 24) / 25.0;
                }
                const double q = g.pil * std::sin(g.ratioCellDist * r);
                const double counts = 5000 / (1 + q * q * 4e4) + 2 + (x * 31 + y * 17) % 7;
                ++k;
                g.ixPix(k) = x;
                g.iyPix(k) = y;
                g.absPix(k) = element * g.npcurve + r;
                g.aPix(k) = counts;
                g.varPix(k) = counts;
                g.wPix(k) = w;
            }
        g.icomax = k;
        g.pixelListGen = 0;
        g.ixyrgt = 1;
    }
    std::vector<float> curves() const {
        std::vector<float> v;
        for (const Array1<float>* a : {&g.ant, &g.errnt, &g.qnt, &g.xnt, &g.rnt, &g.sumnt, &g.wnt})
            v.insert(v.end(), a->begin(), a->end());
        return v;
    }
};

void regroup(benchmark::State& state, int sectors, bool newTable) {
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
    g.regroupThreads = static_cast<int16_t>(state.range(1));
    for (auto _ : state) {
        if (newTable) g.pixelListGen = 0; // as after a new collection
        g.ixyrgt = 1;
        benchmark::DoNotOptimize(pgrg());
    }
    state.counters["pixels"] = g.icomax;
    state.SetItemsProcessed(state.iterations() * g.icomax);
}

void BM_Regroup(benchmark::State& state) {
    regroup(state, 1, false);
}
void BM_RegroupNewTable(benchmark::State& state) {
    regroup(state, 1, true);
}
void BM_RegroupSectors(benchmark::State& state) {
    regroup(state, 4, false);
}
void BM_RegroupSectorsNewTable(benchmark::State& state) {
    regroup(state, 4, true);
}

} // namespace

BENCHMARK(BM_Regroup)
    ->ArgNames({"", "threads"})
    ->Args({1024, 1})
    ->Args({1024, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegroupNewTable)
    ->ArgNames({"", "threads"})
    ->Args({1024, 1})
    ->Args({1024, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegroupSectors)
    ->ArgNames({"", "threads"})
    ->Args({512, 1})
    ->Args({512, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegroupSectorsNewTable)
    ->ArgNames({"", "threads"})
    ->Args({512, 1})
    ->Args({512, 8})
    ->Unit(benchmark::kMillisecond);
