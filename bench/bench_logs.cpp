// The debug log: 100,000 lines written one call at a time, as a reader once wrote one line per line of
// its file; and a Berlin_1 curve of 11,520 points (the most the program takes) read by its reader and by
// the reading step of the classic input, with the log each read leaves. A line should cost little more
// than building its text, and a read should log a few lines, whatever the curve's length.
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
#include "reduction/read_files.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"

namespace fs = std::filesystem;

namespace {
constexpr int kLines = 100000;
constexpr int kCurvePoints = 11520;

struct ProgramDir : bench::ProgramDir {
    ProgramDir() : bench::ProgramDir("vraq_bench_logs") {}
};

// A line as the Berlin_1 reader logs it.
std::string berlinLine(int k) {
    return "lk=" + std::to_string(k) + "  tmp(0)=line  " + std::to_string(k * 0.01) + ", " +
           std::to_string(1000.0 / k) + ", " + std::to_string(3.0 / k);
}

// A Berlin_1 curve of 11,520 points in the program directory.
std::string berlinCurveFile(const std::string& dir) {
    const BerlinHeader header = {{"FileName", "D0012345.001"},
                                 {"FromDate", "15-Mar-2018"},
                                 {"FromTime", "09:00:00"},
                                 {"ToDate", "15-Mar-2018"},
                                 {"ToTime", "10:00:00"},
                                 {"Lambda", "6"},
                                 {"SD", "2"},
                                 {"Moni1", "100000"}};
    std::vector<double> x, y, e;
    for (int k = 1; k <= kCurvePoints; ++k) {
        x.push_back(k * 0.001);
        y.push_back(1000.0 / k);
        e.push_back(3.0 / k);
    }
    const std::string file = dir + "tmp/D0012345.001";
    textio::TextWriter w;
    w.openOutput(file);
    w.print(berlinCurveText(header, x, y, e, ", "));
    w.close();
    return file;
}

// Runs `read` once a round on a debug log as the start-up leaves it; the bytes the last round logged.
template <class Read> void readWithLog(benchmark::State& state, const std::string& dir, Read read) {
    const std::string log = dir + "DebugFile.txt";
    for (auto _ : state) {
        textio::writeLines(log, {"run VRAQ_July_29.exe"});
        read();
    }
    state.counters["log bytes"] = static_cast<double>(fs::file_size(log));
    state.SetItemsProcessed(state.iterations() * kCurvePoints);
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

// The reader alone.
static void BM_FVreadBer_1D_11520Points(benchmark::State& state) {
    ProgramDir p;
    const std::string file = berlinCurveFile(p.dir);
    readWithLog(state, p.dir, [&] { benchmark::DoNotOptimize(FVreadBer_1D(file, 5)); });
    if (g.nx != kCurvePoints) state.SkipWithError("the curve was not read");
}
BENCHMARK(BM_FVreadBer_1D_11520Points)->Unit(benchmark::kMillisecond);

// The reading step of the classic input ("Read the files") on the curve as the data file.
static void BM_CReadFiles_f_Berlin1_11520Points(benchmark::State& state) {
    ProgramDir p;
    g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = berlinCurveFile(p.dir);
    g.LComboSource = "Berlin_1";
    g.idsource = 12;
    g.ndlu = 1;
    g.NbSamples = 0;
    readWithLog(state, p.dir, [] { CReadFiles_f(); });
    if (g.lsuccess >= 10 || g.inxny != kCurvePoints) state.SkipWithError("the curve was not read");
}
BENCHMARK(BM_CReadFiles_f_Berlin1_11520Points)->Unit(benchmark::kMillisecond);
