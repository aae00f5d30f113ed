#pragma once

#include "pellik/builtin_types.h"
#include "pellik/type_adapter.h"

namespace pellik {

// The four adapters every registry holds from its creation, registered as
// built-in (their ids are internal ids as they stand). Integers are written
// as 64-bit floats, like every integer of the format.

// 16: milliseconds since the epoch (rounded down from microseconds).
class LocalDateTimeAdapter final : public TypeAdapter<LocalDateTime> {
public:
    int typeId() const override { return 16; }
    LocalDateTime read(ByteReader& reader) const override;
    void write(ByteWriter& writer, const LocalDateTime& value) const override;
};

// 17: one byte n, then the n bytes of the decimal text. A text longer than
// 255 characters cannot be stored and is refused.
class BigIntAdapter final : public TypeAdapter<BigInt> {
public:
    int typeId() const override { return 17; }
    BigInt read(ByteReader& reader) const override;
    void write(ByteWriter& writer, const BigInt& value) const override;
};

// 18: milliseconds since the epoch, then one byte, 1 when UTC.
class DateTimeAdapter final : public TypeAdapter<DateTime> {
public:
    int typeId() const override { return 18; }
    DateTime read(ByteReader& reader) const override;
    void write(ByteWriter& writer, const DateTime& value) const override;
};

// 20: whole milliseconds (truncated toward zero from microseconds). Spans
// beyond 9e15 ms (about 285,000 years) are refused on writing and reading.
class DurationAdapter final : public TypeAdapter<Duration> {
public:
    int typeId() const override { return 20; }
    Duration read(ByteReader& reader) const override;
    void write(ByteWriter& writer, const Duration& value) const override;
};

}  // namespace pellik
