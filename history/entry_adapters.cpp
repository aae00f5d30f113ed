#include "history/entry_adapters.h"

#include "history/history_store.h"

#include "pellik/builtin_types.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"

#include <map>
#include <memory>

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
  return QString::fromStdString(v->asString());
}

bool flag(const Fields& fields, int number, const char* name) {
  const Value* v = field(fields, number);
  if (!v) return false;
  if (v->kind() != ValueKind::Bool) wrongField(name);
  return v->asBool();
}

Value optionalValue(const std::optional<QString>& text) {
  return text ? Value(text->toStdString()) : Value();
}

ClipboardEntry readEntry(pellik::ByteReader& reader) {
  const Fields fields = readFields(reader);

  const Value* id = field(fields, 0);
  if (!id || id->kind() != ValueKind::Int) wrongField("id");
  if (id->asInt() < 1 || id->asInt() > kMaxStoredId) throw StorageError("Entry id out of range");

  QList<ClipboardEntryFile> files;
  if (const Value* list = field(fields, 4)) {
    if (list->kind() != ValueKind::List) wrongField("files");
    for (const Value& item : list->asValues()) {
      const auto* file = item.objectAs<ClipboardEntryFile>();
      if (!file) wrongField("files");
      files.append(*file);
    }
  }

  qint64 hash = 0;
  if (const Value* h = field(fields, 5)) {
    if (const auto* big = h->objectAs<pellik::BigInt>()) {
      hash = big->toInt64Saturated();
    } else if (h->kind() == ValueKind::Int) {
      hash = h->asInt();
    } else {
      wrongField("hash");
    }
  }

  const Value* time = field(fields, 8);
  const auto* moment = time ? time->objectAs<pellik::DateTime>() : nullptr;
  if (!moment) wrongField("timestamp");
  const qint64 ms = moment->millisecondsSinceEpoch();
  const QDateTime timestamp = moment->isUtc() ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
                                              : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);

  std::optional<QString> imageFile = optionalText(fields, 3, "imageFile");
  if (imageFile && !isPlainFileName(*imageFile)) imageFile.reset();

  return ClipboardEntry({.id = id->asInt(),
                         .text = optionalText(fields, 1, "text"),
                         .html = optionalText(fields, 2, "html"),
                         .imageFile = std::move(imageFile),
                         .files = std::move(files),
                         .hash = hash,
                         .appName = optionalText(fields, 6, "appName").value_or(QString()),
                         .isFavorite = flag(fields, 7, "isFavorite"),
                         .timestamp = timestamp});
}

}  // namespace

ClipboardEntryFile ClipboardEntryFileAdapter::read(pellik::ByteReader& reader) const {
  const Fields fields = readFields(reader);
  return {optionalText(fields, 0, "path").value_or(QString()), flag(fields, 1, "isDirectory")};
}

void ClipboardEntryFileAdapter::write(pellik::ByteWriter& writer,
                                      const ClipboardEntryFile& file) const {
  writer.writeByte(2);
  writer.writeByte(0);
  writer.writeValue(Value(file.path.toStdString()));
  writer.writeByte(1);
  writer.writeValue(Value(file.isDirectory));
}

bool ClipboardEntryAdapter::isExactType(const pellik::Object& object) const {
  return typeid(object) == typeid(pellik::Boxed<ClipboardEntry>);
}

bool ClipboardEntryAdapter::accepts(const pellik::Object& object) const {
  return isExactType(object);
}

Value ClipboardEntryAdapter::readValue(pellik::ByteReader& reader) const {
  try {
    return Value::of(readEntry(reader));
  } catch (const StorageError& error) {
    // The frame around the value ends where its length says, whatever this
    // read consumed, so the records after it read as usual.
    return Value::of(UnreadableClipboardEntry{error.message()});
  }
}

void ClipboardEntryAdapter::writeObject(pellik::ByteWriter& writer,
                                        const pellik::Object& object) const {
  write(writer, static_cast<const pellik::Boxed<ClipboardEntry>&>(object).value);
}

void ClipboardEntryAdapter::write(pellik::ByteWriter& writer, const ClipboardEntry& entry) {
  writer.writeByte(9);
  writer.writeByte(0);
  writer.writeValue(Value(entry.id()));
  writer.writeByte(1);
  writer.writeValue(optionalValue(entry.text()));
  writer.writeByte(2);
  writer.writeValue(optionalValue(entry.html()));
  writer.writeByte(3);
  writer.writeValue(optionalValue(entry.imageFile()));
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
