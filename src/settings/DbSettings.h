// The database configuration: the INI file beside the program, the connection strings, and the connect loop
// that falls back to the registration dialog.
#pragma once

#include "DbManager.h"

#include <QString>
#include <functional>

// The folder holding "qor.ini" and "Data/qor.fdb": the program's folder unless a test set another one.
QString DbFolder();
// An empty folder restores the program's folder; a non-empty one gets a path delimiter added.
void SetDbFolder(const QString& folder);
QString DbIniFileName();

// The value of key in section, or def when the INI file or the key is missing.
QString ReadDbIniValue(const QString& section, const QString& key, const QString& def);
// Writes the value, creating the file and the section when needed; raises Exception "Unable to write to <file>".
void WriteDbIniValue(const QString& section, const QString& key, const QString& value);

struct TDbSettings {
    QString ConnectionString;
    QString AdminUserName;
    QString AdminPassword;
};

// Reads and deciphers Params, DBUParam1 and DBUParam2 of section "DB"; the cipher's exceptions pass through.
void ReadDbSettings(TDbSettings& settings);

// DriverID=IB;"DataBase=<DbFolder()>Data/qor.fdb";User_Name=QOR;Password=gox
QString BuiltInConnectionString();

// What the registration dialog edits.
struct TDbRegistration {
    QString DatabaseFile;
    QString UserName;
    QString Password;
};
// The items after the driver item, in order database, user name, password, each the text after its first "="
// (the database item without its enclosing double quotes).
TDbRegistration SplitDbRegistration(const QString& connStr);
// DriverID=IB;"DataBase=<file>";User_Name=<user>;Password=<password>
QString ComposeDbConnectionString(const TDbRegistration& registration);

using TShowErrorFunc = std::function<void(const QString& message)>;
// Shows the registration dialog for connStr; true, with connStr replaced, when the user confirms.
using TEditDbRegistrationFunc = std::function<bool(QString& connStr)>;

// Opens the manager's Connection with the configured or built-in connection string. Each failure shows
// "Unable to connect the database. Error: <cleaned message>" and the registration dialog; false when the user
// cancels it. A string that worked only after a failure is stored enciphered in the INI file; when that write
// fails, the error is shown and the open connection is kept.
bool ConnectToDb(TDbSettings& settings, TQorDatabaseManager& manager, const TShowErrorFunc& showError,
                 const TEditDbRegistrationFunc& editDbRegistration);
