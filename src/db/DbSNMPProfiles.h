// The profile store: SNMP profiles in the table SNMPPROFILES, passwords enciphered, deletions kept as marks.
#pragma once

#include "DbTools.h"
#include "ToolsSNMPProfiles.h"

// Replaces the collection with the live rows in ascending ID order; PWD is deciphered.
void LoadSNMPProfiles(TSNMPProfiles& profiles, TQorConnection& connection);
// Writes the Changed and Deleted profiles, last to first: a deleted one is marked in its row with the time and
// deletedBy and dropped from the collection; a changed one is updated, its row inserted first when missing.
void SaveSNMPProfiles(TSNMPProfiles& profiles, qint32 deletedBy, TQorConnection& connection);
// A row with only ID filled.
void InsertSNMPProfileRow(const TSNMPProfile& profile, TQorConnection& connection);
void SoftDeleteSNMPProfile(qint32 id, qint32 deletedBy, TQorConnection& connection);
