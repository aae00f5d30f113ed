#include "history/entry_adapters.h"

#include "pellik/builtin_types.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace quorvane {
namespace {

using pellik::Value;

class EntryAdapterTest : public ::testing::Test {
 protected:
  EntryAdapterTest() { registerEntryAdapters(registry); }

  std::vector<uint8_t> encode(const Value& value) {
    pellik::ByteWriter writer(&registry);
    writer.writeValue(value);
    return {writer.bytes().begin(), writer.bytes().end()};
  }
  Value decode(const std::vector<uint8_t>& bytes) {
    pellik::ByteReader reader(bytes, &registry);
    return reader.read();
  }
  std::optional<ClipboardEntry> decodeEntry(const std::vector<uint8_t>& bytes) {
    const Value v = decode(bytes);
    const auto* entry = v.objectAs<ClipboardEntry>();
    return entry ? std::optional<ClipboardEntry>(*entry) : std::nullopt;
  }
  // An entry record written field by field, as another writer might have.
  std::vector<uint8_t> record(const std::vector<std::pair<int, Value>>& fields) {
    pellik::ByteWriter writer(&registry);
    writer.writeByte(32);  // type id 0 as a user adapter
    writer.writeByte(static_cast<uint8_t>(fields.size()));
    for (const auto& [number, value] : fields) {
      writer.writeByte(static_cast<uint8_t>(number));
      writer.writeValue(value);
    }
    return {writer.bytes().begin(), writer.bytes().end()};
  }
  static Value utc(int64_t ms) { return Value::of(pellik::DateTime::fromMillisecondsSinceEpoch(ms, true)); }

  pellik::AdapterRegistry registry;
};

TEST_F(EntryAdapterTest, GoldenBytes) {
  const ClipboardEntry entry({.id = 1,
                              .text = QStringLiteral("hi"),
                              .files = {{QStringLiteral("/a"), false}},
                              .hash = -1,
                              .appName = QStringLiteral("Ed"),
                              .isFavorite = true,
                              .timestamp = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)});
  const std::vector<uint8_t> expected{
      0x20, 0x09,                                                               // type id 0, 9 fields
      0x00, 0x01, 0,    0,    0,    0, 0,   0,   0xF0, 0x3F,                    // 0 id: integer 1
      0x01, 0x04, 0x02, 0,    0,    0, 'h', 'i',                                // 1 text
      0x02, 0x00,                                                               // 2 html: null
      0x03, 0x00,                                                               // 3 imageFile: null
      0x04, 0x0A, 0x01, 0,    0,    0,                                          // 4 files: list of 1
      0x21, 0x02, 0x00, 0x04, 0x02, 0, 0,   0,   '/',  'a',  0x01, 0x03, 0x00,  // file, type id 1
      0x05, 0x11, 0x02, '-',  '1',                                              // 5 hash: big integer -1
      0x06, 0x04, 0x02, 0,    0,    0, 'E', 'd',                                // 6 appName
      0x07, 0x03, 0x01,                                                         // 7 isFavorite
      0x08, 0x12, 0,    0,    0,    0, 0,   0,   0,    0,    0x01,              // 8 timestamp: 0 ms, UTC
  };
  EXPECT_EQ(encode(toStoredValue(entry)), expected);
  const auto back = decodeEntry(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, entry);
}

TEST_F(EntryAdapterTest, RoundTripsEveryField) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(1'767'000'000'123, Qt::LocalTime);
  const ClipboardEntry entries[] = {
      ClipboardEntry({.id = kMaxStoredId,
                      .text = QStringLiteral("grüße 😀"),
                      .html = QStringLiteral("<p>grüße</p>"),
                      .imageFile = QStringLiteral("Quorvane_2026-12-31_09.15.00.png"),
                      .files = {{QStringLiteral("/home/u/dir"), true}, {QStringLiteral("/x y"), false}},
                      .hash = static_cast<qint64>(0xd52ab17091119123ULL),  // top bit set
                      .appName = QStringLiteral("Firefox"),
                      .timestamp = local}),
      ClipboardEntry({.id = 2, .hash = LLONG_MIN, .timestamp = local}),
      // Kept as given: an empty text is a text, a byte-order mark at the
      // start a character of it.
      ClipboardEntry({.id = 4,
                      .text = QString(),
                      .html = QStringLiteral("\uFEFF<p>x</p>"),
                      .appName = QStringLiteral("\uFEFFApp"),
                      .timestamp = local}),
      ClipboardEntry({.id = 3, .hash = LLONG_MAX, .timestamp = local}),
  };
  for (const auto& entry : entries) {
    const auto back = decodeEntry(encode(toStoredValue(entry)));
    ASSERT_TRUE(back) << entry.id();
    EXPECT_EQ(*back, entry) << entry.id();
    EXPECT_EQ(back->timestamp().timeSpec(), Qt::LocalTime);
  }
}

// A record as the adapter writes it, damaged: every cut short, a text no
// longer UTF-8, an id out of range; each reads as unreadable, never as an
// entry with what was left.
TEST_F(EntryAdapterTest, AWrittenRecordReadsOnlyWhenWhole) {
  const ClipboardEntry entry({.id = 12,
                              .text = QStringLiteral("text"),
                              .html = QStringLiteral("<p>html</p>"),
                              .imageFile = QStringLiteral("image.png"),
                              .hash = -77,
                              .appName = QStringLiteral("Appname"),
                              .isFavorite = true,
                              .timestamp = QDateTime::fromMSecsSinceEpoch(5000, Qt::UTC)});
  const std::vector<uint8_t> whole = encode(toStoredValue(entry));
  ASSERT_EQ(decodeEntry(whole), entry);
  for (std::size_t size = 1; size < whole.size(); ++size) {
    const Value cut = decode({whole.begin(), whole.begin() + std::ptrdiff_t(size)});
    EXPECT_TRUE(cut.objectAs<UnreadableClipboardEntry>()) << "cut to " << size << " bytes";
  }
  for (const char* text : {"text", "html", "Appname"}) {
    auto bytes = whole;
    const auto at = std::search(bytes.begin(), bytes.end(), text, text + std::strlen(text));
    ASSERT_NE(at, bytes.end()) << text;
    at[0] = 0xC0;
    at[1] = 0x80;
    EXPECT_TRUE(decode(bytes).objectAs<UnreadableClipboardEntry>()) << "malformed " << text;
  }
  const ClipboardEntry outOfRange[] = {
      ClipboardEntry({.id = 0, .timestamp = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)}),
      ClipboardEntry({.id = kMaxStoredId + 1, .timestamp = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)}),
  };
  for (const auto& damaged : outOfRange) {
    EXPECT_TRUE(decode(encode(toStoredValue(damaged))).objectAs<UnreadableClipboardEntry>()) << damaged.id();
  }
}

TEST_F(EntryAdapterTest, ReadsOlderAndForeignRecords) {
  // Without files, appName and isFavorite; with a field number it does not know.
  const auto bytes = record({{0, Value(5)},
                             {1, Value("t")},
                             {5, Value::of(pellik::BigInt::parse("-99999999999999999999"))},
                             {8, utc(1000)},
                             {42, Value("from a newer version")}});
  const auto entry = decodeEntry(bytes);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->id(), 5);
  EXPECT_TRUE(entry->files().isEmpty());
  EXPECT_EQ(entry->appName(), QString());
  EXPECT_FALSE(entry->isFavorite());
  EXPECT_EQ(entry->hash(), LLONG_MIN) << "saturated";
  EXPECT_EQ(entry->timestamp(), QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC));

  const auto big = record({{0, Value(6)}, {5, Value::of(pellik::BigInt::parse("18446744073709551616"))}, {8, utc(0)}});
  EXPECT_EQ(decodeEntry(big)->hash(), LLONG_MAX);
}

// A stored hash is a big integer's decimal text, however another writer
// spelled it: read as its 64-bit number, saturated beyond the range.
TEST_F(EntryAdapterTest, AStoredHashReadsAsItsNumberSaturatedAtTheEnds) {
  const struct {
    const char* text;
    std::optional<qint64> hash;  // none: the record is unreadable
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+5", 5},
      {"9223372036854775807", LLONG_MAX},
      {"9223372036854775808", LLONG_MAX},
      {"9999999999999999999", LLONG_MAX},
      {"-9223372036854775807", -LLONG_MAX},
      {"-9223372036854775808", LLONG_MIN},
      {"-9223372036854775809", LLONG_MIN},
      {"-9999999999999999999", LLONG_MIN},
      {"00000000000000000000042", 42},
      {"-00000000000009223372036854775808", LLONG_MIN},
      {"123456789012345678901234567890", LLONG_MAX},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"99999999999999999999x", std::nullopt},
  };
  for (const auto& c : cases) {
    auto bytes = record({{0, Value(1)}, {8, utc(0)}});
    bytes[1] = 3;  // one more field: the hash, as the big-integer adapter writes it
    const std::string text = c.text;
    bytes.insert(bytes.end(), {5, 0x11, std::uint8_t(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
    const auto entry = decodeEntry(bytes);
    ASSERT_EQ(entry.has_value(), c.hash.has_value()) << c.text;
    if (entry) {
      EXPECT_EQ(entry->hash(), *c.hash) << c.text;
    }
  }
}

TEST_F(EntryAdapterTest, ImageNamesThatAreNoPlainFileNameAreDropped) {
  for (const char* name : {"/etc/passwd", "..", ".", "", "a/../../b.png", "sub/x.png"}) {
    const auto entry = decodeEntry(record({{0, Value(1)}, {3, Value(name)}, {8, utc(0)}}));
    ASSERT_TRUE(entry) << name;
    EXPECT_FALSE(entry->imageFile().has_value()) << name;
  }
  const auto kept = decodeEntry(record({{0, Value(1)}, {3, Value("a..b.png")}, {8, utc(0)}}));
  EXPECT_EQ(kept->imageFile(), QStringLiteral("a..b.png"));
}

TEST_F(EntryAdapterTest, DamagedRecordsReadAsUnreadable) {
  const struct {
    const char* name;
    std::vector<std::pair<int, Value>> fields;
  } cases[] = {
      {"no id", {{8, utc(0)}}},
      {"id zero", {{0, Value(0)}, {8, utc(0)}}},
      {"negative id", {{0, Value(-3)}, {8, utc(0)}}},
      {"id beyond a key", {{0, Value(int64_t(1) << 32)}, {8, utc(0)}}},
      {"id as text", {{0, Value("1")}, {8, utc(0)}}},
      {"id as double", {{0, Value(1.5)}, {8, utc(0)}}},
      {"text as number", {{0, Value(1)}, {1, Value(7)}, {8, utc(0)}}},
      {"files as text", {{0, Value(1)}, {4, Value("/a")}, {8, utc(0)}}},
      {"files holding text", {{0, Value(1)}, {4, Value::list({Value("/a")})}, {8, utc(0)}}},
      {"hash as text", {{0, Value(1)}, {5, Value("12")}, {8, utc(0)}}},
      {"appName as bool", {{0, Value(1)}, {6, Value(true)}, {8, utc(0)}}},
      {"isFavorite as number", {{0, Value(1)}, {7, Value(1)}, {8, utc(0)}}},
      {"no timestamp", {{0, Value(1)}}},
      {"timestamp as number", {{0, Value(1)}, {8, Value(0)}}},
  };
  for (const auto& c : cases) {
    const Value v = decode(record(c.fields));
    EXPECT_FALSE(v.objectAs<ClipboardEntry>()) << c.name;
    EXPECT_TRUE(v.objectAs<UnreadableClipboardEntry>()) << c.name;
  }
  // A text whose bytes are no UTF-8 (an overlong NUL).
  auto malformed = record({{0, Value(1)}, {1, Value("ab")}, {8, utc(0)}});
  const auto at = std::search(malformed.begin(), malformed.end(), std::begin("ab"), std::begin("ab") + 2);
  ASSERT_NE(at, malformed.end());
  at[0] = 0xC0;
  at[1] = 0x80;
  EXPECT_TRUE(decode(malformed).objectAs<UnreadableClipboardEntry>());
  // Bytes that end inside the record.
  auto cut = record({{0, Value(1)}, {1, Value("some text")}, {8, utc(0)}});
  cut.resize(cut.size() - 12);
  const Value damaged = decode(cut);
  EXPECT_TRUE(damaged.objectAs<UnreadableClipboardEntry>());
}

TEST_F(EntryAdapterTest, ATextReadsOnlyWhenItIsUtf8WhereverItsSequencesLie) {
  // Each sequence after a run of ASCII of each length, and with ASCII after
  // it: inside, at and across the steps the check takes through ASCII. In
  // a record written field by field, and in the text and the html of one
  // as the adapter writes it (checked as they are copied into the entry),
  // up to one longer than an entry block carved from the shared regions.
  const struct {
    const char* name;
    std::string bytes;
    bool valid;
  } sequences[] = {
      {"two bytes", "\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"a lone continuation byte", "\x80", false},
      {"an overlong NUL", "\xC0\x80", false},
      {"a sequence cut short", "\xE2\x82", false},
      {"an encoded surrogate", "\xED\xA0\x80", false},
      {"a byte never in UTF-8", "\xFF", false},
  };
  const auto fieldByField = [&](const std::string& placeholder) {
    return record({{0, Value(1)}, {1, Value(placeholder)}, {8, utc(0)}});
  };
  const auto asWritten = [&](bool html) {
    return [this, html](const std::string& placeholder) {
      const QString other = QStringLiteral("other");
      return encode(toStoredValue(ClipboardEntry({.id = 1,
                                                  .text = html ? other : QString::fromStdString(placeholder),
                                                  .html = html ? QString::fromStdString(placeholder) : other,
                                                  .appName = QStringLiteral("App"),
                                                  .timestamp = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)})));
    };
  };
  const struct {
    const char* name;
    std::function<std::vector<uint8_t>(const std::string&)> bytesWith;
    bool html;
  } shapes[] = {
      {"field by field", fieldByField, false},
      {"as written, text", asWritten(false), false},
      {"as written, html", asWritten(true), true},
  };
  for (const auto& shape : shapes) {
    for (const std::size_t ascii : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 300 << 10}) {
      for (const std::size_t after : {0, 1, 40, 64}) {
        for (const auto& sequence : sequences) {
          const std::string text = std::string(ascii, 'a') + sequence.bytes + std::string(after, 'b');
          // Written as a placeholder of the same length, then given its bytes.
          const std::string placeholder(text.size(), 'x');
          auto bytes = shape.bytesWith(placeholder);
          const auto at = std::search(bytes.begin(), bytes.end(), placeholder.begin(), placeholder.end());
          ASSERT_NE(at, bytes.end());
          std::copy(text.begin(), text.end(), at);
          const Value value = decode(bytes);
          const auto* entry = value.objectAs<ClipboardEntry>();
          const std::string where = std::string(shape.name) + ": " + sequence.name + " after " + std::to_string(ascii) +
                                    " ASCII bytes, before " + std::to_string(after);
          ASSERT_EQ(entry != nullptr, sequence.valid) << where;
          if (entry) {
            EXPECT_EQ(shape.html ? entry->html() : entry->text(), QString::fromStdString(text)) << where;
          } else {
            ASSERT_TRUE(value.objectAs<UnreadableClipboardEntry>()) << where;
            EXPECT_EQ(value.objectAs<UnreadableClipboardEntry>()->reason, "Malformed UTF-8") << where;
          }
        }
      }
    }
  }
}

// A record with more than one fault reads as unreadable for the first of
// them in field order, whichever shape it has: a text that is no UTF-8
// before a later field's fault names the text.
TEST_F(EntryAdapterTest, AnUnreadableRecordNamesItsFirstFault) {
  const ClipboardEntry entry({.id = 7,
                              .text = QStringLiteral("the text"),
                              .html = QStringLiteral("<p>the html</p>"),
                              .hash = 1234,
                              .appName = QStringLiteral("App"),
                              .timestamp = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)});
  const std::vector<uint8_t> whole = encode(toStoredValue(entry));
  // The bytes of `entry` with `from` (of the same length) made `to`.
  const auto with = [](std::vector<uint8_t> bytes, const std::string& from, const std::string& to) {
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    EXPECT_NE(at, bytes.end()) << from;
    if (at != bytes.end()) std::copy(to.begin(), to.end(), at);
    return bytes;
  };
  const auto badText = [&](std::vector<uint8_t> bytes) { return with(std::move(bytes), "the text", "bad \xC0\x80xx"); };
  const auto badHtml = [&](std::vector<uint8_t> bytes) {
    return with(std::move(bytes), "<p>the html</p>", "<p>\xE2\x82</p>xxxxxx");
  };
  // The hash's digits made no number.
  const auto badHash = [&](std::vector<uint8_t> bytes) { return with(std::move(bytes), "1234", "12a4"); };
  // The id, a little-endian double after the type id, the field count, its
  // number and its type (7.0: its two top bytes 0x1C 0x40), made 0.
  const auto zeroId = [](std::vector<uint8_t> bytes) {
    bytes[10] = 0;
    bytes[11] = 0;
    return bytes;
  };
  const auto cut = [](std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() - 5);
    return bytes;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string reason;
  } cases[] = {
      {"a malformed text, then a hash that is no number", badHash(badText(whole)), "Malformed UTF-8"},
      {"a malformed html, then a hash that is no number", badHash(badHtml(whole)), "Malformed UTF-8"},
      {"a malformed text, then an end too early", cut(badText(whole)), "Malformed UTF-8"},
      {"a malformed text and an id out of range", zeroId(badText(whole)), "Malformed UTF-8"},
      {"a hash that is no number", badHash(whole), "Could not parse BigInt"},
      {"an id out of range", zeroId(whole), "Entry id out of range"},
      {"an end too early", cut(whole), "Not enough bytes available."},
  };
  ASSERT_EQ(decodeEntry(whole), entry);
  for (const auto& c : cases) {
    const Value value = decode(c.bytes);
    ASSERT_TRUE(value.objectAs<UnreadableClipboardEntry>()) << c.name;
    EXPECT_EQ(value.objectAs<UnreadableClipboardEntry>()->reason, c.reason) << c.name;
  }
}

TEST_F(EntryAdapterTest, ALaterFieldOfTheSameNumberWins) {
  const struct {
    const char* name;
    std::vector<std::pair<int, Value>> fields;
    std::optional<QString> text;
  } cases[] = {
      {"wrong kind, then text", {{0, Value(1)}, {1, Value(7)}, {1, Value("t")}, {8, utc(0)}}, QStringLiteral("t")},
      {"text, then null", {{0, Value(1)}, {1, Value("t")}, {1, Value()}, {8, utc(0)}}, std::nullopt},
      {"text, then text", {{0, Value(1)}, {1, Value("a")}, {1, Value("b")}, {8, utc(0)}}, QStringLiteral("b")},
  };
  for (const auto& c : cases) {
    const auto entry = decodeEntry(record(c.fields));
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(entry->text(), c.text) << c.name;
  }
  EXPECT_FALSE(decodeEntry(record({{0, Value(1)}, {1, Value("t")}, {1, Value(7)}, {8, utc(0)}})))
      << "text, then a number";
}

TEST_F(EntryAdapterTest, EntriesOfOneApplicationShareItsName) {
  const auto first = decodeEntry(record({{0, Value(1)}, {6, Value("Editor")}, {8, utc(0)}}));
  const auto second = decodeEntry(record({{0, Value(2)}, {6, Value("Editor")}, {8, utc(0)}}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->appName(), QStringLiteral("Editor"));
  EXPECT_EQ(first->appName().constData(), second->appName().constData());
  const auto other = decodeEntry(record({{0, Value(3)}, {6, Value("Editors")}, {8, utc(0)}}));
  EXPECT_EQ(other->appName(), QStringLiteral("Editors"));
}

// A decoded entry and the value holding it share one block: either may go
// first, on any thread, and a second value made of the entry while the
// first lives is a holder of its own.
TEST_F(EntryAdapterTest, ADecodedEntryAndItsValueGoInEitherOrder) {
  const ClipboardEntry written({.id = 3,
                                .text = QStringLiteral("a decoded text"),
                                .appName = QStringLiteral("App"),
                                .timestamp = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)});
  const std::vector<uint8_t> bytes = encode(toStoredValue(written));
  const auto entryOf = [](const Value& value) {
    const auto* entry = value.objectAs<ClipboardEntry>();
    EXPECT_TRUE(entry);
    return entry ? *entry : ClipboardEntry(ClipboardEntryFields{});
  };
  {
    Value value = decode(bytes);
    const ClipboardEntry entry = entryOf(value);
    value = Value();
    EXPECT_EQ(entry, written) << "the value went first";
  }
  {
    const Value value = decode(bytes);
    entryOf(value);  // a copy made and let go of
    EXPECT_EQ(*value.objectAs<ClipboardEntry>(), written) << "the entry went first";
  }
  {
    Value first = decode(bytes);
    const Value second = toStoredValue(entryOf(first));
    EXPECT_NE(&first.asObject(), &second.asObject());
    EXPECT_EQ(first, second);
    std::thread([moved = std::move(first)]() mutable { moved = Value(); }).join();
    EXPECT_EQ(*second.objectAs<ClipboardEntry>(), written) << "the first value went on another thread";
  }
}

TEST_F(EntryAdapterTest, RegistersOnlyFreeTypeIds) {
  registerEntryAdapters(registry);  // a second time: no error, no change
  EXPECT_TRUE(registry.hasAdapterForTypeId(0));
  EXPECT_TRUE(registry.hasAdapterForTypeId(1));
}

}  // namespace
}  // namespace quorvane
