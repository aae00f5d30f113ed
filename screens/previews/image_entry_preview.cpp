/*
 * Paints the picture of an image entry with rounded corners over a soft shadow. decodeSize() turns
 * the tile's box into device pixels for the decode, and paint() draws according to the lookup's
 * state: nothing while loading, an icon after a failure, else the picture stretched over the box.
 * paintSoftShadow() keeps finished shadows in a static cache shared between calls, at most 32 of
 * them.
 */
#include "screens/previews/image_entry_preview.h"

#include "screens/common/icons.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {
constexpr qreal kImageRadius = 6;
}

QSize ImageEntryPreview::decodeSize(const QRectF& box, qreal pixelRatio) {
  // At least 1 x 1, so a collapsed box still asks for a valid size.
  return QSize(std::max(1, int(std::lround(box.width() * pixelRatio))),
               std::max(1, int(std::lround(box.height() * pixelRatio))));
}

void paintSoftShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, QColor colour,
                     const QPointF& offset) {
  // Every tile's shadow has the same size: draw it once into a picture and
  // put that down, rather than filling rounded rings for each tile.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSizeF size = rect.size();
  // Everything that changes the drawn pixels is in the key; the offset only moves the picture and
  // is left out. The colour is in with its alpha, so dark and light shadows are kept apart.
  const QString key = QStringLiteral("%1x%2 r%3 b%4 c%5 @%6")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(radius)
                          .arg(blur)
                          .arg(colour.rgba(), 0, 16)
                          .arg(ratio);
  static QCache<QString, QPixmap> pictures(32);
  const QPointF origin = rect.topLeft() + offset - QPointF(blur, blur);
  if (QPixmap* cached = pictures.object(key)) {
    painter.drawPixmap(origin, *cached);
    return;
  }
  const QSizeF outer(size.width() + 2 * blur, size.height() + 2 * blur);
  auto* picture = new QPixmap((outer * ratio).toSize());
  picture->setDevicePixelRatio(ratio);
  picture->fill(Qt::transparent);
  {
    QPainter p(picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box(QPointF(blur, blur), size);
    const int rings = std::max(1, int(std::ceil(blur)));
    // Read before the loop, which overwrites the alpha in colour.
    const qreal alpha = colour.alphaF();
    for (int i = rings; i >= 1; --i) {
      // Rings farther out are fainter; together they add up to about the
      // colour's alpha at the edge of the box.
      const qreal t = qreal(i) / rings;
      // With a blur of 4 there are 4 rings: the outermost gets 0.02 of the alpha, the innermost
      // 0.395.
      colour.setAlphaF(float(alpha * (1 - t) * 2 / rings + alpha * 0.02));
      p.setBrush(colour);
      const qreal grow = blur * t;
      p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
  }
  painter.drawPixmap(origin, *picture);
  // insert() hands the pixmap to the cache, which may delete it, so drawing comes first.
  pictures.insert(key, picture);
}

void ImageEntryPreview::paint(QPainter& painter, const QRectF& box, const PreviewImageCache::Lookup& lookup, bool dark,
                              bool listChanging, const QColor& accent, qreal pixelRatio) {
  switch (lookup.state) {
    case PreviewImageCache::State::loading: return;
    case PreviewImageCache::State::failed: {
      const qreal size = std::min<qreal>(80, std::min(box.width(), box.height()));
      paintIcon(painter, QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size),
                IconGlyph::BrokenImage, accent);
      return;
    }
    case PreviewImageCache::State::ready: break;
  }
  QImage image = lookup.image;
  image.setDevicePixelRatio(pixelRatio);
  // The decode has the box's aspect; a picture smaller than the box is
  // scaled up to cover it.
  const QRectF target = box;
  painter.save();
  if (!listChanging) {
    // Drawn before the clip is set, which would cut off the shadow outside the box.
    paintSoftShadow(painter, target, kImageRadius, 4, QColor(0, 0, 0, dark ? 138 : 66));
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(target, kImageRadius, kImageRadius);
  painter.setClipPath(clip, Qt::IntersectClip);
  painter.drawImage(target, image);
  painter.restore();
}

}  // namespace quorvane
