/*
 * Decodes primitive values from a span of bytes, moving a position forward as it goes. Reads check
 * the bytes left before the limit first, so input that is cut short ends in a StorageError.
 * Counts, strings and keys are built from the smaller reads, and a failure partway does not move
 * the position back. The bytes are not copied, so they must outlive the reader and the views it
 * returns.
 */
#include "pellik/byte_reader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "coding.h"
#include "pellik/storage_error.h"
#include "utf8.h"

namespace pellik {

namespace {

[[noreturn]] void notEnoughBytes() { throw StorageError("Not enough bytes available."); }

}  // namespace

ByteReader::ByteReader(std::span<const std::uint8_t> bytes, const AdapterRegistry* registry)
    : bytes_(bytes), registry_(registry), limit_(bytes.size()) {}

void ByteReader::need(std::size_t n) const {
    // Subtracting avoids the wrap-around that position_ + n could suffer for a huge n. It relies
    // on position_ never being above limit_.
    if (n > limit_ - position_) notEnoughBytes();
}

void ByteReader::setPosition(std::size_t position) {
    if (position > limit_) notEnoughBytes();
    position_ = position;
}

void ByteReader::skip(std::size_t n) {
    need(n);
    position_ += n;
}

void ByteReader::limitAvailableBytes(std::size_t n) {
    need(n);
    // Counted from the current position, not from the start; the check above keeps the new limit
    // from exceeding the old one.
    limit_ = position_ + n;
}

std::uint8_t ByteReader::readByte() {
    need(1);
    return bytes_[position_++];
}

std::uint8_t ByteReader::peekByte() const {
    need(1);
    return bytes_[position_];
}

std::uint16_t ByteReader::readWord() {
    need(2);
    auto v = loadLittleEndian<std::uint16_t>(bytes_.data() + position_);
    position_ += 2;
    return v;
}

std::uint32_t ByteReader::readUint32() {
    need(4);
    auto v = loadLittleEndian<std::uint32_t>(bytes_.data() + position_);
    position_ += 4;
    return v;
}

double ByteReader::readDouble() {
    need(8);
    auto bits = loadLittleEndian<std::uint64_t>(bytes_.data() + position_);
    position_ += 8;
    return std::bit_cast<double>(bits);
}

std::int64_t ByteReader::readInt() {
    const double d = readDouble();
    // 2^63 is exactly representable; it is what INT64_MAX turns into when
    // it is stored, so it reads back as INT64_MAX rather than failing.
    constexpr double kTwo63 = 9223372036854775808.0;
    // Must precede the cast, because converting NaN or an out-of-range double to an integer is
    // undefined. Fractions pass and are cut toward zero, so 1.9 reads as 1.
    if (!std::isfinite(d) || d < -kTwo63 || d > kTwo63) {
        throw StorageError("Stored number " + std::to_string(d) + " is not a valid integer.");
    }
    if (d == kTwo63) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(d);
}

bool ByteReader::readBool() { return readByte() != 0; }

std::string ByteReader::readString(std::size_t n) {
    const auto view = viewBytes(n);
    std::string text(reinterpret_cast<const char*>(view.data()), view.size());
    if (!isValidUtf8(text)) throw StorageError("Malformed UTF-8 in stored text.");
    return text;
}

std::string ByteReader::readString() { return readString(readUint32()); }

Bytes ByteReader::readByteList(std::size_t n) {
    const auto view = viewBytes(n);
    return Bytes(view.begin(), view.end());
}

Bytes ByteReader::readByteList() { return readByteList(readUint32()); }

std::span<const std::uint8_t> ByteReader::viewBytes(std::size_t n) {
    need(n);
    auto view = bytes_.subspan(position_, n);
    position_ += n;
    return view;
}

std::size_t ByteReader::readCount(std::size_t minItemSize) {
    const std::size_t n = readUint32();
    // A count claims memory; it is believed only as far as the bytes left
    // can back it.
    if (n > availableBytes() / minItemSize) notEnoughBytes();
    return n;
}

Key ByteReader::readKey() {
    const std::uint8_t type = readByte();
    // The 32 bits are read as unsigned, so integer keys come back as 0..4294967295, never
    // negative.
    if (type == 0) return Key(static_cast<std::int64_t>(readUint32()));
    if (type == 1) return Key(readString(readByte()));
    throw StorageError("Unsupported key type. Frame might be corrupted.");
}

}  // namespace pellik
