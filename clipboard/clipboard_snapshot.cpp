#include "clipboard/clipboard_snapshot.h"

#include "clipboard/file_uri.h"
#include "history/entry_utilities.h"
#include "platform/logging.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

namespace quorvane {

namespace {

Logger& log() { return Logger::get(QStringLiteral("ClipboardInfo")); }

const QString kUriList = QStringLiteral("text/uri-list");
const QString kHtml = QStringLiteral("text/html");

bool offersText(const QStringList& formats) {
  for (const QString& f : formats)
    if (f == QLatin1String("text/plain") || f.startsWith(QLatin1String("text/plain;"))) return true;
  return false;
}

}  // namespace

QString checkImageBytes(const QByteArray& bytes, ImageFormat format) {
  if (bytes.size() > kMaxClipboardImageBytes)
    return QStringLiteral("image of %1 exceeds the limit of %2")
        .arg(byteSizeText(bytes.size()), byteSizeText(kMaxClipboardImageBytes));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kImageAllocationLimitMiB);
  reader.setDecideFormatFromContent(true);
  // Formats without a decoder here (HEIC, say) are kept as bytes: nothing
  // decodes them in this program.
  if (!reader.canRead()) {
    const QByteArray wanted = extensionOf(format).toLatin1();
    const auto supported = QImageReader::supportedImageFormats();
    if (!supported.contains(wanted) && !(format == ImageFormat::jpeg && supported.contains("jpeg"))) return {};
    return QStringLiteral("%1 bytes that no decoder reads").arg(mimeTypeOf(format));
  }
  const QSize size = reader.size();
  if (!size.isValid() && reader.supportsOption(QImageIOHandler::Size))
    return QStringLiteral("%1 bytes whose header cannot be read").arg(mimeTypeOf(format));
  if (size.isValid()) {
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels * 4 > qint64(kImageAllocationLimitMiB) * 1024 * 1024)
      return QStringLiteral("image of %1x%2 pixels exceeds the decoding limit").arg(size.width()).arg(size.height());
  }
  return {};
}

std::optional<ClipboardState> readClipboardSnapshot(SystemClipboard& clipboard) {
  const std::optional<QStringList> formats = clipboard.formats();
  if (!formats) {
    log().warning(QStringLiteral("Failed to read clipboard: ") + QStringLiteral("the clipboard has no data"));
    return std::nullopt;
  }

  ClipboardState::Fields f;
  bool offered = false;   // some format this program reads was offered
  bool received = false;  // and some of them came with data

  if (formats->contains(kUriList)) {
    offered = true;
    const QByteArray uriList = clipboard.data(kUriList);
    received = received || !uriList.isEmpty();
    for (const QString& uri : urisFromUriList(uriList)) {
      const Result<QString> path = filePathFromUri(uri);
      if (!path) {
        log().warning(QStringLiteral("Failed to parse URI: ") + path.error().message);
        continue;
      }
      f.files << *path;
    }
  }

  if (f.files.isEmpty()) {
    for (ImageFormat format : imageFormatsInReadOrder()) {
      const QString mime = mimeTypeOf(format);
      if (!formats->contains(mime)) continue;
      offered = true;
      const QByteArray bytes = clipboard.data(mime);
      if (bytes.isEmpty()) continue;
      received = true;
      const QString problem = checkImageBytes(bytes, format);
      if (!problem.isEmpty()) {
        // Refused, not missing: reading again would give the same bytes.
        log().warning(QStringLiteral("Failed to read clipboard image: ") + problem);
        break;
      }
      f.image = bytes;
      f.imageFormat = format;
      break;
    }
  }

  if (offersText(*formats)) {
    offered = true;
    const QString text = clipboard.text();
    received = received || !text.isEmpty();
    if (!text.isEmpty()) f.text = text;
  }
  if (formats->contains(kHtml)) {
    offered = true;
    const QString html = clipboard.html();
    received = received || !html.isEmpty();
    if (!html.isEmpty()) f.html = html;
  }

  ClipboardState state(std::move(f));
  if (offered && !received) {
    log().warning(QStringLiteral("Failed to read clipboard: ") +
                  QStringLiteral("the owner offered %1 formats and handed over none").arg(formats->size()));
    return std::nullopt;
  }
  return state;
}

}  // namespace quorvane
