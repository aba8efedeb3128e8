// Building the map surface of a 630 x 570 panel from its index array (a 512 x 512 map drawn into the
// panel), and painting it into the picture box, as every map drawing does.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "graphics/virtual_dc.h"
#include "platform/forms/controls.h"
#include "program_dir.h"
#include "state/program_state.h"

namespace {
constexpr int kW = 630, kH = 570;

void palette() {
    g = ProgramState{};
    g.ncol = 256;
    for (int k = 1; k <= 256; ++k) g.colorTable(k) = (k * 40503) & 0xFFFFFF;
}

// Indexes of a 512 x 512 map scaled into the panel, with a margin of cells without data (0).
Array1<int16_t> panelIndexes() {
    Array1<int16_t> idx(1, kW * kH);
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y) {
            const int cx = x * 512 / kW, cy = y * 512 / kH;
            idx(x * kH + y + 1) = static_cast<int16_t>(x < 20 ? 0 : (cx * 3 + cy * 5) % 226 + 3);
        }
    return idx;
}
} // namespace

static void BM_BuildMapSurface(benchmark::State& state) {
    palette();
    Array1<int16_t> idx = panelIndexes();
    dataVirtualDC v;
    v.CreateMyDC(kW, kH);
    for (auto _ : state) v.DrawDataToVirtualDC(idx, kW, kH);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_BuildMapSurface)->Unit(benchmark::kMillisecond);

static void BM_BuildAndPaintMapSurface(benchmark::State& state) {
    bench::ensureApp();
    palette();
    Array1<int16_t> idx = panelIndexes();
    forms::Form form("benchForm");
    form.setScaleMode(forms::ScaleMode::Pixels);
    forms::PictureBox pct(&form, "pct");
    pct.Move(0, 0, kW + 100, kH + 100);
    dataVirtualDC v;
    v.CreateMyDC(kW, kH);
    for (auto _ : state) {
        v.DrawDataToVirtualDC(idx, kW, kH);
        v.PaintMapToDC(pct.hDC(), 40, 30);
    }
    benchmark::DoNotOptimize(pct.image().pixel(100, 100));
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_BuildAndPaintMapSurface)->Unit(benchmark::kMillisecond);
