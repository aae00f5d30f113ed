#include "history/entry_adapters.h"

#include "history/entry_utf8.h"
#include "history/history_store.h"

#include "pellik/builtin_types.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"

#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <type_traits>

namespace quorvane {

namespace {

using pellik::StorageError;
using pellik::Value;
using pellik::ValueKind;

using Fields = std::map<int, Value>;

// The count byte, then that many (number, value) pairs; a later pair of the
// same number wins.
Fields readFields(pellik::ByteReader& reader) {
  Fields fields;
  const int count = reader.readByte();
  for (int i = 0; i < count; ++i) {
    const int number = reader.readByte();
    fields[number] = reader.read();
  }
  return fields;
}

const Value* field(const Fields& fields, int number) {
  const auto it = fields.find(number);
  return it == fields.end() || it->second.isNull() ? nullptr : &it->second;
}

[[noreturn]] void wrongField(const char* name) {
  throw StorageError(std::string("Field ") + name + " has the wrong kind");
}

std::optional<QString> optionalText(const Fields& fields, int number, const char* name) {
  const Value* v = field(fields, number);
  if (!v) return std::nullopt;
  if (v->kind() != ValueKind::String) wrongField(name);
  const std::string_view text = v->asString();
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool flag(const Fields& fields, int number, const char* name) {
  const Value* v = field(fields, number);
  if (!v) return false;
  if (v->kind() != ValueKind::Bool) wrongField(name);
  return v->asBool();
}

// Type bytes of the value codec that entries use.
constexpr std::uint8_t kNullType = 0;
constexpr std::uint8_t kIntType = 1;
constexpr std::uint8_t kBoolType = 3;
constexpr std::uint8_t kStringType = 4;
constexpr std::uint8_t kListType = 10;
constexpr std::uint8_t kBigIntType = 17;
constexpr std::uint8_t kDateTimeType = 18;

// The bytes of a stored string, checked to be strict UTF-8. Raises what the
// codec raises for malformed UTF-8.
QByteArrayView utf8Text(std::span<const std::uint8_t> bytes) {
  const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
  if (!isValidEntryUtf8(view)) throw StorageError("Malformed UTF-8");
  return view;
}

// An entry's bytes, from the reader's position to its limit, read in place:
// a history load decodes every entry of the box, and most of its fields
// take a few bytes each. Each read checks the bytes left and raises what
// the reader raises; a value of any other shape is read by the reader
// itself, and done() hands the position back to it.
class FieldCursor {
 public:
  explicit FieldCursor(pellik::ByteReader& reader)
      : reader_(reader), begin_(reader.data().data()), at_(begin_ + reader.position()), end_(begin_ + reader.limit()) {}

  std::size_t available() const { return std::size_t(end_ - at_); }
  std::uint8_t peekByte() const {
    need(1);
    return *at_;
  }
  std::uint8_t readByte() {
    need(1);
    return *at_++;
  }
  bool readBool() { return readByte() != 0; }
  std::uint32_t readUint32() {
    need(4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | at_[i];
    at_ += 4;
    return v;
  }
  // A stored number that must be an integer (see ByteReader::readInt).
  std::int64_t readInt() {
    need(8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | at_[i];
    const double d = std::bit_cast<double>(bits);
    // Within the 64-bit range below 2^63 (NaN is not): the integer toward
    // zero. The reader takes the rest, and its messages.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (d >= -kTwo63 && d < kTwo63) {
      at_ += 8;
      return static_cast<std::int64_t>(d);
    }
    return byReader([&] { return reader_.readInt(); });
  }
  std::span<const std::uint8_t> viewBytes(std::size_t n) {
    need(n);
    const std::span<const std::uint8_t> view(at_, n);
    at_ += n;
    return view;
  }
  // One value with its type byte, whatever it holds.
  Value read() {
    return byReader([&] { return reader_.read(); });
  }
  // Consumes the field number and the type byte that follow when they are
  // `number` and `type`.
  bool take(std::uint8_t number, std::uint8_t type) {
    if (available() < 2 || at_[0] != number || at_[1] != type) return false;
    at_ += 2;
    return true;
  }
  void setPosition(const std::uint8_t* at) { at_ = at; }
  const std::uint8_t* position() const { return at_; }

  void done() { reader_.setPosition(std::size_t(at_ - begin_)); }

 private:
  void need(std::size_t n) const {
    if (n > available()) throw StorageError("Not enough bytes available.");
  }
  template <class F>
  std::invoke_result_t<F&> byReader(F&& f) {
    done();
    auto result = f();
    at_ = begin_ + reader_.position();
    return result;
  }

  pellik::ByteReader& reader_;
  const std::uint8_t* const begin_;
  const std::uint8_t* at_;
  const std::uint8_t* const end_;
};

// A big integer's decimal text (the built-in adapter's bytes: one byte n,
// then n bytes) as a 64-bit integer, saturated.
std::int64_t readHash(FieldCursor& reader) {
  const std::size_t n = reader.readByte();
  const auto text = reader.viewBytes(n);
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) throw StorageError("Could not parse BigInt");
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Up to 19 digits (every 64-bit hash) fit an unsigned 64-bit number.
  if (n - i <= 19) {
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
      const unsigned digit = unsigned(text[i]) - '0';
      if (digit > 9) throw StorageError("Could not parse BigInt");
      magnitude = magnitude * 10 + digit;
    }
    constexpr std::uint64_t kMinMagnitude = std::uint64_t(kMax) + 1;
    if (negative) return magnitude >= kMinMagnitude ? kMin : -std::int64_t(magnitude);
    return magnitude > std::uint64_t(kMax) ? kMax : std::int64_t(magnitude);
  }
  // Longer: accumulated as a negative number (INT64_MIN has no positive
  // twin), saturated.
  std::int64_t acc = 0;
  bool saturated = false;
  for (; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') throw StorageError("Could not parse BigInt");
    const int digit = text[i] - '0';
    if (saturated || acc < (kMin + digit) / 10) {
      saturated = true;
      continue;
    }
    acc = acc * 10 - digit;
  }
  if (saturated) return negative ? kMin : kMax;
  if (negative) return acc;
  return acc == kMin ? kMax : -acc;
}

// One field as it was read: absent (or null), a value of the kind the entry
// wants, or a value of another kind. A later pair of the same number
// replaces an earlier one, whatever either held.
template <class T>
struct Slot {
  T value{};
  enum class State : std::uint8_t { absent, present, wrongKind } state = State::absent;
  void set(T v) {
    value = std::move(v);
    state = State::present;
  }
  void clear() {
    value = T{};
    state = State::absent;
  }
  void wrong() {
    value = T{};
    state = State::wrongKind;
  }
  // The value, none when absent; raises for a value of another kind.
  std::optional<T> get(const char* name) const {
    if (state == State::wrongKind) wrongField(name);
    if (state == State::absent) return std::nullopt;
    return value;
  }
};

// Reads one field's value into `slot`: `fast` takes the value when its type
// byte is `type`; any other value is decoded in full (so that the bytes
// after it stay in step) and counts as null or as a value of another kind.
template <class T, class Fast>
void readSlot(FieldCursor& reader, Slot<T>& slot, std::uint8_t type, Fast fast) {
  const std::uint8_t found = reader.peekByte();
  if (found == type) {
    reader.readByte();
    slot.set(fast());
  } else if (found == kNullType) {
    reader.readByte();
    slot.clear();
  } else if (reader.read().isNull()) {
    slot.clear();
  } else {
    slot.wrong();
  }
}

// A stored string's bytes: its size, then the bytes, not checked yet.
QByteArrayView readUncheckedText(FieldCursor& reader) {
  const std::uint32_t n = reader.readUint32();
  const auto bytes = reader.viewBytes(n);
  return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
}

// The same, checked to be UTF-8.
QByteArrayView readText(FieldCursor& reader) {
  const std::uint32_t n = reader.readUint32();
  return utf8Text(reader.viewBytes(n));
}

std::pair<std::int64_t, bool> readDateTime(FieldCursor& reader) {
  const std::int64_t ms = reader.readInt();
  if (ms > pellik::DateTime::kMaxMillisecondsSinceEpoch || ms < -pellik::DateTime::kMaxMillisecondsSinceEpoch) {
    throw StorageError("Stored date-time out of range");
  }
  return std::pair(ms, reader.readBool());
}

std::optional<QByteArrayView> plainFileName(std::optional<QByteArrayView> name) {
  if (name && !isPlainFileName(QString::fromUtf8(*name))) return std::nullopt;
  return name;
}

// An entry as write() makes it, without files: nine fields, numbered 0 to 8
// in that order, each of the kind write() gives it. Read straight through,
// with the reads, checks and messages readEntry makes for the same bytes.
// None, with the cursor where it was, at the first byte of another shape.
//
// The text and the html, the bulk of a history's bytes, are checked as they
// are copied into the entry rather than as they are read: each is read
// once. A failure of a later field raises what the check in field order
// would have raised first, so the message is the same.
std::optional<ClipboardEntry> readAsWritten(FieldCursor& reader) {
  const std::uint8_t* const start = reader.position();
  const auto otherShape = [&] {
    reader.setPosition(start);
    return std::nullopt;
  };
  if (reader.available() < 1 || reader.peekByte() != 9) return otherShape();
  reader.readByte();
  if (!reader.take(0, kIntType)) return otherShape();
  const std::int64_t id = reader.readInt();
  std::optional<QByteArrayView> texts[3];  // text, html, imageFile
  // Raises for a text not checked yet that is no UTF-8.
  const auto checkTexts = [&] {
    for (const std::optional<QByteArrayView>& text : {texts[0], texts[1]}) {
      if (text && !isValidEntryUtf8(*text)) throw StorageError("Malformed UTF-8");
    }
  };
  std::int64_t hash = 0;
  QByteArrayView appName;
  bool isFavorite = false;
  std::pair<std::int64_t, bool> timestamp;
  try {
    for (std::uint8_t number = 1; number <= 3; ++number) {
      if (reader.take(number, kStringType)) {
        texts[number - 1] = number == 3 ? readText(reader) : readUncheckedText(reader);
      } else if (!reader.take(number, kNullType)) {
        return otherShape();
      }
    }
    if (!reader.take(4, kListType) || reader.available() < 4 || reader.readUint32() != 0) return otherShape();
    if (!reader.take(5, kBigIntType)) return otherShape();
    hash = readHash(reader);
    if (!reader.take(6, kStringType)) return otherShape();
    appName = readText(reader);
    if (!reader.take(7, kBoolType)) return otherShape();
    isFavorite = reader.readBool();
    if (!reader.take(8, kDateTimeType)) return otherShape();
    timestamp = readDateTime(reader);
  } catch (const StorageError&) {
    checkTexts();
    throw;
  }

  if (id < 1 || id > kMaxStoredId) {
    checkTexts();
    throw StorageError("Entry id out of range");
  }
  std::optional<ClipboardEntry> entry = ClipboardEntry::fromUtf8CheckingTexts({.id = id,
                                                                               .text = texts[0],
                                                                               .html = texts[1],
                                                                               .imageFile = plainFileName(texts[2]),
                                                                               .hash = hash,
                                                                               .appName = appName,
                                                                               .isFavorite = isFavorite,
                                                                               .timestampMs = timestamp.first,
                                                                               .timestampIsUtc = timestamp.second});
  if (!entry) throw StorageError("Malformed UTF-8");
  return entry;
}

// Reads the fields straight from the bytes, without a value per field: a
// history load decodes every entry of the box. A record as this adapter
// writes it is read in one pass; any other (older, foreign, a field twice,
// files) field by field.
ClipboardEntry readEntry(FieldCursor& reader) {
  if (std::optional<ClipboardEntry> written = readAsWritten(reader)) return *std::move(written);

  Slot<std::int64_t> id;
  // Views of the reader's bytes: the entry copies them into its own block.
  Slot<QByteArrayView> text, html, imageFile, appName;
  Slot<QList<ClipboardEntryFile>> files;
  Slot<std::int64_t> hash;
  Slot<bool> isFavorite;
  Slot<std::pair<std::int64_t, bool>> timestamp;  // milliseconds, UTC

  const auto string = [&] { return readText(reader); };
  const int count = reader.readByte();
  for (int i = 0; i < count; ++i) {
    switch (reader.readByte()) {
      case 0: readSlot(reader, id, kIntType, [&] { return reader.readInt(); }); break;
      case 1: readSlot(reader, text, kStringType, string); break;
      case 2: readSlot(reader, html, kStringType, string); break;
      case 3: readSlot(reader, imageFile, kStringType, string); break;
      case 4: {
        // Most entries hold no files: an empty list is taken without a value.
        if (reader.available() >= 5 && reader.peekByte() == kListType) {
          const std::uint8_t* const start = reader.position();
          reader.readByte();
          if (reader.readUint32() == 0) {
            files.set({});
            break;
          }
          reader.setPosition(start);
        }
        const Value list = reader.read();
        if (list.isNull()) {
          files.clear();
        } else if (list.kind() != ValueKind::List) {
          files.wrong();
        } else {
          QList<ClipboardEntryFile> items;
          bool ok = true;
          for (const Value& item : list.asValues()) {
            const auto* file = item.objectAs<ClipboardEntryFile>();
            if (!file) {
              ok = false;
              break;
            }
            items.append(*file);
          }
          if (ok)
            files.set(std::move(items));
          else
            files.wrong();
        }
        break;
      }
      case 5:
        if (reader.peekByte() == kIntType) {
          reader.readByte();
          hash.set(reader.readInt());
        } else {
          readSlot(reader, hash, kBigIntType, [&] { return readHash(reader); });
        }
        break;
      case 6: readSlot(reader, appName, kStringType, string); break;
      case 7: readSlot(reader, isFavorite, kBoolType, [&] { return reader.readBool(); }); break;
      case 8: readSlot(reader, timestamp, kDateTimeType, [&] { return readDateTime(reader); }); break;
      default: reader.read();  // a field of a newer version: skipped
    }
  }

  const auto storedId = id.get("id");
  if (!storedId) wrongField("id");
  if (*storedId < 1 || *storedId > kMaxStoredId) throw StorageError("Entry id out of range");
  const auto storedTime = timestamp.get("timestamp");
  if (!storedTime) wrongField("timestamp");

  const std::optional<QByteArrayView> image = plainFileName(imageFile.get("imageFile"));

  return ClipboardEntry::fromUtf8({.id = *storedId,
                                   .text = text.get("text"),
                                   .html = html.get("html"),
                                   .imageFile = image,
                                   .files = files.get("files").value_or(QList<ClipboardEntryFile>()),
                                   .hash = hash.get("hash").value_or(0),
                                   .appName = appName.get("appName").value_or(QByteArrayView()),
                                   .isFavorite = isFavorite.get("isFavorite").value_or(false),
                                   .timestampMs = storedTime->first,
                                   .timestampIsUtc = storedTime->second});
}

}  // namespace

ClipboardEntryFile ClipboardEntryFileAdapter::read(pellik::ByteReader& reader) const {
  const Fields fields = readFields(reader);
  return {optionalText(fields, 0, "path").value_or(QString()), flag(fields, 1, "isDirectory")};
}

void ClipboardEntryFileAdapter::write(pellik::ByteWriter& writer, const ClipboardEntryFile& file) const {
  writer.writeByte(2);
  writer.writeByte(0);
  writer.writeValue(Value(file.path.toStdString()));
  writer.writeByte(1);
  writer.writeValue(Value(file.isDirectory));
}

// A decoded entry's holder lies in its block.
static_assert(pellik::HasBoxRoom<ClipboardEntry> &&
              sizeof(pellik::Boxed<ClipboardEntry>) <= ClipboardEntry::kBoxRoomBytes &&
              alignof(pellik::Boxed<ClipboardEntry>) <= 8);

bool ClipboardEntryAdapter::isExactType(const pellik::Object& object) const {
  return typeid(object) == typeid(pellik::Boxed<ClipboardEntry>);
}

bool ClipboardEntryAdapter::accepts(const pellik::Object& object) const { return isExactType(object); }

Value ClipboardEntryAdapter::readValue(pellik::ByteReader& reader) const {
  FieldCursor cursor(reader);
  try {
    ClipboardEntry entry = readEntry(cursor);
    cursor.done();
    return Value::of(std::move(entry));
  } catch (const StorageError& error) {
    // The frame around the value ends where its length says, whatever this
    // read consumed, so the records after it read as usual.
    return Value::of(UnreadableClipboardEntry{error.message()});
  }
}

void ClipboardEntryAdapter::writeObject(pellik::ByteWriter& writer, const pellik::Object& object) const {
  write(writer, static_cast<const pellik::Boxed<ClipboardEntry>&>(object).value);
}

void ClipboardEntryAdapter::write(pellik::ByteWriter& writer, const ClipboardEntry& entry) {
  // A text as the value codec writes a string (or a null), from the entry's
  // own UTF-8.
  const auto text = [&](bool present, QUtf8StringView utf8) {
    if (!present) {
      writer.writeByte(kNullType);
      return;
    }
    writer.writeByte(kStringType);
    writer.writeString(std::string_view(utf8.data(), size_t(utf8.size())));
  };
  writer.writeByte(9);
  writer.writeByte(0);
  writer.writeValue(Value(entry.id()));
  writer.writeByte(1);
  text(entry.hasText(), entry.textUtf8());
  writer.writeByte(2);
  text(entry.hasHtml(), entry.htmlUtf8());
  writer.writeByte(3);
  text(entry.hasImageFile(), entry.imageFileUtf8());
  writer.writeByte(4);
  std::vector<Value> files;
  files.reserve(entry.files().size());
  for (const auto& file : entry.files()) files.push_back(Value::of(file));
  writer.writeValue(Value::list(std::move(files)));
  writer.writeByte(5);
  writer.writeValue(Value::of(pellik::BigInt(entry.hash())));
  writer.writeByte(6);
  writer.writeValue(Value(entry.appName().toStdString()));
  writer.writeByte(7);
  writer.writeValue(Value(entry.isFavorite()));
  writer.writeByte(8);
  const QDateTime& t = entry.timestamp();
  writer.writeValue(Value::of(pellik::DateTime(t.toMSecsSinceEpoch() * 1000, t.timeSpec() == Qt::UTC)));
}

void registerEntryAdapters(pellik::AdapterRegistry& registry) {
  if (!registry.hasAdapterForTypeId(ClipboardEntryFileAdapter::kTypeId)) {
    registry.registerAdapter(std::make_shared<ClipboardEntryFileAdapter>());
  }
  if (!registry.hasAdapterForTypeId(ClipboardEntryAdapter::kTypeId)) {
    registry.registerAdapter(std::make_shared<ClipboardEntryAdapter>());
  }
}

Value toStoredValue(const ClipboardEntry& entry) { return Value::of(entry); }

}  // namespace quorvane
