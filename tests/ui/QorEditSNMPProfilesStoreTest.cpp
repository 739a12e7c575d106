// The profile editor with the profile store: what the table holds after the editor closes with OK (and the
// caller saves) or Cancel, and that a deleted profile never comes back.
#include "DbManager.h"
#include "DbSNMPProfiles.h"
#include "DbTools.h"
#include "ProfileEditorTestKit.h"
#include "QorEditSNMPProfilesUI.h"
#include "TempDatabase.h"
#include "UiDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Looks the row up by its exact caption and fails unless exactly one row matches. It clicks the
// row's centre in the viewport, as a user does. Comparing the editor's SelectedProfile name then
// shows that the click reached the editor's own selection, not just the list's.
void ClickRow(TfrmEditSNMPProfilesUI* d, const QString& caption)
{
    const QList<QTreeWidgetItem*> found = d->lvProfiles->findItems(caption, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(d->lvProfiles->viewport(), Qt::LeftButton, {},
                      d->lvProfiles->visualItemRect(found.first()).center());
    QCOMPARE(d->SelectedProfile()->Name, caption);
}

// Control stops the whole run through qFatal when no button has this object name, so a renamed
// button cannot pass unnoticed.
void Click(QWidget* d, const char* button)
{
    QTest::mouseClick(Control<QPushButton>(d, button), Qt::LeftButton);
}

// One line per profile: ID|UserID|Name|SNMPVer|Community|UserName|Password, leaving out Context
// and AuthType. For example, the seeded profile of user 7 reads "3|7|Other user's|2|x7|u7|p7".
QStringList Describe(const TSNMPProfiles& profiles)
{
    QStringList lines;
    for (int i = 0; i < profiles.Count(); ++i) {
        const TSNMPProfile* p = profiles.Items(i);
        lines << QStringList{QString::number(p->ID),
                             QString::number(p->UserID),
                             p->Name,
                             QString::number(p->SNMPVer),
                             p->Community,
                             p->UserName,
                             p->Password}
                     .join(QLatin1Char('|'));
    }
    return lines;
}

// Chooses which sequence of clicks and typing the editor callback plays in the data-driven test.
enum TScript { AddProfile, EditProfile, DeleteProfile, AddAndDeleteProfile };

// Expected rows in TableRows' order:
// ID|OWNER|PROFILENAME|SNMPVER|COMMUNITY|CONTEXT|USERNAME|AUTHTYPE|STATE|DELETEDBY. The empty
// context and user name cells are not "<null>", so the saved values are non-null and trim to
// nothing. The password has no column here.
const QStringList SeedRows = {"1|0|Core routers|1|public|||0|live|<null>", "2|0|Edge|0|edge|||0|live|<null>",
                              "3|7|Other user's|2|x7|c7|u7|2|live|<null>"};
// The same seed in Describe's format. This is the only place the password (p7) is checked, since
// the table query does not select it.
const QStringList SeedProfiles = {"1|0|Core routers|1|public||", "2|0|Edge|0|edge||", "3|7|Other user's|2|x7|u7|p7"};

} // namespace

// Registers TScript so that it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(TScript)

class QorEditSNMPProfilesStoreTest : public QObject {
    Q_OBJECT

private:
    // Created in init and released in cleanup, connection first, so that each test function runs
    // on a fresh temporary database.
    std::unique_ptr<TTempDatabase> FDb;
    std::unique_ptr<TQorDatabaseManager> FManager;
    std::unique_ptr<TQorConnection> FConn;

    // The whole table in ID order; DELETED as "live" or "deleted".
    QStringList TableRows()
    {
        TQorQuery q(FConn.get());
        // iif folds DELETED into live/deleted so the expected rows do not depend on the stored
        // marker. DELETEDBY is kept raw and shows which user deleted the row.
        q.SQL << QStringLiteral("select ID, OWNER, PROFILENAME, SNMPVER, COMMUNITY, CONTEXT, USERNAME, AUTHTYPE, "
                                "iif(DELETED is null, 'live', 'deleted') as STATE, DELETEDBY from SNMPPROFILES "
                                "order by ID");
        q.Open();
        QStringList rows;
        while (!q.Eof()) {
            QStringList cells;
            for (int i = 0; i < q.FieldCount(); ++i)
                cells << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString().trimmed());
            rows << cells.join(QLatin1Char('|'));
            q.Next();
        }
        q.Close();
        return rows;
    }

    // What the main window does with the button beside the profile box: edit, and save after OK.
    bool EditAndSave(TSNMPProfiles& profiles)
    {
        // EditSNMPProfiles returns false on Cancel, and nothing is saved then. User 0 is both the
        // editor's user and the one recorded by the save.
        if (!EditSNMPProfiles(0, profiles, *FConn))
            return false;
        SaveSNMPProfiles(profiles, 0, *FConn);
        return true;
    }

private slots:
    // Turns the dialog hooks on for the whole run, so the delete question takes its answer from
    // SetNextAnswer instead of waiting for a person.
    void initTestCase() { TDialogHooks::SetActive(true); }

    void init()
    {
        // Clears answers and shown texts left over from the previous test function.
        TDialogHooks::Clear();
        FDb = std::make_unique<TTempDatabase>();
        QVERIFY2(FDb->Valid(), qPrintable(FDb->Error()));
        FManager = std::make_unique<TQorDatabaseManager>();
        FConn = std::make_unique<TQorConnection>();
        FManager->ApplyConnectionString(FDb->ConnectionString(), *FConn);
        FConn->SetConnected(true);

        // Two profiles of user 0 and one of user 7, stored the way the editor's additions are.
        TSNMPProfiles seed;
        // Each ID comes from the generator, so the three profiles get 1, 2 and 3 on a fresh
        // database, and the next draw gives 4. New and Changed are both set so that
        // SaveSNMPProfiles stores them.
        for (const auto& [owner, name, ver, community, context, user, password, auth] :
             {std::tuple{0, "Core routers", 1, "public", "", "", "", 0},
              std::tuple{0, "Edge", 0, "edge", "", "", "", 0},
              std::tuple{7, "Other user's", 2, "x7", "c7", "u7", "p7", 2}}) {
            TSNMPProfile* p = seed.Add();
            p->ID = GetNewProfileID(*FConn);
            p->UserID = owner;
            p->Name = QString::fromUtf8(name);
            p->SNMPVer = ver;
            p->Community = QString::fromUtf8(community);
            p->Context = QString::fromUtf8(context);
            p->UserName = QString::fromUtf8(user);
            p->Password = QString::fromUtf8(password);
            p->AuthType = auth;
            p->New = p->Changed = true;
        }
        // Saved as user 0, yet the third row keeps owner 7, as SeedRows shows.
        SaveSNMPProfiles(seed, 0, *FConn);
        QCOMPARE(TableRows(), SeedRows);
    }

    void cleanup()
    {
        FConn.reset();
        FManager.reset();
        FDb.reset();
        TDialogHooks::Clear();
    }

    // nextId is the value GetNewProfileID returns after the run. An Add draws an id even when the
    // editor is cancelled, so both Add rows expect 5 and the other rows expect 4.
    void EditThenOKOrCancel_TableAndReload_data()
    {
        QTest::addColumn<TScript>("script");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<int>("nextId");

        // The added profile takes id 4 and owner 0, with version 0 and the typed community "br".
        QTest::newRow("add, OK") << AddProfile << true << SeedRows + QStringList{"4|0|Branch|0|br|||0|live|<null>"}
                                 << SeedProfiles + QStringList{"4|0|Branch|0|br||"} << 5;
        QTest::newRow("add, Cancel") << AddProfile << false << SeedRows << SeedProfiles << 5;
        // Version index 2 is stored as SNMPVER 2. The user name "ops" reaches the table, and the
        // password "pw 1" shows only in the loaded profiles.
        QTest::newRow("edit, OK") << EditProfile << true
                                  << QStringList{SeedRows[0], "2|0|Edge v2|2|edge||ops|0|live|<null>", SeedRows[2]}
                                  << QStringList{SeedProfiles[0], "2|0|Edge v2|2|edge|ops|pw 1", SeedProfiles[2]} << 4;
        QTest::newRow("edit, Cancel") << EditProfile << false << SeedRows << SeedProfiles << 4;
        // A deleted profile stays in the table, marked deleted with DELETEDBY 0 (the saving user).
        // LoadSNMPProfiles leaves it out of the loaded list.
        QTest::newRow("delete, OK") << DeleteProfile << true
                                    << QStringList{SeedRows[0], "2|0|Edge|0|edge|||0|deleted|0", SeedRows[2]}
                                    << QStringList{SeedProfiles[0], SeedProfiles[2]} << 4;
        QTest::newRow("delete, Cancel") << DeleteProfile << false << SeedRows << SeedProfiles << 4;
        // A profile added and deleted before OK never reaches the table, but its id is used, so
        // the next id is still 5.
        QTest::newRow("add and delete, OK") << AddAndDeleteProfile << true << SeedRows << SeedProfiles << 5;
        QTest::newRow("add and delete, Cancel") << AddAndDeleteProfile << false << SeedRows << SeedProfiles << 5;
    }

    void EditThenOKOrCancel_TableAndReload()
    {
        QFETCH(TScript, script);
        QFETCH(bool, ok);
        QFETCH(QStringList, table);
        QFETCH(QStringList, loaded);
        QFETCH(int, nextId);

        TSNMPProfiles profiles;
        LoadSNMPProfiles(profiles, *FConn);
        QCOMPARE(Describe(profiles), SeedProfiles);

        // Queued before EditAndSave because exec() blocks. The callback runs inside the editor's
        // modal loop and ends with OK or Cancel.
        WhenShown([script, ok](TfrmEditSNMPProfilesUI* d) {
            switch (script) {
            case AddProfile:
                Click(d, "bAddProfile");
                TypeInto(Control<QLineEdit>(d, "edtName"), QStringLiteral("Branch"));
                TypeInto(Control<QLineEdit>(d, "edtCommunityName"), QStringLiteral("br"));
                break;
            case EditProfile:
                ClickRow(d, QStringLiteral("Edge"));
                TypeInto(Control<QLineEdit>(d, "edtName"), QStringLiteral("Edge v2"));
                // The combo takes the focus first, so its change is written when the focus moves
                // on to the user name, as for the typed fields.
                Control<QComboBox>(d, "cbxSNMPVer")->setFocus(Qt::TabFocusReason);
                Control<QComboBox>(d, "cbxSNMPVer")->setCurrentIndex(2);
                TypeInto(Control<QLineEdit>(d, "edtUserName"), QStringLiteral("ops"));
                TypeInto(Control<QLineEdit>(d, "edtPwd"), QStringLiteral("pw 1"));
                break;
            case DeleteProfile:
                ClickRow(d, QStringLiteral("Edge"));
                // Answers the confirmation Yes before Delete is clicked, so the click does not
                // wait on the question.
                TDialogHooks::SetNextAnswer(true);
                Click(d, "bDelProfile");
                break;
            case AddAndDeleteProfile:
                // The new profile is selected after Add, so Delete removes that one and leaves the
                // seeded profiles alone.
                Click(d, "bAddProfile");
                TDialogHooks::SetNextAnswer(true);
                Click(d, "bDelProfile");
                break;
            }
            Click(d, ok ? "bOK" : "bCancel");
        });
        QCOMPARE(EditAndSave(profiles), ok);
        QCOMPARE(TableRows(), table);

        // The caller's collection matches the table after the save; a reload gives the same.
        TSNMPProfiles reloaded;
        LoadSNMPProfiles(reloaded, *FConn);
        QCOMPARE(Describe(reloaded), loaded);
        QCOMPARE(Describe(profiles), loaded);
        // The call itself uses up one id, which is why nextId counts it.
        QCOMPARE(GetNewProfileID(*FConn), nextId);

        // Another use of the editor lists only the live profiles of user 0 and, confirmed, brings nothing back.
        QStringList listed;
        // A second run of the editor on the reloaded profiles, recording what it lists before
        // closing with OK.
        WhenShown([&listed](TfrmEditSNMPProfilesUI* d) {
            listed = Captions(d);
            Click(d, "bOK");
        });
        QVERIFY(EditAndSave(reloaded));
        // loaded holds only live profiles, so keeping owner "0" gives the names the editor should
        // list. After "delete, OK" this is just "Core routers".
        QStringList ownLive;
        for (const QString& line : loaded)
            if (line.section(QLatin1Char('|'), 1, 1) == QLatin1String("0"))
                ownLive << line.section(QLatin1Char('|'), 2, 2);
        QCOMPARE(listed, ownLive);
        // Saving the untouched collection after OK leaves the table as it was, and a deleted row
        // does not turn live again.
        QCOMPARE(TableRows(), table);
        TSNMPProfiles again;
        LoadSNMPProfiles(again, *FConn);
        QCOMPARE(Describe(again), loaded);
    }
};

QTEST_MAIN(QorEditSNMPProfilesStoreTest)
#include "QorEditSNMPProfilesStoreTest.moc"
