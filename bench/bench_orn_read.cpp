// Reading a raw 128 x 128 laboratory file through the read entry, as every treatment does for each of
// its files.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/defaults.h"
#include "file_bytes.h"
#include "formats/read_entry.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "support/orn_fixtures.h"

namespace fs = std::filesystem;

namespace {
struct ProgramDir : bench::ProgramDir {
    std::string file;
    ProgramDir() : bench::ProgramDir("vraq_bench_orn") {
        g.idsource = 1;
        g.LCWavDist = "stored_values";
        OrnRawFile fixture;
        for (int i = 0; i < 128 * 128; ++i) fixture.counts.push_back(static_cast<uint32_t>((i * 37) % 5000));
        file = dir + "tmp/KQ000123.dat";
        writeBinaryFile(file, ornRawBytes(fixture));
    }
};
} // namespace

// The program runs with its debug log on (level 1): each read writes its log and journal lines.
static void BM_FVreadRawOrn(benchmark::State& state) {
    ProgramDir p;
    g.idebug = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        g.Centre(5) = g.Centre(25) = 0;
        benchmark::DoNotOptimize(FVread(p.file, 5));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(p.file)));
}
BENCHMARK(BM_FVreadRawOrn)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same file only read into memory: the floor a reader cannot go below.
static void BM_bytesOfRawOrn(benchmark::State& state) {
    ProgramDir p;
    bench::readWholeFile(state, p.file);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(p.file)));
}
BENCHMARK(BM_bytesOfRawOrn)->Unit(benchmark::kMicrosecond);
