// A fresh Firebird database file made from the project's schema for one test, removed afterwards. Qt Core only,
// so that both GoogleTest and Qt Test executables can use it.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TTempDatabase {
public:
    // Copies a database that scripts/create-db made once per process into a new temporary folder whose name
    // contains a blank; Valid() tells whether that worked and Error() why not.
    TTempDatabase();
    ~TTempDatabase();
    TTempDatabase(const TTempDatabase&) = delete;
    TTempDatabase& operator=(const TTempDatabase&) = delete;

    bool Valid() const { return !FPath.isEmpty(); }
    const QString& Error() const { return FError; }
    // The database file and the folder it is in.
    const QString& Path() const { return FPath; }
    QString Folder() const;
    // DriverID=IB;"DataBase=<path>";User_Name=<user>;Password=<password>
    QString ConnectionString(const QString& userName = QStringLiteral("QOR"),
                             const QString& password = QStringLiteral("gox")) const;

    // Runs scripts/create-db for target; empty on success, else the script's output.
    static QString CreateDatabaseFile(const QString& target);

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString FPath;
    QString FError;
};
