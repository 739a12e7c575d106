// Tests of the profile editor, driven through its controls' object names, with profile ids drawn from a
// temporary database.
#include "QorEditSNMPProfilesUI.h"
#include "DbManager.h"
#include "DbTools.h"
#include "MIBBrowserAboutUI.h"
#include "ProfileEditorTestKit.h"
#include "TempDatabase.h"
#include "UiDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// The exact text of the delete confirmation, as the dialog hooks record it in ShownTexts.
const QString DeleteQuestion = QStringLiteral("Selected profile is going to be deleted. Proceed ?");

// Returns the new profile so that a caller can set Deleted or Changed on the same line. Add's
// flags are left as they are, which the snapshots show as "---".
TSNMPProfile* AddProfile(TSNMPProfiles& profiles, qint32 id, qint32 userId, const QString& name, qint32 ver,
                         const QString& community, const QString& context = QString(),
                         const QString& userName = QString(), const QString& password = QString(), qint32 auth = 0,
                         qint32 privacy = 0)
{
    TSNMPProfile* p = profiles.Add();
    p->ID = id;
    p->UserID = userId;
    p->Name = name;
    p->SNMPVer = ver;
    p->Community = community;
    p->Context = context;
    p->UserName = userName;
    p->Password = password;
    p->AuthType = auth;
    p->PrivacyType = privacy;
    return p;
}

// Five profiles: three live ones of user 0, one of user 7 between them and one of user 0 marked deleted.
void FillSample(TSNMPProfiles& profiles)
{
    // Collection indexes 0..4 hold IDs 1..5. For user 0 the list rows 0, 1 and 2 are therefore
    // items 0, 2 and 4, and the tests below index by that mapping. Core routers is version 2c (1)
    // but carries version-3 values.
    AddProfile(profiles, 1, 0, QStringLiteral("Core routers"), 1, QStringLiteral("public"), QStringLiteral("old-ctx"),
               QStringLiteral("olduser"), QStringLiteral("oldpw"), 1, 1);
    AddProfile(profiles, 2, 7, QStringLiteral("Other user's"), 2, QStringLiteral("x7"), QStringLiteral("c7"),
               QStringLiteral("u7"), QStringLiteral("p7"), 2, 2);
    AddProfile(profiles, 3, 0, QStringLiteral("Lab switches"), 2, QStringLiteral("lab"), QStringLiteral("lab-ctx"),
               QStringLiteral("admin"), QStringLiteral("s3cret"), 2);
    AddProfile(profiles, 4, 0, QStringLiteral("Retired"), 0, QStringLiteral("gone"))->Deleted = true;
    AddProfile(profiles, 5, 0, QStringLiteral("Edge"), 0, QStringLiteral("edge"));
}

// Every field of a profile and its flags N(ew), D(eleted), C(hanged).
QString Describe(const TSNMPProfile& p)
{
    // One letter per flag, or '-' when the flag is off. A new, changed, live profile gives "N-C".
    const QString flags = QString(p.New ? QLatin1Char('N') : QLatin1Char('-')) +
                          (p.Deleted ? QLatin1Char('D') : QLatin1Char('-')) +
                          (p.Changed ? QLatin1Char('C') : QLatin1Char('-'));
    // Order is
    // ID|UserID|Name|SNMPVer|Community|Context|UserName|Password|AuthType|PrivacyType|flags, so
    // the sample Edge reads "5|0|Edge|0|edge||||0|0|---".
    return QStringList{QString::number(p.ID),
                       QString::number(p.UserID),
                       p.Name,
                       QString::number(p.SNMPVer),
                       p.Community,
                       p.Context,
                       p.UserName,
                       p.Password,
                       QString::number(p.AuthType),
                       QString::number(p.PrivacyType),
                       flags}
        .join(QLatin1Char('|'));
}

// Keeps collection order, so a comparison also catches profiles that were reordered or appended.
QStringList Snapshot(const TSNMPProfiles& profiles)
{
    QStringList lines;
    for (int i = 0; i < profiles.Count(); ++i)
        lines << Describe(*profiles.Items(i));
    return lines;
}

// Linear search by ID; returns nullptr when no profile has that ID.
const TSNMPProfile* ProfileByID(const TSNMPProfiles& profiles, qint32 id)
{
    for (int i = 0; i < profiles.Count(); ++i)
        if (profiles.Items(i)->ID == id)
            return profiles.Items(i);
    return nullptr;
}

QString SelectedCaption(TfrmEditSNMPProfilesUI* d)
{
    const QList<QTreeWidgetItem*> rows = d->lvProfiles->selectedItems();
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first()->text(0);
}

// What the fields show, the hidden ones included, and which controls are shown or enabled.
QStringList FieldsState(TfrmEditSNMPProfilesUI* d)
{
    // isVisibleTo(d) judges visibility against the dialog itself. "communityShown" pairs the label
    // and the edit, and "delete" pairs the action and the button, so "11" means both are on.
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    auto shown = [d, flag](const char* name) { return flag(Control<QWidget>(d, name)->isVisibleTo(d)); };
    return {QStringLiteral("name=") + Control<QLineEdit>(d, "edtName")->text(),
            QStringLiteral("ver=") + Control<QComboBox>(d, "cbxSNMPVer")->currentText(),
            QStringLiteral("community=") + Control<QLineEdit>(d, "edtCommunityName")->text(),
            QStringLiteral("context=") + Control<QLineEdit>(d, "edtContext")->text(),
            QStringLiteral("auth=") + Control<QComboBox>(d, "cbxAuthType")->currentText(),
            QStringLiteral("user=") + Control<QLineEdit>(d, "edtUserName")->text(),
            QStringLiteral("pwd=") + Control<QLineEdit>(d, "edtPwd")->text(),
            QStringLiteral("communityShown=%1%2").arg(shown("lCommunity"), shown("edtCommunityName")),
            QStringLiteral("ver3Shown=%1").arg(shown("pVer3")),
            QStringLiteral("delete=%1%2")
                .arg(flag(d->actDelProfile->isEnabled()), flag(Control<QPushButton>(d, "bDelProfile")->isEnabled()))};
}

// What the editor shows with no profile selected: empty texts, version 1, no authorisation, the
// community shown, the version-3 panel hidden and Delete disabled.
QStringList EmptyState()
{
    return {QStringLiteral("name="),    QStringLiteral("ver=SNMP ver. 1"),   QStringLiteral("community="),
            QStringLiteral("context="), QStringLiteral("auth=None"),         QStringLiteral("user="),
            QStringLiteral("pwd="),     QStringLiteral("communityShown=11"), QStringLiteral("ver3Shown=0"),
            QStringLiteral("delete=00")};
}

// Clicks the row's centre as a user does, then checks that the list's selection followed the
// click.
void ClickRow(TfrmEditSNMPProfilesUI* d, int row)
{
    QTreeWidgetItem* item = d->lvProfiles->topLevelItem(row);
    QVERIFY(item);
    QTest::mouseClick(d->lvProfiles->viewport(), Qt::LeftButton, {}, d->lvProfiles->visualItemRect(item).center());
    QCOMPARE(SelectedCaption(d), item->text(0));
}

void Click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class QorEditSNMPProfilesUITest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTempDatabase> FDb;
    std::unique_ptr<TQorDatabaseManager> FManager;
    std::unique_ptr<TQorConnection> FConn;
    // Destroyed first in cleanup, before the connection that its Connection member points at.
    std::unique_ptr<TfrmEditSNMPProfilesUI> FDialog;

    // The next generator value; every call uses one up.
    qint32 DrawId() { return GetNewProfileID(*FConn); }

    // A dialog over a copy of source for user, shown and active, as EditSNMPProfiles sets it up.
    TfrmEditSNMPProfilesUI* Open(const TSNMPProfiles& source, qint32 userId = 0)
    {
        // Sets the dialog up as EditSNMPProfiles does, but shows it without exec(), so a test can
        // drive it directly and read its state afterwards.
        FDialog = std::make_unique<TfrmEditSNMPProfilesUI>();
        FDialog->CurrentUserID = userId;
        // Assign gives the dialog a working copy, so source stays as it was for comparing against
        // d->Profiles.
        FDialog->Profiles.Assign(source);
        FDialog->Connection = FConn.get();
        FDialog->UpdateProfiles();
        FDialog->show();
        // Only warns, so a window manager that is slow to activate the window shows up as a
        // warning here rather than as a failure.
        if (!QTest::qWaitForWindowActive(FDialog.get()))
            qWarning("the profile editor did not become active");
        return FDialog.get();
    }

private slots:
    void initTestCase() { TDialogHooks::SetActive(true); }

    void init()
    {
        TDialogHooks::Clear();
        FDb = std::make_unique<TTempDatabase>();
        QVERIFY2(FDb->Valid(), qPrintable(FDb->Error()));
        FManager = std::make_unique<TQorDatabaseManager>();
        FConn = std::make_unique<TQorConnection>();
        FManager->ApplyConnectionString(FDb->ConnectionString(), *FConn);
        FConn->SetConnected(true);
    }

    // Releases the dialog before the connection it refers to, then the database, then clears the
    // hooks.
    void cleanup()
    {
        FDialog.reset();
        FConn.reset();
        FManager.reset();
        FDb.reset();
        TDialogHooks::Clear();
    }

    // Built directly without a database to check the controls' fixed setup: titles, lists, echo
    // mode, labels, buttons and the default button.
    void Dialog_CaptionListsAndControls()
    {
        TfrmEditSNMPProfilesUI d;
        QCOMPARE(d.windowTitle(), QStringLiteral("SNMP Profiles"));

        auto* list = Control<QTreeWidget>(&d, "lvProfiles");
        QCOMPARE(list->columnCount(), 1);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Profile name"));
        QCOMPARE(list->columnWidth(0), 150);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);

        for (const auto& [name, items] :
             {std::pair{"cbxSNMPVer", QStringList{"SNMP ver. 1", "SNMP ver. 2c", "SNMP ver. 3"}},
              std::pair{"cbxAuthType", QStringList{"None", "MD5", "SHA"}}}) {
            auto* box = Control<QComboBox>(&d, name);
            QStringList shown;
            for (int i = 0; i < box->count(); ++i)
                shown << box->itemText(i);
            QCOMPARE(shown, items);
            QVERIFY2(!box->isEditable(), name);
        }

        auto* pwd = Control<QLineEdit>(&d, "edtPwd");
        QCOMPARE(pwd->echoMode(), QLineEdit::Password);
        // Six characters, the space included, show as six asterisks.
        pwd->setText(QStringLiteral("s3cr t"));
        QCOMPARE(pwd->displayText(), QStringLiteral("******"));

        // The four version-3 fields live in the panel that takes the community's place.
        auto* panel = Control<QWidget>(&d, "pVer3");
        for (const char* name : {"edtContext", "cbxAuthType", "edtUserName", "edtPwd"})
            QVERIFY2(panel->isAncestorOf(Control<QWidget>(&d, name)), name);
        QCOMPARE(Control<QLabel>(&d, "lCommunity")->text(), QStringLiteral("Community:"));
        QCOMPARE(Control<QLabel>(&d, "lCommunity")->buddy(), Control<QWidget>(&d, "edtCommunityName"));

        // Sorted, so the check covers which labels exist, whatever their order among the children.
        QStringList labels;
        for (QLabel* l : d.findChildren<QLabel*>())
            labels << l->text();
        labels.sort();
        QCOMPARE(labels, QStringList({"Authorisation:", "Community:", "Context:", "Password:", "Profile name:",
                                      "SNMP Version:", "User name:"}));

        QStringList buttons;
        for (const char* name : {"bAddProfile", "bDelProfile", "bHelp", "bOK", "bCancel"})
            buttons << Control<QPushButton>(&d, name)->text();
        QCOMPARE(buttons, QStringList({"Add", "Delete", "Help", "OK", "Cancel"}));
        QCOMPARE(Control<QAction>(&d, "actAddProfile")->text(), QStringLiteral("Add"));
        QCOMPARE(Control<QAction>(&d, "actDelProfile")->text(), QStringLiteral("Delete"));
        QVERIFY(Control<QPushButton>(&d, "bOK")->isDefault());
        QVERIFY(!Control<QPushButton>(&d, "bCancel")->isDefault());
        QVERIFY(!Control<QPushButton>(&d, "bHelp")->icon().isNull());
    }

    // List on the left, fields on the right, list buttons under the list, Help left and OK/Cancel right at the
    // bottom; a fixed frame.
    void Dialog_Arrangement()
    {
        TSNMPProfiles none;
        TfrmEditSNMPProfilesUI* d = Open(none);
        // Maps a widget's top-left corner into dialog coordinates, so that widgets in different
        // panels can be compared.
        auto at = [d](const char* name) {
            QWidget* w = Control<QWidget>(d, name);
            return QRect(w->mapTo(d, QPoint(0, 0)), w->size());
        };
        const QRect list = at("lvProfiles"), name = at("edtName"), add = at("bAddProfile"), del = at("bDelProfile"),
                    help = at("bHelp"), ok = at("bOK"), cancel = at("bCancel"), bevel = at("bvlSeparator");
        QVERIFY(list.width() >= 217 && list.height() >= 279);
        QVERIFY(name.width() >= 287);
        QVERIFY(list.right() < bevel.left() && bevel.right() < name.left());
        QLabel* nameLabel = nullptr;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == QLatin1String("Profile name:"))
                nameLabel = l;
        QVERIFY(nameLabel);
        // The name label's top lines up with the list's top.
        QCOMPARE(nameLabel->mapTo(d, QPoint(0, 0)).y(), list.top());
        QVERIFY(name.top() > nameLabel->mapTo(d, QPoint(0, 0)).y());
        QVERIFY(add.top() > list.bottom() && add.left() == list.left() && del.left() > add.right());
        QCOMPARE(del.top(), add.top());
        QVERIFY(help.top() > add.bottom() && help.left() == list.left());
        QCOMPARE(ok.top(), help.top());
        QCOMPARE(cancel.top(), help.top());
        QVERIFY(help.right() < ok.left() && ok.right() < cancel.left());
        // Cancel's right edge ends within four pixels of the name field's right edge, or past it.
        QVERIFY(cancel.right() > name.right() - 4);
        QVERIFY(add.width() >= 75 && add.height() >= 25);
        // Equal minimum and maximum sizes mean the frame cannot be resized.
        QCOMPARE(d->minimumSize(), d->maximumSize());
    }

    // Nothing to list: empty fields, version 1, the community shown and Delete disabled, reached through the
    // caller's entry point.
    void EditSNMPProfiles_NothingToList_EmptyState_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("no profiles") << 0;
        QTest::newRow("only another user's profile") << 1;
        QTest::newRow("only a deleted profile") << 2;
    }

    void EditSNMPProfiles_NothingToList_EmptyState()
    {
        QFETCH(int, variant);
        TSNMPProfiles profiles;
        // Variant 1 gives a profile of another user and variant 2 a deleted one; neither may be
        // listed.
        if (variant == 1)
            AddProfile(profiles, 9, 7, QStringLiteral("Theirs"), 2, QStringLiteral("t"));
        if (variant == 2)
            AddProfile(profiles, 9, 0, QStringLiteral("Gone"), 2, QStringLiteral("g"))->Deleted = true;
        const QStringList before = Snapshot(profiles);

        QStringList state;
        QStringList captions{QStringLiteral("<not shown>")};
        QPoint centreOffset;
        // EditSNMPProfiles runs the editor modally, so the state is read from inside it.
        WhenShown([&](TfrmEditSNMPProfilesUI* d) {
            captions = Captions(d);
            state = FieldsState(d);
            // Measured against the available geometry of the screen the dialog is on.
            centreOffset = d->frameGeometry().center() - d->screen()->availableGeometry().center();
            Click(Control<QPushButton>(d, "bCancel"));
        });
        QVERIFY(!EditSNMPProfiles(0, profiles, *FConn));
        // captions starts as "<not shown>", so an empty list here also proves that the callback
        // ran.
        QCOMPARE(captions, QStringList());
        QCOMPARE(state, EmptyState());
        // Centred to within the window frame, which is not known before the dialog shows.
        QVERIFY2(qAbs(centreOffset.x()) <= 4 && qAbs(centreOffset.y()) <= 4,
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(centreOffset.x()).arg(centreOffset.y())));
        QCOMPARE(Snapshot(profiles), before);
    }

    void UpdateProfiles_ListsTheUsersLiveProfilesAndSelectsTheFirst_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("state");
        // Core routers is listed first and selected. Its SNMPVer 1 shows as "SNMP ver. 2c", so the
        // community is shown and the version-3 panel hidden, though their values are filled.
        QTest::newRow("user 0") << 0 << QStringList{"Core routers", "Lab switches", "Edge"}
                                << QStringList{"name=Core routers", "ver=SNMP ver. 2c",  "community=public",
                                               "context=old-ctx",   "auth=MD5",          "user=olduser",
                                               "pwd=oldpw",         "communityShown=11", "ver3Shown=0",
                                               "delete=11"};
        // Version 2 shows "SNMP ver. 3", so the community controls hide ("00") and the panel
        // shows.
        QTest::newRow("user 7") << 7 << QStringList{"Other user's"}
                                << QStringList{
                                       "name=Other user's", "ver=SNMP ver. 3", "community=x7", "context=c7",
                                       "auth=SHA",          "user=u7",         "pwd=p7",       "communityShown=00",
                                       "ver3Shown=1",       "delete=11"};
        // User 3 owns nothing in the sample, so the editor stays in the empty state.
        QTest::newRow("user without profiles") << 3 << QStringList() << EmptyState();
    }

    void UpdateProfiles_ListsTheUsersLiveProfilesAndSelectsTheFirst()
    {
        QFETCH(int, userId);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, state);
        TSNMPProfiles sample;
        FillSample(sample);
        TfrmEditSNMPProfilesUI* d = Open(sample, userId);
        QCOMPARE(Captions(d), captions);
        QCOMPARE(SelectedCaption(d), captions.value(0, QStringLiteral("<none>")));
        QCOMPARE(FieldsState(d), state);
        // Showing a profile is not editing it.
        QCOMPARE(Snapshot(d->Profiles), Snapshot(sample));
    }

    void SelectingARow_ShowsAllSevenFields_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("state");
        QTest::newRow("version 2c with version-3 values kept")
            << 0 << QStringList{"name=Core routers", "ver=SNMP ver. 2c", "community=public", "context=old-ctx",
                                "auth=MD5",          "user=olduser",     "pwd=oldpw",        "communityShown=11",
                                "ver3Shown=0",       "delete=11"};
        QTest::newRow("version 3") << 1 << QStringList{"name=Lab switches", "ver=SNMP ver. 3",   "community=lab",
                                                       "context=lab-ctx",   "auth=SHA",          "user=admin",
                                                       "pwd=s3cret",        "communityShown=00", "ver3Shown=1",
                                                       "delete=11"};
        QTest::newRow("version 1, empty version-3 fields")
            << 2 << QStringList{"name=Edge", "ver=SNMP ver. 1",   "community=edge", "context=", "auth=None", "user=",
                                "pwd=",      "communityShown=11", "ver3Shown=0",    "delete=11"};
    }

    void SelectingARow_ShowsAllSevenFields()
    {
        QFETCH(int, row);
        QFETCH(QStringList, state);
        TSNMPProfiles sample;
        FillSample(sample);
        TfrmEditSNMPProfilesUI* d = Open(sample);
        // Row 0 is already selected on opening, so clicking another row first makes the click
        // under test a real change of selection.
        ClickRow(d, row == 0 ? 1 : 0); // come from another row
        ClickRow(d, row);
        QCOMPARE(FieldsState(d), state);
        QCOMPARE(Snapshot(d->Profiles), Snapshot(sample));
    }

    void ChoosingAVersion_SwapsCommunityAndVersion3Controls_data()
    {
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<bool>("version3");
        QTest::newRow("ver. 2c") << QList<int>{1} << false;
        QTest::newRow("ver. 3") << QList<int>{2} << true;
        QTest::newRow("ver. 3, then 2c") << QList<int>{2, 1} << false;
        QTest::newRow("ver. 3, then 1") << QList<int>{2, 0} << false;
        QTest::newRow("ver. 2c, then 3") << QList<int>{1, 2} << true;
    }

    void ChoosingAVersion_SwapsCommunityAndVersion3Controls()
    {
        QFETCH(QList<int>, choices);
        QFETCH(bool, version3);
        TSNMPProfiles none;
        TfrmEditSNMPProfilesUI* d = Open(none);
        auto* version = Control<QComboBox>(d, "cbxSNMPVer");
        auto* community = Control<QLabel>(d, "lCommunity");
        auto* panel = Control<QWidget>(d, "pVer3");
        // Taken before any change, to check later that the panel takes the label's place.
        const QPoint communityPlace = community->pos();
        const QSize size = d->size();
        FocusOn(version);
        for (int choice : choices) {
            version->setCurrentIndex(choice);
            // The panel shows right after each choice of index 2 and hides after any other choice.
            QCOMPARE(panel->isVisibleTo(d), choice == 2);
        }
        QCOMPARE(community->isVisibleTo(d), !version3);
        QCOMPARE(Control<QWidget>(d, "edtCommunityName")->isVisibleTo(d), !version3);
        QCOMPARE(panel->isVisibleTo(d), version3);
        // Waits until the control now shown sits where the community label sat.
        QTRY_COMPARE((version3 ? static_cast<QWidget*>(panel) : community)->pos(), communityPlace);
        // Swapping the controls does not resize the dialog.
        QCOMPARE(d->size(), size);
    }

    // Leaving any of the seven fields copies all of them into the selected profile and marks it changed;
    // PrivacyType, which has no field, stays.
    void LeavingAField_WritesTheProfileAndMarksItChanged_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("caption");
        // Rows 0 and 1 of user 0's list are collection items 0 (ID 1) and 2 (ID 3). Index -1 marks
        // a line edit and text is empty for a combo.
        QTest::newRow("name") << 0 << "edtName"
                              << "Core 2" << -1 << "1|0|Core 2|1|public|old-ctx|olduser|oldpw|1|1|--C"
                              << "Core 2";
        QTest::newRow("version") << 0 << "cbxSNMPVer"
                                 << "" << 0 << "1|0|Core routers|0|public|old-ctx|olduser|oldpw|1|1|--C"
                                 << "Core routers";
        QTest::newRow("community") << 0 << "edtCommunityName"
                                   << "priv8" << -1 << "1|0|Core routers|1|priv8|old-ctx|olduser|oldpw|1|1|--C"
                                   << "Core routers";
        QTest::newRow("context") << 1 << "edtContext"
                                 << "ctx2" << -1 << "3|0|Lab switches|2|lab|ctx2|admin|s3cret|2|0|--C"
                                 << "Lab switches";
        // Index 1 is "MD5", stored as AuthType 1, while the rest of the profile is copied back as
        // shown.
        QTest::newRow("authorisation") << 1 << "cbxAuthType"
                                       << "" << 1 << "3|0|Lab switches|2|lab|lab-ctx|admin|s3cret|1|0|--C"
                                       << "Lab switches";
        QTest::newRow("user name") << 1 << "edtUserName"
                                   << "root" << -1 << "3|0|Lab switches|2|lab|lab-ctx|root|s3cret|2|0|--C"
                                   << "Lab switches";
        QTest::newRow("password") << 1 << "edtPwd"
                                  << "n3w pw" << -1 << "3|0|Lab switches|2|lab|lab-ctx|admin|n3w pw|2|0|--C"
                                  << "Lab switches";
        // Leaving a field unchanged still sets Changed, giving "--C".
        QTest::newRow("left without a change") << 2 << "edtName"
                                               << "Edge" << -1 << "5|0|Edge|0|edge||||0|0|--C"
                                               << "Edge";
    }

    void LeavingAField_WritesTheProfileAndMarksItChanged()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QFETCH(QString, caption);
        TSNMPProfiles sample;
        FillSample(sample);
        TfrmEditSNMPProfilesUI* d = Open(sample);
        ClickRow(d, row);
        auto* widget = Control<QWidget>(d, field.toLatin1().constData());
        // Line edits are typed into. A combo first takes the focus, so that the Tab below is what
        // takes the focus away from it.
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            TypeInto(edit, text);
        } else {
            FocusOn(widget);
            qobject_cast<QComboBox*>(widget)->setCurrentIndex(index);
        }
        // Maps list row to collection index as FillSample lays it out: 0 to 0, 1 to 2, 2 to 4.
        const qint32 id = d->Profiles.Items(row == 0 ? 0 : row == 1 ? 2 : 4)->ID;
        // Before the field is left nothing is written, so the flags still read "---".
        QCOMPARE(Describe(*ProfileByID(d->Profiles, id)).endsWith(QLatin1String("|---")), true); // not yet
        // Tab moves the focus off the field, which is when the editor writes all fields into the
        // selected profile.
        QTest::keyClick(widget, Qt::Key_Tab);
        QVERIFY(!widget->hasFocus());
        QCOMPARE(Describe(*ProfileByID(d->Profiles, id)), expected);
        QCOMPARE(Captions(d).value(row), caption);
        // Nothing else was touched.
        QStringList others = Snapshot(d->Profiles), sampleOthers = Snapshot(sample);
        // Removes the edited profile from both snapshots, so that the rest must match exactly.
        others.removeAt(row == 0 ? 0 : row == 1 ? 2 : 4);
        sampleOthers.removeAt(row == 0 ? 0 : row == 1 ? 2 : 4);
        QCOMPARE(others, sampleOthers);
    }

    // However the user moves on from a field being edited, the edit reaches the profile it was made on.
    void EditInProgress_ReachesItsProfile_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("selected");
        QTest::newRow("typing a name, then clicking another row")
            << 0 << QStringList{"Core routers (old)", "Lab switches", "Edge"} << "Lab switches";
        QTest::newRow("another row selected while the field keeps the focus")
            << 1 << QStringList{"Core routers (old)", "Lab switches", "Edge"} << "Lab switches";
        QTest::newRow("clicking Add") << 2 << QStringList{"Core routers (old)", "Lab switches", "Edge", "New profile"}
                                      << "New profile";
        QTest::newRow("Add without moving the focus")
            << 3 << QStringList{"Core routers (old)", "Lab switches", "Edge", "New profile"} << "New profile";
        QTest::newRow("Delete answered No")
            << 4 << QStringList{"Core routers (old)", "Lab switches", "Edge"} << "Core routers (old)";
    }

    void EditInProgress_ReachesItsProfile()
    {
        QFETCH(int, how);
        QFETCH(QStringList, captions);
        QFETCH(QString, selected);
        TSNMPProfiles sample;
        FillSample(sample);
        TfrmEditSNMPProfilesUI* d = Open(sample);
        auto* name = Control<QLineEdit>(d, "edtName");
        FocusOn(name);
        // Moves the cursor to the end without selecting, so the typed text is appended and gives
        // "Core routers (old)".
        name->end(false);
        QTest::keyClicks(name, QStringLiteral(" (old)"));
        switch (how) {
        case 0:
            ClickRow(d, 1);
            break;
        case 1:
            // Changes the row in code while edtName keeps the focus, so the edit has to be written
            // on the change of selection, not on leaving the field.
            d->lvProfiles->setCurrentItem(d->lvProfiles->topLevelItem(1));
            QVERIFY(name->hasFocus());
            break;
        case 2:
            Click(Control<QPushButton>(d, "bAddProfile"));
            break;
        case 3:
            // Triggering the action does not move the focus, so this row tests Add with the edit
            // still open in the field.
            d->actAddProfile->trigger();
            QVERIFY(name->hasFocus());
            break;
        case 4:
            // The question is answered No, which leaves the row; the edit must still reach Core
            // routers.
            TDialogHooks::SetNextAnswer(false);
            d->actDelProfile->trigger();
            QCOMPARE(TDialogHooks::ShownTexts(), QStringList{DeleteQuestion});
            break;
        }
        QCOMPARE(Captions(d), captions);
        QCOMPARE(SelectedCaption(d), selected);
        // In every case collection item 0 (Core routers) holds the appended text and is marked
        // changed.
        QCOMPARE(Describe(*d->Profiles.Items(0)), QStringLiteral("1|0|Core routers (old)|1|public|old-ctx|olduser|"
                                                                 "oldpw|1|1|--C"));
        // The fields now show the selected profile; leaving them later writes that one's own values.
        QCOMPARE(name->text(), selected);
        // Leaving edtName now writes the selected profile. Core routers' caption stays, and Lab
        // switches keeps its values. Only fields 0 to 9 are compared because leaving may set Lab
        // switches' Changed flag.
        FocusOn(d->lvProfiles);
        QCOMPARE(Captions(d), captions);
        QCOMPARE(Describe(*d->Profiles.Items(2)).section(QLatin1Char('|'), 0, 9),
                 QStringLiteral("3|0|Lab switches|2|lab|lab-ctx|admin|s3cret|2|0"));
    }

    void Add_Twice_AppendsTwoNewProfilesTheSecondSelected_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QStringList>("existing");
        QTest::newRow("user 0") << 0 << QStringList{"Core routers", "Lab switches", "Edge"};
        QTest::newRow("user 7") << 7 << QStringList{"Other user's"};
    }

    void Add_Twice_AppendsTwoNewProfilesTheSecondSelected()
    {
        QFETCH(int, userId);
        QFETCH(QStringList, existing);
        TSNMPProfiles sample;
        FillSample(sample);
        // DrawId uses one value, so the two additions get base+1 and base+2 and the final draw
        // gives base+3.
        const qint32 base = DrawId();
        TfrmEditSNMPProfilesUI* d = Open(sample, userId);
        Click(Control<QPushButton>(d, "bAddProfile"));
        Click(Control<QPushButton>(d, "bAddProfile"));

        // New profiles are appended at the end of the list, after the user's own profiles.
        QCOMPARE(Captions(d), existing + QStringList({"New profile", "New profile"}));
        QCOMPARE(d->lvProfiles->selectedItems().size(), 1);
        QCOMPARE(d->lvProfiles->indexOfTopLevelItem(d->lvProfiles->selectedItems().first()), int(existing.size()) + 1);
        // The sample's five profiles plus two additions put the second new profile at collection
        // index 6.
        QCOMPARE(d->SelectedProfile(), d->Profiles.Items(6));
        QStringList expected = Snapshot(sample);
        for (qint32 id : {base + 1, base + 2})
            expected << QStringLiteral("%1|%2|New profile|0|wicker||||0|0|N-C").arg(id).arg(userId);
        QCOMPARE(Snapshot(d->Profiles), expected);
        QCOMPARE(FieldsState(d),
                 QStringList({"name=New profile", "ver=SNMP ver. 1", "community=wicker", "context=", "auth=None",
                              "user=", "pwd=", "communityShown=11", "ver3Shown=0", "delete=11"}));
        QCOMPARE(DrawId(), base + 3);
    }

    void Add_IdCannotBeDrawn_NothingIsAdded_data()
    {
        QTest::addColumn<bool>("withConnection");
        QTest::addColumn<QString>("message");
        QTest::newRow("driver other than Firebird")
            << true << QStringLiteral("Call generator isn't realized for this driver: ODBC");
        QTest::newRow("no connection") << false << QStringLiteral("No database connection to take a profile id from");
    }

    void Add_IdCannotBeDrawn_NothingIsAdded()
    {
        QFETCH(bool, withConnection);
        QFETCH(QString, message);
        TSNMPProfiles sample;
        FillSample(sample);
        // A connection that is never opened and names the ODBC driver, for which drawing an id
        // raises the message in the data.
        TQorConnection odbc;
        odbc.Params << QStringLiteral("DriverID=ODBC");
        TfrmEditSNMPProfilesUI* d = Open(sample);
        ClickRow(d, 1);
        // Swapped in after Open has filled the list from the real connection, so only Add meets
        // the failure.
        d->Connection = withConnection ? &odbc : nullptr;

        QString raised = QStringLiteral("<nothing raised>");
        try {
            // Called directly so that the exception reaches the test. From the button the same
            // failure goes to the error display instead.
            d->actAddProfileExecute();
        } catch (const Exception& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, message);
        // From the button, the failure goes to the program's error display and the dialog stays.
        Click(Control<QPushButton>(d, "bAddProfile"));
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList{message});
        QVERIFY(d->isVisible());

        QCOMPARE(Snapshot(d->Profiles), Snapshot(sample));
        QCOMPARE(Captions(d), QStringList({"Core routers", "Lab switches", "Edge"}));
        // A failed Add leaves the selection where it was.
        QCOMPARE(SelectedCaption(d), QStringLiteral("Lab switches"));
    }

    void Delete_AsksFirst_YesMarksDeletedAndSelectsTheFirstRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("deletedFlags");
        // One letter per collection item 0..4. Item 3 (Retired) is always marked deleted, and list
        // rows 0, 1 and 2 are items 0, 2 and 4.
        QTest::newRow("No keeps the row")
            << 1 << false << QStringList{"Core routers", "Lab switches", "Edge"} << "Lab switches"
            << "---D-";
        // After Yes the first remaining row is selected and shown in the fields.
        QTest::newRow("Yes on a middle row") << 1 << true << QStringList{"Core routers", "Edge"} << "Core routers"
                                             << "--DD-";
        QTest::newRow("Yes on the first row") << 0 << true << QStringList{"Lab switches", "Edge"} << "Lab switches"
                                              << "D--D-";
        QTest::newRow("Yes on the last row")
            << 2 << true << QStringList{"Core routers", "Lab switches"} << "Core routers"
            << "---DD";
    }

    void Delete_AsksFirst_YesMarksDeletedAndSelectsTheFirstRow()
    {
        QFETCH(int, row);
        QFETCH(bool, answer);
        QFETCH(QStringList, captions);
        QFETCH(QString, selected);
        QFETCH(QString, deletedFlags);
        TSNMPProfiles sample;
        FillSample(sample);
        TfrmEditSNMPProfilesUI* d = Open(sample);
        ClickRow(d, row);
        TDialogHooks::SetNextAnswer(answer);
        Click(Control<QPushButton>(d, "bDelProfile"));
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList{DeleteQuestion});
        QCOMPARE(Captions(d), captions);
        QCOMPARE(SelectedCaption(d), selected);
        QCOMPARE(Control<QLineEdit>(d, "edtName")->text(), selected);
        // The working copy keeps every profile; only the flag changes, and nothing is marked changed.
        QString flags;
        for (int i = 0; i < d->Profiles.Count(); ++i) {
            flags += d->Profiles.Items(i)->Deleted ? QLatin1Char('D') : QLatin1Char('-');
            // Deleting only sets Deleted; it neither writes the fields nor sets Changed.
            QVERIFY(!d->Profiles.Items(i)->Changed);
        }
        QCOMPARE(flags, deletedFlags);
    }

    void Delete_TheOnlyProfile_LeavesTheEmptyState()
    {
        TSNMPProfiles profiles;
        AddProfile(profiles, 4, 0, QStringLiteral("Only"), 2, QStringLiteral("o"), QStringLiteral("c"));
        TfrmEditSNMPProfilesUI* d = Open(profiles);
        QCOMPARE(SelectedCaption(d), QStringLiteral("Only"));
        TDialogHooks::SetNextAnswer(true);
        d->actDelProfile->trigger();
        QCOMPARE(Captions(d), QStringList());
        QCOMPARE(FieldsState(d), EmptyState());
        // The profile stays in the working copy, marked deleted and not changed.
        QCOMPARE(Snapshot(d->Profiles), QStringList{"4|0|Only|2|o|c|||0|0|-D-"});
    }

    void Delete_WithoutASelection_DoesNothing()
    {
        TSNMPProfiles sample;
        FillSample(sample);
        TfrmEditSNMPProfilesUI* d = Open(sample);
        // With no selection the fields show the empty state and Delete is disabled ("delete=00").
        d->lvProfiles->clearSelection();
        QCOMPARE(SelectedCaption(d), QStringLiteral("<none>"));
        QCOMPARE(FieldsState(d), EmptyState());
        TDialogHooks::SetNextAnswer(true);
        // Both the direct call and the button click are tried; neither asks the question nor
        // removes a row.
        d->actDelProfileExecute();
        Click(Control<QPushButton>(d, "bDelProfile"));
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList());
        QCOMPARE(Captions(d), QStringList({"Core routers", "Lab switches", "Edge"}));
        QCOMPARE(Snapshot(d->Profiles), Snapshot(sample));
    }

    // OK hands edits, additions and deletions back with their flags; profiles of another user and untouched ones
    // come back as they were. The last edit is confirmed with Enter, which never leaves the field.
    void EditSNMPProfiles_OK_HandsBackEveryChangeWithItsFlags()
    {
        TSNMPProfiles profiles;
        FillSample(profiles);
        const qint32 base = DrawId();
        WhenShown([](TfrmEditSNMPProfilesUI* d) {
            // Core routers is selected when the editor opens, so this rename lands on collection
            // item 0.
            TypeInto(Control<QLineEdit>(d, "edtName"), QStringLiteral("Core"));
            // Row 2 is Edge (item 4), which is then deleted with Yes.
            ClickRow(d, 2);
            TDialogHooks::SetNextAnswer(true);
            Click(Control<QPushButton>(d, "bDelProfile"));
            Click(Control<QPushButton>(d, "bAddProfile"));
            TypeInto(Control<QLineEdit>(d, "edtName"), QStringLiteral("Branch"));
            // Focus first, so that moving to edtUserName writes the version change.
            Control<QComboBox>(d, "cbxSNMPVer")->setFocus(Qt::TabFocusReason);
            Control<QComboBox>(d, "cbxSNMPVer")->setCurrentIndex(2);
            TypeInto(Control<QLineEdit>(d, "edtUserName"), QStringLiteral("ops"));
            // Return presses the default OK button without leaving the field, so OK itself has to
            // write the field that still has the focus; "ops" in the result shows it did.
            QTest::keyClick(Control<QLineEdit>(d, "edtUserName"), Qt::Key_Return);
        });
        QVERIFY(EditSNMPProfiles(0, profiles, *FConn));
        // Deleted Edge keeps its values with no Changed flag, Retired stays as it was, and the
        // addition comes last as id base+1 with version 2 and the default community.
        QCOMPARE(Snapshot(profiles), QStringList({"1|0|Core|1|public|old-ctx|olduser|oldpw|1|1|--C",
                                                  "2|7|Other user's|2|x7|c7|u7|p7|2|2|---",
                                                  "3|0|Lab switches|2|lab|lab-ctx|admin|s3cret|2|0|---",
                                                  "4|0|Retired|0|gone||||0|0|-D-", "5|0|Edge|0|edge||||0|0|-D-",
                                                  QStringLiteral("%1|0|Branch|2|wicker||ops||0|0|N-C").arg(base + 1)}));
    }

    void EditSNMPProfiles_Cancel_LeavesTheCollectionButUsesTheIds_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc key") << true;
    }

    void EditSNMPProfiles_Cancel_LeavesTheCollectionButUsesTheIds()
    {
        QFETCH(bool, escape);
        TSNMPProfiles profiles;
        FillSample(profiles);
        const QStringList before = Snapshot(profiles);
        const qint32 base = DrawId();
        bool edited = false;
        // Renames Core routers, adds twice, deletes Lab switches (row 1) and edits a community,
        // all before cancelling.
        WhenShown([escape, &edited](TfrmEditSNMPProfilesUI* d) {
            TypeInto(Control<QLineEdit>(d, "edtName"), QStringLiteral("Renamed"));
            Click(Control<QPushButton>(d, "bAddProfile"));
            Click(Control<QPushButton>(d, "bAddProfile"));
            ClickRow(d, 1);
            TDialogHooks::SetNextAnswer(true);
            Click(Control<QPushButton>(d, "bDelProfile"));
            TypeInto(Control<QLineEdit>(d, "edtCommunityName"), QStringLiteral("typed"));
            edited = Captions(d) == QStringList({"Renamed", "Edge", "New profile", "New profile"});
            // Esc rejects the dialog as Cancel does.
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                Click(Control<QPushButton>(d, "bCancel"));
        });
        QVERIFY(!EditSNMPProfiles(0, profiles, *FConn));
        QVERIFY(edited);
        // The editor works on a copy, so the caller's collection is unchanged.
        QCOMPARE(Snapshot(profiles), before);
        // The two cancelled additions still used their ids, so the next draw is base+3.
        QCOMPARE(DrawId(), base + 3);
    }

    void OtherUsersProfiles_NeverListed_ComeBackUnchangedAfterOK()
    {
        TSNMPProfiles profiles;
        // Foreign profiles carry unusual values, a PrivacyType of 3 here and a preset Changed flag
        // on the other, to show that they come back exactly as given.
        AddProfile(profiles, 11, 7, QStringLiteral("Theirs A"), 1, QStringLiteral("a"), QStringLiteral("ca"),
                   QStringLiteral("ua"), QStringLiteral("pa"), 1, 3);
        AddProfile(profiles, 12, 0, QStringLiteral("Mine"), 0, QStringLiteral("m"));
        AddProfile(profiles, 13, 9, QStringLiteral("Theirs B"), 2, QStringLiteral("b"))->Changed = true;
        const QStringList theirs = {Describe(*profiles.Items(0)), Describe(*profiles.Items(2))};
        QStringList listed;
        WhenShown([&listed](TfrmEditSNMPProfilesUI* d) {
            // Mine, the only listed profile, is selected on opening, so Delete removes it before
            // Add.
            TDialogHooks::SetNextAnswer(true);
            Click(Control<QPushButton>(d, "bDelProfile"));
            Click(Control<QPushButton>(d, "bAddProfile"));
            listed = Captions(d);
            Click(Control<QPushButton>(d, "bOK"));
        });
        QVERIFY(EditSNMPProfiles(0, profiles, *FConn));
        QCOMPARE(listed, QStringList{"New profile"});
        QCOMPARE(profiles.Count(), 4);
        QCOMPARE(QStringList({Describe(*profiles.Items(0)), Describe(*profiles.Items(2))}), theirs);
        QCOMPARE(profiles.Items(1)->Deleted, true);
        QCOMPARE(profiles.Items(3)->UserID, 0);
    }

    // Changing the version hides fields but never clears them: values typed before the change stay with the
    // profile when the fields are left with their controls hidden.
    void HiddenFields_KeepTheirValues_data()
    {
        QTest::addColumn<int>("firstVersion");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("finalVersion");
        QTest::addColumn<QString>("expected");
        // For example, the first row types the user name under version 3, then picks version 1, so
        // SNMPVer 0 is stored with the user name kept.
        QTest::newRow("user name typed under version 3, back to 1")
            << 2 << "edtUserName" << 0 << "5|0|Edge|0|edge||typed||0|0|--C";
        QTest::newRow("password typed under version 3, back to 2c")
            << 2 << "edtPwd" << 1 << "5|0|Edge|1|edge|||typed|0|0|--C";
        QTest::newRow("community typed under version 1, then 3")
            << 0 << "edtCommunityName" << 2 << "5|0|Edge|2|typed||||0|0|--C";
    }

    void HiddenFields_KeepTheirValues()
    {
        QFETCH(int, firstVersion);
        QFETCH(QString, field);
        QFETCH(int, finalVersion);
        QFETCH(QString, expected);
        TSNMPProfiles sample;
        FillSample(sample);
        TfrmEditSNMPProfilesUI* d = Open(sample);
        // Row 2 is Edge, collection item 4, whose version-3 fields start empty.
        ClickRow(d, 2);
        auto* version = Control<QComboBox>(d, "cbxSNMPVer");
        FocusOn(version);
        version->setCurrentIndex(firstVersion);
        TypeInto(Control<QLineEdit>(d, field.toLatin1().constData()), QStringLiteral("typed"));
        FocusOn(version);
        version->setCurrentIndex(finalVersion);
        // The typed field is hidden by the final version choice before the fields are left.
        QVERIFY(!Control<QWidget>(d, field.toLatin1().constData())->isVisibleTo(d));
        // Moving the focus to the list leaves the version combo, which writes every field, the
        // hidden ones included.
        FocusOn(d->lvProfiles);
        QCOMPARE(Describe(*d->Profiles.Items(4)), expected);
    }

    // A stored version or authorisation number that the lists do not hold shows no item; leaving a field must
    // not write -1 over it.
    void LeavingAField_NumberOutsideTheList_IsKept()
    {
        TSNMPProfiles profiles;
        // Version 5 and authorisation 7 match no item in the two combo boxes.
        AddProfile(profiles, 21, 0, QStringLiteral("Odd"), 5, QStringLiteral("o"), QString(), QString(), QString(), 7);
        TfrmEditSNMPProfilesUI* d = Open(profiles);
        QCOMPARE(Control<QComboBox>(d, "cbxSNMPVer")->currentIndex(), -1);
        // The community stays visible because an unlisted version is not treated as version 3.
        QVERIFY(Control<QWidget>(d, "edtCommunityName")->isVisibleTo(d));
        TypeInto(Control<QLineEdit>(d, "edtCommunityName"), QStringLiteral("new"));
        FocusOn(d->lvProfiles);
        // The stored 5 and 7 survive while the community change is written.
        QCOMPARE(Describe(*d->Profiles.Items(0)), QStringLiteral("21|0|Odd|5|new||||7|0|--C"));
    }

    void Help_OpensTheManualPageOnProfiles()
    {
        // Lays out a help page under a help folder beside the file that HelpFileName is pointed
        // at, so the page is found from that folder.
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("help")));
        const QString page = folder.path() + QStringLiteral("/help/snmp_profiles.htm");
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body><h1>SNMP profiles</h1></body></html>");
        file.close();
        const QString savedHelpFile = HelpFileName();
        HelpFileName() = folder.path() + QStringLiteral("/qor.chm");

        TSNMPProfiles none;
        TfrmEditSNMPProfilesUI* d = Open(none);
        Click(Control<QPushButton>(d, "bHelp"));
        // Restored right after the click, before any check below can fail and end the test early.
        HelpFileName() = savedHelpFile;

        QWidget* help = nullptr;
        // The help window is found among the top-level widgets by its object name and visibility.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmHelp") && w->isVisible())
                help = w;
        QVERIFY(help);
        auto* browser = help->findChild<QTextBrowser*>();
        QVERIFY(browser);
        QCOMPARE(browser->source(), QUrl::fromLocalFile(page));
        // Closed so that the window does not stay open into the next test.
        help->close();
    }
};

QTEST_MAIN(QorEditSNMPProfilesUITest)
#include "QorEditSNMPProfilesUITest.moc"
