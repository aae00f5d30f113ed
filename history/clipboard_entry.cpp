#include "history/clipboard_entry.h"

#include <QHashFunctions>

namespace quorvane {

namespace {

QVariant optionalText(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }

}  // namespace

QVariantMap ClipboardEntryFile::toMap() const {
  return {{QStringLiteral("path"), path}, {QStringLiteral("isDirectory"), isDirectory}};
}

QString ClipboardEntryFile::toString() const {
  return QStringLiteral("ClipboardEntryFile(path: %1, isDirectory: %2)")
      .arg(path, isDirectory ? QStringLiteral("true") : QStringLiteral("false"));
}

size_t qHash(const ClipboardEntryFile& file, size_t seed) noexcept {
  return qHashMulti(seed, file.path, file.isDirectory);
}

QString toString(ClipboardEntryType type) {
  switch (type) {
    case ClipboardEntryType::text: return QStringLiteral("ClipboardEntryType.text");
    case ClipboardEntryType::image: return QStringLiteral("ClipboardEntryType.image");
    case ClipboardEntryType::files: return QStringLiteral("ClipboardEntryType.files");
  }
  return QStringLiteral("ClipboardEntryType.text");
}

ClipboardEntryType ClipboardEntry::type() const {
  if (!d_->fields.files.isEmpty()) return ClipboardEntryType::files;
  if (d_->fields.imageFile) return ClipboardEntryType::image;
  return ClipboardEntryType::text;
}

ClipboardEntry ClipboardEntry::copyWith(const ClipboardEntryChanges& c) const {
  ClipboardEntryFields f = d_->fields;
  if (c.id) f.id = *c.id;
  if (c.text) f.text = *c.text;
  if (c.html) f.html = *c.html;
  if (c.imageFile) f.imageFile = *c.imageFile;
  if (c.files) f.files = *c.files;
  if (c.hash) f.hash = *c.hash;
  if (c.appName) f.appName = *c.appName;
  if (c.isFavorite) f.isFavorite = *c.isFavorite;
  if (c.timestamp) f.timestamp = *c.timestamp;
  return ClipboardEntry(std::move(f));
}

QVariantMap ClipboardEntry::toMap() const {
  const ClipboardEntryFields& f = d_->fields;
  QVariantList files;
  files.reserve(f.files.size());
  for (const auto& file : f.files) files.append(file.toMap());
  return {
      {QStringLiteral("id"), f.id},
      {QStringLiteral("text"), optionalText(f.text)},
      {QStringLiteral("html"), optionalText(f.html)},
      {QStringLiteral("imageFile"), optionalText(f.imageFile)},
      {QStringLiteral("files"), files},
      {QStringLiteral("hash"), f.hash},
      {QStringLiteral("appName"), f.appName},
      {QStringLiteral("isFavorite"), f.isFavorite},
      {QStringLiteral("timestamp"), f.timestamp},
  };
}

QString ClipboardEntry::toString() const { return QStringLiteral("ClipboardEntry(id: %1)").arg(d_->fields.id); }

size_t qHash(const ClipboardEntry& entry, size_t seed) noexcept {
  const auto& f = entry.fields();
  seed = qHashMulti(seed, f.id, f.text.value_or(QString()), f.text.has_value(), f.html.value_or(QString()),
                    f.html.has_value(), f.imageFile.value_or(QString()), f.imageFile.has_value());
  seed = qHashRange(f.files.begin(), f.files.end(), seed);
  return qHashMulti(seed, f.hash, f.appName, f.isFavorite, f.timestamp);
}

}  // namespace quorvane
