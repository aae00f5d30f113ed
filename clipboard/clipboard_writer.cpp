/*
 * Turns a history entry into clipboard data and hands that data to the system clipboard. One form
 * is chosen per entry: files come first, then a stored image, then text. A failure while building
 * the data is returned before the clipboard is touched, so its old content stays.
 */
#include "clipboard/clipboard_writer.h"

#include "clipboard/image_format.h"
#include "history/history_store.h"

#include <QFile>
#include <QUrl>

namespace quorvane {

Result<std::unique_ptr<QMimeData>> mimeDataForEntry(const ClipboardEntry& entry, bool preserveFormatting,
                                                    const QString& imagesFolder) {
  auto data = std::make_unique<QMimeData>();
  if (!entry.files().isEmpty()) {
    QByteArray uriList;
    QByteArray gnome = "copy";
    for (const ClipboardEntryFile& file : entry.files()) {
      const QByteArray uri = QUrl::fromLocalFile(file.path).toEncoded();
      uriList += uri + "\r\n";
      gnome += "\n" + uri;
    }
    data->setData(QStringLiteral("text/uri-list"), uriList);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    return data;
  }
  if (const std::optional<QString> name = entry.imageFile()) {
    const std::optional<QString> path = imagePath(imagesFolder, name);
    if (!path) return Error{QStringLiteral("The image file name is not valid"), Error::Kind::invalid};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return Error{file.errorString()};
    const QByteArray bytes = file.readAll();
    // readAll() returns the bytes it got even when reading stops early, so only this check keeps a
    // partial image off the clipboard.
    if (file.error() != QFileDevice::NoError) return Error{file.errorString()};
    const QString extension = name->section(QLatin1Char('.'), -1);
    data->setData(mimeTypeOf(imageFormatForExtension(extension)), bytes);
    return data;
  }
  data->setText(entry.text().value_or(QString()));
  if (preserveFormatting && entry.hasHtml()) data->setHtml(*entry.html());
  return data;
}

Result<void> writeEntry(SystemClipboard& clipboard, const ClipboardEntry& entry, bool preserveFormatting,
                        const QString& imagesFolder) {
  Result<std::unique_ptr<QMimeData>> mime = mimeDataForEntry(entry, preserveFormatting, imagesFolder);
  if (!mime) return mime.error();
  if (!clipboard.write(std::move(*mime))) return Error{QStringLiteral("The clipboard could not be written")};
  return {};
}

}  // namespace quorvane
