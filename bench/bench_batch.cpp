// The collective correction of the batch input: 100 runs of 128 x 128 cells, corrected with the sample
// set's empty cell, water and water background, each written as a 2-D file (corrected laboratory text
// file, argument 1, or corrected Berlin file, argument 8) and as a 1-D file holding the run's curve. The
// data and output formats are chosen in the batch window's lists, as a user does. Each iteration is one
// click of "Calculate corrected files with", the replacing of the former outputs agreed.
// The batch writes the list of selected pixels (tmp/F_MKQRGT.txt) once, of its last run; with the second
// argument 1 it is written again once for every other run, as each run's regrouping wrote it before: the
// cost the batch no longer has, measured beside it.
// Counters: the runs corrected, the time per run (`per_run`, seconds) and the points of the last run's
// curve that hold an intensity (`curve_points`).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input_batch/fenterdata3.h"
#include "masking/pixel_collector.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "support/orn_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 100;

// The run number of run r, as the table and the file names hold it.
std::string runName(int r) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d", r);
    return name;
}

struct Batch : bench::StartedProgram {
    FEnterdata3* w = nullptr;
    explicit Batch(int16_t idwrite) : bench::StartedProgram("vraq_bench_batch") {
        const std::string runs = dir + "runs";
        fs::create_directories(runs);
        // The correction files of the sample set under run names of the batch.
        const char* roles[] = {"KQempty_cell.dat", "KQwater.dat", "KQbackground.dat"};
        for (int k = 0; k < 3; ++k)
            fs::copy_file(dir + "sample/" + roles[k], runs + "/KQ9000" + std::to_string(k + 1) + ".dat");

        // Runs of a ring of scattering around the centre, each with its own level and monitor.
        for (int r = 1; r <= kRuns; ++r) {
            OrnRawFile f;
            f.header.monitorText = "  " + std::to_string(100000 + 1000 * r);
            f.counts.resize(128 * 128);
            for (int i = 0; i < 128 * 128; ++i) {
                const int x = i % 128 - 64, y = i / 128 - 64;
                f.counts[static_cast<size_t>(i)] =
                    static_cast<uint32_t>(20 + r % 7 + 4000 / (10 + x * x + y * y));
            }
            writeBinaryFile(runs + "/KQ" + runName(r) + ".dat", ornRawBytes(f));
        }
        g.Dir_data = runs; // the folder a new batch window takes its names from
        g.iOldProcess = g.iDemo = g.iHelpBeg = 0;
        g.EWav = 6;
        g.EDist = 2000;
        g.WaterFactor = 1;
        g.inormMonit = 1;
        g.calThresh = 0.1f;
        g.Wnorm = "on";
        for (int s = 1; s <= 20; ++s) {
            g.Centre(s) = g.Centre(s + 20) = 64;
            g.Centre(s + 40) = 5;
        }
        // The window starts an empty batch: the table is filled once it is loaded.
        w = &forms::form<FEnterdata3>();
        w->Datatype.Text("MOKQ_MO20_(ORN)");
        w->Datatype_Click();
        g.substractFiles(0) = "90001";
        g.calibrateFiles(0) = "90002";
        g.backgroundFiles(0) = "90003";
        for (int r = 1; r <= kRuns; ++r) {
            g.C_runFile(r, 1) = runName(r);
            g.thickText(r) = "0.1";
            g.transRank(r) = 0.8f;
        }
        g.namePrefix = "KQ";
        g.nameSuffix = ".dat";
        g.nta = kRuns;
        w->CoutFormat.Text(idwrite == 8 ? "QN-KWE_Berlin" : "MOKQ_(ORN)");
        w->CoutFormat_Click();
        w->Tdir1DCorr.Text("data_corr_1D");
        w->Tdir2DCorr.Text("data_corr_2D");
        w->Tsuff1D.Text(".003");
        w->Tsuff2D.Text(".002");
        for (forms::TextBox* b : {&w->TtransSubstract, &w->TtransCalibrate, &w->TtransBackground})
            b->Text("0.9");
        w->CCalMethod.AddItem("cell_by_cell");
        w->CCalMethod.ListIndex(0);
        g.idebug = 0; // the correction's own time, without the debug log
    }
};

// The points of a 1-D file of the laboratory format whose intensity (second column) is not 0.
int pointsWithIntensity(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        double q = 0, I = 0;
        if (fields >> q >> I && I != 0) ++n;
    }
    return n;
}

void BM_CollectiveCorrection(benchmark::State& state) {
    Batch b(static_cast<int16_t>(state.range(0)));
    const bool listPerRun = state.range(1) != 0;
    for (auto _ : state) {
        forms::clearMessages();
        forms::queueAnswer(forms::vbYes); // the outputs of the former iteration are replaced
        b.w->CcalcCorr_Click();
        if (listPerRun)
            for (int r = 1; r < kRuns; ++r) writeSelectedPixelList();
    }
    for (const std::string& m : forms::shownMessages())
        if (m.find("already exist") == std::string::npos) {
            state.SkipWithError(m.c_str());
            return;
        }
    if (g.nRankCorr != kRuns + 1 || !fs::exists(b.dir + "data_corr_1D/KQ00100.003")) {
        state.SkipWithError("not every run was corrected");
        return;
    }
    const int points = pointsWithIntensity(b.dir + "data_corr_1D/KQ00100.003");
    if (points == 0) {
        state.SkipWithError("the curve of the last run holds no intensity");
        return;
    }
    state.counters["runs"] = kRuns;
    state.counters["curve_points"] = points;
    state.counters["per_run"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRuns,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_CollectiveCorrection)
    ->ArgNames({"format", "list_per_run"})
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
