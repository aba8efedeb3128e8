// "Replay process" on the history of a treatment of the shipped sample set (128 x 128 cells): the data
// input with its three correction files, a ring filter, a rectangular hole, the map and graph settings
// and the store of the regrouped curves, without the fit. The history is recorded once through the
// windows; each iteration replays it from the start panel's button with the dialog scripted.
// Counters: the lines replayed and the pixels the filter selected.
#include <benchmark/benchmark.h>

#include <string>

#include "app/form1.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

struct SampleTreatment : bench::StartedProgram {
    std::string history;
    SampleTreatment() : bench::StartedProgram("vraq_bench_replay") {
        bench::readSampleFiles(dir);

        FFilter& filter = forms::form<FFilter>();
        filter.CFilter.Text("sector_Radius");
        filter.CFilter_Click();
        const char* ring[] = {"0", "360", "5", "60"};
        for (int i = 0; i < 4; ++i) filter.Tfilter[i].Text(ring[i]);
        filter.FCOK.Click();

        FHole& hole = forms::form<FHole>();
        hole.CRemPixC.Click();
        hole.ComboRemPix.Text("rectangle");
        hole.ComboRemPix.Click();
        const char* corners[][2] = {{"70", "60"}, {"80", "70"}};
        for (int p = 0; p < 2; ++p) {
            hole.xBox(p + 1).Text(corners[p][0]);
            hole.yBox(p + 1).Text(corners[p][1]);
            hole.CRemPixOK.Click();
        }
        FMenuMap& map = forms::form<FMenuMap>();
        map.CgridMap.Click();
        map.CMapOK.Click();
        forms::form<FMenuScal>().CScalOK_Click();

        Form3& w = forms::form<Form3>();
        w.Cxystorg_Click();
        w.TStorgSuffixa.Text("run1");
        int key = 13;
        w.TStorgSuffixa_KeyPress(key);

        history = bench::historyText();
        replayed = dir + "tmp/treatment.txt";
        ok = history.find("Store QOLMIR") != std::string::npos && bench::writeFile(replayed, history);
        g.idebug = 0; // the replay's own time, without the debug log
    }
    std::string replayed;
    bool ok = false;
};

void BM_ReplaySampleTreatment(benchmark::State& state) {
    SampleTreatment p;
    if (!p.ok) {
        state.SkipWithError("the sample treatment could not be recorded");
        return;
    }
    for (auto _ : state) bench::replayFromStartPanel(p.replayed);
    if (!forms::shownMessages().empty())
        state.SkipWithError(forms::shownMessages().front().c_str());
    else if (g.nlOld != bench::lineCount(p.history))
        state.SkipWithError("the replay stopped before the end");
    else if (g.icomax == 0)
        state.SkipWithError("the filter selected nothing");
    state.counters["lines"] = g.nlOld;
    state.counters["pixels"] = g.icomax;
}

} // namespace

BENCHMARK(BM_ReplaySampleTreatment)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The history of the sample's data input followed by range(0) "Filter" records, rings that alternate
// between two radii so that each record changes the selection. Replayed with the debug log on, as the
// program runs: the time per record should be about that of the filter pass itself.
void BM_ReplayFilterRecords(benchmark::State& state) {
    bench::StartedProgram p("vraq_bench_replay_filters");
    bench::readSampleFiles(p.dir);
    std::string history = bench::historyText();
    if (history.rfind("EnterData", 0) != 0) {
        state.SkipWithError("the data input was not recorded");
        return;
    }
    for (int64_t k = 0; k < state.range(0); ++k)
        history += std::string("Filter\r\nsector_Radius none 0 0 360 5 ") + (k % 2 ? "60" : "50") +
                   " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const std::string replayed = p.dir + "tmp/filters.txt";
    if (!bench::writeFile(replayed, history)) {
        state.SkipWithError("the history could not be written");
        return;
    }
    for (auto _ : state) bench::replayFromStartPanel(replayed);
    if (!forms::shownMessages().empty())
        state.SkipWithError(forms::shownMessages().front().c_str());
    else if (g.nlOld != bench::lineCount(history))
        state.SkipWithError("the replay stopped before the end");
    else if (g.icomax == 0)
        state.SkipWithError("the filter selected nothing");
    state.counters["records"] = static_cast<double>(state.range(0));
    state.counters["per record"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ReplayFilterRecords)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
