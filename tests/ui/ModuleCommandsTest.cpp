// The File menu's module commands on the real main window and a temporary database: Load module, Unload module
// with its check list, Clear Database, Load basic MIBs, the parse-error dialog, and the model changes that reach
// the database at close.
#include "DbSNMPProfiles.h"
#include "MIBBrowserParseErrorDialogUI.h"
#include "MIBBrowserUnloadModuleUI.h"
#include "MainWindowHarness.h"
#include "ModalDialogDriver.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compared verbatim with the parse-error dialog's message label wherever that dialog is expected,
// so it must match the dialog's text character for character.
const QString ParseErrorsMessage = QStringLiteral("Error(s) occured during parsing MIB module(s).");
// Text of the confirmation box that Clear Database shows through the dialog hooks before anything
// is cleared.
const QString ClearQuestion = QStringLiteral("Entire MIB database is about to be completely cleared. Proceed?");
// ErrorDisplays keeps only boxes with this title, so the Confirmation box of Clear Database never
// counts as a top-level error display.
const QString ProgramTitle = QStringLiteral("Vandrel DUD Avezuro 1.1");

// The module names of the basic set, in the order "Load basic MIBs" reads their files.
const QStringList BasicModules = {QStringLiteral("SNMPv2-SMI"),
                                  QStringLiteral("SNMPv2-TC"),
                                  QStringLiteral("SNMPv2-TM"),
                                  QStringLiteral("SNMPv2-CONF"),
                                  QStringLiteral("SNMPv2-MIB"),
                                  QStringLiteral("RFC1155-SMI"),
                                  QStringLiteral("RFC-1212"),
                                  QStringLiteral("RFC1213-MIB"),
                                  QStringLiteral("SNMP-FRAMEWORK-MIB"),
                                  QStringLiteral("IANAifType-MIB"),
                                  QStringLiteral("IF-MIB"),
                                  QStringLiteral("HOST-RESOURCES-MIB"),
                                  QStringLiteral("NETWORK-SERVICES-MIB")};

// Every SMIv2 module of the basic set imports from SNMPv2-SMI, directly or through another module.
const QStringList SmiDependants = {
    QStringLiteral("SNMPv2-TC"),  QStringLiteral("SNMPv2-TM"),          QStringLiteral("SNMPv2-CONF"),
    QStringLiteral("SNMPv2-MIB"), QStringLiteral("SNMP-FRAMEWORK-MIB"), QStringLiteral("IANAifType-MIB"),
    QStringLiteral("IF-MIB"),     QStringLiteral("HOST-RESOURCES-MIB"), QStringLiteral("NETWORK-SERVICES-MIB")};

// Works on a copy taken by value, so the caller's list is unchanged; every occurrence of each
// removed name goes, and names not present are ignored. For example, Without(SmiDependants,
// {"SNMPv2-TC"}) gives the other eight names in their original order.
QStringList Without(QStringList list, const QStringList& removed)
{
    for (const QString& name : removed)
        list.removeAll(name);
    return list;
}

// What the unload dialog showed and how its entries stood when the test pressed its button.
struct TUnloadDialogView {
    // The dialog's window title, read before any click.
    QString Title;
    // Text of every list entry, in list order.
    QStringList Entries;
    // Entries that were not Unchecked before the first click, whether fully or partially checked.
    QStringList CheckedAtOpen;
    // Entries fully checked after all clicks and the optional "Deselect All", just before the
    // button is pressed.
    QStringList Checked;
    // Entries partially checked at that same moment; an entry never appears in both Checked and
    // Greyed.
    QStringList Greyed;
};

// What the parse-error dialog showed, and its height and error list through two clicks of "Details".
struct TParseErrorView {
    // Each of the list fields below gets one entry per recorded moment: at open, after the first
    // "Details" click and after the second.
    QString Title;
    QString Message;
    QString Number;
    QString Module;
    // The error list's text split on newlines, one entry per line; an empty text would give a
    // single empty entry.
    QStringList Errors;
    QStringList DetailsCaptions;
    QList<int> Heights;
    QList<bool> ListVisible;
    // True when the bottom edges of both buttons lie inside the folded dialog; a geometry's bottom
    // is its last pixel row, so it must be less than the height.
    bool ButtonsInsideWhenFolded = false;
    // True when the open list lies inside the dialog and is taller than 200 pixels, so a list that
    // opens barely visible fails.
    bool ListInsideWhenOpen = false;
};

} // namespace

// Each test function and data row gets a fresh main window on a temporary database from init,
// which cleanup closes; modal dialogs are answered only while a command runs inside Dialogs.Run.
class ModuleCommandsTest : public QObject {
    Q_OBJECT

private:
    // Owns the temporary database and the main window that Start returns.
    TMainWindowHarness H;
    // Reset in init, and its Unhandled and Pending counts are checked in cleanup, so a stray or
    // missing dialog fails the test.
    TModalDialogDriver Dialogs;
    // Created once for the whole test case, so notes.txt and the mibs-N folders persist across
    // test functions and rows.
    QTemporaryDir Files;
    // Replaced by each successful Restart and nulled in cleanup; never keep an older copy across a
    // restart.
    TfrmMIBBrowserMainUI* W = nullptr;

    // The name doubles as the file name, e.g. "SNMPv2-SMI" gives BasicMibsDir() followed by
    // "/SNMPv2-SMI".
    QString MibFile(const QString& name) const { return BasicMibsDir() + QLatin1Char('/') + name; }

    // Skips modules whose Deleted flag is set and keeps model order, since the tests compare whole
    // lists with QCOMPARE.
    QStringList LiveModules() const
    {
        QStringList names;
        for (int i = 0; i < W->Nodes.Modules.Count(); ++i)
            if (!W->Nodes.Modules.Items(i)->Deleted)
                names << W->Nodes.Modules.Items(i)->Name;
        return names;
    }

    // Counts only nodes whose Deleted flag is clear, so marked nodes do not hide a change in the
    // node count.
    int LiveNodes() const
    {
        int count = 0;
        for (int i = 0; i < W->Nodes.Count(); ++i)
            count += W->Nodes.Nodes(i)->Deleted ? 0 : 1;
        return count;
    }

    // The boxes of the top-level error display, in order.
    QStringList ErrorDisplays() const
    {
        // Collects the text of each hook-recorded box that carries the program title, in the order
        // they were shown.
        QStringList texts;
        for (const TDialogHooks::TShownBox& box : TDialogHooks::Shown())
            if (box.Title == ProgramTitle)
                texts << box.Text;
        return texts;
    }

    // Reads the database through the manager's connection rather than the model, so it shows only
    // what has actually been written; callers pass fixed table names.
    qint32 RowCount(const QString& table) const
    {
        TQorQuery query(&DatabaseManager().Connection());
        query.SQL << QStringLiteral("SELECT COUNT(*) FROM ") + table;
        query.Open();
        const qint32 count = query.Fields(0).AsInteger();
        query.Close();
        return count;
    }

    // The five counts come in a fixed table order, which the comparisons with an earlier snapshot
    // and with five zeros rely on.
    QList<qint32> MibTableRows() const
    {
        QList<qint32> rows;
        for (const char* table :
             {"MIB_MODULES", "MIB_MODULE_DEPENDENCIES", "MIB_DATA_TYPES", "MIB_MACROS", "SNMP_NODES"})
            rows << RowCount(QString::fromLatin1(table));
        return rows;
    }

    // The hook supplies this name to the command's open-file dialog; an empty name stands for a
    // cancelled dialog, as the "open dialog cancelled" row shows.
    void LoadModule(const QString& fileName)
    {
        TDialogHooks::SetNextFileName(fileName);
        // Triggered inside Run so that any parse-error dialog opened by the load goes to the
        // queued handler instead of blocking.
        Dialogs.Run([&] { W->actLoadModule->trigger(); });
    }

    // Reads from whichever folder SetBasicMibsFolder set last; init and cleanup both reset it to
    // BasicMibsDir().
    void LoadBasicMibs()
    {
        Dialogs.Run([&] { W->actLoadBasicMibs->trigger(); });
    }

    // Closing writes the model's changes to the database, so a restart shows what was stored;
    // returns false without starting a new window when the close fails.
    bool Restart()
    {
        if (!H.Close())
            return false;
        W = H.Start();
        return W != nullptr;
    }

    // Opens the unload dialog, clicks the check boxes of the named entries in order, optionally "Deselect All",
    // and closes it with the named button.
    TUnloadDialogView Unload(const QStringList& clicks, bool deselectAll = false,
                             const QString& button = QStringLiteral("bOK"))
    {
        // Captured by reference in the handler; this is sound because the handler runs inside the
        // Run below, which returns only after the dialog has closed.
        TUnloadDialogView view;
        Dialogs.Expect([&](QDialog* d) {
            auto* dialog = qobject_cast<TfrmUnloadModuleUI*>(d);
            // Any other dialog is left open, so the driver counts it as Unhandled, rejects it, and
            // cleanup then fails.
            if (!dialog)
                return;
            view.Title = dialog->windowTitle();
            QListWidget* list = dialog->clbModules;
            // Returns the first exact match or null, so a click on a name that is not listed is
            // silently skipped.
            auto entry = [list](const QString& name) -> QListWidgetItem* {
                const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
                return found.isEmpty() ? nullptr : found.first();
            };
            // Read before any click, so it records the state the dialog opened with.
            for (int i = 0; i < list->count(); ++i) {
                view.Entries << list->item(i)->text();
                if (list->item(i)->checkState() != Qt::Unchecked)
                    view.CheckedAtOpen << list->item(i)->text();
            }
            // Clicks run in the given order, so clicking a name twice checks it and then unchecks
            // it.
            for (const QString& name : clicks)
                if (QListWidgetItem* item = entry(name))
                    ClickCheckBox(list, item);
            // Applied after the clicks, so it clears whatever they checked or greyed.
            if (deselectAll)
                QTest::mouseClick(dialog->bDeselectAll, Qt::LeftButton);
            // Read after every click, so the view holds exactly the state that the pressed button
            // acts on.
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->checkState() == Qt::Checked)
                    view.Checked << list->item(i)->text();
                else if (list->item(i)->checkState() == Qt::PartiallyChecked)
                    view.Greyed << list->item(i)->text();
            }
            // Looks the button up by object name, "bOK" or "bCancel"; pressing it ends the dialog,
            // so the driver does not count it.
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        // The trigger runs inside Run so that the modal dialog reaches the handler queued just
        // above.
        Dialogs.Run([&] { W->actUnloadModule->trigger(); });
        return view;
    }

    // Handles the next parse-error dialog: reads it, opens and closes its list, and closes it.
    void ExpectParseErrors(TParseErrorView& view)
    {
        // Only queues the handler for the next modal dialog; view must outlive the Run that opens
        // it, and if no dialog opens the handler stays pending and cleanup fails.
        Dialogs.Expect([&view](QDialog* d) {
            auto* dialog = qobject_cast<TfrmParseErrorDialogUI*>(d);
            if (!dialog)
                return;
            view.Title = dialog->windowTitle();
            view.Message = dialog->lErrorMsg->text();
            view.Number = dialog->lErrorNumber->text();
            view.Module = dialog->mModules->toPlainText();
            view.Errors = dialog->mErrors->toPlainText().split(QLatin1Char('\n'));
            // Each call appends one entry to all three lists, so the three calls below leave three
            // entries in each.
            auto record = [&] {
                view.DetailsCaptions << dialog->bDetails->text();
                view.Heights << dialog->height();
                view.ListVisible << dialog->mErrors->isVisible();
            };
            record();
            view.ButtonsInsideWhenFolded = dialog->bClose->geometry().bottom() < dialog->height() &&
                                           dialog->bDetails->geometry().bottom() < dialog->height();
            // The first click opens the list.
            QTest::mouseClick(dialog->bDetails, Qt::LeftButton);
            record();
            view.ListInsideWhenOpen =
                dialog->mErrors->geometry().bottom() < dialog->height() && dialog->mErrors->height() > 200;
            // The second click folds it again, so the last recorded height can be compared with
            // the first.
            QTest::mouseClick(dialog->bDetails, Qt::LeftButton);
            record();
            // Closing through the button leaves the dialog hidden, so the driver does not count it
            // as Unhandled.
            QTest::mouseClick(dialog->bClose, Qt::LeftButton);
        });
    }

private slots:
    // notes.txt has no module header and serves the "not a MIB module" row; the QFile goes out of
    // scope and closes at the end of the function.
    void initTestCase()
    {
        TMainWindowHarness::InitOnce();
        QVERIFY(Files.isValid());
        QFile text(Files.filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Just some notes, no MIB module here.\n");
    }

    void cleanupTestCase() { TMainWindowHarness::FreeOnce(); }

    // A failed Prepare skips the test instead of failing it; the driver is reset before the window
    // starts, so Seen holds only this test's dialogs.
    void init()
    {
        QString error;
        if (!H.Prepare(&error))
            QSKIP(qPrintable(QStringLiteral("no temporary database: ") + error));
        Dialogs.Reset();
        // LoadBasicMibs_FileMissing points the command at another folder, so every test starts
        // from the real basic set.
        SetBasicMibsFolder(BasicMibsDir());
        W = H.Start();
        QVERIFY(W);
    }

    // The window is closed before the checks, so a failed comparison still leaves no window
    // running; the checks then require that no dialog went unanswered, no handler was left unused
    // and no override cursor remains.
    void cleanup()
    {
        H.Close();
        W = nullptr;
        SetBasicMibsFolder(BasicMibsDir());
        QCOMPARE(Dialogs.Unhandled, 0);
        QCOMPARE(Dialogs.Pending(), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // ---- Load module... ----

    void LoadModule_data()
    {
        QTest::addColumn<QStringList>("preload");  // basic-set files loaded first, through the same command
        QTest::addColumn<QString>("file");         // "<mibs>/" and "<files>/" stand for the two folders
        QTest::addColumn<QStringList>("problems"); // the parse-error dialog's entries; empty: no dialog
        QTest::addColumn<QString>("failure");      // the top-level error display's text; empty: none
        // Live modules after the load, in model order.
        QTest::addColumn<QStringList>("modules");
        // Whether the tree model was reset exactly once by the load under test.
        QTest::addColumn<bool>("rebuilt");

        // A clean load reports nothing and resets the tree once.
        QTest::newRow("first load") << QStringList() << "<mibs>/SNMPv2-SMI" << QStringList() << ""
                                    << QStringList{"SNMPv2-SMI"} << true;
        // A duplicate load opens the parse-error dialog, yet the tree is still rebuilt.
        QTest::newRow("module already loaded")
            << QStringList{"SNMPv2-SMI"} << "<mibs>/SNMPv2-SMI" << QStringList{"Module already loaded: SNMPv2-SMI"}
            << "" << QStringList{"SNMPv2-SMI"} << true;
        // The module is kept even though its import is missing, and a second error follows from
        // the missing type, so the dialog reports two errors.
        QTest::newRow("import from a module not loaded")
            << QStringList() << "<mibs>/SNMPv2-TC"
            << QStringList{"Required module missing while processing [SNMPv2-TC] : SNMPv2-SMI",
                           "Data type unknown: [SNMPv2-TC] TimeTicks"}
            << "" << QStringList{"SNMPv2-TC"} << true;
        // A file without a module header adds no module but still rebuilds the tree.
        QTest::newRow("not a MIB module")
            << QStringList() << "<files>/notes.txt"
            << QStringList{"Module header \"DEFINITIONS ::= BEGIN\" not found: <files>/notes.txt"} << ""
            << QStringList() << true;
        // A cancelled open dialog changes nothing and does not rebuild the tree.
        QTest::newRow("open dialog cancelled")
            << QStringList{"SNMPv2-SMI"} << "" << QStringList() << "" << QStringList{"SNMPv2-SMI"} << false;
        // A missing file is reported through the top-level error display instead of the
        // parse-error dialog, and the tree is not rebuilt.
        QTest::newRow("file missing") << QStringList() << "<files>/gone/IF-MIB" << QStringList()
                                      << "File <files>/gone/IF-MIB not found." << QStringList() << false;
    }

    void LoadModule()
    {
        QFETCH(QStringList, preload);
        QFETCH(QString, file);
        QFETCH(QStringList, problems);
        QFETCH(QString, failure);
        QFETCH(QStringList, modules);
        QFETCH(bool, rebuilt);
        // Replaces both folder markers with real paths; it is applied to the file name, every
        // expected error line and the failure text.
        auto place = [this](QString text) {
            text.replace(QStringLiteral("<mibs>"), BasicMibsDir());
            return text.replace(QStringLiteral("<files>"), Files.path());
        };
        for (const QString& name : preload)
            LoadModule(MibFile(name));
        // Preloading must not open any dialog, otherwise the driver would have rejected it and
        // counted it.
        QCOMPARE(Dialogs.Seen, QStringList());
        const int nodesBefore = LiveNodes();
        // Clears the recorded boxes so that ErrorDisplays sees only the load under test.
        TDialogHooks::Clear();
        // Created after the preload, so only the reset caused by the tested load is counted.
        QSignalSpy rebuilds(W->tvMIB->Model(), &QAbstractItemModel::modelReset);

        TParseErrorView view;
        // The handler is queued only when a dialog is expected; an unexpected dialog then fails
        // both the Seen check and cleanup.
        if (!problems.isEmpty())
            ExpectParseErrors(view);
        LoadModule(place(file));

        QCOMPARE(Dialogs.Seen, problems.isEmpty() ? QStringList() : QStringList{"TfrmParseErrorDialogUI"});
        if (!problems.isEmpty()) {
            QStringList expected;
            for (const QString& p : problems)
                expected << place(p);
            QCOMPARE(view.Errors, expected);
            // The number follows the count of expected lines; the two-problem row, for example,
            // expects "Error number: 2".
            QCOMPARE(view.Number, QStringLiteral("Error number: %1").arg(problems.size()));
            QCOMPARE(view.Message, ParseErrorsMessage);
            // For a single file, the module field shows the path that was loaded.
            QCOMPARE(view.Module, place(file));
        }
        QCOMPARE(ErrorDisplays(), failure.isEmpty() ? QStringList() : QStringList{place(failure)});
        QCOMPARE(LiveModules(), modules);
        QCOMPARE(rebuilds.count(), rebuilt ? 1 : 0);
        // True only for the "module already loaded" row: its preload is {"SNMPv2-SMI"} and the
        // last segment of "<mibs>/SNMPv2-SMI" is the same name, while the cancelled row's empty
        // file gives an empty segment.
        if (preload == QStringList{file.section(QLatin1Char('/'), -1)})
            QCOMPARE(LiveNodes(), nodesBefore); // a second load changes nothing
    }

    void LoadModule_NodesShowInTheTree()
    {
        // Checks that the branch is absent first, so the later check proves the load added it.
        QVERIFY(!H.Item(QStringLiteral("1.3.6.1.4.1")));
        LoadModule(MibFile(QStringLiteral("SNMPv2-SMI")));
        QVERIFY(H.Item(QStringLiteral("1.3.6.1.4.1"))); // enterprises
        QVERIFY(H.Item(QStringLiteral("1.3.6.1.6.3"))); // snmpModules
        QCOMPARE(H.Item(QStringLiteral("1.3.6.1.4.1"))->Node->ModuleName, QStringLiteral("SNMPv2-SMI"));
    }

    // ---- the parse-error dialog ----

    void ParseErrorDialog_OpensFoldedAndDetailsTogglesTheList()
    {
        // The first load succeeds, so the second load of the same file yields exactly one known
        // error and a predictable dialog.
        LoadModule(MibFile(QStringLiteral("SNMPv2-SMI")));
        TParseErrorView view;
        ExpectParseErrors(view);
        LoadModule(MibFile(QStringLiteral("SNMPv2-SMI")));

        QCOMPARE(view.Title, QStringLiteral("Vandrel DUD Avezuro error"));
        QCOMPARE(view.Message, ParseErrorsMessage);
        QCOMPARE(view.Number, QStringLiteral("Error number: 1"));
        QCOMPARE(view.Module, MibFile(QStringLiteral("SNMPv2-SMI")));
        QCOMPARE(view.Errors, QStringList{QStringLiteral("Module already loaded: SNMPv2-SMI")});
        // The caption alternates with each click of "Details".
        QCOMPARE(view.DetailsCaptions, (QStringList{"Details >>>", "Details <<<", "Details >>>"}));
        QCOMPARE(view.ListVisible, (QList<bool>{false, true, false}));
        // One height is recorded per moment, so the indexes below are valid.
        QCOMPARE(view.Heights.size(), 3);
        // Folded, the dialog ends just below its buttons; the list adds 310 pixels (an outer height of 188
        // against 498 in the window's design) and folding again restores the first height.
        QVERIFY(view.ButtonsInsideWhenFolded);
        QVERIFY(view.ListInsideWhenOpen);
        QCOMPARE(view.Heights[1] - view.Heights[0], 310);
        QCOMPARE(view.Heights[2], view.Heights[0]);
    }

    // ---- Unload module... ----

    void Unload_data()
    {
        // Names whose check boxes are clicked, in order; a name clicked twice ends up unchecked.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("deselectAll");
        // Object name of the button that closes the dialog.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("greyed");
        // Modules expected to be gone afterwards; the rows show that greyed entries are unloaded
        // along with the checked ones when OK is pressed.
        QTest::addColumn<QStringList>("unloaded");
        QTest::addColumn<QStringList>("goneFromTree");
        QTest::addColumn<QStringList>("stillInTree");
        QTest::addColumn<bool>("rebuilt");

        const QString ok = QStringLiteral("bOK");
        // Four OIDs that rows which unload nothing expect to remain in the tree.
        const QStringList everyBranch = {"1.3.6.1.2.1.31", "1.3.6.1.2.1.25", "1.3.6.1.2.1.27", "1.3.6.1.6.3.1"};
        QTest::newRow("SNMPv2-SMI greys its dependants, OK unloads them all")
            << QStringList{"SNMPv2-SMI"} << false << ok << QStringList{"SNMPv2-SMI"} << SmiDependants
            << (QStringList{"SNMPv2-SMI"} + SmiDependants)
            // org and dod belong to SNMPv2-SMI, so the nodes of RFC1213-MIB, which stays, lose their branch.
            << QStringList{"1.3", "1.3.6.1.6.3.1", "1.3.6.1.2.1.31", "1.3.6.1.2.1.25", "1.3.6.1.2.1.1.1"}
            << QStringList{"1"} << true;
        QTest::newRow("module without dependants")
            << QStringList{"NETWORK-SERVICES-MIB"} << false << ok << QStringList{"NETWORK-SERVICES-MIB"}
            << QStringList() << QStringList{"NETWORK-SERVICES-MIB"} << QStringList{"1.3.6.1.2.1.27"}
            << QStringList{"1.3.6.1.2.1.25", "1.3.6.1.2.1.1.1"} << true;
        QTest::newRow("IF-MIB takes HOST-RESOURCES-MIB along")
            << QStringList{"IF-MIB"} << false << ok << QStringList{"IF-MIB"} << QStringList{"HOST-RESOURCES-MIB"}
            << QStringList{"IF-MIB", "HOST-RESOURCES-MIB"}
            << QStringList{"1.3.6.1.2.1.31", "1.3.6.1.2.1.25", "1.3.6.1.2.1.2.2"}
            << QStringList{"1.3.6.1.2.1.27", "1.3.6.1.2.1.1.1"} << true;
        // Unchecking IF-MIB leaves HOST-RESOURCES-MIB greyed with nothing checked, and OK still
        // unloads the greyed module.
        QTest::newRow("unchecking leaves the dependants greyed")
            << QStringList{"IF-MIB", "IF-MIB"} << false << ok << QStringList() << QStringList{"HOST-RESOURCES-MIB"}
            << QStringList{"HOST-RESOURCES-MIB"} << QStringList{"1.3.6.1.2.1.25"} << QStringList{"1.3.6.1.2.1.31"}
            << true;
        // A click on a greyed entry whose module is still checked leaves it greyed, and both
        // modules go.
        QTest::newRow("greyed entry whose module is still checked is greyed again")
            << QStringList{"IF-MIB", "HOST-RESOURCES-MIB"} << false << ok << QStringList{"IF-MIB"}
            << QStringList{"HOST-RESOURCES-MIB"} << QStringList{"IF-MIB", "HOST-RESOURCES-MIB"}
            << QStringList{"1.3.6.1.2.1.31", "1.3.6.1.2.1.25"} << QStringList{"1.3.6.1.2.1.27"} << true;
        // After SNMPv2-SMI is checked and unchecked, a click on greyed SNMPv2-TC checks it; the
        // other eight stay greyed, all nine go, and SNMPv2-SMI with its own nodes stays.
        QTest::newRow("greyed entry clicked after its module was unchecked stays checked")
            << QStringList{"SNMPv2-SMI", "SNMPv2-SMI", "SNMPv2-TC"} << false << ok << QStringList{"SNMPv2-TC"}
            << Without(SmiDependants, {"SNMPv2-TC"}) << SmiDependants
            << QStringList{"1.3.6.1.6.3.1", "1.3.6.1.2.1.31", "1.3.6.1.6.3.10"}
            << QStringList{"1.3.6.1.6.3", "1.3.6.1.2.1.1.1"} << true;
        // With nothing checked or greyed, OK unloads nothing yet still resets the tree once.
        QTest::newRow("Deselect All then OK unloads nothing but rebuilds")
            << QStringList{"SNMPv2-SMI", "RFC1155-SMI"} << true << ok << QStringList() << QStringList() << QStringList()
            << QStringList() << everyBranch << true;
        // The state at the press matches the first row, but Cancel unloads nothing and leaves the
        // tree unrebuilt.
        QTest::newRow("Cancel unloads nothing")
            << QStringList{"SNMPv2-SMI"} << false << QStringLiteral("bCancel") << QStringList{"SNMPv2-SMI"}
            << SmiDependants << QStringList() << QStringList() << everyBranch << false;
    }

    void Unload()
    {
        QFETCH(QStringList, clicks);
        QFETCH(bool, deselectAll);
        QFETCH(QString, button);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, greyed);
        QFETCH(QStringList, unloaded);
        QFETCH(QStringList, goneFromTree);
        QFETCH(QStringList, stillInTree);
        QFETCH(bool, rebuilt);
        // Loads the thirteen basic modules before the spy exists, so their resets are not counted.
        H.LoadBasicSet();
        TDialogHooks::Clear();
        QSignalSpy rebuilds(W->tvMIB->Model(), &QAbstractItemModel::modelReset);

        const TUnloadDialogView view = Unload(clicks, deselectAll, button);

        QCOMPARE(Dialogs.Seen, QStringList{"TfrmUnloadModuleUI"});
        QCOMPARE(view.Title, QStringLiteral("Unload Module"));
        // The dialog lists the modules in load order, which is the order of BasicModules.
        QCOMPARE(view.Entries, BasicModules);
        QCOMPARE(view.CheckedAtOpen, QStringList());
        QCOMPARE(view.Checked, checked);
        QCOMPARE(view.Greyed, greyed);
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList());
        // Comparing with Without keeps the original order, so unloading must not reorder the
        // remaining modules.
        QCOMPARE(LiveModules(), Without(BasicModules, unloaded));
        QCOMPARE(rebuilds.count(), rebuilt ? 1 : 0);
        for (const QString& oid : goneFromTree)
            QVERIFY2(!H.Item(oid), qPrintable(oid));
        for (const QString& oid : stillInTree)
            QVERIFY2(H.Item(oid), qPrintable(oid));
    }

    // A module whose import is not loaded still depends on the modules it imports that are: no error, and it is
    // greyed and unloaded with them.
    void Unload_ImportOfAModuleNotLoaded_OtherDependenciesStillCount()
    {
        // Only SNMPv2-SMI is loaded before IF-MIB, so IF-MIB's other imports fail.
        LoadModule(MibFile(QStringLiteral("SNMPv2-SMI")));
        TParseErrorView ignored;
        // The failed imports open the parse-error dialog; this handler absorbs it, since otherwise
        // the driver would count it as Unhandled.
        ExpectParseErrors(ignored);
        LoadModule(MibFile(QStringLiteral("if-mib")));
        // IF-MIB imports from SNMPv2-TC, which is not loaded.
        TDialogHooks::Clear();
        const TUnloadDialogView view = Unload({QStringLiteral("SNMPv2-SMI")});
        // Only the two loaded modules are listed.
        QCOMPARE(view.Entries, (QStringList{"SNMPv2-SMI", "IF-MIB"}));
        QCOMPARE(ErrorDisplays(), QStringList());
        QCOMPARE(view.Checked, QStringList{"SNMPv2-SMI"});
        QCOMPARE(view.Greyed, QStringList{"IF-MIB"});
        // Both modules are gone after OK, although IF-MIB was only greyed.
        QCOMPARE(LiveModules(), QStringList());
    }

    void Unload_EarlierUnloadedModulesAreNotListed_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("unloaded in this run, never stored") << false;
        QTest::newRow("stored, then unloaded") << true;
    }

    void Unload_EarlierUnloadedModulesAreNotListed()
    {
        QFETCH(bool, stored);
        LoadBasicMibs();
        // The restart writes the basic set to the database, so the unload below marks stored
        // modules instead of ones that exist only in this run.
        if (stored)
            QVERIFY(Restart());
        // The first unload, closed with OK, removes NETWORK-SERVICES-MIB.
        Unload({QStringLiteral("NETWORK-SERVICES-MIB")});
        QCOMPARE(LiveModules(), Without(BasicModules, {"NETWORK-SERVICES-MIB"}));
        // Clears the recorded boxes, so ErrorDisplays covers only the second dialog.
        TDialogHooks::Clear();

        // Cancel keeps the model as it is, so LiveModules from the first unload still holds
        // afterwards.
        const TUnloadDialogView view = Unload({QStringLiteral("SNMPv2-SMI")}, false, QStringLiteral("bCancel"));

        QCOMPARE(view.Entries, Without(BasicModules, {"NETWORK-SERVICES-MIB"}));
        // A module marked deleted is no longer loaded, so it is nobody's dependant and checking a module marks
        // the live dependants only.
        QCOMPARE(ErrorDisplays(), QStringList());
        // Eight names: the nine dependants of SNMPv2-SMI without the one already unloaded.
        QCOMPARE(view.Greyed, Without(SmiDependants, {"NETWORK-SERVICES-MIB"}));
        QCOMPARE(view.Checked, QStringList{"SNMPv2-SMI"});
    }

    // ---- Clear Database ----

    void ClearDatabase_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("answered No") << false;
        QTest::newRow("answered Yes") << true;
    }

    void ClearDatabase()
    {
        QFETCH(bool, yes);
        LoadBasicMibs();
        // The profile is marked New and Changed so that the save writes it; the test then proves
        // that clearing leaves the profiles table alone.
        TSNMPProfile* profile = W->Profiles.Add();
        profile->ID = GetNewProfileID(DatabaseManager().Connection());
        profile->New = true;
        profile->Changed = true;
        SaveSNMPProfiles(W->Profiles, 0, DatabaseManager().Connection());
        // The restart writes the loaded MIBs, so every MIB table has rows before the clear.
        QVERIFY(Restart());
        const QList<qint32> before = MibTableRows();
        for (qint32 rows : before)
            QVERIFY(rows > 0);
        const int items = W->tvMIB->Model()->ItemCount();
        TDialogHooks::Clear();
        // The hook answers the confirmation box with Yes or No, so no modal QDialog reaches the
        // driver.
        TDialogHooks::SetNextAnswer(yes);

        Dialogs.Run([&] { W->actClearDb->trigger(); });

        // Exactly one box, the confirmation, is shown with either answer.
        QCOMPARE(TDialogHooks::Shown().size(), size_t(1));
        QCOMPARE(TDialogHooks::Shown()[0].Title, QStringLiteral("Confirmation"));
        QCOMPARE(TDialogHooks::Shown()[0].Text, ClearQuestion);
        // The profile row survives whichever answer is given.
        QCOMPARE(RowCount(QStringLiteral("SNMPPROFILES")), 1);
        if (!yes) {
            QCOMPARE(MibTableRows(), before);
            QCOMPARE(LiveModules(), BasicModules);
            QCOMPARE(W->tvMIB->Model()->ItemCount(), items);
        } else {
            // Written at once, not at close.
            QCOMPARE(MibTableRows(), (QList<qint32>{0, 0, 0, 0, 0}));
            QCOMPARE(W->Nodes.Modules.Count(), 0);
            // After clearing, the model keeps two nodes and five data types, and the tree shows a
            // single item, iso.
            QCOMPARE(W->Nodes.Count(), 2);
            QCOMPARE(W->Nodes.Macros.Count(), 0);
            QCOMPARE(W->Nodes.DataTypes.Count(), 5);
            QCOMPARE(W->tvMIB->Model()->ItemCount(), 1);
            QCOMPARE(W->tvMIB->Model()->TopLevelItems().front()->Node->Name, QStringLiteral("iso"));
        }
        // The restart shows that both the cleared and the untouched state were stored.
        QVERIFY(Restart());
        QCOMPARE(LiveModules(), yes ? QStringList() : BasicModules);
        QCOMPARE(W->tvMIB->Model()->ItemCount(), yes ? 1 : items);
        QCOMPARE(W->Profiles.Count(), 1);
    }

    // ---- Load basic MIBs ----

    void LoadBasicMibs_TwiceReportsThirteenAlreadyLoaded()
    {
        LoadBasicMibs();
        QCOMPARE(Dialogs.Seen, QStringList());
        QCOMPARE(LiveModules(), BasicModules);
        QVERIFY(H.Item(QStringLiteral("1.3.6.1.2.1.25.1"))); // hrSystem, from the last but one file
        // Node and item counts are taken before the second load, which must change neither.
        const int nodes = LiveNodes();
        const int items = W->tvMIB->Model()->ItemCount();

        TParseErrorView view;
        ExpectParseErrors(view);
        LoadBasicMibs();

        QCOMPARE(Dialogs.Seen, QStringList{"TfrmParseErrorDialogUI"});
        QStringList expected;
        // One "already loaded" line per module, in the order the files are read.
        for (const QString& name : BasicModules)
            expected << QStringLiteral("Module already loaded: %1").arg(name);
        QCOMPARE(view.Errors, expected);
        QCOMPARE(view.Number, QStringLiteral("Error number: 13"));
        // When several files are read, the module field shows "Modules" instead of a path.
        QCOMPARE(view.Module, QStringLiteral("Modules"));
        QCOMPARE(view.Message, ParseErrorsMessage);
        QCOMPARE(LiveModules(), BasicModules);
        QCOMPARE(LiveNodes(), nodes);
        QCOMPARE(W->tvMIB->Model()->ItemCount(), items);
        // Duplicate modules are reported only in the parse-error dialog, never as a top-level box.
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList());
    }

    void LoadBasicMibs_FileMissing_data()
    {
        QTest::addColumn<int>("present"); // how many files of the list the folder holds, from the first
        // With zero files present, the folder is never created.
        QTest::newRow("folder mibs missing") << 0;
        // Five files are copied, so the sixth in the list is the first one missing.
        QTest::newRow("sixth file missing") << 5;
    }

    void LoadBasicMibs_FileMissing()
    {
        QFETCH(int, present);
        // Each row uses its own folder under Files, e.g. "mibs-5".
        const QString folder = Files.filePath(QStringLiteral("mibs-%1").arg(present));
        if (present > 0) {
            QVERIFY(QDir().mkpath(folder));
            for (int i = 0; i < present; ++i) {
                const QString name = BasicMibFileNames()[i];
                // QFile::copy does not overwrite an existing file, so any earlier copy is removed
                // first.
                QFile::remove(folder + QLatin1Char('/') + name);
                QVERIFY(QFile::copy(MibFile(name), folder + QLatin1Char('/') + name));
            }
        }
        // cleanup restores the real folder afterwards.
        SetBasicMibsFolder(folder);
        TDialogHooks::Clear();

        LoadBasicMibs();

        QCOMPARE(Dialogs.Seen, QStringList());
        QCOMPARE(TDialogHooks::Shown().size(), size_t(1));
        QCOMPARE(TDialogHooks::Shown()[0].Title, ProgramTitle);
        // The missing file is the one at index present: the first file when the folder is absent,
        // the sixth when five were copied.
        QCOMPARE(TDialogHooks::Shown()[0].Text,
                 QStringLiteral("File %1/%2 not found.").arg(folder, BasicMibFileNames()[present]));
        // What was read before the failure stays in the model.
        QCOMPARE(LiveModules(), BasicModules.mid(0, present));
        // No override cursor may remain after the load stops at a missing file.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // ---- changes reach the database at close ----

    void ChangesComeBackAfterARestart_data()
    {
        QTest::addColumn<QStringList>("load");   // files loaded with "Load module..."; empty: "Load basic MIBs"
        QTest::addColumn<bool>("storeFirst");    // close and start between the load and the unload
        QTest::addColumn<QStringList>("unload"); // entries checked in the unload dialog; empty: no unload
        // Live modules after the final restart, in model order.
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<QStringList>("inTree");
        QTest::addColumn<QStringList>("notInTree");

        // Four modules loaded one by one are stored at close and return, while an OID that none of
        // them defines stays absent.
        QTest::newRow("loaded modules come back")
            << QStringList{"SNMPv2-SMI", "SNMPv2-TC", "SNMPv2-CONF", "SNMPv2-MIB"} << false << QStringList()
            << QStringList{"SNMPv2-SMI", "SNMPv2-TC", "SNMPv2-CONF", "SNMPv2-MIB"}
            << QStringList{"1.3.6.1.4.1", "1.3.6.1.6.3.1", "1.3.6.1.2.1.1.1"} << QStringList{"1.3.6.1.2.1.2"};
        // The basic set is stored first; unloading IF-MIB takes HOST-RESOURCES-MIB along, and
        // neither returns after the next restart.
        QTest::newRow("unloaded stored modules stay gone")
            << QStringList() << true << QStringList{"IF-MIB"} << Without(BasicModules, {"IF-MIB", "HOST-RESOURCES-MIB"})
            << QStringList{"1.3.6.1.2.1.27", "1.3.6.1.2.1.1.1"} << QStringList{"1.3.6.1.2.1.31", "1.3.6.1.2.1.25"};
        // Loaded and unloaded without a restart between, so only the twelve remaining modules are
        // ever written.
        QTest::newRow("loaded and unloaded in one run never stored")
            << QStringList() << false << QStringList{"NETWORK-SERVICES-MIB"}
            << Without(BasicModules, {"NETWORK-SERVICES-MIB"}) << QStringList{"1.3.6.1.2.1.25"}
            << QStringList{"1.3.6.1.2.1.27"};
    }

    void ChangesComeBackAfterARestart()
    {
        QFETCH(QStringList, load);
        QFETCH(bool, storeFirst);
        QFETCH(QStringList, unload);
        QFETCH(QStringList, modules);
        QFETCH(QStringList, inTree);
        QFETCH(QStringList, notInTree);
        // An empty load list means "Load basic MIBs" is used instead of single files.
        if (load.isEmpty())
            LoadBasicMibs();
        for (const QString& name : load)
            LoadModule(MibFile(name));
        // None of the loads may open a dialog, since no handler is queued for them.
        QCOMPARE(Dialogs.Seen, QStringList());
        if (storeFirst)
            QVERIFY(Restart());
        if (!unload.isEmpty())
            Unload(unload);
        // Nothing reaches the MIB tables before the close.
        QCOMPARE(RowCount(QStringLiteral("MIB_MODULES")), storeFirst ? BasicModules.size() : 0);

        // This close writes every change made since the last start.
        QVERIFY(Restart());

        QCOMPARE(LiveModules(), modules);
        // The table holds exactly the live modules, e.g. eleven rows in the IF-MIB row (thirteen
        // less two), so unloaded modules leave no rows behind.
        QCOMPARE(RowCount(QStringLiteral("MIB_MODULES")), modules.size());
        for (const QString& oid : inTree)
            QVERIFY2(H.Item(oid), qPrintable(oid));
        for (const QString& oid : notInTree)
            QVERIFY2(!H.Item(oid), qPrintable(oid));
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList());
    }
};

// Creates the application object and runs the private slots in declaration order, with init and
// cleanup around each test function and each data row.
QTEST_MAIN(ModuleCommandsTest)
#include "ModuleCommandsTest.moc"
