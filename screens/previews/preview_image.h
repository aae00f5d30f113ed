#pragma once

// Decoding the pictures that tiles preview (an image entry's stored file, the
// image files of a files entry). Decodes run on worker threads, never on the
// UI thread, and only ever open regular files: a FIFO, device or socket
// named in a copied file list is refused before it is opened. Every decode
// is capped in bytes and pixels and made at the size it is drawn at.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

namespace quorvane {

enum class ImageFit {
  cover,    // fills the box, cut at the edges, aspect kept
  contain,  // fits inside the box, aspect kept
};

struct ImageDecodeLimits {
  qint64 maxFileBytes = 64LL * 1024 * 1024;
  qint64 maxPixels = 64LL * 1024 * 1024;  // of the source image
  int allocationLimitMb = 256;
};

struct DecodedImage {
  QImage image;  // null on failure
  QString error;
};

// Decodes the file for a box of `pixelSize` device pixels. Never scales up:
// a small picture comes back at its own size, in the box's aspect for
// `cover`. Blocking: call it off the UI thread.
DecodedImage decodePreviewImage(const QString& path, QSize pixelSize, ImageFit fit,
                                const ImageDecodeLimits& limits = {});

// Decoded pictures by file, size and fit, kept for the run within a memory
// budget. Lives on the UI thread; ask again after `imageReady`.
class PreviewImageCache : public QObject {
  Q_OBJECT
 public:
  enum class State { loading, ready, failed };
  struct Lookup {
    State state = State::loading;
    QImage image;
  };

  explicit PreviewImageCache(QObject* parent = nullptr, qint64 budgetBytes = 96LL * 1024 * 1024);
  ~PreviewImageCache() override;

  // The picture when it is decoded; otherwise starts its decode (once) and
  // answers loading, or failed when an earlier decode failed.
  Lookup image(const QString& path, QSize pixelSize, ImageFit fit);
  // Waits for every decode under way (tests, shutdown).
  void waitForDecodes();

 Q_SIGNALS:
  void imageReady(const QString& path);

 private:
  struct Key {
    QString path;
    QSize size;
    ImageFit fit;
    bool operator==(const Key&) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) noexcept {
    return qHashMulti(seed, key.path, key.size.width(), key.size.height(), int(key.fit));
  }
  void finished(const Key& key, const DecodedImage& decoded);

  QThreadPool pool_;
  QCache<Key, QImage> images_;
  QSet<Key> loading_;
  QSet<Key> failed_;
};

}  // namespace quorvane
