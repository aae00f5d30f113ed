#pragma once

// What a history entry carries when it is dragged out of the panel into
// another application. A drag is a list of items, one per file of a files
// entry, one for a text or a stored image; the toolkit's drag takes them as
// one QMimeData:
// - files and folders as file URLs in the entry's order (text/uri-list), a
//   folder as a folder address (ending in "/");
// - a text as text/plain;charset=utf-8 and text/plain;
// - a stored image as the file URL of its file in the images folder;
// - always our own marker with the entry's id, so the panel can tell its own
//   tiles from a drop it should take.
// Only paths that pass the checks of entry_paths.h are dragged.

#include "history/clipboard_entry.h"

#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace quorvane {

// The MIME type of the marker; its data is the entry's id in decimal.
inline constexpr char kEntryDragMimeType[] = "application/x-quorvane-entry-id";

struct DragItem {
  std::optional<QUrl> fileUrl;
  std::optional<QString> text;

  bool operator==(const DragItem&) const = default;
};

// The item at `index` of the entry's drag: for a files entry the file at that
// index (none past the last file, or when the file is gone); for an image
// entry its stored file; for a text entry its text; else none. Only index 0
// exists for an image or a text.
std::optional<DragItem> dragItemForEntry(const ClipboardEntry& entry, int index, const QString& imagesFolder);

struct EntryDrag {
  qint64 entryId = 0;
  QList<DragItem> items;
  // The file index of the first item (files entries: a file gone from disk
  // is skipped, so a drag of the others still starts).
  int firstIndex = 0;
};

// The drag's first item; none when the entry has nothing to drag, and then
// no drag starts.
std::optional<EntryDrag> createDragItem(const ClipboardEntry& entry, const QString& imagesFolder);

// A files entry with two or more files: the drag followed by one item per
// further file, in order (files that give no item are skipped). Any other
// drag, or a drag without items, is returned as it is.
EntryDrag extendDragWithFiles(EntryDrag drag, const ClipboardEntry& entry, const QString& imagesFolder);

// The drag as the toolkit carries it.
std::unique_ptr<QMimeData> dragMimeData(const EntryDrag& drag);

// The whole road for a tile: createDragItem, extendDragWithFiles and
// dragMimeData; null when no drag starts.
std::unique_ptr<QMimeData> mimeDataForEntryDrag(const ClipboardEntry& entry, const QString& imagesFolder);

// True when the data comes from a drag of one of our own tiles.
bool isOwnEntryDrag(const QMimeData* data);

}  // namespace quorvane
