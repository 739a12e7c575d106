// Where embedded Firebird keeps its lock files: its shared default, or a folder of the user's own.
#pragma once

#include <QString>

// Firebird's default lock folder on Unix.
extern const QString FirebirdDefaultLockFolder;

// The lock folder to put in FIREBIRD_LOCK, or empty to leave Firebird's choice alone: a FIREBIRD_LOCK already set
// is kept; root, and a user who can use the default folder, keep the default; anyone else gets
// "/tmp/firebird-<uid>". Firebird creates the default folder with mode 0770 for whoever comes first, after which
// nobody else can open any embedded database; a missing default is therefore not created by an ordinary user
// either, or a Firebird server started later would be locked out of it.
QString ChooseFirebirdLockFolder(const QString& lockVariable, uint userID, bool defaultUsable);

// Sets FIREBIRD_LOCK for this process before its first Firebird connection, creating the per-user folder with
// mode 0700; every instance run by the same user picks the same folder. Later calls do nothing.
void PrepareFirebirdLock();
