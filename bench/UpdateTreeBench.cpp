// Rebuilding the MIB tree of the main window over the model of the whole IETF/IANA corpus (about 23,000 nodes):
// UpdateTree as the module commands run it, selection and expansion included.
#include "DbManager.h"
#include "DbSettings.h"
#include "MIBBrowserMainUI.h"
#include "MibTreeView.h"
#include "TempDatabase.h"
#include "ToolsEncrypt.h"
#include "ToolsMIBReader.h"
#include "UiDialogs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// This stays null unless the database, the corpus and the window's start all succeeded. The
// benchmark then skips.
TfrmMIBBrowserMainUI* Window = nullptr;

void BM_UpdateTreeCorpus(benchmark::State& state)
{
    if (!Window) {
        state.SkipWithError("no main window (database or corpus missing)");
        return;
    }
    for (auto _ : state) {
        // Each iteration rebuilds the tree from the same loaded model.
        Window->UpdateTree(Window->Nodes);
        benchmark::DoNotOptimize(Window->tvMIB->Model()->ItemCount());
    }
    state.counters["nodes"] = Window->Nodes.Count();
    state.counters["items"] = Window->tvMIB->Model()->ItemCount();
}
BENCHMARK(BM_UpdateTreeCorpus)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // An unset platform falls back to offscreen, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CreateDatabaseManager();
    TDialogHooks::SetActive(true);
    // The temporary database and folder live until main returns, which is after the window has
    // been released.
    TTempDatabase database;
    QTemporaryDir folder;
    std::unique_ptr<TfrmMIBBrowserMainUI> window;
    QStringList files;
    for (const QString& sub : {QStringLiteral("/ietf"), QStringLiteral("/iana")}) {
        const QDir dir(QStringLiteral(AVEZURO_CORPUS_DIR) + sub);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    if (database.Valid() && !files.isEmpty()) {
        // The connection string is stored enciphered under DB/Params in the temporary folder's
        // settings before the window is made.
        SetDbFolder(folder.path());
        WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"),
                        CipherString(database.ConnectionString(), true, SecretKeyText));
        window = std::make_unique<TfrmMIBBrowserMainUI>();
        if (window->Started()) {
            window->show();
            TMibReader reader;
            // Files are read in import order. An exception ends only that file's load, and the
            // model keeps whatever the earlier files added.
            for (const QString& file : SortMibFilesByImports(files)) {
                try {
                    reader.LoadMibFile(file, window->Nodes);
                } catch (const Exception&) {
                }
            }
            window->BaseOID = QStringLiteral("1.3.6.1.2.1.2.2.1.10");
            Window = window.get();
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window is released before the database manager is freed, the reverse of the order they
    // were made in.
    window.reset();
    FreeDatabaseManager();
    return 0;
}
