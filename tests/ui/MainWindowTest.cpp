// The main window: start on an empty database, the tree and its order, the node fields, table expansion,
// "Find in tree ...", shortcuts, and LastOID kept across a close and a new start.
#include "BrowserPage.h"
#include "MainWindowHarness.h"
#include "ReaderPage.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QtTest>

// All tests share one harness: init gives each test a fresh database and fresh folders, cleanup
// closes the window, and the once-only set-up and tear-down wrap the whole run.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    TMainWindowHarness H;

    // Loads the basic MIB files only when the window started; a null result is passed on so the
    // caller's QVERIFY fails.
    TfrmMIBBrowserMainUI* StartWithBasicSet()
    {
        TfrmMIBBrowserMainUI* w = H.Start();
        if (w)
            H.LoadBasicSet();
        return w;
    }

private slots:
    void initTestCase() { TMainWindowHarness::InitOnce(); }
    // Runs after the last cleanup has closed the window, as the harness requires.
    void cleanupTestCase() { TMainWindowHarness::FreeOnce(); }

    void init()
    {
        QString error;
        // A machine without a usable temporary database skips the test instead of failing it.
        if (!H.Prepare(&error))
            QSKIP(qPrintable(QStringLiteral("no temporary database: ") + error));
    }

    // The result of Close is not checked; a window that refuses to close stays in H.Window until
    // the next Start replaces it.
    void cleanup() { H.Close(); }

    // With an empty database the tree holds the single iso item with icon 0 and no children, there
    // are no profiles and the first tab is current.
    void FirstStart_EmptyDatabase_ShowsOnlyIso()
    {
        TfrmMIBBrowserMainUI* w = H.Start();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Vandrel DUD Avezuro 1.1"));
        const std::vector<TMibTreeItem*>& top = w->tvMIB->Model()->TopLevelItems();
        QCOMPARE(int(top.size()), 1);
        QCOMPARE(top[0]->Node->Name, QStringLiteral("iso"));
        QCOMPARE(top[0]->Icon, 0);
        QVERIFY(top[0]->Children.empty());
        // ItemCount confirms there are no items beyond the one top-level item.
        QCOMPARE(w->tvMIB->Model()->ItemCount(), 1);
        // No node has the stored OID, its parent or system: the fallback leaves the tree without selection.
        QCOMPARE(w->BaseOID, QStringLiteral("1.3.6.1.2.1.1"));
        QCOMPARE(H.SelectedOid(), QString());
        QCOMPARE(w->tsReader->cbxSNMPProfiles->count(), 0);
        QCOMPARE(w->pcMain->currentIndex(), 0);
    }

    void DamagedIniValue_ShowsTheCipherErrorAndDoesNotStart()
    {
        // A stored value that is not Base64 makes the cipher fail during the start.
        WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), QStringLiteral("not!base64"));
        QVERIFY(!H.Start());
        // The cipher's message is the only text shown to the user.
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList{QStringLiteral("Invalid Base64 Character")});
        // Start returned null without freeing the window, so it is dropped here rather than closed
        // by cleanup.
        H.Window.reset();
    }

    void Frame_HasTheNamedControlsActionsAndMenus()
    {
        TfrmMIBBrowserMainUI* w = H.Start();
        QVERIFY(w);
        // QVERIFY2 reports the missing object name when a lookup fails.
        for (const char* name :
             {"pClient",     "pRight",    "Splitter1",  "pcMain",        "tvMIB",           "tsBrowser",
              "tsReader",    "edtOID",    "edtMIBName", "edtModuleName", "edtSyntax",       "edtAccess",
              "edtStatus",   "mDesc",     "edtHost",    "edtPort",       "cbxSNMPProfiles", "sbBrowseActions",
              "edtOIDToGet", "lvResults", "pmTree",     "pmResults"})
            QVERIFY2(w->findChild<QObject*>(QString::fromLatin1(name)), name);
        QCOMPARE(w->pcMain->tabText(0), QStringLiteral("Browser"));
        QCOMPARE(w->pcMain->tabText(1), QStringLiteral("Reader"));
        QCOMPARE(w->pClient->minimumWidth(), 300);
        QCOMPARE(w->pRight->minimumWidth(), 405);
        QStringList menus;
        for (QAction* a : w->menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"File", "Tools", "Help"}));
        QStringList tools;
        // The menus are taken by position, which relies on the order checked just above;
        // separators are recorded as "-".
        for (QAction* a : w->menuBar()->actions()[1]->menu()->actions())
            tools << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(tools,
                 (QStringList{"Find in tree ...", "-", "Get", "Get next", "Get bulk", "Get table", "-",
                              "Copy Result OID", "Copy Result Value", "Save results to file...", "Clear results"}));
        QStringList file;
        for (QAction* a : w->menuBar()->actions()[0]->menu()->actions())
            file << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(file, (QStringList{"Load module...", "Unload module...", "-", "Clear Database", "Load basic MIBs", "-",
                                    "Exit"}));
        QStringList help;
        for (QAction* a : w->menuBar()->actions()[2]->menu()->actions())
            help << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(help, (QStringList{"Vandrel DUD Avezuro User's Manual", "Vandrel Software on the web", "-",
                                    "About Vandrel DUD Avezuro"}));
        QStringList results;
        for (QAction* a : w->pmResults->actions())
            results << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(results, (QStringList{"Clear results", "-", "Copy Result OID", "Copy Result Value",
                                       "Save results to file..."}));
        QCOMPARE(w->actGet->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QCOMPARE(w->actGetNext->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(w->actGetBulk->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
        QCOMPARE(w->actLoadModule->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
        QCOMPARE(w->FindOID1->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        // Copying needs a selected result row.
        QVERIFY(!w->actCopyOID->isEnabled());
        QVERIFY(!w->actCopyValue->isEnabled());
        QVERIFY(w->actSaveResultsToFile->isEnabled());
    }

    void Tree_ChildrenInOidTextOrderWithIcons()
    {
        QVERIFY(StartWithBasicSet());
        // Children are ordered as text, not as numbers: "1.3.6.1.2.1.10" comes before
        // "1.3.6.1.2.1.2" because '1' sorts before '2' at the first differing character.
        const QStringList oids = H.ChildOids(QStringLiteral("1.3.6.1.2.1"));
        QVERIFY(oids.size() > 5);
        QVERIFY(oids.indexOf(QStringLiteral("1.3.6.1.2.1.10")) >= 0);
        QVERIFY(oids.indexOf(QStringLiteral("1.3.6.1.2.1.10")) < oids.indexOf(QStringLiteral("1.3.6.1.2.1.2")));
        QStringList sorted = oids;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
        QCOMPARE(oids, sorted);
        // The icon follows the node's kind: 3 for a table, 2 for a notification, 0 for a plain
        // branch, and 1 for both the entry and the scalar.
        QCOMPARE(H.Item(QStringLiteral("1.3.6.1.2.1.2.2"))->Icon, 3);     // ifTable
        QCOMPARE(H.Item(QStringLiteral("1.3.6.1.2.1.2.2.1"))->Icon, 1);   // ifEntry
        QCOMPARE(H.Item(QStringLiteral("1.3.6.1.2.1.1.1"))->Icon, 1);     // sysDescr
        QCOMPARE(H.Item(QStringLiteral("1.3.6.1.6.3.1.1.5.4"))->Icon, 2); // linkUp
        QCOMPARE(H.Item(QStringLiteral("1.3.6.1.2.1.2"))->Icon, 0);       // interfaces
        // The predefined node 0 and its subtree never get items.
        QVERIFY(!H.Item(QStringLiteral("0")));
        QVERIFY(!H.Item(QStringLiteral("0.0")));
    }

    void Tree_NodeWithoutParentIsLeftOut()
    {
        TfrmMIBBrowserMainUI* w = StartWithBasicSet();
        QVERIFY(w);
        // Node 1.3.6.1.99 is never added, so the new node's parent is missing from the model.
        TMibNode* orphan = w->Nodes.AddNode(QStringLiteral("1.3.6.1.99.1"));
        orphan->Name = QStringLiteral("orphan");
        orphan->ParentID = QStringLiteral("1.3.6.1.99");
        TMibNode* child = w->Nodes.AddNode(QStringLiteral("1.3.6.1.99.1.1"));
        child->Name = QStringLiteral("orphanChild");
        child->ParentID = QStringLiteral("1.3.6.1.99.1");
        w->UpdateTree(w->Nodes);
        // Both the node without a parent and its child are left out of the tree.
        QVERIFY(!H.Item(QStringLiteral("1.3.6.1.99.1")));
        QVERIFY(!H.Item(QStringLiteral("1.3.6.1.99.1.1")));
        // Find by name does not reach them either, and reports nothing found.
        TDialogHooks::SetNextInput(QStringLiteral("orphan"));
        w->FindOID1->trigger();
        QCOMPARE(TDialogHooks::ShownTexts().last(), QStringLiteral("Nothing found"));
    }

    void SelectingSysDescr_FillsEveryField()
    {
        TfrmMIBBrowserMainUI* w = StartWithBasicSet();
        QVERIFY(w);
        // Selecting the item fills the browser page and also moves BaseOID and the reader's OID to
        // the selection.
        w->tvMIB->SelectItem(H.Item(QStringLiteral("1.3.6.1.2.1.1.1")));
        TBrowserPage* page = w->tsBrowser;
        QCOMPARE(page->edtOID->text(), QStringLiteral("1.3.6.1.2.1.1.1"));
        // The MIB name is the chain of node names from the root down to the item.
        QCOMPARE(page->edtMIBName->text(), QStringLiteral("iso.org.dod.internet.mgmt.mib-2.system.sysDescr"));
        QCOMPARE(page->edtModuleName->text(), QStringLiteral("RFC1213-MIB"));
        QCOMPARE(page->edtSyntax->text(), QStringLiteral("DisplayString (SIZE (0..255))"));
        QCOMPARE(page->edtAccess->text(), QStringLiteral("read-only"));
        QCOMPARE(page->edtStatus->text(), QStringLiteral("mandatory"));
        const QString desc = page->mDesc->toPlainText();
        QVERIFY(desc.startsWith(QStringLiteral("A textual description of the entity.")));
        // The description keeps its line breaks rather than being joined into one line.
        QVERIFY2(desc.count(QLatin1Char('\n')) >= 2, "line breaks kept");
        QVERIFY(page->edtOID->isReadOnly());
        QVERIFY(page->mDesc->isReadOnly());
        QCOMPARE(w->BaseOID, QStringLiteral("1.3.6.1.2.1.1.1"));
        QCOMPARE(w->tsReader->edtOIDToGet->text(), QStringLiteral("1.3.6.1.2.1.1.1"));
    }

    void ExpandingATable_OpensItsEntryAndColumns()
    {
        TfrmMIBBrowserMainUI* w = StartWithBasicSet();
        QVERIFY(w);
        // Expanding a table also expands its entry, so the columns are visible at once.
        TMibTreeItem* table = H.Item(QStringLiteral("1.3.6.1.2.1.2.2"));
        TMibTreeItem* entry = H.Item(QStringLiteral("1.3.6.1.2.1.2.2.1"));
        w->tvMIB->SelectItem(H.Item(QStringLiteral("1.3.6.1.2.1.2")));
        QVERIFY(!w->tvMIB->IsExpanded(table));
        w->tvMIB->ExpandItem(table);
        QVERIFY(w->tvMIB->IsExpanded(entry));
        // At least 20 columns are expected, with ifIndex first.
        QVERIFY(entry->Children.size() >= 20);
        QCOMPARE(entry->Children.front()->Node->Name, QStringLiteral("ifIndex"));
        // An ordinary node opens one level only.
        TMibTreeItem* interfaces = H.Item(QStringLiteral("1.3.6.1.2.1.2"));
        // The items are collapsed from the innermost outwards, so that none stays expanded when
        // interfaces is opened again.
        w->tvMIB->collapse(w->tvMIB->Model()->IndexOf(entry));
        w->tvMIB->collapse(w->tvMIB->Model()->IndexOf(table));
        w->tvMIB->collapse(w->tvMIB->Model()->IndexOf(interfaces));
        w->tvMIB->ExpandItem(interfaces);
        QVERIFY(w->tvMIB->IsExpanded(interfaces));
        QVERIFY(!w->tvMIB->IsExpanded(table));
    }

    // Only exact matches count: an instance OID with ".0", a name in the wrong case and a path
    // mixing a name with a number all find nothing. A dotted path of names is resolved, and a
    // number that belongs to no node finds nothing.
    void Find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected"); // empty: "Nothing found"
        QTest::newRow("by OID") << "1.3.6.1.2.1.2.2"
                                << "1.3.6.1.2.1.2.2";
        QTest::newRow("instance OID") << "1.3.6.1.2.1.1.1.0"
                                      << "";
        QTest::newRow("by name") << "sysDescr"
                                 << "1.3.6.1.2.1.1.1";
        QTest::newRow("by name path") << "system.sysUpTime"
                                      << "1.3.6.1.2.1.1.3";
        QTest::newRow("case counts") << "sysdescr"
                                     << "";
        QTest::newRow("name with a dot") << "ifTable.1"
                                         << "";
        QTest::newRow("entry path searched as name") << "ifTable.ifEntry"
                                                     << "1.3.6.1.2.1.2.2.1";
        QTest::newRow("largest number is not one") << "2147483647"
                                                   << "";
    }

    void Find()
    {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        TfrmMIBBrowserMainUI* w = StartWithBasicSet();
        QVERIFY(w);
        const QString before = H.SelectedOid();
        // Clears the texts recorded during start, so the input prompt is the first shown dialog.
        TDialogHooks::Clear();
        TDialogHooks::SetNextInput(text);
        w->FindOID1->trigger();
        QCOMPARE(TDialogHooks::Shown().front().Title, QStringLiteral("Input"));
        QCOMPARE(TDialogHooks::Shown().front().Text, QStringLiteral("Enter OID or name to find"));
        // A miss shows the prompt and an Information box and leaves the selection as it was; a hit
        // shows only the prompt and selects the node.
        if (selected.isEmpty()) {
            QCOMPARE(TDialogHooks::ShownTexts().last(), QStringLiteral("Nothing found"));
            QCOMPARE(TDialogHooks::Shown().back().Title, QStringLiteral("Information"));
            QCOMPARE(H.SelectedOid(), before);
        } else {
            QCOMPARE(int(TDialogHooks::Shown().size()), 1);
            QCOMPARE(H.SelectedOid(), selected);
            QCOMPARE(w->tsBrowser->edtOID->text(), selected);
        }
    }

    void Find_Cancelled_DoesNothing()
    {
        TfrmMIBBrowserMainUI* w = StartWithBasicSet();
        QVERIFY(w);
        const QString before = H.SelectedOid();
        TDialogHooks::Clear();
        // nullopt stands for a cancelled input box and an empty string for OK with nothing typed;
        // both end after the prompt, so two dialogs are recorded and the selection stays.
        TDialogHooks::SetNextInput(std::nullopt);
        w->FindOID1->trigger();
        TDialogHooks::SetNextInput(QString());
        w->FindOID1->trigger();
        QCOMPARE(int(TDialogHooks::Shown().size()), 2);
        QCOMPARE(H.SelectedOid(), before);
    }

    void Shortcut_CtrlF_WorksFromTheResultList()
    {
        TfrmMIBBrowserMainUI* w = StartWithBasicSet();
        QVERIFY(w);
        // Focus is put in the reader page's edit, away from the tree, so the shortcut has to work
        // from another page.
        w->pcMain->setCurrentIndex(1);
        w->tsReader->edtOIDToGet->setFocus();
        // Key shortcuts only fire in the active window.
        QApplication::setActiveWindow(w);
        TDialogHooks::Clear();
        TDialogHooks::SetNextInput(QStringLiteral("ifTable"));
        QTest::keyClick(w->tsReader->edtOIDToGet, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(H.SelectedOid(), QStringLiteral("1.3.6.1.2.1.2.2"));
    }

    void LastOid_IsStoredAtCloseAndSelectedAtTheNextStart()
    {
        TfrmMIBBrowserMainUI* w = StartWithBasicSet();
        QVERIFY(w);
        // The selected node is a column under ifEntry, so restoring it later also needs its parent
        // expanded.
        w->tvMIB->SelectItem(H.Item(QStringLiteral("1.3.6.1.2.1.2.2.1.2")));
        w->SetRightPanelWidth(480);
        // Closing stores the selected OID and the panel width; the next Start reads both back.
        QVERIFY(H.Close());
        w = H.Start();
        QVERIFY(w);
        // The model came back from the database, the selection from the settings.
        QCOMPARE(H.SelectedOid(), QStringLiteral("1.3.6.1.2.1.2.2.1.2"));
        QCOMPARE(w->tsBrowser->edtOID->text(), QStringLiteral("1.3.6.1.2.1.2.2.1.2"));
        QCOMPARE(w->RightPanelWidth(), 480);
        // The entry above the restored selection is expanded to show it.
        QVERIFY(w->tvMIB->IsExpanded(H.Item(QStringLiteral("1.3.6.1.2.1.2.2.1"))));
    }

    void LastOid_UnloadedNodeFallsBackToItsParent()
    {
        TfrmMIBBrowserMainUI* w = StartWithBasicSet();
        QVERIFY(w);
        // The rebuild below moves the selection from sysUpTime to its parent.
        w->tvMIB->SelectItem(H.Item(QStringLiteral("1.3.6.1.2.1.1.3")));
        // sysUpTime's module is gone, system stays (another module defines it too).
        TMibNode* upTime = w->Nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1.3"));
        // Marking the node deleted and rebuilding the tree drops its item while system keeps its
        // own.
        upTime->Deleted = true;
        w->UpdateTree(w->Nodes);
        QCOMPARE(H.SelectedOid(), QStringLiteral("1.3.6.1.2.1.1"));
        QCOMPARE(w->BaseOID, QStringLiteral("1.3.6.1.2.1.1"));
        // The flag is cleared again so the node is not left marked deleted when cleanup closes the
        // window.
        upTime->Deleted = false;
    }

    // The deleted profile is not listed, nor is the one whose UserID was set to 7; B, left with
    // the UserID that Add gives, is the only entry, is selected and is returned as the selected
    // profile.
    void Profiles_DeletedAreNotListed()
    {
        TfrmMIBBrowserMainUI* w = H.Start();
        QVERIFY(w);
        TSNMPProfile* a = w->Profiles.Add();
        a->Name = QStringLiteral("A");
        a->Deleted = true;
        TSNMPProfile* other = w->Profiles.Add();
        other->Name = QStringLiteral("theirs");
        other->UserID = 7;
        TSNMPProfile* b = w->Profiles.Add();
        b->Name = QStringLiteral("B");
        w->FillSNMPProfiles();
        QCOMPARE(w->tsReader->cbxSNMPProfiles->count(), 1);
        QCOMPARE(w->tsReader->cbxSNMPProfiles->currentText(), QStringLiteral("B"));
        QCOMPARE(w->SelectedProfile(), b);
    }
};

// QTEST_MAIN creates the QApplication the main window needs and runs every private slot in order.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
