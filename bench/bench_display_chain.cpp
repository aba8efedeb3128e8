// The display chain on the shipped sample set (a 128 x 128 sample with its empty cell, water and
// background): from the maps read to the map painted in the workspace window, and the files read and
// shown together. The debug log is on (level 1), as a start leaves it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <vector>

#include "app/form1.h"
#include "app/startup.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "program_dir.h"
#include "reduction/display_chain.h"
#include "reduction/read_files.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

// A started program with the sample set chosen as the classic input leaves it after its OK.
struct SampleSet : bench::StartedProgram {
    SampleSet() : bench::StartedProgram("vraq_bench_display_chain") {
        g.idsource = 1;
        g.LCWavDist = "stored_values";
        g.LCCalMeth = "cell_by_cell";
        g.C_fn(1) = dir + "sample/KQempty_cell.dat";
        g.C_fn(2) = dir + "sample/KQwater.dat";
        g.C_fn(3) = dir + "sample/KQbackground.dat";
        g.C_fn(g.Nbc + 1) = dir + "sample/KQsphere.dat";
        g.ndlu = 1;
        g.Fw = 1;
        g.calThresh = 0.1f;
        g.iContextOK = 1;
        forms::form<Form3>();
    }
    void read() {
        g.nremoved = 0;
        CReadFiles_f();
        // The roles' transmissions as typed in the input form.
        g.Trans(1) = 0.94f;
        g.Trans(2) = 0.52f;
        g.Trans(3) = 1;
    }
};

// The beam-catcher cells the last run removed become removable again.
void forgetRemovals() {
    for (int32_t i = 1; i <= g.nremoved; ++i) g.removedMark(g.iremoved(i)) = 0;
    g.nremoved = 0;
}

} // namespace

static void BM_EnterDatadisplay(benchmark::State& state) {
    SampleSet set;
    set.read();
    const int32_t n = g.nx * g.ny;
    const std::vector<float> I(&g.SampleInt(1), &g.SampleInt(1) + n), E(&g.SampleErr(1), &g.SampleErr(1) + n);
    const float monit = g.Monit(g.Nbc + 1), trans = g.Trans(g.Nbc + 1), thick = g.Thick(g.Nbc + 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(I.begin(), I.end(), &g.SampleInt(1));
        std::copy(E.begin(), E.end(), &g.SampleErr(1));
        g.Monit(g.Nbc + 1) = monit;
        g.Trans(g.Nbc + 1) = trans;
        g.Thick(g.Nbc + 1) = thick;
        forgetRemovals();
        state.ResumeTiming();
        benchmark::DoNotOptimize(EnterDatadisplay_f());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EnterDatadisplay)->Unit(benchmark::kMillisecond);

static void BM_ReadAndDisplay(benchmark::State& state) {
    SampleSet set;
    for (auto _ : state) {
        forgetRemovals();
        set.read();
        benchmark::DoNotOptimize(EnterDatadisplay_f());
    }
    state.SetItemsProcessed(state.iterations() * 4 * 128 * 128);
}
BENCHMARK(BM_ReadAndDisplay)->Unit(benchmark::kMillisecond);
