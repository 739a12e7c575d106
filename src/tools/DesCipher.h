// DES (FIPS 46-3) and two-key Triple DES in EDE form (NIST SP 800-67 keying option 2), one 8-byte block at a time.
#pragma once

#include <QtGlobal>

// The 16 round keys of one DES key, in the order the block function uses them: reversed when deciphering.
// Each 48-bit round key is held as two 24-bit halves: word 0 feeds S-boxes 1 to 4, word 1 S-boxes 5 to 8.
struct TDesKeySchedule {
    quint32 SubKeys[16][2];
    bool Encrypt;
};

// Two schedules: K1 in the requested direction, K2 in the opposite one.
struct TTripleDesContext {
    TDesKeySchedule Schedule1;
    TDesKeySchedule Schedule2;
};

// Builds the schedule of an 8-byte key; the low bit of every key byte (the parity bit) is ignored.
void DesInit(TDesKeySchedule& schedule, const quint8 key[8], bool encrypt);

// Enciphers or deciphers one block; input and output may be the same buffer.
void DesBlock(const TDesKeySchedule& schedule, const quint8 input[8], quint8 output[8]);

// key is K1 (bytes 0..7) followed by K2 (bytes 8..15).
void TripleDesInit(TTripleDesContext& context, const quint8 key[16], bool encrypt);

// Enciphering is E(K1, D(K2, E(K1, block))), deciphering D(K1, E(K2, D(K1, block))).
void TripleDesBlock(const TTripleDesContext& context, const quint8 input[8], quint8 output[8]);
