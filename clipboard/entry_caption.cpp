#include "clipboard/entry_caption.h"

#include "clipboard/image_store.h"
#include "history/history_store.h"

#include <QStringList>

namespace quorvane {

QString entryCaption(const ClipboardEntry& entry, const QString& imagesFolder, const QString& emptyPlaceholder) {
  if (!entry.files().isEmpty()) {
    QStringList paths;
    for (const ClipboardEntryFile& file : entry.files()) paths << file.path;
    return paths.join(u'\n');
  }
  if (entry.imageFile()) {
    const std::optional<QString> path = imagePath(imagesFolder, entry.imageFile());
    return path ? imageCaption(*path) : entry.imageFile()->section(u'.', -1);
  }
  if (!entry.text()) return emptyPlaceholder;
  const QString& text = *entry.text();
  if (text.size() <= kCaptionTextLimit) return text;
  qsizetype cut = kCaptionTextLimit;
  if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
  return text.left(cut);
}

}  // namespace quorvane
