// The clipboard history's record types: one entry of the history, one copied
// file inside an entry, and the kind of an entry.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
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
// The fields are shared between copies, so a list of 10,000 entries copies
// as cheaply as a list of pointers.
class ClipboardEntry {
 public:
  explicit ClipboardEntry(ClipboardEntryFields fields) : d_(std::make_shared<const Shared>(std::move(fields))) {}

  qint64 id() const { return d_->fields.id; }
  const std::optional<QString>& text() const { return d_->fields.text; }
  const std::optional<QString>& html() const { return d_->fields.html; }
  const std::optional<QString>& imageFile() const { return d_->fields.imageFile; }
  const QList<ClipboardEntryFile>& files() const { return d_->fields.files; }
  qint64 hash() const { return d_->fields.hash; }
  const QString& appName() const { return d_->fields.appName; }
  bool isFavorite() const { return d_->fields.isFavorite; }
  const QDateTime& timestamp() const { return d_->fields.timestamp; }
  const ClipboardEntryFields& fields() const { return d_->fields; }

  // The UTF-8 of the lower-case text a search matches against
  // (searchTextOf in history_filter.h), made on first use and kept with the
  // entry: it can never be handed to another entry, and goes with the entry.
  // UTF-8 halves what a search pass reads, and a UTF-8 query matches a UTF-8
  // text exactly where the texts match. Event loop only.
  const QByteArray& searchText() const;
  // Whether searchText() was made already.
  bool hasSearchText() const { return d_->searchText.has_value(); }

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

  bool operator==(const ClipboardEntry& other) const { return d_ == other.d_ || d_->fields == other.d_->fields; }

 private:
  struct Shared {
    explicit Shared(ClipboardEntryFields f) : fields(std::move(f)) {}
    ClipboardEntryFields fields;
    mutable std::optional<QByteArray> searchText;
  };
  std::shared_ptr<const Shared> d_;
};

size_t qHash(const ClipboardEntry& entry, size_t seed = 0) noexcept;

}  // namespace quorvane
