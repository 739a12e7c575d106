// BER (ITU-T X.690) encoding and decoding as far as SNMPv1 messages need it, and OID text in both directions.
// Every buffer, content and value is a byte string; a cursor is the 0-based index of the next byte to read.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Tag bytes known by number (X.690 8.x for the universal types, RFC 1155 section 3.2.3 for the SMI application
// types, RFC 2578 section 7.1 for Counter64).
namespace BerType {
constexpr int Boolean = 0x01;
constexpr int Integer = 0x02;
constexpr int OctetString = 0x04;
constexpr int Null = 0x05;
constexpr int ObjectId = 0x06;
constexpr int Enumerated = 0x0A;
constexpr int Sequence = 0x30;
constexpr int IpAddress = 0x40;
constexpr int Counter32 = 0x41;
constexpr int Gauge32 = 0x42;
constexpr int TimeTicks = 0x43;
constexpr int Opaque = 0x44;
constexpr int Counter64 = 0x46;
constexpr int Constructed = 0x20; // X.690 8.1.2.5: bit 6 of the identifier octet
} // namespace BerType

// PDU tags of RFC 1157 section 4.1 (context-specific, constructed).
namespace PduType {
constexpr int GetRequest = 0xA0;
constexpr int GetNextRequest = 0xA1;
constexpr int GetResponse = 0xA2;
constexpr int SetRequest = 0xA3;
constexpr int Trap = 0xA4;
} // namespace PduType

// What BerDecodeLength gives for a length whose octets are missing or that does not fit in 62 bits; it is larger
// than any buffer, so the item it belongs to reads as truncated.
constexpr qint64 BerLengthUnavailable = Q_INT64_C(0x3FFFFFFFFFFFFFFF);

QByteArray BerEncodeLength(qint64 length);
qint64 BerDecodeLength(const QByteArray& buffer, qsizetype& cursor);
QByteArray BerEncodeInteger(qint32 value);
QByteArray BerEncodeUnsigned(qint32 value);
QByteArray BerEncodeObject(const QByteArray& content, int type);
// The parts of BerEncodeObject for building nested items in one buffer: the type and length octets, and the size
// of a whole item with content of the given length.
void BerAppendHeader(QByteArray& out, int type, qint64 length);
qint64 BerItemSize(qint64 contentLength);
// An INTEGER's content octets as a 32-bit number (X.690 8.3; longer contents keep their last 32 bits).
qint32 BerContentToInt32(const char* content, qsizetype count);
// Reads one item at the cursor. A constructed item (SEQUENCE, PDU) returns its content and leaves the cursor on
// the content's first byte, so the next call reads its first inner item. Never reads outside the buffer.
QByteArray BerDecodeItem(const QByteArray& buffer, qsizetype& cursor, int& type);
// As BerDecodeItem, but a constructed item only steps in and returns empty text (no copy of its content).
QByteArray BerDecodeItemStepIn(const QByteArray& buffer, qsizetype& cursor, int& type);

QByteArray OidEncodeSubId(quint64 value);
quint32 OidDecodeSubId(const QByteArray& buffer, qsizetype& cursor);
QByteArray OidTextToBer(const QByteArray& text);
QByteArray OidBerToText(const QByteArray& bytes);
QByteArray IpTextToBytes(const QByteArray& text);

// Decimal text of a signed 32-bit number (an optional sign, then digits); false for anything else.
bool BerTryStrToInt(const QByteArray& text, qint32& value);
