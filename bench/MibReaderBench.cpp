// Reading MIB modules: the basic set in its reading order, and the whole IETF/IANA corpus sorted by imports,
// measured next to net-snmp's own parser on the same folders in the same run.
#include "ToolsMIBReader.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

namespace {

const QString BasicDir = QStringLiteral(AVEZURO_BIN_DIR "/mibs/");
const QString CorpusDir = QStringLiteral(AVEZURO_CORPUS_DIR);

QStringList CorpusFiles()
{
    QStringList files;
    for (const QString& folder : {QStringLiteral("/ietf"), QStringLiteral("/iana")}) {
        const QDir dir(CorpusDir + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

void BM_BasicSet(benchmark::State& state)
{
    for (auto _ : state) {
        TMibNodes nodes;
        TMibReader reader;
        for (const QString& name : BasicMibFileNames())
            reader.LoadMibFile(BasicDir + name, nodes);
        benchmark::DoNotOptimize(nodes.Count());
    }
}
BENCHMARK(BM_BasicSet)->Unit(benchmark::kMillisecond);

// Sorting, reading every file and settling the model's order: what "avezuro-cli mib --sort" does.
void BM_CorpusSorted(benchmark::State& state)
{
    const QStringList files = CorpusFiles();
    if (files.isEmpty()) {
        state.SkipWithError("no MIB corpus");
        return;
    }
    int nodeCount = 0;
    for (auto _ : state) {
        TMibNodes nodes;
        TMibReader reader;
        QHash<QString, QString> texts;
        for (const QString& file : SortMibFilesByImports(files, &texts)) {
            try {
                reader.LoadMibText(texts.value(file), file, nodes);
            } catch (const Exception&) {
            }
        }
        nodeCount = nodes.Count();
        benchmark::DoNotOptimize(nodes.Keys(nodeCount - 1));
    }
    state.counters["files"] = double(files.size());
    state.counters["nodes"] = nodeCount;
}
BENCHMARK(BM_CorpusSorted)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// net-snmp's parser over the same folders: snmptranslate -m ALL -Tz, the whole process.
void BM_SnmpTranslateCorpus(benchmark::State& state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("snmptranslate"));
    if (tool.isEmpty() || CorpusFiles().isEmpty()) {
        state.SkipWithError("snmptranslate or the corpus is missing");
        return;
    }
    const QStringList args = {QStringLiteral("-M"),
                              CorpusDir + QStringLiteral("/ietf:") + CorpusDir + QStringLiteral("/iana"),
                              QStringLiteral("-m"), QStringLiteral("ALL"), QStringLiteral("-Tz")};
    for (auto _ : state) {
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(60000);
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_SnmpTranslateCorpus)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The command-line tool as a whole process, for a like-for-like comparison with snmptranslate.
void BM_CliCorpusSorted(benchmark::State& state)
{
    const QStringList files = CorpusFiles();
    if (files.isEmpty()) {
        state.SkipWithError("no MIB corpus");
        return;
    }
    const QString cli = QStringLiteral(AVEZURO_BIN_DIR "/avezuro-cli");
    for (auto _ : state) {
        QProcess p;
        p.start(cli, QStringList{QStringLiteral("mib"), QStringLiteral("--sort")} + files);
        p.waitForFinished(60000);
        benchmark::DoNotOptimize(p.readAllStandardError().size());
    }
}
BENCHMARK(BM_CliCorpusSorted)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
