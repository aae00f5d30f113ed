#pragma once

// The middle of a files entry's tile: a row of cells, one a file, and a
// "+m" badge for the files that do not fit.

#include "history/clipboard_entry.h"
#include "screens/previews/preview_image.h"

#include <QColor>
#include <QFont>
#include <QRectF>

#include <functional>

class QPainter;

namespace quorvane {

struct FilePreviewStyle {
  QFont font;        // the names and the badge
  QColor primary;    // folder icons, the badge's text
  QColor text;       // names, extensions; the cells' faint fill
  QColor card;       // the tile's card, under the badge
  QColor error;      // a picture that could not be decoded
  QString fileText;  // what a cell without an extension shows
  Qt::LayoutDirection direction = Qt::LeftToRight;
  qreal pixelRatio = 1;
};

// Pictures of image files, and how far each has faded in (0..1).
struct FilePictureSource {
  std::function<PreviewImageCache::Lookup(const QString& path, QSize pixelSize)> lookup;
  std::function<qreal(const QString& path)> opacity = [](const QString&) { return 1.0; };
};

class FileEntryTile {
 public:
  static constexpr int kPadding = 4;
  // The box a picture is decoded for, in device pixels: (s − 12) × the
  // pixel ratio wide, as tall as the space above the name.
  static QSize pictureDecodeSize(int cellSize, const QFont& font, qreal pixelRatio);
  // One s × s cell: the folder icon, the picture, or the extension in
  // capitals shrunk to fit; under it the file name in at most two lines.
  static void paint(QPainter& painter, const QRectF& cell, const ClipboardEntryFile& file,
                    const FilePreviewStyle& style, const FilePictureSource& pictures);
};

class FileNameChips {
 public:
  static constexpr qreal kCellRadius = 8;
  // The first `shown` files as cells of size `cellSize`, centred in `box`;
  // a "+hidden" badge over the end of the row when `hidden` > 0.
  static void paint(QPainter& painter, const QRectF& box, const QList<ClipboardEntryFile>& files, int shown,
                    int cellSize, int hidden, bool listChanging, const FilePreviewStyle& style,
                    const FilePictureSource& pictures);
};

}  // namespace quorvane
