// Palette indexes of one file's map surface: a 512 x 512 detector map drawn into the 630 x 570 map area
// (a 570 x 570 surface), as the map renderer does for every data file of every drawing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "graphics/colour_index.h"
#include "graphics/map_layout.h"
#include "state/program_state.h"

namespace {

constexpr int32_t kCells = 512, kArea = 570;

// A ring with a beam stop (no data) and a noisy background.
std::vector<float> ringMap() {
    std::vector<float> v(static_cast<size_t>(kCells) * kCells);
    for (int c = 1; c <= kCells; ++c)
        for (int r = 1; r <= kCells; ++r) {
            const double d = std::hypot(c - 256.5, r - 256.5);
            const double ring = 5000 * std::exp(-std::pow((d - 150) / 20, 2));
            v[static_cast<size_t>((c - 1) * kCells + r - 1)] =
                d < 20 ? 1000001.0f : static_cast<float>(ring + (c * 37 + r * 11) % 50);
        }
    return v;
}

const char* const kTypes[] = {"I", "ln(I)", "sqrt(sqrt((I))"};

// The kernel over the surface.
void BM_MapIndexKernel(benchmark::State& state) {
    using namespace colour_index;
    const std::vector<float> map = ringMap();
    const map_layout::Layout lay = map_layout::panelLayout({1, 0, 630, kArea, kCells, kCells, 0, {}});
    const map_layout::Placement& p = lay.files[0];
    const ColourScale scale =
        colourScale({0, intensityType(kTypes[state.range(0)]), 1, 5050, 0, 0, 0, 0, 256, 240});
    const int32_t height = static_cast<int32_t>(std::trunc(lay.panelH));
    std::vector<int16_t> idx(static_cast<size_t>(kArea) * kArea, 1);
    for (auto _ : state) {
        indexMap(map, kCells, kCells, {p.tr[0], p.tr[1], p.tr[3], p.tr[5]}, scale, kArea, height, idx);
        benchmark::DoNotOptimize(idx.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(kTypes[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * kArea * height);
}
BENCHMARK(BM_MapIndexKernel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The routine as the renderer calls it, on the program state (with the final clamps).
void BM_MapColourIndex(benchmark::State& state) {
    g = ProgramState{};
    g.Nbc = 4;
    g.ndlu = 1;
    g.mapAreaW = g.mapPanelW = 630;
    g.mapAreaH = g.mapSize = kArea;
    g.nx = g.ny = kCells;
    g.inxny = kCells * kCells;
    MAPPOSI();
    const std::vector<float> map = ringMap();
    g.buffer.redim(1, g.inxny);
    std::copy(map.begin(), map.end(), g.buffer.begin());
    g.ncol = 256;
    g.maxIndex = 240;
    g.IntType = kTypes[state.range(0)];
    g.Imin = 1;
    g.Imax = 5050;
    g.jfich = 1;
    for (long r = 1; r <= 10; ++r) g.TRJ(r) = g.tr(r, 1);
    g.mapSurfH = static_cast<int16_t>(std::trunc(g.panelH));
    g.mapPixIdxN = g.mapSize * g.mapSize;
    g.mapPixIdx.redim(1, g.mapPixIdxN, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapColourIndex());
        benchmark::ClobberMemory();
    }
    state.SetLabel(kTypes[state.range(0)]);
}
BENCHMARK(BM_MapColourIndex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
