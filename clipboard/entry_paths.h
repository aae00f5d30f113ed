#pragma once

// The file paths of an entry that may leave the program, by a drag or a
// share. An entry's paths come from the clipboard or from a stored history
// and may no longer name what they named when copied: only what exists now
// as a regular file or a folder is handed on (never a device, a pipe or a
// socket, which a receiving program could block on), and a stored image
// only while it is a file inside the images folder.

#include "history/clipboard_entry.h"

#include <QString>

#include <optional>

namespace quorvane {

struct EntryPath {
  QString path;
  bool isDirectory = false;
};

// The path when it is absolute and names an existing regular file or folder
// (through symbolic links); none otherwise.
std::optional<EntryPath> existingFileOrFolder(const QString& path);

// The stored image file of the entry, when its name is a plain file name
// and it resolves, links followed, to a regular file directly inside the
// images folder; none otherwise.
std::optional<QString> storedImageFile(const ClipboardEntry& entry, const QString& imagesFolder);

}  // namespace quorvane
