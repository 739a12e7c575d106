// Registry-style settings over QSettings.
#include "RegistryStorage.h"

#include "Exceptions.h"
#include "ToolsUtils.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>
#include <QtEndian>

const QString MibBrowserRegistryKey = QStringLiteral("\\SOFTWARE\\Vandrel\\Vandrel Mib Browser");

namespace {

// AddValue calls this before storing an entry, so the std::get calls in ReadInto and Stored always
// find the alternative they ask for. The date and time types share double with vtFloat, and
// vtColor shares qint32 with vtInteger.
bool TypeFits(TValueType type, const TRegValuePtr& value)
{
    switch (type) {
    case vtBool:
        return std::holds_alternative<bool*>(value);
    case vtCurrency:
    case vtDate:
    case vtDateTime:
    case vtFloat:
    case vtTime:
        return std::holds_alternative<double*>(value);
    case vtInteger:
    case vtColor:
        return std::holds_alternative<qint32*>(value);
    case vtString:
    case vtExpandString:
        return std::holds_alternative<QString*>(value);
    case vtSet:
        return std::holds_alternative<quint64*>(value);
    }
    // Reached only for a type value outside the enum's listed members, and such an entry is
    // refused.
    return false;
}

// Stored values come back as text from an INI file, or typed from other back ends: accept both.
void ReadInto(const TRegVar& var, const QVariant& stored)
{
    // ok stays false when the stored value does not parse, and the variable then keeps its
    // previous value: for vtInteger, "12" sets 12 while "abc" changes nothing.
    bool ok = false;
    switch (var.VType) {
    case vtBool: {
        const QString text = stored.toString();
        if (stored.typeId() == QMetaType::Bool || SameText(text, QStringLiteral("true")) ||
            SameText(text, QStringLiteral("false"))) {
            *std::get<bool*>(var.Value) = stored.toBool();
        } else {
            // The value is neither a bool nor the word true or false, so numeric text decides: "2"
            // gives true, "0" gives false, and anything else is ignored.
            const int n = stored.toInt(&ok);
            if (ok)
                *std::get<bool*>(var.Value) = n != 0;
        }
        break;
    }
    case vtCurrency:
    case vtDate:
    case vtDateTime:
    case vtFloat:
    case vtTime: {
        const double d = stored.toDouble(&ok);
        if (ok)
            *std::get<double*>(var.Value) = d;
        break;
    }
    case vtInteger:
    case vtColor: {
        const qint32 n = stored.toInt(&ok);
        if (ok)
            *std::get<qint32*>(var.Value) = n;
        break;
    }
    case vtString:
    case vtExpandString:
        *std::get<QString*>(var.Value) = stored.toString();
        break;
    case vtSet: {
        const QByteArray bytes = stored.toByteArray();
        // Only exactly 8 bytes are taken, in the little-endian order Stored writes; any other
        // length leaves the variable alone.
        if (bytes.size() == 8)
            *std::get<quint64*>(var.Value) = qFromLittleEndian<quint64>(bytes.constData());
        break;
    }
    }
}

// The inverse of ReadInto: each variable is written in its own type, and vtSet as 8 little-endian
// bytes, so Read gets back what Write stored.
QVariant Stored(const TRegVar& var)
{
    switch (var.VType) {
    case vtBool:
        return *std::get<bool*>(var.Value);
    case vtCurrency:
    case vtDate:
    case vtDateTime:
    case vtFloat:
    case vtTime:
        return *std::get<double*>(var.Value);
    case vtInteger:
    case vtColor:
        return *std::get<qint32*>(var.Value);
    case vtString:
    case vtExpandString:
        return *std::get<QString*>(var.Value);
    case vtSet: {
        QByteArray bytes(8, '\0');
        qToLittleEndian<quint64>(*std::get<quint64*>(var.Value), bytes.data());
        return bytes;
    }
    }
    return QVariant();
}

} // namespace

std::unique_ptr<QSettings> OpenRegistryKey(const QString& regPath, TRegRootKey rootKey)
{
    // Example: "\SOFTWARE\Org\App\Win\Main" splits, with empty parts dropped, into Org as
    // organisation, App as application and group "Win/Main"; a leading SOFTWARE in any letter case
    // is skipped.
    QStringList parts = regPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && SameText(parts.first(), QStringLiteral("SOFTWARE")))
        parts.removeFirst();
    const QString organisation = parts.isEmpty() ? QString() : parts.takeFirst();
    const QString application = parts.isEmpty() ? QString() : parts.takeFirst();
    // rkLocalMachine selects the system-wide scope, and rkCurrentUser the current user's.
    auto settings = std::make_unique<QSettings>(
        QSettings::NativeFormat, rootKey == rkLocalMachine ? QSettings::SystemScope : QSettings::UserScope,
        organisation, application);
    if (!parts.isEmpty())
        settings->beginGroup(parts.join(QLatin1Char('/')));
    return settings;
}

TRegistryStorage::TRegistryStorage(const QString& regPath, TRegRootKey regKey) : FRegPath(regPath), FRegKey(regKey) {}

int TRegistryStorage::AddValue(const QString& name, TValueType type, TRegValuePtr value)
{
    // The type check comes before the duplicate search, so a wrong or null variable throws even
    // when the name already exists.
    if (!TypeFits(type, value) || std::visit([](auto* p) { return p == nullptr; }, value))
        throw Exception(QStringLiteral("Invalid variable for registry value %1").arg(name));
    // Names are compared case-sensitively, and a duplicate leaves the list unchanged.
    for (const TRegVar& var : FList)
        if (var.Name == name)
            return -1;
    FList.push_back(TRegVar{name, type, value});
    return int(FList.size()) - 1;
}

void TRegistryStorage::DeleteValue(int index)
{
    if (index >= 0 && index < Count())
        FList.erase(FList.begin() + index);
}

void TRegistryStorage::DeleteValue(const QString& name)
{
    for (int i = 0; i < Count(); ++i) {
        if (FList[size_t(i)].Name == name) {
            DeleteValue(i);
            return;
        }
    }
}

void TRegistryStorage::ClearValues()
{
    // Deleting from the last index down keeps the remaining indices valid at each step.
    for (int i = Count() - 1; i >= 0; --i)
        DeleteValue(i);
}

void TRegistryStorage::Read()
{
    const auto settings = OpenRegistryKey(FRegPath, FRegKey);
    // A key without values does not exist for us: nothing is read.
    if (settings->childKeys().isEmpty())
        return;
    for (const TRegVar& var : FList) {
        const QVariant stored = settings->value(var.Name);
        // An absent value gives an invalid QVariant and is skipped, so its variable keeps whatever
        // it held before.
        if (stored.isValid())
            ReadInto(var, stored);
    }
}

void TRegistryStorage::Write()
{
    const auto settings = OpenRegistryKey(FRegPath, FRegKey);
    if (!settings->isWritable())
        return;
    for (const TRegVar& var : FList)
        settings->setValue(var.Name, Stored(var));
    // sync writes the values out before the QSettings is destroyed on return.
    settings->sync();
}
