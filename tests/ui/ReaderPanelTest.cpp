// The "Reader" page against a real net-snmp agent and a scripted responder: the four queries, their OID rules,
// the Get bulk window, failure and error messages, the result rows, the clipboard and the CSV file.
#include "MainWindowHarness.h"
#include "ReaderPage.h"
#include "SnmpdFixture.h"
#include "ToolsSNMPUtils.h"
#include "UdpResponder.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// Drives the Reader page of the main window through its actions and checks what ends up in the
// result tree, the Results list, the clipboard, the error dialogs and the saved CSV files. Each
// test starts from a fresh harness window with the basic MIB set loaded and one profile added. The
// host is pointed at the net-snmp agent, which is started once for the whole run. Tests that must
// control the replies point the page at a local UDP responder with a script instead. Errors are
// read back from the dialogs the hooks record, and the query timeout is reset to 5000 ms around
// every test.
class ReaderPanelTest : public QObject {
    Q_OBJECT

private:
    // Harness that owns the main window; Prepare, Start and Close run around each test, while
    // InitOnce and FreeOnce bracket the whole run.
    TMainWindowHarness H;
    // Started once in initTestCase; init points the page at its Port before every test.
    TSnmpdAgent Agent;
    // Set by init from H.Start and cleared in cleanup; the helpers below dereference it unchecked,
    // so they only work inside a test.
    TfrmMIBBrowserMainUI* W = nullptr;

    // The page's result tree; the helpers here read only its top-level items.
    QTreeWidget* Rows() const { return W->tsReader->lvResults; }

    // Returns the name, OID and value columns of row i, or an empty list when i is past the end,
    // so a comparison fails instead of dereferencing a null item.
    QStringList Row(int i) const
    {
        const QTreeWidgetItem* item = Rows()->topLevelItem(i);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList();
    }

    // Selects the tree node found by H.Item for the dotted OID; the first Get test shows that
    // selecting also fills the OID field.
    void Select(const char* oid) { W->tvMIB->SelectItem(H.Item(QString::fromLatin1(oid))); }

    // Each change to W->Profiles in this file is followed by FillSNMPProfiles, either here or
    // right after a Clear.
    void AddProfile(const QString& name, const QString& community)
    {
        TSNMPProfile* p = W->Profiles.Add();
        p->Name = name;
        p->Community = community;
        W->FillSNMPProfiles();
    }

    // Uses the loopback address with the given port, for the real agent and for each scripted
    // responder alike.
    void PointAt(quint16 port)
    {
        W->tsReader->edtHost->setText(QStringLiteral("127.0.0.1"));
        W->tsReader->edtPort->setValue(port);
    }

    // Keeps only dialogs titled Error, in the order they were shown; other boxes are ignored, so
    // comparing to an empty list does not rule them out.
    QStringList Errors() const
    {
        QStringList texts;
        for (const auto& box : TDialogHooks::Shown())
            if (box.Title == QLatin1String("Error"))
                texts << box.Text;
        return texts;
    }

private slots:
    // Pairs with InitOnce in initTestCase.
    void cleanupTestCase() { TMainWindowHarness::FreeOnce(); }

    // If the agent cannot start, QSKIP here skips the whole test case.
    void initTestCase()
    {
        TMainWindowHarness::InitOnce();
        QString error;
        if (!Agent.Start(&error))
            QSKIP(qPrintable(QStringLiteral("no snmpd agent: ") + error));
    }

    // The window must exist before the profile and host are set on it, and the dialog record is
    // cleared only after setup, so Errors sees only what the test itself causes.
    void init()
    {
        QString error;
        if (!H.Prepare(&error))
            QSKIP(qPrintable(QStringLiteral("no temporary database: ") + error));
        W = H.Start();
        QVERIFY(W);
        H.LoadBasicSet();
        AddProfile(QStringLiteral("lab"), QStringLiteral("wicker"));
        PointAt(Agent.Port());
        TDialogHooks::Clear();
        SetQueryTimeout(5000);
    }

    // Restores the default timeout before closing the window, because the silent-agent cases lower
    // it to 300 ms.
    void cleanup()
    {
        SetQueryTimeout(5000);
        H.Close();
        W = nullptr;
    }

    // Selecting sysDescr fills the field with 1.3.6.1.2.1.1.1; Get sends that OID with .0
    // appended, switches pcMain to page 1 and adds one row, named from the MIB, to both the tree
    // and Results.
    void Get_OnTheSelectedNodeAppendsDotZeroAndNamesTheRow()
    {
        Select("1.3.6.1.2.1.1.1");
        QCOMPARE(W->tsReader->edtOIDToGet->text(), QStringLiteral("1.3.6.1.2.1.1.1"));
        W->actGet->trigger();
        QCOMPARE(W->pcMain->currentIndex(), 1);
        QCOMPARE(Errors(), QStringList());
        QCOMPARE(Rows()->topLevelItemCount(), 1);
        QCOMPARE(Row(0), (QStringList{"sysDescr", "1.3.6.1.2.1.1.1.0", QString::fromLatin1(TSnmpdAgent::SysDescr())}));
        QCOMPARE(W->Results.Count(), 1);
        QCOMPARE(W->Results.Items(0)->OID, QStringLiteral("1.3.6.1.2.1.1.1.0"));
    }

    // When the field no longer matches the selected node, the typed OID is sent unchanged:
    // 1.3.6.1.2.1.1.4.0 returns sysContact even though sysDescr is selected.
    void Get_TypedTextOtherThanTheNodeIsSentAsTyped()
    {
        Select("1.3.6.1.2.1.1.1");
        W->tsReader->edtOIDToGet->setText(QStringLiteral("1.3.6.1.2.1.1.4.0"));
        W->actGet->trigger();
        QCOMPARE(Row(0),
                 (QStringList{"sysContact", "1.3.6.1.2.1.1.4.0", QString::fromLatin1(TSnmpdAgent::SysContact())}));
    }

    // An OID that the agent lacks and the MIB doesn't name still gives a row, with the placeholder
    // name, an empty value and no error dialog.
    void Get_UnknownObjectGivesAnEmptyValue()
    {
        Select("1.3.6.1.2.1.1.1");
        W->tsReader->edtOIDToGet->setText(QStringLiteral("1.3.6.1.2.1.1.99.0"));
        W->actGet->trigger();
        QCOMPARE(Errors(), QStringList());
        QCOMPARE(Row(0), (QStringList{"<no name exists>", "1.3.6.1.2.1.1.99.0", ""}));
    }

    // Each GetNext writes the returned OID back into the field, so the second call starts from
    // sysDescr.0 and returns sysObjectID.0.
    void GetNext_TwiceWalksTwoObjects()
    {
        Select("1.3.6.1.2.1.1");
        W->actGetNext->trigger();
        W->actGetNext->trigger();
        QCOMPARE(Rows()->topLevelItemCount(), 2);
        QCOMPARE(Row(0).mid(0, 2), (QStringList{"sysDescr", "1.3.6.1.2.1.1.1.0"}));
        QCOMPARE(Row(1).mid(0, 2), (QStringList{"sysObjectID", "1.3.6.1.2.1.1.2.0"}));
        QCOMPARE(W->tsReader->edtOIDToGet->text(), QStringLiteral("1.3.6.1.2.1.1.2.0"));
    }

    // The first run returns 10 rows from the system node and leaves the field on the last OID
    // returned, with NonRepeaters then reading 10. Each later run adds 10 more rows, giving totals
    // of 10, 20 and 30.
    void GetBulk_ThreeTimesContinuesTheWalk()
    {
        Select("1.3.6.1.2.1.1");
        W->actGetBulk->trigger();
        QCOMPARE(Rows()->topLevelItemCount(), 10);
        QCOMPARE(W->NonRepeaters, 10);
        const QString stop = W->tsReader->edtOIDToGet->text();
        QCOMPARE(stop, Row(9)[1]);
        W->actGetBulk->trigger();
        QCOMPARE(Rows()->topLevelItemCount(), 20);
        // The closing step changes the OID field (which resets the window) and then advances it: every run after
        // the first walks the window 10 to 20 from where the last one stopped.
        QCOMPARE(W->NonRepeaters, 10);
        QCOMPARE(W->MaxRepetitions, 0);
        W->actGetBulk->trigger();
        QCOMPARE(Rows()->topLevelItemCount(), 30);
        // Every row continues from the one before: the walk never repeats an OID.
        QStringList oids;
        for (int i = 0; i < 30; ++i)
            oids << Row(i)[1];
        for (int i = 1; i < 30; ++i)
            QVERIFY2(CompareOid(oids[i - 1].toLatin1(), oids[i].toLatin1()) < 0, qPrintable(oids[i]));
        // The walk starts with sysDescr.0, the first object after the selected system node.
        QCOMPARE(Row(0)[1], QStringLiteral("1.3.6.1.2.1.1.1.0"));
    }

    // Typing into the field sets both NonRepeaters and MaxRepetitions to 0. The next run then
    // starts at the typed sysContact node, so its first result, sysContact.0, becomes row 10,
    // right after the first run's 10 rows.
    void GetBulk_TypingRestartsTheWindow()
    {
        Select("1.3.6.1.2.1.1");
        W->actGetBulk->trigger();
        QCOMPARE(W->NonRepeaters, 10);
        W->tsReader->edtOIDToGet->setText(QStringLiteral("1.3.6.1.2.1.1.4"));
        QCOMPARE(W->NonRepeaters, 0);
        QCOMPARE(W->MaxRepetitions, 0);
        W->actGetBulk->trigger();
        QCOMPARE(Rows()->topLevelItemCount(), 20);
        QCOMPARE(Row(10)[1], QStringLiteral("1.3.6.1.2.1.1.4.0"));
        QCOMPARE(W->NonRepeaters, 10);
    }

    // GetTable walks the selected ifTable node and ignores the system OID in the field; its rows
    // must match, one to one and in order, a reference snmpwalk of the same agent.
    void GetTable_UsesTheSelectedNodeNotTheOidField()
    {
        Select("1.3.6.1.2.1.2.2");
        W->tsReader->edtOIDToGet->setText(QStringLiteral("1.3.6.1.2.1.1"));
        W->actGetTable->trigger();
        QCOMPARE(Errors(), QStringList());
        const int count = Rows()->topLevelItemCount();
        QVERIFY(count > 0);
        QList<TSnmpwalkRow> reference;
        QString error;
        QVERIFY2(Agent.Snmpwalk("1.3.6.1.2.1.2.2", reference, &error), qPrintable(error));
        QCOMPARE(count, int(reference.size()));
        for (int i = 0; i < count; ++i) {
            QVERIFY(Row(i)[1].startsWith(QStringLiteral("1.3.6.1.2.1.2.2.1.")));
            QCOMPARE(Row(i)[1].toLatin1(), reference[i].OID);
        }
        QCOMPARE(Row(0)[0], QStringLiteral("ifIndex"));
    }

    // With no current tree item, neither Get nor GetTable switches the page, adds rows or shows
    // any dialog.
    void NoTreeSelection_DoesNothing()
    {
        W->tvMIB->selectionModel()->clearCurrentIndex();
        W->actGet->trigger();
        W->actGetTable->trigger();
        QCOMPARE(W->pcMain->currentIndex(), 0);
        QCOMPARE(Rows()->topLevelItemCount(), 0);
        QCOMPARE(int(TDialogHooks::Shown().size()), 0);
    }

    // With every profile cleared, Get shows the error while the responder's request count stays 0,
    // so the profile check comes before anything is sent.
    void NoProfile_ShowsTheMessageAndSendsNothing()
    {
        TUdpResponder responder;
        QVERIFY(responder.Start());
        responder.SetScript(ResponderScripts::Silent());
        PointAt(responder.Port());
        W->Profiles.Clear();
        W->FillSNMPProfiles();
        Select("1.3.6.1.2.1.1.1");
        W->actGet->trigger();
        QCOMPARE(Errors(), QStringList{QStringLiteral("SNMP Profile must be assigned")});
        QCOMPARE(responder.RequestCount(), 0);
        QCOMPARE(Rows()->topLevelItemCount(), 0);
    }

    // One data row per Reader action; the test below maps each name to its QAction by its position
    // in a parallel list.
    void SilentAgent_ShowsTheCleanedTimeOutAndAddsNoRows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Get") << "Get";
        QTest::newRow("Get next") << "GetNext";
        QTest::newRow("Get bulk") << "GetBulk";
        QTest::newRow("Get table") << "GetTable";
    }

    // With a 300 ms timeout and a responder set to Silent, each action sends one request, shows
    // one timeout error and leaves both the tree and Results empty.
    void SilentAgent_ShowsTheCleanedTimeOutAndAddsNoRows()
    {
        QFETCH(QString, command);
        TUdpResponder responder;
        QVERIFY(responder.Start());
        responder.SetScript(ResponderScripts::Silent());
        PointAt(responder.Port());
        SetQueryTimeout(300);
        Select("1.3.6.1.2.1.1.1");
        QAction* actions[] = {W->actGet, W->actGetNext, W->actGetBulk, W->actGetTable};
        const QStringList names = {"Get", "GetNext", "GetBulk", "GetTable"};
        // indexOf returns -1 for a name that is not in the list, so the data rows must use exactly
        // these four names.
        actions[names.indexOf(command)]->trigger();
        QCOMPARE(Errors(), QStringList{QStringLiteral("TCP/IP Socket error 10060: Connection timed out")});
        QCOMPARE(Rows()->topLevelItemCount(), 0);
        QCOMPARE(W->Results.Count(), 0);
        QCOMPARE(responder.RequestCount(), 1);
    }

    void GarbageReply_ShowsTheFailureMessage()
    {
        TUdpResponder responder;
        QVERIFY(responder.Start());
        // The responder replies with a fixed byte string that the reader cannot parse.
        responder.SetScript(ResponderScripts::Constant(QByteArrayLiteral("\x02\x01\x00")));
        PointAt(responder.Port());
        Select("1.3.6.1.2.1.1.1");
        W->actGet->trigger();
        // Each failed command shows its own message naming its request kind, giving one message
        // for Get and one for Get bulk.
        W->actGetBulk->trigger();
        QCOMPARE(Errors(), (QStringList{QStringLiteral("Error occured during Get request"),
                                        QStringLiteral("Error occured during Get bulk request")}));
        QCOMPARE(Rows()->topLevelItemCount(), 0);
        // Get bulk moves its window on, also after a failure.
        QCOMPARE(W->NonRepeaters, 10);
    }

    // Profiles become lab, then a deleted one, then second; combo index 1 lands on second only if
    // deleted profiles are left out of the box. The request bytes must then carry second's
    // community and not lab's.
    void Requests_CarryTheSelectedProfilesCommunity()
    {
        TUdpResponder responder;
        QVERIFY(responder.Start());
        responder.SetScript(ResponderScripts::Echo(QByteArrayLiteral("x"), 4));
        PointAt(responder.Port());
        TSNMPProfile* deleted = W->Profiles.Add();
        deleted->Name = QStringLiteral("gone");
        deleted->Deleted = true;
        AddProfile(QStringLiteral("second"), QStringLiteral("s3cret"));
        W->tsReader->cbxSNMPProfiles->setCurrentIndex(1);
        Select("1.3.6.1.2.1.1.1");
        W->actGet->trigger();
        QCOMPARE(responder.RequestCount(), 1);
        QVERIFY(responder.Requests().first().contains(QByteArrayLiteral("s3cret")));
        QVERIFY(!responder.Requests().first().contains(QByteArrayLiteral("wicker")));
    }

    // The responder returns an instance of 1.3.6.1.2.1.4.20.1.1 whose index spans four arcs, and
    // the row is expected to get the placeholder name.
    void ResultWithAMultiArcIndex_HasNoName()
    {
        TUdpResponder responder;
        QVERIFY(responder.Start());
        responder.SetScript(ResponderScripts::Sequence({QByteArrayLiteral("1.3.6.1.2.1.4.20.1.1.127.0.0.1")},
                                                       {QByteArrayLiteral("127.0.0.1")}));
        PointAt(responder.Port());
        Select("1.3.6.1.2.1.4.20.1.1");
        W->actGetNext->trigger();
        QCOMPARE(Row(0)[0], QStringLiteral("<no name exists>"));
    }

    // The copy actions stay disabled until a result row is current, and then copy that row's OID
    // or value column. Clear results empties both the tree and Results and disables them again.
    void Copy_PutsOidOrValueOnTheClipboard()
    {
        Select("1.3.6.1.2.1.1.1");
        W->actGet->trigger();
        QVERIFY(!W->actCopyOID->isEnabled());
        Rows()->setCurrentItem(Rows()->topLevelItem(0));
        QVERIFY(W->actCopyOID->isEnabled());
        QVERIFY(W->actCopyValue->isEnabled());
        W->actCopyOID->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1.3.6.1.2.1.1.1.0"));
        W->actCopyValue->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(TSnmpdAgent::SysDescr()));
        W->actClearResults->trigger();
        QCOMPARE(Rows()->topLevelItemCount(), 0);
        QCOMPARE(W->Results.Count(), 0);
        QVERIFY(!W->actCopyOID->isEnabled());
    }

    // With no results, the file holds only the header line. Each result row becomes a quoted OID
    // and a quoted value separated by a comma and a space, lines end in CRLF, and any double quote
    // inside a value is doubled, which the location string checks.
    void SaveResults_WritesTheCsvByteForByte()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty.csv"));
        TDialogHooks::SetNextFileName(empty);
        W->actSaveResultsToFile->trigger();
        QFile e(empty);
        QVERIFY(e.open(QIODevice::ReadOnly));
        QCOMPARE(e.readAll(), QByteArrayLiteral("OID, Value\r\n"));

        Select("1.3.6.1.2.1.1.1");
        W->actGet->trigger();
        W->tsReader->edtOIDToGet->setText(QStringLiteral("1.3.6.1.2.1.1.6.0"));
        W->actGet->trigger();
        const QString file = dir.filePath(QStringLiteral("results.csv"));
        TDialogHooks::SetNextFileName(file);
        W->actSaveResultsToFile->trigger();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray location = TSnmpdAgent::SysLocation();
        location.replace("\"", "\"\"");
        QCOMPARE(f.readAll(), QByteArrayLiteral("OID, Value\r\n\"1.3.6.1.2.1.1.1.0\", \"") + TSnmpdAgent::SysDescr() +
                                  QByteArrayLiteral("\"\r\n\"1.3.6.1.2.1.1.6.0\", \"") + location +
                                  QByteArrayLiteral("\"\r\n"));
    }

    void SaveResults_CancelledWritesNothing()
    {
        // An empty name from the file dialog hook cancels the save, and no message box follows.
        TDialogHooks::SetNextFileName(QString());
        W->actSaveResultsToFile->trigger();
        QCOMPARE(int(TDialogHooks::Shown().size()), 0);
    }
};

// Creates the application object that the widgets and the clipboard need, then runs the private
// slots as tests.
QTEST_MAIN(ReaderPanelTest)
#include "ReaderPanelTest.moc"
