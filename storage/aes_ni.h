#pragma once

#include <cstddef>
#include <cstdint>

namespace pellik::aesni {

// AES-256-CBC decryption with the processor's AES instructions (AES-NI),
// for the frames of a box load: the block function of FIPS-197, four
// blocks at a time (sixteen where the processor has the 512-bit VAES
// instructions), without the generic cipher interface's cost per call.
// Only where available() says the processor has the instructions (checked
// at run time); elsewhere the cipher uses the generic engine.
bool available();

// The decryption round keys of one 256-bit key (equivalent inverse cipher).
struct DecryptKeys {
    alignas(16) std::uint8_t rounds[15][16];
};

void expandDecryptKeys(const std::uint8_t key[32], DecryptKeys& out);

// Decrypts `blocks` 16-byte blocks of `in` into `out` (which may not overlap
// `in`), chained from `iv`.
void cbcDecrypt(const DecryptKeys& keys, const std::uint8_t iv[16], const std::uint8_t* in, std::uint8_t* out,
                std::size_t blocks);

}  // namespace pellik::aesni
