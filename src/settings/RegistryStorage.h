// Named per-user settings bound to program variables, kept with QSettings under a registry-style key path:
// "\SOFTWARE\<organisation>\<application>[\<group>...]" (on Linux a file in the user's XDG config folder).
#pragma once

#include <QString>
#include <memory>
#include <variant>
#include <vector>

class QSettings;

enum TValueType {
    vtBool,
    vtCurrency,
    vtDate,
    vtDateTime,
    vtExpandString,
    vtFloat,
    vtInteger,
    vtString,
    vtTime,
    vtSet,
    vtColor
};

enum TRegRootKey { rkCurrentUser, rkLocalMachine };

// The variable a value is read into and written from: bool for vtBool; double for vtCurrency, vtFloat and the
// date and time types (days since 1899-12-30); qint32 for vtInteger and vtColor; QString for vtString and
// vtExpandString; quint64 for the 8 bytes of vtSet.
using TRegValuePtr = std::variant<bool*, double*, qint32*, QString*, quint64*>;

struct TRegVar {
    QString Name;
    TValueType VType;
    TRegValuePtr Value;
};

// The key of the program's own settings.
extern const QString MibBrowserRegistryKey;

// QSettings for a key path under a root key, positioned in the path's group.
std::unique_ptr<QSettings> OpenRegistryKey(const QString& regPath, TRegRootKey rootKey);

class TRegistryStorage {
public:
    TRegistryStorage(const QString& regPath, TRegRootKey regKey = rkCurrentUser);

    const QString& RegPath() const { return FRegPath; }
    void SetRegPath(const QString& regPath) { FRegPath = regPath; }
    TRegRootKey RegKey() const { return FRegKey; }

    // The index of the new entry, or -1 when an entry of exactly that name exists. Raises Exception when the
    // variable's type does not suit the value type.
    int AddValue(const QString& name, TValueType type, TRegValuePtr value);
    void DeleteValue(int index);
    void DeleteValue(const QString& name);
    void ClearValues();
    int Count() const { return int(FList.size()); }
    const TRegVar& Values(int index) const { return FList[size_t(index)]; }

    // Reads every entry whose value exists into its variable; a missing key or value, or one of another type,
    // leaves the variable alone.
    void Read();
    // Writes every entry, creating the key; a key that cannot be written is left without a message.
    void Write();

private:
    QString FRegPath;
    TRegRootKey FRegKey;
    std::vector<TRegVar> FList;
};
