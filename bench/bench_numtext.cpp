// Number-to-text conversions: every corrected file and history line goes through them.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/numtext.h"

namespace {
// 4096 values rising from -300 (i = 0) to about 17984 (i = 4095), the first 394 of them negative,
// so both signs and several magnitudes are converted.
std::vector<float> sampleValues() {
    std::vector<float> v;
    for (int i = 0; i < 4096; ++i) v.push_back(static_cast<float>(i) * 0.37f - 300.0f + 1e-3f * i * i);
    return v;
}
} // namespace

static void BM_GeneralSingle(benchmark::State& state) {
    const auto values = sampleValues();
    for (auto _ : state)
        for (float v : values) benchmark::DoNotOptimize(generalSingle(v));
    // One item is one conversion, 4096 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_GeneralSingle);

static void BM_ValText(benchmark::State& state) {
    std::vector<std::string> texts;
    // The texts are made before the timed loop, so that only valText is measured.
    for (float v : sampleValues()) texts.push_back(linePrinterText(v));
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(valText(t));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}
BENCHMARK(BM_ValText);
