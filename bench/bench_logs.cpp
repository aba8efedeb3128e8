// The debug log: 100,000 lines written one call at a time, as the Berlin_1 reader writes one line per
// line of its file, and that reader on a curve of 100,000 points. A line should cost little more than
// building its text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/logs.h"
#include "formats/berlin.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"

namespace fs = std::filesystem;

namespace {
constexpr int kLines = 100000;

struct ProgramDir : bench::ProgramDir {
    ProgramDir() : bench::ProgramDir("vraq_bench_logs") {}
};

// A line as the Berlin_1 reader logs it.
std::string berlinLine(int k) {
    return "lk=" + std::to_string(k) + "  tmp(0)=line  " + std::to_string(k * 0.01) + ", " +
           std::to_string(1000.0 / k) + ", " + std::to_string(3.0 / k);
}
} // namespace

static void BM_writeLog_100000Lines(benchmark::State& state) {
    ProgramDir p;
    std::vector<std::string> lines;
    for (int k = 1; k <= kLines; ++k) lines.push_back(berlinLine(k));
    for (auto _ : state) {
        textio::writeLines(p.dir + "DebugFile.txt", {"run VRAQ_July_29.exe"}); // as the start-up leaves it
        for (const std::string& line : lines) benchmark::DoNotOptimize(writeLog(line));
    }
    if (fs::file_size(p.dir + "DebugFile.txt") < kLines * 20u)
        state.SkipWithError("the lines are not on disk");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_writeLog_100000Lines)->Unit(benchmark::kMillisecond);

// The text of the lines alone: what a line must cost at least.
static void BM_logLineText_100000Lines(benchmark::State& state) {
    ProgramDir p;
    std::vector<std::string> lines;
    for (int k = 1; k <= kLines; ++k) lines.push_back(berlinLine(k));
    for (auto _ : state)
        for (const std::string& line : lines) {
            std::string text = timeStamp() + "  " + line;
            benchmark::DoNotOptimize(text);
        }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_logLineText_100000Lines)->Unit(benchmark::kMillisecond);

// A Berlin_1 curve of 100,000 points: every line of the file goes to the debug log.
static void BM_FVreadBer_1D_100000Lines(benchmark::State& state) {
    ProgramDir p;
    BerlinHeader header = {{"FileName", "D0012345.001"},
                           {"FromDate", "15-Mar-2018"},
                           {"FromTime", "09:00:00"},
                           {"ToDate", "15-Mar-2018"},
                           {"ToTime", "10:00:00"},
                           {"Lambda", "6"},
                           {"SD", "2"},
                           {"Moni1", "100000"}};
    std::vector<double> x, y, e;
    for (int k = 1; k <= kLines; ++k) {
        x.push_back(k * 0.001);
        y.push_back(1000.0 / k);
        e.push_back(3.0 / k);
    }
    const std::string file = p.dir + "tmp/D0012345.001";
    textio::TextWriter w;
    w.openOutput(file);
    w.print(berlinCurveText(header, x, y, e, ", "));
    w.close();
    for (auto _ : state) {
        textio::writeLines(p.dir + "DebugFile.txt", {"run VRAQ_July_29.exe"});
        benchmark::DoNotOptimize(FVreadBer_1D(file, 5));
    }
    if (g.nx != kLines) state.SkipWithError("the curve was not read");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FVreadBer_1D_100000Lines)->Unit(benchmark::kMillisecond);
