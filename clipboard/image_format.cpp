/*
 * Three lookups tie an image format to its MIME type, to the extension of its stored file, and
 * from an extension back to a format. The two switches cover all enumerators, while the way back
 * is a chain of comparisons that ends in JPEG. A new format therefore needs a line in each of
 * them: without one in the last, its stored files would be read as JPEG and nothing would report
 * it.
 */
#include "clipboard/image_format.h"

namespace quorvane {

const QList<ImageFormat>& imageFormatsInReadOrder() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const QList<ImageFormat> order{ImageFormat::png, ImageFormat::tiff, ImageFormat::jpeg, ImageFormat::webp,
                                        ImageFormat::gif, ImageFormat::heic, ImageFormat::heif, ImageFormat::bmp};
  return order;
}

QString mimeTypeOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::tiff: return QStringLiteral("image/tiff");
    case ImageFormat::jpeg: return QStringLiteral("image/jpeg");
    case ImageFormat::webp: return QStringLiteral("image/webp");
    case ImageFormat::gif: return QStringLiteral("image/gif");
    case ImageFormat::heic: return QStringLiteral("image/heic");
    case ImageFormat::heif: return QStringLiteral("image/heif");
    case ImageFormat::bmp: return QStringLiteral("image/bmp");
    case ImageFormat::png: return QStringLiteral("image/png");
    case ImageFormat::ico: return QStringLiteral("image/vnd.microsoft.icon");
  }
  // Reached only by a value outside the enumerators, which gives an empty string.
  return {};
}

QString extensionOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::png: return QStringLiteral("png");
    case ImageFormat::gif: return QStringLiteral("gif");
    case ImageFormat::tiff: return QStringLiteral("tiff");
    case ImageFormat::webp: return QStringLiteral("webp");
    case ImageFormat::bmp: return QStringLiteral("bmp");
    case ImageFormat::ico: return QStringLiteral("ico");
    case ImageFormat::heic: return QStringLiteral("heic");
    case ImageFormat::heif: return QStringLiteral("heif");
    case ImageFormat::jpeg: return QStringLiteral("jpg");
  }
  return QStringLiteral("jpg");
}

ImageFormat imageFormatForExtension(const QString& extension) {
  const QString e = extension.toLower();
  if (e == QLatin1String("png")) return ImageFormat::png;
  if (e == QLatin1String("gif")) return ImageFormat::gif;
  if (e == QLatin1String("tiff")) return ImageFormat::tiff;
  if (e == QLatin1String("webp")) return ImageFormat::webp;
  if (e == QLatin1String("bmp")) return ImageFormat::bmp;
  if (e == QLatin1String("ico")) return ImageFormat::ico;
  if (e == QLatin1String("heic")) return ImageFormat::heic;
  if (e == QLatin1String("heif")) return ImageFormat::heif;
  // "jpg" has no comparison of its own and lands here, which is what makes extensionOf(jpeg) map
  // back to jpeg.
  return ImageFormat::jpeg;
}

}  // namespace quorvane
