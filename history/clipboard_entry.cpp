#include "history/clipboard_entry.h"

#include <QHashFunctions>

namespace quorvane {

namespace {

QVariant optionalText(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant();
}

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
  if (!f_.files.isEmpty()) return ClipboardEntryType::files;
  if (f_.imageFile) return ClipboardEntryType::image;
  return ClipboardEntryType::text;
}

ClipboardEntry ClipboardEntry::copyWith(const ClipboardEntryChanges& c) const {
  ClipboardEntryFields f = f_;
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
  QVariantList files;
  files.reserve(f_.files.size());
  for (const auto& file : f_.files) files.append(file.toMap());
  return {
      {QStringLiteral("id"), f_.id},
      {QStringLiteral("text"), optionalText(f_.text)},
      {QStringLiteral("html"), optionalText(f_.html)},
      {QStringLiteral("imageFile"), optionalText(f_.imageFile)},
      {QStringLiteral("files"), files},
      {QStringLiteral("hash"), f_.hash},
      {QStringLiteral("appName"), f_.appName},
      {QStringLiteral("isFavorite"), f_.isFavorite},
      {QStringLiteral("timestamp"), f_.timestamp},
  };
}

QString ClipboardEntry::toString() const {
  return QStringLiteral("ClipboardEntry(id: %1)").arg(f_.id);
}

size_t qHash(const ClipboardEntry& entry, size_t seed) noexcept {
  const auto& f = entry.fields();
  seed = qHashMulti(seed, f.id, f.text.value_or(QString()), f.text.has_value(),
                    f.html.value_or(QString()), f.html.has_value(),
                    f.imageFile.value_or(QString()), f.imageFile.has_value());
  seed = qHashRange(f.files.begin(), f.files.end(), seed);
  return qHashMulti(seed, f.hash, f.appName, f.isFavorite, f.timestamp);
}

}  // namespace quorvane
