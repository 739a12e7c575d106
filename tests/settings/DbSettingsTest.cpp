// Tests of the INI file, the connection strings and the connect loop with its registration fallback.
#include "DbSettings.h"
#include "FirebirdLock.h"
#include "TempDatabase.h"
#include "ToolsEncrypt.h"
#include "ToolsUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// Each test gets a fresh temporary folder as the database settings folder, so the INI file and the
// built-in connection string both resolve inside it. TearDown passes an empty folder to go back to
// the default location.
class DbSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SetDbFolder(Folder.path());
    }
    void TearDown() override { SetDbFolder(QString()); }

    QString IniText() const
    {
        QFile f(DbIniFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }

    QTemporaryDir Folder;
};

// With an override, the folder and the file name are joined with a slash. Without one, the file
// name is appended directly to ProgramFolder, so ProgramFolder must end with its own separator.
TEST_F(DbSettingsTest, IniFile_IsBesideTheProgramUnlessOverridden)
{
    EXPECT_EQ(DbIniFileName(), Folder.path() + QStringLiteral("/qor.ini"));
    SetDbFolder(QString());
    EXPECT_EQ(DbIniFileName(), ProgramFolder() + QStringLiteral("qor.ini"));
}

// Reading never creates the file. Once the file exists, a missing key in an existing section still
// falls back to the given default.
TEST_F(DbSettingsTest, ReadDbIniValue_DefaultWithoutFileOrKey)
{
    EXPECT_EQ(ReadDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_FALSE(QFile::exists(DbIniFileName()));
    WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(ReadDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(ReadDbIniValue(QStringLiteral("DB"), QStringLiteral("Other"), QStringLiteral("def")),
              QStringLiteral("x"));
}

TEST_F(DbSettingsTest, WriteDbIniValue_Base64RoundTripsAsPlainIniText)
{
    // The value uses slash, plus and trailing equals signs, the characters of Base64 text. It must
    // come back unchanged and appear under [DB] as a literal INI line, not in an escaped form.
    const QString value = QStringLiteral("Kd3/Qw9ZpLc+ab==");
    WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), value);
    EXPECT_EQ(ReadDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), QString()), value);
    EXPECT_TRUE(IniText().contains(QStringLiteral("[DB]"))) << IniText().toStdString();
    // An INI line of its own; the quotes the writer may add are dropped by every INI reader.
    EXPECT_TRUE(IniText().contains(QRegularExpression(QStringLiteral("\\nParams=\"?Kd3/Qw9ZpLc\\+ab==\"?\\n"))))
        << IniText().toStdString();
}

TEST_F(DbSettingsTest, WriteDbIniValue_Unwritable_Raises)
{
    // A directory named qor.ini takes the file's place, so the write cannot succeed. The writer
    // must raise an Exception naming the file, not fail silently.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("qor.ini")));
    try {
        WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + DbIniFileName());
    }
}

// Without an INI file the connection string stays empty, and the administrator name and password
// take their built-in defaults.
TEST_F(DbSettingsTest, ReadDbSettings_NoIni_EmptyStringAndAdministratorDefaults)
{
    TDbSettings s;
    ReadDbSettings(s);
    EXPECT_EQ(s.ConnectionString, QString());
    EXPECT_EQ(s.AdminUserName, QStringLiteral("ZDRBCB"));
    EXPECT_EQ(s.AdminPassword, QStringLiteral("rovanhelm"));
}

TEST_F(DbSettingsTest, ReadDbSettings_DeciphersTheThreeKeys)
{
    // All three keys are stored the way the program stores them, enciphered with CipherString and
    // true. The connection string includes quotes and a blank, to show both survive the cipher and
    // the INI layer.
    WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"),
                    CipherString(QStringLiteral("DriverID=IB;\"DataBase=/x y.fdb\""), true, SecretKeyText));
    WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("DBUParam1"), CipherString("pw", true, SecretKeyText));
    WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("DBUParam2"), QString()); // empty: the default text
    TDbSettings s;
    ReadDbSettings(s);
    EXPECT_EQ(s.ConnectionString, QStringLiteral("DriverID=IB;\"DataBase=/x y.fdb\""));
    EXPECT_EQ(s.AdminPassword, QStringLiteral("pw"));
    EXPECT_EQ(s.AdminUserName, QStringLiteral("ZDRBCB"));
}

// Text that is not Base64 raises the cipher's own error out of ReadDbSettings. It is neither used
// as plain text nor replaced by a default.
TEST_F(DbSettingsTest, ReadDbSettings_NotEncipheredText_RaisesTheCipherError)
{
    WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), QStringLiteral("plain text!"));
    TDbSettings s;
    try {
        ReadDbSettings(s);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid Base64 Character"));
    }
}

TEST_F(DbSettingsTest, BuiltInConnectionString_PointsAtDataBesideTheProgram)
{
    // The built-in string points at Data/qor.fdb under the overridden folder, with the DataBase
    // part quoted so a folder path with blanks stays one value.
    EXPECT_EQ(BuiltInConnectionString(), QStringLiteral("DriverID=IB;\"DataBase=%1/Data/qor.fdb\";User_Name=QOR;"
                                                        "Password=gox")
                                             .arg(Folder.path()));
}

// One table row: Name labels the generated test, ConnStr is the input, and the three remaining
// fields are the expected results.
struct RegistrationCase {
    const char* Name;
    QString ConnStr;
    QString File;
    QString User;
    QString Password;
};

class SplitDbRegistrationTest : public testing::TestWithParam<RegistrationCase> {};

TEST_P(SplitDbRegistrationTest, TakesTheValuesAfterTheDriver)
{
    // Each expected value is the text after the first '=' of its part, so a password containing
    // '=' keeps it. A string that stops early leaves the later fields empty.
    const TDbRegistration r = SplitDbRegistration(GetParam().ConnStr);
    EXPECT_EQ(r.DatabaseFile, GetParam().File);
    EXPECT_EQ(r.UserName, GetParam().User);
    EXPECT_EQ(r.Password, GetParam().Password);
}

// The cases are a quoted path with blanks, an unquoted path with a host prefix and an empty
// password, '=' inside a value, a string that ends after the database, and an empty input that
// gives all-empty fields. The lambda names each generated test after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDbRegistrationTest,
    testing::Values(
        RegistrationCase{"Composed",
                         QStringLiteral("DriverID=IB;\"DataBase=/srv/a b/qor.fdb\";User_Name=QOR;Password=gox"),
                         QStringLiteral("/srv/a b/qor.fdb"), QStringLiteral("QOR"), QStringLiteral("gox")},
        RegistrationCase{"Unquoted", QStringLiteral("DriverID=IB;DataBase=localhost:/db/qor.fdb;User_Name=U;Password="),
                         QStringLiteral("localhost:/db/qor.fdb"), QStringLiteral("U"), QString()},
        RegistrationCase{"ValueWithEquals", QStringLiteral("DriverID=IB;\"DataBase=/d\";User_Name=u;Password=a=b"),
                         QStringLiteral("/d"), QStringLiteral("u"), QStringLiteral("a=b")},
        RegistrationCase{"Short", QStringLiteral("DriverID=IB;\"DataBase=/d\""), QStringLiteral("/d"), QString(),
                         QString()},
        RegistrationCase{"Empty", QString(), QString(), QString(), QString()}),
    [](const testing::TestParamInfo<RegistrationCase>& p) { return std::string(p.param.Name); });

TEST(DbRegistrationTest, Compose_PathWithBlanksSurvivesTheManagerSplit)
{
    // Compose quotes the DataBase part. The manager's own parser and SplitDbRegistration must both
    // return the blank-containing path intact, so the stored string and the dialog agree.
    const QString connStr =
        ComposeDbConnectionString({QStringLiteral("/srv/my mibs/qor.fdb"), QStringLiteral("ME"), QStringLiteral("pw")});
    EXPECT_EQ(connStr, QStringLiteral("DriverID=IB;\"DataBase=/srv/my mibs/qor.fdb\";User_Name=ME;Password=pw"));
    TQorDatabaseManager manager;
    TQorConnection connection;
    manager.ApplyConnectionString(connStr, connection);
    EXPECT_EQ(connection.ParamValue(QStringLiteral("DataBase")), QStringLiteral("/srv/my mibs/qor.fdb"));
    EXPECT_EQ(connection.ParamValue(QStringLiteral("User_Name")), QStringLiteral("ME"));
    EXPECT_EQ(connection.ParamValue(QStringLiteral("Password")), QStringLiteral("pw"));
    const TDbRegistration back = SplitDbRegistration(connStr);
    EXPECT_EQ(back.DatabaseFile, QStringLiteral("/srv/my mibs/qor.fdb"));
}

// ---- the connect loop ----

class ConnectToDbTest : public DbSettingsTest {
protected:
    // The error callback records each message. The edit callback records the string shown in the
    // dialog, then returns the next queued answer, or returns false, like a cancelled dialog, once
    // Answers is empty.
    bool Connect()
    {
        return ConnectToDb(
            Settings, Manager, [this](const QString& m) { Errors << m; },
            [this](QString& connStr) {
                Edited << connStr;
                if (Answers.isEmpty())
                    return false;
                connStr = Answers.takeFirst();
                return true;
            });
    }

    TDbSettings Settings;
    TQorDatabaseManager Manager;
    QStringList Errors;
    QStringList Edited;
    QStringList Answers;
    TTempDatabase Db;
};

TEST_F(ConnectToDbTest, BuiltInStringWorks_NoDialogAndNoIni)
{
    // A copy of the temporary database placed at Data/qor.fdb is opened by the built-in string on
    // the first try. So no error and no dialog occur, and the INI file is only written after a
    // corrected string.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("Data")));
    ASSERT_TRUE(Db.Valid()) << Db.Error().toStdString();
    ASSERT_TRUE(QFile::copy(Db.Path(), Folder.path() + QStringLiteral("/Data/qor.fdb")));
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(Manager.Connection().Connected());
    EXPECT_EQ(Settings.ConnectionString, BuiltInConnectionString());
    EXPECT_EQ(Errors, QStringList());
    EXPECT_EQ(Edited, QStringList());
    EXPECT_FALSE(QFile::exists(DbIniFileName()));
}

TEST_F(ConnectToDbTest, FailureCorrectedInDialog_StoresTheWorkingStringEnciphered)
{
    ASSERT_TRUE(Db.Valid()) << Db.Error().toStdString();
    // Trace: the built-in string fails because Data is missing, giving error 1, and the dialog
    // shows it. The first answer, a bad path, fails with error 2 and is shown in the dialog. The
    // second answer connects and is stored.
    Answers << QStringLiteral("DriverID=IB;\"DataBase=/no such/file.fdb\";User_Name=QOR;Password=gox")
            << Db.ConnectionString();
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(Manager.Connection().Connected());
    ASSERT_EQ(Errors.size(), 2);
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Unable to connect the database. Error: I/O error during \"open\" "
                                                    "operation for file \"%1Data/qor.fdb\"")
                                         .arg(DbFolder())))
        << Errors[0].toStdString();
    EXPECT_FALSE(Errors[1].contains(QStringLiteral("[IB]")));
    EXPECT_EQ(Edited, QStringList({BuiltInConnectionString(),
                                   QStringLiteral("DriverID=IB;\"DataBase=/no such/file.fdb\";User_Name=QOR;"
                                                  "Password=gox")}));
    const QString stored = ReadDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), QString());
    // Deciphering with false reverses the enciphering done with true, so the stored Params holds
    // exactly the string that worked.
    EXPECT_EQ(CipherString(stored, false, SecretKeyText), Db.ConnectionString());
    // The database path has blanks, and the stored string opens it at the next start without a dialog.
    EXPECT_TRUE(Db.Path().contains(QLatin1Char(' ')));
    // Closing the connection and clearing both logs simulates the next start. Connect now reads
    // the stored Params and must succeed with no error and no dialog.
    Manager.Connection().SetConnected(false);
    Errors.clear();
    Edited.clear();
    EXPECT_TRUE(Connect());
    EXPECT_EQ(Errors, QStringList());
    EXPECT_EQ(Edited, QStringList());
}

TEST_F(ConnectToDbTest, DialogCancelled_FalseAndNoIni)
{
    // With no queued answers, the built-in string fails once, the dialog appears once and is
    // cancelled. Connect returns false and no INI file is written.
    EXPECT_FALSE(Connect());
    EXPECT_FALSE(Manager.Connection().Connected());
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Edited.size(), 1);
    EXPECT_FALSE(QFile::exists(DbIniFileName()));
}

TEST_F(ConnectToDbTest, IniNotWritable_ShowsTheErrorAndKeepsTheConnection)
{
    ASSERT_TRUE(Db.Valid()) << Db.Error().toStdString();
    // A directory named qor.ini blocks the write. The failure reaches the error callback as the
    // second message, but the connection and the true result are kept.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("qor.ini")));
    Answers << Db.ConnectionString();
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(Manager.Connection().Connected());
    ASSERT_EQ(Errors.size(), 2);
    EXPECT_EQ(Errors[1], QStringLiteral("Unable to write to ") + DbIniFileName());
}

TEST_F(ConnectToDbTest, BadIniValue_RaisesOutOfConnect)
{
    // "AAAA" gets past the Base64 check that rejected "plain text!" but fails as a bad format. The
    // ECipherException escapes Connect instead of reaching the error callback, and the dialog is
    // never shown.
    WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"), QStringLiteral("AAAA"));
    try {
        Connect();
        FAIL() << "no error";
    } catch (const ECipherException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid file format"));
    }
    EXPECT_EQ(Edited, QStringList());
}

// A second program on the same file: the connection is refused, the user sees the error and the dialog, and the
// file stays intact for its owner.
TEST_F(ConnectToDbTest, SecondInstance_GetsTheErrorAndTheDialog)
{
    ASSERT_TRUE(Db.Valid()) << Db.Error().toStdString();
    // Storing Db's string first makes Connect try that string directly, so any failure comes from
    // the second process and not from a wrong path.
    WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"),
                    CipherString(Db.ConnectionString(), true, SecretKeyText));
    // isql-fb inherits the lock folder this process uses (a user of their own needs it).
    PrepareFirebirdLock();
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    // isql-fb opens the same file, commits a row and then prints HOLDING. Reading until that
    // marker shows the file is held open before Connect runs.
    first.start(QStringLiteral("isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("QOR"), Db.Path()});
    ASSERT_TRUE(first.waitForStarted(10000));
    first.write("insert into MIB_MODULES (MODULENAME, USERID) values ('FIRST', 0); commit; "
                "select 'HOLDING' from rdb$database;\n");
    QByteArray output;
    // Each wait allows up to 10 seconds without output. If the loop ends without the marker, the
    // assertion below reports what was read.
    while (!output.contains("HOLDING") && first.waitForReadyRead(10000))
        output += first.readAll();
    ASSERT_TRUE(output.contains("HOLDING")) << output.toStdString();

    // While the file is held, the stored string fails with a "lock" I/O error. The dialog is
    // offered that same string and, with no answers queued, is cancelled.
    EXPECT_FALSE(Connect());
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(
        Errors[0].startsWith(QStringLiteral("Unable to connect the database. Error: I/O error during \"lock\"")))
        << Errors[0].toStdString();
    EXPECT_EQ(Edited, QStringList{Db.ConnectionString()});

    // Once isql-fb quits, the same stored string connects, and the row it committed is read back,
    // showing the refused attempt left the file intact.
    first.write("quit;\n");
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(10000));
    Errors.clear();
    EXPECT_TRUE(Connect());
    TQorQuery q(&Manager.Connection());
    q.SQL << QStringLiteral("SELECT MODULENAME FROM MIB_MODULES");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("FIRST"));
}
