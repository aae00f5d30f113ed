// Decoding crafted bytes must not reserve memory for what the bytes merely
// claim, and a load must not hold more of a box's bytes at once than it
// needs. This binary counts every allocation (its own operator new), so a
// decoder that trusts nested counts, or a load that keeps buffers it is done
// with, shows up as a peak far beyond what is needed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "box_load.h"
#include "frame.h"
#include "pellik/adapter_registry.h"
#include "pellik/aes_box_cipher.h"
#include "pellik/byte_writer.h"
#include "pellik/file_env.h"
#include "pellik/storage_error.h"
#include "storage/testing/box_testing.h"
#include "value_codec.h"

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

}  // namespace

void* operator new(std::size_t n) {
    // A size header keeps the count exact on delete.
    auto* block = static_cast<std::size_t*>(std::malloc(n + sizeof(std::max_align_t)));
    if (block == nullptr) throw std::bad_alloc();
    *block = n;
    const std::size_t live = liveBytes += n;
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    liveBytes -= *block;
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

// Arrays too (the sanitizers' runtime would otherwise take them itself).
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace pellik {
namespace {

TEST(DecodeMemory, NestedCountsDoNotReserveBeyondTheInput) {
    constexpr std::size_t kInput = 1 << 20;
    struct Case {
        const char* name;
        std::uint8_t collection;
    };
    const Case cases[] = {{"lists", kListType}, {"sets", kSetType}, {"maps", kMapType}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 255 nested collections, each claiming as many items as bytes
        // remain, around one null; the padding after it is an unknown type
        // id, so the decoder fails after the first item of the innermost.
        ByteWriter w(nullptr, kInput);
        for (int level = 0; level < kMaxNestingDepth - 1; ++level) {
            w.writeByte(c.collection);
            w.writeUint32(static_cast<std::uint32_t>((kInput - w.position()) / 4));
        }
        w.writeByte(kNullType);
        if (c.collection == kMapType) w.writeByte(kNullType);
        while (w.position() < kInput) w.writeByte(0xfe);
        const Bytes input(w.bytes().begin(), w.bytes().end());

        const std::size_t before = liveBytes.load();
        peakBytes = before;
        EXPECT_THROW(decodeValue(input, nullptr), StorageError);
        EXPECT_LT(peakBytes.load() - before, 32 * kInput);
    }
}

// A box too large to be read in one go, with several very large values in
// a row, loads holding one of them at a time in its buffers (with its
// plaintext when the box is encrypted), as a load through one read window
// does: the stretches read ahead of the replay must not each keep one.
TEST(DecodeMemory, ALoadHoldsOneLargeFrameAtATime) {
    constexpr std::size_t kLarge = 8 << 20;
    std::vector<std::uint8_t> key(32);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(3 + i * 5);
    const AesBoxCipher cipher(key);
    TestFolder folder;
    const std::string path = folder.path("large.pellik");
    for (const BoxCipher* c : {static_cast<const BoxCipher*>(nullptr), static_cast<const BoxCipher*>(&cipher)}) {
        SCOPED_TRACE(c ? "encrypted" : "plain");
        std::size_t size = 0;
        {
            ByteWriter w(nullptr);
            for (int i = 0; i < 100; ++i) writeFrame(w, Frame::put(i, Value("small")), c);
            for (int i = 0; i < 4; ++i) {
                writeFrame(w, Frame::put(1000 + i, Value::bytes(Bytes(kLarge, static_cast<std::uint8_t>(i)))), c);
            }
            for (int i = 0; i < 4; ++i) writeFrame(w, Frame::put(2000 + i, Value::bytes(Bytes(1 << 20, 1))), c);
            ASSERT_GT(w.position(), kLoadWholeFileBytes);
            size = w.position();
            testing::writeFile(path, w.bytes());
        }
        AdapterRegistry registry;
        KeyIndex index;
        const auto file = FileEnv::posix().open(path, OpenMode::ReadOnly);
        peakBytes = liveBytes.load();
        EXPECT_EQ(loadBoxFile(*file, size, index, registry, c).damagedAt, -1);
        ASSERT_EQ(index.length(), 108);
        // Above what the loaded records keep: the buffers of the load.
        const std::size_t held = peakBytes.load() - liveBytes.load();
        EXPECT_LT(held, (c ? 2 : 1) * kLarge + (4 << 20));
    }
}

}  // namespace
}  // namespace pellik
