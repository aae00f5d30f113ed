#pragma once

// The one-line description of an entry.

#include "history/clipboard_entry.h"

#include <QString>

namespace quorvane {

// The longest text caption, in UTF-16 code units.
inline constexpr int kCaptionTextLimit = 8096;

// Files: their paths, one a line. Image: imageCaption() of the stored file,
// or its extension alone when it cannot be read. Text: its first 8,096
// characters, one fewer where the cut would split a surrogate pair; an entry
// without text gives `emptyPlaceholder` (the translated history.empty).
QString entryCaption(const ClipboardEntry& entry, const QString& imagesFolder, const QString& emptyPlaceholder);

}  // namespace quorvane
