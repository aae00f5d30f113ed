// Feeds arbitrary bytes to the frame scanner, as a whole box file, and
// again as the body of one frame sealed with a correct length and CRC
// (plain and under a key), so that the decoding behind the CRC check is
// reached as often as the check itself. Any outcome but a clean result or
// a StorageError is a fault; a result must be a frame boundary.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "crc32.h"
#include "frame.h"
#include "pellik/adapter_registry.h"
#include "pellik/aes_box_cipher.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"
#include "time_of_day_adapter.h"

namespace {

struct CheckingSink : pellik::FrameSink {
    std::int64_t next = 0;
    void add(pellik::Frame frame) override {
        // Frames arrive back to back, each with its own offset and length.
        if (frame.offset != next || frame.length < 8) std::abort();
        next += frame.length;
    }
};

const pellik::AdapterRegistry& registry() {
    static const auto* r = [] {
        auto* made = new pellik::AdapterRegistry();
        pellik::registerColorAndTimeOfDayAdapters(*made);
        return made;
    }();
    return *r;
}

const pellik::AesBoxCipher& cipher() {
    static const auto* c = [] {
        std::vector<std::uint8_t> key(32);
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7);
        return new pellik::AesBoxCipher(key);
    }();
    return *c;
}

void scan(const std::vector<std::uint8_t>& bytes, const pellik::BoxCipher* c, bool raw) {
    CheckingSink sink;
    try {
        const std::int64_t firstBad = pellik::scanFrames(bytes, sink, &registry(), c, raw);
        const auto expected = firstBad == -1 ? static_cast<std::int64_t>(bytes.size()) : firstBad;
        if (sink.next != expected) std::abort();
    } catch (const pellik::StorageError&) {
    }
}

std::vector<std::uint8_t> sealed(const std::uint8_t* body, std::size_t size, std::uint32_t seed) {
    pellik::ByteWriter w(nullptr, size + 16);
    w.writeUint32(static_cast<std::uint32_t>(size + 8));
    w.writeByteList({body, size}, false);
    w.writeUint32(pellik::crc32(w.bytes(), seed));
    return {w.bytes().begin(), w.bytes().end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> whole(data, data + size);
    scan(whole, nullptr, false);
    scan(whole, &cipher(), false);
    scan(sealed(data, size, 0), nullptr, false);
    scan(sealed(data, size, 0), nullptr, true);
    scan(sealed(data, size, cipher().keyCrc()), &cipher(), false);
    return 0;
}
