#pragma once

// The middle of an image entry's tile: the stored picture covering the box.

#include "screens/previews/preview_image.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace quorvane {

class ImageEntryPreview {
 public:
  // The picture's box in device pixels: the box's size × the pixel ratio.
  static QSize decodeSize(const QRectF& box, qreal pixelRatio);

  // Paints what the cache has for the picture: nothing while it decodes;
  // the picture with a soft shadow behind it (none while the list changes);
  // the broken-image icon in `accent` when it could not be decoded.
  static void paint(QPainter& painter, const QRectF& box, const PreviewImageCache::Lookup& lookup, bool dark,
                    bool listChanging, const QColor& accent, qreal pixelRatio);
};

// A soft shadow around `rect` (rounded by `radius`): rings of falling alpha
// out to `blur` pixels, as a blurred box looks.
void paintSoftShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, QColor colour,
                     const QPointF& offset = {});

}  // namespace quorvane
