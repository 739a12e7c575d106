// The main window's own per-user settings: the OID selected last and the width of the right-hand panel.
#pragma once

#include <QString>

// Reads "LastOID" and "pRight.Width" from MibBrowserRegistryKey; missing values leave the arguments alone.
void LoadSettings(QString& lastOID, qint32& rightPanelWidth);
void SaveSettings(const QString& lastOID, qint32 rightPanelWidth);
