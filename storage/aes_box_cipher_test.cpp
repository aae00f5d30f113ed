#include "pellik/aes_box_cipher.h"

#include <gtest/gtest.h>

#include <random>

#include <cstring>
#include <vector>

#include "crc32.h"
#include "pellik/storage_error.h"
#include "storage/testing/test_support.h"

namespace pellik {
namespace {

using testing::hex;
using testing::toHex;

// NIST SP 800-38A, F.2.5 / F.2.6 (CBC-AES256).
const auto kNistKey = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const auto kNistIv = hex("000102030405060708090a0b0c0d0e0f");
const auto kNistPlain =
    hex("6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
const auto kNistCipher =
    hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b");
// The block that PKCS#7 adds to the 64 bytes above (sixteen 0x10 bytes
// chained after the last NIST block), as a reference AES tool computes it.
const auto kNistPadBlock = hex("3f461796d6b0d6b2e0c2a72b4d80e644");

AesBoxCipher::RandomSource fixedIv(std::vector<std::uint8_t> iv) {
    return [iv](std::span<std::uint8_t> out) { std::memcpy(out.data(), iv.data(), out.size()); };
}

std::vector<std::uint8_t> encrypted(const AesBoxCipher& cipher, const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> out(BoxCipher::maxEncryptedLength(plain.size()));
    out.resize(cipher.encrypt(plain, out));
    return out;
}

std::vector<std::uint8_t> decrypted(const AesBoxCipher& cipher, const std::vector<std::uint8_t>& in) {
    std::vector<std::uint8_t> out(in.size());
    out.resize(cipher.decrypt(in, out));
    return out;
}

TEST(AesBoxCipher, NistVectorsWithInjectedIv) {
    AesBoxCipher cipher(kNistKey, fixedIv(kNistIv));
    const auto out = encrypted(cipher, kNistPlain);
    EXPECT_EQ(toHex(out), toHex(testing::concat(testing::concat(kNistIv, kNistCipher), kNistPadBlock)));
    EXPECT_EQ(toHex(decrypted(cipher, out)), toHex(kNistPlain));

    // Every prefix of whole blocks, and the first block alone, decrypt as NIST says.
    for (std::size_t blocks = 1; blocks <= 4; ++blocks) {
        SCOPED_TRACE(blocks);
        const std::vector<std::uint8_t> plain(kNistPlain.begin(), kNistPlain.begin() + 16 * blocks);
        const auto enc = encrypted(cipher, plain);
        EXPECT_EQ(toHex(std::span(enc).subspan(16, 16 * blocks)), toHex(std::span(kNistCipher).first(16 * blocks)));
    }
}

TEST(AesBoxCipher, LengthsFollowThePadding) {
    AesBoxCipher cipher(kNistKey);
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> plain(n, 0x5a);
        const auto out = encrypted(cipher, plain);
        EXPECT_EQ(out.size(), 16 + 16 * (n / 16 + 1));
        EXPECT_EQ(decrypted(cipher, out), plain);
    }
}

// Decryption runs on the processor's AES instructions where it has them:
// it must read back what the generic engine encrypted, at every length
// around the four- and sixteen-block steps it takes, under many keys.
TEST(AesBoxCipher, DecryptsWhatTheGenericEngineEncryptedAtEveryLength) {
    std::mt19937 random(17);
    for (int round = 0; round < 8; ++round) {
        std::vector<std::uint8_t> key(32);
        for (auto& b : key) b = static_cast<std::uint8_t>(random());
        AesBoxCipher cipher(key);
        for (std::size_t n = 0; n <= 600; ++n) {
            std::vector<std::uint8_t> plain(n);
            for (auto& b : plain) b = static_cast<std::uint8_t>(random());
            EXPECT_EQ(decrypted(cipher, encrypted(cipher, plain)), plain) << round << " " << n;
        }
    }
}

TEST(AesBoxCipher, EachEncryptionDrawsAFreshIv) {
    AesBoxCipher cipher(kNistKey);
    const auto plain = hex("01 00 00 00 00 00 00 f0 3f");
    const auto a = encrypted(cipher, plain);
    const auto b = encrypted(cipher, plain);
    EXPECT_NE(a, b);
    EXPECT_NE(std::vector(a.begin(), a.begin() + 16), std::vector(b.begin(), b.begin() + 16));
    EXPECT_EQ(decrypted(cipher, a), plain);
    EXPECT_EQ(decrypted(cipher, b), plain);
}

TEST(AesBoxCipher, KeyCrcIsTheCrcOfTheKeysSha256) {
    // Digests from a reference SHA-256 tool.
    AesBoxCipher nist(kNistKey);
    EXPECT_EQ(nist.keyCrc(), crc32(hex("b93c72b74bc8487d29827005f80d635918f91bc22b14d7ed05714d58f96702dd")));
    AesBoxCipher zero(std::vector<std::uint8_t>(32, 0));
    EXPECT_EQ(zero.keyCrc(), crc32(hex("66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925")));
}

TEST(AesBoxCipher, RefusesKeysThatAreNot32Bytes) {
    const std::string message = "The encryption key has to be a 32 byte (256 bit) array.";
    const auto refused = [&](auto&& make) {
        try {
            make();
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), message);
        }
    };
    refused([] { AesBoxCipher c(std::vector<std::uint8_t>(31, 1)); });
    refused([] { AesBoxCipher c(std::vector<std::uint8_t>(33, 1)); });
    refused([] { AesBoxCipher c(std::vector<std::uint8_t>{}); });
    std::vector<int> ints(32, 255);
    EXPECT_NO_THROW(AesBoxCipher c(ints));
    ints[7] = 256;
    refused([&] { AesBoxCipher c(ints); });
    ints[7] = -1;
    refused([&] { AesBoxCipher c(ints); });
}

TEST(AesBoxCipher, EveryMalformedEncryptedFormIsAPadBlockError) {
    AesBoxCipher cipher(kNistKey, fixedIv(kNistIv));
    const auto good = encrypted(cipher, hex("aa bb cc"));  // 13 pad bytes of 0x0d
    // Encrypts `lastBlock` as the whole plaintext of one block, so its own
    // bytes are what decryption sees as padding.
    const auto withLastBlock = [&](std::vector<std::uint8_t> lastBlock) {
        auto out = encrypted(cipher, lastBlock);
        out.resize(32);  // drop the pad block that encrypt added
        return out;
    };
    std::vector<std::uint8_t> padZero(16, 0);
    std::vector<std::uint8_t> pad17(16, 17);
    std::vector<std::uint8_t> mixed(16, 4);
    mixed[13] = 3;
    auto flipped = good;
    flipped.back() ^= 0x01;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"iv only", kNistIv},
        {"iv and half a block", hex("000102030405060708090a0b0c0d0e0f 0011223344556677")},
        {"not a multiple of 16", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"pad byte 0", withLastBlock(padZero)},
        {"pad byte 17", withLastBlock(pad17)},
        {"pad bytes that differ", withLastBlock(mixed)},
        {"last ciphertext byte flipped", flipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> out(c.bytes.size() + 16);
        try {
            cipher.decrypt(c.bytes, out);
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.toString(), "PellikError: Invalid or corrupted pad block");
        }
    }
    // A full block of 16s is valid padding: the plaintext is empty.
    EXPECT_TRUE(decrypted(cipher, withLastBlock(std::vector<std::uint8_t>(16, 16))).empty());
}

}  // namespace
}  // namespace pellik
