// SNMP profiles.
#include "ToolsSNMPProfiles.h"

#include <QCoreApplication>

// A new profile gets a translated default name and a fixed default community.
TSNMPProfile::TSNMPProfile()
    : Name(QCoreApplication::translate("TSNMPProfile", "New profile")), Community(QStringLiteral("wicker"))
{
}
