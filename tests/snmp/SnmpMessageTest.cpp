// SNMPv1 message record: fields, defaults, the byte-exact encoding, and decoding of good and damaged datagrams.
#include "BerCodec.h"
#include "SnmpClient.h"
#include "SnmpTestUtil.h"

#include <gtest/gtest.h>

namespace {

const QByteArray SysDescr0 = QByteArrayLiteral("1.3.6.1.2.1.1.1.0");

// The GetRequest for sysDescr.0 of a fresh record: RFC 1157 framing with the community "wicker".
const char* const SysDescrGetRequest = "30 26 02 01 00 04 06 77 69 63 6B 65 72"
                                       " A0 19 02 01 01 02 01 00 02 01 00"
                                       " 30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00";

// A new record is expected to start at version 0, PDU type 0, request id 1 and community "wicker",
// with no bindings. The encoding tables below rely on these defaults, since they set only the PDU
// type and the bindings.
TEST(SnmpRecTest, FreshRecordHasTheDefaults)
{
    TSNMPRec rec;
    EXPECT_EQ(rec.Version(), 0);
    EXPECT_EQ(rec.PDUType(), 0);
    EXPECT_EQ(rec.ID(), 1);
    EXPECT_EQ(rec.ErrorStatus(), 0);
    EXPECT_EQ(rec.ErrorIndex(), 0);
    EXPECT_EQ(rec.Community(), QByteArray("wicker"));
    EXPECT_EQ(rec.MIBCount(), 0);
}

// Type 5 (NULL) with an empty value is the form a query binding takes. The expected datagram is
// the whole constant above, so every default field of a fresh record appears in it byte for byte.
TEST(SnmpRecTest, EncodesTheFortyByteGetRequest)
{
    TSNMPRec rec;
    rec.SetPDUType(0xA0);
    rec.MIBAdd(SysDescr0, QByteArray(), 5);
    const QByteArray datagram = rec.EncodeBuf();
    EXPECT_EQ(datagram.size(), 40);
    EXPECT_EQ(datagram, Hex(SysDescrGetRequest));
    // EncodeBuf writes the current id and then advances it. The datagram carries 1 and the record
    // now holds 2.
    EXPECT_EQ(rec.ID(), 2);
}

// Clear does not reset the counter. So two encodings around a Clear carry ids 1 and 2 and leave
// the record at 3. Decoding each datagram into a separate record reads back the id that was sent.
TEST(SnmpRecTest, RequestIdCountsOnAcrossClear)
{
    TSNMPRec rec;
    rec.SetPDUType(0xA0);
    rec.MIBAdd(SysDescr0, QByteArray(), 5);
    const QByteArray first = rec.EncodeBuf();
    rec.Clear();
    rec.SetPDUType(0xA0);
    rec.MIBAdd(SysDescr0, QByteArray(), 5);
    const QByteArray second = rec.EncodeBuf();
    TSNMPRec decoded;
    ASSERT_TRUE(decoded.DecodeBuf(first));
    EXPECT_EQ(decoded.ID(), 1);
    ASSERT_TRUE(decoded.DecodeBuf(second));
    EXPECT_EQ(decoded.ID(), 2);
    EXPECT_EQ(rec.ID(), 3);
}

// Every field set before Clear returns to its fresh default except the id, which stays 77. That
// kept id is what lets the counter run on across Clear in the test above.
TEST(SnmpRecTest, ClearResetsEverythingButTheId)
{
    TSNMPRec rec;
    rec.SetVersion(1);
    rec.SetPDUType(0xA1);
    rec.SetID(77);
    rec.SetErrorStatus(2);
    rec.SetErrorIndex(1);
    rec.SetCommunity("secret");
    rec.MIBAdd(SysDescr0, "x", 4);
    rec.Clear();
    EXPECT_EQ(rec.Version(), 0);
    EXPECT_EQ(rec.PDUType(), 0);
    EXPECT_EQ(rec.ID(), 77);
    EXPECT_EQ(rec.ErrorStatus(), 0);
    EXPECT_EQ(rec.ErrorIndex(), 0);
    EXPECT_EQ(rec.Community(), QByteArray("wicker"));
    EXPECT_EQ(rec.MIBCount(), 0);
}

// The bulk parameters have no fields of their own. Non-repeaters is stored where the error status
// is kept and max-repetitions where the error index is kept, so each is read back through the
// error getter.
TEST(SnmpRecTest, BulkNamesShareTheErrorFields)
{
    TSNMPRec rec;
    rec.SetNonRepeaters(3);
    rec.SetMaxRepetitions(9);
    EXPECT_EQ(rec.ErrorStatus(), 3);
    EXPECT_EQ(rec.ErrorIndex(), 9);
}

// The list keeps duplicate OIDs in insertion order, and MIBGet returns the value of the first
// exact text match. Deleting index 0 therefore makes the second binding for the same OID the
// visible one. Indexes out of range in either direction give nullptr from MIBByIndex and leave the
// list unchanged in MIBDelete.
TEST(SnmpRecTest, BindingListOperations)
{
    TSNMPRec rec;
    rec.MIBAdd("1.3.6.1.2.1.1.1.0", "descr", 4);
    rec.MIBAdd("1.3.6.1.2.1.1.3.0", "42", 0x43);
    rec.MIBAdd("1.3.6.1.2.1.1.1.0", "second", 4);
    ASSERT_EQ(rec.MIBCount(), 3);
    EXPECT_EQ(rec.MIBGet("1.3.6.1.2.1.1.1.0"), QByteArray("descr"));
    EXPECT_EQ(rec.MIBGet("1.3.6.1.2.1.1.1"), QByteArray()); // no trailing .0: no binding
    EXPECT_EQ(rec.MIBGet("1.3.6.1.2.1.1.3.0"), QByteArray("42"));
    ASSERT_NE(rec.MIBByIndex(1), nullptr);
    EXPECT_EQ(rec.MIBByIndex(1)->ValueType, 0x43);
    EXPECT_EQ(rec.MIBByIndex(-1), nullptr);
    EXPECT_EQ(rec.MIBByIndex(3), nullptr);
    rec.MIBDelete(3);
    rec.MIBDelete(-1);
    EXPECT_EQ(rec.MIBCount(), 3);
    rec.MIBDelete(0);
    EXPECT_EQ(rec.MIBCount(), 2);
    EXPECT_EQ(rec.MIBGet("1.3.6.1.2.1.1.1.0"), QByteArray("second"));
}

// ---- Encoding of one binding per value type ----

struct BindingCase {
    // CaseName uses this as the gtest case name, so it must be unique in its table and made only
    // of letters, digits and underscores.
    const char* Name;
    // The value type passed to MIBAdd. In every row it is also the first byte of ValueItem, the
    // tag written before the value.
    int Type;
    // The value as MIBAdd takes it; how it is turned into bytes depends on Type.
    QByteArray Value;
    const char* ValueItem; // the value's item as it must appear after the OID
};

class SnmpEncodeBindingTest : public testing::TestWithParam<BindingCase> {};

TEST_P(SnmpEncodeBindingTest, EncodesValueByType)
{
    const BindingCase& c = GetParam();
    TSNMPRec rec;
    rec.SetPDUType(0xA3);
    rec.MIBAdd("1.3.6.1", c.Value, c.Type);
    const QByteArray datagram = rec.EncodeBuf();
    const QByteArray oidItem = Hex("06 03 2B 06 01");
    const QByteArray binding = BerEncodeObject(oidItem + Hex(c.ValueItem), 0x30);
    EXPECT_TRUE(datagram.endsWith(BerEncodeObject(binding, 0x30))) << testing::PrintToString(datagram);
}

// The rows set the conversion rules. Numeric text that is not a number, or an Integer beyond the
// signed 32-bit range, encodes as a single zero byte. Counter, Gauge and TimeTicks accept the full
// unsigned 32-bit range, and Gauge also takes "-1". NULL drops its value, and octet strings,
// Boolean and Opaque pass their bytes through unchanged, NUL included.
INSTANTIATE_TEST_SUITE_P(Cases, SnmpEncodeBindingTest,
                         testing::Values(BindingCase{"Integer", 2, "-129", "02 04 FF FF FF 7F"},
                                         BindingCase{"IntegerNotANumberIsZero", 2, "12a", "02 01 00"},
                                         BindingCase{"IntegerOutOfRangeIsZero", 2, "2147483648", "02 01 00"},
                                         BindingCase{"Null", 5, "ignored", "05 00"},
                                         BindingCase{"ObjectId", 6, "1.3.6.1.4.1.311", "06 07 2B 06 01 04 01 82 37"},
                                         BindingCase{"IpAddress", 0x40, "192.168.0.1", "40 04 C0 A8 00 01"},
                                         BindingCase{"Counter32", 0x41, "200", "41 01 C8"},
                                         BindingCase{"Gauge32Negative", 0x42, "-1", "42 04 FF FF FF FF"},
                                         BindingCase{"TimeTicksAbove31Bits", 0x43, "4294967295", "43 04 FF FF FF FF"},
                                         BindingCase{"TimeTicksNotANumberIsZero", 0x43, "soon", "43 01 00"},
                                         BindingCase{"OctetStringRaw", 4, QByteArray("a\0b", 3), "04 03 61 00 62"},
                                         BindingCase{"BooleanBytesUnchanged", 1, "1", "01 01 31"},
                                         BindingCase{"OpaqueRaw", 0x44, "\x9F", "44 01 9F"}),
                         CaseName());

// With no bindings, the list is still written as an empty sequence (30 00) at the end rather than
// left out.
TEST(SnmpRecTest, EmptyBindingListEncodesAsEmptySequence)
{
    TSNMPRec rec;
    rec.SetPDUType(0xA0);
    EXPECT_EQ(rec.EncodeBuf(), Hex("30 18 02 01 00 04 06 77 69 63 6B 65 72 A0 0B 02 01 01 02 01 00 02 01 00 30 00"));
}

// The community (300 bytes) and the first value (200 bytes) are longer than 127 bytes, so they
// need long-form BER lengths. Each converting value type appears once. The test expects every OID,
// value text and type back unchanged, so encoding and decoding must be exact inverses for these
// inputs.
TEST(SnmpRecTest, EncodeDecodeRoundTrip)
{
    TSNMPRec rec;
    rec.SetPDUType(0xA2);
    rec.SetID(123456);
    rec.SetErrorStatus(2);
    rec.SetErrorIndex(3);
    rec.SetCommunity(QByteArray(300, 'c'));
    rec.MIBAdd("1.3.6.1.2.1.1.1.0", QByteArray(200, 'd'), 4);
    rec.MIBAdd("1.3.6.1.2.1.1.3.0", "4294967295", 0x43);
    rec.MIBAdd("1.3.6.1.2.1.4.20.1.1.127.0.0.1", "127.0.0.1", 0x40);
    rec.MIBAdd("1.3.6.1.2.1.1.2.0", "1.3.6.1.4.1.8072.3.2.10", 6);
    rec.MIBAdd("1.3.6.1.2.1.2.1.0", "-5", 2);
    TSNMPRec decoded;
    ASSERT_TRUE(decoded.DecodeBuf(rec.EncodeBuf()));
    EXPECT_EQ(decoded.Version(), 0);
    EXPECT_EQ(decoded.PDUType(), 0xA2);
    EXPECT_EQ(decoded.ID(), 123456);
    EXPECT_EQ(decoded.ErrorStatus(), 2);
    EXPECT_EQ(decoded.ErrorIndex(), 3);
    EXPECT_EQ(decoded.Community(), QByteArray(300, 'c'));
    ASSERT_EQ(decoded.MIBCount(), rec.MIBCount());
    for (int i = 0; i < rec.MIBCount(); ++i) {
        EXPECT_EQ(decoded.MIBByIndex(i)->OID, rec.MIBByIndex(i)->OID);
        EXPECT_EQ(decoded.MIBByIndex(i)->Value, rec.MIBByIndex(i)->Value);
        EXPECT_EQ(decoded.MIBByIndex(i)->ValueType, rec.MIBByIndex(i)->ValueType);
    }
}

// ---- Decoding ----

// A GetResponse as net-snmp's agent sends it: error-status 2 (noSuchName), error-index 1, the binding echoed.
const char* const NoSuchNameResponse = "30 29 02 01 00 04 06 77 69 63 6B 65 72"
                                       " A2 1C 02 04 00 00 30 39 02 01 02 02 01 01"
                                       " 30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00";

// The reply carries request id 12345, error status 2 and index 1. Its NULL binding decodes to type
// 5 with an empty value.
TEST(SnmpRecDecodeTest, NoSuchNameResponseDecodesWithItsBinding)
{
    TSNMPRec rec;
    ASSERT_TRUE(rec.DecodeBuf(Hex(NoSuchNameResponse)));
    EXPECT_EQ(rec.PDUType(), 0xA2);
    EXPECT_EQ(rec.ID(), 12345);
    EXPECT_EQ(rec.ErrorStatus(), 2);
    EXPECT_EQ(rec.ErrorIndex(), 1);
    ASSERT_EQ(rec.MIBCount(), 1);
    EXPECT_EQ(rec.MIBByIndex(0)->OID, SysDescr0);
    EXPECT_EQ(rec.MIBByIndex(0)->Value, QByteArray());
    EXPECT_EQ(rec.MIBByIndex(0)->ValueType, 5);
}

struct DecodeCase {
    const char* Name;
    QByteArray Buffer;
    bool Ok;
    // The id after DecodeBuf. It is 99, the preset id, where the buffer is rejected, because
    // clearing keeps the id. It is 0 where the buffer is accepted but no request id is read from
    // it.
    int Id;
    // The OIDs of the record's bindings after DecodeBuf, in order; Values holds their values at
    // the same positions.
    QList<QByteArray> Oids; // the bindings decoded
    QList<QByteArray> Values;
};

class SnmpDecodeBufTest : public testing::TestWithParam<DecodeCase> {};

// The record is first loaded with a community, an id and a binding, so the test shows what
// DecodeBuf clears. The stale binding must not survive on success or on failure, and a rejected
// buffer still leaves the community back at its default.
TEST_P(SnmpDecodeBufTest, DecodesShapeAndBindings)
{
    const DecodeCase& c = GetParam();
    TSNMPRec rec;
    rec.SetCommunity("left over");
    rec.SetID(99);
    rec.MIBAdd("1.1", "left over", 4);
    EXPECT_EQ(rec.DecodeBuf(c.Buffer), c.Ok);
    EXPECT_EQ(rec.ID(), c.Id);
    QList<QByteArray> oids;
    QList<QByteArray> values;
    for (const auto& b : rec.SNMPMibList()) {
        oids.append(b->OID);
        values.append(b->Value);
    }
    EXPECT_EQ(oids, c.Oids);
    EXPECT_EQ(values, c.Values);
    if (!c.Ok) {
        EXPECT_EQ(rec.Community(), QByteArray("wicker")); // cleared
    }
}

// Builds a GetResponse (0xA2) datagram with version 0 and community "wicker" around the given
// binding items. The default header yields request id 7 and zero error fields, and a caller may
// pass a damaged header instead. BerEncodeObject computes every length, so lengths match contents
// unless a caller alters the bytes afterwards.
QByteArray Response(const QList<QByteArray>& bindingItems, const char* header = "02 01 07 02 01 00 02 01 00")
{
    QByteArray list;
    for (const QByteArray& b : bindingItems)
        list += b;
    const QByteArray pdu = BerEncodeObject(Hex(header) + BerEncodeObject(list, 0x30), 0xA2);
    return BerEncodeObject(Hex("02 01 00 04 06") + "wicker" + pdu, 0x30);
}

// One binding sequence built from an OID item and a value item given as hex.
QByteArray Binding(const char* oidHex, const char* valueHex)
{
    return BerEncodeObject(Hex(oidHex) + Hex(valueHex), 0x30);
}

const QByteArray TwoBindings = Response({Binding("06 03 2B 06 01", "04 02 61 62"), Binding("06 02 2B 07", "02 01 05")});

// Rejected: empty, one byte, not a constructed item, shorter than the declared outer length, or an
// outer length that overflows or is cut off. Dropping the last byte of the 40-byte request is the
// short case. Accepted: bytes after the outer sequence are ignored, and an empty outer sequence
// decodes with nothing set.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SnmpDecodeBufTest,
    testing::Values(DecodeCase{"Empty", QByteArray(), false, 99, {}, {}},
                    DecodeCase{"OneByte", Hex("30"), false, 99, {}, {}},
                    DecodeCase{"NotConstructed", Hex("02 01 00"), false, 99, {}, {}},
                    DecodeCase{"ShorterThanOuterLength", Hex(SysDescrGetRequest).left(39), false, 99, {}, {}},
                    DecodeCase{"OuterLengthWraps", Hex("30 84 FF FF FF FF 02 01 00"), false, 99, {}, {}},
                    DecodeCase{"OuterLengthMissing", Hex("30 84 00"), false, 99, {}, {}},
                    DecodeCase{"GetRequest", Hex(SysDescrGetRequest), true, 1, {"1.3.6.1.2.1.1.1.0"}, {""}},
                    DecodeCase{"TwoBindings", TwoBindings, true, 7, {"1.3.6.1", "1.3.7"}, {"ab", "5"}},
                    DecodeCase{"TrailingBytesIgnored",
                               TwoBindings + Hex("30 05 06 01 2B 05 00"),
                               true,
                               7,
                               {"1.3.6.1", "1.3.7"},
                               {"ab", "5"}},
                    DecodeCase{"EmptyBindingList", Response({}), true, 7, {}, {}},
                    DecodeCase{"EmptyOuterSequence", Hex("30 00"), true, 0, {}, {}}),
    CaseName());

// Damaged datagrams that pass the outer checks decode as far as they go, never reading outside the buffer.
INSTANTIATE_TEST_SUITE_P(
    Damaged, SnmpDecodeBufTest,
    testing::Values(
        DecodeCase{"ValueLengthBeyondEnd",
                   Response({Binding("06 03 2B 06 01", "04 02 61 62")})
                       .replace(QByteArray("\x04\x02", 2), QByteArray("\x04\x7F", 2)),
                   true,
                   7,
                   {"1.3.6.1"},
                   {""}},
        DecodeCase{"ValueLengthWraps",
                   Response({Binding("06 03 2B 06 01", "04 84 FF FF FF FF 61 62")}),
                   true,
                   7,
                   {"1.3.6.1"},
                   {""}},
        DecodeCase{"BindingLengthWraps",
                   Response({Hex("30 84 FF FF FF F0 06 03 2B 06 01 04 02 61 62")}),
                   true,
                   7,
                   {"1.3.6.1"},
                   {"ab"}},
        DecodeCase{"RequestIdLengthWraps", Response({}, "02 84 FF FF FF FF 00"), true, 0, {}, {}},
        DecodeCase{"MissingPdu", Hex("30 0B 02 01 00 04 06 77 69 63 6B 65 72"), true, 0, {}, {}},
        DecodeCase{"TruncatedInsideOuterLength", Hex("30 0D 02 01 00 04 06 77 69 63 6B 65 72 A2 20"), true, 0, {}, {}},
        DecodeCase{"LastBindingTruncated",
                   Response({Binding("06 03 2B 06 01", "04 02 61 62"), Hex("30 20 06 03 2B 06 01 04")}),
                   true,
                   7,
                   {"1.3.6.1", "1.3.6.1"},
                   {"ab", ""}}),
    CaseName());

// Version 1 and tag 0xA7 are not what the record sends. Success here shows DecodeBuf stores
// whatever version, community and PDU tag arrive, and checks them against nothing.
TEST(SnmpRecDecodeTest, NothingIsComparedWithAQuery)
{
    // A trap PDU with version 1 (SNMPv2c) still decodes: version, tag and ids are taken as they come.
    const QByteArray pdu = BerEncodeObject(Hex("02 01 05 02 01 00 02 01 00 30 00"), 0xA7);
    const QByteArray datagram = BerEncodeObject(Hex("02 01 01 04 01 63") + pdu, 0x30);
    TSNMPRec rec;
    ASSERT_TRUE(rec.DecodeBuf(datagram));
    EXPECT_EQ(rec.Version(), 1);
    EXPECT_EQ(rec.Community(), QByteArray("c"));
    EXPECT_EQ(rec.PDUType(), 0xA7);
    EXPECT_EQ(rec.ID(), 5);
}

// Regression: nested constructed items with long lengths used to be copied at every step; a datagram of
// sequences nested to the end of a 64 KiB buffer must decode quickly and without reading past it.
TEST(SnmpRecDecodeTest, DeeplyNestedSequencesStayInside)
{
    // The two-byte long-form length 0xFFFB (65531) plus the four header bytes covers exactly 65535
    // bytes, the size the loop fills. Each 0x30 appended after that opens yet another nested
    // sequence.
    QByteArray datagram = Hex("30 82 FF FB");
    while (datagram.size() < 65535)
        datagram += Hex("30");
    TSNMPRec rec;
    EXPECT_TRUE(rec.DecodeBuf(datagram));
    // At most one binding per two bytes of buffer, so a walk that counted past the data would
    // exceed this bound.
    EXPECT_LE(rec.MIBCount(), 65535 / 2);
}

// Bindings whose OID and value items are constructed with lengths reaching to the end of a 64 KiB datagram:
// every step stays inside the buffer and the walk ends at the outer length.
TEST(SnmpRecDecodeTest, ConstructedItemsReachingTheEndStayInside)
{
    const qsizetype size = 65535;
    QByteArray datagram = Hex("30 82 FF FB");
    // Each round adds an empty sequence (30 00) followed by two sequences whose lengths reach
    // exactly to byte 65535. The loop stops once fewer than 10 bytes (2 + 4 + 4) are left for
    // another round.
    while (datagram.size() + 10 <= size) {
        datagram += Hex("30 00");
        for (int i = 0; i < 2; ++i) {
            // The 4 is this item's own header (tag, 0x82 and two length bytes), so its content
            // ends on the last byte. The second item is sized after the first is appended, so it
            // also ends there.
            const qsizetype rest = size - datagram.size() - 4;
            // The length is written high byte first, as the two-byte long form requires; rest is
            // always below 65536.
            datagram += Hex("30 82") + char(rest >> 8) + char(rest & 0xFF);
        }
    }
    // Pads the remainder with zeros so the buffer is exactly 65535 bytes, matching the outer
    // length.
    datagram.append(size - datagram.size(), '\0');
    TSNMPRec rec;
    ASSERT_TRUE(rec.DecodeBuf(datagram));
    // About 6550 rounds of 10 bytes fit, so more than 6000 bindings means the walk passed through
    // the long inner lengths instead of stopping at the first one.
    EXPECT_GT(rec.MIBCount(), 6000);
    // The first binding's value is expected to have type 0x30. A constructed item is kept as a
    // value with its own tag rather than rejected.
    EXPECT_EQ(rec.MIBByIndex(0)->ValueType, 0x30);
}

} // namespace
