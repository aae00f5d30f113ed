/*
 * Builds the data for dragging an entry out of the panel. createDragItem finds the first item that
 * can be dragged, extendDragWithFiles adds the files after it, and dragMimeData packs the items
 * with the marker that isOwnEntryDrag later looks for. All items come from dragItemForEntry, so
 * the checks on paths sit in that one place.
 */
#include "clipboard/entry_drag.h"

#include "clipboard/entry_paths.h"

namespace quorvane {

namespace {

QUrl fileUrl(const EntryPath& path) {
  QString local = path.path;
  // fromLocalFile() keeps a slash at the end, and that slash is what marks the URL as a folder's.
  if (path.isDirectory && !local.endsWith(u'/')) local += u'/';
  return QUrl::fromLocalFile(local);
}

}  // namespace

std::optional<DragItem> dragItemForEntry(const ClipboardEntry& entry, int index, const QString& imagesFolder) {
  if (index < 0) return std::nullopt;
  if (!entry.files().isEmpty()) {
    if (index >= entry.files().size()) return std::nullopt;
    const std::optional<EntryPath> path = existingFileOrFolder(entry.files()[index].path);
    if (!path) return std::nullopt;
    return DragItem{.fileUrl = fileUrl(*path)};
  }
  if (index > 0) return std::nullopt;
  if (entry.hasImageFile()) {
    const std::optional<QString> path = storedImageFile(entry, imagesFolder);
    if (!path) return std::nullopt;
    return DragItem{.fileUrl = QUrl::fromLocalFile(*path)};
  }
  if (entry.hasText()) return DragItem{.text = *entry.text()};
  return std::nullopt;
}

std::optional<EntryDrag> createDragItem(const ClipboardEntry& entry, const QString& imagesFolder) {
  // An entry without files still gets one try at index 0, which covers an image, a text and an
  // entry with nothing.
  const int candidates = entry.files().isEmpty() ? 1 : int(entry.files().size());
  for (int index = 0; index < candidates; ++index) {
    if (std::optional<DragItem> item = dragItemForEntry(entry, index, imagesFolder))
      return EntryDrag{.entryId = entry.id(), .items = {*item}, .firstIndex = index};
  }
  return std::nullopt;
}

EntryDrag extendDragWithFiles(EntryDrag drag, const ClipboardEntry& entry, const QString& imagesFolder) {
  if (entry.files().size() < 2 || drag.items.isEmpty()) return drag;
  // Starts after the file already in the drag, so none is added twice. With files 0 and 1 gone,
  // firstIndex is 2 and the search goes on from 3.
  for (int index = drag.firstIndex + 1; index < entry.files().size(); ++index) {
    if (std::optional<DragItem> item = dragItemForEntry(entry, index, imagesFolder)) drag.items << *item;
  }
  return drag;
}

std::unique_ptr<QMimeData> dragMimeData(const EntryDrag& drag) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  QStringList texts;
  for (const DragItem& item : drag.items) {
    if (item.fileUrl) urls << *item.fileUrl;
    if (item.text) texts << *item.text;
  }
  if (!urls.isEmpty()) data->setUrls(urls);
  if (!texts.isEmpty()) {
    const QByteArray utf8 = texts.join(u'\n').toUtf8();
    data->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
    data->setData(QStringLiteral("text/plain"), utf8);
  }
  // Added whatever the items are, so a text tile is recognised just like a files tile.
  data->setData(QString::fromLatin1(kEntryDragMimeType), QByteArray::number(drag.entryId));
  return data;
}

std::unique_ptr<QMimeData> mimeDataForEntryDrag(const ClipboardEntry& entry, const QString& imagesFolder) {
  std::optional<EntryDrag> drag = createDragItem(entry, imagesFolder);
  if (!drag) return nullptr;
  return dragMimeData(extendDragWithFiles(std::move(*drag), entry, imagesFolder));
}

bool isOwnEntryDrag(const QMimeData* data) { return data && data->hasFormat(QString::fromLatin1(kEntryDragMimeType)); }

}  // namespace quorvane
