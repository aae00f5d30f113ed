#pragma once

// What kind of thing a copied path is, for the cells of a files entry.

#include "history/clipboard_entry.h"

#include <QString>

namespace quorvane {

enum class FileType { folder, image, video, pdf, text, other };

// "FileType.folder", "FileType.image", ...
QString toString(FileType type);

// The last component of a path; a trailing "/" is ignored.
QString fileNameOf(const QString& path);

// The text after the last "." of the path's last component, in lower case;
// "" when that component has no dot. "/a.b/README" has none.
QString fileExtensionOf(const QString& path);

// The kind an extension (lower case, without the dot) stands for.
FileType fileTypeOfExtension(const QString& extension);

// A folder when the entry says so (what was copied, as stored: the file
// system is never asked, so this is safe on the UI thread and keeps its
// answer when the folder is gone), else the kind of its extension.
FileType fileTypeOf(const ClipboardEntryFile& file);

// The label a cell without a picture shows: the extension in capitals, or
// none (the caller shows its "file" text) when it is empty or longer than 5.
QString fileExtensionLabel(const QString& path);

}  // namespace quorvane
