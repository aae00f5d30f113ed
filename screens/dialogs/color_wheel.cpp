/*
 * Keeps a colour as hue, saturation and value, and lets the mouse and the keys change it. Both
 * inputs end in changeTo(), which stores, repaints and emits colorChanged, while setColor() writes
 * the same fields silently. Painting copies two cached images, the ring and the square, and sets
 * the marks over them. The separate CoalescedWriter thins a stream of colours with a repeating
 * timer that runs only while values keep coming.
 */
#include "screens/dialogs/color_wheel.h"

#include <QConicalGradient>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane {
namespace {

constexpr qreal kKeyStep = 0.02;
constexpr qreal kHueKeyStep = 5;

qreal clamp01(qreal v) { return std::clamp(v, 0.0, 1.0); }

qreal wrapHue(qreal degrees) {
  // fmod keeps the sign of its input, so -5 stays -5 here and becomes 355 below, while 365 becomes
  // 5.
  qreal h = std::fmod(degrees, 360.0);
  return h < 0 ? h + 360.0 : h;
}

// A mark drawn in both a light and a dark ring, so it shows on any colour.
void paintMark(QPainter& painter, const QPointF& at, qreal radius, const QColor& fill) {
  painter.setBrush(fill);
  painter.setPen(QPen(QColor(0, 0, 0, 150), 3.0));
  painter.drawEllipse(at, radius, radius);
  // The second ellipse fills again and covers the inner half of the wider dark stroke, leaving a
  // white ring with a dark edge outside it.
  painter.setPen(QPen(Qt::white, 1.5));
  painter.drawEllipse(at, radius, radius);
}

}  // namespace

ColorWheel::ColorWheel(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QColor ColorWheel::color() const {
  return QColor::fromHsvF(float(hue_ / 360.0), float(saturation_), float(value_)).toRgb();
}

void ColorWheel::setColor(const QColor& color) {
  float h = -1, s = 0, v = 0;
  color.toHsv().getHsvF(&h, &s, &v);
  // A colour without hue reports -1; keeping hue_ then leaves the ring mark and the square's tint
  // where they were.
  if (h >= 0) hue_ = wrapHue(h * 360.0);
  saturation_ = s;
  value_ = v;
  update();
}

QSize ColorWheel::sizeHint() const {
  const int side = fontMetrics().height() * 14;
  return {side, side};
}

QSize ColorWheel::minimumSizeHint() const {
  const int side = fontMetrics().height() * 8;
  return {side, side};
}

QPointF ColorWheel::centre() const { return QRectF(rect()).center(); }

qreal ColorWheel::ringOuterRadius() const { return std::min(width(), height()) / 2.0 - 2.0; }

qreal ColorWheel::ringInnerRadius() const {
  const qreal outer = ringOuterRadius();
  return outer - std::max(outer * 0.18, 10.0);
}

QRectF ColorWheel::squareRect() const {
  // The square's corners stay 6 pixels inside the ring. At 300 by 300 the outer radius is 148, the
  // inner 121.36, and half a side about 81.6. The floor of 1 keeps dragTo() from dividing by zero
  // in a tiny widget.
  const qreal half = std::max((ringInnerRadius() - 6.0) / std::numbers::sqrt2, 1.0);
  const QPointF c = centre();
  return {c.x() - half, c.y() - half, 2 * half, 2 * half};
}

const QImage& ColorWheel::ringImage() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (ring_.size() == pixels && ring_.devicePixelRatio() == ratio) return ring_;
  ring_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  // With the ratio set, the painter works in logical coordinates, so centre() and the radii need
  // no scaling.
  ring_.setDevicePixelRatio(ratio);
  ring_.fill(Qt::transparent);
  QPainter p(&ring_);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient runs counter-clockwise from three o'clock, as the hue does.
  QConicalGradient gradient(centre(), 0);
  // Thirteen stops, 30 degrees apart; the modulo makes the last one red again, which closes the
  // circle without a seam.
  for (int i = 0; i <= 12; ++i) gradient.setColorAt(i / 12.0, QColor::fromHsvF(float(i % 12) / 12.0f, 1.0f, 1.0f));
  QPainterPath ring;
  ring.addEllipse(centre(), ringOuterRadius(), ringOuterRadius());
  ring.addEllipse(centre(), ringInnerRadius(), ringInnerRadius());
  // The path's default odd-even rule leaves the inner circle empty.
  p.fillPath(ring, gradient);
  return ring_;
}

const QImage& ColorWheel::squareImage() {
  const qreal ratio = devicePixelRatioF();
  const QRectF box = squareRect();
  const QSize pixels = (box.size() * ratio).toSize();
  // Unlike the ring, the square also depends on the hue, so a ring drag renders it anew while a
  // drag inside it reuses the image.
  if (square_.size() == pixels && square_.devicePixelRatio() == ratio && squareHue_ == hue_) return square_;
  squareHue_ = hue_;
  square_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  square_.setDevicePixelRatio(ratio);
  QPainter p(&square_);
  const QRectF local(QPointF(0, 0), box.size());
  QLinearGradient across(local.topLeft(), local.topRight());
  across.setColorAt(0, Qt::white);
  across.setColorAt(1, QColor::fromHsvF(float(hue_ / 360.0), 1.0f, 1.0f));
  // White to pure hue gives the saturation; the black laid over it, from clear to opaque, gives
  // the value.
  p.fillRect(local, across);
  QLinearGradient down(local.topLeft(), local.bottomLeft());
  down.setColorAt(0, QColor(0, 0, 0, 0));
  down.setColorAt(1, QColor(0, 0, 0, 255));
  p.fillRect(local, down);
  return square_;
}

void ColorWheel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawImage(QPointF(0, 0), ringImage());
  const QRectF box = squareRect();
  painter.drawImage(box.topLeft(), squareImage());

  const qreal markRadius = std::max((ringOuterRadius() - ringInnerRadius()) / 2.0 - 1.0, 4.0);
  const qreal middle = (ringOuterRadius() + ringInnerRadius()) / 2.0;
  const qreal angle = hue_ * std::numbers::pi / 180.0;
  // Screen y grows downwards, so the sine is negated: hue 90 lies at the top. dragTo() negates y
  // the same way.
  const QPointF ringMark = centre() + QPointF(middle * std::cos(angle), -middle * std::sin(angle));
  paintMark(painter, ringMark, markRadius, QColor::fromHsvF(float(hue_ / 360.0), 1.0f, 1.0f));
  const QPointF squareMark(box.left() + saturation_ * box.width(), box.top() + (1.0 - value_) * box.height());
  paintMark(painter, squareMark, markRadius * 0.8, color());

  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
    painter.drawRect(box.adjusted(-3, -3, 3, 3));
  }
}

void ColorWheel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPointF at = event->position();
  const QPointF d = at - centre();
  const qreal distance = std::hypot(d.x(), d.y());
  // The 4 pixels of slack make both zones overlap near the square's corners, where the square
  // wins. The part chosen here holds until the release, wherever the pointer goes.
  if (squareRect().adjusted(-4, -4, 4, 4).contains(at))
    drag_ = Drag::Square;
  else if (distance >= ringInnerRadius() - 4 && distance <= ringOuterRadius() + 4)
    drag_ = Drag::Ring;
  else
    return event->ignore();
  dragTo(at);
  event->accept();
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::None) return QWidget::mouseMoveEvent(event);
  dragTo(event->position());
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ != Drag::None && event->button() == Qt::LeftButton) {
    dragTo(event->position());
    drag_ = Drag::None;
  }
}

void ColorWheel::dragTo(const QPointF& at) {
  if (drag_ == Drag::Ring) {
    const QPointF d = at - centre();
    // The exact centre has no angle, so the hue stays.
    if (d.isNull()) return;
    // atan2 gives -180 to 180; straight down is -90 and wraps to 270.
    changeTo(wrapHue(std::atan2(-d.y(), d.x()) * 180.0 / std::numbers::pi), saturation_, value_);
  } else if (drag_ == Drag::Square) {
    const QRectF box = squareRect();
    // A pointer outside the square sticks to its edge. A quarter across and a quarter down gives
    // saturation 0.25 and value 0.75.
    changeTo(hue_, clamp01((at.x() - box.left()) / box.width()), clamp01(1.0 - (at.y() - box.top()) / box.height()));
  }
}

void ColorWheel::keyPressEvent(QKeyEvent* event) {
  qreal h = hue_, s = saturation_, v = value_;
  switch (event->key()) {
    case Qt::Key_Left: s -= kKeyStep; break;
    case Qt::Key_Right: s += kKeyStep; break;
    case Qt::Key_Up: v += kKeyStep; break;
    case Qt::Key_Down: v -= kKeyStep; break;
    case Qt::Key_PageUp: h += kHueKeyStep; break;
    case Qt::Key_PageDown: h -= kHueKeyStep; break;
    default: return QWidget::keyPressEvent(event);
  }
  changeTo(wrapHue(h), clamp01(s), clamp01(v));
}

void ColorWheel::changeTo(qreal hue, qreal saturation, qreal value) {
  // A step that changes nothing sends no signal, such as Key_Right at full saturation or a release
  // where the last move ended.
  if (hue == hue_ && saturation == saturation_ && value == value_) return;
  hue_ = hue;
  saturation_ = saturation;
  value_ = value;
  update();
  emit colorChanged(color());
}

void ColorWheel::resizeEvent(QResizeEvent* event) {
  ring_ = {};
  square_ = {};
  QWidget::resizeEvent(event);
}

CoalescedWriter::CoalescedWriter(Clock& clock, std::function<void(const QColor&)> write)
    : clock_(clock), write_(std::move(write)) {}

// Writes nothing: a waiting value is lost unless flush() ran first.
CoalescedWriter::~CoalescedWriter() = default;

void CoalescedWriter::submit(const QColor& value) {
  pending_ = value;
  // A running frame means the value waits. Values at 0, 5 and 10 ms give a write at 0 and one at
  // 16, of the last; a quiet tick at 32 ends the stream.
  if (frame_) return;
  writePending();
  // The frame's end writes what came meanwhile; a frame with nothing new
  // ends the stream, and the next value is written at once again.
  frame_ = clock_.startRepeating(kFrameMs, [this] {
    if (pending_)
      writePending();
    else
      frame_.reset();
  });
}

void CoalescedWriter::flush() {
  if (pending_) writePending();
  // Ends the frame too, so the next submit() writes at once.
  frame_.reset();
}

void CoalescedWriter::cancel() {
  pending_.reset();
  frame_.reset();
}

void CoalescedWriter::writePending() {
  // Needs a waiting value. It is taken out before the call, so one submitted from inside write_ is
  // not wiped afterwards.
  const QColor value = *pending_;
  pending_.reset();
  write_(value);
}

}  // namespace quorvane
