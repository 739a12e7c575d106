// BER codec: encodings byte for byte, the absorbing item decoder and the OID text conversions, as tables of hex.
#include "BerCodec.h"
#include "SnmpTestUtil.h"

#include <gtest/gtest.h>

namespace {

// ---- Lengths (X.690 8.1.3) ----

struct LengthCase {
    const char* Name;
    qint64 Length;
    const char* Bytes;
};

class BerLengthTest : public testing::TestWithParam<LengthCase> {};

// Runs each length both ways. Short form covers 0 to 127 in one octet. From 128 on, the first
// octet is 0x80 plus the count of big-endian octets that follow: 300 is 0x012C, so it encodes as
// 82 01 2C.
TEST_P(BerLengthTest, EncodesAndDecodesDefiniteForm)
{
    const LengthCase& c = GetParam();
    EXPECT_EQ(BerEncodeLength(c.Length), Hex(c.Bytes));
    // The item size counts one type octet, the length octets and the content. For 300 that is 1 +
    // 3 + 300 = 304, and for 128 it is 1 + 2 + 128 = 131.
    EXPECT_EQ(BerItemSize(c.Length), 1 + Hex(c.Bytes).size() + c.Length);
    // The header goes after a byte that is already there, so the check also shows that
    // BerAppendHeader appends and does not replace the array.
    QByteArray header = "x";
    BerAppendHeader(header, 0x30, c.Length);
    EXPECT_EQ(header, "x" + Hex("30") + Hex(c.Bytes));
    // A byte follows the length octets, so the cursor check shows the decoder stops at the end of
    // the length, not at the end of the buffer.
    const QByteArray buffer = Hex(c.Bytes) + Hex("EE");
    qsizetype cursor = 0;
    EXPECT_EQ(BerDecodeLength(buffer, cursor), c.Length);
    EXPECT_EQ(cursor, Hex(c.Bytes).size());
}

INSTANTIATE_TEST_SUITE_P(Cases, BerLengthTest,
                         testing::Values(LengthCase{"Zero", 0, "00"}, LengthCase{"Max127", 127, "7F"},
                                         LengthCase{"Min128", 128, "81 80"}, LengthCase{"Byte255", 255, "81 FF"},
                                         LengthCase{"Two256", 256, "82 01 00"}, LengthCase{"Two300", 300, "82 01 2C"},
                                         LengthCase{"Two65535", 65535, "82 FF FF"},
                                         LengthCase{"Three65536", 65536, "83 01 00 00"}),
                         CaseName());

// These cases only decode. They hold inputs the encoder never produces, the value expected back
// and where the cursor must land.
struct LengthDecodeCase {
    const char* Name;
    const char* Bytes;
    qint64 Length;
    qsizetype CursorAfter;
};

class BerLengthDecodeTest : public testing::TestWithParam<LengthDecodeCase> {};

TEST_P(BerLengthDecodeTest, ReadsOnlyItsOwnBytes)
{
    const LengthDecodeCase& c = GetParam();
    qsizetype cursor = 0;
    EXPECT_EQ(BerDecodeLength(Hex(c.Bytes), cursor), c.Length);
    EXPECT_EQ(cursor, c.CursorAfter);
}

// When the length is unavailable, the cursor still moves past as many length octets as the first
// octet declares, but no further than the buffer end. So 89 gives 1 + 9 = 10, FF declares 127
// octets but stops at 2, and 84 01 02 stops at 3. The indefinite form 80 reads as 0 after one
// octet.
INSTANTIATE_TEST_SUITE_P(
    Cases, BerLengthDecodeTest,
    testing::Values(LengthDecodeCase{"IndefiniteReadsZero", "80 05", 0, 1},
                    LengthDecodeCase{"LongFormWithLeadingZero", "82 00 05", 5, 3},
                    // Four octets all ones would wrap to -1 in 32 bits; here it stays a huge length.
                    LengthDecodeCase{"FourOctetsDoNotWrap", "84 FF FF FF FF", Q_INT64_C(0xFFFFFFFF), 5},
                    LengthDecodeCase{"FiveOctetsDoNotWrapToSmall", "85 01 00 00 00 05", Q_INT64_C(0x100000005), 6},
                    LengthDecodeCase{"NineOctetsAreUnavailable", "89 01 00 00 00 00 00 00 00 00", BerLengthUnavailable,
                                     10},
                    LengthDecodeCase{"ReservedFFIsUnavailable", "FF 01", BerLengthUnavailable, 2},
                    LengthDecodeCase{"MissingOctetsAreUnavailable", "84 01 02", BerLengthUnavailable, 3},
                    LengthDecodeCase{"EmptyBufferIsUnavailable", "", BerLengthUnavailable, 0}),
    CaseName());

// ---- Integers and unsigned numbers ----

struct IntCase {
    const char* Name;
    qint32 Value;
    const char* Bytes;
};

class BerIntegerTest : public testing::TestWithParam<IntCase> {};

TEST_P(BerIntegerTest, EncodesContentBytes)
{
    // Only the content octets are produced, as big-endian two's complement. Positive values are
    // minimal, with a 00 sign octet added when the top bit would be set (128 gives 00 80). Each
    // negative case in the table takes all four octets, -129 included.
    EXPECT_EQ(BerEncodeInteger(GetParam().Value), Hex(GetParam().Bytes));
}

TEST_P(BerIntegerTest, ContentDecodesBackToTheNumber)
{
    // The content is wrapped as a full Integer item, because BerDecodeItem reads a type and a
    // length first. The result must be the decimal text of the same number.
    const QByteArray item = BerEncodeObject(Hex(GetParam().Bytes), BerType::Integer);
    qsizetype cursor = 0;
    int type = 0;
    EXPECT_EQ(BerDecodeItem(item, cursor, type), QByteArray::number(GetParam().Value));
    EXPECT_EQ(type, BerType::Integer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BerIntegerTest,
    testing::Values(IntCase{"Zero", 0, "00"}, IntCase{"Max1Byte", 127, "7F"}, IntCase{"SignOctet128", 128, "00 80"},
                    IntCase{"Value255", 255, "00 FF"}, IntCase{"Value256", 256, "01 00"},
                    IntCase{"MaxInt", 2147483647, "7F FF FF FF"}, IntCase{"MinusOneIsFourOctets", -1, "FF FF FF FF"},
                    IntCase{"Minus129", -129, "FF FF FF 7F"}, IntCase{"MinInt", -2147483647 - 1, "80 00 00 00"}),
    CaseName());

// This reuses IntCase. The qint32 holds only the bit pattern, so negative entries stand for values
// with the top bit set: -1 stands for 4294967295.
class BerUnsignedTest : public testing::TestWithParam<IntCase> {};

TEST_P(BerUnsignedTest, EncodesWithoutSignOctet)
{
    // No sign octet is added, so 200 encodes as the single octet C8, where the integer encoder
    // would give 00 C8.
    EXPECT_EQ(BerEncodeUnsigned(GetParam().Value), Hex(GetParam().Bytes));
}

TEST_P(BerUnsignedTest, DecodesBackAsCounter)
{
    // The value is wrapped as Counter32 so the decoder reads the content as unsigned. The expected
    // text comes from the same bits cast to quint32.
    const QByteArray item = BerEncodeObject(BerEncodeUnsigned(GetParam().Value), BerType::Counter32);
    qsizetype cursor = 0;
    int type = 0;
    EXPECT_EQ(BerDecodeItem(item, cursor, type), QByteArray::number(quint32(GetParam().Value)));
}

INSTANTIATE_TEST_SUITE_P(Cases, BerUnsignedTest,
                         testing::Values(IntCase{"Zero", 0, "00"}, IntCase{"Value200", 200, "C8"},
                                         IntCase{"Value255", 255, "FF"}, IntCase{"Value256", 256, "01 00"},
                                         IntCase{"Max31Bits", 2147483647, "7F FF FF FF"},
                                         IntCase{"TopBitOnly", -2147483647 - 1, "80 00 00 00"},
                                         IntCase{"TopBitAndOne", -2147483647, "80 00 00 01"},
                                         IntCase{"AllOnes", -1, "FF FF FF FF"}),
                         CaseName());

// ---- Items ----

TEST(BerEncodeObjectTest, TypeLengthContent)
{
    EXPECT_EQ(BerEncodeObject(QByteArray(), BerType::Null), Hex("05 00"));
    EXPECT_EQ(BerEncodeObject("public", BerType::OctetString), Hex("04 06") + "public");
    const QByteArray content(200, 'x');
    // 200 content bytes exceed 127, so the length takes the long form 81 C8 between the type octet
    // and the content.
    EXPECT_EQ(BerEncodeObject(content, BerType::Sequence), Hex("30 81 C8") + content);
}

// Each case is one decode step: the buffer, the cursor to start from, and the type, text and
// cursor expected afterwards. Value is a QByteArray so that cases with embedded zero bytes keep
// their size.
struct ItemCase {
    const char* Name;
    const char* Buffer;
    qsizetype Cursor;
    int Type;
    QByteArray Value;
    qsizetype CursorAfter;
};

class BerDecodeItemTest : public testing::TestWithParam<ItemCase> {};

TEST_P(BerDecodeItemTest, DecodesValueTypeAndCursor)
{
    const ItemCase& c = GetParam();
    qsizetype cursor = c.Cursor;
    // -1 is not a type any case expects, so a decoder that never writes the type fails here. When
    // fewer than two octets remain from the cursor (an empty buffer, one byte left, a cursor past
    // the end or a negative cursor), the Malformed cases expect type 5, empty text and an unmoved
    // cursor.
    int type = -1;
    EXPECT_EQ(BerDecodeItem(Hex(c.Buffer), cursor, type), c.Value);
    EXPECT_EQ(type, c.Type);
    // If a length runs past the buffer, wraps, is indefinite or cannot be read, the cursor lands
    // just after the length octets and the text is empty, so repeated decoding still moves
    // forward.
    EXPECT_EQ(cursor, c.CursorAfter);
}

// Integer, Boolean and Enumerated give the signed decimal of the content. Five content octets keep
// only the low 32 bits, so 01 00 00 00 07 gives 7. Counter32, Gauge32 and TimeTicks give unsigned
// decimal, where 01 E2 40 is 123456. OID and IpAddress give dotted text, with as many IP parts as
// there are octets. Null skips its content. OctetString, Opaque, Counter64 and 0x80 come back as
// their bytes.
INSTANTIATE_TEST_SUITE_P(
    Values, BerDecodeItemTest,
    testing::Values(ItemCase{"IntegerMinus129", "02 02 FF 7F", 0, 2, "-129", 4},
                    ItemCase{"Integer255", "02 02 00 FF", 0, 2, "255", 4},
                    ItemCase{"IntegerEmptyIsZero", "02 00", 0, 2, "0", 2},
                    ItemCase{"IntegerFiveOctetsKeeps32Bits", "02 05 01 00 00 00 07", 0, 2, "7", 7},
                    ItemCase{"BooleanAsInteger", "01 01 FF", 0, 1, "-1", 3},
                    ItemCase{"EnumeratedAsInteger", "0A 01 03", 0, 10, "3", 3},
                    ItemCase{"Counter32Max", "41 05 00 FF FF FF FF", 0, 0x41, "4294967295", 7},
                    ItemCase{"Gauge32NoSignOctet", "42 01 C8", 0, 0x42, "200", 3},
                    ItemCase{"TimeTicksRaw", "43 03 01 E2 40", 0, 0x43, "123456", 5},
                    ItemCase{"OctetStringRaw", "04 03 61 00 62", 0, 4, QByteArray("a\0b", 3), 5},
                    ItemCase{"OpaqueRaw", "44 02 9F 78", 0, 0x44, QByteArray("\x9F\x78", 2), 4},
                    ItemCase{"Counter64Raw", "46 05 00 FF FF FF FF", 0, 0x46, QByteArray("\x00\xFF\xFF\xFF\xFF", 5), 7},
                    ItemCase{"NoSuchObjectRaw", "80 00", 0, 0x80, "", 2},
                    ItemCase{"NullMovesByTwo", "05 00 05 00", 0, 5, "", 2},
                    ItemCase{"NullContentSkipped", "05 02 01 02 05", 0, 5, "", 4},
                    ItemCase{"ObjectId", "06 08 2B 06 01 02 01 01 01 00", 0, 6, "1.3.6.1.2.1.1.1.0", 10},
                    ItemCase{"IpAddress", "40 04 7F 00 00 01", 0, 0x40, "127.0.0.1", 6},
                    ItemCase{"IpAddressOtherLength", "40 02 0A 01", 0, 0x40, "10.1", 4},
                    ItemCase{"FromTheMiddle", "EE EE 02 01 05", 2, 2, "5", 5}),
    CaseName());

// A sequence or a PDU such as A2 returns its whole content, but the cursor moves only past the
// header, so the next call reads the first child. The long-form case stops at 3 because its length
// takes two octets.
INSTANTIATE_TEST_SUITE_P(Constructed, BerDecodeItemTest,
                         testing::Values(ItemCase{"SequenceStepsIn", "30 03 02 01 07", 0, 0x30, Hex("02 01 07"), 2},
                                         ItemCase{"PduStepsIn", "A2 03 02 01 07", 0, 0xA2, Hex("02 01 07"), 2},
                                         ItemCase{"LongFormSequenceStepsIn", "30 81 03 02 01 07", 0, 0x30,
                                                  Hex("02 01 07"), 3}),
                         CaseName());

// Whatever the lengths say, the decoder stays inside the buffer: a length beyond the rest reads as a truncated
// item (empty text, the type read, the cursor after the length octets).
INSTANTIATE_TEST_SUITE_P(Malformed, BerDecodeItemTest,
                         testing::Values(ItemCase{"EmptyBuffer", "", 0, 5, "", 0},
                                         ItemCase{"OneByteLeft", "02", 0, 5, "", 0},
                                         ItemCase{"OneByteLeftAtEnd", "05 00 02", 2, 5, "", 2},
                                         ItemCase{"CursorPastEnd", "05 00", 7, 5, "", 7},
                                         ItemCase{"CursorNegative", "05 00", -3, 5, "", -3},
                                         ItemCase{"LengthBeyondEnd", "04 05 61 62", 0, 4, "", 2},
                                         ItemCase{"LengthOneBeyondEnd", "04 03 61 62", 0, 4, "", 2},
                                         ItemCase{"LengthExactlyToEnd", "04 02 61 62", 0, 4, "ab", 4},
                                         ItemCase{"LengthWrapsIn32Bits", "04 84 FF FF FF FF 61", 0, 4, "", 6},
                                         ItemCase{"LengthWrapsToSmallIn32Bits", "04 85 01 00 00 00 01 61", 0, 4, "", 7},
                                         ItemCase{"LengthOctetsMissing", "04 84 00 00", 0, 4, "", 4},
                                         ItemCase{"SequenceLengthBeyondEnd", "30 10 02 01 07", 0, 0x30, "", 2},
                                         ItemCase{"SequenceLengthWraps", "30 84 FF FF FF FE 02 01 07", 0, 0x30, "", 6},
                                         ItemCase{"IndefiniteLengthIsEmpty", "04 80 61", 0, 4, "", 2},
                                         ItemCase{"TruncatedSubIdentifier", "06 02 2B 86", 0, 6, "1.3.6", 4}),
                         CaseName());

TEST(BerDecodeItemTest, StepInGivesNoCopyButTheSameCursor)
{
    // BerDecodeItemStepIn moves the cursor as BerDecodeItem does, but gives an empty array for a
    // constructed item instead of a copy of its content. The second call then decodes the child 02
    // 01 07 as 7.
    const QByteArray buffer = Hex("30 03 02 01 07");
    qsizetype cursor = 0;
    int type = 0;
    EXPECT_EQ(BerDecodeItemStepIn(buffer, cursor, type), QByteArray());
    EXPECT_EQ(type, 0x30);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(BerDecodeItemStepIn(buffer, cursor, type), QByteArray("7"));
    EXPECT_EQ(cursor, 5);
}

// Found by SnmpDecodeFuzz when lengths were read into 32 bits and added to the cursor unchecked: the item at
// offset 0x2E ("77 88 88 ...") has a length that wrapped negative and sent the cursor backwards, into an endless
// walk and reads before the buffer. Every walk must move forward and stay inside.
TEST(BerDecodeItemTest, FuzzFoundWrappedLengthNeverMovesBack)
{
    const QByteArray buffer = Hex("3082018602fafafafafafafafafafafafafafafafafa0000fafafa300e300c06082b06306e0201000406"
                                  "6369656b77888888888888888888888888888888ff0a010002010030820188");
    // Items are decoded from every starting offset until the cursor stops moving. No step may go
    // back or past the end. Reaching as many steps as the buffer has bytes counts as a walk that
    // loops.
    for (qsizetype start = 0; start < buffer.size(); ++start) {
        qsizetype cursor = start;
        int steps = 0;
        for (;;) {
            const qsizetype before = cursor;
            int type = 0;
            BerDecodeItem(buffer, cursor, type);
            ASSERT_GE(cursor, before) << "start " << start;
            ASSERT_LE(cursor, buffer.size()) << "start " << start;
            if (cursor == before)
                break;
            ASSERT_LT(++steps, buffer.size()) << "start " << start;
        }
    }
    // At 0x2E the type octet is 0x77 and the length octet 88 declares eight more octets. The
    // length they give does not fit the buffer, so the text is empty and the cursor stands just
    // past them.
    qsizetype cursor = 0x2E;
    int type = 0;
    EXPECT_EQ(BerDecodeItem(buffer, cursor, type), QByteArray());
    EXPECT_EQ(type, 0x77);
    EXPECT_EQ(cursor, 0x2E + 10); // after the type octet and the length octets 88 + 8
}

// ---- Object identifiers (X.690 8.19) ----

struct SubIdCase {
    const char* Name;
    quint64 Value;
    const char* Bytes;
};

class OidSubIdTest : public testing::TestWithParam<SubIdCase> {};

// Values are written in base 128, high group first, with bit 0x80 set on every octet but the last.
// 311 is 2 * 128 + 55, giving 82 37. 16384 is 128 * 128, giving 81 80 00. 0xFFFFFFFF needs five
// groups of seven bits, with 0F on top.
TEST_P(OidSubIdTest, Base128MostSignificantFirst)
{
    const SubIdCase& c = GetParam();
    EXPECT_EQ(OidEncodeSubId(c.Value), Hex(c.Bytes));
    // The decoder returns quint32, so the case above 32 bits is checked only for encoding.
    if (c.Value <= 0xFFFFFFFFULL) {
        qsizetype cursor = 0;
        EXPECT_EQ(OidDecodeSubId(Hex(c.Bytes), cursor), quint32(c.Value));
        EXPECT_EQ(cursor, Hex(c.Bytes).size());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OidSubIdTest,
                         testing::Values(SubIdCase{"Zero", 0, "00"}, SubIdCase{"Max1Byte", 127, "7F"},
                                         SubIdCase{"Value128", 128, "81 00"}, SubIdCase{"Value311", 311, "82 37"},
                                         SubIdCase{"Value16383", 16383, "FF 7F"},
                                         SubIdCase{"Value16384", 16384, "81 80 00"},
                                         SubIdCase{"Max32Bits", 0xFFFFFFFFULL, "8F FF FF FF 7F"},
                                         SubIdCase{"Beyond32Bits", 0x100000000ULL, "90 80 80 80 00"}),
                         CaseName());

TEST(OidSubIdTest, DecodeStopsAtTheEndOfTheBuffer)
{
    qsizetype cursor = 0;
    // The last octet still has its continuation bit set, so decoding stops at the buffer end with
    // 1 * 128 + 1 = 129.
    EXPECT_EQ(OidDecodeSubId(Hex("81 81"), cursor), quint32(129));
    EXPECT_EQ(cursor, 2);
    // From a cursor past the end, the decoder returns 0 and leaves the cursor where it was.
    cursor = 5;
    EXPECT_EQ(OidDecodeSubId(Hex("81 81"), cursor), quint32(0));
    EXPECT_EQ(cursor, 5);
}

TEST(OidSubIdTest, OverlongSubIdentifierWrapsIn32Bits)
{
    qsizetype cursor = 0;
    // 2^35 + 5: the bits above 32 fall away.
    EXPECT_EQ(OidDecodeSubId(Hex("81 80 80 80 80 05"), cursor), quint32(5));
    // All six octets are consumed even though the value is cut to 32 bits.
    EXPECT_EQ(cursor, 6);
}

struct OidCase {
    const char* Name;
    const char* Text;
    const char* Bytes;
};

class OidTextToBerTest : public testing::TestWithParam<OidCase> {};

TEST_P(OidTextToBerTest, EncodesContentBytes)
{
    // The first two arcs share one sub-identifier, 40 * first + second: 1.3 gives 43 (2B) and
    // 2.999 gives 1079 (88 37). Missing arcs count as 0, so empty text gives 00 and "1" gives 28.
    // An empty, non-numeric or signed part, or one beyond 32 bits, becomes 0. An empty part after
    // a final dot adds nothing.
    EXPECT_EQ(OidTextToBer(GetParam().Text), Hex(GetParam().Bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OidTextToBerTest,
    testing::Values(OidCase{"SysDescr", "1.3.6.1.2.1.1.1.0", "2B 06 01 02 01 01 01 00"}, OidCase{"Empty", "", "00"},
                    OidCase{"OneArc", "1", "28"}, OidCase{"TrailingDot", "1.3.", "2B"},
                    OidCase{"EmptyPartIsZero", "1..3", "28 03"}, OidCase{"LeadingDot", ".1.3.6.1", "01 03 06 01"},
                    OidCase{"NonNumericPartIsZero", "1.3.x.1", "2B 00 01"},
                    OidCase{"SignedPartIsZero", "1.3.-1", "2B 00"}, OidCase{"Arc2Large", "2.999", "88 37"},
                    OidCase{"LargeArcEncoded", "1.3.6.1.4.1.311", "2B 06 01 04 01 82 37"},
                    OidCase{"MaxArc", "1.3.4294967295", "2B 8F FF FF FF 7F"},
                    OidCase{"ArcBeyond32BitsIsZero", "1.3.4294967296", "2B 00"}),
    CaseName());

class OidBerToTextTest : public testing::TestWithParam<OidCase> {};

TEST_P(OidBerToTextTest, DecodesText)
{
    // The first octet is split back by range: below 40 the first arc is 0, 40 to 79 give 1, and
    // from 80 up the first arc is 2 with the rest as the second arc. So 80 gives 2.0 and 1079
    // gives 2.999. Empty content gives empty text. A last sub-identifier cut off by the buffer end
    // still appears, so 2B 86 gives 1.3.6.
    EXPECT_EQ(OidBerToText(Hex(GetParam().Bytes)), QByteArray(GetParam().Text));
}

INSTANTIATE_TEST_SUITE_P(Cases, OidBerToTextTest,
                         testing::Values(OidCase{"SysDescr", "1.3.6.1.2.1.1.1.0", "2B 06 01 02 01 01 01 00"},
                                         OidCase{"Empty", "", ""}, OidCase{"FirstBelow40", "0.39", "27"},
                                         OidCase{"First40", "1.0", "28"}, OidCase{"First79", "1.39", "4F"},
                                         OidCase{"First80", "2.0", "50"}, OidCase{"First1079", "2.999", "88 37"},
                                         OidCase{"MaxArcUnsigned", "1.3.4294967295", "2B 8F FF FF FF 7F"},
                                         OidCase{"TruncatedLastArc", "1.3.6", "2B 86"}),
                         CaseName());

// ---- IpAddress ----

struct IpCase {
    const char* Name;
    const char* Text;
    const char* Bytes;
};

class IpTextToBytesTest : public testing::TestWithParam<IpCase> {};

TEST_P(IpTextToBytesTest, GivesFourBytes)
{
    // Every case gives four bytes. Parts are trimmed of spaces. A part that is missing,
    // non-numeric or above 255 becomes 0, and parts after the fourth are dropped.
    EXPECT_EQ(IpTextToBytes(GetParam().Text), Hex(GetParam().Bytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, IpTextToBytesTest,
                         testing::Values(IpCase{"Loopback", "127.0.0.1", "7F 00 00 01"},
                                         IpCase{"MissingPartsAreZero", "10.1", "0A 01 00 00"},
                                         IpCase{"SpacesTrimmed", " 10 . 2 .3. 4 ", "0A 02 03 04"},
                                         IpCase{"Empty", "", "00 00 00 00"},
                                         IpCase{"NonNumericIsZero", "a.b.1.c", "00 00 01 00"},
                                         IpCase{"Above255IsZero", "300.1.256.255", "00 01 00 FF"},
                                         IpCase{"FifthPartIgnored", "1.2.3.4.5", "01 02 03 04"}),
                         CaseName());

TEST(IpTextToBytesTest, DecodedAddressEncodesBack)
{
    // The dotted text the decoder gives for an IpAddress item converts back to the same four
    // octets.
    const QByteArray item = Hex("40 04 7F 00 00 01");
    qsizetype cursor = 0;
    int type = 0;
    const QByteArray text = BerDecodeItem(item, cursor, type);
    EXPECT_EQ(text, QByteArray("127.0.0.1"));
    EXPECT_EQ(IpTextToBytes(text), Hex("7F 00 00 01"));
}

} // namespace
