/*
 * Converts date-times, big integers and durations between their in-memory form and the payload
 * bytes of a stored record. Each read takes its fields in the order the matching write put them,
 * because nothing in the payload names a field. Times and durations are range-checked before being
 * scaled to microseconds, so a damaged number ends in a StorageError and not in signed overflow.
 */
#include "builtin_adapters.h"

#include <limits>
#include <string>

#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"

namespace pellik {

namespace {

// Durations are kept below 2^53 ms, where every whole millisecond is exact
// as a float and converting back to microseconds cannot overflow.
constexpr std::int64_t kMaxDurationMilliseconds = 9000000000000000;

std::int64_t readMilliseconds(ByteReader& reader) {
    const std::int64_t ms = reader.readInt();
    // The bound makes the callers' multiplication by 1000 fit: 8640000000000000 ms becomes 8.64e18
    // us, below the int64 maximum of about 9.22e18.
    if (ms > DateTime::kMaxMillisecondsSinceEpoch || ms < -DateTime::kMaxMillisecondsSinceEpoch) {
        throw StorageError("Stored date-time out of range: millisecondsSinceEpoch " + std::to_string(ms) +
                           " is not within -8640000000000000..8640000000000000.");
    }
    return ms;
}

}  // namespace

LocalDateTime LocalDateTimeAdapter::read(ByteReader& reader) const {
    return LocalDateTime(readMilliseconds(reader) * 1000);
}

void LocalDateTimeAdapter::write(ByteWriter& writer, const LocalDateTime& value) const {
    writer.writeInt(value.millisecondsSinceEpoch());
}

BigInt BigIntAdapter::read(ByteReader& reader) const {
    const std::uint8_t n = reader.readByte();
    return BigInt::parse(reader.readString(n));
}

void BigIntAdapter::write(ByteWriter& writer, const BigInt& value) const {
    const std::string& text = value.decimal();
    if (text.size() > 255) {
        throw StorageError("BigInt is too large to store: its decimal text has " + std::to_string(text.size()) +
                           " characters, at most 255 fit.");
    }
    writer.writeByte(static_cast<std::uint8_t>(text.size()));
    // false leaves out the 32-bit count, since the single length byte already stands before the
    // text.
    writer.writeString(text, false);
}

DateTime DateTimeAdapter::read(ByteReader& reader) const {
    // Kept in a local so that the number is read before the flag; two reads written as constructor
    // arguments would have no fixed order.
    const std::int64_t ms = readMilliseconds(reader);
    const bool utc = reader.readBool();
    return DateTime(ms * 1000, utc);
}

void DateTimeAdapter::write(ByteWriter& writer, const DateTime& value) const {
    writer.writeInt(value.millisecondsSinceEpoch());
    writer.writeBool(value.isUtc());
}

Duration DurationAdapter::read(ByteReader& reader) const {
    const std::int64_t ms = reader.readInt();
    if (ms > kMaxDurationMilliseconds || ms < -kMaxDurationMilliseconds) {
        throw StorageError("Stored duration out of range: " + std::to_string(ms) + " ms.");
    }
    return Duration(ms * 1000);
}

void DurationAdapter::write(ByteWriter& writer, const Duration& value) const {
    const std::int64_t ms = value.inMilliseconds();
    // INT64_MAX microseconds is about 9.22e15 ms, so a Duration can exceed the limit and is
    // refused before a byte is written.
    if (ms > kMaxDurationMilliseconds || ms < -kMaxDurationMilliseconds) {
        throw StorageError("Duration too long to store: " + std::to_string(ms) + " ms.");
    }
    writer.writeInt(ms);
}

}  // namespace pellik
