#include "clipboard/clipboard_writer.h"

#include "clipboard/image_format.h"
#include "history/history_store.h"

#include <QFile>
#include <QUrl>

namespace quorvane {

EntryMimeData mimeDataForEntry(const ClipboardEntry& entry, bool preserveFormatting, const QString& imagesFolder) {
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
    return {std::move(data), {}};
  }
  if (entry.imageFile()) {
    const std::optional<QString> path = imagePath(imagesFolder, entry.imageFile());
    if (!path) return {nullptr, QStringLiteral("The image file name is not valid")};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return {nullptr, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {nullptr, file.errorString()};
    const QString extension = entry.imageFile()->section(QLatin1Char('.'), -1);
    data->setData(mimeTypeOf(imageFormatForExtension(extension)), bytes);
    return {std::move(data), {}};
  }
  data->setText(entry.text().value_or(QString()));
  if (preserveFormatting && entry.html()) data->setHtml(*entry.html());
  return {std::move(data), {}};
}

std::optional<QString> writeEntry(SystemClipboard& clipboard, const ClipboardEntry& entry, bool preserveFormatting,
                                  const QString& imagesFolder) {
  EntryMimeData mime = mimeDataForEntry(entry, preserveFormatting, imagesFolder);
  if (!mime.data) return mime.error;
  if (!clipboard.write(std::move(mime.data))) return QStringLiteral("The clipboard could not be written");
  return std::nullopt;
}

}  // namespace quorvane
