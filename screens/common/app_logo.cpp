#include "screens/common/app_logo.h"

#include "screens/common/icons.h"
#include "screens/common/screen_theme.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace quorvane {

// At a ratio of 1.5, x is 384 and the 512 file is chosen, so the picture is scaled down rather
// than up.
QString logoAssetFor(qreal pixelRatio) {
  const qreal x = pixelRatio * 256;
  if (x <= 256) return QStringLiteral(":/assets/img/app_icon-256.png");
  if (x <= 512) return QStringLiteral(":/assets/img/app_icon-512.png");
  return QStringLiteral(":/assets/img/app_icon-1024.png");  // also NaN, which compares false above
}

QPixmap logoPixmapFor(qreal pixelRatio) {
  // Keyed by file, not ratio, so 1.25 and 1.5 share one entry.
  static QHash<QString, QPixmap> loaded;
  const QString asset = logoAssetFor(pixelRatio);
  auto it = loaded.find(asset);
  if (it == loaded.end()) {
    (void)iconFontFamily();  // brings in the screens' resources
    // A failed load is stored as a null pixmap and not tried again; AppLogo then paints nothing.
    it = loaded.insert(asset, QPixmap(asset));
  }
  return *it;
}

AppLogo::AppLogo(int size, QWidget* parent) : QWidget(parent), size_(size) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppLogo::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QPixmap pixmap = logoPixmapFor(ratio);
  if (pixmap.isNull()) return;
  QPainter painter(this);
  // Medium quality: smooth scaling from the nearest larger file.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The size given at construction is only an upper limit, so a page can shrink the logo with
  // setFixedSize().
  const int side = qMin(qMin(width(), height()), size_);
  const QRect box((width() - side) / 2, (height() - side) / 2, side, side);
  painter.drawPixmap(box, pixmap);
}

LogoFallbackIcon::LogoFallbackIcon(QWidget* parent) : QWidget(parent) {}

int LogoFallbackIcon::iconSizeFor(const QSize& space) {
  const int side = qMin(space.width(), space.height());
  // A space without a usable side gets 40. Otherwise the result is rounded down: a side of 33
  // gives 26.
  if (side <= 0 || side >= QWIDGETSIZE_MAX) return 40;
  return static_cast<int>(std::floor(side * 0.8));
}

void LogoFallbackIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int side = iconSizeFor(size());
  const QRect box((width() - side) / 2, (height() - side) / 2, side, side);
  paintIcon(painter, box, IconGlyph::LogoFallback, accentIconColorOf(themeColorsOf(this)), layoutDirection());
}

}  // namespace quorvane
