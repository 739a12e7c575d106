// DES after FIPS 46-3: the tables are written as the standard prints them, bit 1 being the most significant bit.
#include "DesCipher.h"

namespace {

// clang-format off
// Initial permutation IP (FIPS 46-3, "Enciphering").
const quint8 InitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6,
    64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7,
};

// Its inverse IP-1.
const quint8 FinalPermutation[64] = {
    40,  8, 48, 16, 56, 24, 64, 32,
    39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30,
    37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28,
    35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26,
    33,  1, 41,  9, 49, 17, 57, 25,
};

// E bit-selection table: 32 bits to 48.
const quint8 Expansion[48] = {
    32,  1,  2,  3,  4,  5,
     4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32,  1,
};

// Permutation P applied to the S-box outputs.
const quint8 RoundPermutation[32] = {
    16,  7, 20, 21, 29, 12, 28, 17,
     1, 15, 23, 26,  5, 18, 31, 10,
     2,  8, 24, 14, 32, 27,  3,  9,
    19, 13, 30,  6, 22, 11,  4, 25,
};

// Permuted choice 1: the 56 key bits without the parity bits 8, 16, ..., 64.
const quint8 PermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4,
};

// Permuted choice 2: 56 bits of C and D to a 48-bit round key.
const quint8 PermutedChoice2[48] = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32,
};

// Left shifts of C and D before each round.
const quint8 KeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S-boxes S1..S8, each four rows of 16 columns.
const quint8 SBoxes[8][64] = {
    {
        14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
         0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
         4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
        15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13,
    },
    {
        15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
         3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
         0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
        13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9,
    },
    {
        10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
        13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
        13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
         1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12,
    },
    {
         7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
        13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
        10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
         3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14,
    },
    {
         2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
        14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
         4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
        11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3,
    },
    {
        12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
        10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
         9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
         4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13,
    },
    {
         4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
        13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
         1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
         6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12,
    },
    {
        13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
         1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
         7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
         2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11,
    },
};
// clang-format on

// Picks bits of an inBits-wide value by a table of 1-based positions counted from the most significant bit.
quint64 Permute(quint64 value, int inBits, const quint8* table, int outBits)
{
    // Builds the result most significant bit first. For each table entry p, bit p of the
    // inBits-wide value sits at shift inBits - p, and each picked bit is shifted in at the bottom.
    // For example, the first IP entry 58 of a 64-bit input is read at shift 6 and becomes bit 1,
    // the top bit, of the output.
    quint64 result = 0;
    for (int i = 0; i < outBits; ++i)
        result = (result << 1) | ((value >> (inBits - table[i])) & 1);
    return result;
}

// Byte 0 becomes the most significant byte, so the first key or text byte holds bits 1 to 8 as the
// tables count them.
quint64 LoadBigEndian(const quint8 bytes[8])
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Writes from byte 7 back to byte 0, the inverse of LoadBigEndian, so bit 1 of a result lands in
// the top bit of byte 0.
void StoreBigEndian(quint64 value, quint8 bytes[8])
{
    for (int i = 7; i >= 0; --i) {
        bytes[i] = quint8(value);
        value >>= 8;
    }
}

quint32 Rotate28(quint32 half, int shift)
{
    // Rotates a 28-bit half left by 1 or 2, and the mask drops the bits pushed above bit 27. For
    // example, 0x8000001 rotated by 1 is 0x10000003 before masking and 0x0000003 after.
    return ((half << shift) | (half >> (28 - shift))) & 0x0FFFFFFF;
}

// The cipher function f(R, K).
quint32 RoundFunction(quint32 right, const quint32 subKey[2])
{
    // Rejoins the two 24-bit words that DesInit stored into the 48-bit round key, with word 0 as
    // the high half.
    const quint64 key48 = (quint64(subKey[0]) << 24) | subKey[1];
    const quint64 mixed = Permute(right, 32, Expansion, 48) ^ key48;
    quint32 substituted = 0;
    for (int box = 0; box < 8; ++box) {
        // Box 0 takes the top six bits (shift 42) and box 7 the lowest six (shift 0), so the boxes
        // run in the standard's bit order.
        const unsigned six = unsigned(mixed >> (42 - 6 * box)) & 0x3F;
        // For example, six = 33 (100001b) gives row 2 | 1 = 3 and column 0, which selects entry 48
        // of S1, the value 15.
        const unsigned row = ((six >> 4) & 2) | (six & 1); // outer bits choose the row
        const unsigned column = (six >> 1) & 0x0F;
        // Each box yields four bits, and shifting them in from the bottom leaves S1's output in
        // the top nibble of the 32-bit word.
        substituted = (substituted << 4) | SBoxes[box][row * 16 + column];
    }
    return quint32(Permute(substituted, 32, RoundPermutation, 32));
}

} // namespace

void DesInit(TDesKeySchedule& schedule, const quint8 key[8], bool encrypt)
{
    // Permuted choice 1 yields 56 bits: C is the upper 28 bits and D the lower 28.
    const quint64 selected = Permute(LoadBigEndian(key), 64, PermutedChoice1, 56);
    quint32 c = quint32(selected >> 28) & 0x0FFFFFFF;
    quint32 d = quint32(selected) & 0x0FFFFFFF;
    schedule.Encrypt = encrypt;
    // The shifts accumulate because C and D carry their rotation from round to round. The 16
    // shifts add up to 28, so both halves end where they started.
    for (int round = 0; round < 16; ++round) {
        c = Rotate28(c, KeyShifts[round]);
        d = Rotate28(d, KeyShifts[round]);
        const quint64 key48 = Permute((quint64(c) << 28) | d, 56, PermutedChoice2, 48);
        // Deciphering runs the same rounds with the keys in reverse order.
        const int slot = encrypt ? round : 15 - round;
        // Splits the 48-bit key into its high and low 24 bits, the split that RoundFunction
        // reverses.
        schedule.SubKeys[slot][0] = quint32(key48 >> 24) & 0xFFFFFF;
        schedule.SubKeys[slot][1] = quint32(key48) & 0xFFFFFF;
    }
}

void DesBlock(const TDesKeySchedule& schedule, const quint8 input[8], quint8 output[8])
{
    // The whole input is loaded into a register before anything is written to output, which is why
    // the two may share a buffer.
    const quint64 permuted = Permute(LoadBigEndian(input), 64, InitialPermutation, 64);
    // After IP, left is L0 (the upper 32 bits) and right is R0.
    quint32 left = quint32(permuted >> 32);
    quint32 right = quint32(permuted);
    for (int round = 0; round < 16; ++round) {
        // In each Feistel round the new right is L xor f(R, K) and the old right becomes the new
        // left. Deciphering runs this same loop over the reversed schedule, so nothing else
        // differs between the two directions.
        const quint32 next = left ^ RoundFunction(right, schedule.SubKeys[round]);
        left = right;
        right = next;
    }
    // The pre-output block is R16 L16: the halves are not swapped back after the last round.
    StoreBigEndian(Permute((quint64(right) << 32) | left, 64, FinalPermutation, 64), output);
}

// K2 is scheduled in the opposite direction so that the middle step undoes rather than repeats.
// When K1 equals K2 the three steps therefore reduce to single DES under K1.
void TripleDesInit(TTripleDesContext& context, const quint8 key[16], bool encrypt)
{
    // key points at K1 and key + 8 at K2, so the caller must supply 16 bytes.
    DesInit(context.Schedule1, key, encrypt);
    DesInit(context.Schedule2, key + 8, !encrypt);
}

void TripleDesBlock(const TTripleDesContext& context, const quint8 input[8], quint8 output[8])
{
    // The first call leaves its result in output, and the next two calls work in place on it,
    // which DesBlock allows.
    DesBlock(context.Schedule1, input, output);
    DesBlock(context.Schedule2, output, output);
    // The third step reuses Schedule1 because two-key keying uses K1 as the third key. When
    // deciphering, Schedule1 holds K1's reversed order for both outer steps.
    DesBlock(context.Schedule1, output, output);
}
