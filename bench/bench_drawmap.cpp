// Drawing the colour map into the loaded workspace window: one 512 x 512 file, one with the map scales,
// and sixteen 128 x 128 files in their panels. The debug log is on (level 1), as a start leaves it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/form1.h"
#include "app/startup.h"
#include "app/utilities.h"
#include "graphics/map_layout.h"
#include "graphics/map_renderer.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

// A program directory, the start panel and the workspace window, as after a start on a 1080-line screen.
struct Workspace : bench::StartedProgram {
    Workspace() : bench::StartedProgram("vraq_bench_drawmap") {
        std::ofstream(dir + "datv/MapIntensityType.txt") << "ln(I)\r\n";
        std::ofstream(dir + "datv/MapPalName.txt") << "TK_13.pal\r\n";
        forms::form<Form3>();
    }
    // `files` data files of n x n cells: a ring about the centre over a falling background.
    void load(int files, int n, int scales) {
        g.nx = g.ny = n;
        g.inxny = n * n;
        g.ndlu = files;
        g.iscalesMap = static_cast<int16_t>(scales);
        for (int f = 1; f <= files; ++f) {
            g.C_fn(g.Nbc + f) = "/data/runs/sample_" + std::to_string(f) + ".dat";
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j) {
                    const double r = std::hypot(i - n / 2.0, j - n / 2.0) * 128.0 / n;
                    g.SampleInt(pixelIndex(i, j, f, n, n)) =
                        static_cast<float>(f * 800 * std::exp(-std::pow((r - 30) / 6, 2)) + 4000 / (1 + r));
                }
        }
        g.IntType = "ln(I)";
        g.Imin = 1;
        g.Imax = 4000;
        MAPPOSI();
    }
};

} // namespace

static void BM_DRAWMAP(benchmark::State& state) {
    Workspace w;
    w.load(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
           static_cast<int>(state.range(2)));
    for (auto _ : state) benchmark::DoNotOptimize(DRAWMAP());
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1) * state.range(1));
}
BENCHMARK(BM_DRAWMAP)
    ->ArgNames({"files", "n", "scales"})
    ->Args({1, 512, 0})
    ->Args({1, 512, 1})
    ->Args({16, 128, 0})
    ->Unit(benchmark::kMillisecond);
