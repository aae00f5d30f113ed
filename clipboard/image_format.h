#pragma once

// The image formats of the clipboard, their MIME types and the file
// extensions their stored files take.

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

enum class ImageFormat { tiff, jpeg, webp, gif, heic, heif, bmp, png, ico };

// The formats in the order capture tries them. Every owner on Linux offers
// PNG (the toolkits convert to it), so PNG comes first; then TIFF, JPEG,
// WebP, GIF, HEIC, HEIF, BMP. ICO is known for stored files but never read.
const QList<ImageFormat>& imageFormatsInReadOrder();

QString mimeTypeOf(ImageFormat format);

// The extension of a stored file: png, gif, tiff, webp, bmp, ico, heic,
// heif; "jpg" for JPEG.
QString extensionOf(ImageFormat format);

// The format a stored file is written back as, by its extension (any case):
// "png", "gif", "tiff", "webp", "bmp", "ico", "heic", "heif"; anything else
// is JPEG ("tif" too).
ImageFormat imageFormatForExtension(const QString& extension);

}  // namespace quorvane
