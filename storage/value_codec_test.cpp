/*
 * Checks the value codec from both sides: values are encoded and compared with literal bytes,
 * decoded again and compared with the original, and bad values or bytes must end in a StorageError
 * with a given message. Several tests are tables run by one loop, so a new case is a new row. The
 * helpers at the top give them a shared registry, built on first use, whose warnings go to a
 * shared recorder; a test that counts warnings must empty the recorder first. The last test covers
 * the longer form for debugging tools, with a registry of its own.
 */
#include "value_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "color_adapter.h"
#include "pellik/adapter_registry.h"
#include "pellik/builtin_types.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"
#include "storage/testing/recording_notices.h"
#include "storage/testing/test_support.h"
#include "time_of_day_adapter.h"

namespace pellik {
namespace {

using testing::hex;
using testing::toHex;

// A record of the application's kind, stored through a user adapter.
struct Note {
    std::string text;
    friend bool operator==(const Note&, const Note&) = default;
};

// The payload is one string, so expected bytes are easy to work out by hand. The id is a
// constructor argument, which lets tests register the same type under 7 in one registry and 76 in
// another.
class NoteAdapter final : public TypeAdapter<Note> {
public:
    explicit NoteAdapter(int id) : id_(id) {}
    int typeId() const override { return id_; }
    Note read(ByteReader& r) const override { return Note{r.readString()}; }
    void write(ByteWriter& w, const Note& n) const override { w.writeString(n.text); }

private:
    int id_;
};

// Where the shared registry's warnings go.
::pellik::testing::RecordingNotices& notices() {
    // registry() calls this while building its own static, so the recorder is finished first and,
    // statics being destroyed in reverse order, outlives the registry that was given it.
    static ::pellik::testing::RecordingNotices recorded;
    return recorded;
}

AdapterRegistry& registry() {
    static AdapterRegistry r = [] {
        AdapterRegistry made(notices());
        registerColorAndTimeOfDayAdapters(made);
        // Adapter ids are shifted inside the registry: 7 becomes internal id 39, hence the type
        // byte 27 in the expected bytes.
        made.registerAdapter(std::make_shared<NoteAdapter>(7));
        return made;
    }();
    return r;
}

std::string encodedHex(const Value& v) { return toHex(encodeValue(v, &registry())); }

TEST(ValueCodec, GoldenBytes) {
    struct Case {
        const char* name;
        Value value;
        const char* bytes;
    };
    // Counts and floats have the low byte first, so 1.5 (0x3ff8000000000000) ends in f8 3f. The
    // int set {3, 3} has count 1, as the repeat is dropped. 23:59 is stored as 1439 minutes, a
    // float ending in 7c 96 40. In the reference list an integer key is 00 and a u32, a string key
    // 01, a length byte and the text. The 500 microseconds of the date-time round down to 0
    // milliseconds.
    const Case cases[] = {
        {"null", Value(), "00"},
        {"integer 1", Value(1), "01 00 00 00 00 00 00 f0 3f"},
        {"double 1.5", Value(1.5), "02 00 00 00 00 00 00 f8 3f"},
        {"true", Value(true), "03 01"},
        {"empty string", Value(""), "04 00 00 00 00"},
        {"string", Value("h\xc3\xa9"), "04 03 00 00 00 68 c3 a9"},
        {"byte list", Value::bytes({1, 255}), "05 02 00 00 00 01 ff"},
        {"int list 1, 2", Value::intList({1, 2}), "06 02 00 00 00 00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 00 40"},
        {"untyped list 1, 2", Value::list({1, 2}),
         "0a 02 00 00 00 01 00 00 00 00 00 00 f0 3f 01 00 00 00 00 00 00 00 40"},
        {"bool list", Value::boolList({true, false}), "08 02 00 00 00 01 00"},
        {"string list", Value::stringList({"a", ""}), "09 02 00 00 00 01 00 00 00 61 00 00 00 00"},
        {"empty map", Value(Map{}), "0b 00 00 00 00"},
        {"map", Value(Map{{"a", true}}), "0b 01 00 00 00 04 01 00 00 00 61 03 01"},
        {"reference list", Value(ObjectRefList{"box", {Key(1), Key("k")}}),
         "0c 02 00 00 00 03 62 6f 78 00 01 00 00 00 01 01 6b"},
        {"int set", Value::intSet({3, 3}), "0d 01 00 00 00 00 00 00 00 00 00 08 40"},
        {"set", Value::set({Value()}), "13 01 00 00 00 00"},
        {"user adapter 7 (internal 39)", Value::of(Note{"n"}), "27 01 00 00 00 6e"},
        {"time of day 23:59", Value::of(TimeOfDay(23, 59)), "e9 00 00 00 00 00 7c 96 40"},
        {"date-time 1970-01-01T00:00:00.0005Z", Value::of(DateTime(500, true)), "12 00 00 00 00 00 00 00 00 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodedHex(c.value), toHex(hex(c.bytes)));
    }
}

TEST(ValueCodec, ExtendedTypeIdForInternalIdsAbove255) {
    AdapterRegistry r;
    // With the second argument true, id 76 becomes 300, or 0x012c, too large for one byte. Hence
    // 15, then 2c 01, then the zero count of the empty text.
    r.registerAdapter(std::make_shared<NoteAdapter>(76), true);  // internal 300
    EXPECT_EQ(toHex(encodeValue(Value::of(Note{""}), &r)), "15 2c 01 00 00 00 00");
    EXPECT_EQ(decodeValue(hex("15 2c 01 00 00 00 00"), &r), Value::of(Note{""}));
    // The extended form also works for ids that would fit in one byte.
    EXPECT_EQ(decodeValue(hex("15 04 00 00 00 00 00"), &r), Value(""));
}

// The last check uses 2^53 + 1, which has no float of its own. It lies midway between two floats
// and goes to the even one, 2^53.
TEST(ValueCodec, PrecisionWarningAboveTwoToThe53) {
    struct Case {
        const char* name;
        Value value;
        int warnings;
    };
    const std::int64_t maxSafe = kMaxSafeInteger;
    // A warning depends on the signed value being above 2^53 - 1, so -(2^53) gives none. It is
    // raised per tagged integer: two in an untyped list give two, whereas an int list converts its
    // items without going through writeInt.
    const Case cases[] = {
        {"2^53 - 1", Value(maxSafe), 0},
        {"2^53", Value(maxSafe + 1), 1},
        {"-(2^53)", Value(-maxSafe - 1), 0},
        {"2^53 inside an int list", Value::intList({maxSafe + 1}), 0},
        {"2^53 inside an untyped list", Value::list({maxSafe + 1, maxSafe + 2}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices().take();
        const auto bytes = encodeValue(c.value, &registry());
        const std::string out = notices().take();
        std::string expected;
        for (int i = 0; i < c.warnings; ++i) expected += std::string(kIntegerPrecisionWarning) + "\n";
        EXPECT_EQ(out, expected);
    }
    // Stored anyway, as the nearest float.
    EXPECT_EQ(decodeValue(encodeValue(Value(maxSafe + 2), nullptr), nullptr), Value(maxSafe + 1));
}

// Every kind the format tells apart comes back as the same kind and value.
TEST(ValueCodec, RoundTripsEveryKind) {
    Map nested;
    nested.set(1, "one");
    nested.set("list", Value::list({Value(), 2.5, Value::intSet({1, 2})}));
    nested.set(Value::stringList({"key", "as", "list"}), Map{{"deep", Value::boolList({true})}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows avoid the loss that the format allows: date-times and durations are whole multiples
    // of 1000 microseconds, and the integers have exact floats (the minimum is -2^63, a power of
    // two). One list holds 1, 1.0 and "1", which must come back as three kinds.
    const Value cases[] = {
        Value(),
        Value(0),
        Value(-1),
        Value(std::int64_t{1} << 52),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(0.1),
        Value(-0.0),
        Value(nan),
        Value(inf),
        Value(false),
        Value(true),
        Value(""),
        Value("\xf0\x9f\x93\x8b clipboard \xe2\x82\xac"),
        Value::bytes({}),
        Value::bytes({0, 1, 2, 254, 255}),
        Value::intList({}),
        Value::intList({-3, 0, 9007199254740991}),
        Value::doubleList({0.5, nan, -inf}),
        Value::boolList({true, false, true}),
        Value::stringList({"", "a", "\xc3\xa9"}),
        Value::list({Value(), 1, 1.0, "1", Value::list({})}),
        Value(nested),
        Value(ObjectRefList{"history", {Key(0), Key(4294967295u), Key(""), Key("x")}}),
        Value(ObjectRefList{"caf\xc3\xa9", {}}),
        Value::intSet({5, 1, 3}),
        Value::doubleSet({1.5, -2.0}),
        Value::stringSet({"b", "a"}),
        Value::set({1, "1", Value::intList({1})}),
        Value::of(LocalDateTime(1700000000123000)),
        Value::of(DateTime(-1000, true)),
        Value::of(DateTime(1700000000123000, false)),
        Value::of(BigInt::parse("-123456789012345678901234567890")),
        Value::of(Duration(-5000)),
        Value::of(Color(1.0, 0.25, 0.5, 0.75, ColorSpace::displayP3)),
        Value::of(TimeOfDay(0, 0)),
        Value::of(Note{"a note"}),
        Value::list({Value::of(Note{"in a list"}), Value::of(TimeOfDay(12, 30))}),
    };
    for (const auto& v : cases) {
        SCOPED_TRACE(std::string(kindName(v.kind())) + " " + v.toString());
        const auto bytes = encodeValue(v, &registry());
        ByteReader reader(bytes, &registry());
        const Value back = reader.read();
        EXPECT_EQ(back.kind(), v.kind());
        EXPECT_EQ(back, v);
        // No bytes may be left: a reader that stopped short would misread whatever follows the
        // value in a list or map.
        EXPECT_EQ(reader.availableBytes(), 0u);
    }
}

// For the date-time, -1500 microseconds is -1.5 milliseconds and floors to -2. The duration of the
// same size truncates to -1, so the two rules differ only below zero.
TEST(ValueCodec, ValuesLosePrecisionOnlyWhereTheFormatSaysSo) {
    // Date-times keep milliseconds (rounded down), durations whole
    // milliseconds (truncated toward zero).
    EXPECT_EQ(decodeValue(encodeValue(Value::of(DateTime(-1500, true)), &registry()), &registry()),
              Value::of(DateTime(-2000, true)));
    EXPECT_EQ(decodeValue(encodeValue(Value::of(Duration(-1500)), &registry()), &registry()),
              Value::of(Duration(-1000)));
}

// Stored counts are the number of items to read, not the size of the result: three floats give a
// set of two, and two pairs with the key true give a map of one entry.
TEST(ValueCodec, SetsReadFromBytesDropRepeats) {
    // 0d: int set of 3 floats 1, 1, 2
    const auto v = decodeValue(hex("0d 03 00 00 00 000000000000f03f 000000000000f03f 0000000000000040"), nullptr);
    EXPECT_EQ(v, Value::intSet({1, 2}));
    EXPECT_EQ(v.asInts().size(), 2u);
    // A map with a repeated key keeps the later value in the first place.
    const auto m = decodeValue(hex("0b 02 00 00 00 03 01 01 000000000000f03f 03 01 01 0000000000000040"), nullptr);
    ASSERT_EQ(m.asMap().size(), 1u);
    EXPECT_EQ(*m.asMap().find(true), Value(2));
}

TEST(ValueCodec, RefusesToWriteWhatCannotBeReadBack) {
    Value deep = Value::list({});
    // deep starts as one level, an empty list, and the loop wraps it 255 times, which makes 256.
    // The row "one level too deep" adds one more.
    for (int i = 1; i < kMaxNestingDepth; ++i) deep = Value::list({deep});
    EXPECT_NO_THROW(encodeValue(deep, nullptr));  // exactly the limit

    struct Case {
        const char* name;
        Value value;
        const char* message;
    };
    // The three bad strings fail for different reasons: ff never occurs in UTF-8, ed b0 80 encodes
    // the surrogate U+DC00, and c0 af is a two-byte form of a one-byte character. Some rows fail
    // after bytes have been written, such as the list whose "ok" is already out, and so exercise
    // the rewind.
    const Case cases[] = {
        {"string not UTF-8", Value(std::string("\xff")), "Cannot write a string that is not valid UTF-8."},
        {"lone surrogate in a string list", Value::stringList({"ok", "\xed\xb0\x80"}),
         "Cannot write a string that is not valid UTF-8."},
        {"overlong form in a map key", Value(Map{{std::string("\xc0\xaf"), 1}}),
         "Cannot write a string that is not valid UTF-8."},
        {"one level too deep", Value::list({deep}), "Values nested deeper than 256 levels"},
        {"type without adapter", Value::of(std::string("boxed")), "Cannot write, unknown type: basic_string"},
        {"box name beyond one byte per character", Value(ObjectRefList{"\xe2\x82\xac", {}}), "Box name"},
        {"box name of 256 characters", Value(ObjectRefList{std::string(256, 'b'), {}}), "Box name"},
        {"reference key out of range", Value(ObjectRefList{"b", {Key(-1)}}), "Integer keys must lie"},
        {"BigInt of 256 digits", Value::of(BigInt::parse(std::string(256, '9'))), "BigInt is too large to store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w(&registry());
        // A byte from before the refused value. It must survive, which shows that the rewind goes
        // to the start of the value and not of the buffer.
        w.writeByte(0xaa);
        try {
            w.writeValue(c.value);
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message().substr(0, std::string(c.message).size()), c.message) << e.message();
        }
        EXPECT_EQ(toHex(w.bytes()), "aa");  // nothing of the refused value stays
    }
}

// Crafted bytes: every one is refused with a StorageError, none is trusted
// for an allocation.
TEST(ValueCodec, RefusesCraftedBytes) {
    std::vector<std::uint8_t> tooDeep;
    {
        // 256 nested one-element lists around a null: 257 levels.
        ByteWriter w;
        // Built by hand with the low-level calls, since writeValue would refuse the value. Each
        // round opens a list of one item, and nothing needs closing because a list ends when its
        // count is used up.
        for (int i = 0; i < kMaxNestingDepth; ++i) {
            w.writeByte(kListType);
            w.writeUint32(1);
        }
        w.writeByte(kNullType);
        tooDeep.assign(w.bytes().begin(), w.bytes().end());
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // The rows with false counts leave fewer bytes than the shortest possible items need: 3
    // strings need 12 and have 8, 3 map pairs need 6 and have 4, 5 reference keys need 10 and have
    // 4. Other rows hold well-formed floats that are out of range: 2^64 does not fit an integer,
    // and 1440 minutes is one past the last minute of a day. The extended id 00 ff is low byte
    // first, so 0xff00 or 65280.
    const Case cases[] = {
        {"no bytes", {}, "Not enough bytes available."},
        {"integer cut short", hex("01 00 00"), "Not enough bytes available."},
        {"string count past the end", hex("04 ff ff ff ff 61"), "Not enough bytes available."},
        {"list of 4 billion", hex("0a ff ff ff ff 00 00"), "Not enough bytes available."},
        {"int list claiming 2 items in 9 bytes", hex("06 02 00 00 00 000000000000f03f 00"),
         "Not enough bytes available."},
        {"string list claiming more than its bytes", hex("09 03 00 00 00 00 00 00 00 00 00 00 00"),
         "Not enough bytes available."},
        {"map claiming more pairs than bytes", hex("0b 03 00 00 00 00 00 00 00"), "Not enough bytes available."},
        {"reference list claiming more keys", hex("0c 05 00 00 00 01 62 01 00 01 00"), "Not enough bytes available."},
        {"reference list with key type 7", hex("0c 01 00 00 00 00 07 00 00 00 00"),
         "Unsupported key type. Frame might be corrupted."},
        {"lists nested too deep", tooDeep, "Values nested deeper than 256 levels"},
        {"NaN as integer", hex("01 000000000000f87f"), "Stored number"},
        {"infinity as integer", hex("01 000000000000f07f"), "Stored number"},
        {"2^64 as integer", hex("01 00000000000000f0 43"), "Stored number"},
        {"NaN inside an int list", hex("06 01 00 00 00 000000000000f8ff"), "Stored number"},
        {"overlong UTF-8", hex("04 02 00 00 00 c0 80"), "Malformed UTF-8"},
        {"surrogate in UTF-8", hex("04 03 00 00 00 ed a0 80"), "Malformed UTF-8"},
        {"truncated UTF-8", hex("04 01 00 00 00 e2"), "Malformed UTF-8"},
        {"code point above U+10FFFF", hex("04 04 00 00 00 f4 90 80 80"), "Malformed UTF-8"},
        {"unknown type id", hex("1e"), "Cannot read, unknown typeId: 30."},
        {"unknown extended type id", hex("15 00 ff"), "Cannot read, unknown typeId: 65280."},
        {"date-time out of range", hex("12 0080e03779c34143 01"), "Stored date-time out of range"},
        {"duration that overflows microseconds", hex("14 00 00 00 00 00 00 e0 43"), "Stored duration out of range"},
        {"BigInt that is not a number", hex("11 02 31 78"), "Could not parse BigInt"},
        {"BigInt cut short", hex("11 05 31"), "Not enough bytes available."},
        {"time of day of 24:00", hex("e9 00 00 00 00 00 80 96 40"), "Stored time of day out of range"},
        {"colour missing its blue field",
         hex("e8 03 00 02 000000000000f03f 01 02 000000000000f03f 02 02 000000000000f03f"),
         "Stored colour is missing field 3."},
        {"colour field of the wrong kind", hex("e8 01 00 04 00 00 00 00"), "Expected a stored number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeValue(c.bytes, &registry());
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message().substr(0, std::string(c.message).size()), c.message) << e.message();
        }
    }
}

TEST(ValueCodec, UnknownTypeIdMessageExplains) {
    try {
        decodeValue(hex("63"), nullptr);
        FAIL() << "no error";
    } catch (const StorageError& e) {
        const std::string text = e.toString();
        // rfind from position 0 can match only at the start, so this is a prefix test. toString
        // adds "PellikError: " to the message.
        EXPECT_EQ(text.rfind("PellikError: Cannot read, unknown typeId: 99. Did you forget to register "
                             "an adapter?\n",
                             0),
                  0u);
        EXPECT_NE(text.find("corrupted"), std::string::npos);
        EXPECT_NE(text.find("isolate"), std::string::npos);
    }
}

TEST(ValueCodec, IntegersReadFromFloats) {
    struct Case {
        const char* bytes;
        std::int64_t expected;
    };
    // INT64_MAX has no exact float and is stored as 2^63, one more than the type can hold. Reading
    // must therefore map 2^63 to INT64_MAX, or the largest integer could not be read back.
    const Case cases[] = {
        {"01 000000000000f83f", 1},          // 1.5 truncates
        {"01 000000000000f8bf", -1},         // -1.5 truncates toward zero
        {"01 000000000000e043", INT64_MAX},  // 2^63: what INT64_MAX is stored as
        {"01 000000000000e0c3", INT64_MIN},  // -2^63
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decodeValue(hex(c.bytes), nullptr), Value(c.expected));
    }
    EXPECT_EQ(decodeValue(encodeValue(Value(INT64_MAX), nullptr), nullptr), Value(INT64_MAX));
}

TEST(ValueCodec, BoolsReadAnyNonZeroAsTrue) {
    EXPECT_EQ(decodeValue(hex("03 02"), nullptr), Value(true));
    EXPECT_EQ(decodeValue(hex("08 03 00 00 00 00 07 01"), nullptr), Value::boolList({false, true, true}));
}

}  // namespace
}  // namespace pellik

namespace pellik {
namespace {

TEST(InspectorEncoding, AdapterValuesCarryAFlagAndTheirByteCount) {
    AdapterRegistry r;
    registerColorAndTimeOfDayAdapters(r);
    r.registerAdapter(std::make_shared<NoteAdapter>(7));  // internal 39
    struct Case {
        const char* name;
        Value value;
        const char* bytes;
    };
    // The count covers the adapter's bytes alone: the text "n" gives 4 + 1 = 5, an empty text 4,
    // and a time of day one float, 8. A date-time has a reserved id and keeps its ordinary form,
    // and the list around a record gets no flag or count of this sort.
    const Case cases[] = {
        {"application record", Value::of(Note{"n"}), "27 00 05000000 01000000 6e"},
        {"engine record", Value::of(TimeOfDay(0, 1)), "e9 01 08000000 000000000000f03f"},
        {"built-in date-time: reserved id, no count", Value::of(DateTime(0, true)), "12 0000000000000000 01"},
        {"inside a list", Value::list({Value::of(Note{""})}), "0a 01000000 27 00 04000000 00000000"},
        {"codec kinds unchanged", Value(Map{{"a", 1}}), "0b 01000000 04 01000000 61 01 000000000000f03f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toHex(encodeValueForInspector(c.value, &r)), toHex(hex(c.bytes)));
    }
}

}  // namespace
}  // namespace pellik
