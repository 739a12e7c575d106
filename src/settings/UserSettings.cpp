// The main window's own per-user settings.
#include "UserSettings.h"

#include "RegistryStorage.h"

void LoadSettings(QString& lastOID, qint32& rightPanelWidth)
{
    // The storage holds pointers to lastOID and width, so both must stay alive until Read returns;
    // width is copied back only afterwards.
    TRegistryStorage storage(MibBrowserRegistryKey, rkCurrentUser);
    qint32 width = rightPanelWidth;
    storage.AddValue(QStringLiteral("LastOID"), vtString, &lastOID);
    storage.AddValue(QStringLiteral("pRight.Width"), vtInteger, &width);
    storage.Read();
    rightPanelWidth = width;
}

void SaveSettings(const QString& lastOID, qint32 rightPanelWidth)
{
    TRegistryStorage storage(MibBrowserRegistryKey, rkCurrentUser);
    // AddValue needs non-const pointers, so the const arguments are copied into locals that
    // outlive Write.
    QString oid = lastOID;
    qint32 width = rightPanelWidth;
    storage.AddValue(QStringLiteral("LastOID"), vtString, &oid);
    storage.AddValue(QStringLiteral("pRight.Width"), vtInteger, &width);
    storage.Write();
}
