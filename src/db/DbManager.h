// The database manager: owns the program's one connection for the whole run.
#pragma once

#include "DbTools.h"

#include <QStringList>

// Splits text as a string list's delimited text does: items end at the delimiter and, outside double quotes, at
// blanks (codes 1 to 32); a double-quoted item keeps its blanks and loses its quotes ("" inside stands for one
// quote); a delimiter at the very end adds an empty item.
QStringList SplitDelimitedText(const QString& text, QChar delimiter, QChar quote = QLatin1Char('"'));

class TQorDatabaseManager {
public:
    TQorDatabaseManager();
    // Disconnects Connection, then frees both connections.
    ~TQorDatabaseManager();
    TQorDatabaseManager(const TQorDatabaseManager&) = delete;
    TQorDatabaseManager& operator=(const TQorDatabaseManager&) = delete;

    TQorConnection& Connection() { return *FConnection; }
    // Held for database upgrades; nothing in the program opens it.
    TQorConnection& DBUpgradeConnection() { return *FDBUpgradeConnection; }

    // Disconnects the connection if needed and replaces its parameters with the ";"-separated items of connStr.
    void ApplyConnectionString(const QString& connStr, TQorConnection& connection);

private:
    std::unique_ptr<TQorConnection> FConnection;
    std::unique_ptr<TQorConnection> FDBUpgradeConnection;
};

// The process-wide manager: created at start-up before the main window, freed at the end.
void CreateDatabaseManager();
TQorDatabaseManager& DatabaseManager();
void FreeDatabaseManager();
