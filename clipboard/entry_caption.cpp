/*
 * Builds the caption of an entry, looking at files first, then the image, then the text. Only a
 * text is shortened.
 */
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
  if (const std::optional<QString> name = entry.imageFile()) {
    const std::optional<QString> path = imagePath(imagesFolder, name);
    return path ? imageCaption(*path) : name->section(u'.', -1);
  }
  if (!entry.hasText()) return emptyPlaceholder;
  const QString text = *entry.text();
  if (text.size() <= kCaptionTextLimit) return text;
  qsizetype cut = kCaptionTextLimit;
  // Reading at(cut) is in range because the text is longer than the limit here. If units 8095 and
  // 8096 form a pair, the cut moves from 8096 to 8095.
  if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
  return text.left(cut);
}

}  // namespace quorvane
