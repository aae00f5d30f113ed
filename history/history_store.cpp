/*
 * Joins a stored image name to its folder after checking it.
 */
#include "history/history_store.h"

namespace quorvane {

bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") && !name.contains(u'/') &&
         !name.contains(QChar(u'\0'));
}

std::optional<QString> imagePath(const QString& imagesFolder, const std::optional<QString>& imageFile) {
  // An empty folder yields none too: joining would give a root path, "/a.png".
  if (!imageFile || !isPlainFileName(*imageFile) || imagesFolder.isEmpty()) return std::nullopt;
  return imagesFolder + u'/' + *imageFile;
}

}  // namespace quorvane
