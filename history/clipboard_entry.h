// The clipboard history's record types: one entry of the history, one copied
// file inside an entry, and the kind of an entry.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quorvane {

// One item of a file-list entry: a file-system path and whether it names a
// folder. Immutable value.
struct ClipboardEntryFile {
  QString path;
  bool isDirectory = false;

  bool operator==(const ClipboardEntryFile&) const = default;

  // Map form: keys "path" and "isDirectory".
  QVariantMap toMap() const;
  // "ClipboardEntryFile(path: <path>, isDirectory: <true|false>)".
  QString toString() const;
};

size_t qHash(const ClipboardEntryFile& file, size_t seed = 0) noexcept;

// The kind of an entry. The member order is stored (the type filter keeps the
// index), so it must not change.
enum class ClipboardEntryType { text = 0, image = 1, files = 2 };

// "ClipboardEntryType.text", "ClipboardEntryType.image", "ClipboardEntryType.files".
QString toString(ClipboardEntryType type);

// The fields of an entry, in their stored order. Used to build an entry with
// designated initialisers: ClipboardEntry({.id = 1, .text = u"a"_s, .timestamp = now}).
struct ClipboardEntryFields {
  qint64 id = 0;
  std::optional<QString> text;
  std::optional<QString> html;
  // Base name of the saved image inside the images folder; never a path.
  std::optional<QString> imageFile;
  QList<ClipboardEntryFile> files;
  qint64 hash = 0;
  QString appName;
  bool isFavorite = false;
  QDateTime timestamp;

  bool operator==(const ClipboardEntryFields&) const = default;
};

// The changes of a copy. A field left out keeps its value. For the three
// optional texts, `std::optional<QString>{}` given explicitly (i.e. the outer
// optional set, the inner empty) clears the field.
struct ClipboardEntryChanges {
  std::optional<qint64> id;
  std::optional<std::optional<QString>> text;
  std::optional<std::optional<QString>> html;
  std::optional<std::optional<QString>> imageFile;
  std::optional<QList<ClipboardEntryFile>> files;
  std::optional<qint64> hash;
  std::optional<QString> appName;
  std::optional<bool> isFavorite;
  std::optional<QDateTime> timestamp;
};

// One entry of the clipboard history. Immutable: changes are made by copies.
class ClipboardEntry {
public:
  explicit ClipboardEntry(ClipboardEntryFields fields) : f_(std::move(fields)) {}

  qint64 id() const { return f_.id; }
  const std::optional<QString>& text() const { return f_.text; }
  const std::optional<QString>& html() const { return f_.html; }
  const std::optional<QString>& imageFile() const { return f_.imageFile; }
  const QList<ClipboardEntryFile>& files() const { return f_.files; }
  qint64 hash() const { return f_.hash; }
  const QString& appName() const { return f_.appName; }
  bool isFavorite() const { return f_.isFavorite; }
  const QDateTime& timestamp() const { return f_.timestamp; }
  const ClipboardEntryFields& fields() const { return f_; }

  // files when the file list is not empty, else image when an image file is
  // set, else text.
  ClipboardEntryType type() const;

  ClipboardEntry copyWith(const ClipboardEntryChanges& changes) const;

  // Map form: keys "id", "text", "html", "imageFile", "files", "hash",
  // "appName", "isFavorite", "timestamp"; absent texts are null variants.
  QVariantMap toMap() const;
  // "ClipboardEntry(id: N)": no other field, so that no clipboard content
  // reaches a log line through an entry.
  QString toString() const;

  bool operator==(const ClipboardEntry& other) const = default;

private:
  ClipboardEntryFields f_;
};

size_t qHash(const ClipboardEntry& entry, size_t seed = 0) noexcept;

}  // namespace quorvane
