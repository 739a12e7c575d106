// The database configuration and the connect loop.
#include "DbSettings.h"

#include "ToolsEncrypt.h"
#include "ToolsUtils.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// The INI section that holds the connection string and both administrator values.
const QString DbSection = QStringLiteral("DB");

// A function-local static, created on first use; while it is empty, DbFolder falls back to the
// program's folder.
QString& FolderOverride()
{
    static QString folder;
    return folder;
}

// The item text after its first "=", or the whole item when it has none.
QString ItemValue(const QString& item)
{
    // For example, "User_Name=QOR" gives "QOR" and "a=b=c" gives "b=c", because only the first "="
    // splits.
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? item : item.mid(eq + 1);
}

// The text before the first ";", removed from rest together with the ";".
QString NextItem(QString& rest)
{
    // For example, rest "a;b;c" gives "a" and leaves "b;c". Without a ";" the whole rest is
    // returned and rest becomes empty, so later calls return "".
    const qsizetype semi = rest.indexOf(QLatin1Char(';'));
    QString item = semi < 0 ? rest : rest.left(semi);
    rest = semi < 0 ? QString() : rest.mid(semi + 1);
    return item;
}

} // namespace

QString DbFolder()
{
    return FolderOverride().isEmpty() ? ProgramFolder() : FolderOverride();
}

void SetDbFolder(const QString& folder)
{
    FolderOverride() = AddPathDelimiter(folder);
}

QString DbIniFileName()
{
    // The name is appended directly, so the folder must already end in a path delimiter, as
    // SetDbFolder ensures.
    return DbFolder() + QStringLiteral("qor.ini");
}

QString ReadDbIniValue(const QString& section, const QString& key, const QString& def)
{
    const QString file = DbIniFileName();
    // A missing file yields def without opening any settings.
    if (!QFileInfo::exists(file))
        return def;
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(section + QLatin1Char('/') + key, def).toString();
}

void WriteDbIniValue(const QString& section, const QString& key, const QString& value)
{
    const QString file = DbIniFileName();
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(section + QLatin1Char('/') + key, value);
    // The status is checked only after sync, so a failed write to disk surfaces here as an
    // exception.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw Exception(QStringLiteral("Unable to write to %1").arg(file));
}

void ReadDbSettings(TDbSettings& settings)
{
    // Each stored value is deciphered with the same key. When a key is absent, the default text
    // goes through the cipher as well.
    settings.ConnectionString =
        CipherString(ReadDbIniValue(DbSection, QStringLiteral("Params"), DefaultSecretText), false, SecretKeyText);
    settings.AdminPassword =
        CipherString(ReadDbIniValue(DbSection, QStringLiteral("DBUParam1"), DefaultSecretText), false, SecretKeyText);
    settings.AdminUserName =
        CipherString(ReadDbIniValue(DbSection, QStringLiteral("DBUParam2"), DefaultSecretText), false, SecretKeyText);
    // An empty deciphered administrator name or password is replaced by a built-in one.
    if (settings.AdminUserName.isEmpty())
        settings.AdminUserName = QStringLiteral("ZDRBCB");
    if (settings.AdminPassword.isEmpty())
        settings.AdminPassword = QStringLiteral("rovanhelm");
}

QString BuiltInConnectionString()
{
    // This uses the same item layout as ComposeDbConnectionString, so SplitDbRegistration reads it
    // the same way.
    return QStringLiteral("DriverID=IB;\"DataBase=%1\";User_Name=QOR;Password=gox")
        .arg(DbFolder() + QStringLiteral("Data/qor.fdb"));
}

TDbRegistration SplitDbRegistration(const QString& connStr)
{
    QString rest = connStr;
    // Items are taken by position, and the first is skipped whatever it holds. Example:
    // DriverID=IB;"DataBase=C:/q.fdb";User_Name=U;Password=P gives C:/q.fdb, U and P. Items that
    // are missing give "".
    NextItem(rest); // the driver
    QString database = NextItem(rest);
    // Quotes are removed only when they enclose the whole item, and this happens before the text
    // after "=" is taken.
    if (database.size() >= 2 && database.startsWith(QLatin1Char('"')) && database.endsWith(QLatin1Char('"')))
        database = database.mid(1, database.size() - 2);
    TDbRegistration r;
    r.DatabaseFile = ItemValue(database);
    r.UserName = ItemValue(NextItem(rest));
    r.Password = ItemValue(NextItem(rest));
    return r;
}

QString ComposeDbConnectionString(const TDbRegistration& registration)
{
    // The three-argument arg fills %1 to %3 in a single pass, so a "%" inside a value is not
    // substituted again.
    return QStringLiteral("DriverID=IB;\"DataBase=%1\";User_Name=%2;Password=%3")
        .arg(registration.DatabaseFile, registration.UserName, registration.Password);
}

bool ConnectToDb(TDbSettings& settings, TQorDatabaseManager& manager, const TShowErrorFunc& showError,
                 const TEditDbRegistrationFunc& editDbRegistration)
{
    ReadDbSettings(settings);
    if (settings.ConnectionString.isEmpty())
        settings.ConnectionString = BuiltInConnectionString();
    // This records whether the working string came from the dialog, so that only such a string is
    // written back.
    bool failedBefore = false;
    for (;;) {
        try {
            // Only Exception is caught here; any other exception leaves the loop and the function.
            manager.ApplyConnectionString(settings.ConnectionString, manager.Connection());
            manager.Connection().SetConnected(true);
            break;
        } catch (const Exception& e) {
            showError(QStringLiteral("Unable to connect the database. Error: %1").arg(CleanErrorMessage(e.Message())));
            failedBefore = true;
            // The dialog edits settings.ConnectionString in place and the loop retries with it. On
            // cancel the connection stays closed.
            if (!editDbRegistration(settings.ConnectionString))
                return false;
        }
    }
    if (failedBefore) {
        try {
            // The string is enciphered with the key that ReadDbSettings deciphers with, so the
            // next start reads it.
            WriteDbIniValue(DbSection, QStringLiteral("Params"),
                            CipherString(settings.ConnectionString, true, SecretKeyText));
        } catch (const Exception& e) {
            // The program can still run on the connection it has; only the next start will ask again.
            showError(e.Message());
        }
    }
    return true;
}
