#include "clipboard/entry_paths.h"

#include "history/history_store.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

std::optional<EntryPath> existingFileOrFolder(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(u'\0'))) return std::nullopt;
  const QFileInfo info(path);
  // isFile() holds for regular files only; special files are neither.
  if (info.isDir()) return EntryPath{path, true};
  if (info.isFile()) return EntryPath{path, false};
  return std::nullopt;
}

std::optional<QString> storedImageFile(const ClipboardEntry& entry, const QString& imagesFolder) {
  const std::optional<QString> path = imagePath(imagesFolder, entry.imageFile());
  if (!path) return std::nullopt;
  const QFileInfo info(*path);
  if (!info.isFile()) return std::nullopt;
  const QString folder = QFileInfo(imagesFolder).canonicalFilePath();
  const QString resolved = info.canonicalFilePath();
  if (folder.isEmpty() || resolved.isEmpty() || QFileInfo(resolved).path() != folder) return std::nullopt;
  return *path;
}

}  // namespace quorvane
