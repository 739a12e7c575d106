// The model operations on a 25,000-node model: the reader's per-file copy and the look-up by OID.
#include "GeneratedModel.h"

#include <benchmark/benchmark.h>

namespace {

// The model is built on the first call and never freed, so every benchmark in the process shares
// the same 25,000 nodes.
const TMibNodes& Model()
{
    static TMibNodes* nodes = [] {
        auto* n = new TMibNodes;
        FillGeneratedModel(*n, 25000);
        return n;
    }();
    return *nodes;
}

void BM_Assign25000(benchmark::State& state)
{
    const TMibNodes& source = Model();
    TMibNodes copy;
    for (auto _ : state) {
        // Each iteration assigns into the same target, so from the second round on the copy
        // replaces a full model.
        copy.Assign(source);
        benchmark::DoNotOptimize(copy.Count());
    }
    state.counters["nodes"] = source.Count();
}
BENCHMARK(BM_Assign25000)->Unit(benchmark::kMillisecond);

void BM_GetNodeByOID25000(benchmark::State& state)
{
    const TMibNodes& nodes = Model();
    const QStringList oids = GeneratedOids(nodes);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nodes.GetNodeByOID(oids[i]));
        // The index steps by 7919 modulo 25,000: 0, 7919, 15838, 23757, 6676 and so on. Because
        // 7919 shares no factor with 25,000, every OID is visited before any repeats.
        i = (i + 7919) % oids.size();
    }
}
BENCHMARK(BM_GetNodeByOID25000)->Unit(benchmark::kNanosecond);

void BM_OID2MIB25000(benchmark::State& state)
{
    const TMibNodes& nodes = Model();
    const QStringList oids = GeneratedOids(nodes);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nodes.OID2MIBSafe(oids[i]));
        i = (i + 7919) % oids.size();
    }
}
BENCHMARK(BM_OID2MIB25000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
