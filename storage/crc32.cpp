#include "crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <cstring>

#include "cpu_features.h"

namespace pellik {

namespace {

// Slicing-by-8 tables of the reflected polynomial 0xEDB88320. zlib is fast on
// long runs but pays a fixed cost per call that dominates on frames of a few
// hundred bytes, which is what boxes mostly hold.
struct Tables {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    Tables() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i) {
            for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xff];
        }
    }
};
const Tables tables;

constexpr std::size_t kZlibFrom = 512;

std::uint32_t sliced(const std::uint8_t* p, std::size_t n, std::uint32_t seed) noexcept {
    const auto& t = tables.t;
    std::uint32_t c = seed ^ 0xFFFFFFFFu;
    while (n >= 8) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= c;  // little-endian machines only (as is everything here)
        c = t[7][lo & 0xff] ^ t[6][(lo >> 8) & 0xff] ^ t[5][(lo >> 16) & 0xff] ^ t[4][lo >> 24] ^ t[3][hi & 0xff] ^
            t[2][(hi >> 8) & 0xff] ^ t[1][(hi >> 16) & 0xff] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) c = t[0][(c ^ *p++) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

#if defined(__x86_64__)

// Carry-less multiplication folds 64 bytes at a time into four 128-bit
// lanes, then into one, then reduces it to the 32-bit register (Barrett).
// The constants are x^k mod P for the reflected polynomial: k = 4*128+32 and
// 4*128-32 for the four-lane fold, 128+32 and 128-32 for the one-lane fold,
// 64 for the last 64-bit fold, and P' and floor(x^64 / P) for the reduction.
// Works on the raw register (no pre- or post-inversion); needs n >= 64.
#define PELLIK_FOLDING __attribute__((target("pclmul,sse4.1")))

PELLIK_FOLDING inline __m128i load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

PELLIK_FOLDING inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// The four lanes folded into one, the 16-byte blocks left, the tail of
// fewer than 16 bytes and the reduction. `p` has at least 16 bytes before it.
PELLIK_FOLDING std::uint32_t finish(__m128i x1, __m128i x2, __m128i x3, __m128i x4, const std::uint8_t* p,
                                    std::size_t n) noexcept {
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    while (n >= 16) {
        x1 = fold(x1, k3k4, load(p));
        p += 16;
        n -= 16;
    }
    if (n > 0) {
        // The register's 16 bytes and the n tail bytes, with 16 - n zero
        // bytes in front (which leave the remainder as it is), are two
        // blocks: the zeros and the register's first n bytes, then its other
        // bytes and the tail (the last 16 bytes of the input, of which only
        // the tail's are kept). Folding the first onto the second replaces a
        // byte-at-a-time loop that waited on each table read.
        const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const auto shift = static_cast<char>(n);
        // Negative indices (bit 7 set) select zero.
        const __m128i toFront = _mm_sub_epi8(index, _mm_set1_epi8(static_cast<char>(16 - shift)));
        __m128i toBack = _mm_add_epi8(index, _mm_set1_epi8(shift));
        toBack = _mm_or_si128(toBack, _mm_cmpgt_epi8(toBack, _mm_set1_epi8(15)));
        const __m128i tailBytes = _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(15 - shift)));
        const __m128i first = _mm_shuffle_epi8(x1, toFront);
        const __m128i second = _mm_blendv_epi8(_mm_shuffle_epi8(x1, toBack), load(p + n - 16), tailBytes);
        x1 = fold(first, k3k4, second);
    }
    // 128 -> 64 bits, appending 32 zero bits.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(k3k4, x1, 0x01), _mm_srli_si128(x1, 8));
    // 64 -> 32 bits.
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), _mm_srli_si128(x1, 4));
    // Barrett reduction.
    const __m128i poly = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10), mask32);
    t = _mm_clmulepi64_si128(t, poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

PELLIK_FOLDING std::uint32_t folded(const std::uint8_t* p, std::size_t n, std::uint32_t c) noexcept {
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    while (n >= 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
        p += 64;
        n -= 64;
    }
    return finish(x1, x2, x3, x4, p, n);
}

// The same with 512-bit registers (VPCLMULQDQ), 256 bytes a step, for runs
// of at least 256 bytes: four lanes of 64 bytes fold by x^(2048+32) and
// x^(2048-32), then into one by the 64-byte constants above, whose four
// 128-bit parts go on as the four lanes of the narrow fold.
// GCC 12's 512-bit intrinsics start some results from an undefined
// register, which its own warnings then report.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define PELLIK_WIDE_FOLDING __attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1")))

PELLIK_WIDE_FOLDING inline __m512i foldWide(__m512i x, __m512i k, __m512i next) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), next,
                                     0x96);  // a ^ b ^ c
}

PELLIK_WIDE_FOLDING std::uint32_t foldedWide(const std::uint8_t* p, std::size_t n, std::uint32_t c) noexcept {
    __m512i z1 =
        _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(c))));
    __m512i z2 = _mm512_loadu_si512(p + 64);
    __m512i z3 = _mm512_loadu_si512(p + 128);
    __m512i z4 = _mm512_loadu_si512(p + 192);
    p += 256;
    n -= 256;
    const __m512i k256 = _mm512_broadcast_i32x4(_mm_set_epi64x(0x1322d1430, 0x11542778a));
    while (n >= 256) {
        z1 = foldWide(z1, k256, _mm512_loadu_si512(p));
        z2 = foldWide(z2, k256, _mm512_loadu_si512(p + 64));
        z3 = foldWide(z3, k256, _mm512_loadu_si512(p + 128));
        z4 = foldWide(z4, k256, _mm512_loadu_si512(p + 192));
        p += 256;
        n -= 256;
    }
    const __m512i k64 = _mm512_broadcast_i32x4(_mm_set_epi64x(0x1c6e41596, 0x154442bd4));
    z1 = foldWide(z1, k64, z2);
    z1 = foldWide(z1, k64, z3);
    z1 = foldWide(z1, k64, z4);
    while (n >= 64) {
        z1 = foldWide(z1, k64, _mm512_loadu_si512(p));
        p += 64;
        n -= 64;
    }
    return finish(_mm512_extracti32x4_epi32(z1, 0), _mm512_extracti32x4_epi32(z1, 1), _mm512_extracti32x4_epi32(z1, 2),
                  _mm512_extracti32x4_epi32(z1, 3), p, n);
}

#pragma GCC diagnostic pop

const bool haveFolding = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
const bool haveWideFolding = haveFolding && hasAvx512Vpclmulqdq();

#endif

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t seed) noexcept {
    // zlib answers a null buffer with its initial value 0 whatever the
    // seed, but continuing over no bytes must leave the seed as it is.
    if (bytes.empty()) return seed;
#if defined(__x86_64__)
    if (bytes.size() >= 256 && haveWideFolding) {
        return foldedWide(bytes.data(), bytes.size(), seed ^ 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
    }
    if (bytes.size() >= 64 && haveFolding) return folded(bytes.data(), bytes.size(), seed ^ 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
#endif
    if (bytes.size() < kZlibFrom) return sliced(bytes.data(), bytes.size(), seed);
    // zlib's seed argument is exactly this continuation.
    return static_cast<std::uint32_t>(::crc32_z(seed, bytes.data(), bytes.size()));
}

}  // namespace pellik
