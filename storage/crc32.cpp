#include "crc32.h"

#include <zlib.h>


namespace pellik {

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t seed) noexcept {
    // zlib answers a null buffer with its initial value 0 whatever the
    // seed, but continuing over no bytes must leave the seed as it is.
    if (bytes.empty()) return seed;
    // zlib's seed argument is exactly this continuation.
    return static_cast<std::uint32_t>(::crc32_z(seed, bytes.data(), bytes.size()));
}

}  // namespace pellik
