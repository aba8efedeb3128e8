// Reading and writing corrected Berlin maps, as the batch correction does for every run: 128 x 128 and
// 256 x 256 maps with their errors. The times should grow with the number of cells.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/defaults.h"
#include "formats/berlin.h"
#include "formats/berlin_writer.h"
#include "platform/text_io.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"

namespace fs = std::filesystem;

namespace {
struct ProgramDir : bench::ProgramDir {
    ProgramDir() : bench::ProgramDir("vraq_bench_berlin") {}
};

// A corrected map of side x side cells with its errors, values of every sign and size.
BerlinMapLayout correctedMap(int side) {
    BerlinMapLayout layout;
    layout.side = side;
    layout.header = berlinMapHeader(side);
    for (int k = 0; k < side * side; ++k) {
        layout.values.push_back(((k * 37) % 5000 - 1000) * 0.0137);
        layout.errors.push_back(((k * 13) % 97 + 1) * 0.011);
    }
    return layout;
}

void setCells(benchmark::State& state, int side) {
    state.SetComplexityN(static_cast<int64_t>(side) * side);
    state.counters["cells"] = side * side;
}
} // namespace

static void BM_FVreadBer(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ProgramDir p;
    const std::string file = p.dir + "tmp/D0012345.002";
    textio::TextWriter w;
    w.openOutput(file);
    w.print(berlinMapText(correctedMap(side)));
    w.close();
    for (auto _ : state) benchmark::DoNotOptimize(FVreadBer(file, 5));
    if (g.nx != side || g.calibrmark != "CCCCCCCCCC") state.SkipWithError("the map was not read");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    setCells(state, side);
}
BENCHMARK(BM_FVreadBer)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

static void BM_FVwriteBer3(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ProgramDir p;
    const BerlinMapLayout layout = correctedMap(side);
    g.nx = g.ny = side;
    g.inxny = side * side;
    g.buffer.redim(1, g.inxny);
    for (int i = 1; i <= g.inxny; ++i) {
        g.buffer(i) = static_cast<float>(layout.values[static_cast<size_t>(i - 1)]);
        g.SampleErr(i) = static_cast<float>(layout.errors[static_cast<size_t>(i - 1)]);
    }
    g.calibrdat = "C";
    const std::string file = p.dir + "tmp/D0012345.003";
    for (auto _ : state) benchmark::DoNotOptimize(FVwriteBer3(file));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    setCells(state, side);
}
BENCHMARK(BM_FVwriteBer3)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The raw form of a converted laboratory map (counts, no errors).
static void BM_FVwriteBerRaw(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ProgramDir p;
    g.nx = g.ny = side;
    g.inxny = side * side;
    g.buffer.redim(1, g.inxny);
    for (int i = 1; i <= g.inxny; ++i) g.buffer(i) = static_cast<float>((i * 37) % 5000);
    g.jfcur = 1;
    g.calibrdat = " ";
    const std::string file = p.dir + "tmp/D000012345.txt";
    g.nfile = static_cast<int16_t>(textio::freeFile());
    for (auto _ : state) {
        textio::open(g.nfile, file, textio::OpenMode::Output);
        benchmark::DoNotOptimize(FVwriteBerRaw());
        textio::close(g.nfile);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    setCells(state, side);
}
BENCHMARK(BM_FVwriteBerRaw)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A file that is no Berlin map though it is named like one: one data line, then empty lines up to the
// given number of MiB. It is read a line at a time and refused at the end of its data section; what
// the read holds stays one line, and the time grows with the file up to the largest a Berlin file may be.
static void BM_FVreadBerEmptyLines(benchmark::State& state) {
    ProgramDir p;
    g.idebug = 0; // the refusal, not the log
    const std::string file = p.dir + "tmp/D0012345.001";
    {
        textio::TextWriter w;
        w.openOutput(file);
        w.print("DataSize=16384\n%Counts\n1 2 3 4 5 6 7 8\n");
        w.print(std::string(static_cast<size_t>(state.range(0)) << 20, '\n'));
        w.close();
    }
    forms::setServiceMode(forms::ServiceMode::Scripted);
    for (auto _ : state) {
        if (FVreadBer(file, 5) != 10) state.SkipWithError("the file was not refused");
        forms::clearMessages();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_FVreadBerEmptyLines)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// A "Berlin_1" curve of 100 points with range(0) lines that give its header nothing, before its "%Counts"
// line (range(1) 0) or among its points (1): lines of the one byte range(2), or empty lines (0). Read
// with the debug log on as the program reads it: such a line should cost next to nothing whatever it
// holds, and a run of them one log line ("log bytes": what one read adds to the debug log).
static void BM_FVreadBer_1DBlankLines(benchmark::State& state) {
    ProgramDir p;
    const std::string file = p.dir + "tmp/curve.txt";
    {
        std::string first, second; // the points 1 to 50 and 51 to 100
        for (int k = 1; k <= 100; ++k)
            (k <= 50 ? first : second) +=
                std::to_string(0.01 * k) + "," + std::to_string(1000.0 / k) + ",1.5\r\n";
        const std::string line =
            (state.range(2) == 0 ? std::string() : std::string(1, static_cast<char>(state.range(2)))) +
            "\r\n";
        std::string lines;
        lines.reserve(line.size() * static_cast<size_t>(state.range(0)));
        for (int64_t i = 0; i < state.range(0); ++i) lines += line;
        textio::TextWriter w;
        w.openOutput(file);
        w.print("FileName=run7\r\nFromDate=2008-01-01\r\nFromTime=10:00:00\r\nToDate=2008-01-01\r\n"
                "ToTime=10:30:15\r\nLambda=5\r\nSD=2\r\n");
        if (state.range(1) == 0) w.print(lines);
        w.print("%Counts\r\n");
        w.print(first);
        if (state.range(1) == 1) w.print(lines);
        w.print(second);
        w.close();
    }
    const std::string log = p.dir + "DebugFile.txt";
    auto logBytes = [&log] {
        std::error_code ec;
        const auto n = fs::file_size(log, ec);
        return ec ? 0.0 : static_cast<double>(n);
    };
    double added = 0;
    for (auto _ : state) {
        const double before = logBytes();
        benchmark::DoNotOptimize(FVreadBer_1D(file, 5));
        added = logBytes() - before;
    }
    if (g.nx != 100) state.SkipWithError("the curve was not read");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    state.counters["lines"] = static_cast<double>(state.range(0));
    state.counters["log bytes"] = added;
}
BENCHMARK(BM_FVreadBer_1DBlankLines)
    ->Args({2000000, 0, 0})
    ->Args({2000000, 1, 0})
    ->Args({25000000, 1, 0})
    ->Args({10000000, 0, ' '})
    ->Args({10000000, 1, ' '})
    // Ten million one-byte lines of what no curve holds, before the points: under a second each.
    ->Args({10000000, 0, 'x'})
    ->Args({10000000, 0, '\f'})
    ->Args({10000000, 0, '\v'})
    ->Args({10000000, 0, 0xA0})
    ->Args({10000000, 0, ';'})
    ->Args({10000000, 0, '='})
    ->Unit(benchmark::kMillisecond);
