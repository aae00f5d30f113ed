#pragma once

// The colour wheel of the primary-colour dialog: a hue ring around a square
// of saturation (left to right) and value (bottom to top). Dragging on the
// ring turns the hue, dragging in the square picks saturation and value;
// the arrow keys move in the square, Page Up and Page Down turn the hue.

#include "platform/clock.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class ColorWheel : public QWidget {
  Q_OBJECT
 public:
  explicit ColorWheel(QWidget* parent = nullptr);

  QColor color() const;
  // Moves the marks without telling anyone.
  void setColor(const QColor& color);

  // The hue in degrees (0..360; a grey keeps the hue it was reached from),
  // saturation and value in 0..1.
  qreal hue() const { return hue_; }
  qreal saturation() const { return saturation_; }
  qreal value() const { return value_; }

  // Where the parts are, in the widget's coordinates.
  QRectF squareRect() const;
  qreal ringInnerRadius() const;
  qreal ringOuterRadius() const;
  QPointF centre() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 signals:
  // The user moved a mark; sent for every step of a drag.
  void colorChanged(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Drag { None, Ring, Square };
  void dragTo(const QPointF& position);
  void changeTo(qreal hue, qreal saturation, qreal value);
  const QImage& ringImage();
  const QImage& squareImage();

  qreal hue_ = 0, saturation_ = 0, value_ = 0;
  Drag drag_ = Drag::None;
  QImage ring_, square_;
  qreal squareHue_ = -1;
};

// Hands a stream of values to a write at most once per frame: the first
// value at once, the values that come within a frame coalesced into the
// last of them, written at the frame's end. The last value is always
// written, unless cancelled.
class CoalescedWriter {
 public:
  static constexpr int kFrameMs = 16;

  CoalescedWriter(Clock& clock, std::function<void(const QColor&)> write);
  ~CoalescedWriter();

  void submit(const QColor& value);
  // Writes the value still waiting, if any, now.
  void flush();
  // Forgets the value still waiting; nothing more is written.
  void cancel();
  bool pending() const { return pending_.has_value(); }

 private:
  void writePending();

  Clock& clock_;
  std::function<void(const QColor&)> write_;
  std::optional<QColor> pending_;
  std::unique_ptr<TimerHandle> frame_;
};

}  // namespace quorvane
