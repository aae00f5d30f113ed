/*
 * Encrypts and decrypts byte ranges with AES-256 in CBC mode, where the output is a 16-byte IV
 * followed by the padded ciphertext. Both constructors check and copy the key, then init derives
 * the key's checksum and prepares decryption. Encryption uses an OpenSSL context made on first
 * use. Decryption uses the processor's AES instructions where present and otherwise a second such
 * context under a mutex. Padding is written and checked here, not by OpenSSL.
 */
#include "pellik/aes_box_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <mutex>

#include "aes_ni.h"
#include "crc32.h"
#include "pellik/storage_error.h"
#include "secure_random.h"

namespace pellik {

namespace {

// The AES block size, which is also the IV's length and the longest padding.
constexpr std::size_t kBlock = 16;

[[noreturn]] void badKey() { throw StorageError("The encryption key has to be a 32 byte (256 bit) array."); }

[[noreturn]] void badPadBlock() { throw StorageError("Invalid or corrupted pad block"); }

[[noreturn]] void cryptoFailed() { throw StorageError("The AES engine failed."); }

bool hasAesInstructions() {
    // The processor is asked once; later calls reuse the answer.
    static const bool has = aesni::available();
    return has;
}

// The SHA-256 digest of the key, from libcrypto's own SHA-256 functions
// where the library still has them: the generic (EVP) interface's first
// use in a process reads OpenSSL's configuration and loads its default
// provider, about 1.5 ms, which an open would otherwise pay for this one
// digest (the box load decrypts with its own AES code, and the generic
// engine is set up only for the first write). Returns the digest's length.
unsigned int keyDigest(std::span<const std::uint8_t> key, unsigned char (&digest)[EVP_MAX_MD_SIZE]) {
#if !defined(OPENSSL_NO_DEPRECATED_3_0)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    SHA256_CTX state;
    const bool done = SHA256_Init(&state) == 1 && SHA256_Update(&state, key.data(), key.size()) == 1 &&
                      SHA256_Final(digest, &state) == 1;
#pragma GCC diagnostic pop
    // The state is derived from the key, so it is wiped before the result is checked, which covers
    // the failure path too.
    OPENSSL_cleanse(&state, sizeof state);
    if (!done) cryptoFailed();
    return SHA256_DIGEST_LENGTH;
#else
    unsigned int length = 0;
    if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1) cryptoFailed();
    return length;
#endif
}

}  // namespace

// The full type must be known before the destructor, which wipes it by size and deletes it.
struct AesBoxCipher::DecryptRounds {
    aesni::DecryptKeys keys;
};

AesBoxCipher::AesBoxCipher(std::span<const std::uint8_t> key, RandomSource random) : random_(std::move(random)) {
    if (key.size() != key_.size()) badKey();
    std::memcpy(key_.data(), key.data(), key_.size());
    init();
}

AesBoxCipher::AesBoxCipher(std::span<const int> key, RandomSource random) : random_(std::move(random)) {
    if (key.size() != key_.size()) badKey();
    for (std::size_t i = 0; i < key_.size(); ++i) {
        // Checked before the cast, which would otherwise turn 256 into 0 and -1 into 255 and
        // accept a different key.
        if (key[i] < 0 || key[i] > 255) badKey();
        key_[i] = static_cast<std::uint8_t>(key[i]);
    }
    init();
}

void AesBoxCipher::init() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    const unsigned int length = keyDigest(key_, digest);
    // Only the digest's actual length is summed, as the buffer has room for longer digests.
    keyCrc_ = crc32({digest, length});
    OPENSSL_cleanse(digest, sizeof digest);
    // An empty random source means the default one; a test can pass its own to fix the IV.
    if (!random_) random_ = secureRandomBytes;
    // Made here, so that decryptions on several threads only read them.
    if (hasAesInstructions()) {
        decryptRounds_ = std::make_unique<DecryptRounds>();
        aesni::expandDecryptKeys(key_.data(), decryptRounds_->keys);
    }
}

AesBoxCipher::~AesBoxCipher() {
    // Either context may still be null if it was never needed, which EVP_CIPHER_CTX_free accepts.
    EVP_CIPHER_CTX_free(encryptContext_);
    EVP_CIPHER_CTX_free(decryptContext_);
    if (decryptRounds_) OPENSSL_cleanse(decryptRounds_.get(), sizeof(DecryptRounds));
    OPENSSL_cleanse(key_.data(), key_.size());
}

// Returns the context for one direction, making it on first use with the key but no IV. The member
// is set only after setup succeeds, so a failure leaves it null and the next call tries again.
EVP_CIPHER_CTX* AesBoxCipher::context(bool encrypting) const {
    EVP_CIPHER_CTX*& ctx = encrypting ? encryptContext_ : decryptContext_;
    if (ctx == nullptr) {
        EVP_CIPHER_CTX* made = EVP_CIPHER_CTX_new();
        if (made == nullptr ||
            EVP_CipherInit_ex(made, EVP_aes_256_cbc(), nullptr, key_.data(), nullptr, encrypting ? 1 : 0) != 1) {
            EVP_CIPHER_CTX_free(made);
            cryptoFailed();
        }
        ctx = made;
    }
    return ctx;
}

// The encrypting context is shared and no lock is taken here, so calls on one cipher must not
// overlap.
std::size_t AesBoxCipher::encrypt(std::span<const std::uint8_t> plain, std::span<std::uint8_t> out) const {
    const std::size_t full = plain.size() / kBlock * kBlock;
    // IV, whole blocks, and one final block that is always added. For 20 bytes, full is 16 and the
    // total is 48; the last block holds 4 data bytes and 12 bytes of value 12. For 16 bytes the
    // total is also 48, with a last block of sixteen 16s.
    const std::size_t total = kBlock + full + kBlock;
    if (out.size() < total) throw StorageError("Encryption output buffer is too small.");

    // The IV goes straight into the output's first block, from where the cipher setup reads it, so
    // it must be drawn first.
    random_(out.first(kBlock));
    EVP_CIPHER_CTX* ctx = context(true);
    // Only the IV changes per frame; the key schedule stays.
    if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, out.data()) != 1) cryptoFailed();
    // The last block is padded by hand below; with OpenSSL's padding left on, a further block
    // would be added.
    EVP_CIPHER_CTX_set_padding(ctx, 0);

    std::uint8_t last[kBlock];
    const std::size_t rest = plain.size() - full;
    // The guard matters for empty input, whose data pointer may be null.
    if (rest > 0) std::memcpy(last, plain.data() + full, rest);
    std::memset(last + rest, static_cast<int>(kBlock - rest), kBlock - rest);

    int written = 0;
    std::uint8_t* at = out.data() + kBlock;
    if (full > 0) {
        if (EVP_EncryptUpdate(ctx, at, &written, plain.data(), static_cast<int>(full)) != 1) {
            cryptoFailed();
        }
        at += written;
    }
    if (EVP_EncryptUpdate(ctx, at, &written, last, kBlock) != 1) cryptoFailed();
    at += written;
    if (EVP_EncryptFinal_ex(ctx, at, &written) != 1) cryptoFailed();
    at += written;
    OPENSSL_cleanse(last, sizeof last);
    return static_cast<std::size_t>(at - out.data());
}

std::size_t AesBoxCipher::decrypt(std::span<const std::uint8_t> encrypted, std::span<std::uint8_t> out) const {
    // Even an empty plaintext has an IV and one padding block, so 32 bytes is the least valid
    // size.
    if (encrypted.size() < 2 * kBlock || encrypted.size() % kBlock != 0) badPadBlock();
    const std::size_t length = encrypted.size() - kBlock;
    // The padding is decrypted into the buffer as well, so it needs room for the whole ciphertext,
    // not just the plaintext.
    if (out.size() < length) throw StorageError("Decryption output buffer is too small.");

    if (decryptRounds_) {
        aesni::cbcDecrypt(decryptRounds_->keys, encrypted.data(), encrypted.data() + kBlock, out.data(),
                          length / kBlock);
    } else {
        // The generic engine's context serves one decryption at a time.
        std::lock_guard lock(decryptMutex_);
        // Fetched under the lock, because the first call also creates the context.
        EVP_CIPHER_CTX* ctx = context(false);
        if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, encrypted.data()) != 1) cryptoFailed();
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int written = 0;
        int tail = 0;
        if (EVP_DecryptUpdate(ctx, out.data(), &written, encrypted.data() + kBlock, static_cast<int>(length)) != 1 ||
            EVP_DecryptFinal_ex(ctx, out.data() + written, &tail) != 1) {
            cryptoFailed();
        }
        if (static_cast<std::size_t>(written + tail) != length) cryptoFailed();
    }

    const std::uint8_t pad = out[length - 1];
    // This must precede the loop: with a length of 16, a pad of 17 would make length - pad wrap
    // around.
    if (pad < 1 || pad > kBlock) badPadBlock();
    // For a 3-byte plaintext, length is 16 and pad is 13, so bytes 3 to 15 must all be 13 and the
    // result is 3.
    for (std::size_t i = length - pad; i < length; ++i) {
        if (out[i] != pad) badPadBlock();
    }
    return length - pad;
}

}  // namespace pellik
