/*
 * Implements the values the built-in adapters store: a bounded point in time, a span of time, and
 * an integer of arbitrary length held as decimal text. DateTime checks its range on construction,
 * so later code can rely on it. BigInt relies on parse to reduce text to one canonical spelling,
 * because equality and hashing look at the text alone.
 */
#include "pellik/builtin_types.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>

#include "pellik/storage_error.h"

namespace pellik {

namespace {

// C++ division truncates toward zero, so the quotient is lowered by one when there is a remainder
// and the signs differ: -1 / 1000 gives 0 and is corrected to -1. b must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Moves day zero to 1 March of year 0. With years starting in March, the leap day comes last
    // and does not shift the months before it.
    z += 719468;
    // An era is 400 years, or 146097 days. Subtracting 146096 first makes the truncating division
    // round down for negative z.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    // Day 0 arrives here as year 1969 with mp 10, hence m 1, and becomes 1970.
    if (m <= 2) ++y;
}

}  // namespace

DateTime::DateTime(std::int64_t microsecondsSinceEpoch, bool isUtc) : micros_(microsecondsSinceEpoch), utc_(isUtc) {
    // The check uses whole milliseconds rounded down, so up to 999 us above the upper limit still
    // pass, while 1 us below the lower limit is refused.
    const std::int64_t ms = millisecondsSinceEpoch();
    if (ms > kMaxMillisecondsSinceEpoch || ms < -kMaxMillisecondsSinceEpoch) {
        throw StorageError("Date-time out of range: millisecondsSinceEpoch " + std::to_string(ms) +
                           " is not within -8640000000000000..8640000000000000.");
    }
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc) {
    // Has to come before the multiplication; the constructor's own check would see a product that
    // had already overflowed.
    if (ms > kMaxMillisecondsSinceEpoch || ms < -kMaxMillisecondsSinceEpoch) {
        throw StorageError("Date-time out of range: millisecondsSinceEpoch " + std::to_string(ms) +
                           " is not within -8640000000000000..8640000000000000.");
    }
    return DateTime(ms * 1000, isUtc);
}

std::int64_t DateTime::millisecondsSinceEpoch() const noexcept { return floorDiv(micros_, 1000); }

bool DateTime::equals(const Object& other) const {
    // Demands the exact dynamic type, which also makes the static_cast below valid.
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const DateTime&>(other);
    return micros_ == o.micros_ && utc_ == o.utc_;
}

std::size_t DateTime::hash() const { return std::hash<std::int64_t>{}(micros_) ^ (utc_ ? 1 : 0); }

std::string DateTime::toString() const {
    // Rounding down keeps inDay non-negative before 1970: -1 us gives day -1 and inDay
    // 86399999999, printed as 23:59:59.999999.
    const std::int64_t days = floorDiv(micros_, 86400000000LL);
    const std::int64_t inDay = micros_ - days * 86400000000LL;
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    const auto secs = inDay / 1000000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%06lld%s", static_cast<long long>(y), m, d,
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60), static_cast<long long>(inDay % 1000000), utc_ ? "Z" : "");
    return buf;
}

bool Duration::equals(const Object& other) const {
    if (typeid(other) != typeid(*this)) return false;
    return micros_ == static_cast<const Duration&>(other).micros_;
}

std::size_t Duration::hash() const { return std::hash<std::int64_t>{}(micros_); }

std::string Duration::toString() const { return std::to_string(micros_) + "us"; }

BigInt::BigInt(std::int64_t value) : decimal_(std::to_string(value)) {}

BigInt BigInt::parse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Refuses empty text and a lone sign, so at least one character is left to check as a digit.
    if (i == text.size()) throw StorageError("Could not parse BigInt");
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') throw StorageError("Could not parse BigInt");
    }
    while (i + 1 < text.size() && text[i] == '0') ++i;
    std::string digits(text.substr(i));
    if (digits == "0") negative = false;
    return BigInt((negative ? "-" : "") + digits);
}

std::int64_t BigInt::toInt64Saturated() const noexcept {
    const bool negative = decimal_[0] == '-';
    // Accumulate as a negative number: INT64_MIN has no positive twin.
    std::int64_t acc = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = negative ? 1 : 0; i < decimal_.size(); ++i) {
        const int digit = decimal_[i] - '0';
        // Tests for overflow before it happens. With acc at -922337203685477580, a digit 8 lands
        // exactly on kMin and passes, while a 9 saturates.
        if (acc < (kMin + digit) / 10) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
        acc = acc * 10 - digit;
    }
    if (negative) return acc;
    // 9223372036854775808 without a sign also ends at kMin, and negating that would overflow.
    if (acc == kMin) return std::numeric_limits<std::int64_t>::max();
    return -acc;
}

bool BigInt::equals(const Object& other) const {
    if (typeid(other) != typeid(*this)) return false;
    return decimal_ == static_cast<const BigInt&>(other).decimal_;
}

std::size_t BigInt::hash() const { return std::hash<std::string>{}(decimal_); }

}  // namespace pellik
