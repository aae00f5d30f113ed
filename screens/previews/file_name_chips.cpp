/*
 * Paints the middle of a files tile as a centred row of square cells, with a badge over the last
 * one for files left out. FileNameChips::paint() places the cells and fills their backgrounds,
 * then hands each to FileEntryTile::paint(), which draws an icon, a picture or the extension above
 * the file name. Nothing is decoded here: pictures come from the caller's lookup, asked for at the
 * size pictureDecodeSize() gives. nameHeight() sets the space for the name in both the painting
 * and the decode size.
 */
#include "screens/previews/file_name_chips.h"

#include "screens/common/icons.h"
#include "screens/common/screen_theme.h"
#include "screens/previews/file_type.h"
#include "screens/previews/text_entry_preview.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Four fifths of the base size, but at least 9 pixels: 14 gives 11, 10 gives 9. QFontInfo supplies
// the pixel size because QFont::pixelSize() is -1 for a font set in points.
QFont nameFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(std::max(9, int(std::lround(QFontInfo(base).pixelSize() * 0.8))));
  return font;
}

// Up to two lines of `text` at `width`, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, qreal width) {
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  int secondStart = -1;
  // The third line is laid out only to learn whether the text overflows. If it exists, the second
  // is rebuilt from everything after the first and elided, so the ellipsis stands for the rest of
  // the name.
  for (int i = 0; i < 3; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (i < 2) lines << text.mid(line.textStart(), line.textLength());
    if (i == 1) secondStart = line.textStart();
    if (i == 2) lines[1] = QFontMetricsF(font).elidedText(text.mid(secondStart), Qt::ElideRight, width);
  }
  layout.endLayout();
  // A space left at a wrap would push the centred line off its middle.
  for (QString& line : lines) line = line.trimmed();
  return lines;
}

// Takes the style's font and shrinks it itself; passing a nameFont() result would shrink it twice.
// Two lines are reserved even for a short name, so the space above is the same in each cell of a
// row.
qreal nameHeight(const QFont& font) { return 2 * QFontMetricsF(nameFont(font)).lineSpacing(); }

}  // namespace

QSize FileEntryTile::pictureDecodeSize(int cellSize, const QFont& font, qreal pixelRatio) {
  // Mirrors the picture's box in paint(), so a change to one needs the other. The height loses the
  // padding, the names and 2 pixels at the top; the width loses 8 of padding and 2 on each side,
  // hence 12. A 72-pixel cell with names 26 high and a ratio of 2 gives 120 x 72.
  const qreal visualHeight = std::max<qreal>(1, cellSize - 2 * kPadding - nameHeight(font) - 2);
  return QSize(std::max(1, int(std::lround((cellSize - 12) * pixelRatio))),
               std::max(1, int(std::lround(visualHeight * pixelRatio))));
}

void FileEntryTile::paint(QPainter& painter, const QRectF& cell, const ClipboardEntryFile& file,
                          const FilePreviewStyle& style, const FilePictureSource& pictures) {
  painter.save();
  const QRectF inner = cell.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const QFont small = nameFont(style.font);
  const qreal namesHeight = nameHeight(style.font);
  const QRectF visual(inner.left(), inner.top(), inner.width(), std::max<qreal>(0, inner.height() - namesHeight));
  const QRectF names(inner.left(), visual.bottom(), inner.width(), namesHeight);

  const FileType type = fileTypeOf(file);
  if (type == FileType::folder) {
    const qreal size = std::min<qreal>(32, std::min(visual.width(), visual.height()));
    paintIcon(painter, QRectF(visual.center().x() - size / 2, visual.center().y() - size / 2, size, size),
              IconGlyph::Folder, style.primary, style.direction);
  } else if (type == FileType::image) {
    // 2 pixels of room left, top and right, as the design has it.
    const QRectF box = visual.adjusted(2, 2, -2, 0);
    // An unset lookup counts as loading, since calling an empty std::function throws. A loading
    // picture leaves its space empty; only the name is drawn.
    const PreviewImageCache::Lookup picture =
        pictures.lookup ? pictures.lookup(file.path, pictureDecodeSize(int(cell.width()), style.font, style.pixelRatio))
                        : PreviewImageCache::Lookup{PreviewImageCache::State::loading, {}};
    if (picture.state == PreviewImageCache::State::ready) {
      QImage image = picture.image;
      image.setDevicePixelRatio(style.pixelRatio);
      // Fitted to the box with its aspect kept, which also enlarges a small picture: at ratio 1,
      // 40 x 10 in a 60 x 36 box becomes 60 x 15.
      const QSizeF shown = QSizeF(image.size() / style.pixelRatio).scaled(box.size(), Qt::KeepAspectRatio);
      const QRectF target(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2, shown.width(),
                          shown.height());
      painter.setOpacity(painter.opacity() * std::clamp(pictures.opacity(file.path), 0.0, 1.0));
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, image);
      painter.setOpacity(1);
    } else if (picture.state == PreviewImageCache::State::failed) {
      const qreal size = std::min<qreal>(28, std::min(box.width(), box.height()));
      paintIcon(painter, QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size),
                IconGlyph::BrokenImage, style.error, style.direction);
    }
  } else {
    // The extension in one line of large text, shrunk until it fits.
    const QString label = fileExtensionLabel(file.path);
    const QString text = label.isEmpty() ? style.fileText : label;
    QFont big = style.font;
    big.setWeight(QFont::DemiBold);
    // Starts at 60% of the height, within 8 to 28, and goes down a pixel at a time, to 7 at the
    // least. Text still too wide at 7 is elided when drawn.
    int pixels = std::max(8, int(std::min(visual.height() * 0.6, 28.0)));
    big.setPixelSize(pixels);
    while (pixels > 7 && QFontMetricsF(big).horizontalAdvance(text) > visual.width() - 4) {
      big.setPixelSize(--pixels);
    }
    painter.setFont(big);
    painter.setPen(withAlpha(style.text, 0.75));
    drawTextLine(painter, visual, QFontMetricsF(big).elidedText(text, Qt::ElideRight, visual.width()), Qt::AlignCenter,
                 textDirectionOf(text, style.direction));
  }

  painter.setFont(small);
  painter.setPen(style.text);
  const QStringList lines = twoLines(fileNameOf(file.path), small, names.width());
  const qreal lineHeight = QFontMetricsF(small).lineSpacing();
  const qreal top = names.top() + (names.height() - lineHeight * lines.size()) / 2;
  for (int i = 0; i < lines.size(); ++i) {
    drawTextLine(painter, QRectF(names.left(), top + i * lineHeight, names.width(), lineHeight), lines[i],
                 Qt::AlignCenter, textDirectionOf(lines[i], style.direction));
  }
  painter.restore();
}

void FileNameChips::paint(QPainter& painter, const QRectF& box, const QList<ClipboardEntryFile>& files, int shown,
                          int cellSize, int hidden, bool listChanging, const FilePreviewStyle& style,
                          const FilePictureSource& pictures) {
  shown = std::clamp(shown, 0, int(files.size()));
  // Without a cell there is no badge either, even with hidden above 0. Returning before save()
  // keeps the painter's states paired.
  if (shown == 0) return;
  const qreal slot = cellSize + 2.0 * FileEntryTile::kPadding;  // 4 pixels each side of a cell
  const qreal rowWidth = slot * shown;
  const qreal left = box.center().x() - rowWidth / 2;
  const qreal top = box.center().y() - cellSize / 2.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < shown; ++i) {
    // Cells run in the reading direction.
    const int column = style.direction == Qt::RightToLeft ? shown - 1 - i : i;
    const QRectF cell(left + column * slot + FileEntryTile::kPadding, top, cellSize, cellSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(style.text, 0.08));
    painter.drawRoundedRect(cell, kCellRadius, kCellRadius);
    FileEntryTile::paint(painter, cell, files[i], style, pictures);
  }
  if (hidden > 0) {
    // Over the last cell of the row, at its end.
    const bool rtl = style.direction == Qt::RightToLeft;
    const QRectF badge(rtl ? left : left + rowWidth - slot, top, slot, cellSize);
    if (listChanging) {
      painter.fillRect(badge, withAlpha(style.card, 0.92));
    } else {
      // Runs from the inner edge to the end of the row and is plain card colour from 60% on: in an
      // 80-pixel slot that is the last 32 pixels, behind the number.
      QLinearGradient fade(rtl ? badge.topRight() : badge.topLeft(), rtl ? badge.topLeft() : badge.topRight());
      fade.setColorAt(0, withAlpha(style.card, 0));
      fade.setColorAt(0.6, style.card);
      fade.setColorAt(1, style.card);
      painter.fillRect(badge, fade);
    }
    QFont bold = style.font;
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.setPen(style.primary);
    const QRectF text = badge.adjusted(FileEntryTile::kPadding * 2, 0, -FileEntryTile::kPadding * 2, 0);
    drawTextLine(painter, text, QStringLiteral("+") + QString::number(hidden),
                 (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, Qt::LeftToRight);  // "+2" in every language
  }
  painter.restore();
}

}  // namespace quorvane
