// How entries are stored in a box: one adapter for ClipboardEntry (type id 0)
// and one for ClipboardEntryFile (type id 1).
//
// An entry is written as its field count (9), then for fields 0..8 the field
// number and the field's value: 0 id (integer), 1 text, 2 html, 3 imageFile
// (text or null), 4 files (list of ClipboardEntryFile), 5 hash (big integer,
// so that all 64 bits survive), 6 appName (text), 7 isFavorite (bool),
// 8 timestamp (date-time). A file is written as 2, then 0 path (text) and
// 1 isDirectory (bool).
//
// Reading collects the (number, value) pairs and ignores numbers it does not
// know. The box is outside input: a record whose fields have the wrong kind,
// an id out of range, or bytes that end early is read as an
// UnreadableClipboardEntry instead of failing the whole box, so one damaged
// record costs that record only. An imageFile that is not a plain file name is
// dropped. Entries are stored as top-level box values only.
#pragma once

#include "history/clipboard_entry.h"

#include "pellik/adapter_registry.h"
#include "pellik/type_adapter.h"

#include <string>

namespace quorvane {

// What a stored record that is no readable entry reads as.
struct UnreadableClipboardEntry {
  std::string reason;
  bool operator==(const UnreadableClipboardEntry&) const = default;
};

// Largest entry id: entries are keyed by their id, and the box file format
// stores integer keys as unsigned 32-bit numbers.
inline constexpr qint64 kMaxStoredId = 0xFFFF'FFFFLL;

class ClipboardEntryFileAdapter final : public pellik::TypeAdapter<ClipboardEntryFile> {
 public:
  static constexpr int kTypeId = 1;
  int typeId() const override { return kTypeId; }
  ClipboardEntryFile read(pellik::ByteReader& reader) const override;
  void write(pellik::ByteWriter& writer, const ClipboardEntryFile& file) const override;
};

class ClipboardEntryAdapter final : public pellik::AnyTypeAdapter {
 public:
  static constexpr int kTypeId = 0;
  int typeId() const override { return kTypeId; }
  std::string name() const override { return "ClipboardEntryAdapter"; }
  const std::type_info& valueType() const override { return typeid(ClipboardEntry); }
  std::string valueTypeName() const override { return "ClipboardEntry"; }
  bool isExactType(const pellik::Object& object) const override;
  bool accepts(const pellik::Object& object) const override;
  // A Value holding a ClipboardEntry, or an UnreadableClipboardEntry.
  pellik::Value readValue(pellik::ByteReader& reader) const override;
  void writeObject(pellik::ByteWriter& writer, const pellik::Object& object) const override;

  static void write(pellik::ByteWriter& writer, const ClipboardEntry& entry);
};

// Registers both adapters, each unless its type id is taken already, the file
// adapter first.
void registerEntryAdapters(pellik::AdapterRegistry& registry);

pellik::Value toStoredValue(const ClipboardEntry& entry);

}  // namespace quorvane
