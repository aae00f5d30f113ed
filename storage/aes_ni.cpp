/*
 * Decrypts AES-256-CBC with the x86 AES instructions, and on other processors compiles to stubs
 * that do nothing. A caller asks available() first, expands a key once with expandDecryptKeys,
 * then hands the result to cbcDecrypt for any number of block runs. cbcDecrypt gives the front of
 * a long run to cbcDecryptWide if haveWide is set, goes on four blocks at a time and ends one by
 * one. The last ciphertext block read passes from stage to stage as `previous`.
 */
#include "aes_ni.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Left undefined on other processors, where #if reads it as 0 and picks the stubs at the end.
#define PELLIK_AES_NI 1
#endif

#include "cpu_features.h"

namespace pellik::aesni {

#if PELLIK_AES_NI

namespace {

// Lets single functions use these instructions without building the whole program for them, so
// such a function may run only after available() has returned true.
#define AES_TARGET __attribute__((target("aes,sse4.1")))

// Derives an even-numbered round key. The three shifted XORs build a running XOR of the four
// words: (a, b, c, d) becomes (a, a^b, a^b^c, a^b^c^d). The 0xFF shuffle spreads the top word of
// `assist`, the rotated and substituted last word with the round constant, over all four.
AES_TARGET __m128i expandEven(__m128i key, __m128i assist) {
    assist = _mm_shuffle_epi32(assist, 0xFF);
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    return _mm_xor_si128(key, assist);
}

// Derives an odd-numbered round key. AES-256 substitutes the last word here without rotation or
// round constant, which is word 2 of the assist result, hence 0xAA and the constant 0.
AES_TARGET __m128i expandOdd(__m128i key, __m128i previous) {
    const __m128i assist = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(previous, 0), 0xAA);
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    return _mm_xor_si128(key, assist);
}

// GCC 12's 512-bit intrinsics start some results from an undefined
// register, which its own warnings then report.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define AES_WIDE_TARGET __attribute__((target("avx512f,vaes,aes,sse4.1")))

// Sixteen blocks at a time in four 512-bit registers (VAES), where the
// processor has them; each block's chain input is the ciphertext block
// before it, so the registers of ciphertext shifted by one block give them
// all. Returns how many blocks it decrypted (a multiple of sixteen) and
// leaves the last ciphertext block in `previous`.
AES_WIDE_TARGET std::size_t cbcDecryptWide(const DecryptKeys& keys, __m128i& previous, const std::uint8_t* in,
                                           std::uint8_t* out, std::size_t blocks) {
    __m512i k[15];
    for (int i = 0; i < 15; ++i) {
        // Copies the round key into all four 128-bit lanes, one per block. The aligned load relies
        // on the alignas(16) of DecryptKeys::rounds.
        k[i] = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(keys.rounds[i])));
    }
    // Only the top lane of `before` is read by alignr; the broadcast puts the chain block there.
    __m512i before = _mm512_broadcast_i32x4(previous);
    std::size_t i = 0;
    for (; i + 16 <= blocks; i += 16) {
        const __m512i c0 = _mm512_loadu_si512(in + 16 * i);
        const __m512i c1 = _mm512_loadu_si512(in + 16 * i + 64);
        const __m512i c2 = _mm512_loadu_si512(in + 16 * i + 128);
        const __m512i c3 = _mm512_loadu_si512(in + 16 * i + 192);
        __m512i b0 = _mm512_xor_si512(c0, k[0]);
        __m512i b1 = _mm512_xor_si512(c1, k[0]);
        __m512i b2 = _mm512_xor_si512(c2, k[0]);
        __m512i b3 = _mm512_xor_si512(c3, k[0]);
        for (int r = 1; r < 14; ++r) {
            b0 = _mm512_aesdec_epi128(b0, k[r]);
            b1 = _mm512_aesdec_epi128(b1, k[r]);
            b2 = _mm512_aesdec_epi128(b2, k[r]);
            b3 = _mm512_aesdec_epi128(b3, k[r]);
        }
        // alignr(c, before, 6): the last block of `before`, then the first
        // three of c.
        b0 = _mm512_xor_si512(_mm512_aesdeclast_epi128(b0, k[14]), _mm512_alignr_epi64(c0, before, 6));
        b1 = _mm512_xor_si512(_mm512_aesdeclast_epi128(b1, k[14]), _mm512_alignr_epi64(c1, c0, 6));
        b2 = _mm512_xor_si512(_mm512_aesdeclast_epi128(b2, k[14]), _mm512_alignr_epi64(c2, c1, 6));
        b3 = _mm512_xor_si512(_mm512_aesdeclast_epi128(b3, k[14]), _mm512_alignr_epi64(c3, c2, 6));
        _mm512_storeu_si512(out + 16 * i, b0);
        _mm512_storeu_si512(out + 16 * i + 64, b1);
        _mm512_storeu_si512(out + 16 * i + 128, b2);
        _mm512_storeu_si512(out + 16 * i + 192, b3);
        before = c3;
    }
    // Lane 3 holds the last ciphertext block. If the loop never ran, the broadcast makes this the
    // value that came in.
    previous = _mm512_extracti32x4_epi32(before, 3);
    for (__m512i& r : k) r = _mm512_setzero_si512();
    return i;
}

#pragma GCC diagnostic pop

// Asked once, during static initialization. Until then it reads false, and cbcDecrypt takes the
// 128-bit path with the same result.
const bool haveWide = hasAvx512Vaes();

}  // namespace

bool available() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid returns 0 if the processor does not know the leaf. Both bits are required
    // because AES_TARGET enables both instruction sets.
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    return (c & bit_AES) != 0 && (c & bit_SSE4_1) != 0;
}

AES_TARGET void expandDecryptKeys(const std::uint8_t key[32], DecryptKeys& out) {
    __m128i enc[15];
    enc[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    enc[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
// A macro, since the round constant must be a compile-time immediate of the instruction.
// PELLIK_EXPAND(2, 0x01) makes enc[2] from enc[0] and enc[1], then enc[3] from enc[1] and enc[2],
// so the uses must stay in ascending order.
#define PELLIK_EXPAND(i, rcon)                                                    \
    enc[i] = expandEven(enc[i - 2], _mm_aeskeygenassist_si128(enc[i - 1], rcon)); \
    if (i + 1 < 15) enc[i + 1] = expandOdd(enc[i - 1], enc[i]);
    PELLIK_EXPAND(2, 0x01)
    PELLIK_EXPAND(4, 0x02)
    PELLIK_EXPAND(6, 0x04)
    PELLIK_EXPAND(8, 0x08)
    PELLIK_EXPAND(10, 0x10)
    PELLIK_EXPAND(12, 0x20)
    enc[14] = expandEven(enc[12], _mm_aeskeygenassist_si128(enc[13], 0x40));
#undef PELLIK_EXPAND
    // The equivalent inverse cipher: the round keys in reverse order, the
    // inner ones through InvMixColumns.
    _mm_store_si128(reinterpret_cast<__m128i*>(out.rounds[0]), enc[14]);
    // rounds[1] comes from enc[13] and rounds[13] from enc[1]. aesdec applies InvMixColumns before
    // it adds the key, so these keys need the same transform; the first and last do not.
    for (int i = 1; i < 14; ++i) {
        _mm_store_si128(reinterpret_cast<__m128i*>(out.rounds[i]), _mm_aesimc_si128(enc[14 - i]));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(out.rounds[14]), enc[0]);
    for (__m128i& k : enc) k = _mm_setzero_si128();
}

AES_TARGET void cbcDecrypt(const DecryptKeys& keys, const std::uint8_t iv[16], const std::uint8_t* in,
                           std::uint8_t* out, std::size_t blocks) {
    __m128i k[15];
    for (int i = 0; i < 15; ++i) k[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys.rounds[i]));
    __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
    std::size_t i = 0;
    // Takes the largest multiple of sixteen. With 37 blocks it does 32, the loop below one group
    // of four, and the last loop one block.
    if (haveWide && blocks >= 16) i = cbcDecryptWide(keys, previous, in, out, blocks);
    // Four blocks at a time: CBC decryption has no chain between blocks.
    for (; i + 4 <= blocks; i += 4) {
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (i + 1)));
        const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (i + 2)));
        const __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (i + 3)));
        __m128i b0 = _mm_xor_si128(c0, k[0]);
        __m128i b1 = _mm_xor_si128(c1, k[0]);
        __m128i b2 = _mm_xor_si128(c2, k[0]);
        __m128i b3 = _mm_xor_si128(c3, k[0]);
        for (int r = 1; r < 14; ++r) {
            b0 = _mm_aesdec_si128(b0, k[r]);
            b1 = _mm_aesdec_si128(b1, k[r]);
            b2 = _mm_aesdec_si128(b2, k[r]);
            b3 = _mm_aesdec_si128(b3, k[r]);
        }
        // Each block is XORed with the ciphertext before it. c0 to c3 are kept apart from b0 to b3
        // for this, as decryption overwrites the latter.
        b0 = _mm_xor_si128(_mm_aesdeclast_si128(b0, k[14]), previous);
        b1 = _mm_xor_si128(_mm_aesdeclast_si128(b1, k[14]), c0);
        b2 = _mm_xor_si128(_mm_aesdeclast_si128(b2, k[14]), c1);
        b3 = _mm_xor_si128(_mm_aesdeclast_si128(b3, k[14]), c2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), b0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (i + 1)), b1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (i + 2)), b2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (i + 3)), b3);
        previous = c3;
    }
    // The zero to three blocks left over. Nothing here removes padding; the output is as long as
    // the input.
    for (; i < blocks; ++i) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
        __m128i b = _mm_xor_si128(c, k[0]);
        for (int r = 1; r < 14; ++r) b = _mm_aesdec_si128(b, k[r]);
        b = _mm_xor_si128(_mm_aesdeclast_si128(b, k[14]), previous);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), b);
        previous = c;
    }
    for (__m128i& r : k) r = _mm_setzero_si128();
}

#else

bool available() { return false; }
void expandDecryptKeys(const std::uint8_t*, DecryptKeys&) {}
void cbcDecrypt(const DecryptKeys&, const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {}

#endif

}  // namespace pellik::aesni
