/*
 * Draws a faint highlight while the pointer is over the button or the button is down, and
 * otherwise paints nothing, so that the tile underneath shows unchanged. The enter and leave
 * events keep under_, and each asks for a repaint.
 */
#include "screens/history/entry_tile_button.h"

#include <QPainter>

namespace quorvane {

EntryTileButton::EntryTileButton(Shape shape, QWidget* parent) : QAbstractButton(parent), shape_(shape) {
  setCursor(Qt::PointingHandCursor);
  // The page keeps the keyboard focus: typing goes to its search.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void EntryTileButton::setHighlightColour(const QColor& colour) {
  highlight_ = colour;
  update();
}

void EntryTileButton::enterEvent(QEnterEvent* event) {
  under_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void EntryTileButton::leaveEvent(QEvent* event) {
  under_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void EntryTileButton::paintEvent(QPaintEvent*) {
  if (!under_ && !isDown()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour = highlight_;
  // This replaces the colour's own alpha, so highlight_ sets just the tint: 16 % while down, 8 %
  // on hover.
  colour.setAlphaF(isDown() ? 0.16f : 0.08f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (shape_ == Shape::circle) {
    painter.drawEllipse(box);
  } else {
    painter.drawRoundedRect(box, 8, 8);
  }
}

}  // namespace quorvane
