// Get table walk of the test agent's whole tree (base 1.3.6.1) against net-snmp's snmpwalk of the same tree, in
// the same run: both must see the same number of values; the summary gives the time ratio (goal: at most 1.0).
#include "SnmpdFixture.h"
#include "ToolsSNMPUtils.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

TSnmpdAgent* Agent = nullptr;

// One walk of the whole tree by this system's engine: the number of values.
int EngineWalk(bool* ok)
{
    const TSNMPProfile profile; // community "wicker"
    TGetReqResults results;
    *ok = QueryGetTable("1.3.6.1", "127.0.0.1", Agent->PortText(), profile, results);
    return results.Count();
}

// One walk of the whole tree by net-snmp's snmpwalk: the number of values.
int SnmpwalkWalk(bool* ok)
{
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("snmpwalk"));
    QProcess walk;
    // -On only changes how OIDs are printed: one line per value, starting with the numeric OID.
    walk.start(program, {QStringLiteral("-v1"), QStringLiteral("-c"), QStringLiteral("wicker"), QStringLiteral("-On"),
                         QStringLiteral("127.0.0.1:%1").arg(Agent->Port()), QStringLiteral("1.3.6.1")});
    *ok = !program.isEmpty() && walk.waitForFinished(120000) && walk.exitCode() == 0;
    int values = 0;
    for (const QByteArray& line : walk.readAllStandardOutput().split('\n'))
        if (line.startsWith(".1."))
            ++values;
    return values;
}

// CPU seconds (user and system) used so far by this process, or by its ended children (the snmpwalk runs).
double CpuSeconds(int who)
{
    rusage usage = {};
    ::getrusage(who, &usage);
    auto seconds = [](const timeval& tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct TWalkTime {
    double Wall = 0;
    double Cpu = 0;
};

template <class TWalk> TWalkTime TimedWalk(TWalk walk, int* values, bool* ok, int cpuOf = RUSAGE_SELF)
{
    const double cpuStart = CpuSeconds(cpuOf);
    const auto start = std::chrono::steady_clock::now();
    *values = walk(ok);
    TWalkTime took;
    took.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    took.Cpu = CpuSeconds(cpuOf) - cpuStart;
    return took;
}

template <class TWalk> void RunWalks(benchmark::State& state, TWalk walk)
{
    for (auto _ : state) {
        int values = 0;
        bool ok = false;
        state.SetIterationTime(TimedWalk(walk, &values, &ok).Wall);
        if (!ok)
            state.SkipWithError("the walk failed");
        state.counters["values"] = values;
    }
}

void BM_QueryGetTableWholeTree(benchmark::State& state)
{
    RunWalks(state, EngineWalk);
}

void BM_SnmpwalkWholeTree(benchmark::State& state)
{
    RunWalks(state, SnmpwalkWalk);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both walks in turn, the order swapped every round, so that load from elsewhere on the machine and the agent's
// cache refreshes fall on both alike; the ratio is that of the median times.
void BM_WalkRatio(benchmark::State& state)
{
    std::vector<double> engine;
    std::vector<double> snmpwalk;
    std::vector<double> engineCpu;
    std::vector<double> snmpwalkCpu;
    int engineValues = 0;
    int snmpwalkValues = 0;
    bool ok = true;
    for (auto _ : state) {
        const bool engineFirst = engine.size() % 2 == 0;
        TWalkTime a;
        TWalkTime b;
        bool okA = false;
        bool okB = false;
        if (engineFirst) {
            a = TimedWalk(EngineWalk, &engineValues, &okA);
            b = TimedWalk(SnmpwalkWalk, &snmpwalkValues, &okB, RUSAGE_CHILDREN);
        } else {
            b = TimedWalk(SnmpwalkWalk, &snmpwalkValues, &okB, RUSAGE_CHILDREN);
            a = TimedWalk(EngineWalk, &engineValues, &okA);
        }
        ok = ok && okA && okB;
        engine.push_back(a.Wall);
        engineCpu.push_back(a.Cpu);
        snmpwalk.push_back(b.Wall);
        snmpwalkCpu.push_back(b.Cpu);
        state.SetIterationTime(a.Wall + b.Wall);
    }
    if (!ok)
        state.SkipWithError("a walk failed");
    const double ratio = Median(engine) / Median(snmpwalk);
    state.counters["engine_ms"] = Median(engine) * 1000;
    state.counters["snmpwalk_ms"] = Median(snmpwalk) * 1000;
    state.counters["engine_values"] = engineValues;
    state.counters["snmpwalk_values"] = snmpwalkValues;
    state.counters["ratio"] = ratio;
    std::printf("SnmpWalkBench: Get table %d values, median %.1f ms per walk (CPU %.1f ms); snmpwalk %d values, "
                "median %.1f ms per walk (CPU %.1f ms, process start included); ratio %.2f (goal <= 1.0)\n",
                engineValues, Median(engine) * 1000, Median(engineCpu) * 1000, snmpwalkValues, Median(snmpwalk) * 1000,
                Median(snmpwalkCpu) * 1000, ratio);
}

BENCHMARK(BM_QueryGetTableWholeTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SnmpwalkWholeTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WalkRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TSnmpdAgent agent;
    QString error;
    if (!agent.Start(&error)) {
        std::fprintf(stderr, "SnmpWalkBench: %s\n", qPrintable(error));
        return 1;
    }
    Agent = &agent;
    // One untimed walk first: the agent fills its caches (process and package tables) on the first full walk.
    bool ok = false;
    EngineWalk(&ok);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    agent.Stop();
    return 0;
}
