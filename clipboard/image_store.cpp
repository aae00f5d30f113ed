/*
 * Turns captured image bytes into files and describes those files for display. storeImage writes
 * and syncs a temporary file, then looks for a free name, starting from the capture time and going
 * on with numbered variants, and renames the file to it. Conversion is a separate step that
 * storeImage does not call: bytes and format must already match when they arrive, because the
 * format alone decides the extension.
 */
#include "clipboard/image_store.h"

#include "clipboard/clipboard_snapshot.h"
#include "clipboard/clipboard_state.h"
#include "history/entry_utilities.h"
#include "platform/logging.h"
#include "platform/private_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvane {

// 5 March 2024, 09:07:02 gives the parts 2024-03-05 and 09.07.02. The name goes down to the second
// only, so two captures within one second ask for the same name.
QString imageFileName(const QDateTime& captured, ImageFormat format) {
  const QDate d = captured.date();
  const QTime t = captured.time();
  return QStringLiteral("Quorvane_%1-%2-%3_%4.%5.%6.%7")
      .arg(d.year())
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'))
      .arg(t.hour(), 2, 10, QLatin1Char('0'))
      .arg(t.minute(), 2, 10, QLatin1Char('0'))
      .arg(t.second(), 2, 10, QLatin1Char('0'))
      .arg(extensionOf(format));
}

QString numberedFileName(const QString& name, int n) {
  // The last dot counts, since the time part has dots of its own: "x_09.07.02.png" splits into
  // "x_09.07.02" and "png".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  QString stem = dot < 0 ? name : name.left(dot);
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
  static const QRegularExpression trailingNumber(QStringLiteral("-\\d+$"));
  // Replaces an earlier number instead of adding to it: "x-2.png" with n = 3 gives "x-3.png", not
  // "x-2-3.png".
  stem.remove(trailingNumber);
  stem += QStringLiteral("-%1").arg(n);
  return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

std::pair<QByteArray, ImageFormat> convertForStorage(const QByteArray& bytes, ImageFormat format) {
  if (format != ImageFormat::bmp) return {bytes, format};
  QBuffer in;
  in.setData(bytes);
  in.open(QIODevice::ReadOnly);
  QImageReader reader(&in, "bmp");
  // An image needing more memory than this is refused and comes back null, so its bytes are kept
  // as BMP.
  reader.setAllocationLimit(kImageAllocationLimitMiB);
  const QImage image = reader.read();
  if (image.isNull()) return {bytes, format};
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "png");
  writer.setQuality(90);
  // Bytes and format are returned as a pair from the same side, so a half-written PNG never goes
  // out under either label.
  if (!writer.write(image) || png.isEmpty()) return {bytes, format};
  return {png, ImageFormat::png};
}

namespace {

Logger& log() { return Logger::get(QStringLiteral("ClipboardInfo")); }

// Makes the new name in the folder durable; a failure only loses that.
void syncFolder(const QString& folder) {
  // A rename is recorded in the directory, not in the file, so the directory needs its own sync.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<StoredImage> storeImage(const QString& folder, const QByteArray& bytes, ImageFormat format,
                               const QDateTime& captured) {
  const auto fail = [](const QString& why) -> Result<StoredImage> {
    const QString message = QStringLiteral("Failed to save clipboard image: ") + why;
    log().warning(message);
    return Error{message};
  };
  if (!QFileInfo(folder).isDir()) {
    // Copied images are private: the folder is the user's alone (0700).
    if (!makePrivateFolders(folder)) return fail(QStringLiteral("cannot create the images folder"));
  }

  // Made in the target folder itself, so that the later rename stays on one file system and needs
  // no copy.
  QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".capture-XXXXXX")));
  if (!temporary.open()) return fail(temporary.errorString());
  // A short write counts as a failure too. The flush hands Qt's buffer to the kernel, since
  // fdatasync below only reaches what the kernel already has.
  if (temporary.write(bytes) != bytes.size() || !temporary.flush())
    return fail(temporary.errorString());  // the temporary file goes with `temporary`
  // On the device before its entry is saved (the history box syncs each
  // write), so that a power cut never leaves an entry without its image.
  if (::fdatasync(temporary.handle()) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));

  const QString name = imageFileName(captured, format);
  QDir dir(folder);
  // The plain name comes first, then "-2", "-3" and so on up to "-9999".
  for (int n = 1; n < 10000; ++n) {
    const QString candidate = n == 1 ? name : numberedFileName(name, n);
    if (QFileInfo::exists(dir.filePath(candidate))) continue;
    // Renaming never replaces a file that appeared meanwhile.
    if (temporary.rename(dir.filePath(candidate))) {
      // Otherwise the destructor of `temporary` would delete the file under its new name.
      temporary.setAutoRemove(false);
      QFile::setPermissions(dir.filePath(candidate), QFile::ReadOwner | QFile::WriteOwner);
      syncFolder(folder);
      return StoredImage{candidate, format};
    }
    // If the name is still free, the rename failed for another reason and further numbers would
    // not help. If it was taken meanwhile, the loop tries the next one.
    if (!QFileInfo::exists(dir.filePath(candidate))) return fail(temporary.errorString());
  }
  return fail(QStringLiteral("no free file name"));
}

QString imageCaption(const QString& path) {
  const QFileInfo info(path);
  const QString extension = info.fileName().section(QLatin1Char('.'), -1);
  QImageReader reader(path);
  reader.setAllocationLimit(kImageAllocationLimitMiB);
  // Asks for the size alone, without reading the whole image into a QImage. A missing file gives
  // an invalid size and so the bare extension.
  const QSize size = info.exists() ? reader.size() : QSize();
  if (!size.isValid()) return extension;
  return QStringLiteral("%1 %2x%3 (%4)")
      .arg(extension)
      .arg(size.width())
      .arg(size.height())
      .arg(byteSizeText(info.size()));
}

}  // namespace quorvane
