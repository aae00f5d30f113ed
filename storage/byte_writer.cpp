/*
 * Builds encoded data in one growing buffer, appending at position_. The write methods fill the
 * room they get from take, and multi-byte numbers are stored little-endian. Growing replaces the
 * buffer, so a pointer into it is good only until more room is needed.
 */
#include "pellik/byte_writer.h"

#include <bit>
#include <cstring>
#include <limits>

#include "coding.h"
#include "pellik/adapter_registry.h"
#include "pellik/storage_error.h"
#include "utf8.h"
#include "value_codec.h"

namespace pellik {

ByteWriter::ByteWriter(const AdapterRegistry* registry, std::size_t initialSize, Encoding encoding)
    : registry_(registry),
      encoding_(encoding),
      buffer_(new std::uint8_t[initialSize == 0 ? 1 : initialSize]),
      size_(initialSize == 0 ? 1 : initialSize) {}

void ByteWriter::grow(std::size_t needed) {
    // Next power of two of at least twice what is needed, so that appending
    // many small values costs amortised constant time. Only the written
    // bytes move; the scratch space is not zeroed.
    const std::size_t size = std::bit_ceil(2 * (position_ + needed));
    std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[size]);
    if (position_ > 0) std::memcpy(bigger.get(), buffer_.get(), position_);
    buffer_ = std::move(bigger);
    size_ = size;
}

std::uint8_t* ByteWriter::reserveMore(std::size_t n) {
    // Staying within a quarter of the size_t range leaves grow room to double the sum and round it
    // up without overflow.
    if (n > std::numeric_limits<std::size_t>::max() / 4 - position_) {
        throw StorageError("Value is too large for the box file format.");
    }
    grow(n);
    return buffer_.get() + position_;
}

// Makes no capacity check: the caller must already have reserved the n bytes.
void ByteWriter::advance(std::size_t n) { position_ += n; }

// Overwrites four bytes that must already be in the buffer and leaves position_ alone, so a length
// can be filled in after the content it describes.
void ByteWriter::setUint32At(std::size_t at, std::uint32_t value) { storeLittleEndian(buffer_.get() + at, value); }

void ByteWriter::truncate(std::size_t position) {
    // Can only shorten: a position beyond the end is ignored, and the capacity is kept.
    if (position < position_) position_ = position;
}

void ByteWriter::writeByte(std::uint8_t value) { *take(1) = value; }

void ByteWriter::writeWord(std::uint16_t value) { storeLittleEndian(take(2), value); }

void ByteWriter::writeUint32(std::uint32_t value) { storeLittleEndian(take(4), value); }

void ByteWriter::writeCount(std::size_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max()) {
        throw StorageError("Value is too large for the box file format: " + std::to_string(n) +
                           " items or bytes do not fit in a 32-bit length.");
    }
    writeUint32(static_cast<std::uint32_t>(n));
}

void ByteWriter::writeInt(std::int64_t value) {
    // A notice, not a refusal: the value is still written, rounded to the nearest double.
    if (value > kMaxSafeInteger) {
        (registry_ != nullptr ? registry_->notices() : standardOutputNotices()).notice(kIntegerPrecisionWarning);
    }
    writeDouble(static_cast<double>(value));
}

void ByteWriter::writeDouble(double value) { storeLittleEndian(take(8), std::bit_cast<std::uint64_t>(value)); }

void ByteWriter::writeBool(bool value) { writeByte(value ? 1 : 0); }

void ByteWriter::writeString(std::string_view text, bool withCount) {
    // Checked before the count goes out, so refused text leaves the buffer unchanged.
    if (!isValidUtf8(text)) {
        throw StorageError("Cannot write a string that is not valid UTF-8.");
    }
    if (withCount) writeCount(text.size());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(take(text.size()), text.data(), text.size());
}

void ByteWriter::writeByteList(std::span<const std::uint8_t> bytes, bool withCount) {
    if (withCount) writeCount(bytes.size());
    if (!bytes.empty()) std::memcpy(take(bytes.size()), bytes.data(), bytes.size());
}

}  // namespace pellik
