#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pellik/object.h"

namespace pellik {

// A moment in time with microsecond precision, in UTC or in local time.
// Its range is that of the format: at most 8,640,000,000,000,000 ms from
// the epoch either way; constructing one outside it raises StorageError,
// so every DateTime can be stored and read back.
class DateTime : public Object {
public:
    static constexpr std::int64_t kMaxMillisecondsSinceEpoch = 8640000000000000;

    explicit DateTime(std::int64_t microsecondsSinceEpoch, bool isUtc = true);
    static DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc = true);

    std::int64_t microsecondsSinceEpoch() const noexcept { return micros_; }
    // Rounded down: -1 µs is -1 ms.
    std::int64_t millisecondsSinceEpoch() const noexcept;
    bool isUtc() const noexcept { return utc_; }

    bool equals(const Object& other) const override;
    std::size_t hash() const override;
    // ISO 8601, e.g. "1970-01-01T00:00:00.000500Z" (no "Z" in local time).
    std::string toString() const override;

private:
    std::int64_t micros_;
    bool utc_;
};

// A date-time stored without its zone flag. It is a DateTime, so an adapter
// for DateTime accepts it, but its own adapter takes precedence.
class LocalDateTime : public DateTime {
public:
    explicit LocalDateTime(std::int64_t microsecondsSinceEpoch) : DateTime(microsecondsSinceEpoch, false) {}
};

// A span of time with microsecond precision.
class Duration : public Object {
public:
    explicit Duration(std::int64_t microseconds) : micros_(microseconds) {}
    std::int64_t inMicroseconds() const noexcept { return micros_; }
    // Truncated toward zero.
    std::int64_t inMilliseconds() const noexcept { return micros_ / 1000; }

    bool equals(const Object& other) const override;
    std::size_t hash() const override;
    std::string toString() const override;

private:
    std::int64_t micros_;
};

// An integer of any size, kept as its canonical decimal text.
class BigInt : public Object {
public:
    explicit BigInt(std::int64_t value);
    // Accepts an optional sign and decimal digits; raises StorageError
    // "Could not parse BigInt" for anything else.
    static BigInt parse(std::string_view text);

    // "-123": no "+", no leading zeros, "0" for zero.
    const std::string& decimal() const noexcept { return decimal_; }
    // The value in 64 bits, saturated: beyond the range it is INT64_MAX or
    // INT64_MIN by sign.
    std::int64_t toInt64Saturated() const noexcept;

    bool equals(const Object& other) const override;
    std::size_t hash() const override;
    std::string toString() const override { return decimal_; }

private:
    explicit BigInt(std::string decimal) : decimal_(std::move(decimal)) {}
    std::string decimal_;
};

}  // namespace pellik
