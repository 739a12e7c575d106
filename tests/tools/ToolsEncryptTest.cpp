// The secret cipher chain: pi table, key digest, mixing cipher, DES and Triple DES, padding, Base64, CipherString.
#include "ToolsEncrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typo in a table shortens the
// bytes instead of failing.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray Bytes(const quint8* data, int size)
{
    return QByteArray(reinterpret_cast<const char*>(data), size);
}

// Copies the bytes into a zeroed TCipherKey with no bound check, so the hex text must not hold
// more bytes than the key.
TCipherKey MakeKey(const char* hex)
{
    const QByteArray bytes = Hex(hex);
    TCipherKey key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

// Names a parameterised case after its Name field.
struct {
    // gtest calls this with each parameter to name the case; Name must be unique in its suite and
    // use only letters, digits and underscores.
    template <class T> std::string operator()(const testing::TestParamInfo<T>& param) const { return param.param.Name; }
} const CaseName;

// Runs f and returns the message of the exception it raises; fails unless the class is exactly E.
template <class E, class F> QString RaisedMessage(F f)
{
    // typeid names are compared instead of dynamic_cast, so a subclass of E counts as a mismatch;
    // if f returns normally a failure is added and an empty string returned.
    try {
        f();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(typeid(e).name()), std::string(typeid(E).name()));
        return e.Message();
    }
    ADD_FAILURE() << "no exception raised";
    return QString();
}

// ---- pi ----------------------------------------------------------------------------------------------------

// Bailey-Borwein-Plouffe: the hex digits of pi's fraction from position n on, computed without the table.
double BbpSeries(int j, int n)
{
    // Returns the fraction of the sum over k of 16^(n-k)/(8k+j); terms with k up to n are taken
    // mod 1 through 16^(n-k) mod (8k+j), keeping every value small enough for a double, and the
    // next 20 terms, each 16 times smaller, are added directly.
    double sum = 0;
    for (int k = 0; k <= n; ++k) {
        const int denominator = 8 * k + j;
        double power = 1, base = 16;
        // Square-and-multiply over the bits of e: for e = 5 (binary 101) power collects base and
        // base^4, i.e. 16^5 mod denominator, reducing after each product.
        for (int e = n - k; e > 0; e >>= 1) { // 16^(n-k) mod denominator
            if (e & 1)
                power = std::fmod(power * base, denominator);
            base = std::fmod(base * base, denominator);
        }
        // Only the fraction matters, so the running sum is held in [0, 1) after each term.
        sum = std::fmod(sum + power / denominator, 1.0);
    }
    // The tail can push the result past 1; PiFractionByte drops the integer part.
    for (int k = n + 1; k <= n + 20; ++k)
        sum += std::pow(16.0, n - k) / (8 * k + j);
    return sum;
}

int PiFractionByte(int index)
{
    // Byte index covers hex digits 2*index+1 and 2*index+2 of pi's fraction; pi = 4·S1 − 2·S4 − S5
    // − S6 is applied to the fractions, floor moves x into [0, 1) and x*256 keeps two hex digits.
    // For index 0, n = 0 and x is 0.243F6A88..., giving 0x24, the first byte expected below.
    const int n = 2 * index;
    double x = 4 * BbpSeries(1, n) - 2 * BbpSeries(4, n) - BbpSeries(5, n) - BbpSeries(6, n);
    x -= std::floor(x);
    return int(x * 256);
}

TEST(PiFractionTest, StartsAndEndsWithTheKnownBytes)
{
    // Fixed values for the first 8 and the last 16 of the 256 bytes, so a shift at either end
    // shows without the formula.
    EXPECT_EQ(Bytes(PiFraction, 8).toHex(' '), QByteArray("24 3f 6a 88 85 a3 08 d3"));
    EXPECT_EQ(Bytes(PiFraction + 240, 16).toHex(' '), QByteArray("b4 cc 5c 34 11 41 e8 ce a1 54 86 af 7c 72 e9 93"));
}

TEST(PiFractionTest, EveryByteMatchesTheDigitExtractionFormula)
{
    // Recomputes all 256 bytes; a mismatch reports its index.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(int(PiFraction[i]), PiFractionByte(i)) << "byte " << i;
}

// ---- key digest and mixing cipher ---------------------------------------------------------------------------

struct TDigestCase {
    const char* Name;
    QByteArray Data;
    // Expected 16-byte digest as lowercase hex, matching what toHex() returns.
    const char* Digest;
};

class KeyDigestTest : public testing::TestWithParam<TDigestCase> {};

TEST_P(KeyDigestTest, GivesTheKnownAnswer)
{
    EXPECT_EQ(KeyDigest(GetParam().Data, 16).toHex(), QByteArray(GetParam().Digest));
}

TEST_P(KeyDigestTest, UpdateInPiecesEqualsOneUpdate)
{
    const QByteArray data = GetParam().Data;
    // Splits run from 0 to size inclusive, so an empty first and an empty second piece are both
    // fed; the digest must not depend on where the updates split.
    for (int split = 0; split <= data.size(); ++split) {
        TKeyDigestContext context;
        KeyDigestInit(context);
        KeyDigestUpdate(context, data.left(split));
        KeyDigestUpdate(context, data.mid(split));
        EXPECT_EQ(KeyDigestFinal(context, 16).toHex(), QByteArray(GetParam().Digest)) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(KnownAnswers, KeyDigestTest,
                         testing::Values(TDigestCase{"abc", "abc", "2aa17baa76a4c4cd4b73a5f934b4cc1a"},
                                         // one fold during the update, one more for the padding
                                         TDigestCase{"nine_a", QByteArray(9, 'a'), "fc45212deeedc8d7ba9edcb656321a37"},
                                         // cross-checked with an independent implementation of the digest
                                         TDigestCase{"key_text", "h5Tq8wNz2LpB", "c42e813d99f2b54205252b677e7b98ca"}),
                         CaseName);

TEST(KeyDigestLengthTest, OutputIsAPrefixOfTheWhitenedPoolUpTo256Bytes)
{
    // The result stops at 256 bytes whatever length is asked; 5 gives the first five bytes of the
    // same pool, and 0 or a negative length an empty array.
    const QByteArray full = KeyDigest("abc", 256);
    ASSERT_EQ(full.size(), 256);
    EXPECT_EQ(full.left(16).toHex(), QByteArray("2aa17baa76a4c4cd4b73a5f934b4cc1a"));
    EXPECT_EQ(KeyDigest("abc", 1000), full);
    EXPECT_EQ(KeyDigest("abc", 5), full.left(5));
    EXPECT_EQ(KeyDigest("abc", 0), QByteArray());
    EXPECT_EQ(KeyDigest("abc", -1), QByteArray());
}

TEST(KeyDigestLengthTest, WholeKeyBlockGetsAFullPaddingBlock)
{
    // Eight bytes fold once in the update; the final step must fold a second block of 01 00 .. 00.
    TKeyDigestContext context;
    KeyDigestInit(context);
    KeyDigestUpdate(context, QByteArray(8, 'a'));
    // After 8 bytes KeyIndex is back at 0 and DigestIndex is 8; Final then folds a whole 8-byte
    // padding block, moving DigestIndex to 16.
    EXPECT_EQ(context.KeyIndex, 0u);
    EXPECT_EQ(context.DigestIndex, 8u);
    KeyDigestFinal(context, 16);
    EXPECT_EQ(context.KeyIndex, 0u);
    EXPECT_EQ(context.DigestIndex, 16u);
}

TEST(KeyDigestLengthTest, DigestIndexWrapsAfter256Bytes)
{
    TKeyDigestContext context;
    KeyDigestInit(context);
    // 300 bytes give KeyIndex 300 mod 8 = 4 and DigestIndex 300 mod 256 = 44; the checks below
    // need Digest to start as PiFraction with each byte XORed in at DigestIndex, so position 0
    // takes 'x' at bytes 0 and 256 and cancels, while position 44 takes it once.
    KeyDigestUpdate(context, QByteArray(300, 'x'));
    EXPECT_EQ(context.DigestIndex, 44u);
    EXPECT_EQ(context.KeyIndex, 4u);
    EXPECT_EQ(int(context.Digest[0]), int(PiFraction[0])); // folded in twice
    EXPECT_EQ(int(context.Digest[44]), int(PiFraction[44] ^ 'x'));
}

class MixCipherTest : public testing::TestWithParam<int> {};

TEST_P(MixCipherTest, DecipheringUndoesEnciphering)
{
    const quint32 key[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
    TMixCipherContext encipher;
    TMixCipherContext decipher;
    // The same key and round request build one context per direction; both must settle on the same
    // Rounds after clamping.
    MixCipherInit(encipher, key, GetParam(), true);
    MixCipherInit(decipher, key, GetParam(), false);
    EXPECT_EQ(encipher.Rounds, decipher.Rounds);

    quint8 block[16];
    // The values i*17+3 mod 256 are all different for i below 16, so every byte of the block is
    // distinct.
    for (int i = 0; i < 16; ++i)
        block[i] = quint8(i * 17 + 3);
    const QByteArray plain = Bytes(block, 16);
    MixCipherBlock(encipher, block);
    // The enciphered block must differ from the plain one, so a cipher that does nothing cannot
    // pass the round trip.
    EXPECT_NE(Bytes(block, 16), plain);
    MixCipherBlock(decipher, block);
    EXPECT_EQ(Bytes(block, 16), plain);
}

// 1 and 40 lie outside the range and are clamped to 4 and 16 before use.
INSTANTIATE_TEST_SUITE_P(Rounds, MixCipherTest, testing::Values(1, 4, 5, 8, 16, 40));

TEST(MixCipherRoundsTest, RoundsAreClampedToFourAndSixteen)
{
    const quint32 key[4] = {1, 2, 3, 4};
    struct {
        int Requested;
        quint32 Used;
    } const cases[] = {{-3, 4}, {0, 4}, {4, 4}, {9, 9}, {16, 16}, {17, 16}, {1000, 16}};
    for (const auto& c : cases) {
        TMixCipherContext context;
        MixCipherInit(context, key, c.Requested, true);
        EXPECT_EQ(context.Rounds, c.Used) << "requested " << c.Requested;
    }
}

TEST(MixCipherRoundsTest, DecipheringReversesOnlyTheRoundsInUse)
{
    const quint32 key[4] = {5, 6, 7, 8};
    TMixCipherContext encipher;
    TMixCipherContext decipher;
    MixCipherInit(encipher, key, 8, true);
    MixCipherInit(decipher, key, 8, false);
    // The deciphering context holds the first Rounds sub-key pairs reversed: with 8 rounds, its
    // slot 0 is the encipherer's slot 7 and its slot 7 the encipherer's slot 0.
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(decipher.SubKeys[r][0], encipher.SubKeys[7 - r][0]) << r;
        EXPECT_EQ(decipher.SubKeys[r][1], encipher.SubKeys[7 - r][1]) << r;
    }
    // Slots past the rounds in use are not reversed and stay equal to the enciphering context's,
    // checked on their first word.
    for (int r = 8; r < 16; ++r)
        EXPECT_EQ(decipher.SubKeys[r][0], encipher.SubKeys[r][0]) << r;
}

// ---- DES and Triple DES -------------------------------------------------------------------------------------

struct TDesCase {
    const char* Key;
    const char* Plain;
    // All three are 16 uppercase hex digits (8 bytes), since results are compared after toUpper().
    const char* Cipher;
};

class DesKnownAnswerTest : public testing::TestWithParam<TDesCase> {};

// Ciphers one block in place; input must be exactly 8 bytes, as std::copy writes it into an 8-byte
// array without a bound check.
QByteArray RunDes(const char* keyHex, const QByteArray& input, bool encrypt)
{
    const QByteArray key = Hex(keyHex);
    TDesKeySchedule schedule;
    DesInit(schedule, reinterpret_cast<const quint8*>(key.constData()), encrypt);
    quint8 block[8];
    std::copy(input.begin(), input.end(), block);
    DesBlock(schedule, block, block);
    return Bytes(block, 8);
}

// Same for Triple DES, whose hex key holds 16 bytes, K1 then K2.
QByteArray RunTripleDes(const char* keyHex, const QByteArray& input, bool encrypt)
{
    const QByteArray key = Hex(keyHex);
    TTripleDesContext context;
    TripleDesInit(context, reinterpret_cast<const quint8*>(key.constData()), encrypt);
    quint8 block[8];
    std::copy(input.begin(), input.end(), block);
    TripleDesBlock(context, block, block);
    return Bytes(block, 8);
}

TEST_P(DesKnownAnswerTest, EnciphersAndDeciphers)
{
    const TDesCase& c = GetParam();
    EXPECT_EQ(RunDes(c.Key, Hex(c.Plain), true).toHex().toUpper(), QByteArray(c.Cipher));
    EXPECT_EQ(RunDes(c.Key, Hex(c.Cipher), false).toHex().toUpper(), QByteArray(c.Plain));
}

TEST_P(DesKnownAnswerTest, TripleDesWithEqualKeysIsSingleDes)
{
    const TDesCase& c = GetParam();
    // Doubling the hex text makes K1 = K2, so encipher with K1, decipher with K2, encipher with K1
    // cancels to one DES encipherment.
    const QByteArray doubled = QByteArray(c.Key) + QByteArray(c.Key);
    EXPECT_EQ(RunTripleDes(doubled.constData(), Hex(c.Plain), true).toHex().toUpper(), QByteArray(c.Cipher));
    EXPECT_EQ(RunTripleDes(doubled.constData(), Hex(c.Cipher), false).toHex().toUpper(), QByteArray(c.Plain));
}

TEST_P(DesKnownAnswerTest, ParityBitsOfTheKeyAreIgnored)
{
    const TDesCase& c = GetParam();
    QByteArray flipped = Hex(c.Key);
    // XOR with 1 flips the lowest bit of each key byte, the DES parity bit, which the key schedule
    // drops, so the cipher text must not change.
    for (char& b : flipped)
        b = char(b ^ 1);
    const QByteArray flippedHex = flipped.toHex();
    EXPECT_EQ(RunDes(flippedHex.constData(), Hex(c.Plain), true).toHex().toUpper(), QByteArray(c.Cipher));
}

INSTANTIATE_TEST_SUITE_P(Published, DesKnownAnswerTest,
                         testing::Values(
                             // FIPS 81, appendix B
                             TDesCase{"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
                             // NIST SP 800-20: variable plaintext, variable key, permutation and substitution tables
                             TDesCase{"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
                             TDesCase{"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
                             TDesCase{"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
                             TDesCase{"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
                             TDesCase{"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
                             TDesCase{"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
                             TDesCase{"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
                             TDesCase{"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
                             // the worked example of the standard's key schedule found in most textbooks
                             TDesCase{"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"}));

struct TTripleDesCase {
    const char* Name;
    // 32 hex digits: K1 in the first 16, K2 in the last 16.
    const char* Key;
    const char* Plain;
    const char* Cipher;
};

class TripleDesKnownAnswerTest : public testing::TestWithParam<TTripleDesCase> {};

TEST_P(TripleDesKnownAnswerTest, EnciphersAndDeciphers)
{
    const TTripleDesCase& c = GetParam();
    EXPECT_EQ(RunTripleDes(c.Key, Hex(c.Plain), true).toHex().toUpper(), QByteArray(c.Cipher));
    EXPECT_EQ(RunTripleDes(c.Key, Hex(c.Cipher), false).toHex().toUpper(), QByteArray(c.Plain));
}

TEST_P(TripleDesKnownAnswerTest, IsEncipherDecipherEncipherOfSingleDes)
{
    const TTripleDesCase& c = GetParam();
    const QByteArray key = QByteArray(c.Key);
    // Splits the hex text, not the bytes: 16 hex digits are the 8 bytes of K1.
    const QByteArray k1 = key.left(16);
    const QByteArray k2 = key.mid(16);
    // Encipher with K1, decipher with K2, encipher with K1, built from the single-DES helper.
    const QByteArray ede =
        RunDes(k1.constData(), RunDes(k2.constData(), RunDes(k1.constData(), Hex(c.Plain), true), false), true);
    EXPECT_EQ(RunTripleDes(c.Key, Hex(c.Plain), true), ede);
}

INSTANTIATE_TEST_SUITE_P(
    TwoKey, TripleDesKnownAnswerTest,
    testing::Values(
        // "The qufc" under K1, K2 of the NIST SP 800-67 example; cipher text from OpenSSL's des-ede
        TTripleDesCase{"distinct_keys", "0123456789ABCDEF23456789ABCDEF01", "5468652071756663", "C44862F70CF2FBDC"},
        TTripleDesCase{"equal_keys", "0123456789ABCDEF0123456789ABCDEF", "5468652071756663", "A28E91724C4BBA31"}),
    CaseName);

// ---- Triple DES stream with the count-byte padding ---------------------------------------------------------

const TCipherKey StreamKey = MakeKey("0123456789abcdef23456789abcdef01");

// Letters A to Z repeated, so a misplaced byte shows in the comparison.
QByteArray Plain(int size)
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char('A' + i % 26));
    return data;
}

class TripleDesStreamTest : public testing::TestWithParam<int> {};

TEST_P(TripleDesStreamTest, LastBlockHoldsTheRestAndItsCount)
{
    const int size = GetParam();
    const QByteArray plain = Plain(size);
    const QByteArray cipher = TripleDesEcbStream(plain, StreamKey, true);
    // The count byte always adds a block: 0 bytes give 8, 8 give 16 and 9 give 16.
    ASSERT_EQ(cipher.size(), 8 * (size / 8 + 1));

    // Deciphers block by block by hand so the padding can be inspected before the stream routine
    // strips it.
    TTripleDesContext context;
    TripleDesInit(context, StreamKey.data(), false);
    QByteArray raw;
    for (int offset = 0; offset < cipher.size(); offset += 8) {
        quint8 block[8];
        std::copy(cipher.begin() + offset, cipher.begin() + offset + 8, block);
        TripleDesBlock(context, block, block);
        raw += Bytes(block, 8);
    }
    // For size 9, rest is 1: raw holds the 9 plain bytes, 6 zero bytes, then the count 1 as byte
    // 16.
    const int rest = size % 8;
    EXPECT_EQ(raw.left(size), plain);
    EXPECT_EQ(raw.mid(size, 7 - rest), QByteArray(7 - rest, '\0'));
    EXPECT_EQ(int(raw.back()), rest);
}

TEST_P(TripleDesStreamTest, RoundTrip)
{
    const QByteArray plain = Plain(GetParam());
    EXPECT_EQ(TripleDesEcbStream(TripleDesEcbStream(plain, StreamKey, true), StreamKey, false), plain);
}

// Sizes 0, 8 and 16 end on a block boundary, so their last block holds only zeros and count 0.
INSTANTIATE_TEST_SUITE_P(PlainSizes, TripleDesStreamTest, testing::Values(0, 1, 7, 8, 9, 15, 16, 17, 100));

TEST(TripleDesStreamModeTest, EqualBlocksGiveEqualCipherBlocks)
{
    // ECB: no chaining, so a repeated plain block repeats in the cipher bytes.
    const QByteArray cipher = TripleDesEcbStream(QByteArray("samebytesamebyte"), StreamKey, true);
    EXPECT_EQ(cipher.mid(0, 8), cipher.mid(8, 8));
}

TEST(TripleDesStreamModeTest, BytesAfterTheLastWholeBlockAreNotRead)
{
    const QByteArray cipher = TripleDesEcbStream(QByteArray("password"), StreamKey, true);
    // 19 bytes in: the two whole blocks are deciphered and the trailing three ignored.
    EXPECT_EQ(TripleDesEcbStream(cipher + "xyz", StreamKey, false), QByteArray("password"));
}

struct TDamagedCipherCase {
    const char* Name;
    QByteArray Cipher;
};

class TripleDesDamagedTest : public testing::TestWithParam<TDamagedCipherCase> {};

TEST_P(TripleDesDamagedTest, RaisesInvalidFileFormat)
{
    const QByteArray cipher = GetParam().Cipher;
    EXPECT_EQ(RaisedMessage<ECipherException>([&] { TripleDesEcbStream(cipher, StreamKey, false); }),
              QStringLiteral("Invalid file format"));
}

// A cipher block that deciphers to eight bytes ending in the given count.
QByteArray BlockWithCount(quint8 count)
{
    // Enciphered with StreamKey so the stream routine, deciphering with the same key, sees data
    // bytes 1 to 7 and the chosen count.
    TTripleDesContext context;
    TripleDesInit(context, StreamKey.data(), true);
    quint8 block[8] = {1, 2, 3, 4, 5, 6, 7, count};
    TripleDesBlock(context, block, block);
    return Bytes(block, 8);
}

// Input shorter than one block and a final count above 7 are refused; the last case shows a valid
// count in an earlier block does not excuse a bad one in the last.
INSTANTIATE_TEST_SUITE_P(
    Damaged, TripleDesDamagedTest,
    testing::Values(TDamagedCipherCase{"empty", QByteArray()}, TDamagedCipherCase{"three_bytes", QByteArray(3, 'x')},
                    TDamagedCipherCase{"seven_bytes", QByteArray(7, 'x')},
                    TDamagedCipherCase{"count_8", BlockWithCount(8)},
                    TDamagedCipherCase{"count_255", BlockWithCount(255)},
                    TDamagedCipherCase{"count_8_after_a_good_block", BlockWithCount(0) + BlockWithCount(8)}),
    CaseName);

TEST(TripleDesStreamModeTest, CountSevenReturnsTheWholeDataPart)
{
    // Count 7 keeps all seven data bytes of the block; count 0 keeps none.
    EXPECT_EQ(TripleDesEcbStream(BlockWithCount(7), StreamKey, false), QByteArray("\1\2\3\4\5\6\7"));
    EXPECT_EQ(TripleDesEcbStream(BlockWithCount(0), StreamKey, false), QByteArray());
}

// ---- Base64 -------------------------------------------------------------------------------------------------

struct TBase64Case {
    QByteArray Plain;
    QByteArray Text;
};

class Base64Test : public testing::TestWithParam<TBase64Case> {};

TEST_P(Base64Test, EncodesAndDecodes)
{
    EXPECT_EQ(Base64EncodeStream(GetParam().Plain), GetParam().Text);
    EXPECT_EQ(Base64DecodeStream(GetParam().Text), GetParam().Plain);
}

// RFC 4648 section 10, plus bytes that use the last characters of the alphabet.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Test,
                         testing::Values(TBase64Case{"", ""}, TBase64Case{"f", "Zg=="}, TBase64Case{"fo", "Zm8="},
                                         TBase64Case{"foo", "Zm9v"}, TBase64Case{"foob", "Zm9vYg=="},
                                         TBase64Case{"fooba", "Zm9vYmE="}, TBase64Case{"foobar", "Zm9vYmFy"},
                                         TBase64Case{QByteArray("\xfb\xff\xbf", 3), "+/+/"},
                                         TBase64Case{QByteArray("\0\0\0", 3), "AAAA"}));

class Base64ChunkTest : public testing::TestWithParam<int> {};

// Sizes around the 45-byte encoding chunks and the 88-character decoding chunks (66 bytes each).
TEST_P(Base64ChunkTest, ChunkBoundariesDoNotShowInTheText)
{
    // i*37+11 wraps mod 256, so the data covers high bytes as well as ASCII.
    QByteArray data;
    for (int i = 0; i < GetParam(); ++i)
        data.append(char(i * 37 + 11));
    const QByteArray text = Base64EncodeStream(data);
    // Qt's toBase64 is the reference: the chunked encoder must give one unbroken text with the
    // same padding.
    EXPECT_EQ(text, data.toBase64());
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_EQ(Base64DecodeStream(text), data);
}

// Values sit just below, at and just above multiples of 45 and 66 bytes, so the last chunk is
// short, full or one byte over.
INSTANTIATE_TEST_SUITE_P(Sizes, Base64ChunkTest, testing::Values(44, 45, 46, 65, 66, 67, 89, 90, 91, 132, 135, 300));

TEST(Base64DecodeTest, DecodingContinuesAfterAPaddedGroup)
{
    // A padded group ends only its own four characters; decoding goes on with the next group,
    // giving f, fo and foo.
    EXPECT_EQ(Base64DecodeStream("Zg==Zm8=Zm9v"), QByteArray("ffofoo"));
}

struct TBadBase64Case {
    const char* Name;
    QByteArray Text;
};

class Base64DamagedTest : public testing::TestWithParam<TBadBase64Case> {};

TEST_P(Base64DamagedTest, RaisesInvalidBase64Character)
{
    const QByteArray text = GetParam().Text;
    // Only the exact Exception class passes, since RaisedMessage matches the type exactly.
    EXPECT_EQ(RaisedMessage<Exception>([&] { Base64DecodeStream(text); }), QStringLiteral("Invalid Base64 Character"));
}

// Rejected: characters outside the alphabet, = in a group's first two places, data after =,
// lengths not a multiple of 4, and a bad group after the first 88-character chunk, so later chunks
// are checked too.
INSTANTIATE_TEST_SUITE_P(Damaged, Base64DamagedTest,
                         testing::Values(TBadBase64Case{"space", "Zm9 "}, TBadBase64Case{"line_break", "Zm9v\nZm9v"},
                                         TBadBase64Case{"exclamation", "Zm9!"}, TBadBase64Case{"brace_above_z", "Zm9{"},
                                         TBadBase64Case{"high_byte", "Zm9\xe9"},
                                         TBadBase64Case{"nul", QByteArray("Zm9\0", 4)}, TBadBase64Case{"comma", "Zm,v"},
                                         TBadBase64Case{"dot", "Z.9v"}, TBadBase64Case{"colon", ":m9v"},
                                         TBadBase64Case{"less_than", "Zm<v"}, TBadBase64Case{"underscore", "Zm9_"},
                                         TBadBase64Case{"question_mark", "Zm9?"}, TBadBase64Case{"pad_first", "=m9v"},
                                         TBadBase64Case{"pad_second", "Z=9v"}, TBadBase64Case{"pad_then_data", "Zm=v"},
                                         TBadBase64Case{"one_character", "Z"},
                                         TBadBase64Case{"three_characters", "Zm9"},
                                         TBadBase64Case{"five_characters", "Zm9vY"},
                                         TBadBase64Case{"bad_group_in_second_chunk", QByteArray(88, 'A') + "AA_A"}),
                         CaseName);

// ---- CipherString -------------------------------------------------------------------------------------------

TEST(CipherStringTest, KnownEncipheredTexts)
{
    // Computed with an independent implementation of the key digest and OpenSSL's des-ede.
    EXPECT_EQ(CipherString(QString(), true, SecretKeyText), QStringLiteral("0QBlxB7SmkQ="));
    // Seven bytes fit one block with the count, so 8 cipher bytes need 12 Base64 characters.
    EXPECT_EQ(CipherString(QStringLiteral("public1"), true, SecretKeyText), QStringLiteral("51fwkEwRm64="));
    // Eight bytes need a second block for the count: 16 cipher bytes, 24 characters.
    EXPECT_EQ(CipherString(QStringLiteral("12345678"), true, SecretKeyText),
              QStringLiteral("eErwztr0MWDRAGXEHtKaRA=="));
    // ü and ß are one byte each in Latin-1, so five bytes still fit one block.
    EXPECT_EQ(CipherString(QStringLiteral("Grüße"), true, SecretKeyText), QStringLiteral("tTTBf5380NQ="));
}

TEST(CipherStringTest, DefaultTextIsTheEmptyString)
{
    EXPECT_EQ(SecretKeyText, QStringLiteral("h5Tq8wNz2LpB"));
    EXPECT_EQ(CipherString(QString(), true, SecretKeyText), DefaultSecretText);
    EXPECT_EQ(CipherString(DefaultSecretText, false, SecretKeyText), QString());
    // Null and empty text both decipher to an empty result without raising, though the stream
    // routine refuses empty input, so CipherString must handle an empty text before that step.
    EXPECT_EQ(CipherString(QString(), false, SecretKeyText), QString());
    EXPECT_EQ(CipherString(QStringLiteral(""), false, SecretKeyText), QString());
}

struct TPlainCase {
    const char* Name;
    QString Plain;
    // Expected Base64 length, 4·ceil(8·(n/8+1)/3) for n Latin-1 bytes: the 42-byte connection
    // string gives 48 cipher bytes and 64 characters.
    int TextLength;
};

class CipherStringRoundTripTest : public testing::TestWithParam<TPlainCase> {};

TEST_P(CipherStringRoundTripTest, DeciphersToThePlainText)
{
    const QString cipher = CipherString(GetParam().Plain, true, SecretKeyText);
    EXPECT_EQ(cipher.size(), GetParam().TextLength);
    EXPECT_EQ(CipherString(cipher, false, SecretKeyText), GetParam().Plain);
}

TEST_P(CipherStringRoundTripTest, SameInputGivesTheSameText)
{
    // No random part enters the cipher, so equal input and key give equal text.
    EXPECT_EQ(CipherString(GetParam().Plain, true, SecretKeyText), CipherString(GetParam().Plain, true, SecretKeyText));
}

TEST_P(CipherStringRoundTripTest, KeyTextChangesTheText)
{
    // Changing only the last character of the key text must change the output.
    EXPECT_NE(CipherString(GetParam().Plain, true, SecretKeyText),
              CipherString(GetParam().Plain, true, QStringLiteral("h5Tq8wNz2LpC")));
}

INSTANTIATE_TEST_SUITE_P(
    Plains, CipherStringRoundTripTest,
    testing::Values(TPlainCase{"empty", QString(), 12}, TPlainCase{"one_byte", QStringLiteral("a"), 12},
                    TPlainCase{"seven_bytes", QStringLiteral("1234567"), 12},
                    TPlainCase{"eight_bytes", QStringLiteral("12345678"), 24},
                    TPlainCase{"fifteen_bytes", QStringLiteral("123456789012345"), 24},
                    TPlainCase{"sixteen_bytes", QStringLiteral("1234567890123456"), 32},
                    TPlainCase{"connection_string", QStringLiteral("localhost:C:\\Data\\qor.fdb;SYSDBA;masterkey"), 64},
                    // 104 cipher bytes: the text crosses a 45-byte encoding and an 88-character decoding chunk
                    TPlainCase{"hundred_bytes", QString(100, QLatin1Char('p')), 140},
                    TPlainCase{"latin1", QStringLiteral("Grüße ÿ©±"), 24},
                    TPlainCase{"control_characters", QStringLiteral("a\tb\r\nc"), 12}),
    CaseName);

TEST(CipherStringTest, CharactersAboveLatin1BecomeQuestionMarks)
{
    // Characters outside Latin-1 turn into '?' before enciphering, so € and Ω come back as '?'.
    const QString cipher = CipherString(QStringLiteral("pa€s Ω"), true, SecretKeyText);
    EXPECT_EQ(CipherString(cipher, false, SecretKeyText), QStringLiteral("pa?s ?"));
}

struct TDamagedTextCase {
    const char* Name;
    QString Text;
    bool CipherError; // ECipherException "Invalid file format", else Exception "Invalid Base64 Character"
};

class CipherStringDamagedTest : public testing::TestWithParam<TDamagedTextCase> {};

TEST_P(CipherStringDamagedTest, RaisesTheErrorOfItsStep)
{
    const QString text = GetParam().Text;
    const auto decipher = [&] { CipherString(text, false, SecretKeyText); };
    // Base64 decoding runs first, so a bad character never reaches the cipher; only valid Base64
    // that decodes to too few bytes reaches the ECipherException.
    if (GetParam().CipherError)
        EXPECT_EQ(RaisedMessage<ECipherException>(decipher), QStringLiteral("Invalid file format"));
    else
        EXPECT_EQ(RaisedMessage<Exception>(decipher), QStringLiteral("Invalid Base64 Character"));
}

// "AAAA" decodes to 3 bytes and "AAAAAAAA" to 6, both shorter than one block.
INSTANTIATE_TEST_SUITE_P(Damaged, CipherStringDamagedTest,
                         testing::Values(TDamagedTextCase{"space", QStringLiteral("0QBlxB7S mkQ="), false},
                                         TDamagedTextCase{"line_break", QStringLiteral("0QBlxB7S\nmkQ="), false},
                                         TDamagedTextCase{"exclamation", QStringLiteral("0QBlxB7S!kQ="), false},
                                         TDamagedTextCase{"latin1_letter", QStringLiteral("0QBlxB7SékQ="), false},
                                         TDamagedTextCase{"above_latin1", QStringLiteral("0QBlxB7S€kQ="), false},
                                         TDamagedTextCase{"three_cipher_bytes", QStringLiteral("AAAA"), true},
                                         TDamagedTextCase{"six_cipher_bytes", QStringLiteral("AAAAAAAA"), true}),
                         CaseName);

TEST(CipherStringTest, WrongKeyNeverReturnsMoreThanTheBlockHolds)
{
    // A wrong key cannot be detected; the result is either rejected or at most 7 bytes from the padding block.
    const QString cipher = CipherString(QStringLiteral("public1"), true, SecretKeyText);
    // Counts keys caught by the padding check; the count a wrong key deciphers cannot be
    // predicted, so some of the 64 keys are expected to give a value above 7.
    int rejected = 0;
    for (int i = 0; i < 64; ++i) {
        try {
            const QString plain = CipherString(cipher, false, QStringLiteral("other key %1").arg(i));
            // The cipher text is one block, so an accepted result holds at most its 7 data bytes.
            EXPECT_LE(plain.size(), 7);
            EXPECT_NE(plain, QStringLiteral("public1"));
        } catch (const ECipherException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid file format"));
            ++rejected;
        }
    }
    // At least one of the 64 wrong keys must be caught by the count check.
    EXPECT_GT(rejected, 0);
}

} // namespace
