#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pellik/value.h"

namespace pellik {

class AdapterRegistry;

// Appends the box file format's little-endian primitives and type-tagged
// values to a growable buffer. The bytes written so far are bytes(); the
// buffer beyond them is scratch space.
//
// Every write either completes or raises StorageError without leaving a
// partial value behind: writeValue rolls the position back when it refuses
// a value (a string that is not valid UTF-8, a count that does not fit in
// u32, nesting deeper than kMaxNestingDepth, a type without an adapter), so
// nothing the format cannot hold is ever handed to a file.
//
// `registry` (may be null: then only the codec's own kinds can be written)
// must outlive the writer.
class ByteWriter {
public:
    static constexpr std::size_t kInitialSize = 4096;

    enum class Encoding {
        Storage,    // the box file form
        Inspector,  // for debugging tools: adapter values carry their byte count
    };

    explicit ByteWriter(const AdapterRegistry* registry = nullptr, std::size_t initialSize = kInitialSize,
                        Encoding encoding = Encoding::Storage);

    void writeByte(std::uint8_t value);
    void writeWord(std::uint16_t value);
    void writeUint32(std::uint32_t value);
    // An integer is stored as a 64-bit float. Values above 2^53 - 1 lose
    // precision; writing one prints the engine's precision warning once.
    void writeInt(std::int64_t value);
    void writeDouble(double value);
    void writeBool(bool value);
    // UTF-8 text, preceded by its u32 byte count unless `withCount` is false.
    void writeString(std::string_view text, bool withCount = true);
    void writeByteList(std::span<const std::uint8_t> bytes, bool withCount = true);
    // One value: its type byte (or extended id), then its bytes.
    void writeValue(const Value& value);

    // The bytes written so far.
    std::span<const std::uint8_t> bytes() const { return {buffer_.get(), position_}; }
    std::size_t position() const noexcept { return position_; }
    // Size of the whole buffer, written bytes and scratch space.
    std::size_t bufferSize() const noexcept { return size_; }
    const AdapterRegistry* registry() const noexcept { return registry_; }
    Encoding encoding() const noexcept { return encoding_; }

    // Makes room for `n` more bytes and returns where they go; the caller
    // fills them and then calls advance(). The pointer is valid until the
    // next write.
    std::uint8_t* reserve(std::size_t n) {
        if (size_ - position_ >= n) return buffer_.get() + position_;
        return reserveMore(n);
    }
    // Precondition: reserve(n) was called and nothing was written since.
    void advance(std::size_t n);
    // Overwrites four already written bytes at `at`.
    void setUint32At(std::size_t at, std::uint32_t value);
    // Drops everything written after `position` (which must not be beyond
    // the current position).
    void truncate(std::size_t position);

private:
    void writeTagged(const Value& value);
    void writeTypeId(int internalId);
    void writeCount(std::size_t n);
    void grow(std::size_t needed);
    std::uint8_t* reserveMore(std::size_t n);
    std::uint8_t* take(std::size_t n) {
        std::uint8_t* at = reserve(n);
        position_ += n;
        return at;
    }

    const AdapterRegistry* registry_;
    Encoding encoding_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t size_;
    std::size_t position_ = 0;
    int depth_ = 0;
};

}  // namespace pellik
