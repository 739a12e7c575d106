// SNMPv1 message encoding and decoding (RFC 1157 section 4) and the UDP request client.
#include "SnmpClient.h"

#include "BerCodec.h"

namespace {

qint32 NumberOf(const QByteArray& text)
{
    qint32 value = 0;
    return BerTryStrToInt(text, value) ? value : 0;
}

// Counter32, Gauge32 and TimeTicks text: a signed 32-bit number, or an unsigned one up to 4294967295.
qint32 UnsignedNumberOf(const QByteArray& text)
{
    qint32 value = 0;
    if (BerTryStrToInt(text, value))
        return value;
    if (text.isEmpty())
        return 0;
    quint64 unsignedValue = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        unsignedValue = unsignedValue * 10 + quint64(c - '0');
        if (unsignedValue > 0xFFFFFFFFULL)
            return 0;
    }
    return qint32(quint32(unsignedValue));
}

QByteArray ValueContent(const TSNMPMib& mib)
{
    switch (mib.ValueType) {
    case BerType::Integer:
        return BerEncodeInteger(NumberOf(mib.Value));
    case BerType::Null:
        return QByteArray();
    case BerType::ObjectId:
        return OidTextToBer(mib.Value);
    case BerType::IpAddress:
        return IpTextToBytes(mib.Value);
    case BerType::Counter32:
    case BerType::Gauge32:
    case BerType::TimeTicks:
        return BerEncodeUnsigned(UnsignedNumberOf(mib.Value));
    default:
        return mib.Value;
    }
}

// The next item as a number. An INTEGER is read straight from its octets; any other item goes through its text,
// as BerDecodeItem gives it, with the same result.
qint32 ReadNumber(const QByteArray& buffer, qsizetype& cursor)
{
    const qsizetype size = buffer.size();
    if (cursor >= 0 && cursor <= size - 2 && buffer[cursor] == char(BerType::Integer)) {
        qsizetype contentStart = cursor + 1;
        const qint64 length = BerDecodeLength(buffer, contentStart);
        if (length <= qint64(size - contentStart)) {
            cursor = contentStart + qsizetype(length);
            return BerContentToInt32(buffer.constData() + contentStart, qsizetype(length));
        }
    }
    int type = 0;
    return NumberOf(BerDecodeItem(buffer, cursor, type));
}

} // namespace

TSNMPRec::TSNMPRec()
{
    Clear();
}

void TSNMPRec::Clear()
{
    FVersion = 0;
    FPDUType = 0;
    FErrorStatus = 0;
    FErrorIndex = 0;
    FCommunity = QByteArrayLiteral("wicker");
    FSNMPMibList.clear();
}

void TSNMPRec::MIBAdd(const QByteArray& mib, const QByteArray& value, int valueType)
{
    auto item = std::make_unique<TSNMPMib>();
    item->OID = mib;
    item->Value = value;
    item->ValueType = valueType;
    FSNMPMibList.push_back(std::move(item));
}

void TSNMPRec::MIBDelete(int index)
{
    if (index >= 0 && index < MIBCount())
        FSNMPMibList.erase(FSNMPMibList.begin() + index);
}

TSNMPMib* TSNMPRec::MIBByIndex(int index) const
{
    return index >= 0 && index < MIBCount() ? FSNMPMibList[size_t(index)].get() : nullptr;
}

QByteArray TSNMPRec::MIBGet(const QByteArray& mib) const
{
    for (const auto& item : FSNMPMibList)
        if (item->OID == mib)
            return item->Value;
    return QByteArray();
}

QByteArray TSNMPRec::EncodeBuf()
{
    // RFC 1157 section 4: Message ::= SEQUENCE { version, community, data }, the PDU holding request-id,
    // error-status, error-index and the VarBindList. Every length is known before its content is written, so the
    // datagram is built front to back in one buffer.
    QByteArray bindings;
    bindings.reserve(qsizetype(FSNMPMibList.size()) * 48);
    for (const auto& mib : FSNMPMibList) {
        const QByteArray oid = OidTextToBer(mib->OID);
        const QByteArray value = ValueContent(*mib);
        BerAppendHeader(bindings, BerType::Sequence, BerItemSize(oid.size()) + BerItemSize(value.size()));
        BerAppendHeader(bindings, BerType::ObjectId, oid.size());
        bindings += oid;
        BerAppendHeader(bindings, mib->ValueType, value.size());
        bindings += value;
    }
    const QByteArray version = BerEncodeInteger(FVersion);
    const QByteArray id = BerEncodeInteger(FID);
    const QByteArray errorStatus = BerEncodeInteger(FErrorStatus);
    const QByteArray errorIndex = BerEncodeInteger(FErrorIndex);
    const qint64 pduLength = BerItemSize(id.size()) + BerItemSize(errorStatus.size()) + BerItemSize(errorIndex.size()) +
                             BerItemSize(bindings.size());
    const qint64 messageLength = BerItemSize(version.size()) + BerItemSize(FCommunity.size()) + BerItemSize(pduLength);
    QByteArray message;
    message.reserve(qsizetype(BerItemSize(messageLength)));
    auto appendItem = [&message](int type, const QByteArray& content) {
        BerAppendHeader(message, type, content.size());
        message += content;
    };
    BerAppendHeader(message, BerType::Sequence, messageLength);
    appendItem(BerType::Integer, version);
    appendItem(BerType::OctetString, FCommunity);
    BerAppendHeader(message, FPDUType, pduLength);
    appendItem(BerType::Integer, id);
    appendItem(BerType::Integer, errorStatus);
    appendItem(BerType::Integer, errorIndex);
    appendItem(BerType::Sequence, bindings);
    FID = qint32(quint32(FID) + 1U);
    return message;
}

bool TSNMPRec::DecodeBuf(const QByteArray& buffer)
{
    Clear();
    const qsizetype size = buffer.size();
    if (size < 2 || (quint8(buffer[0]) & BerType::Constructed) == 0)
        return false;
    qsizetype cursor = 1;
    const qint64 outerLength = BerDecodeLength(buffer, cursor);
    if (outerLength > qint64(size) - 2)
        return false;

    // One cursor walks the whole message; reading a constructed item steps into it.
    int type = 0;
    FVersion = ReadNumber(buffer, cursor);
    FCommunity = BerDecodeItem(buffer, cursor, type);
    BerDecodeItemStepIn(buffer, cursor, type);
    FPDUType = type;
    FID = ReadNumber(buffer, cursor);
    FErrorStatus = ReadNumber(buffer, cursor);
    FErrorIndex = ReadNumber(buffer, cursor);
    BerDecodeItemStepIn(buffer, cursor, type);
    // The last binding starts before the outer length counted from the first byte as 1; after it the cursor
    // stands beyond the outer content.
    while (cursor + 1 < outerLength) {
        const qsizetype before = cursor;
        BerDecodeItemStepIn(buffer, cursor, type);
        const QByteArray oid = BerDecodeItem(buffer, cursor, type);
        int valueType = 0;
        const QByteArray value = BerDecodeItem(buffer, cursor, valueType);
        MIBAdd(oid, value, valueType);
        if (cursor == before)
            break;
    }
    return true;
}

TSNMPSend::TSNMPSend()
{
    SetTimeout(5000);
    SetTargetPort(QByteArrayLiteral("161"));
}

bool TSNMPSend::SendMessage(TSNMPRec& record)
{
    FBuffer = record.EncodeBuf();
    FSock.SendString(FBuffer);
    return FSock.LastError() == 0;
}

bool TSNMPSend::ReceiveMessage(TSNMPRec& record)
{
    record.Clear();
    FHostIP = QByteArrayLiteral("0.0.0.0");
    FBuffer = FSock.RecvPacket(Timeout());
    if (FSock.LastError() != 0)
        return false;
    FHostIP = FSock.GetRemoteIP();
    return record.DecodeBuf(FBuffer);
}

bool TSNMPSend::SendRequest()
{
    FSock.Bind(IPInterface(), QByteArrayLiteral("0"));
    if (FSock.LastError() != 0)
        return false;
    FSock.Connect(TargetHost(), TargetPort());
    // A failed lookup or connect keeps its own code rather than a later "not connected" from the send.
    if (FSock.LastError() != 0)
        return false;
    if (!SendMessage(FQuery))
        return false;
    return ReceiveMessage(FReply);
}

bool TSNMPSend::SendTrap()
{
    FSock.Bind(IPInterface(), QByteArrayLiteral("0"));
    if (FSock.LastError() != 0)
        return false;
    FSock.Connect(TargetHost(), TargetPort());
    if (FSock.LastError() != 0)
        return false;
    return SendMessage(FQuery);
}

bool TSNMPSend::RecvTrap()
{
    FSock.Bind(IPInterface(), TargetPort());
    if (FSock.LastError() != 0)
        return false;
    return ReceiveMessage(FReply);
}
