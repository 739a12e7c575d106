// Tests of the database registration dialog, driven through its controls' object names.
#include "DbSettings.h"
#include "QorDatabaseRegInfoUI.h"
#include "TempDatabase.h"
#include "ToolsUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

// Each test either builds the dialog directly, or arms WhenShown before calling a function that
// opens the dialog modally; that call blocks until the dialog closes, so the scheduled action is
// what fills the fields and presses its buttons.
class DbRegInfoUITest : public QObject {
    Q_OBJECT

private:
    // Runs action on the registration dialog once it shows modally.
    static void WhenShown(std::function<void(TfrmDbRegInfoUI*)> action)
    {
        // The lambda must be able to schedule itself again, so it lives behind a shared pointer
        // that it also captures; each retry then hands the same function back to the timer.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [action, poll] {
            // Until the dialog is up, there is either no modal widget or one of another type, so
            // the cast yields null; the poll then retries every 10 ms, with no limit on the number
            // of tries.
            auto* dialog = qobject_cast<TfrmDbRegInfoUI*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible())
                action(dialog);
            else
                QTimer::singleShot(10, *poll);
        };
        // A 0 ms timer only fires once an event loop runs, which here is the modal loop entered by
        // the caller right after WhenShown returns.
        QTimer::singleShot(0, *poll);
    }

    // Looks a child up by its object name; a missing name aborts the whole test executable through
    // qFatal rather than failing one test, so renaming a control in the dialog stops every test
    // here.
    template <class T> static T* Control(QWidget* dialog, const char* name)
    {
        T* control = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!control)
            qFatal("control %s not found", name);
        return control;
    }

private slots:
    // Each row holds a stored connection string and the user, password and file the dialog is
    // expected to show for it; the rows cover a plain path, a path and password with blanks, a
    // host-prefixed path and an empty password.
    void EditDbRegistration_ShowsTheItemsAndComposesOnOK_data()
    {
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("file");
        // The DataBase item is quoted as a whole, so the blanks in the next row's path stay inside
        // one item.
        QTest::newRow("built-in string") << QStringLiteral("DriverID=IB;\"DataBase=/opt/avezuro/Data/qor.fdb\";"
                                                           "User_Name=QOR;Password=gox")
                                         << "QOR"
                                         << "gox"
                                         << "/opt/avezuro/Data/qor.fdb";
        QTest::newRow("path with blanks") << QStringLiteral("DriverID=IB;\"DataBase=/home/me/my mibs/qor.fdb\";"
                                                            "User_Name=ME;Password=p w")
                                          << "ME"
                                          << "p w"
                                          << "/home/me/my mibs/qor.fdb";
        QTest::newRow("server path") << QStringLiteral("DriverID=IB;\"DataBase=localhost:/srv/qor.fdb\";"
                                                       "User_Name=SYSDBA;Password=")
                                     << "SYSDBA"
                                     << ""
                                     << "localhost:/srv/qor.fdb";
    }

    // The dialog's three fields are recorded joined by '|' before they are edited, so one
    // comparison checks all of them; user and file are then changed and OK is pressed.
    void EditDbRegistration_ShowsTheItemsAndComposesOnOK()
    {
        QFETCH(QString, connStr);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, file);
        QString shown;
        // Capturing by reference is sound here because the action runs while EditDbRegistration
        // below is still blocked in this function.
        WhenShown([&](TfrmDbRegInfoUI* d) {
            shown =
                QStringList{Control<QLineEdit>(d, "edtUserName")->text(), Control<QLineEdit>(d, "edtPassword")->text(),
                            Control<QLineEdit>(d, "edtDBFName")->text()}
                    .join(QLatin1Char('|'));
            Control<QLineEdit>(d, "edtUserName")->setText(QStringLiteral("NEWUSER"));
            Control<QLineEdit>(d, "edtDBFName")->setText(QStringLiteral("/data/new place/qor.fdb"));
            QTest::mouseClick(Control<QPushButton>(d, "bOK"), Qt::LeftButton);
        });
        // EditDbRegistration rewrites its argument in place, so it works on a copy and connStr
        // stays as the row gave it.
        QString edited = connStr;
        QVERIFY(EditDbRegistration(edited));
        QCOMPARE(shown, QStringList({user, password, file}).join(QLatin1Char('|')));
        // The composed string keeps the order DriverID, DataBase, User_Name, Password, quotes the
        // DataBase item and carries the untouched password over; for the "server path" row it ends
        // in "Password=" with nothing after it.
        QCOMPARE(edited, QStringLiteral("DriverID=IB;\"DataBase=/data/new place/qor.fdb\";User_Name=NEWUSER;"
                                        "Password=%1")
                             .arg(password));
    }

    // Both rows close the dialog without accepting it, once by the button and once by the key.
    void EditDbRegistration_CancelOrEscape_LeavesTheString_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc key") << true;
    }

    // The user name is changed before leaving, so an unchanged string shows that edits are dropped
    // and not merely absent.
    void EditDbRegistration_CancelOrEscape_LeavesTheString()
    {
        QFETCH(bool, escape);
        const QString original = QStringLiteral("DriverID=IB;\"DataBase=/a b.fdb\";User_Name=U;Password=P");
        WhenShown([escape](TfrmDbRegInfoUI* d) {
            Control<QLineEdit>(d, "edtUserName")->setText(QStringLiteral("CHANGED"));
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                QTest::mouseClick(Control<QPushButton>(d, "bCancel"), Qt::LeftButton);
        });
        QString connStr = original;
        // A rejected dialog makes EditDbRegistration return false.
        QVERIFY(!EditDbRegistration(connStr));
        QCOMPARE(connStr, original);
    }

    // Checks the fixed look of a dialog built without showing it: caption, masked password,
    // default button, label texts, image size and a white window background.
    void Dialog_CaptionControlsAndButtons()
    {
        TfrmDbRegInfoUI d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Database registration info"));
        auto* password = Control<QLineEdit>(&d, "edtPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The echo mode alone does not fix the mask character, so the style hint is asked for the
        // character actually drawn.
        QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), int('*'));
        QVERIFY(Control<QPushButton>(&d, "bOK")->isDefault());
        QCOMPARE(Control<QPushButton>(&d, "bOK")->text(), QStringLiteral("OK"));
        QCOMPARE(Control<QPushButton>(&d, "bCancel")->text(), QStringLiteral("Cancel"));
        QStringList labels;
        // The image is a label too but has no text, so labels without text are skipped; the
        // expected list is in the order findChildren returns them.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (!l->text().isEmpty())
                labels << l->text();
        QCOMPARE(labels, QStringList({QStringLiteral("User name:"), QStringLiteral("Password:"),
                                      QStringLiteral("Database file:")}));
        QCOMPARE(Control<QLabel>(&d, "imgDatabase")->size(), QSize(64, 64));
        QCOMPARE(d.palette().color(QPalette::Window), QColor(Qt::white));
    }

    // SetNextFileName presets the name the browse button takes in place of a real file dialog.
    void Browse_ChosenFileReplacesTheEdit_CancelKeepsIt()
    {
        TfrmDbRegInfoUI d;
        auto* edit = Control<QLineEdit>(&d, "edtDBFName");
        edit->setText(QStringLiteral("/old/qor.fdb"));
        TfrmDbRegInfoUI::SetNextFileName(QStringLiteral("/srv/shared mibs/other.fdb"));
        QTest::mouseClick(Control<QToolButton>(&d, "sbBrowse"), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("/srv/shared mibs/other.fdb"));
        // An empty name acts as a cancelled dialog, so the edit keeps the file chosen before.
        TfrmDbRegInfoUI::SetNextFileName(QString());
        QTest::mouseClick(Control<QToolButton>(&d, "sbBrowse"), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("/srv/shared mibs/other.fdb"));
    }

    // The whole start-up path: the built-in database is missing, the user picks one whose path has blanks.
    void ConnectToDb_DialogCorrectsThePath_PathWithBlanksConnects()
    {
        TTempDatabase db;
        QVERIFY2(db.Valid(), qPrintable(db.Error()));
        // The temporary database path must contain a blank, otherwise the test would not cover
        // quoting.
        QVERIFY(db.Path().contains(QLatin1Char(' ')));
        QTemporaryDir folder;
        // An empty folder makes the first connection attempt fail, which is what brings up the
        // dialog.
        SetDbFolder(folder.path());
        WhenShown([&db](TfrmDbRegInfoUI* d) {
            TfrmDbRegInfoUI::SetNextFileName(db.Path());
            QTest::mouseClick(Control<QToolButton>(d, "sbBrowse"), Qt::LeftButton);
            QTest::mouseClick(Control<QPushButton>(d, "bOK"), Qt::LeftButton);
        });
        TDbSettings settings;
        TQorDatabaseManager manager;
        QStringList errors;
        // ConnectToDb reports failures through the first callback and asks for a corrected string
        // through the second; one error is expected, from the first attempt, before the corrected
        // path connects.
        const bool connected = ConnectToDb(
            settings, manager, [&errors](const QString& m) { errors << m; },
            [](QString& connStr) { return EditDbRegistration(connStr); });
        // The folder is reset before any check, so a failing QVERIFY cannot leave the next test
        // pointed at a deleted folder.
        SetDbFolder(QString());
        QVERIFY(connected);
        QVERIFY(manager.Connection().Connected());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(manager.Connection().ParamValue(QStringLiteral("DataBase")), db.Path());
        // A successful connection leaves the corrected string in the settings.
        QCOMPARE(settings.ConnectionString, db.ConnectionString());
    }

    // The edit holds a bare file name with no folder, and the browse dialog is expected to start
    // in the program folder.
    void Browse_FileDialogSetUp()
    {
        TfrmDbRegInfoUI d;
        Control<QLineEdit>(&d, "edtDBFName")->setText(QStringLiteral("qor.fdb"));
        const auto dialog = d.CreateBrowseDialog();
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("fdb"));
        QCOMPARE(dialog->nameFilters(),
                 QStringList({QStringLiteral("Firebird Database Files (*.fdb)"), QStringLiteral("All files (*.*)")}));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // Both sides go through QDir so that differences in the path's form do not count.
        QCOMPARE(QDir(dialog->directory()).absolutePath(), QDir(ProgramFolder()).absolutePath());
    }
};

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(DbRegInfoUITest)
#include "DbRegInfoUITest.moc"
