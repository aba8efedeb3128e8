// The correction of the data maps as the classic chain runs it (smoothing of the low-count pixels, then
// DVRRECA with reference, calibration and background), its passes one by one, and the time to stream
// the same maps through memory once, which each pass is measured against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "program_dir.h"
#include "reduction/correction.h"
#include "reduction/map_range.h"
#include "reduction/smoothing.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"

namespace fs = std::filesystem;

namespace {

// Pseudo-random counts 0..199 (a few zeros, some below the smoothing threshold).
float counts(uint32_t i, uint32_t seed) {
    return static_cast<float>(((i + seed) * 2654435761u >> 16) % 200);
}

// Program state of `files` data files of n x n pixels with every role present; the data maps as read
// are kept to restore them before each run.
struct Treatment {
    std::string dir;
    std::vector<float> pristineInt, pristineErr;
    long size = 0;

    Treatment(int32_t n, int32_t files, int32_t idebug) {
        g = ProgramState{};
        dir = bench::ownFolder("vraq_bench_correction");
        fs::create_directories(dir);
        g.CurrentDir = g.dirNameFull = dir;
        g.idebug = idebug;
        g.Nbc = 4;
        g.nx = g.ny = n;
        g.inxny = n * n;
        g.ndlu = files;
        g.imult = 2;
        g.inormMonit = 1;
        g.idsource = 1;
        g.calibrmark = "RRRRRRRRRR";
        g.CadAv = 0.01f;
        g.CadMon = 1000;
        g.calav = 100;
        g.bckav = 10;
        g.calThresh = 0.3f;
        g.calErrFactor = 0.01f;
        g.Fw = 1.5f;
        g.dc = 1;
        g.tsmooth = 5;
        g.radBC = 5;
        g.geomPar(28) = g.geomPar(29) = n / 2.0f;
        for (int s = 1; s <= 4 + files; ++s) {
            g.Monit(s) = 1000 + 10 * s;
            g.Trans(s) = s == 4 ? 0 : 0.8f;
            g.Thick(s) = 1;
            g.Dist(s) = 2000;
            g.Wav(s) = 6;
        }
        g.RefInt.resize(n, n);
        g.CalInt.resize(n, n);
        g.BckInt.resize(n, n);
        for (long i = 1; i <= g.RefInt.size(); ++i) {
            g.RefInt.at(i) = 0.3f * counts(i, 7);
            g.CalInt.at(i) = 50 + counts(i, 11) / 2;
            g.BckInt.at(i) = counts(i, 13) / 20;
        }
        size = static_cast<long>(files) * n * n;
        for (long i = 1; i <= size; ++i) {
            g.SampleInt(i) = counts(i, 0);
            g.SampleErr(i) = std::sqrt(g.SampleInt(i));
        }
        pristineInt.assign(g.SampleInt.data(), g.SampleInt.data() + size);
        pristineErr.assign(g.SampleErr.data(), g.SampleErr.data() + size);
    }
    ~Treatment() { fs::remove_all(dir); }

    void restore() {
        std::copy(pristineInt.begin(), pristineInt.end(), g.SampleInt.data());
        std::copy(pristineErr.begin(), pristineErr.end(), g.SampleErr.data());
        g.ndlu = static_cast<int32_t>(size / g.inxny);
    }
    std::span<float> I(long k) {
        return {g.SampleInt.data() + (k - 1) * g.inxny, static_cast<size_t>(g.inxny)};
    }
    std::span<float> E(long k) {
        return {g.SampleErr.data() + (k - 1) * g.inxny, static_cast<size_t>(g.inxny)};
    }
};

void setBytes(benchmark::State& state, long values) {
    // Intensities and errors, each read and written once.
    state.SetBytesProcessed(state.iterations() * values * static_cast<int64_t>(4 * sizeof(float)));
}

// Args: detector side, number of files, debug level.
void BM_SmoothThenCorrect(benchmark::State& state) {
    Treatment t(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                static_cast<int32_t>(state.range(2)));
    for (auto _ : state) {
        state.PauseTiming();
        t.restore();
        state.ResumeTiming();
        PrepCorrSmooth();
        benchmark::DoNotOptimize(DVRRECA());
    }
    setBytes(state, t.size);
}

void BM_DVRRECA(benchmark::State& state) {
    Treatment t(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                static_cast<int32_t>(state.range(2)));
    for (auto _ : state) {
        state.PauseTiming();
        t.restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(DVRRECA());
    }
    setBytes(state, t.size);
}

// The same with the 4-lane kernels only, as on a CPU without AVX2.
void BM_DVRRECA_4Lanes(benchmark::State& state) {
    wide_vectors::allow(false);
    BM_DVRRECA(state);
    wide_vectors::allow(true);
}

// Reads and writes every intensity and error once: the floor for any pass over the maps.
void BM_StreamMaps(benchmark::State& state) {
    Treatment t(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 0);
    for (auto _ : state) {
        state.PauseTiming();
        t.restore();
        state.ResumeTiming();
        float* I = g.SampleInt.data();
        float* E = g.SampleErr.data();
        for (long i = 0; i < t.size; ++i) {
            I[i] = I[i] * 0.999f;
            E[i] = E[i] * 0.999f;
        }
        benchmark::ClobberMemory();
    }
    setBytes(state, t.size);
}

// One pass over every file, as DVRRECA (and the smoothing before it) run it. pass: 0 normalisation with
// the reference, 1 calibration with background, 2 final pass, 3 map range, 4 smoothing.
void BM_Pass(benchmark::State& state) {
    using namespace correction;
    Treatment t(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 0);
    const long files = state.range(1);
    const std::span<const float> ref(g.RefInt.data(), g.RefInt.size()), cal(g.CalInt.data(), g.CalInt.size()),
        bck(g.BckInt.data(), g.BckInt.size());
    const NormalisePass np{0.01f, 0.01f, 1.02f, 0.9f, 0, false, true};
    const CalibrationPass cp{0.01f, 0.01f, 91, 30, 0.01f, true, 1};
    const FinalPass fp{1.5f, 1, 0};
    const std::span<float> allI(g.SampleInt.data(), t.size), allE(g.SampleErr.data(), t.size);
    for (auto _ : state) {
        state.PauseTiming();
        t.restore();
        state.ResumeTiming();
        for (long k = 1; k <= files; ++k) {
            switch (state.range(2)) {
            case 0:
                normaliseFile(t.I(k), t.E(k), ref, np);
                break;
            case 1:
                if (k == 1) calibrateFiles(allI, allE, cal, bck, cp);
                break; // all files at once
            case 2:
                benchmark::DoNotOptimize(finishFile(t.I(k), t.E(k), fp));
                break;
            case 3:
                benchmark::DoNotOptimize(map_range::mapRange(t.I(k), g.nx, g.ny));
                break;
            default:
                smoothLowCounts(t.I(k), t.E(k), g.nx, g.ny, 5, {64, 64, 5, false});
                break;
            }
        }
        benchmark::ClobberMemory();
    }
    setBytes(state, t.size);
}

} // namespace

BENCHMARK(BM_StreamMaps)->Args({128, 16})->Args({512, 6})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DVRRECA)
    ->Args({128, 16, 0})
    ->Args({512, 6, 0})
    ->Args({128, 16, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DVRRECA_4Lanes)->Args({128, 16, 0})->Args({512, 6, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmoothThenCorrect)->Args({128, 16, 0})->Args({512, 6, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass)
    ->ArgNames({"n", "files", "pass"})
    ->ArgsProduct({{128}, {16}, {0, 1, 2, 3, 4}})
    ->ArgsProduct({{512}, {6}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMicrosecond);
