/*
 * Derives a file's name, extension, kind and label from the text of its path, without asking the
 * disk. fileNameOf() isolates the last component first, so a dot in a folder's name is not taken
 * for an extension; the kind and the label both build on fileExtensionOf(). The stored folder flag
 * goes before the extension.
 */
#include "screens/previews/file_type.h"

#include <QHash>

namespace quorvane {

QString toString(FileType type) {
  switch (type) {
    case FileType::folder: return QStringLiteral("FileType.folder");
    case FileType::image: return QStringLiteral("FileType.image");
    case FileType::video: return QStringLiteral("FileType.video");
    case FileType::pdf: return QStringLiteral("FileType.pdf");
    case FileType::text: return QStringLiteral("FileType.text");
    case FileType::other: break;
  }
  return QStringLiteral("FileType.other");
}

QString fileNameOf(const QString& path) {
  QStringView view = path;
  while (view.size() > 1 && view.endsWith(u'/')) view.chop(1);
  // "/" has to return here, as the cut after the last slash would leave nothing. An empty path
  // passes through and gives an empty name.
  if (view.size() == 1) return view.toString();
  return view.mid(view.lastIndexOf(u'/') + 1).toString();
}

QString fileExtensionOf(const QString& path) {
  const QString name = fileNameOf(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  // A leading dot counts too: ".profile" gives "profile".
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

FileType fileTypeOfExtension(const QString& extension) {
  static const QHash<QString, FileType> kinds = {
      {QStringLiteral("bmp"), FileType::image},  {QStringLiteral("jpg"), FileType::image},
      {QStringLiteral("jpeg"), FileType::image}, {QStringLiteral("heic"), FileType::image},
      {QStringLiteral("png"), FileType::image},  {QStringLiteral("gif"), FileType::image},
      {QStringLiteral("webp"), FileType::image}, {QStringLiteral("tif"), FileType::image},
      {QStringLiteral("tiff"), FileType::image}, {QStringLiteral("mp4"), FileType::video},
      {QStringLiteral("mov"), FileType::video},  {QStringLiteral("pdf"), FileType::pdf},
      {QStringLiteral("txt"), FileType::text},
  };
  // The match is exact, so the caller must pass lower case: "PDF" would give other.
  return kinds.value(extension, FileType::other);
}

FileType fileTypeOf(const ClipboardEntryFile& file) {
  if (file.isDirectory) return FileType::folder;
  return fileTypeOfExtension(fileExtensionOf(file.path));
}

QString fileExtensionLabel(const QString& path) {
  const QString extension = fileExtensionOf(path);
  if (extension.isEmpty() || extension.size() > 5) return QString();
  return extension.toUpper();
}

}  // namespace quorvane
