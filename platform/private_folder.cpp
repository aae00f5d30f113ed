#include "platform/private_folder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cerrno>

namespace quorvane {

namespace {

bool isFolder(const QByteArray& path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool makePrivateFolders(const QString& path) {
  const QByteArray target = QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath()));
  if (isFolder(target)) return true;
  // Each missing folder from the top down: mkdir's mode is cut by the
  // umask, the chmod after it is not.
  for (qsizetype slash = target.indexOf('/', 1);; slash = target.indexOf('/', slash + 1)) {
    const QByteArray folder = slash < 0 ? target : target.left(slash);
    if (!isFolder(folder)) {
      if (::mkdir(folder.constData(), 0700) == 0) {
        if (::chmod(folder.constData(), 0700) != 0) return false;
      } else if (errno != EEXIST) {
        return false;
      }
    }
    if (slash < 0) break;
  }
  return isFolder(target);
}

}  // namespace quorvane
