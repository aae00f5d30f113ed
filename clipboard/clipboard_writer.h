#pragma once

// Putting a history entry back on the clipboard in the form it was captured.

#include "history/clipboard_entry.h"
#include "platform/result.h"
#include "platform/system_clipboard.h"

#include <QMimeData>

#include <memory>
#include <optional>

namespace quorvane {

// The clipboard content of an entry:
// - files: their file URIs as text/uri-list, and as x-special/gnome-copied-files
//   for file managers;
// - an image: the stored file's bytes, as they are, under the MIME type its
//   extension names (anything unknown is JPEG);
// - text: the plain text, with its HTML when `preserveFormatting` is on.
// Fails with a message when the image file cannot be read.
Result<std::unique_ptr<QMimeData>> mimeDataForEntry(const ClipboardEntry& entry, bool preserveFormatting,
                                                    const QString& imagesFolder);

// Writes the entry to the clipboard; fails with the message when it could not.
Result<void> writeEntry(SystemClipboard& clipboard, const ClipboardEntry& entry, bool preserveFormatting,
                        const QString& imagesFolder);

}  // namespace quorvane
