#pragma once

// Captured images as files in the images folder.

#include "clipboard/image_format.h"
#include "platform/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvane {

// "Quorvane_" + yyyy-MM-dd + "_" + HH.mm.ss + "." + extension, from the
// capture time.
QString imageFileName(const QDateTime& captured, ImageFormat format);

// The n-th candidate for a name already taken (n = 2, 3, ...): the stem
// without a trailing "-<digits>", then "-n", then "." and the lower-cased
// extension (no "." when the name has none).
QString numberedFileName(const QString& name, int n);

struct StoredImage {
  QString fileName;  // base name inside the images folder
  ImageFormat format;
};

// A BMP that decodes (within the allocation limit) becomes PNG, written at
// quality 90 and full size; anything else, and a BMP that does not decode or
// convert, stays as it is.
std::pair<QByteArray, ImageFormat> convertForStorage(const QByteArray& bytes, ImageFormat format);

// Writes the image into `folder` (made with its parents when missing) under
// the first free name for the capture time. The bytes go to a temporary file
// that is renamed to its name only when complete, and never over another
// file. Gives the stored image, or fails after logging the warning "Failed
// to save clipboard image: " and why on ClipboardInfo (the error's message);
// a failed write leaves no file behind.
Result<StoredImage> storeImage(const QString& folder, const QByteArray& bytes, ImageFormat format,
                               const QDateTime& captured);

// "png 640x480 (12 KB)": the stored file's extension, its size in pixels and
// its size on disk; the extension alone when the file or its size cannot be
// read.
QString imageCaption(const QString& path);

}  // namespace quorvane
