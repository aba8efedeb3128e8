// One-dimensional model values: the sphere form factor over 16384 abscissae, alone, through the model
// walk (background + one sphere), through the program's entry pmodel, and averaged over a 32-point size
// distribution.
#include <benchmark/benchmark.h>

#include <vector>

#include "fit/model_entry.h"
#include "fit/models_1d.h"
#include "masking/distributions.h"
#include "state/program_state.h"

namespace {

constexpr int nq = 16384;

// Q from 0.001 to 0.5 and a sphere of width 0.02 (t from 0.05 to 25, the range of a real curve).
std::vector<double> abscissae() {
    std::vector<double> q(nq);
    for (int i = 0; i < nq; ++i) q[i] = 0.001 + (0.5 - 0.001) * i / (nq - 1);
    return q;
}

void sphereModel(bool distributed) {
    g = ProgramState{};
    g.ninteg = 32;
    for (int row = 1; row <= 12; ++row) g.cdist(1, row) = g.bdist(1, row) = 1;
    g.idimfunc = 1;
    g.npbck = 1;
    g.parr(1) = 0.01;
    g.nfunc = 1;
    g.ityp(1) = model1DSphere;
    g.nptyp(1) = distributed ? 3 : 2;
    g.parr(2) = 100;
    g.parr(3) = 0.02;
    g.parr(4) = 0.1;
    g.MP = g.nptyp(1) + 1;
    g.jfich = 1;
    if (distributed) {
        g.idistrib(1) = lawGauss;
        const DistribRow row = distribRow(lawGauss, 32, 0.1);
        for (int i = 1; i <= 32; ++i) {
            g.cdist(i, 1) = row.c[i - 1];
            g.bdist(i, 1) = row.b[i - 1];
        }
    }
}

// Fills the values at every abscissa once an iteration; the items are model values.
template <class Value> void overAbscissae(benchmark::State& state, Value value) {
    const std::vector<double> q = abscissae();
    std::vector<double> out(nq);
    for (auto _ : state) {
        for (int i = 0; i < nq; ++i) out[i] = value(q[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nq);
}

} // namespace

static void BM_SphereForm(benchmark::State& state) {
    const Params1D p{100, 0.02};
    overAbscissae(state, [&](double q) { return function1D(model1DSphere, q, 1.0, p); });
}
BENCHMARK(BM_SphereForm)->Unit(benchmark::kMicrosecond);

static void BM_SphereModelWalk(benchmark::State& state) {
    sphereModel(false);
    overAbscissae(state, [](double q) { return model1DValue(g, q, 1); });
}
BENCHMARK(BM_SphereModelWalk)->Unit(benchmark::kMicrosecond);

static void BM_SpherePmodel(benchmark::State& state) {
    sphereModel(false);
    overAbscissae(state, [](double q) {
        g.A1 = q;
        return pmodel();
    });
}
BENCHMARK(BM_SpherePmodel)->Unit(benchmark::kMicrosecond);

// Items are model values; each is 32 form evaluations.
static void BM_SphereDistributed32(benchmark::State& state) {
    sphereModel(true);
    overAbscissae(state, [](double q) { return model1DValue(g, q, 1); });
}
BENCHMARK(BM_SphereDistributed32)->Unit(benchmark::kMicrosecond);
