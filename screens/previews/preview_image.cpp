#include "screens/previews/preview_image.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPointer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

DecodedImage failure(QString error) { return DecodedImage{QImage(), std::move(error)}; }

}  // namespace

DecodedImage decodePreviewImage(const QString& path, QSize pixelSize, ImageFit fit, const ImageDecodeLimits& limits) {
  if (path.isEmpty() || pixelSize.isEmpty()) return failure(QStringLiteral("nothing to decode"));
  const QByteArray native = QFile::encodeName(path);

  // Ask what the path names before opening it: opening a FIFO blocks, and
  // opening a device can have effects of its own.
  struct stat before {};
  if (::stat(native.constData(), &before) != 0) return failure(QStringLiteral("cannot be read"));
  if (!S_ISREG(before.st_mode)) return failure(QStringLiteral("not a regular file"));
  if (before.st_size > limits.maxFileBytes) return failure(QStringLiteral("file too large"));

  // O_NONBLOCK so that a FIFO swapped in after the check cannot hang the
  // worker; the descriptor is checked again before anything is read.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failure(QStringLiteral("cannot be opened"));
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > limits.maxFileBytes) {
    ::close(fd);
    return failure(QStringLiteral("not a regular file"));
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failure(QStringLiteral("cannot be opened"));
  }

  QImageReader reader(&file);
  reader.setAllocationLimit(limits.allocationLimitMb);
  reader.setAutoTransform(true);
  const QSize source = reader.size();
  if (!source.isValid() || source.isEmpty()) return failure(reader.errorString());
  if (qint64(source.width()) * source.height() > limits.maxPixels) return failure(QStringLiteral("image too large"));

  // Scale in the orientation the picture is shown in; the reader's scaled
  // size is in the file's own orientation.
  const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
  const QSizeF shown = turned ? QSizeF(source.height(), source.width()) : QSizeF(source);
  const double sx = pixelSize.width() / shown.width();
  const double sy = pixelSize.height() / shown.height();
  const double scale = std::min(1.0, fit == ImageFit::cover ? std::max(sx, sy) : std::min(sx, sy));
  if (scale < 1.0) {
    const QSize scaled(std::max(1, int(std::lround(source.width() * scale))),
                       std::max(1, int(std::lround(source.height() * scale))));
    reader.setScaledSize(scaled);
  }
  QImage image = reader.read();
  if (image.isNull()) return failure(reader.errorString());

  if (fit == ImageFit::cover) {
    // Cut to the box's aspect, around the centre.
    const double boxAspect = double(pixelSize.width()) / pixelSize.height();
    QSize crop = image.size();
    if (double(crop.width()) / crop.height() > boxAspect) {
      crop.setWidth(std::max(1, int(std::lround(crop.height() * boxAspect))));
    } else {
      crop.setHeight(std::max(1, int(std::lround(crop.width() / boxAspect))));
    }
    if (crop != image.size()) {
      image = image.copy((image.width() - crop.width()) / 2, (image.height() - crop.height()) / 2, crop.width(),
                         crop.height());
    }
  }
  return DecodedImage{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), QString()};
}

PreviewImageCache::PreviewImageCache(QObject* parent, qint64 budgetBytes)
    : QObject(parent), images_(std::max<qint64>(1, budgetBytes / 1024)) {
  pool_.setMaxThreadCount(2);
}

PreviewImageCache::~PreviewImageCache() {
  // Results posted after this are dropped with the object's posted events.
  pool_.clear();
  pool_.waitForDone();
}

void PreviewImageCache::waitForDecodes() {
  pool_.waitForDone();
  // Deliver what the workers posted, so that a caller sees it at once.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

PreviewImageCache::Lookup PreviewImageCache::image(const QString& path, QSize pixelSize, ImageFit fit) {
  const Key key{path, pixelSize, fit};
  if (const QImage* cached = images_.object(key)) return Lookup{State::ready, *cached};
  if (failed_.contains(key)) return Lookup{State::failed, QImage()};
  if (!loading_.contains(key)) {
    loading_.insert(key);
    pool_.start([this, key] {
      DecodedImage decoded = decodePreviewImage(key.path, key.size, key.fit);
      QMetaObject::invokeMethod(
          this, [this, key, decoded = std::move(decoded)] { finished(key, decoded); }, Qt::QueuedConnection);
    });
  }
  return Lookup{State::loading, QImage()};
}

void PreviewImageCache::finished(const Key& key, const DecodedImage& decoded) {
  loading_.remove(key);
  if (decoded.image.isNull()) {
    failed_.insert(key);
  } else {
    images_.insert(key, new QImage(decoded.image), std::max<qsizetype>(1, decoded.image.sizeInBytes() / 1024));
  }
  Q_EMIT imageReady(key.path);
}

}  // namespace quorvane
