// Small helpers over entries that the screens and capture share.
#pragma once

#include "history/clipboard_entry.h"

#include <QStringList>

namespace quorvane {

// The entry's text, or "-" when it has none.
QString displayText(const ClipboardEntry& entry);

// No image, no files, and a text.
bool isTextEntry(const ClipboardEntry& entry);

// The length of the entry's text in UTF-16 units, as QString::size() counts
// it, without making the QString; 0 without a text.
qsizetype textLength(const ClipboardEntry& entry);

// The last path component of each file, in order (a trailing "/" is ignored).
QStringList fileNames(const ClipboardEntry& entry);

// The text after the first "." of a name, in lower case; "" without a ".".
QString extensionOf(const QString& name);

// "1023 B", "1 KB", "1.0 MB", "1.0 GB": whole kilobytes below a megabyte,
// one decimal above. Halves round up.
QString byteSizeText(qint64 size);

}  // namespace quorvane
