#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pellik {

// Encrypts and decrypts the value bytes of frames. Keys of frames stay in
// the clear; the key CRC seeds every frame CRC of the box, so a frame
// written under one key fails its check under another before any
// decryption is tried. AesBoxCipher is the one cipher boxes use.
class BoxCipher {
public:
    virtual ~BoxCipher() = default;

    virtual std::uint32_t keyCrc() const = 0;
    // The most bytes encrypt() writes for `plainLength` bytes of input.
    static constexpr std::size_t maxEncryptedLength(std::size_t plainLength) { return plainLength + 32; }
    // Writes the encrypted form of `plain` to the start of `out`, which must
    // hold at least maxEncryptedLength(plain.size()) bytes; returns the
    // number of bytes written.
    virtual std::size_t encrypt(std::span<const std::uint8_t> plain, std::span<std::uint8_t> out) const = 0;
    // Decrypts `encrypted` (as encrypt() wrote it) into `out`, which must
    // hold at least encrypted.size() bytes; returns the plaintext length.
    // Bytes that cannot be a valid encrypted form raise StorageError. May be
    // called on several threads at once.
    virtual std::size_t decrypt(std::span<const std::uint8_t> encrypted, std::span<std::uint8_t> out) const = 0;
};

}  // namespace pellik
