// RUN FIT from the fit form on the shipped sample set (128 x 128 cells, spheres with a 5 % spread of radii):
// the sample read and shown as the classic input leaves it, a ring of pixels selected by the filter, then
// a flat background and the sphere of the two-dimensional catalogue (model 5, centred) averaged over a
// Schultz law of radii, from start values 10-20 % off. Timed from the RUN FIT sequence to its return, with
// the workspace window loaded so that every cycle redraws the curves and the graph, as in the program.
// Counters: cycles, khi2 evaluations per RUN FIT, the final reduced khi2, the fit status (2 converged), the
// pixels used, the end size and width, and whether the errors were available.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "masking/distributions.h"
#include "masking/ffilter.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

// The set's spheres (radius 150 A at 6 A, 2000 mm, cells of 5 mm: a size of 2.546 cells, a spread of
// 5 %), with the background and intensity near the data's; the fit starts 10-20 % off.
constexpr double kNear[] = {10, 1000, 2.546, 0.05};
constexpr double kStart[] = {1.15 * kNear[0], 0.85 * kNear[1], 1.1 * kNear[2], 1.2 * kNear[3]};

void choose(forms::ComboBox& list, const std::string& text) {
    bool found = false;
    for (int i = 0; i < list.ListCount(); ++i) found = found || list.List(i) == text;
    if (!found) list.AddItem(text);
    list.Text(text);
}

struct SampleFit : bench::StartedProgram {
    SampleFit() : bench::StartedProgram("vraq_bench_fit_form") {
        bench::readSampleFiles(dir);
        FFilter& filter = forms::form<FFilter>();
        filter.CFilter.Text("sector_Radius");
        filter.CFilter_Click();
        const char* boxes[] = {"0", "360", "6", "60"};
        for (int i = 0; i < 4; ++i) filter.Tfilter[i].Text(boxes[i]);
        ok = filter.FCOK_f() == FFilter::kApplied && g.icomax > 0;
        g.idebug = 0; // the engine's own time, without the debug log
    }

    // The form as the user leaves it before RUN FIT: the context, then the rows.
    void setUpForm(const double (&start)[4]) {
        FFit& f = forms::form<FFit>();
        choose(f.ComboFitType, "2_dim._XY");
        choose(f.ComboFitKernel, "ORN");
        choose(f.ComboRobustFit, "none");
        choose(f.ComboCentreFit, "no");
        choose(f.ComboSymmetry, "none");
        choose(f.ComboCyclesNb, "50");
        choose(f.ComboPrecision, "0.01");
        f.TkResolution.Text("0.");
        f.TAresolution.Text("0.");
        f.CBckmk.Caption("keyboard");
        f.CCnotC.Caption("centered");
        f.TTilt.Text("0.");
        choose(f.CMultipleFiles, "single_function");

        g.npbck = 1;
        g.nfunc = g.nfuncx = 1;
        g.ityp(1) = 5;
        g.icetyp(1) = 0;
        g.nptyp(1) = 3;
        g.iparcode(1, 1) = 10;
        g.iparcode(1, 2) = 5;
        g.iparcode(1, 3) = 14;
        g.idisp(1) = 1;
        g.idistrib(1) = lawSchultzZimm;
        g.idispar(4, 1) = 1;
        g.idispar(4, 2) = lawSchultzZimm;
        g.MP = 4;
        f.FitLoadFuncPar(0, 3);
        for (int r = 0; r < g.MP; ++r) {
            const double v = start[r];
            f.TParValue[r].Text(std::to_string(v));
            f.TParLL[r].Text(std::to_string(v / 3));
            f.TParHL[r].Text(std::to_string(v * 3));
            choose(f.CParStatus[r], "fitted");
            g.ipospar(r + 1) = 1;
        }
        g.ipdistrib(1) = static_cast<float>(start[3]);
        distribWeights(1);
        g.nclick0 = 0;
        g.iexpwarn = 0;
        forms::clearPauses();
        forms::clearMessages();
    }

    bool ok = false;
};

void BM_FitFormSchultzSpheres(benchmark::State& state) {
    SampleFit set;
    if (!set.ok) {
        state.SkipWithError("the sample set could not be read and filtered");
        return;
    }
    const int64_t before = g.nkhi2Evaluations;
    int64_t fits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set.setUpForm(kStart);
        state.ResumeTiming();
        forms::form<FFit>().FitOK0_f();
        ++fits;
    }
    // The engine's failure is the one thing that makes the figure meaningless; how far the fit got is
    // in the counters.
    for (const std::string& m : forms::shownMessages())
        if (m.rfind("End in FitOK2", 0) == 0) state.SkipWithError("the engine failed");
    state.counters["cycles"] = g.lclast;
    state.counters["khi2_evals"] =
        static_cast<double>(g.nkhi2Evaluations - before) / static_cast<double>(fits);
    state.counters["khi2"] = g.FO;
    state.counters["pixels"] = g.khi2km;
    state.counters["size"] = g.parr(3);
    state.counters["width"] = g.parr(4);
    state.counters["status"] = g.ifitstat;
    state.counters["errors_ok"] = g.errorsUnavailable == 0 ? 1 : 0;
}

} // namespace

BENCHMARK(BM_FitFormSchultzSpheres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
