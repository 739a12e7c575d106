// BER codec for SNMPv1: lengths, integers, OIDs and the absorbing item decoder.
#include "BerCodec.h"

namespace {

// Big-endian bytes of a value with no leading zero bytes; 0 gives one byte 0x00.
QByteArray BigEndianBytes(quint64 value)
{
    int count = 1;
    while (count < 8 && (value >> (8 * count)) != 0)
        ++count;
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = char((value >> (8 * (count - 1 - i))) & 0xFF);
    return bytes;
}

// X.690 8.1.3.4 short form below 128, else 8.1.3.5 long form: 0x80 + n, then n length octets.
void AppendLength(QByteArray& out, qint64 length)
{
    if (length < 0x80) {
        out += char(length < 0 ? 0 : length);
        return;
    }
    const QByteArray bytes = BigEndianBytes(quint64(length));
    out += char(0x80 + bytes.size());
    out += bytes;
}

// Appends one sub-identifier in base 128 (X.690 8.19.2): most significant group first, bit 8 set on every
// octet but the last.
void AppendSubId(QByteArray& out, quint64 value)
{
    char groups[10];
    int count = 0;
    do {
        groups[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out += char(0x80 | groups[--count]);
    out += groups[0];
}

// Appends the decimal text of an unsigned number.
void AppendNumber(QByteArray& out, quint32 value)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        out += digits[--count];
}

// An OID arc as text: digits only, at most 2^32 - 1 (RFC 2578 section 7.1.3); anything else counts as 0.
quint32 ArcValue(const char* begin, const char* end)
{
    if (begin == end)
        return 0;
    quint64 value = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + quint64(*p - '0');
        if (value > 0xFFFFFFFFULL)
            return 0;
    }
    return quint32(value);
}

QByteArray DecodeItem(const QByteArray& buffer, qsizetype& cursor, int& type, bool copyConstructed)
{
    type = BerType::Null;
    const qsizetype size = buffer.size();
    if (cursor < 0 || cursor > size - 2)
        return QByteArray();
    type = quint8(buffer[cursor]);
    ++cursor;
    const qint64 length = BerDecodeLength(buffer, cursor);
    // The decoded length is checked against what remains, never added to the cursor first: a length that
    // wraps or exceeds the buffer reads as a truncated item.
    if (length > qint64(size - cursor))
        return QByteArray();
    if (type & BerType::Constructed)
        return copyConstructed ? buffer.mid(cursor, qsizetype(length)) : QByteArray();

    const auto* content = reinterpret_cast<const quint8*>(buffer.constData() + cursor);
    const qsizetype count = qsizetype(length);
    cursor += count;
    switch (type) {
    case BerType::Boolean:
    case BerType::Integer:
    case BerType::Enumerated: {
        if (count == 0)
            return QByteArrayLiteral("0");
        return QByteArray::number(BerContentToInt32(reinterpret_cast<const char*>(content), count));
    }
    case BerType::Counter32:
    case BerType::Gauge32:
    case BerType::TimeTicks: {
        quint32 value = 0;
        for (qsizetype i = 0; i < count; ++i)
            value = (value << 8) | content[i];
        return QByteArray::number(value);
    }
    case BerType::ObjectId:
        return OidBerToText(QByteArray::fromRawData(reinterpret_cast<const char*>(content), count));
    case BerType::IpAddress: {
        QByteArray text;
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                text += '.';
            AppendNumber(text, content[i]);
        }
        return text;
    }
    case BerType::Null:
        return QByteArray();
    default:
        return QByteArray(reinterpret_cast<const char*>(content), count);
    }
}

} // namespace

QByteArray BerEncodeLength(qint64 length)
{
    QByteArray bytes;
    AppendLength(bytes, length);
    return bytes;
}

qint64 BerDecodeLength(const QByteArray& buffer, qsizetype& cursor)
{
    const qsizetype size = buffer.size();
    if (cursor < 0 || cursor >= size)
        return BerLengthUnavailable;
    const quint8 first = quint8(buffer[cursor]);
    ++cursor;
    if (first < 0x80)
        return first;
    // 0x80 alone is the indefinite form (X.690 8.1.3.6), which SNMP does not use: it reads as length 0.
    const int count = first & 0x7F;
    qint64 length = 0;
    for (int i = 0; i < count; ++i) {
        if (cursor >= size)
            return BerLengthUnavailable;
        if (length != BerLengthUnavailable)
            length =
                length > (BerLengthUnavailable >> 8) ? BerLengthUnavailable : (length << 8) | quint8(buffer[cursor]);
        ++cursor;
    }
    return length;
}

QByteArray BerEncodeInteger(qint32 value)
{
    if (value < 0) {
        // Always the four octets of the 32-bit two's complement.
        const quint32 bits = quint32(value);
        QByteArray bytes(4, 0);
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((bits >> (24 - 8 * i)) & 0xFF);
        return bytes;
    }
    QByteArray bytes = BigEndianBytes(quint32(value));
    if (quint8(bytes[0]) >= 0x80)
        bytes.prepend('\0'); // X.690 8.3.2: keep the sign bit clear for a non-negative value
    return bytes;
}

QByteArray BerEncodeUnsigned(qint32 value)
{
    // Counter32, Gauge32 and TimeTicks are sent without a leading zero octet. With the top bit set all four
    // octets are needed, so the value reads back unchanged as an unsigned number.
    const quint32 bits = quint32(value);
    if (bits & 0x80000000U)
        return BigEndianBytes(bits);
    return BigEndianBytes(bits & 0x7FFFFFFFU);
}

QByteArray BerEncodeObject(const QByteArray& content, int type)
{
    QByteArray item;
    item.reserve(content.size() + 10);
    BerAppendHeader(item, type, content.size());
    item += content;
    return item;
}

void BerAppendHeader(QByteArray& out, int type, qint64 length)
{
    out += char(quint8(type));
    AppendLength(out, length);
}

qint64 BerItemSize(qint64 contentLength)
{
    int lengthOctets = 1;
    if (contentLength >= 0x80)
        for (quint64 rest = quint64(contentLength); rest != 0; rest >>= 8)
            ++lengthOctets;
    return 1 + lengthOctets + contentLength;
}

qint32 BerContentToInt32(const char* content, qsizetype count)
{
    // X.690 8.3: two's complement, big-endian. A negative number is read with every octet inverted, which
    // gives -(value + 1).
    if (count <= 0)
        return 0;
    const auto* octets = reinterpret_cast<const quint8*>(content);
    const bool negative = octets[0] >= 0x80;
    quint32 value = 0;
    for (qsizetype i = 0; i < count; ++i)
        value = (value << 8) | (negative ? quint8(~octets[i]) : octets[i]);
    return qint32(negative ? ~value : value);
}

QByteArray BerDecodeItem(const QByteArray& buffer, qsizetype& cursor, int& type)
{
    return DecodeItem(buffer, cursor, type, true);
}

QByteArray BerDecodeItemStepIn(const QByteArray& buffer, qsizetype& cursor, int& type)
{
    return DecodeItem(buffer, cursor, type, false);
}

QByteArray OidEncodeSubId(quint64 value)
{
    QByteArray bytes;
    AppendSubId(bytes, value);
    return bytes;
}

quint32 OidDecodeSubId(const QByteArray& buffer, qsizetype& cursor)
{
    quint32 value = 0;
    while (cursor >= 0 && cursor < buffer.size()) {
        const quint8 b = quint8(buffer[cursor]);
        ++cursor;
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0)
            break;
    }
    return value;
}

QByteArray OidTextToBer(const QByteArray& text)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    auto nextArc = [&]() -> quint32 {
        const char* dot = p;
        while (dot != end && *dot != '.')
            ++dot;
        const quint32 arc = ArcValue(p, dot);
        p = dot == end ? end : dot + 1;
        return arc;
    };
    // X.690 8.19.4: the first two arcs share one sub-identifier, 40 * X + Y.
    const quint64 x = nextArc();
    const quint64 y = p != end ? nextArc() : 0;
    QByteArray bytes;
    bytes.reserve(text.size());
    AppendSubId(bytes, 40 * x + y);
    while (p != end)
        AppendSubId(bytes, nextArc());
    return bytes;
}

QByteArray OidBerToText(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QByteArray();
    qsizetype cursor = 0;
    const quint32 first = OidDecodeSubId(bytes, cursor);
    QByteArray text;
    text.reserve(bytes.size() * 3 + 4);
    // X.690 8.19.4: arcs 0 and 1 take second arcs below 40; everything from 80 up belongs to arc 2.
    const quint32 top = first < 40 ? 0 : first < 80 ? 1 : 2;
    AppendNumber(text, top);
    text += '.';
    AppendNumber(text, first - 40 * top);
    while (cursor < bytes.size()) {
        text += '.';
        AppendNumber(text, OidDecodeSubId(bytes, cursor));
    }
    return text;
}

QByteArray IpTextToBytes(const QByteArray& text)
{
    QByteArray bytes;
    qsizetype pos = 0;
    for (int i = 0; i < 4; ++i) {
        qsizetype dot = text.indexOf('.', pos);
        if (dot < 0)
            dot = text.size();
        const QByteArray part = text.mid(pos, dot - pos).trimmed();
        pos = dot < text.size() ? dot + 1 : text.size();
        // A part that is not a number from 0 to 255 is not an address octet: it gives 0.
        qint32 value = 0;
        if (!BerTryStrToInt(part, value) || value < 0 || value > 255)
            value = 0;
        bytes += char(value);
    }
    return bytes;
}

bool BerTryStrToInt(const QByteArray& text, qint32& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size())
        return false;
    qint64 acc = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        acc = acc * 10 + (c - '0');
        if (acc > (negative ? 2147483648LL : 2147483647LL))
            return false;
    }
    value = qint32(negative ? -acc : acc);
    return true;
}
