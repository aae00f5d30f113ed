#pragma once

#include <cstdint>
#include <span>

namespace pellik {

// The reflected CRC-32 of ISO-HDLC (polynomial 0xEDB88320), continued from
// `seed`: the register starts at seed XOR 0xFFFFFFFF and the result is the
// register XOR 0xFFFFFFFF. With seed 0 this is the ordinary CRC-32
// ("123456789" gives 0xCBF43926), and crc32(b, crc32(a)) == crc32(a + b).
// Frames of a plain box use seed 0; frames of an encrypted box use the
// cipher's key CRC, so they fail their check under any other key.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t seed = 0) noexcept;

}  // namespace pellik
