#pragma once

// The app icon as the screens show it, and the icon drawn where the logo is
// not to be had.

#include <QPixmap>
#include <QWidget>

namespace quorvane {

// The resource holding the icon for a pixel ratio: x = ratio × 256 picks the
// 256 file up to 256, the 512 file up to 512, else (or for a ratio that is
// not a number) the 1024 file.
QString logoAssetFor(qreal pixelRatio);
// The icon for a pixel ratio, loaded once per file.
QPixmap logoPixmapFor(qreal pixelRatio);

// The icon `size` × `size` logical pixels, centred, scaled to fit.
class AppLogo : public QWidget {
  Q_OBJECT
 public:
  explicit AppLogo(int size, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
};

// A centred icon in the accent icon colour, 80 % of the smaller side of its
// space, or 40 pixels when that side is unbounded.
class LogoFallbackIcon : public QWidget {
  Q_OBJECT
 public:
  explicit LogoFallbackIcon(QWidget* parent = nullptr);
  static int iconSizeFor(const QSize& space);
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvane
