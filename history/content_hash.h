// The content hash that tells two clipboard contents apart, and the cap on
// the text an entry keeps. Capture hashes a clip before it becomes an entry;
// the history finds a re-copy by this hash, so a clip must be hashed exactly
// as it will be stored: cap first, hash after.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace quorvane {

// Longest text an entry keeps, in UTF-16 code units.
inline constexpr qsizetype kMaxEntryTextLength = 1'048'576;

// XXH3 64-bit (seed 0, default secret) of the bytes, as a signed integer.
qint64 contentHash(QByteArrayView bytes);

// The hash of a clip: over the UTF-8 of the file URIs joined with "\n" when
// there are any; else over the image bytes when there are any; else over the
// UTF-8 of the text ("" when none). HTML never takes part.
qint64 clipContentHash(const QStringList& fileUris, const QByteArray& imageBytes, const std::optional<QString>& text);

// A clip's text and HTML as an entry keeps them.
struct CappedClipText {
  std::optional<QString> text;
  std::optional<QString> html;
  bool cut = false;
};

// A text longer than kMaxEntryTextLength is cut to that length (one code unit
// shorter when the cut would split a surrogate pair, so the stored text stays
// valid Unicode) and its HTML is dropped, since it no longer matches the text.
CappedClipText capClipText(std::optional<QString> text, std::optional<QString> html);

// What capture hands to the history for one clip: the capped text and HTML and
// the hash of the clip as it will be stored, so that copying a stored entry
// back finds that entry instead of adding a duplicate.
struct PreparedClip {
  std::optional<QString> text;
  std::optional<QString> html;
  qint64 hash = 0;
};
PreparedClip prepareClip(const QStringList& fileUris, const QByteArray& imageBytes, std::optional<QString> text,
                         std::optional<QString> html);

}  // namespace quorvane
