// The secret cipher chain: key digest, Triple DES with count-byte padding, Base64 text.
#include "ToolsEncrypt.h"

#include <algorithm>
#include <cstring>

// Callers pass this to CipherString, and every key derived from it depends on it. Changing it
// changes every stored cipher text, and DefaultSecretText, which is the enciphered empty string
// under this key text, would no longer match.
const QString SecretKeyText = QStringLiteral("h5Tq8wNz2LpB");
// CipherString("", true, SecretKeyText): the default value is the empty string.
const QString DefaultSecretText = QStringLiteral("0QBlxB7SmkQ=");

namespace {

// The ECipherException text for cipher bytes that are too short or whose padding count exceeds 7.
const char InvalidFileFormat[] = "Invalid file format";
// The Exception text for input that is not made of whole four-character groups of the Base64
// alphabet.
const char InvalidBase64Character[] = "Invalid Base64 Character";

// Sequential reads from an in-memory stream; a read returns fewer bytes only at the end.
class TByteReader {
public:
    // Keeps a reference, so the byte array must outlive the reader. Every use here is a local
    // reader over an argument of the enclosing call.
    explicit TByteReader(const QByteArray& data) : FData(data) {}
    qsizetype Read(char* buffer, qsizetype count)
    {
        // Clamps the count to what remains, so a read at the end returns 0 and a short read marks
        // the last piece.
        const qsizetype n = std::min(count, FData.size() - FPosition);
        std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
        FPosition += n;
        return n;
    }

private:
    const QByteArray& FData;
    qsizetype FPosition = 0;
};

quint32 LoadLittleEndian(const quint8* bytes)
{
    // Byte 0 is the low byte, the word order used by MixCipherBlock.
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

void StoreLittleEndian(quint32 value, quint8* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = quint8(value >> (8 * i));
}

// One step of the ISAAC generator's seeding mix over eight words.
// clang-format off
void IsaacMix(quint32 (&w)[8]) {
    // The references let the eight shift, add and xor lines update the array in place.
    quint32 &a = w[0], &b = w[1], &c = w[2], &d = w[3], &e = w[4], &f = w[5], &g = w[6], &h = w[7];
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
}
// clang-format on

void FoldKeyBlock(TKeyDigestContext& context)
{
    // The words are loaded in reverse (a takes K3) but stored forward, so each fold reverses the
    // word order as well as applying four Mix4 passes.
    quint32 a = context.KeyWords[3];
    quint32 b = context.KeyWords[2];
    quint32 c = context.KeyWords[1];
    quint32 d = context.KeyWords[0];
    for (int i = 0; i < 4; ++i)
        Mix4(a, b, c, d);
    context.KeyWords[0] = a;
    context.KeyWords[1] = b;
    context.KeyWords[2] = c;
    context.KeyWords[3] = d;
}

void KeyDigestUpdateByte(TKeyDigestContext& context, quint8 value)
{
    // Every data byte is xored into the 256-byte pool at a cycling position, so byte 256 of the
    // data returns to position 0.
    context.Digest[context.DigestIndex] ^= value;
    context.DigestIndex = (context.DigestIndex + 1) % 256;
    // KeyIndex 0 to 3 fills KeyWords[0] and 4 to 7 fills KeyWords[1], low byte first. Words 2 and
    // 3 change only through FoldKeyBlock.
    context.KeyWords[context.KeyIndex / 4] ^= quint32(value) << (8 * (context.KeyIndex % 4));
    // After eight bytes the block is folded and filling restarts at byte 0.
    if (++context.KeyIndex == 8) {
        FoldKeyBlock(context);
        context.KeyIndex = 0;
    }
}

// The inverse of the Base64 alphabet for the characters "+" (43) to "z" (122); 127 marks a character outside it.
constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char Base64Pad = '=';
constexpr int Base64First = '+';
constexpr int Base64Last = 'z';
constexpr quint8 Base64Invalid = 127;

struct TBase64Inverse {
    // Holds one entry per code point from '+' (43) to 'z' (122), 80 in all, so any index must be
    // range-checked first.
    quint8 Values[Base64Last - Base64First + 1];
};

constexpr TBase64Inverse MakeBase64Inverse()
{
    TBase64Inverse inverse{};
    // Every entry starts invalid, so characters between the alphabet's ranges, such as ':' or '=',
    // keep the value 127.
    for (quint8& v : inverse.Values)
        v = Base64Invalid;
    for (int i = 0; i < 64; ++i)
        inverse.Values[Base64Alphabet[i] - Base64First] = quint8(i);
    return inverse;
}

constexpr TBase64Inverse Base64Inverse = MakeBase64Inverse();

// The six bits of one character of a group; "=" is only accepted where the caller allows padding.
quint8 Base64Value(char ch)
{
    // The caller must already have checked that ch lies in '+'..'z', because the table has no
    // entries outside that range.
    const quint8 value = Base64Inverse.Values[quint8(ch) - Base64First];
    if (value == Base64Invalid)
        throw Exception(QString::fromLatin1(InvalidBase64Character));
    return value;
}

void DecodeBase64Group(const char* group, QByteArray& output)
{
    // All four characters are checked before any is decoded, so an out-of-range character throws
    // before it could index outside Base64Inverse.
    for (int i = 0; i < 4; ++i)
        if (quint8(group[i]) < Base64First || quint8(group[i]) > Base64Last)
            throw Exception(QString::fromLatin1(InvalidBase64Character));
    const quint8 v0 = Base64Value(group[0]);
    const quint8 v1 = Base64Value(group[1]);
    // The quint8 cast drops the bits shifted above bit 7. For example, v0 = 19 and v1 = 22 give 76
    // | 1 = 77.
    output.append(char(quint8(v0 << 2 | v1 >> 4)));
    // "xx==" yields one byte and "xxx=" two. A pad in the first two places throws in Base64Value,
    // because '=' has no value in the table.
    if (group[2] == Base64Pad) {
        // RFC 4648 4: one byte leaves two pad characters; "xx=y" is damaged text, not a shorter group.
        if (group[3] != Base64Pad)
            throw Exception(QString::fromLatin1(InvalidBase64Character));
        return;
    }
    const quint8 v2 = Base64Value(group[2]);
    output.append(char(quint8(v1 << 4 | v2 >> 2)));
    if (group[3] == Base64Pad)
        return;
    const quint8 v3 = Base64Value(group[3]);
    output.append(char(quint8(v2 << 6 | v3)));
}

} // namespace

// Generated once with Machin's formula in exact integer arithmetic and cross-checked against bc's arctangent;
// the tests re-derive every byte with the Bailey-Borwein-Plouffe digit formula.
// clang-format off
const quint8 PiFraction[256] = {
    0x24, 0x3F, 0x6A, 0x88, 0x85, 0xA3, 0x08, 0xD3, 0x13, 0x19, 0x8A, 0x2E, 0x03, 0x70, 0x73, 0x44,
    0xA4, 0x09, 0x38, 0x22, 0x29, 0x9F, 0x31, 0xD0, 0x08, 0x2E, 0xFA, 0x98, 0xEC, 0x4E, 0x6C, 0x89,
    0x45, 0x28, 0x21, 0xE6, 0x38, 0xD0, 0x13, 0x77, 0xBE, 0x54, 0x66, 0xCF, 0x34, 0xE9, 0x0C, 0x6C,
    0xC0, 0xAC, 0x29, 0xB7, 0xC9, 0x7C, 0x50, 0xDD, 0x3F, 0x84, 0xD5, 0xB5, 0xB5, 0x47, 0x09, 0x17,
    0x92, 0x16, 0xD5, 0xD9, 0x89, 0x79, 0xFB, 0x1B, 0xD1, 0x31, 0x0B, 0xA6, 0x98, 0xDF, 0xB5, 0xAC,
    0x2F, 0xFD, 0x72, 0xDB, 0xD0, 0x1A, 0xDF, 0xB7, 0xB8, 0xE1, 0xAF, 0xED, 0x6A, 0x26, 0x7E, 0x96,
    0xBA, 0x7C, 0x90, 0x45, 0xF1, 0x2C, 0x7F, 0x99, 0x24, 0xA1, 0x99, 0x47, 0xB3, 0x91, 0x6C, 0xF7,
    0x08, 0x01, 0xF2, 0xE2, 0x85, 0x8E, 0xFC, 0x16, 0x63, 0x69, 0x20, 0xD8, 0x71, 0x57, 0x4E, 0x69,
    0xA4, 0x58, 0xFE, 0xA3, 0xF4, 0x93, 0x3D, 0x7E, 0x0D, 0x95, 0x74, 0x8F, 0x72, 0x8E, 0xB6, 0x58,
    0x71, 0x8B, 0xCD, 0x58, 0x82, 0x15, 0x4A, 0xEE, 0x7B, 0x54, 0xA4, 0x1D, 0xC2, 0x5A, 0x59, 0xB5,
    0x9C, 0x30, 0xD5, 0x39, 0x2A, 0xF2, 0x60, 0x13, 0xC5, 0xD1, 0xB0, 0x23, 0x28, 0x60, 0x85, 0xF0,
    0xCA, 0x41, 0x79, 0x18, 0xB8, 0xDB, 0x38, 0xEF, 0x8E, 0x79, 0xDC, 0xB0, 0x60, 0x3A, 0x18, 0x0E,
    0x6C, 0x9E, 0x0E, 0x8B, 0xB0, 0x1E, 0x8A, 0x3E, 0xD7, 0x15, 0x77, 0xC1, 0xBD, 0x31, 0x4B, 0x27,
    0x78, 0xAF, 0x2F, 0xDA, 0x55, 0x60, 0x5C, 0x60, 0xE6, 0x55, 0x25, 0xF3, 0xAA, 0x55, 0xAB, 0x94,
    0x57, 0x48, 0x98, 0x62, 0x63, 0xE8, 0x14, 0x40, 0x55, 0xCA, 0x39, 0x6A, 0x2A, 0xAB, 0x10, 0xB6,
    0xB4, 0xCC, 0x5C, 0x34, 0x11, 0x41, 0xE8, 0xCE, 0xA1, 0x54, 0x86, 0xAF, 0x7C, 0x72, 0xE9, 0x93,
};
// clang-format on

// clang-format off
void Mix4(quint32& a, quint32& b, quint32& c, quint32& d) {
    a += d; d += a; a ^= a >> 7;
    b += a; a += b; b ^= b << 13;
    c += b; b += c; c ^= c >> 17;
    d += c; c += d; d ^= d << 9;
    a += d; d += a; a ^= a >> 3;
    b += a; a += b; b ^= b << 7;
    c += b; b += c; c ^= d >> 15; // d, not c: the digest's known answers depend on it
    d += c; c += d; d ^= d << 11;
}
// clang-format on

void MixCipherInit(TMixCipherContext& context, const quint32 key[4], int rounds, bool encrypt)
{
    // These fixed bit patterns fill the odd words of each seed block, so the four blocks start
    // from different states.
    static const quint32 Seeds[4] = {0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC};
    context.Encrypt = encrypt;
    // Round counts outside 4..16 are clamped (20 becomes 16), so the round loop never reads past
    // SubKeys.
    context.Rounds = quint32(std::clamp(rounds, 4, 16));
    quint32* subKeyWords = &context.SubKeys[0][0];
    // Each seed block of eight words is mixed eight times and becomes four subkeys. The four
    // blocks always fill all 32 words, whatever Rounds is.
    for (int i = 0; i < 4; ++i) {
        const quint32 s = Seeds[i];
        quint32 w[8] = {key[0], s, key[1], s, key[2], s, key[3], s};
        for (int step = 0; step < 8; ++step)
            IsaacMix(w);
        std::copy(std::begin(w), std::end(w), subKeyWords + 8 * i);
    }
    // Deciphering reverses only the first Rounds subkeys, the ones MixCipherBlock reads.
    if (!encrypt)
        std::reverse(&context.SubKeys[0], &context.SubKeys[context.Rounds]);
}

void MixCipherBlock(const TMixCipherContext& context, quint8 block[16])
{
    // On input, bytes 0..7 are the right half and bytes 8..15 the left half.
    quint32 r0 = LoadLittleEndian(block);
    quint32 r1 = LoadLittleEndian(block + 4);
    quint32 l0 = LoadLittleEndian(block + 8);
    quint32 l1 = LoadLittleEndian(block + 12);
    for (quint32 round = 0; round < context.Rounds; ++round) {
        // The round function mixes the right half with the round's two subkey words, swaps the
        // pairs and mixes again. Only the right half and the key feed it, which keeps each round
        // invertible.
        quint32 a = r0;
        quint32 b = context.SubKeys[round][0];
        quint32 c = r1;
        quint32 d = context.SubKeys[round][1];
        Mix4(a, b, c, d);
        std::swap(a, c);
        std::swap(b, d);
        Mix4(a, b, c, d);
        // The xor result becomes the new right half and the old right half becomes the new left, a
        // Feistel step.
        const quint32 t0 = l0 ^ a ^ b;
        const quint32 t1 = l1 ^ c ^ d;
        l0 = r0;
        l1 = r1;
        r0 = t0;
        r1 = t1;
    }
    // The left half goes back to bytes 0..7, so the halves come out swapped. Running the same
    // rounds on this output with a deciphering context's reversed subkeys therefore restores the
    // input.
    StoreLittleEndian(l0, block);
    StoreLittleEndian(l1, block + 4);
    StoreLittleEndian(r0, block + 8);
    StoreLittleEndian(r1, block + 12);
}

void KeyDigestInit(TKeyDigestContext& context)
{
    context.DigestIndex = 0;
    // The pool starts as the pi bytes, so the output depends on the data only through the xored
    // bytes and the whitening.
    std::copy(std::begin(PiFraction), std::end(PiFraction), context.Digest);
    context.KeyIndex = 0;
    std::fill(std::begin(context.KeyWords), std::end(context.KeyWords), 0x55555555u);
}

void KeyDigestUpdate(TKeyDigestContext& context, const QByteArray& data)
{
    for (char ch : data)
        KeyDigestUpdateByte(context, quint8(ch));
}

QByteArray KeyDigestFinal(TKeyDigestContext& context, int outputLength)
{
    // The padding always completes the key block, so a last fold happens even after a whole block of data.
    static const quint8 Padding[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // KeyIndex is 0..7, so 1 to 8 padding bytes are added. For example, 13 data bytes leave
    // KeyIndex at 5 and add the bytes 1, 0, 0.
    const quint32 padLength = 8 - context.KeyIndex;
    for (quint32 i = 0; i < padLength; ++i)
        KeyDigestUpdateByte(context, Padding[i]);

    TMixCipherContext cipher;
    // The folded key words key an 8-round encipherment that whitens all sixteen 16-byte blocks of
    // the pool in place.
    MixCipherInit(cipher, context.KeyWords, 8, true);
    for (int offset = 0; offset < 256; offset += 16)
        MixCipherBlock(cipher, context.Digest + offset);
    // A length below 0 gives an empty array and one above 256 gives the whole pool.
    return QByteArray(reinterpret_cast<const char*>(context.Digest), std::clamp(outputLength, 0, 256));
}

QByteArray KeyDigest(const QByteArray& data, int outputLength)
{
    // The one-shot form: Init, a single Update and Final on a local context.
    TKeyDigestContext context;
    KeyDigestInit(context);
    KeyDigestUpdate(context, data);
    return KeyDigestFinal(context, outputLength);
}

TCipherKey DeriveCipherKey(const QString& keyText)
{
    // toLatin1 turns characters above U+00FF into '?', so key texts that differ only in such
    // characters derive the same key.
    const QByteArray digest = KeyDigest(keyText.toLatin1(), 16);
    TCipherKey key;
    // The digest is exactly 16 bytes here and fills the whole array.
    std::copy(digest.begin(), digest.end(), key.begin());
    return key;
}

QByteArray TripleDesEcbStream(const QByteArray& input, const TCipherKey& key, bool encrypt)
{
    TTripleDesContext context;
    TripleDesInit(context, key.data(), encrypt);
    TByteReader reader(input);
    QByteArray output;
    // Reserves room for the input plus the padding block.
    output.reserve(input.size() + 8);
    quint8 block[8];
    // A short read means the input ends where a whole 8-byte block was expected.
    const auto readBlock = [&reader, &block]() {
        if (reader.Read(reinterpret_cast<char*>(block), 8) != 8)
            throw ECipherException(QString::fromLatin1(InvalidFileFormat));
    };
    const auto writeBytes = [&output, &block](int count) {
        output.append(reinterpret_cast<const char*>(block), count);
    };

    if (encrypt) {
        // For example, 10 input bytes give one whole block, then a last block holding the 2
        // remaining bytes, five zeros and the count 2 in byte 7, for 16 output bytes in all.
        const qsizetype count = input.size() / 8;
        for (qsizetype i = 0; i < count; ++i) {
            readBlock();
            TripleDesBlock(context, block, block);
            writeBytes(8);
        }
        // The zero fill gives the unused bytes of the last block a defined value. An input that is
        // a multiple of 8 still gets a final block of zeros with count 0.
        std::fill(std::begin(block), std::end(block), 0);
        const qsizetype rest = reader.Read(reinterpret_cast<char*>(block), input.size() % 8);
        // rest is at most 7, so byte 7 never holds a data byte.
        block[7] = quint8(rest);
        TripleDesBlock(context, block, block);
        writeBytes(8);
        return output;
    }

    // The last whole block is the padding block; bytes after it are not read.
    const qsizetype count = input.size() / 8 - 1;
    if (count < 0)
        throw ECipherException(QString::fromLatin1(InvalidFileFormat));
    for (qsizetype i = 0; i < count; ++i) {
        readBlock();
        TripleDesBlock(context, block, block);
        writeBytes(8);
    }
    readBlock();
    TripleDesBlock(context, block, block);
    // A count above 7 only comes from a wrong key or damaged text; it would reach past the block.
    if (block[7] > 7)
        throw ECipherException(QString::fromLatin1(InvalidFileFormat));
    // Only the first block[7] bytes of the padding block are data.
    writeBytes(block[7]);
    return output;
}

QByteArray Base64EncodeStream(const QByteArray& input)
{
    TByteReader reader(input);
    QByteArray output;
    // This is exactly the encoded length, since every started group of three bytes becomes four
    // characters; 10 bytes give 16.
    output.reserve((input.size() + 2) / 3 * 4);
    // 45 is a multiple of 3, so only the last chunk can end in a partial group, and padding
    // appears only at the end.
    char chunk[45];
    qsizetype length;
    do {
        length = reader.Read(chunk, sizeof chunk);
        for (qsizetype i = 0; i < length; i += 3) {
            // n is 1 or 2 only for the last group. The missing bytes count as zero and their
            // characters become '='.
            const qsizetype n = std::min<qsizetype>(3, length - i);
            const quint32 group = quint32(quint8(chunk[i])) << 16 | (n > 1 ? quint32(quint8(chunk[i + 1])) << 8 : 0) |
                                  (n > 2 ? quint32(quint8(chunk[i + 2])) : 0);
            output.append(Base64Alphabet[group >> 18 & 0x3F]);
            output.append(Base64Alphabet[group >> 12 & 0x3F]);
            output.append(n > 1 ? Base64Alphabet[group >> 6 & 0x3F] : Base64Pad);
            output.append(n > 2 ? Base64Alphabet[group & 0x3F] : Base64Pad);
        }
    } while (length == qsizetype(sizeof chunk));
    return output;
}

QByteArray Base64DecodeStream(const QByteArray& input)
{
    // The encoder writes whole groups only; a partial group is damaged text.
    if (input.size() % 4 != 0)
        throw Exception(QString::fromLatin1(InvalidBase64Character));
    TByteReader reader(input);
    QByteArray output;
    // This is an upper bound, because padded groups yield fewer bytes.
    output.reserve(input.size() / 4 * 3);
    // 88 is a multiple of 4, so a group never straddles two chunks.
    char chunk[88];
    qsizetype length;
    do {
        length = reader.Read(chunk, sizeof chunk);
        for (qsizetype i = 0; i + 4 <= length; i += 4)
            DecodeBase64Group(chunk + i, output);
    } while (length == qsizetype(sizeof chunk));
    return output;
}

QByteArray CipherBytes(const QByteArray& data, const TCipherKey& key, bool encrypt)
{
    if (encrypt)
        return Base64EncodeStream(TripleDesEcbStream(data, key, true));
    // Deciphering decodes first, so malformed Base64 throws Exception before any cipher error can
    // arise.
    return TripleDesEcbStream(Base64DecodeStream(data), key, false);
}

QString CipherString(const QString& text, bool encrypt, const QString& keyText)
{
    // The key is derived again on every call.
    const TCipherKey key = DeriveCipherKey(keyText);
    // Decoding an empty text would give no bytes, which TripleDesEcbStream rejects as too short,
    // so the default text is deciphered instead.
    const QString source = !encrypt && text.isEmpty() ? DefaultSecretText : text;
    // After enciphering the bytes are Base64 characters; after deciphering each plaintext byte
    // becomes one character.
    return QString::fromLatin1(CipherBytes(source.toLatin1(), key, encrypt));
}
