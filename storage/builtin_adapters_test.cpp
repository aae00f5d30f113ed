/*
 * Pins down the stored bytes and the value rules of the built-in types, along with the colour and
 * time-of-day adapters. Some tests go through encodeValue and decodeValue with one shared
 * registry, others call the types directly. Expected bytes are spelled out in hex, so a change of
 * format fails even if reading and writing still agree with each other.
 */
#include "builtin_adapters.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "color_adapter.h"
#include "pellik/adapter_registry.h"
#include "pellik/storage_error.h"
#include "storage/testing/test_support.h"
#include "time_of_day_adapter.h"
#include "value_codec.h"

namespace pellik {
namespace {

using testing::hex;
using testing::toHex;

// Built by the lambda on first use and then shared. The built-in adapters are present from the
// start, so just the colour and time-of-day ones are added.
const AdapterRegistry& registry() {
    static AdapterRegistry r = [] {
        AdapterRegistry made;
        registerColorAndTimeOfDayAdapters(made);
        return made;
    }();
    return r;
}

TEST(BuiltInAdapters, GoldenBytes) {
    struct Case {
        const char* name;
        Value value;
        const char* bytes;
    };
    // The first byte is the type id as stored, for example 0x10 for 16. The numbers show the
    // rounding: a date-time of -1 us goes down to -1 ms, while a duration of 1900 us is cut to 1
    // ms. The time of day 23:59 is the float 1439, which is 23 * 60 + 59.
    const Case cases[] = {
        {"local date-time 1 ms", Value::of(LocalDateTime(1000)), "10 000000000000f03f"},
        {"UTC date-time of 0.5 ms", Value::of(DateTime(500, true)), "12 0000000000000000 01"},
        {"date-time in local time", Value::of(DateTime(-1, false)), "12 000000000000f0bf 00"},
        {"big integer -12", Value::of(BigInt(-12)), "11 03 2d 31 32"},
        {"duration of 1.9 ms", Value::of(Duration(1900)), "14 000000000000f03f"},
        {"time of day 23:59", Value::of(TimeOfDay(23, 59)), "e9 00000000007c9640"},
        {"colour", Value::of(Color(1.0, 0.0, 0.5, 0.25, ColorSpace::extendedSRGB)),
         "e8 05 00 02 000000000000f03f 01 02 0000000000000000 02 02 000000000000e03f"
         " 03 02 000000000000d03f 04 04 0c000000 657874656e64656453524742"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toHex(encodeValue(c.value, &registry())), toHex(hex(c.bytes)));
    }
}

TEST(BuiltInAdapters, ColourReadsTheOlderIntegerForm) {
    // 0xFF336699 as a float: the first byte of the integer form is 0.
    const Value v = decodeValue(hex("e8 000020d36ce6ef41"), &registry());
    // From the high byte down, ff, 33, 66 and 99 become the four components in constructor order,
    // each divided by 255.
    EXPECT_EQ(v, Value::of(Color(1.0, 0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, ColorSpace::sRGB)));
}

TEST(BuiltInAdapters, ColourWithAnUnknownSpaceReadsAsSrgb) {
    const auto bytes =
        hex("e8 05 00 02 000000000000f03f 01 02 0000000000000000 02 02 0000000000000000"
            " 03 02 0000000000000000 04 04 05000000 6f6b6c6162 09 00");  // "oklab", then an unknown field 9
    // A colour space name that is not recognised must not make the record unreadable: the four
    // components are kept and the space falls back to sRGB.
    EXPECT_EQ(decodeValue(bytes, &registry()), Value::of(Color(1, 0, 0, 0, ColorSpace::sRGB)));
}

TEST(BuiltInAdapters, BigIntParsing) {
    struct Case {
        const char* text;
        const char* canonical;  // nullptr: refused
    };
    // The canonical text has no plus sign, no leading zeros and no minus on zero. Equality and
    // hashing work on this text, so two spellings of one number have to end up identical.
    const Case cases[] = {
        {"0", "0"},    {"-0", "0"},    {"+12", "12"},    {"007", "7"},    {"-0042", "-42"},
        {"", nullptr}, {"-", nullptr}, {"1.5", nullptr}, {" 1", nullptr}, {"0x1f", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.canonical) {
            EXPECT_EQ(BigInt::parse(c.text).decimal(), c.canonical);
        } else {
            try {
                BigInt::parse(c.text);
                // Reached when parse accepts the text. ADD_FAILURE records the failure without
                // throwing, so the catch below does not swallow it.
                ADD_FAILURE() << "no error";
            } catch (const StorageError& e) {
                EXPECT_EQ(e.message(), "Could not parse BigInt");
            }
        }
    }
}

TEST(BuiltInAdapters, BigIntSaturatesToSixtyFourBits) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    // Each 64-bit limit is paired with the first value beyond it. 18446744073709551616 is 2^64,
    // whose low 64 bits are zero, so arithmetic that merely wrapped would give 0 here instead of
    // kMax.
    const Case cases[] = {
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
        {"18446744073709551616", kMax},
        {"-1", -1},
        {"0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BigInt::parse(c.text).toInt64Saturated(), c.expected);
    }
    // A hash with its top bit set survives the codec.
    const Value hash = Value::of(BigInt(kMin + 12345));
    // A number of this size would lose its low digits as a 64-bit float; the decimal text keeps
    // them.
    EXPECT_EQ(decodeValue(encodeValue(hash, &registry()), &registry()).objectAs<BigInt>()->toInt64Saturated(),
              kMin + 12345);
}

TEST(BuiltInAdapters, RecordsRefuseValuesOutsideTheirRange) {
    // This is 8640000000000001 ms, one millisecond past the limit, while the next line sits
    // exactly on it.
    EXPECT_THROW(DateTime(8640000000000001000), StorageError);
    EXPECT_NO_THROW(DateTime(8640000000000000000));
    EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(-8640000000000001), StorageError);
    EXPECT_THROW(TimeOfDay(24, 0), StorageError);
    EXPECT_THROW(TimeOfDay(0, 60), StorageError);
    EXPECT_THROW(TimeOfDay(-1, 0), StorageError);
    EXPECT_THROW(encodeValue(Value::of(Duration(std::numeric_limits<std::int64_t>::max())), &registry()), StorageError);
}

TEST(BuiltInAdapters, TextForms) {
    EXPECT_EQ(DateTime(500, true).toString(), "1970-01-01T00:00:00.000500Z");
    EXPECT_EQ(DateTime(-1, false).toString(), "1969-12-31T23:59:59.999999");
    EXPECT_EQ(TimeOfDay(9, 5).toString(), "TimeOfDay(09:05)");
    EXPECT_EQ(BigInt::parse("-0042").toString(), "-42");
}

}  // namespace
}  // namespace pellik
