// Decoding crafted bytes must not reserve memory for what the bytes merely
// claim. This binary counts every allocation (its own operator new), so a
// decoder that trusts nested counts shows up as a peak far beyond the
// input's size.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "pellik/adapter_registry.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"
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

}  // namespace
}  // namespace pellik
