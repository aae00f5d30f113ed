#include "screens/previews/image_entry_preview.h"

#include "screens/common/icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {
constexpr qreal kImageRadius = 6;
}

QSize ImageEntryPreview::decodeSize(const QRectF& box, qreal pixelRatio) {
  return QSize(std::max(1, int(std::lround(box.width() * pixelRatio))),
               std::max(1, int(std::lround(box.height() * pixelRatio))));
}

void paintSoftShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, QColor colour,
                     const QPointF& offset) {
  painter.save();
  painter.setPen(Qt::NoPen);
  const int rings = std::max(1, int(std::ceil(blur)));
  const qreal alpha = colour.alphaF();
  for (int i = rings; i >= 1; --i) {
    // Rings farther out are fainter; together they add up to about the
    // colour's alpha at the edge of the box.
    const qreal t = qreal(i) / rings;
    colour.setAlphaF(float(alpha * (1 - t) * 2 / rings + alpha * 0.02));
    painter.setBrush(colour);
    const qreal grow = blur * t;
    painter.drawRoundedRect(rect.translated(offset).adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
  }
  painter.restore();
}

void ImageEntryPreview::paint(QPainter& painter, const QRectF& box, const PreviewImageCache::Lookup& lookup, bool dark,
                              bool listChanging, const QColor& accent, qreal pixelRatio) {
  switch (lookup.state) {
    case PreviewImageCache::State::loading:
      return;
    case PreviewImageCache::State::failed: {
      const qreal size = std::min<qreal>(80, std::min(box.width(), box.height()));
      paintIcon(painter, QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size),
                IconGlyph::BrokenImage, accent);
      return;
    }
    case PreviewImageCache::State::ready:
      break;
  }
  QImage image = lookup.image;
  image.setDevicePixelRatio(pixelRatio);
  // The decode has the box's aspect; a picture smaller than the box is
  // scaled up to cover it.
  const QRectF target = box;
  painter.save();
  if (!listChanging) {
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
