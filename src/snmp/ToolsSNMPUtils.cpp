// Browser queries built from GetRequest and GetNextRequest exchanges of one client each.
#include "ToolsSNMPUtils.h"

#include "BerCodec.h"

namespace {

int& QueryTimeoutValue()
{
    static int timeout = 5000;
    return timeout;
}

// A client for one query, freed by its owner also when an exception passes.
void SetUpClient(TSNMPSend& client, const QByteArray& host, const QByteArray& port, const TSNMPProfile& profile)
{
    client.SetTimeout(QueryTimeout());
    ApplyProfile(client, profile);
    client.SetTargetHost(host);
    client.SetTargetPort(port);
}

void RaiseSocketError(TSNMPSend& client)
{
    const int code = client.Sock().LastError();
    if (code != 0)
        throw ESocketError(code, client.Sock().LastErrorDesc());
}

void AddRow(TGetReqResults& results, const QByteArray& oid, const QByteArray& value)
{
    TGetReqResult* row = results.Add();
    row->OID = QString::fromLatin1(oid);
    row->Result = QString::fromLatin1(value);
}

} // namespace

int QueryTimeout()
{
    return QueryTimeoutValue();
}

void SetQueryTimeout(int milliseconds)
{
    QueryTimeoutValue() = milliseconds;
}

void ApplyProfile(TSNMPSend& client, const TSNMPProfile& profile)
{
    client.Query().SetCommunity(profile.Community.toLatin1());
}

bool RequestNext(TSNMPSend& client, QByteArray& oid, QByteArray& value)
{
    TSNMPRec& query = client.Query();
    const QByteArray community = query.Community();
    query.Clear();
    query.SetCommunity(community);
    // EncodeBuf advances the id once more, so the GetNextRequests of one client carry 2, 4, 6 ...
    query.SetID(qint32(quint32(query.ID()) + 1U));
    query.SetPDUType(PduType::GetNextRequest);
    query.MIBAdd(oid, QByteArray(), BerType::Null);
    const bool ok = client.SendRequest();
    value.clear();
    if (ok && client.Reply().MIBCount() > 0) {
        const TSNMPMib* first = client.Reply().MIBByIndex(0);
        oid = first->OID;
        value = first->Value;
    }
    return ok;
}

bool QueryGet(const QByteArray& oid, const QByteArray& host, const QByteArray& port, const TSNMPProfile& profile,
              QByteArray& value)
{
    TSNMPSend client;
    client.Query().Clear();
    SetUpClient(client, host, port, profile);
    client.Query().SetPDUType(PduType::GetRequest);
    client.Query().MIBAdd(oid, QByteArray(), BerType::Null);
    client.Sock().SetRaiseExcept(true);
    const bool ok = client.SendRequest();
    value.clear();
    if (ok)
        value = client.Reply().MIBGet(oid);
    return ok;
}

bool QueryGetNext(QByteArray& oid, const QByteArray& host, const QByteArray& port, const TSNMPProfile& profile,
                  QByteArray& value)
{
    TSNMPSend client;
    SetUpClient(client, host, port, profile);
    client.Sock().SetRaiseExcept(true);
    return RequestNext(client, oid, value);
}

bool QueryGetBulk(QByteArray& oid, const QByteArray& host, const QByteArray& port, const TSNMPProfile& profile,
                  int last, int first, TGetReqResults& results)
{
    bool ok = true;
    TSNMPSend client;
    SetUpClient(client, host, port, profile);
    QByteArray value;
    for (qint64 step = first; step < qint64(last); ++step) {
        value.clear();
        if (ok)
            ok = RequestNext(client, oid, value);
        // No stop at the end of the MIB: an agent's echo of the last OID repeats in the remaining rows.
        AddRow(results, oid, value);
    }
    RaiseSocketError(client);
    return ok;
}

bool QueryGetTable(const QByteArray& baseOid, const QByteArray& host, const QByteArray& port,
                   const TSNMPProfile& profile, TGetReqResults& results)
{
    results.Clear();
    TSNMPSend client;
    SetUpClient(client, host, port, profile);
    QByteArray current = baseOid;
    QByteArray previous;
    QByteArray value;
    bool ok = false;
    for (;;) {
        ok = RequestNext(client, current, value);
        // The agent echoed the requested OID (RFC 1157 noSuchName at the end of its MIB) or the step failed
        // and left it unchanged.
        if (current == previous)
            return ok;
        // A GetNext answer must lie after the OID asked for (RFC 1157 section 4.1.3); an agent that goes back
        // would otherwise keep the walk going for ever.
        if (ok && CompareOid(current, previous.isEmpty() ? baseOid : previous) <= 0)
            return ok;
        if (!OidInSubtree(current, baseOid))
            break;
        AddRow(results, current, TableValueText(value));
        previous = current;
        if (!ok)
            break;
    }
    RaiseSocketError(client);
    return ok;
}

bool IsTextValue(const QByteArray& value)
{
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const quint8 b = quint8(value[i]);
        if (b <= 0x1F && b != 0x09 && !(b == 0 && i == size - 1))
            return false;
    }
    return true;
}

QByteArray TableValueText(const QByteArray& value)
{
    return IsTextValue(value) ? value : value.toHex();
}

bool OidInSubtree(const QByteArray& oid, const QByteArray& base)
{
    if (!oid.startsWith(base))
        return false;
    return oid.size() == base.size() || base.endsWith('.') || oid[base.size()] == '.';
}

int CompareOid(const QByteArray& a, const QByteArray& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    auto nextArc = [](const QByteArray& text, qsizetype& pos) {
        quint64 arc = 0;
        while (pos < text.size() && text[pos] != '.') {
            const char c = text[pos];
            if (c >= '0' && c <= '9' && arc < (Q_UINT64_C(1) << 59))
                arc = arc * 10 + quint64(c - '0');
            ++pos;
        }
        if (pos < text.size())
            ++pos; // past the "."
        return arc;
    };
    while (i < a.size() && j < b.size()) {
        const quint64 x = nextArc(a, i);
        const quint64 y = nextArc(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
