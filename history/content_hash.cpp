/*
 * Reduces a clip to one signed 64-bit value through a single hash function, after cutting its
 * text, and keeps no state between calls.
 */
#include "history/content_hash.h"

#include <xxhash.h>

namespace quorvane {

qint64 contentHash(QByteArrayView bytes) {
  return static_cast<qint64>(XXH3_64bits(bytes.data(), static_cast<size_t>(bytes.size())));
}

qint64 clipContentHash(const QStringList& fileUris, const QByteArray& imageBytes, const std::optional<QString>& text) {
  if (!fileUris.isEmpty()) return contentHash(fileUris.join(u'\n').toUtf8());
  if (!imageBytes.isEmpty()) return contentHash(imageBytes);
  // Absent and empty text hash alike, as zero bytes.
  return contentHash(text ? text->toUtf8() : QByteArray());
}

CappedClipText capClipText(std::optional<QString> text, std::optional<QString> html) {
  if (!text || text->size() <= kMaxEntryTextLength) return {std::move(text), std::move(html), false};
  qsizetype length = kMaxEntryTextLength;
  // A high surrogate at index 1,048,575 has its other half beyond the cut, so only 1,048,575 units
  // are kept.
  if (text->at(length - 1).isHighSurrogate()) --length;
  return {text->left(length), std::nullopt, true};
}

PreparedClip prepareClip(const QStringList& fileUris, const QByteArray& imageBytes, std::optional<QString> text,
                         std::optional<QString> html) {
  CappedClipText capped = capClipText(std::move(text), std::move(html));
  // Must run before the return below, which moves the text out of capped.
  const qint64 hash = clipContentHash(fileUris, imageBytes, capped.text);
  return {std::move(capped.text), std::move(capped.html), hash};
}

}  // namespace quorvane
