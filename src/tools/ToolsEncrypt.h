// The secret cipher: stored passwords and connection strings are kept as Base64 text of two-key Triple DES
// cipher bytes, under a key hashed from a key text compiled into the program.
#pragma once

#include "DesCipher.h"
#include "Exceptions.h"

#include <QByteArray>
#include <QString>
#include <array>

// A cipher byte string that cannot be deciphered: too short, or a padding block with a count above 7.
class ECipherException : public Exception {
public:
    using Exception::Exception;
};

// The key text every caller passes to CipherString.
extern const QString SecretKeyText;
// The enciphered form of the empty string under SecretKeyText; deciphering an empty text deciphers this.
extern const QString DefaultSecretText;

// Enciphers Text into Base64 text, or deciphers Base64 text back. Text goes to bytes through ISO-8859-1: a
// character above U+00FF becomes "?". Raises Exception "Invalid Base64 Character" for text that is not Base64
// and ECipherException "Invalid file format" for cipher bytes that do not form a padded block sequence.
QString CipherString(const QString& text, bool encrypt, const QString& keyText);

// Bytes 0..7 are the DES key K1, bytes 8..15 the DES key K2.
using TCipherKey = std::array<quint8, 16>;

// KeyDigest of the ISO-8859-1 form of keyText with an output length of 16.
TCipherKey DeriveCipherKey(const QString& keyText);

// Enciphering: TripleDesEcbStream, then Base64EncodeStream. Deciphering: the reverse.
QByteArray CipherBytes(const QByteArray& data, const TCipherKey& key, bool encrypt);

// --- Key digest: a 256-byte pool seeded with pi, whitened by the mixing block cipher --------------------------

// The first 2048 bits of the fractional part of pi, most significant bit first.
extern const quint8 PiFraction[256];

void Mix4(quint32& a, quint32& b, quint32& c, quint32& d);

struct TMixCipherContext {
    bool Encrypt;
    quint32 Rounds;         // 4 to 16
    quint32 SubKeys[16][2]; // the first Rounds of them reversed when deciphering
};

// key holds the words K0..K3; rounds is clamped to 4..16.
void MixCipherInit(TMixCipherContext& context, const quint32 key[4], int rounds, bool encrypt);
// Enciphers or deciphers one 16-byte block in place (four little-endian words).
void MixCipherBlock(const TMixCipherContext& context, quint8 block[16]);

struct TKeyDigestContext {
    quint32 DigestIndex; // 0..255
    quint8 Digest[256];
    quint32 KeyIndex;    // 0..7: next byte of the key words that data is folded into
    quint32 KeyWords[4]; // K0..K3, byte 0 being the low byte of K0
};

void KeyDigestInit(TKeyDigestContext& context);
void KeyDigestUpdate(TKeyDigestContext& context, const QByteArray& data);
// Pads and folds the last key block, whitens the pool and returns its first min(256, outputLength) bytes.
QByteArray KeyDigestFinal(TKeyDigestContext& context, int outputLength);
QByteArray KeyDigest(const QByteArray& data, int outputLength);

// --- Streams -------------------------------------------------------------------------------------------------

// ECB over whole 8-byte blocks; the last block carries the n mod 8 remaining bytes and, in byte 7, their count.
QByteArray TripleDesEcbStream(const QByteArray& input, const TCipherKey& key, bool encrypt);

// RFC 4648 Base64 on one line, encoded in 45-byte chunks.
QByteArray Base64EncodeStream(const QByteArray& input);
// Decodes in 88-character chunks of four-character groups.
QByteArray Base64DecodeStream(const QByteArray& input);
