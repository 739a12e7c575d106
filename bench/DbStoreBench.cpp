// Speed of the MIB database store on a generated model of 25,000 nodes with descriptions, against real
// temporary Firebird files: saving all-new nodes (goal < 2 s), loading (goal < 1 s), and saving an unchanged
// model, which must issue no statement at all.
#include "../tests/common/TempDatabase.h"
#include "DbManager.h"
#include "DbMibNodes.h"
#include "GeneratedModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// The generator gives 250 nodes per module (10 tables of 25 columns each), so 25,000 nodes fill
// exactly 100 modules.
constexpr int NodeCount = 25000;

// Members are destroyed in reverse order, so the connection goes first, then the manager, then the
// temporary database.
struct TOpenDatabase {
    TTempDatabase Db;
    TQorDatabaseManager Manager;
    TQorConnection Conn;

    bool Open(benchmark::State& state)
    {
        // An unusable temporary database marks the benchmark as skipped with its error, and the
        // caller returns before timing anything.
        if (!Db.Valid()) {
            state.SkipWithError(Db.Error().toStdString().c_str());
            return false;
        }
        Manager.ApplyConnectionString(Db.ConnectionString(), Conn);
        Conn.SetConnected(true);
        return true;
    }
};

void BM_SaveMibNodes_AllNew(benchmark::State& state)
{
    for (auto _ : state) {
        // Every iteration gets a fresh, empty database and a fresh model in which every node is
        // New. That setup is paused, so only SaveMibNodes is timed.
        state.PauseTiming();
        TOpenDatabase db;
        if (!db.Open(state))
            return;
        TMibNodes nodes;
        FillGeneratedModel(nodes, NodeCount);
        state.ResumeTiming();
        SaveMibNodes(nodes, db.Conn);
        state.PauseTiming();
        db.Conn.SetConnected(false);
        state.ResumeTiming();
    }
    state.counters["nodes"] = NodeCount;
}
BENCHMARK(BM_SaveMibNodes_AllNew)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadMibNodes(benchmark::State& state)
{
    // The data is saved once before the loop, and each iteration loads it into an empty model.
    TOpenDatabase db;
    if (!db.Open(state))
        return;
    {
        TMibNodes nodes;
        FillGeneratedModel(nodes, NodeCount);
        SaveMibNodes(nodes, db.Conn);
    }
    int loaded = 0;
    for (auto _ : state) {
        TMibNodes nodes;
        LoadMibNodes(nodes, db.Conn);
        loaded = nodes.Count();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["nodes"] = loaded;
}
BENCHMARK(BM_LoadMibNodes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveMibNodes_NothingChanged(benchmark::State& state)
{
    TOpenDatabase db;
    if (!db.Open(state))
        return;
    TMibNodes nodes;
    FillGeneratedModel(nodes, NodeCount);
    // The save and the load both run before the trace is installed, so their statements are not
    // counted. Only the saves inside the loop add to the counter.
    SaveMibNodes(nodes, db.Conn);
    LoadMibNodes(nodes, db.Conn);
    qint64 statements = 0;
    // The trace is called once for each statement the connection issues.
    db.Conn.SetStatementTrace([&statements](const TQorStatement&) { ++statements; });
    for (auto _ : state)
        SaveMibNodes(nodes, db.Conn);
    state.counters["statements"] = double(statements);
    // Any traced statement turns the whole run into an error.
    if (statements != 0)
        state.SkipWithError("an unchanged model issued statements");
}
BENCHMARK(BM_SaveMibNodes_NothingChanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
