#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pellik/key.h"
#include "pellik/value.h"

namespace pellik {

class AdapterRegistry;

// Reads the box file format's little-endian primitives and type-tagged
// values from bytes it does not own (they must outlive the reader).
//
// The bytes are outside input. Every read checks that enough bytes lie
// before the limit and raises StorageError "Not enough bytes available."
// otherwise; a count read from the bytes is checked against the bytes left
// before anything is reserved for it; nesting deeper than kMaxNestingDepth,
// malformed UTF-8, a float that is no integer where one is needed, an
// unknown type id and an unknown key type each raise StorageError. No input
// leads to undefined behaviour.
//
// `registry` (may be null: then adapter values are unknown type ids) must
// outlive the reader.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, const AdapterRegistry* registry = nullptr);

    std::size_t position() const noexcept { return position_; }
    std::size_t limit() const noexcept { return limit_; }
    std::size_t availableBytes() const noexcept { return limit_ - position_; }
    std::span<const std::uint8_t> data() const noexcept { return bytes_; }
    const AdapterRegistry* registry() const noexcept { return registry_; }
    // Where read() makes its byte lists and texts; by default each gets an
    // allocation of its own. `arena` must outlive the reader.
    void setArena(ValueArena* arena) noexcept { arena_ = arena; }

    // Moves to `position`, which must lie within the current limit.
    void setPosition(std::size_t position);
    void skip(std::size_t n);
    // Narrows the limit to position + n ("Not enough bytes available." when
    // that lies past the current limit).
    void limitAvailableBytes(std::size_t n);
    // Restores the limit to the end of the bytes.
    void resetLimit() noexcept { limit_ = bytes_.size(); }

    std::uint8_t readByte();
    // The next byte, not consumed.
    std::uint8_t peekByte() const;
    std::uint16_t readWord();
    std::uint32_t readUint32();
    // A 64-bit float that must hold an integer: NaN, infinities and values
    // outside the 64-bit range raise StorageError; a fraction is truncated
    // toward zero; 2^63 (what the largest 64-bit integer becomes when it is
    // stored) reads as that integer.
    std::int64_t readInt();
    double readDouble();
    bool readBool();
    // Strict UTF-8 of `n` bytes, or of the u32 count read first.
    std::string readString(std::size_t n);
    std::string readString();
    Bytes readByteList(std::size_t n);
    Bytes readByteList();
    // A view of the next `n` bytes, consumed.
    std::span<const std::uint8_t> viewBytes(std::size_t n);
    // A key in the frame key encoding (type byte 0 and u32, or 1, length
    // byte and UTF-8).
    Key readKey();
    // One value with its type byte.
    Value read();

private:
    void need(std::size_t n) const;
    // A u32 count of items each taking at least `minItemSize` bytes.
    std::size_t readCount(std::size_t minItemSize);

    std::span<const std::uint8_t> bytes_;
    const AdapterRegistry* registry_;
    ValueArena* arena_ = nullptr;
    std::size_t limit_;
    std::size_t position_ = 0;
    int depth_ = 0;
};

}  // namespace pellik
