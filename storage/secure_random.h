#pragma once

#include <cstdint>
#include <span>

namespace pellik {

// Fills `out` from the system's cryptographically secure generator
// (OpenSSL's RAND_bytes). Raises StorageError when the generator fails;
// it never falls back to weaker randomness.
void secureRandomBytes(std::span<std::uint8_t> out);

}  // namespace pellik
