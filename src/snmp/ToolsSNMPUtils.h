// The browser's four queries (Get, Get next, Get bulk, Get table) and their result rows. Every request is an
// SNMPv1 message carrying the profile's community; OID, host, port and values are byte strings here.
#pragma once

#include "ItemCollection.h"
#include "SnmpClient.h"
#include "ToolsSNMPProfiles.h"

#include <QByteArray>
#include <QString>

// One result row: the OID the value belongs to and the value text (bytes as ISO-8859-1 characters).
class TGetReqResult {
public:
    QString OID;
    QString Result;

    void Assign(const TGetReqResult& source)
    {
        OID = source.OID;
        Result = source.Result;
    }
};

class TGetReqResults : public TItemCollection<TGetReqResult> {
public:
    void Assign(const TGetReqResults& source) { AssignItems(source); }
};

// Sets the query's community to the profile's; nothing else of the profile reaches the request.
void ApplyProfile(TSNMPSend& client, const TSNMPProfile& profile);
// One GetNextRequest step: on success with a binding, oid and value become the reply's first binding.
bool RequestNext(TSNMPSend& client, QByteArray& oid, QByteArray& value);

bool QueryGet(const QByteArray& oid, const QByteArray& host, const QByteArray& port, const TSNMPProfile& profile,
              QByteArray& value);
bool QueryGetNext(QByteArray& oid, const QByteArray& host, const QByteArray& port, const TSNMPProfile& profile,
                  QByteArray& value);
// last - first GetNext steps from oid, one row each; oid is left where the walk stopped.
bool QueryGetBulk(QByteArray& oid, const QByteArray& host, const QByteArray& port, const TSNMPProfile& profile,
                  int last, int first, TGetReqResults& results);
// A GetNext walk of the subtree under baseOid, one row per object; results are cleared first.
bool QueryGetTable(const QByteArray& baseOid, const QByteArray& host, const QByteArray& port,
                   const TSNMPProfile& profile, TGetReqResults& results);

// True when the value holds no control byte other than tab (a single 0x00 at the very end is allowed).
bool IsTextValue(const QByteArray& value);
// The value as Get table shows it: text unchanged, anything else as two lower-case hex digits per byte.
QByteArray TableValueText(const QByteArray& value);
// True when oid is base itself or lies under it (base followed by ".").
bool OidInSubtree(const QByteArray& oid, const QByteArray& base);
// Order of OID text arc by arc as unsigned numbers (negative, 0, positive); a prefix sorts first.
int CompareOid(const QByteArray& a, const QByteArray& b);

// Receive time-out of the clients the queries create (5000 ms); tests shorten it.
int QueryTimeout();
void SetQueryTimeout(int milliseconds);
