/*
 * Tests frame encoding and scanning against fixed bytes, round trips and deliberate damage. Most
 * scan tests build one buffer with encode, which can note where each frame starts, scan it into a
 * CollectingSink and compare the returned offset and the delivered frames. Damage must end the
 * scan at the offset of the bad frame. Frames made with sealed carry a valid length and CRC around
 * a hand-written body, so they get past the damage checks and exercise the decoding behind them.
 */
#include "frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "crc32.h"
#include "pellik/adapter_registry.h"
#include "pellik/aes_box_cipher.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"
#include "storage/testing/test_support.h"

namespace pellik {
namespace {

using testing::concat;
using testing::hex;
using testing::toHex;

// Keeps what was delivered even when the scan throws, so tests can check how far it came.
struct CollectingSink : FrameSink {
    std::vector<Frame> frames;
    void add(Frame frame) override { frames.push_back(std::move(frame)); }
};

// A 32-byte key counting up from seed, wrapping at 256: seed 1 gives 1, 2, up to 32. Equal seeds
// give equal keys.
std::vector<std::uint8_t> keyBytes(std::uint8_t seed) {
    std::vector<std::uint8_t> key(32);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i);
    return key;
}

// A frame around `body` (key and value bytes) with a correct length and CRC.
std::vector<std::uint8_t> sealed(const std::vector<std::uint8_t>& body, std::uint32_t seed = 0) {
    ByteWriter w;
    w.writeUint32(static_cast<std::uint32_t>(body.size() + 8));
    w.writeByteList(body, false);
    // The CRC is taken while the writer holds just length and body. For a frame read with a
    // cipher, seed must be that cipher's key CRC, or the frame counts as damaged.
    w.writeUint32(crc32(w.bytes(), seed));
    return {w.bytes().begin(), w.bytes().end()};
}

// Writes the frames back to back, as in a box file. When starts is given, it receives each frame's
// offset, noted before the frame is written.
std::vector<std::uint8_t> encode(const std::vector<Frame>& frames, const BoxCipher* cipher = nullptr,
                                 std::vector<std::size_t>* starts = nullptr) {
    AdapterRegistry registry;
    ByteWriter w(&registry);
    for (const auto& f : frames) {
        if (starts) starts->push_back(w.position());
        writeFrame(w, f, cipher);
    }
    return {w.bytes().begin(), w.bytes().end()};
}

// Frames of several shapes: int and string keys, values of a few kinds, a delete.
std::vector<Frame> sampleFrames() {
    // A scan reports frames and does not apply deletes, so all six come back, including the put of
    // key 1 and its later deletion.
    return {
        Frame::put(1, Value()), Frame::put("name", "Quorvane"),  Frame::put(4294967295u, Value::intList({1, 2, 3})),
        Frame::deletion(1),     Frame::put("", Map{{"k", 1.5}}), Frame::deletion("a"),
    };
}

// Pins the stored bytes themselves, which a round trip cannot: a change made to both writer and
// reader would still round-trip but leave existing files unreadable.
TEST(FrameLayout, GoldenBytes) {
    struct Case {
        const char* name;
        Frame frame;
        const char* bytes;
    };
    // 0e is 14: 4 for the length, 5 for the key, 1 for null, 4 for the CRC. 0b is 11: 4 + 3 + 4,
    // with no value byte.
    const Case cases[] = {
        {"put of 1 with null", Frame::put(1, Value()), "0e000000 00 01000000 00 757123c0"},
        {"delete with one-letter key", Frame::deletion("a"), "0b000000 01 01 61 3c8107bd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w;
        const std::size_t length = writeFrame(w, c.frame);
        EXPECT_EQ(toHex(w.bytes()), toHex(hex(c.bytes)));
        EXPECT_EQ(length, w.position());
    }
}

TEST(FrameLayout, LengthsOfDeleteFrames) {
    ByteWriter w;
    // An integer key takes 5 bytes and a string key 2 plus its text, giving 4 + 5 + 4 = 13, 4 + 2
    // + 4 = 10 and 4 + 3 + 4 = 11. The frames share one writer, so the result must be the frame's
    // length and not the writer's position.
    EXPECT_EQ(writeFrame(w, Frame::deletion(7)), 13u);
    EXPECT_EQ(writeFrame(w, Frame::deletion("")), 10u);
    EXPECT_EQ(writeFrame(w, Frame::deletion("x")), 11u);
}

TEST(FrameLayout, KeysAtTheLimitsRoundTrip) {
    std::string longest;
    // Three-byte characters show that the limit counts bytes, not characters.
    for (int i = 0; i < 85; ++i) longest += "\xe2\x82\xac";  // 85 x 3 bytes = 255
    const Key keys[] = {Key(0), Key(4294967295u), Key(longest), Key("")};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.toString());
        const auto bytes = encode({Frame::put(key, "v")});
        CollectingSink sink;
        AdapterRegistry registry;
        EXPECT_EQ(scanFrames(bytes, sink, &registry), -1);
        ASSERT_EQ(sink.frames.size(), 1u);
        EXPECT_EQ(sink.frames[0].key, key);
        EXPECT_EQ(sink.frames[0].value, Value("v"));
        EXPECT_EQ(sink.frames[0].length, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(sink.frames[0].offset, 0);
    }
}

// Even the key cases depend on the rollback in writeFrame, since room for the length is taken
// before the key is checked. The value cases fail with the key already written as well.
TEST(FrameLayout, RefusesWhatTheFormatCannotHoldWithoutWritingAnything) {
    const std::string tooLong(256, 'k');
    struct Case {
        const char* name;
        Frame frame;
        const char* message;
    };
    const Case cases[] = {
        {"negative int key", Frame::put(-1, 1), "Integer keys must lie in the range 0..4294967295"},
        {"int key above u32", Frame::put(std::int64_t{4294967296}, 1),
         "Integer keys must lie in the range 0..4294967295"},
        {"string key of 256 bytes", Frame::deletion(tooLong), "String keys must not be longer"},
        {"string key not UTF-8", Frame::put(std::string("\xc3\x28"), 1), "valid UTF-8"},
        {"string value not UTF-8", Frame::put(1, std::string("\xed\xa0\x80")), "not valid UTF-8"},
        {"nested too deep",
         Frame::put(1,
                    [] {
                        Value v = Value::list({});
                        for (int i = 0; i < 300; ++i) v = Value::list({v});
                        return v;
                    }()),
         "nested deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterRegistry registry;
        ByteWriter w(&registry);
        writeFrame(w, Frame::put(1, "kept"));
        const auto before = toHex(w.bytes());
        try {
            writeFrame(w, c.frame);
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
        EXPECT_EQ(toHex(w.bytes()), before);
    }
}

TEST(FrameText, PrintsAndCompares) {
    Frame put = Frame::put(3, "x");
    put.length = 20;
    put.offset = 40;
    EXPECT_EQ(put.toString(), "Frame(key: 3, value: x, length: 20, offset: 40)");
    Frame del = Frame::deletion("k");
    del.length = 11;
    EXPECT_EQ(del.toString(), "Frame.deleted(key: k, length: 11)");

    Frame other = put;
    other.offset = 0;
    EXPECT_EQ(put, other);  // the offset is not part of a frame's identity
    other.length = 21;
    EXPECT_NE(put, other);
    // A stored null and a delete both carry a null value; the deleted flag tells them apart.
    EXPECT_NE(Frame::put(1, Value()), Frame::deletion(1));
}

TEST(FrameScan, ReadsBackWhatWasWritten) {
    std::vector<std::size_t> starts;
    const auto bytes = encode(sampleFrames(), nullptr, &starts);
    AdapterRegistry registry;
    CollectingSink sink;
    EXPECT_EQ(scanFrames(bytes, sink, &registry), -1);
    const auto expected = sampleFrames();
    ASSERT_EQ(sink.frames.size(), expected.size());
    // Fields are compared one by one because the expected frames were never written and still have
    // length 0.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink.frames[i].key, expected[i].key);
        EXPECT_EQ(sink.frames[i].value, expected[i].value);
        EXPECT_EQ(sink.frames[i].deleted, expected[i].deleted);
        EXPECT_EQ(sink.frames[i].offset, static_cast<std::int64_t>(starts[i]));
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        EXPECT_EQ(sink.frames[i].length, static_cast<std::int64_t>(end - starts[i]));
    }
}

TEST(FrameScan, EmptyAndShortInputs) {
    AdapterRegistry registry;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int64_t firstBad;
    };
    // An empty input is a sound file without frames, hence -1. The others are refused before the
    // CRC is looked at: too few bytes for a length, a length of 255 with 10 bytes present, and
    // lengths below 8.
    const Case cases[] = {
        {"no bytes", {}, -1},
        {"three bytes", hex("0e 00 00"), 0},
        {"length past the end", hex("ff 00 00 00 00 01 00 00 00 00"), 0},
        {"length 0", hex("00 00 00 00 00 00 00 00"), 0},
        {"length 7", hex("07 00 00 00 00 00 00 00"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CollectingSink sink;
        EXPECT_EQ(scanFrames(c.bytes, sink, &registry), c.firstBad);
        EXPECT_TRUE(sink.frames.empty());
    }
}

TEST(FrameScan, LengthBelowEightIsDamageEvenWithAMatchingCrc) {
    AdapterRegistry registry;
    for (std::uint32_t length = 0; length < kMinFrameLength; ++length) {
        SCOPED_TRACE(length);
        auto bytes = encode({Frame::put(1, "a")});
        // A good frame, then one whose length field lies but whose CRC fits
        // the bytes it claims.
        ByteWriter w;
        w.writeUint32(length);
        w.writeUint32(crc32(w.bytes()));
        // This word brings the second frame to 12 bytes, more than any length tried here, so it is
        // not refused for running past the end.
        w.writeUint32(0);
        const std::size_t second = bytes.size();
        bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
        CollectingSink sink;
        EXPECT_EQ(scanFrames(bytes, sink, &registry), static_cast<std::int64_t>(second));
        EXPECT_EQ(sink.frames.size(), 1u);
    }
}

TEST(FrameScan, CutAtEveryOffsetStopsAtTheCutFrame) {
    std::vector<std::size_t> starts;
    const auto bytes = encode(sampleFrames(), nullptr, &starts);
    AdapterRegistry registry;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The frame the cut falls into, or the count of whole frames before it.
        std::size_t whole = 0;
        // Counts the frames that end at or before the cut. The first frame has 14 bytes, so a cut
        // at 13 gives 0 whole frames and a cut at 14 gives 1.
        while (whole < starts.size() && (whole + 1 < starts.size() ? starts[whole + 1] : bytes.size()) <= cut) {
            ++whole;
        }
        // A cut between frames leaves a shorter but sound file, so the scan returns -1 and cannot
        // tell that frames are gone. Testing whole against the size first keeps starts[whole] in
        // range.
        const bool atBoundary = whole == starts.size() || starts[whole] == cut;
        CollectingSink sink;
        const auto firstBad = scanFrames({bytes.data(), cut}, sink, &registry);
        EXPECT_EQ(firstBad, atBoundary ? -1 : static_cast<std::int64_t>(starts[whole]));
        EXPECT_EQ(sink.frames.size(), whole);
    }
}

TEST(FrameScan, AnyFlippedByteEndsTheScanAtItsFrame) {
    std::vector<std::size_t> starts;
    const auto clean = encode(sampleFrames(), nullptr, &starts);
    AdapterRegistry registry;
    for (std::size_t at = 0; at < clean.size(); ++at) {
        std::size_t frame = 0;
        while (frame + 1 < starts.size() && starts[frame + 1] <= at) ++frame;
        // No mask is zero, so the byte does change. In key, value or CRC that breaks the checksum;
        // in the length field it makes the length invalid or moves the place where the CRC is
        // looked for.
        for (std::uint8_t mask : {0x01, 0x80, 0xff}) {
            SCOPED_TRACE("byte " + std::to_string(at) + " mask " + std::to_string(mask));
            auto bytes = clean;
            bytes[at] ^= mask;
            CollectingSink sink;
            EXPECT_EQ(scanFrames(bytes, sink, &registry), static_cast<std::int64_t>(starts[frame]));
            EXPECT_EQ(sink.frames.size(), frame);
        }
    }
}

TEST(FrameScan, WrongKeyOrMissingKeyFailsAtTheFirstFrame) {
    AesBoxCipher writer(keyBytes(1));
    AesBoxCipher sameKey(keyBytes(1));
    AesBoxCipher otherKey(keyBytes(2));
    const auto encrypted = encode(sampleFrames(), &writer);
    const auto plain = encode(sampleFrames());
    AdapterRegistry registry;
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        const BoxCipher* cipher;
        std::int64_t firstBad;
        std::size_t frames;
    };
    // The key CRC seeds the frame CRC, so a different key fails the checksum on the first frame,
    // before anything is decrypted. A plain file is seeded with 0, which is why reading it with a
    // key fails too.
    const Case cases[] = {
        {"same key", encrypted, &sameKey, -1, sampleFrames().size()},
        {"other key", encrypted, &otherKey, 0, 0},
        {"no key", encrypted, nullptr, 0, 0},
        {"plain file read with a key", plain, &sameKey, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CollectingSink sink;
        EXPECT_EQ(scanFrames(c.bytes, sink, &registry, c.cipher), c.firstBad);
        EXPECT_EQ(sink.frames.size(), c.frames);
    }
}

TEST(FrameScan, EncryptedFramesKeepKeysInTheClearAndDecodeTheirValues) {
    AesBoxCipher cipher(keyBytes(9));
    // The 12 characters become 17 bytes with type id and length, padded to two 16-byte blocks. The
    // key takes 2 + 11 = 13 bytes.
    const auto bytes = encode({Frame::put("visible-key", "secret value")}, &cipher);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("visible-key"), std::string::npos);
    EXPECT_EQ(text.find("secret value"), std::string::npos);
    // 4 length + 13 key + 16 iv + 32 ciphertext (17 plaintext bytes) + 4 crc
    EXPECT_EQ(bytes.size(), 4u + 13u + 16u + 32u + 4u);

    AdapterRegistry registry;
    CollectingSink sink;
    EXPECT_EQ(scanFrames(bytes, sink, &registry, &cipher), -1);
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].value, Value("secret value"));
}

TEST(FrameScan, KeepRawValueHandsOverTheStoredBytes) {
    AesBoxCipher cipher(keyBytes(3));
    AdapterRegistry registry;
    // With the cipher, the raw value is the ciphertext, handed over without decryption. The delete
    // stays a delete in raw mode, because decodeFrame tests for an absent value first.
    for (const BoxCipher* c : {static_cast<const BoxCipher*>(nullptr), static_cast<const BoxCipher*>(&cipher)}) {
        const auto bytes = encode({Frame::put(5, "raw"), Frame::deletion(5)}, c);
        CollectingSink sink;
        EXPECT_EQ(scanFrames(bytes, sink, &registry, c, true), -1);
        ASSERT_EQ(sink.frames.size(), 2u);
        // The value field lies between the 9 bytes of length and key and the CRC.
        const std::vector<std::uint8_t> stored(bytes.begin() + 9, bytes.begin() + sink.frames[0].length - 4);
        EXPECT_EQ(sink.frames[0].value, Value::bytes(stored));
        EXPECT_TRUE(sink.frames[1].deleted);
    }
}

TEST(FrameScan, UnreadValueBytesInsideAFrameAreSkipped) {
    AdapterRegistry registry;
    auto bytes = sealed(hex("00 02000000 00 ee ee"));  // key 2, null, two stray bytes
    // A second frame shows that the reader moves to the end given by the length, not to where the
    // value stopped.
    const auto next = encode({Frame::put(3, true)});
    bytes.insert(bytes.end(), next.begin(), next.end());
    CollectingSink sink;
    EXPECT_EQ(scanFrames(bytes, sink, &registry), -1);
    ASSERT_EQ(sink.frames.size(), 2u);
    EXPECT_EQ(sink.frames[0].value, Value());
    EXPECT_EQ(sink.frames[1].value, Value(true));
}

TEST(FrameScan, FramesThatPassTheirCrcButCannotBeDecodedRaise) {
    AdapterRegistry registry;
    AesBoxCipher cipher(keyBytes(4), [](std::span<std::uint8_t> iv) {
        for (auto& b : iv) b = 0;
    });
    // An encrypted value whose last plaintext byte is 0: a pad outside 1..16.
    std::vector<std::uint8_t> badPad = hex("00 01000000");
    {
        // The 16 zero bytes encrypt to 16 bytes of IV, 16 of data and 16 of padding, hence the 48.
        // Without the last block, the zeros themselves are read as padding.
        std::vector<std::uint8_t> block(16, 0);
        std::vector<std::uint8_t> out(48);
        const auto n = cipher.encrypt(block, out);  // 16 zero bytes + a pad block
        out.resize(n - 16);                         // drop the pad block: last byte is 0
        badPad.insert(badPad.end(), out.begin(), out.end());
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> frame;
        const BoxCipher* cipher;
        const char* message;
    };
    // Each body gets a matching CRC, so decoding is reached instead of damage being reported. Key
    // 01 09 61 claims 9 bytes and has one; type id 63 is 99 in decimal; 20 encrypted bytes leave
    // only 4 after the 16-byte IV.
    const Case cases[] = {
        {"key type 2", sealed(hex("02 01000000 00")), nullptr, "Unsupported key type. Frame might be corrupted."},
        {"length 8: no room for a key", sealed({}), nullptr, "Not enough bytes available."},
        {"string key longer than the frame", sealed(hex("01 09 61")), nullptr, "Not enough bytes available."},
        {"string value longer than the frame", sealed(hex("00 01000000 04 05000000 61")), nullptr,
         "Not enough bytes available."},
        {"unknown type id", sealed(hex("00 01000000 63")), nullptr,
         "Cannot read, unknown typeId: 99. Did you forget to register an adapter?"},
        {"malformed UTF-8 key", sealed(hex("01 02 c3 28")), nullptr, "Malformed UTF-8"},
        {"ciphertext not whole blocks",
         sealed(concat(hex("00 01000000"), std::vector<std::uint8_t>(20, 0x11)), cipher.keyCrc()), &cipher,
         "Invalid or corrupted pad block"},
        {"pad byte 0", sealed(badPad, cipher.keyCrc()), &cipher, "Invalid or corrupted pad block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The good frame must use the case's cipher, or the scan would stop there on its CRC and
        // not reach the bad one.
        auto bytes = encode({Frame::put(1, "before")}, c.cipher);
        bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
        CollectingSink sink;
        try {
            scanFrames(bytes, sink, &registry, c.cipher);
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(std::string(e.message()).substr(0, std::string(c.message).size()), c.message);
        }
        EXPECT_EQ(sink.frames.size(), 1u);  // the frame before the bad one was delivered
    }
}

TEST(FrameFile, ReadFramesScansARealFile) {
    const char* root = std::getenv("QV_TEST_ROOT");
    const std::string dir = root ? root : "/tmp";
    const std::string path = dir + "/frames.pellik";
    auto bytes = encode(sampleFrames());
    const std::size_t good = bytes.size();
    // One byte cannot hold a length field, so the scan stops where the good frames end.
    bytes.push_back(0x2a);  // a torn tail
    {
        // The stream's scope ends before readFrames runs, so the file is flushed and closed by
        // then.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    AdapterRegistry registry;
    CollectingSink sink;
    EXPECT_EQ(readFrames(path, sink, &registry), static_cast<std::int64_t>(good));
    EXPECT_EQ(sink.frames.size(), sampleFrames().size());
    std::remove(path.c_str());

    // The file has been removed, so open fails and the error must name the path.
    CollectingSink none;
    try {
        readFrames(path, none, &registry);
        ADD_FAILURE() << "no error";
    } catch (const StorageError& e) {
        EXPECT_NE(e.message().find(path), std::string::npos);
    }
}

}  // namespace
}  // namespace pellik
