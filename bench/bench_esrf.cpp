// Reading ESRF images of floats, as a series of 1024 x 1024 detector frames is read: 512 x 512,
// 1024 x 1024 and 2048 x 2048. The times should grow with the number of cells. Beside the 1024 x 1024
// frame, the same file only read into memory: the floor a reader cannot go below.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/defaults.h"
#include "file_bytes.h"
#include "formats/esrf.h"
#include "program_dir.h"
#include "state/program_state.h"
#include "support/esrf_fixtures.h"

namespace fs = std::filesystem;

namespace {
struct ProgramDir : bench::ProgramDir {
    std::string file;
    explicit ProgramDir(int side) : bench::ProgramDir("vraq_bench_esrf") {
        std::vector<double> values(static_cast<size_t>(side) * side);
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((i * 37) % 5000) * 0.25;
        file = dir + "tmp/frame_0001.edf";
        std::ofstream(file, std::ios::binary) << esrfBytes(esrfImage(side, side, values));
    }
};
} // namespace

static void BM_FVreadESRF(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ProgramDir p(side);
    for (auto _ : state) benchmark::DoNotOptimize(FVreadESRF(p.file, 5));
    if (g.nx != side || g.buffer(2) != 9.25f) state.SkipWithError("the image was not read");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(p.file)));
    state.SetComplexityN(static_cast<int64_t>(side) * side);
    state.counters["cells"] = side * side;
}
BENCHMARK(BM_FVreadESRF)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

static void BM_bytesOfESRF(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ProgramDir p(side);
    bench::readWholeFile(state, p.file);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(p.file)));
}
BENCHMARK(BM_bytesOfESRF)->Arg(1024)->Unit(benchmark::kMillisecond);
