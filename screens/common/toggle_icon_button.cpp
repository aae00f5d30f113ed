/*
 * Paints round icon buttons in layers: the fill a subclass supplies through fillColor(), a
 * translucent wash for hover, press or keyboard focus, then the glyph. The toggle button reuses
 * that whole pass, answers fillColor() from its selected state and draws a count badge on top.
 * Setters and hover events only store state and ask for a repaint, so all the drawing decisions
 * are taken in paintEvent().
 */
#include "screens/common/toggle_icon_button.h"

#include "screens/common/screen_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

IconButton::IconButton(IconGlyph glyph, int iconSize, int padding, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), iconSize_(iconSize), padding_(padding) {
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the button, but a click leaves the focus where it was, for example in a text
  // field.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
}

void IconButton::setGlyph(IconGlyph glyph) {
  if (glyph_ == glyph) return;
  glyph_ = glyph;
  update();
}

void IconButton::setIconColor(const QColor& color) {
  iconColor_ = color;
  update();
}

QColor IconButton::iconColor() const {
  return iconColor_.isValid() ? iconColor_ : palette().color(QPalette::ButtonText);
}

// The padding counts twice: a 24 pixel icon with padding 8 asks for 40 by 40.
QSize IconButton::sizeHint() const { return {iconSize_ + 2 * padding_, iconSize_ + 2 * padding_}; }

void IconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // One pixel of inset keeps the antialiased edge from being cut off at the widget's border. Half
  // the shorter side as radius makes a square box a circle.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radius = qMin(box.width(), box.height()) / 2;
  if (const QColor fill = fillColor(); fill.isValid() && fill.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
  }
  if (isEnabled() && (hovered_ || isDown() || hasFocus())) {
    painter.setPen(Qt::NoPen);
    // Pressed wins over hover and focus, which share the fainter wash.
    painter.setBrush(withAlpha(textColorOf(themeColorsOf(this)), isDown() ? 0.16 : 0.08));
    painter.drawRoundedRect(box, radius, radius);
  }
  QColor color = iconColor();
  // Replaces the colour's own alpha instead of scaling it.
  if (!isEnabled()) color.setAlphaF(0.38f);
  const QRectF glyphBox(QPointF(0, 0), QSizeF(iconSize_, iconSize_));
  paintIcon(painter, glyphBox.translated(QRectF(rect()).center() - glyphBox.center()), glyph_, color,
            layoutDirection());
}

ToggleIconButton::ToggleIconButton(IconGlyph glyph, int iconSize, int padding, QWidget* parent)
    : IconButton(glyph, iconSize, padding, parent) {}

void ToggleIconButton::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void ToggleIconButton::setSelectedColor(const QColor& color) {
  selectedColor_ = color;
  update();
}

void ToggleIconButton::setBadge(int count) {
  if (badge_ == count) return;
  badge_ = count;
  update();
}

// Selected without a selected colour set gives an invalid colour, which the base class paints as
// no fill.
QColor ToggleIconButton::fillColor() const { return selected_ ? selectedColor_ : QColor(Qt::transparent); }

void ToggleIconButton::paintEvent(QPaintEvent* event) {
  // The base call comes first so the badge covers the glyph, and its painter has ended before the
  // next one opens on this widget.
  IconButton::paintEvent(event);
  if (badge_ <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  QFont font = this->font();
  // A button 40 high gets 12 pixel digits; below 30 the floor of 9 holds.
  font.setPixelSize(qMax(9, qRound(height() * 0.3)));
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  const QString text = badge_ > 999 ? QStringLiteral("999+") : QString::number(badge_);
  const QFontMetricsF metrics(font);
  const qreal h = metrics.height();
  // At least as wide as high, so a single digit sits in a circle.
  const qreal w = qMax(h, metrics.horizontalAdvance(text) + h * 0.6);
  // At the top trailing corner, clear of the glyph's centre.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF badge(rtl ? 0 : width() - w, 0, w, h);
  painter.setPen(Qt::NoPen);
  painter.setBrush(scheme.error);
  painter.drawRoundedRect(badge, h / 2, h / 2);
  painter.setPen(scheme.onError);
  painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace quorvane
