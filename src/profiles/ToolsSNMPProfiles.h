// SNMP profiles: named request settings (community, version, version-3 credentials) and their collection.
#pragma once

#include "ItemCollection.h"

#include <QString>

class TSNMPProfile {
public:
    TSNMPProfile();

    qint32 ID = 0;
    qint32 UserID = 0;
    QString Name;
    qint32 SNMPVer = 0; // 0 "SNMP ver. 1", 1 "SNMP ver. 2c", 2 "SNMP ver. 3"
    QString Community;
    QString Context;
    QString UserName;
    QString Password;    // plain in memory, enciphered when stored
    qint32 AuthType = 0; // 0 "None", 1 "MD5", 2 "SHA"
    qint32 PrivacyType = 0;
    bool New = false;
    bool Deleted = false;
    bool Changed = false;

    void Assign(const TSNMPProfile& source) { *this = source; }
};

class TSNMPProfiles : public TItemCollection<TSNMPProfile> {
public:
    void Assign(const TSNMPProfiles& source) { AssignItems(source); }
};
