#include "crc32.h"

#include <zlib.h>

#include <array>
#include <cstring>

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
        c = t[7][lo & 0xff] ^ t[6][(lo >> 8) & 0xff] ^ t[5][(lo >> 16) & 0xff] ^ t[4][lo >> 24] ^
            t[3][hi & 0xff] ^ t[2][(hi >> 8) & 0xff] ^ t[1][(hi >> 16) & 0xff] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) c = t[0][(c ^ *p++) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t seed) noexcept {
    // zlib answers a null buffer with its initial value 0 whatever the
    // seed, but continuing over no bytes must leave the seed as it is.
    if (bytes.empty()) return seed;
    if (bytes.size() < kZlibFrom) return sliced(bytes.data(), bytes.size(), seed);
    // zlib's seed argument is exactly this continuation.
    return static_cast<std::uint32_t>(::crc32_z(seed, bytes.data(), bytes.size()));
}

}  // namespace pellik
