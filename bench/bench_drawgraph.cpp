// The graph of 32 regrouped curves of 360 points (11520, the most the curve arrays hold), with symbols
// and error bars, and with the model and two component lines: the renderer runs at every fit cycle.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <filesystem>

#include "app/form1.h"
#include "app/startup.h"
#include "graphics/curve_colours.h"
#include "graphics/graph_renderer.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

// A started program with its workspace window loaded and 32 curves in the curve arrays.
struct LoadedWorkspace : bench::StartedProgram {
    LoadedWorkspace() : bench::StartedProgram("vraq_bench_drawgraph") {
        forms::setLocaleSample("2.5");
        forms::form<Form3>();

        g.idimf = 2;
        g.ndlu = 1;
        g.imult = 1;
        g.imask = 6; // m_rectangles
        g.nelem = 32;
        curvesPerFile();
        g.npcurve = g.nxLim = 360;
        g.xmin = 0;
        g.xmax = 1;
        g.xyscale(1) = 360;
        g.iscalOrdi = 1;
        g.yminS(1) = 0;
        g.ymaxS(1) = 100;
        g.graphX.redim(0, 11520);
        g.nfunc = 2;
        for (int k = 0; k < 32; ++k)
            for (int i = 1; i <= 360; ++i) {
                const long idx = k * 360L + i;
                const float q = i / 360.0f, guinier = 90.0f * std::exp(-q * q * (5.0f + k)), flat = 2.0f;
                g.graphX(idx) = static_cast<float>(idx);
                g.ant(idx) = (guinier + flat) * (1 + 0.04f * std::sin(0.7f * i + k));
                g.errnt(idx) = 0.03f * guinier + 0.5f;
                g.bnt(idx) = guinier + flat;
                g.compnt(idx, 1) = guinier;
                g.compnt(idx, 2) = flat;
            }
    }
};

// First argument 0: the data (symbols and error bars); 1: with the model and its two components.
// Second: the line width (2 is the program's default).
void BM_DRAWGRAPH(benchmark::State& state) {
    LoadedWorkspace w;
    g.icod = state.range(0) == 1 ? 4 : 3;
    g.ifunccurves = 10;
    g.penWidth = static_cast<int16_t>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(DRAWGRAPH());
    state.counters["symbols"] = g.ptCount;
}
BENCHMARK(BM_DRAWGRAPH)->ArgsProduct({{0, 1}, {2, 1}})->Unit(benchmark::kMillisecond);

} // namespace
