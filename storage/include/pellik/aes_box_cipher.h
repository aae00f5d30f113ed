#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "pellik/box_cipher.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace pellik {

// AES-256-CBC over the value bytes of frames. The encrypted form is a
// 16-byte random IV followed by the ciphertext of the value with PKCS#7
// padding (1..16 pad bytes, a whole block when the value fills its last
// block), so it is always 16 + 16 * (n / 16 + 1) bytes for n bytes.
//
// The padding is added and checked here, not by the AES library, so that
// every malformed encrypted form (empty, not a whole number of blocks, a
// pad byte outside 1..16, pad bytes that differ) raises the same
// StorageError "Invalid or corrupted pad block".
//
// keyCrc is the CRC-32 of the SHA-256 digest of the key; it seeds every
// frame CRC of the box, so frames of another key never pass their check.
//
// The cipher keeps a private copy of the key and wipes it when destroyed.
// Decryptions may run on several threads at once (a box load decrypts on a
// few); encryption is for one thread at a time, the engine's.
class AesBoxCipher final : public BoxCipher {
public:
    // Fills its argument with fresh IV bytes; tests inject fixed IVs.
    using RandomSource = std::function<void(std::span<std::uint8_t>)>;

    // `key` must hold exactly 32 bytes, else StorageError "The encryption
    // key has to be a 32 byte (256 bit) array.". Without a random source
    // IVs come from secureRandomBytes.
    explicit AesBoxCipher(std::span<const std::uint8_t> key, RandomSource random = {});
    // The same for keys held as integers: 32 values, each in 0..255.
    explicit AesBoxCipher(std::span<const int> key, RandomSource random = {});
    ~AesBoxCipher() override;

    AesBoxCipher(const AesBoxCipher&) = delete;
    AesBoxCipher& operator=(const AesBoxCipher&) = delete;

    std::uint32_t keyCrc() const override { return keyCrc_; }
    // `plain` and `out` must not overlap.
    std::size_t encrypt(std::span<const std::uint8_t> plain, std::span<std::uint8_t> out) const override;
    std::size_t decrypt(std::span<const std::uint8_t> encrypted, std::span<std::uint8_t> out) const override;

private:
    void init();
    EVP_CIPHER_CTX* context(bool encrypting) const;

    std::array<std::uint8_t, 32> key_{};
    std::uint32_t keyCrc_ = 0;
    RandomSource random_;
    // Key schedules, each made on first use and reused for every frame.
    mutable EVP_CIPHER_CTX* encryptContext_ = nullptr;
    mutable EVP_CIPHER_CTX* decryptContext_ = nullptr;
    // The decryption round keys for the processor's AES instructions, where
    // it has them: a box load decrypts every frame, and the generic engine's
    // cost per call is most of the work for a short frame.
    struct DecryptRounds;
    std::unique_ptr<DecryptRounds> decryptRounds_;
    // Held while the generic engine decrypts.
    mutable std::mutex decryptMutex_;
};

}  // namespace pellik
