// The whole program as a new user meets it: three runs of the program body in a program folder of its own, with
// the database file made by the set-up's script, against a real snmpd. Each run is a process of its own, driven
// from inside once its window is up; the runs leave a report that the test reads.
//
// Run 1: only "iso"; Load basic MIBs; sysDescr; a profile "lab" (community "wicker") made in the profile editor;
// Get, Get next, Get table of ifTable; the results saved as CSV; the window resized; Exit.
// Run 2: the tree, the profile, LastOID's selection and the window size are back; IF-MIB unloaded; Exit.
// Run 3: ifTable is gone.
#include "AvezuroProgram.h"
#include "MIBBrowserMainUI.h"
#include "MIBBrowserUnloadModuleUI.h"
#include "MibTreeView.h"
#include "ModalDialogDriver.h"
#include "QorEditSNMPProfilesUI.h"
#include "ReaderPage.h"
#include "SnmpdFixture.h"
#include "TempDatabase.h"
#include "TestPaths.h"
#include "UiApplication.h"
#include "UiDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// ---- inside a run ----

class TRunReport {
public:
    // Each Set appends one "key=value" line in call order; a key set twice gives two lines, and
    // ReadReport keeps the later value because QHash::insert replaces the earlier one.
    void Set(const QString& key, const QString& value) { FLines << key + QLatin1Char('=') + value; }
    void Set(const QString& key, int value) { Set(key, QString::number(value)); }
    // Lines are joined with '\n' plus a final newline. If the file cannot be opened nothing is
    // written, so the test reads an empty report and every value it compares is an empty string.
    void Write(const QString& file) const
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(FLines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

private:
    QStringList FLines;
};

// Comma-joined names of the tree's top-level nodes; on the fresh database of run 1 the test
// expects just "iso".
QString TopLevelNames(TfrmMIBBrowserMainUI& w)
{
    QStringList names;
    for (const TMibTreeItem* item : w.tvMIB->Model()->TopLevelItems())
        names << item->Node->Name;
    return names.join(QLatin1Char(','));
}

// Empty string when nothing is selected, so a lost selection shows up as a mismatch rather than a
// crash.
QString SelectedOid(TfrmMIBBrowserMainUI& w)
{
    const TMibTreeItem* item = w.tvMIB->SelectedItem();
    return item ? item->Node->OID : QString();
}

// Column 0 and column 1 of a result row joined by '|', e.g. "sysDescr|1.3.6.1.2.1.1.1.0"; a row
// that does not exist gives an empty string.
QString RowTexts(TfrmMIBBrowserMainUI& w, int row)
{
    const QTreeWidgetItem* item = w.tsReader->lvResults->topLevelItem(row);
    return item ? item->text(0) + QLatin1Char('|') + item->text(1) : QString();
}

// The handler is registered with Expect before Run, because the editor opens modally from the
// button click and only that handler can fill it in and press OK; for a dialog of any other class
// it returns without touching it.
void AddProfileInEditor(TfrmMIBBrowserMainUI& w, TModalDialogDriver& driver)
{
    driver.Expect([](QDialog* dialog) {
        auto* editor = qobject_cast<TfrmEditSNMPProfilesUI*>(dialog);
        if (!editor)
            return;
        editor->bAddProfile->click();
        editor->edtName->setText(QStringLiteral("lab"));
        editor->edtCommunityName->setText(QStringLiteral("wicker"));
        editor->bOK->click();
    });
    driver.Run([&] { w.tsReader->sbBrowseActions->click(); });
}

void UnloadInDialog(TfrmMIBBrowserMainUI& w, TModalDialogDriver& driver, const QString& module)
{
    // The module is looked up by exact text. If it is absent nothing is ticked, but OK is still
    // pressed so the dialog closes, and the later "unloaded.ifTable" check reports the failure.
    driver.Expect([module](QDialog* dialog) {
        auto* unload = qobject_cast<TfrmUnloadModuleUI*>(dialog);
        if (!unload)
            return;
        const QList<QListWidgetItem*> found = unload->clbModules->findItems(module, Qt::MatchExactly);
        if (!found.isEmpty())
            ClickCheckBox(unload->clbModules, found.first());
        unload->bOK->click();
    });
    driver.Run([&] { w.actUnloadModule->trigger(); });
}

// The first block records the state the run starts with, before any action, so runs 2 and 3 report
// what the previous run stored when it closed.
void RunOne(TfrmMIBBrowserMainUI& w, int run, quint16 port, const QString& csv, TRunReport& report)
{
    TModalDialogDriver driver;
    report.Set(QStringLiteral("top"), TopLevelNames(w));
    report.Set(QStringLiteral("items"), w.tvMIB->Model()->ItemCount());
    report.Set(QStringLiteral("selected"), SelectedOid(w));
    report.Set(QStringLiteral("profiles"), w.tsReader->cbxSNMPProfiles->count());
    report.Set(QStringLiteral("profile"), w.tsReader->cbxSNMPProfiles->currentText());
    report.Set(QStringLiteral("size"), QStringLiteral("%1x%2").arg(w.width()).arg(w.height()));
    report.Set(QStringLiteral("ifTable"), w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.2.2")) ? 1 : 0);
    report.Set(QStringLiteral("sysDescr"), w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1")) ? 1 : 0);

    if (run == 1) {
        w.actLoadBasicMibs->trigger();
        report.Set(QStringLiteral("loaded.items"), w.tvMIB->Model()->ItemCount());
        // sysDescr is selected before Get and Get next so both read that object; these become
        // result rows 0 and 1.
        w.tvMIB->SelectItem(w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1")));
        AddProfileInEditor(w, driver);
        report.Set(QStringLiteral("profile.added"), w.tsReader->cbxSNMPProfiles->currentText());
        // The agent listens on the port the test passed in, so the reader's port is set before any
        // request is sent.
        w.tsReader->edtPort->setValue(port);
        w.actGet->trigger();
        w.actGetNext->trigger();
        w.tvMIB->SelectItem(w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.2.2")));
        w.actGetTable->trigger();
        // Rows are counted after all three reads: rows 0 and 1 come from Get and Get next, and row
        // 2 onward from the ifTable walk.
        report.Set(QStringLiteral("rows"), w.tsReader->lvResults->topLevelItemCount());
        report.Set(QStringLiteral("row0"), RowTexts(w, 0));
        report.Set(QStringLiteral("row1"), RowTexts(w, 1));
        report.Set(QStringLiteral("row2"), RowTexts(w, 2));
        // The next file-name prompt receives the test's CSV path through the dialog hooks, so
        // saving needs no user input.
        TDialogHooks::SetNextFileName(csv);
        w.actSaveResultsToFile->trigger();
        // sysDescr is selected again and the window resized as the last steps, so the close
        // sequence stores this selection and 900x640, which runs 2 and 3 check.
        w.tvMIB->SelectItem(w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1")));
        w.resize(900, 640);
    } else if (run == 2) {
        UnloadInDialog(w, driver, QStringLiteral("IF-MIB"));
        report.Set(QStringLiteral("unloaded.ifTable"), w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.2.2")) ? 1 : 0);
    }
    // Texts of message boxes recorded by the hooks; the test expects none in runs 1 and 2.
    report.Set(QStringLiteral("boxes"), TDialogHooks::ShownTexts().join(QLatin1Char('|')));
    report.Set(QStringLiteral("dialogs"), driver.Seen.join(QLatin1Char(',')));
    report.Set(QStringLiteral("unhandled"), driver.Unhandled);
}

// value() returns the word after an option, e.g. "--run 2" gives "2". For a missing option indexOf
// gives -1, so args.value(0) (the program's own path) comes back, and toInt or toUInt turns that
// into 0.
int RunProgram(int argc, char** argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    auto value = [&](const char* name) { return args.value(args.indexOf(QString::fromLatin1(name)) + 1); };
    const int run = value("--run").toInt();
    const quint16 port = quint16(value("--port").toUInt());
    const QString reportFile = value("--report");
    const QString csv = value("--csv");

    TAvezuroApplication app(argc, argv);
    // Hooks are switched on before the window exists, so every message box and file prompt of the
    // run goes through them.
    TDialogHooks::SetActive(true);
    TRunReport report;
    const int result = RunAvezuro(app, [&](TfrmMIBBrowserMainUI& w) {
        RunCommand([&] { RunOne(w, run, port, csv, report); });
        // "done" is set only once RunCommand has returned from RunOne.
        report.Set(QStringLiteral("done"), 1);
        // The program's own way out: the close sequence stores the placement, the settings and the model.
        w.Exit1->trigger();
    });
    // The report is written after RunAvezuro returns, so a process that is killed or crashes
    // leaves no report at all.
    report.Set(QStringLiteral("exit"), result);
    report.Write(reportFile);
    return result;
}

// ---- the test ----

QHash<QString, QString> ReadReport(const QString& file)
{
    // Lines are split at their first '=' only, so values may contain '='. The empty line after the
    // final newline and lines without a key are skipped. A missing file gives an empty hash.
    QHash<QString, QString> values;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

// Only plain files at the top level are copied, not subfolders. QFile::copy does not overwrite an
// existing target, so copying into a folder that already holds a file of the same name returns
// false.
bool CopyFolder(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    for (const QString& name : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(name), to + QLatin1Char('/') + name))
            return false;
    return true;
}

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase; its port is handed to every run.
    TSnmpdAgent Agent;
    // Holds the program folder, the run reports, the CSV and the config folder; everything is
    // removed when the QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> Root;
    QString Program;    // the program folder
    QString Executable; // this test, copied into it as the program
    // Shared by all runs, so settings written under the config folder persist from one run to the
    // next.
    QProcessEnvironment Env;

    // Starts the copied test binary with --program-run, so its main goes to RunProgram. After 120
    // s without an end the process is killed, which reports a crash status that fails the first
    // check.
    QHash<QString, QString> Run(int run)
    {
        const QString report = Root->filePath(QStringLiteral("run%1.txt").arg(run));
        QProcess p;
        p.setProcessEnvironment(Env);
        // The child's stderr appears in the test log; stdout is not read.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(Executable, {QStringLiteral("--program-run"), QStringLiteral("--run"), QString::number(run),
                             QStringLiteral("--port"), QString::number(Agent.Port()), QStringLiteral("--report"),
                             report, QStringLiteral("--csv"), Root->filePath(QStringLiteral("results.csv"))});
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        QHash<QString, QString> values = ReadReport(report);
        values.insert(QStringLiteral("process.exit"), QString::number(p.exitCode()));
        values.insert(QStringLiteral("process.status"), p.exitStatus() == QProcess::NormalExit ? "normal" : "crash");
        return values;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // QSKIP in initTestCase skips every test of the class when snmpd cannot be started.
        if (!Agent.Start(&error))
            QSKIP(qPrintable(QStringLiteral("no snmpd agent: ") + error));
        Root = std::make_unique<QTemporaryDir>();
        // A program folder as the set-up makes it: the program, mibs, help and Data/qor.fdb from the schema.
        Program = Root->filePath(QStringLiteral("Vandrel DUD Avezuro"));
        QVERIFY(QDir().mkpath(Program));
        Executable = Program + QStringLiteral("/avezuro");
        // The running test binary is copied in as "avezuro", so each run executes from inside the
        // program folder like the installed program.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), Executable));
        QVERIFY(CopyFolder(BinDir() + QStringLiteral("/mibs"), Program + QStringLiteral("/mibs")));
        QVERIFY(CopyFolder(BinDir() + QStringLiteral("/help"), Program + QStringLiteral("/help")));
        // Returns an error text, empty on success.
        const QString made = TTempDatabase::CreateDatabaseFile(Program + QStringLiteral("/Data/qor.fdb"));
        QVERIFY2(made.isEmpty(), qPrintable(made));
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // On Unix QSettings stores its files under XDG_CONFIG_HOME, so the runs read and write
        // settings only inside Root.
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Root->filePath(QStringLiteral("config")));
    }

    // The three runs depend on each other in order: run 2 checks what run 1 stored, and run 3
    // checks what run 2 stored.
    void ThreeRuns()
    {
        const QHash<QString, QString> first = Run(1);
        QCOMPARE(first.value("process.status"), QStringLiteral("normal"));
        QCOMPARE(first.value("done"), QStringLiteral("1"));
        QCOMPARE(first.value("exit"), QStringLiteral("0"));
        QCOMPARE(first.value("top"), QStringLiteral("iso"));
        // One item on the fresh database: only "iso" is in the tree.
        QCOMPARE(first.value("items"), QStringLiteral("1"));
        QCOMPARE(first.value("profiles"), QStringLiteral("0"));
        QVERIFY(first.value("loaded.items").toInt() > 400);
        QCOMPARE(first.value("profile.added"), QStringLiteral("lab"));
        QCOMPARE(first.value("row0"), QStringLiteral("sysDescr|1.3.6.1.2.1.1.1.0"));
        // Get next from the object's own OID finds its instance.
        QCOMPARE(first.value("row1"), QStringLiteral("sysDescr|1.3.6.1.2.1.1.1.0"));
        QCOMPARE(first.value("row2"), QStringLiteral("ifIndex|1.3.6.1.2.1.2.2.1.1.1"));
        // More than three rows means two single reads plus at least two table rows.
        QVERIFY(first.value("rows").toInt() > 3);
        QCOMPARE(first.value("boxes"), QString());
        QCOMPARE(first.value("dialogs"), QStringLiteral("TfrmEditSNMPProfilesUI"));
        QCOMPARE(first.value("unhandled"), QStringLiteral("0"));
        // The built-in connection string worked at once: no INI file was written.
        QVERIFY(!QFile::exists(Program + QStringLiteral("/qor.ini")));

        QFile csv(Root->filePath(QStringLiteral("results.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.size(),
                 first.value("rows").toInt() + 2); // header, rows, and the empty rest after the last CR LF
        // Lines end in CR LF, so splitting on '\n' leaves the '\r' on each line.
        QCOMPARE(lines[0], QByteArrayLiteral("OID, Value\r"));
        QCOMPARE(lines[1], QByteArrayLiteral("\"1.3.6.1.2.1.1.1.0\", \"") + TSnmpdAgent::SysDescr() + "\"\r");
        // Get and Get next returned the same instance, so their two CSV lines are identical.
        QCOMPARE(lines[2], lines[1]);
        QVERIFY(lines[3].startsWith("\"1.3.6.1.2.1.2.2.1.1.1\", \"1\""));

        const QHash<QString, QString> second = Run(2);
        QCOMPARE(second.value("process.status"), QStringLiteral("normal"));
        QCOMPARE(second.value("exit"), QStringLiteral("0"));
        QCOMPARE(second.value("ifTable"), QStringLiteral("1"));
        // The tree stored when run 1 closed has as many items as it had after Load basic MIBs.
        QCOMPARE(second.value("items"), first.value("loaded.items"));
        QCOMPARE(second.value("profiles"), QStringLiteral("1"));
        QCOMPARE(second.value("profile"), QStringLiteral("lab"));
        QCOMPARE(second.value("selected"), QStringLiteral("1.3.6.1.2.1.1.1"));
        QCOMPARE(second.value("size"), QStringLiteral("900x640"));
        QCOMPARE(second.value("dialogs"), QStringLiteral("TfrmUnloadModuleUI"));
        QCOMPARE(second.value("unloaded.ifTable"), QStringLiteral("0"));
        QCOMPARE(second.value("boxes"), QString());

        const QHash<QString, QString> third = Run(3);
        QCOMPARE(third.value("process.status"), QStringLiteral("normal"));
        QCOMPARE(third.value("exit"), QStringLiteral("0"));
        // The unload done in run 2 persisted, while sysDescr from another module is still there.
        QCOMPARE(third.value("ifTable"), QStringLiteral("0"));
        QCOMPARE(third.value("sysDescr"), QStringLiteral("1"));
        QCOMPARE(third.value("profile"), QStringLiteral("lab"));
        QCOMPARE(third.value("selected"), QStringLiteral("1.3.6.1.2.1.1.1"));
    }

    // The installed program itself starts on a fresh database and stays up.
    void RealProgramStarts()
    {
        // Uses the built program in BinDir rather than this test binary; only mibs and the
        // database are placed beside it.
        const QString program = BinDir() + QStringLiteral("/avezuro");
        if (!QFile::exists(program))
            QSKIP("the program is not built");
        const QString folder = Root->filePath(QStringLiteral("installed"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(program, folder + QStringLiteral("/avezuro")));
        QVERIFY(CopyFolder(BinDir() + QStringLiteral("/mibs"), folder + QStringLiteral("/mibs")));
        const QString made = TTempDatabase::CreateDatabaseFile(folder + QStringLiteral("/Data/qor.fdb"));
        QVERIFY2(made.isEmpty(), qPrintable(made));
        QProcess p;
        p.setProcessEnvironment(Env);
        p.start(folder + QStringLiteral("/avezuro"), QStringList());
        QVERIFY(p.waitForStarted());
        // waitForFinished returning false means the process was still running after 3000 ms, which
        // is the pass condition; the process is then killed.
        QVERIFY2(!p.waitForFinished(3000), "the program ended on its own");
        p.kill();
        p.waitForFinished();
    }
};

int main(int argc, char** argv)
{
    // "--program-run" anywhere after argv[0] sends the process to RunProgram before any
    // QCoreApplication is made, since RunProgram builds its own TAvezuroApplication.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--program-run") == 0)
            return RunProgram(argc, argv);
    QCoreApplication app(argc, argv);
    EndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EndToEndTest.moc"
